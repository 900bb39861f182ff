// A small mission level for the route-trigger tests: a level controller with
// its panels and sounds, a bus on flat ground carrying the route triggers'
// component, and a level object whose volumes each test adds.
#pragma once

#include "mission/collision_script.h"
#include "mission/game_manager.h"
#include "platform/system/analytics.h"
#include "platform/ui/animator.h"
#include "platform/media/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/ui/tween.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace routetest {

// A trigger volume of the level: a tagged object with a trigger box (2 m high, `width` across the road, 2 m deep)
// whose origin stands where the bus's origin rests.
inline std::string volume(const std::string& name, const std::string& tag, float z, const std::string& extra = "",
                          float x = 0.f, bool active = true) {
    // The text starts with a comma so that it can be appended to a list that already has an entry.
    // `extra` lands between two keys and therefore needs a leading comma of its own. The box is
    // centred 1 m above the origin and is 2 m high, so it stands on the origin's level; with z =
    // 150 it reaches from 149 to 151.
    return R"(, {"name": ")" + name + R"(", "tag": ")" + tag + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "position": [)" + std::to_string(x) + ", 0.4, " + std::to_string(z) + "]" + extra +
           R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 2], "center": [0, 1, 0]}]})";
}

// The level scene; `level` is more objects inside the level object "L0" (each starting with a comma).
inline std::string scene(const std::string& level = "", const std::string& busExtra = "") {
    // `busExtra` is inserted among the bus's children right after the hull, and `level` after the
    // inactive final point in L0, so both must start with a comma when not empty. The ground box
    // is 1 m high and centred at y = -0.5, which puts its surface at y = 0. The bus starts at z =
    // -40 with an 11 m hull, so its front stands at -34.5.
    return R"({"scene": "GamePlay", "objects": [
  {"name": "GM", "components": [{"type": "GameManager",
     "Player": "Bus", "Buses": ["Bus"], "PlayerCamera": "Camera",
     "LevelsCity": ["L0"], "PlayerPos": ["L0/Start"], "FirstCheckpoint": ["L0/Start"], "FinalPointsCity": ["L0/Final"],
     "CityObjectives": ["Drive"], "LevelsParking": ["L0"], "ParkingPos": ["L0/Start"],
     "CityLevelsReward": [500], "OffroadLevelsReward": [600], "ParkingLevelsReward": [300],
     "RigCanvas": "Canvas/Rig", "Controllerbtns": "Canvas/Rig/Buttons", "FadePanel": "Canvas/Fade",
     "LoadingPanel": "Canvas/Loading", "AdLoading": "Canvas/AdLoading", "FailPanel": "Canvas/Fail",
     "congratulatoinspanel": "Canvas/Congrats", "CompletePanel": "Canvas/Complete", "HitText": "Canvas/Hits",
     "HitTextShow": "Canvas/HitShow", "startEnginePanel": "Canvas/StartEngine",
     "terminalSound": "Sounds/Terminal", "trunLeftUI": "Canvas/Left", "trunRightUI": "Canvas/Right",
     "trunLeftSound": "Sounds/Left", "trunRightSound": "Sounds/Right", "hydrateParticle": "Burst",
     "BusDoorSound": "Sounds/Door", "DestinationArrived": "Sounds/Arrived", "HostessAnnouncemet": "Sounds/Hostess",
     "CheckPointSound": "Sounds/Check", "TrafficHit": "Sounds/Hit", "PassengerScream": "Sounds/Scream",
     "TrafficCollision": ["Sounds/Crash0", "Sounds/Crash1", "Sounds/Crash2"], "BGSounds": ["Sounds/Ambience"],
     "SpeakText": ["a0", "a1", "a2", "a3", "a4"], "PassengerTalk": ["t0", "t1", "t2", "t3", "t4", "t5", "t6"],
     "Talk": ["r0", "r1", "r2", "r3", "r4", "r5", "r6"]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "Bus", "tag": "Player", "position": [0, 0.6, -40], "components": [
     {"type": "Rigidbody", "mass": 11000},
     {"type": "CarController", "maxEngineTorque": 1500, "topSpeed": 80,
      "wheels": ["Bus/FL", "Bus/FR", "Bus/RL", "Bus/RR"]},
     {"type": "CollisionScript", "BusCamera": "BusCamera", "FinalCamera": "FinalCamera", "RigCamera": "Camera",
      "AngryEmojis": "Bus/Angry", "SitPassengers": "Bus/Seated", "BusDoor": "Bus/Door"}],
   "children": [
     {"name": "Hull", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [2.5, 2.8, 11]}]})" +
           busExtra + R"(,
     {"name": "FL", "position": [-1.05, 0.05, 3.8]}, {"name": "FR", "position": [1.05, 0.05, 3.8]},
     {"name": "RL", "position": [-1.05, 0.05, -3.2]}, {"name": "RR", "position": [1.05, 0.05, -3.2]},
     {"name": "Angry", "active": false}, {"name": "Seated"},
     {"name": "Door", "components": [{"type": "Animator", "states": ["DoorOpen", "DoorClose"]}]}]},
  {"name": "Camera", "components": [{"type": "ChaseCamera", "target": "Bus"}], "children": [
     {"name": "Lens", "components": [{"type": "Camera"},
        {"type": "TweenAnimation", "animationType": "punchPosition", "endValue": [0.5, 0.4, 0], "duration": 0.8}]}]},
  {"name": "BusCamera", "active": false}, {"name": "FinalCamera", "active": false},
  {"name": "Burst", "position": [0, -10, 0]},
  {"name": "L0", "active": false, "components": [{"type": "LevelPassengers", "passengers": ["L0/Ann", "L0/Bob"]}],
   "children": [
     {"name": "Start", "position": [0, 0.6, -40]},
     {"name": "Ann", "active": false, "position": [4, 0, 0]}, {"name": "Bob", "active": false, "position": [4, 0, 1]})" +
           volume("Final", "FinalPoint", 150.f, "", 0.f, false) + level + R"(]},
  {"name": "Sounds", "children": [
     {"name": "Terminal", "active": false}, {"name": "Left", "active": false}, {"name": "Right", "active": false},
     {"name": "Ambience", "components": [{"type": "AudioSource", "clip": "ambience", "loop": true, "volume": 0.3}]},
     {"name": "Door", "components": [{"type": "AudioSource", "clip": "door", "playOnAwake": false}]},
     {"name": "Arrived", "components": [{"type": "AudioSource", "clip": "arrived", "playOnAwake": false}]},
     {"name": "Hostess", "components": [{"type": "AudioSource", "clip": "hostess", "playOnAwake": false}]},
     {"name": "Check", "components": [{"type": "AudioSource", "clip": "check", "playOnAwake": false}]},
     {"name": "Hit", "components": [{"type": "AudioSource", "clip": "hit", "playOnAwake": false}]},
     {"name": "Scream", "components": [{"type": "AudioSource", "clip": "scream", "playOnAwake": false}]},
     {"name": "Crash0", "components": [{"type": "AudioSource", "clip": "crash0", "playOnAwake": false}]},
     {"name": "Crash1", "components": [{"type": "AudioSource", "clip": "crash1", "playOnAwake": false}]},
     {"name": "Crash2", "components": [{"type": "AudioSource", "clip": "crash2", "playOnAwake": false}]}]},
  {"name": "Canvas", "children": [
     {"name": "Rig", "children": [{"name": "Buttons"}]},
     {"name": "Fade", "active": false}, {"name": "Loading", "active": false}, {"name": "AdLoading", "active": false},
     {"name": "Fail", "active": false}, {"name": "Congrats", "active": false}, {"name": "Complete", "active": false},
     {"name": "Hits", "components": [{"type": "Text"}]}, {"name": "HitShow", "active": false, "components": [{"type": "Animator", "states": ["hittxtanim"]}]},
     {"name": "StartEngine", "active": false}, {"name": "Left", "active": false}, {"name": "Right", "active": false}]}]})";
}

