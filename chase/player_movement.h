// The player's bus in the chase: it drives forward by itself, turns on the
// spot, coasts to a stop when the fuel runs out, speeds up or slows down on
// pads, and dies on contact with a police car.
#pragma once

#include "chase/static_event.h"
#include "platform/media/audio.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <memory>

namespace chase {

class PlayerMovement : public eng::Component {
    ENG_COMPONENT(PlayerMovement)
public:
    float _moveSpeed = 10.f;      // m/s now; the scene value is the starting speed
    float _initialSpeed = 0.f;    // copied from _moveSpeed before the first frame
    float _rotationSpeed = 90.f;  // degrees per second
    eng::Ref<eng::AudioSource> audioSource;        // fuel and pick-up sounds
    eng::Ref<eng::AudioSource> Speed_audioSource;  // speed-pad sounds
    std::shared_ptr<eng::AudioClip> FuelEndSound, CollectedSound, SpeedUpSound, SpeedDownSound;
    bool _isDeath = false;

    // Raised once per death.
    inline static StaticEvent<> OnPlayerDeath;

    void LeftTurn();
    void RightTurn();
    // Alive again where it stood, at the starting speed; the fuel gauge is left as it is.
    void Revive();
    void PetrolEnd();
    void PlaySound(const std::shared_ptr<eng::AudioClip>& clip);
    void PlayRefillSound();
    void SpeedUp();
    void SpeedDown();

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onCollisionEnter(const eng::Collision& c) override;

    static void bind(eng::ClassBuilder<PlayerMovement>& b);

private:
    eng::Routine SpeedUp_Co();
    eng::Routine SpeedDown_Co();
    // Tweens the speed to `to` over `seconds`; the main source stops when it arrives.
    void tweenSpeed(float to, float seconds);
    void stopMainSource();

    Subscription<> fuelEnd_, refill_, speedUp_, speedDown_;
};

// Turns the bus while one finger is on the screen: right half right, left half (and the middle column) left.
class PlayerInput : public eng::Component {
    ENG_COMPONENT(PlayerInput)
public:
    eng::Ref<PlayerMovement> _playerMovement;
    int _screenWidth = 0;  // pixels

    void MobileInput();
    void KeyboardInput();

    void awake() override;
    void start() override;
    void update() override;

    static void bind(eng::ClassBuilder<PlayerInput>& b);
};

enum class SpeedType { Up = 0, Down = 1 };

// A pad on the ground: the player's entry speeds the bus up or slows it down; anything that enters uses it up.
class SpeedController : public eng::Component {
    ENG_COMPONENT(SpeedController)
public:
    SpeedType speedType = SpeedType::Up;

    inline static StaticEvent<> SpeedChanged_Up;
    inline static StaticEvent<> SpeedChanged_Down;

    void onTriggerEnter(eng::Collider& other) override;

    static void bind(eng::ClassBuilder<SpeedController>& b);
};

// The fuel pick-ups on the ground are the game's common pick-up (common/collectable.h); every one taken
// raises `refill` here, heard by the fuel gauge and the bus.
struct FuelPickUps {
    inline static StaticEvent<> refill;
    // Makes the common pick-up report to `refill` (once is enough; later calls change nothing).
    static void listen();
};

class GameManager_CarvsCops;

// The fuel gauge on the HUD: drains while a run is in progress, refills on pick-ups.
class ColorManager : public eng::Component {
    ENG_COMPONENT(ColorManager)
public:
    inline static eng::Ref<ColorManager> Instance;
    eng::Ref<eng::Image> image;   // filled image: its fill amount is the fuel level
    float decrementTime = 1.f;    // seconds of play before draining begins
    float decrementRate = 0.01f;  // share of a full tank per second
    float elapsedTime = 0.f;      // seconds of play so far; never reset
    bool hasFuel = true;
    eng::Ref<GameManager_CarvsCops> gamemanager;

    inline static StaticEvent<> FuelEnd;

    void Refilled();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void bind(eng::ClassBuilder<ColorManager>& b);

private:
    Subscription<> refill_;
};

// Whether the object (or the body it moves with) is tagged `tag`.
bool taggedOrBody(const eng::Collider& c, std::string_view tag);

}  // namespace chase
