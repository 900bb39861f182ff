// The player bus's route triggers: what the bus touches along a level's route
// becomes game events. Stop volumes hold the bus, align it with the stop, play
// the stop's short scene and give the controls back after a fixed time; other
// volumes are checkpoints, turn hints, speed pads, water, stones, props and
// traffic; solid barriers and buildings cost cash or, in parking levels, count
// towards failure.
#pragma once

#include "platform/ui/animator.h"
#include "platform/ui/path_follower.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace eng {
class Collider;
struct Collision;
}  // namespace eng

class GameManager;

class CollisionScript : public eng::Component {
    ENG_COMPONENT(CollisionScript)
public:
    // The active bus's component, set when it is created.
    inline static eng::Ref<CollisionScript> instance;

    eng::ObjRef BusCamera;     // shown while passengers board or alight
    eng::ObjRef FinalCamera;   // shown at the final stop
    eng::ObjRef RigCamera;     // the chase camera; its Camera (on it or under it) is switched off during stops
    eng::ObjRef ParkingPoint;  // the stop being served (its volume's object)
    eng::Ref<eng::Animator> BusDoor;  // the door: "DoorOpen", "DoorClose"
    eng::ObjRef AngryEmojis;
    eng::ObjRef SitPassengers;  // seated passengers, shown after boarding
    std::vector<eng::Ref<eng::PathContainer>> Paths;  // walking path of each passenger number
    eng::ObjRef dashBoardCamera;
    bool isTrafficTouch = false;   // one traffic penalty per reaction
    bool isBuildingTouch = false;  // one building penalty per reaction

    // Drag that holds a bus in place; 0 lets it roll.
    static constexpr float kHoldDrag = 100.f;
    // Engine torque (N m) after a speed-up and a slow-down pad.
    static constexpr float kBoostTorque = 2500.f;
    static constexpr float kReducedTorque = 1500.f;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void onCollisionEnter(const eng::Collision& c) override;

    // Stop sequences (delayed calls).
    void PickUPDelay();
    void Point1Delay();
    void FinalPointDelay();
    void FuelDelay();
    void WashingDelay();
    void WorkshopDelay();
    void AfterFuel();
    void AfterWash();
    void AfterWork();
    void BackToControls();
    void ShowADInBetween();
    void Show();
    void HideLoading();
    void DoorOpen();
    void LevelComplete();
    void OffIndiSound();
    void DisableEmoji();
    // Every passenger of the level shows.
    void PassengerOn();
    // Controls away before an in-level cutscene, and back after it.
    void ConTrollerOfAfterCs();
    void ConTrollerOnAfterCs();

    static void bind(eng::ClassBuilder<CollisionScript>& b);

private:
    void beginStop(eng::SceneObject& volume, void (CollisionScript::*sequence)(), float delaySeconds);
    void hold();
    void release();
    void stopEngine();
    void startEngine();
    void alignWithStop(bool headingOnly);
    void chaseCamera(bool on);
    void angryReaction();
    void serviceStop(void (CollisionScript::*after)());
    void afterService();
    void knock(eng::SceneObject& prop, bool pushed);
    void passengersWalkAway();
};
