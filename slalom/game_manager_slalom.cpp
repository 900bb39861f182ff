/*
 * Runs a level from the opening delay to its single end. awake subscribes to the pick-up counter
 * and the clock, whose events lead to EndLevel with true or false; start launches the routine that
 * prepares the clock, waits, starts it and then draws the time bar. Whichever end comes first sets
 * isGameOver, and the other is ignored.
 */
#include "slalom/game_manager_slalom.h"

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "slalom/vehicle.h"

ENG_REGISTER(GameManagerSlalom)

void GameManagerSlalom::bind(eng::ClassBuilder<GameManagerSlalom>& b) {
    // A static has no pointer to member, so IsRetry is registered through two accessors. Each of
    // the two end events is registered under two spellings that reach the same member.
    b.property("IsRetry", &GameManagerSlalom::isRetryFlag, &GameManagerSlalom::setRetryFlag)
        .field("countdown", &GameManagerSlalom::countdown)
        .field("startDelay", &GameManagerSlalom::startDelay)
        .field("timeLimit", &GameManagerSlalom::timeLimit)
        .field("elapsedTime", &GameManagerSlalom::elapsedTime)
        .field("successSFX", &GameManagerSlalom::successSFX)
        .field("failSFX", &GameManagerSlalom::failSFX)
        .field("onComplete", &GameManagerSlalom::onComplete)
        .field("onFail", &GameManagerSlalom::onFail)
        .field("OnComplete", &GameManagerSlalom::onComplete)
        .field("OnFail", &GameManagerSlalom::onFail)
        .field("audioSource", &GameManagerSlalom::audioSource)
        .field("collectableManager", &GameManagerSlalom::collectableManager)
        .field("player", &GameManagerSlalom::player)
        .field("isGameOver", &GameManagerSlalom::isGameOver)
        .field("fillImage", &GameManagerSlalom::fillImage)
        .field("introDialogue", &GameManagerSlalom::introDialogue)
        .op("EndLevel", &GameManagerSlalom::EndLevel)
        .op("OnAllCollected", &GameManagerSlalom::OnAllCollected)
        .op("OnTimeOut", &GameManagerSlalom::OnTimeOut);
}

void GameManagerSlalom::awake() {
    audioSource = eng::Ref<eng::AudioSource>(object().getComponent<eng::AudioSource>());
    const eng::Ref<GameManagerSlalom> self(this);
    if (CollectableManager* m = collectableManager.get()) {
        // The handle is kept so that onDestroy can take the listener off again.
        collectedListener_ = m->OnAllCollected.addListener([self] {
            if (GameManagerSlalom* gm = self.get()) gm->OnAllCollected();
        });
    }
    if (Countdown* c = countdown.get()) {
        timeOutListener_ = c->OnTimeOut.addListener([self] {
            if (GameManagerSlalom* gm = self.get()) gm->OnTimeOut();
        });
    }
}

void GameManagerSlalom::onEnable() { Instance = eng::Ref<GameManagerSlalom>(this); }

void GameManagerSlalom::onDisable() {
    // Another manager may have been enabled since; its reference must stay.
    if (Instance == this) Instance.reset();
}

void GameManagerSlalom::start() { startRoutine(StartFunctions(), "StartFunctions"); }

void GameManagerSlalom::onDestroy() {
    // Looked up again because the counter or the clock may have been destroyed before this
    // component.
    if (CollectableManager* m = collectableManager.get()) m->OnAllCollected.removeListener(collectedListener_);
    if (Countdown* c = countdown.get()) c->OnTimeOut.removeListener(timeOutListener_);
}

void GameManagerSlalom::setFill(float f) {
    if (eng::Image* img = fillImage.get()) img->setFillAmount(f);
}

eng::Routine GameManagerSlalom::StartFunctions() {
    setFill(1.f);
    // Shows the full time during the delay and the intro; the clock does not run yet.
    if (Countdown* c = countdown.get()) c->SetTimeLimit(timeLimit);
    co_await eng::WaitSeconds{startDelay};
    for (;;) {
        const Dialogue* intro = introDialogue.get();
        // A missing or hidden intro counts as finished. Without the hidden case, an intro switched
        // off for a retry would never complete and the clock would never start.
        if (!intro || intro->isComplete || !intro->object().activeInHierarchy()) break;
        co_await eng::NextFrame{};
    }
    if (Countdown* c = countdown.get()) c->StartCountdown();
    elapsedTime = 0.f;
    // This loop only draws the bar; losing is decided by the clock's own event. With a limit of 10
    // s, 2.5 s elapsed gives a fill of 0.75. A limit of 0 skips the loop, so there is no division
    // by zero.
    while (elapsedTime < timeLimit) {
        elapsedTime += eng::engine().deltaTime();
        setFill(1.f - elapsedTime / timeLimit);
        co_await eng::NextFrame{};
    }
    setFill(0.f);
}

void GameManagerSlalom::EndLevel(bool won) {
    if (isGameOver) return;
    // Set before anything is raised, so that a listener calling EndLevel again, or a time-out just
    // after the last pick-up, has no effect.
    isGameOver = true;
    const std::shared_ptr<eng::AudioClip>& clip = won ? successSFX : failSFX;
    if (eng::AudioSource* source = audioSource.get(); source && clip) source->playOneShot(clip);
    if (eng::SceneObject* p = player.get()) {
        Vehicle* v = p->getComponent<Vehicle>();
        // The Vehicle may sit on the player object itself or on a child, inactive ones included.
        if (!v) v = p->getComponentInChildren<Vehicle>(true);
        if (v) {
            v->setCanMove(false);
            // The drag damps whatever motion the body still has.
            if (eng::Rigidbody* body = v->rigidbody()) body->setDrag(2.f);
        }
    }
    if (won) {
        // On a win the clock and the bar would otherwise go on moving after the end. On a time-out
        // the clock has already stopped itself, and the routine is left to bring the bar to 0.
        if (Countdown* c = countdown.get()) c->StopTimer();
        stopRoutine("StartFunctions");
        onComplete.invoke();
    } else {
        onFail.invoke();
    }
}