// Loads the scene in a mode and runs it up to a bus standing on its springs with its engine running.
class RouteTest : public test::GameFixture {
protected:
    RouteTest() : GameFixture("routes") {}

    // Analytics, audio and the gear setting live outside the scene, so a fresh scene does not
    // bring them back to their defaults. They are set here so that a test does not depend on what
    // ran before it.
    void SetUp() override {
        GameFixture::SetUp();
        eng::analytics::reset();
        eng::audio::reset();
        eng::VehiclePackage::automaticGear = true;
    }
    // The fixture's own teardown goes first; after it come the things that outlive a scene:
    // running tweens, the time scale, which a test may have left changed, and the static gear
    // flag.
    void TearDown() override {
        GameFixture::TearDown();
        eng::tween::reset();
        eng::time::setTimeScale(1.f);
        eng::VehiclePackage::automaticGear = true;
    }

    // May be called several times in one test, each time starting from empty preferences, sounds
    // and log. A failed ASSERT returns from this method and not from the test that called it, so
    // the pointers then keep their earlier values.
    void load(const std::string& json, const std::string& mode = "CityMode") {
        // Has to come before the load, so that the level starts without stored values and a reward
        // can be read from the cash total without an earlier amount in it.
        eng::prefs().deleteAll();
        eng::audio::reset();
        eng::log::clearMemory();
        // The scene lists L0 under both its city and its parking levels, so the same level serves
        // for either mode. Mode and index must be in place before the scene loads, as the level
        // controller starts from them.
        handover::Modename = mode;
        handover::LevelIndex = 0;
        ASSERT_TRUE(loadScene(json, "GamePlay"));
        // The level controller gets one frame to start before its instance is taken.
        frames(1);
        gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        // These pointers are borrowed from the scene and go stale with the next load, which fills
        // them anew.
        bus = find("Bus");
        car = bus->getComponent<eng::CarController>();
        body = bus->getComponent<eng::Rigidbody>();
        script = bus->getComponent<CollisionScript>();
        // The bus is placed at y = 0.6 and its origin comes to rest near 0.4, so it first drops
        // onto its springs. One second, 50 frames, lets it settle before the engine starts;
        // otherwise a test would begin with a bouncing bus.
        run(1.f);
        car->StartEngine();
    }

