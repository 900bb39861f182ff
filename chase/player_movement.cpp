/*
 * Moves the player's bus, steers it from touch or keys, and runs the speed pads and the fuel gauge
 * that act on it. The parts talk through static events: pads raise SpeedChanged_Up or
 * SpeedChanged_Down, pick-ups raise refill, and the gauge raises FuelEnd when it runs dry.
 * PlayerMovement hears them while enabled and answers by tweening _moveSpeed, which update turns
 * into forward motion. A hit by an enemy deactivates the bus and raises OnPlayerDeath.
 */
#include "chase/player_movement.h"

#include "chase/game_manager_carvs_cops.h"
#include "common/collectable.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/time.h"
#include "platform/ui/tween.h"

#include <algorithm>

namespace chase {

ENG_REGISTER(PlayerMovement)
ENG_REGISTER(PlayerInput)
ENG_REGISTER(SpeedController)
ENG_REGISTER(ColorManager)

bool taggedOrBody(const eng::Collider& c, std::string_view tag) {
    if (c.object().compareTag(tag)) return true;
    // A collider may sit on an untagged child, so the object of the rigidbody it is attached to
    // gets a second look; a collider without a body has only its own tag.
    const eng::Rigidbody* body = c.attachedRigidbody();
    return body && body->object().compareTag(tag);
}

// ---------------------------------------------------------------- PlayerMovement

void PlayerMovement::start() { _initialSpeed = _moveSpeed; }

void PlayerMovement::onEnable() {
    // The handlers capture this, so each attach here needs its detach in onDisable.
    fuelEnd_.attach(ColorManager::FuelEnd, [this] { PetrolEnd(); });
    FuelPickUps::listen();
    refill_.attach(FuelPickUps::refill, [this] { PlayRefillSound(); });
    speedUp_.attach(SpeedController::SpeedChanged_Up, [this] { SpeedUp(); });
    speedDown_.attach(SpeedController::SpeedChanged_Down, [this] { SpeedDown(); });
}

void PlayerMovement::onDisable() {
    fuelEnd_.detach();
    refill_.detach();
    speedUp_.detach();
    speedDown_.detach();
}

void PlayerMovement::update() {
    if (_isDeath) return;
    // Scaled by frame time to keep the speed independent of frame rate: 10 m/s over a 0.02 s frame
    // moves the bus 0.2 m.
    transform().translate(transform().forward() * (_moveSpeed * eng::time::deltaTime()));
}

// Turns by one frame's share, 1.8 degrees at 90 degrees per second and 0.02 s, so it has to be
// called on every frame of a held turn.
void PlayerMovement::RightTurn() { transform().rotate(eng::Vec3(0.f, _rotationSpeed * eng::time::deltaTime(), 0.f)); }

void PlayerMovement::LeftTurn() { transform().rotate(eng::Vec3(0.f, -_rotationSpeed * eng::time::deltaTime(), 0.f)); }

void PlayerMovement::onCollisionEnter(const eng::Collision& c) {
    // A step can report several contacts at once; the bus dies only once.
    if (_isDeath) return;
    eng::SceneObject* other = c.gameObject.get();
    const bool enemy = (other && other->compareTag("Enemy")) ||
                       (c.rigidbody && c.rigidbody->object().compareTag("Enemy"));
    if (!enemy) return;
    // The flag is set before the event goes out, so listeners find the bus already dead and
    // inactive, and one that calls Revive is not undone afterwards.
    _isDeath = true;
    object().setActive(false);
    OnPlayerDeath.raise();
}

void PlayerMovement::Revive() {
    _isDeath = false;
    object().setActive(true);
    // Drops whatever speed a pad or an empty tank had left.
    _moveSpeed = _initialSpeed;
}

void PlayerMovement::PlaySound(const std::shared_ptr<eng::AudioClip>& clip) {
    eng::AudioSource* s = audioSource.get();
    if (s && clip && s->isActiveAndEnabled()) s->playOneShot(clip);
}

void PlayerMovement::stopMainSource() {
    if (eng::AudioSource* s = audioSource.get()) s->stop();
}

void PlayerMovement::tweenSpeed(float to, float seconds) {
    // The tween's callbacks hold a Ref instead of this, because the tween may outlast the
    // component; they then read 0 and write nothing.
    eng::Ref<PlayerMovement> self(this);
    eng::tween::to(
        *this, [self] { return self ? self->_moveSpeed : 0.f; },
        [self](float v) {
            if (self) self->_moveSpeed = v;
        },
        to, seconds)
        .onComplete([self] {
            // Every speed tween ends here, the pads' included, so a sound still playing on the
            // main source is cut at that moment.
            if (self) self->stopMainSource();
        });
}

void PlayerMovement::PetrolEnd() {
    PlaySound(FuelEndSound);
    // Five seconds to coast to a stop is also the longest the fuel-end sound can last, as the
    // tween's completion stops its source.
    tweenSpeed(0.f, 5.f);
}

void PlayerMovement::PlayRefillSound() {
    PlaySound(CollectedSound);
    // Runs on every refill, not just after an empty tank; a bus already at its starting speed
    // simply tweens to the same value.
    tweenSpeed(_initialSpeed, 1.f);
}

// The routine name is the key SpeedDown_Co uses to stop this one, so both spellings must match;
// the same holds for SpeedDown.
void PlayerMovement::SpeedUp() { startRoutine(SpeedUp_Co(), "SpeedUp_Co"); }

void PlayerMovement::SpeedDown() { startRoutine(SpeedDown_Co(), "SpeedDown_Co"); }

eng::Routine PlayerMovement::SpeedUp_Co() {
    if (eng::AudioSource* s = Speed_audioSource.get(); s && SpeedUpSound && s->isActiveAndEnabled()) {
        s->playOneShot(SpeedUpSound);
    }
    // A slowdown still waiting would otherwise tween the speed back to the starting value in the
    // middle of the boost.
    stopRoutine("SpeedDown_Co");
    tweenSpeed(_initialSpeed + 5.f, 1.f);
    // The wait counts from the start of the tween, not its end: from 10 the speed reaches 15 after
    // 1 s, holds until 5 s and is back at 10 after 6 s.
    co_await eng::WaitSeconds{5.f};
    tweenSpeed(_initialSpeed, 1.f);
}

eng::Routine PlayerMovement::SpeedDown_Co() {
    if (eng::AudioSource* s = Speed_audioSource.get(); s && SpeedDownSound && s->isActiveAndEnabled()) {
        s->playOneShot(SpeedDownSound);
    }
    stopRoutine("SpeedUp_Co");
    // Nothing clamps the result, so the starting speed must be above 5 for the bus to keep rolling
    // forward; 10 drops to 5.
    tweenSpeed(_initialSpeed - 5.f, 1.f);
    co_await eng::WaitSeconds{5.f};
    tweenSpeed(_initialSpeed, 1.f);
}

void PlayerMovement::bind(eng::ClassBuilder<PlayerMovement>& b) {
    b.field("_moveSpeed", &PlayerMovement::_moveSpeed)
        .field("_initialSpeed", &PlayerMovement::_initialSpeed)
        .field("_rotationSpeed", &PlayerMovement::_rotationSpeed)
        .field("audioSource", &PlayerMovement::audioSource)
        .field("Speed_audioSource", &PlayerMovement::Speed_audioSource)
        .field("FuelEndSound", &PlayerMovement::FuelEndSound)
        .field("CollectedSound", &PlayerMovement::CollectedSound)
        .field("SpeedUpSound", &PlayerMovement::SpeedUpSound)
        .field("SpeedDownSound", &PlayerMovement::SpeedDownSound)
        .field("_isDeath", &PlayerMovement::_isDeath)
        .op("LeftTurn", &PlayerMovement::LeftTurn)
        .op("RightTurn", &PlayerMovement::RightTurn)
        .op("Revive", &PlayerMovement::Revive)
        .op("PetrolEnd", &PlayerMovement::PetrolEnd)
        .op("PlayRefillSound", &PlayerMovement::PlayRefillSound)
        .op("SpeedUp", &PlayerMovement::SpeedUp)
        .op("SpeedDown", &PlayerMovement::SpeedDown);
}

// ---------------------------------------------------------------- PlayerInput

void PlayerInput::awake() { _playerMovement = eng::Ref<PlayerMovement>(object().getComponent<PlayerMovement>()); }

void PlayerInput::start() { _screenWidth = eng::input::screenWidth(); }

void PlayerInput::update() { MobileInput(); }

void PlayerInput::MobileInput() {
    PlayerMovement* m = _playerMovement.get();
    // Two or more fingers count as no steering, and the bus goes straight on.
    if (!m || eng::input::touchCount() != 1) return;
    // On a screen 1080 pixels wide, x = 541 turns right and x = 540 turns left.
    if (eng::input::touch(0).position.x > static_cast<float>(_screenWidth / 2)) {
        m->RightTurn();
    } else {
        m->LeftTurn();
    }
}

void PlayerInput::KeyboardInput() {
    PlayerMovement* m = _playerMovement.get();
    if (!m) return;
    // Right wins when both keys are held.
    if (eng::input::keyHeld("Right")) {
        m->RightTurn();
    } else if (eng::input::keyHeld("Left")) {
        m->LeftTurn();
    }
}

void PlayerInput::bind(eng::ClassBuilder<PlayerInput>& b) {
    b.field("_playerMovement", &PlayerInput::_playerMovement)
        .field("_screenWidth", &PlayerInput::_screenWidth)
        .op("MobileInput", &PlayerInput::MobileInput)
        .op("KeyboardInput", &PlayerInput::KeyboardInput);
}

// ---------------------------------------------------------------- pads and pick-ups

void SpeedController::onTriggerEnter(eng::Collider& other) {
    if (taggedOrBody(other, "Player")) {
        // Any value other than Down speeds the bus up.
        if (speedType == SpeedType::Down) {
            SpeedChanged_Down.raise();
        } else {
            SpeedChanged_Up.raise();
        }
    }
    object().setActive(false);
}

void SpeedController::bind(eng::ClassBuilder<SpeedController>& b) { b.field("speedType", &SpeedController::speedType); }

// Both the bus and the gauge call this when enabled, so neither depends on the other being there
// first. The lambda captures nothing and can outlive them both; the refill it raises is this
// struct's own event.
void FuelPickUps::listen() {
    ::Collectable::refill = [] { refill.raise(); };
}

// ---------------------------------------------------------------- ColorManager

void ColorManager::awake() {
    ColorManager* live = Instance.get();
    if (live && live != this) {
        eng::engine().destroy(&live->object());
        return;
    }
    Instance = eng::Ref<ColorManager>(this);
}

void ColorManager::onEnable() {
    FuelPickUps::listen();
    refill_.attach(FuelPickUps::refill, [this] { Refilled(); });
}

void ColorManager::onDisable() { refill_.detach(); }

void ColorManager::Refilled() {
    if (eng::Image* i = image.get()) i->setFillAmount(1.f);
    // Lets update drain again and FuelEnd fire again. As elapsedTime is kept, draining resumes
    // without a new initial delay.
    hasFuel = true;
}

void ColorManager::update() {
    GameManager_CarvsCops* gm = gamemanager.get();
    eng::Image* gauge = image.get();
    // Time outside a run is not counted, so the delay before draining covers play only.
    if (!hasFuel || !gm || !gm->_isPlaying || !gauge) return;
    const float dt = eng::time::deltaTime();
    elapsedTime += dt;
    // With the defaults a full tank holds for 1 s, then loses 0.01 per second and is empty about
    // 100 s later. The clamp stops a long frame from taking it below zero.
    if (elapsedTime >= decrementTime) gauge->setFillAmount(std::clamp(gauge->fillAmount() - decrementRate * dt, 0.f, 1.f));
    if (gauge->fillAmount() <= 0.f) {
        // Cleared before the event, so FuelEnd is raised once per empty tank and a listener that
        // refills at once keeps its fuel.
        hasFuel = false;
        FuelEnd.raise();
    }
}

void ColorManager::bind(eng::ClassBuilder<ColorManager>& b) {
    b.field("image", &ColorManager::image)
        .field("decrementTime", &ColorManager::decrementTime)
        .field("decrementRate", &ColorManager::decrementRate)
        .field("elapsedTime", &ColorManager::elapsedTime)
        .field("hasFuel", &ColorManager::hasFuel)
        .field("gamemanager", &ColorManager::gamemanager)
        .op("Refilled", &ColorManager::Refilled);
}

}  // namespace chase
