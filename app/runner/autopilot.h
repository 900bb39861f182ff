// A driver bot for the player's bus in a mission level (and for the arcade
// vehicle of a slalom level, through its pick-ups in order). It follows the level's
// route (the points P0..Pn under the level object's "Route" child) with the
// vehicle controls only — throttle, brake, steering, the engine switch and,
// with a manual gearbox, first gear — through the real physics. It brakes
// into each stop volume ahead, waits while a stop holds the bus or the
// driving controls are away, and drives on when they come back. A flying
// bus in the air is flown with its own controls (climb, forward, turn)
// through the air checkpoints of its section, in order, to the goal.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace eng {
class CarController;
class Rigidbody;
class SceneObject;
}  // namespace eng

class DroneMovement;
class GameManager;
namespace chase {
class GameManager_CarvsCops;
}

namespace runner {

class Autopilot : public eng::EngineService {
public:
    // The one bot of the process; it takes part in the engine's frames only while on.
    static Autopilot& get();

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // What the bot would do with the controls this step. Advisory, it only says so (a player bot turns the
    // advice into keys pressed in the window); otherwise it drives the bus itself.
    struct Advice {
        float throttle = 0.f;  // 0..1
        float brake = 0.f;     // 0..1
        float steer = 0.f;     // -1 left .. 1 right
        bool startEngine = false;
        bool gearUp = false;
        float speed = 0.f;     // m/s of the bus now
        // The flying bus: its turn (-1 left .. 1 right) and forward (0..1) controls; flying while in the air.
        bool flying = false;
        float turn = 0.f;
        float forward = 0.f;
        // The chase's one control, a finger held on one half of the screen: -1 left, 0 none, 1 right.
        int chaseTurn = 0;
    };
    bool advisory = false;
    const Advice& advice() const { return advice_; }

    // What the bot is doing, for checks and messages.
    enum class State { Off, NoLevel, Waiting, Driving, Arrived, Flying };
    State state() const { return state_; }
    static const char* stateName(State s);

    // ---- tuning
    float cruiseCity = 12.f;      // m/s on city roads
    float cruiseOffroad = 10.f;   // m/s on tracks
    float cruiseParking = 2.5f;   // m/s in a parking lane
    float creep = 1.8f;           // m/s, the least speed while a stop is still ahead
    float braking = 1.6f;         // m/s^2 planned when slowing for a stop or a bend
    float lateral = 2.2f;         // m/s^2 allowed in bends
    float stopMargin = 1.f;       // m short of a stop's own place where its volume begins
    float cruiseSlalom = 16.f;    // m/s of the arcade vehicle between pick-ups
    float slowSlalom = 7.f;       // m/s into sharp turns
    float flightTurnGain = 2.5f;  // turn control per radian off the heading to the next air volume
    float flightClimbGain = 0.4f; // climb control per metre below (or above) it

    // Metres along the route of the bus now and of the next stop (negative when there is none).
    float progress() const { return progress_; }
    float nextStopAt() const { return nextStop_; }
    // The farthest the bus's origin has been from the route while driving this level (m).
    float worstOffset() const { return worstOffset_; }

    void physicsStep(float dt) override;

    // ---- the chase: the bot steers the bus through the turn controls (a finger on the left or right half)
    float chaseLookout = 40.f;  // m: police cars nearer than this are fled from
    // The turn it holds now: -1 left, 0 none, 1 right.
    int chaseTurn() const { return chaseTurn_; }
    void sceneLoaded() override { forget(); }

private:
    struct Stop {
        eng::ObjRef object;
        float at = 0.f;  // metres along the route
    };

    void forget();
    // Steers the chase bus for this step; false when no chase run is there to steer.
    bool driveChase();
    void holdChaseTurn(int turn);
    // Drives the arcade vehicle of a slalom level through its pick-ups in
    // order, through its player input; false when the scene has no slalom level.
    bool driveSlalom();
    bool learnRoute(eng::SceneObject& level);
    void drive(GameManager& gm, eng::SceneObject& bus, eng::CarController& car, eng::Rigidbody& body);
    void handsOff(eng::CarController& car);
    // Flies the flying bus towards its next air checkpoint or its goal.
    void fly(DroneMovement& drone);
    void enter(State s);
    // Projects a world point on the route near segment `from`; returns metres along it.
    float project(eng::Vec3 p, int from, int to, int* segment) const;
    eng::Vec3 pointAt(float s) const;
    float headingChange(float from, float to) const;

    void apply(eng::CarController& car, const Advice& a);

    Advice advice_;
    bool enabled_ = false;
    bool registered_ = false;
    State state_ = State::Off;
    eng::ObjRef level_;
    bool routeKnown_ = false;  // level_ has a usable route
    eng::ObjRef bus_;
    float wheelbase_ = 7.f;   // m
    float rearAxle_ = -3.2f;  // m along the bus from its origin
    std::vector<eng::Vec3> route_;
    std::vector<float> along_;  // metres at each route point
    std::vector<Stop> stops_;
    int segment_ = 0;
    float progress_ = 0.f;
    float nextStop_ = -1.f;
    float worstOffset_ = 0.f;
    int chaseTurn_ = 0;
};

}  // namespace runner
