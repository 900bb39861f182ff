// Drone flight over a rigid body of the physics world: a flying machine that
// takes off, hovers where it is left, climbs and sinks, slides sideways,
// turns about the vertical and flies forward, with a speed limit, player
// input settings and a first- or third-person camera.
//
// The package gives steps, not a behaviour: a game component derives from
// DroneFlight (or DroneFlightCamera) and calls the steps from its own hooks
// in the order it wants. The body is pushed with forces in the physics
// step, so the flight collides and triggers like anything else in the world.
//
// Controls are four values in -1..1 (`climb`, `forward`, `lateral`, `turn`).
// The input step reads them from the player's keys and sticks while
// `readPlayerInput` is set; a driver bot clears it and sets them itself.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"

#include <vector>

namespace eng {

class DroneFlight : public Component {
    ENG_COMPONENT(DroneFlight)
public:
    // ---- controls, -1..1
    float climb = 0.f;    // up positive
    float forward = 0.f;  // ahead positive
    float lateral = 0.f;  // right positive
    float turn = 0.f;     // clockwise seen from above positive
    // The input step reads the controls from the player: W/S or the "Vertical" axis forward, A/D or
    // "Horizontal" sideways, Space / Left Shift climb and sink, Q/E turn; a gamepad's sticks the same.
    bool readPlayerInput = true;
    // The forward and lateral controls are taken in the view of `inputCamera` rather than the drone's own.
    bool cameraRelativeInput = false;
    ObjRef inputCamera;

    // ---- flight model
    float maxSpeed = 18.f;           // m/s, horizontal
    float maxClimbSpeed = 6.f;       // m/s, up and down
    float forwardAcceleration = 9.f; // m/s^2 at full control
    float lateralAcceleration = 7.f; // m/s^2
    float climbAcceleration = 6.f;   // m/s^2 on top of holding its weight
    float turnRate = 70.f;           // degrees/s at full control
    float hoverDamping = 2.5f;       // 1/s: how fast it comes to rest where no control pushes
    float takeOffHeight = 6.f;       // m above where it started that the take-off climbs to
    float takeOffClimbSpeed = 2.f;   // m/s during the take-off

    // ---- state
    bool takeOffComplete = false;          // set by the game once the take-off is over
    bool flightRecorderOverride = false;   // a recording flies the drone: the movement steps stand aside
    Vec3 currentVelocity{0.f};             // m/s, as the velocity step last read it
    float currentSpeed = 0.f;              // m/s, horizontal

    // ---- looks and sound
    ObjRef model;                   // the visible body, tilted as it flies
    std::vector<ObjRef> propellers; // spun about their own up axes
    float tiltAngle = 12.f;         // degrees of tilt at full control
    Ref<AudioSource> flightSound;   // pitch follows the speed

    // ---- steps (physics step)
    // Finds the rigid body, keeps it upright and notes where the drone started (the creation step).
    void flightAwake();
    void velocityStep();
    void speedClampStep();
    void inputSettingsStep();
    void verticalStep();
    void lateralStep();
    void rotationStep();
    void forwardStep();
    void hoverStep();
    // ---- steps (frame)
    void trickRotationStep();
    void animationStep();
    void soundStep();
    void cameraRelativeInputStep();

    // A full roll of the model about its forward axis, for show ("DoTrick").
    void DoTrick();
    bool trickRunning() const { return trickAngle_ > 0.f; }
    // Where the take-off began.
    Vec3 startPosition() const { return start_; }
    Rigidbody* body() const { return body_.get(); }

    static void bind(ClassBuilder<DroneFlight>& b);

private:
    Ref<Rigidbody> body_;
    Vec3 start_{0.f};
    // Controls in the drone's own frame after the camera-relative step (x lateral, y forward).
    Vec2 flatControls_{0.f};
    float trickAngle_ = 0.f;  // degrees still to roll
    float spin_ = 0.f;        // propeller angle, degrees
};

// A camera for drones: behind and above the drone it follows (third person),
// or in its nose (first person); the distance scrolls with PageUp / PageDown
// and the digit keys pick a drone from `drones`.
class DroneFlightCamera : public Component {
    ENG_COMPONENT(DroneFlightCamera)
public:
    ObjRef drone;                 // followed; found as the first active DroneFlight when empty
    std::vector<ObjRef> drones;   // the drones the digit keys choose from (1 is the first)
    bool firstPerson = false;
    float distance = 14.f;        // m behind (third person)
    float height = 5.f;           // m above
    float minDistance = 6.f;
    float maxDistance = 40.f;
    float scrollSpeed = 10.f;     // m/s while a scroll key is held
    float smoothing = 5.f;        // 1/s; 0 follows rigidly
    Vec3 noseOffset{0.f, 1.f, 3.f};  // first person, in the drone's frame

    void cameraAwake();
    void firstPersonStep();
    void thirdPersonStep();
    void scrollStep();
    void droneSelectionStep();

    static void bind(ClassBuilder<DroneFlightCamera>& b);

private:
    void place(Vec3 position, Quat rotation, bool snap);
    bool placed_ = false;
};

}  // namespace eng
