// The chase scene's controller: picks the bus the player drives, keeps the
// score and its clock, sends police cars in timed batches around the bus,
// plays explosions and moves the menus at death and at continue.
#pragma once

#include "chase/static_event.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace chase {

class MenuManager;

class GameManager_CarvsCops : public eng::Component {
    ENG_COMPONENT(GameManager_CarvsCops)
public:
    // ---- scene values
    float _distanceFromTarget = 10.f;          // m from the bus where police cars appear
    std::vector<eng::ObjectTemplate> _cops;    // 0 the common police car, 1 the rarer one
    eng::ObjectTemplate _explosionFx;
    std::vector<eng::ObjRef> Buses;            // one per bus index, in garage order
    // A run may be continued once after a rewarded ad: at the first death the revive menu is offered.
    bool _offerRevive = true;

    // ---- state
    eng::ObjRef _target;                       // the chosen bus
    bool _isPlaying = false;
    int _score = 0;
    float _timer = 0.f;                        // game time when the next clock point is due
    eng::Ref<MenuManager> _menuController;
    int _batchSize = 0;                        // police cars in the batch under way
    bool _reviveOffered = false;               // the revive menu was shown in this run

    // Raised with the new total every time the score changes.
    inline static StaticEvent<int> OnUpdateScore;
    // The live controller of the loaded chase scene.
    inline static eng::Ref<GameManager_CarvsCops> current;

    // Adds points while a run is in progress; otherwise nothing.
    void AddScore(int score);
    int GetScore() const { return _score; }
    // True starts the cop generator; false stops every routine of the controller.
    void IsPlaying(bool val);
    // A fresh cop generator (a running one is replaced, so one run never has two).
    void StartCopGenerator();
    // Explosion effect, and its sound when effects are on, at a world point.
    void PlayExplosionFx(eng::Vec3 position);
    // The controller of the loaded scene: the live one, else the first active one.
    static GameManager_CarvsCops* find();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

    static void bind(eng::ClassBuilder<GameManager_CarvsCops>& b);

    // One police car around the bus, and the template the next one is drawn from.
    void SpawnEnemy();
    const eng::ObjectTemplate* GetCops();

private:
    eng::Routine GenerateCops();
    void HandleEndScreen();
    void ContinueGameplay();
    // Distance at which a police car clears the bus, whatever the spawn radius is set to.
    float clearance(const eng::SceneObject& cop) const;

    Subscription<> deathListener_, continueListener_;
};

}  // namespace chase