    // The step is 0.02 s, so 50 frames make one second. The conversions from seconds in `run` and
    // `driveTo` use the same number and have to change with it.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(0.02f);
    }
    // Rounds instead of cutting off, because 0.02 has no exact float value: a quotient of 14.9999
    // has to give 15 frames, not 14.
    static void run(float seconds) { frames(static_cast<int>(std::lround(seconds / 0.02f))); }
    static double now() { return eng::engine().time(); }

    // Takes the camera from the rig's child "Lens", not from the rig, which carries the chase
    // component. Like the two helpers below, it needs the path to exist, since the result of the
    // lookup is used unchecked.
    static eng::Camera* lens() { return find("Camera/Lens")->getComponent<eng::Camera>(); }
    static eng::Animator* animator(const std::string& path) { return find(path)->getComponent<eng::Animator>(); }
    static eng::Collider& collider(const std::string& path) { return *find(path)->getComponent<eng::Collider>(); }
    // Reads the stored total from the preferences, which `load` clears, so it reflects what was
    // paid out since the last load.
    static int cash() { return eng::prefs().getInt("cash"); }

    // Full throttle until the bus's front passes `z`, a stop holds it, or `limit` seconds have gone; a held
    // bus's driver lets go of the accelerator, as the controls are about to vanish.
    void driveTo(float z, float limit = 20.f) {
        car->throttleInput = 1.f;
        // The hull is 11 m long and centred on the bus, so its front is 5.5 m ahead of the origin:
        // driveTo(10) ends once the origin reaches 4.5. The position is compared between frames,
        // so the front can end up past `z` by up to one frame's travel. The default limit of 20 s
        // comes to about 1000 frames.
        for (int i = 0; i < static_cast<int>(limit / 0.02f) && bus->transform.position().z + 5.5f < z; ++i) {
            frames(1);
            // Drag above zero is taken as the sign that a stop holds the bus; the scene gives its
            // body no drag. The check follows the frame, so a call on a bus that is still held
            // runs one frame and then ends.
            if (body->drag() > 0.f) break;
        }
        // Reached on each way out of the loop, so the accelerator is also released when the limit
        // runs out. The bus is not braked here and may roll on.
        car->throttleInput = 0.f;
    }

    // Null until `load` has run. The scene owns these objects, and the test must not delete them.
    GameManager* gm = nullptr;
    eng::SceneObject* bus = nullptr;
    eng::CarController* car = nullptr;
    eng::Rigidbody* body = nullptr;
    CollisionScript* script = nullptr;
};

}  // namespace routetest
