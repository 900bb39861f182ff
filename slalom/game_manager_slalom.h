// The controller of one slalom level: after a start delay the clock runs and
// the time bar empties; taking the last pick-up wins, running out of time
// loses. Either end stops the vehicle and raises the scene's own event once.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/binding.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "slalom/collectable_manager.h"
#include "slalom/countdown.h"
#include "slalom/dialogue.h"

#include <memory>

class GameManagerSlalom : public eng::Component {
    ENG_COMPONENT(GameManagerSlalom)
public:
    // True while the level was entered through a retry of the same level.
    inline static bool IsRetry = false;

    eng::Ref<Countdown> countdown;
    float startDelay = 0.f;   // seconds from the scene's start to the clock's
    float timeLimit = 10.f;   // seconds allowed
    float elapsedTime = 0.f;  // seconds since the clock started
    std::shared_ptr<eng::AudioClip> successSFX, failSFX;
    eng::SceneEvent<> onComplete, onFail;
    eng::Ref<eng::AudioSource> audioSource;  // beside it, found on creation
    eng::Ref<CollectableManager> collectableManager;
    eng::ObjRef player;  // carries the level's Vehicle
    bool isGameOver = false;
    eng::Ref<eng::Image> fillImage;  // the time bar
    // The level's intro: while it is on screen the clock waits after the start delay, so that the player's time
    // starts when the words have gone (a retry, which skips the intro, starts after the delay alone).
    eng::Ref<Dialogue> introDialogue;

    eng::SceneEvent<>& OnComplete() { return onComplete; }
    eng::SceneEvent<>& OnFail() { return onFail; }

    // Ends the level once: won or lost; later calls do nothing.
    void EndLevel(bool won);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

    // The level's manager while it is active and enabled (the driver bot asks every physics step).
    inline static eng::Ref<GameManagerSlalom> Instance;

    static void bind(eng::ClassBuilder<GameManagerSlalom>& b);

private:
    void OnAllCollected() { EndLevel(true); }
    void OnTimeOut() { EndLevel(false); }
    eng::Routine StartFunctions();
    void setFill(float f);
    // The static, readable by name.
    bool isRetryFlag() const { return IsRetry; }
    void setRetryFlag(bool on) { IsRetry = on; }

    int collectedListener_ = 0;
    int timeOutListener_ = 0;
};
