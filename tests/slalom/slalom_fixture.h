// A small slalom level for the tests: the level controller with its clock and
// time bar, an arcade vehicle on flat ground with its sound, wheel and trail,
// and a counter whose pick-ups lie well off the vehicle's way.
#pragma once

#include "common/collectable.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/media/audio.h"
#include "platform/media/input.h"
#include "platform/media/input_actions.h"
#include "platform/physics/physics.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "slalom/game_manager_slalom.h"
#include "slalom/vehicle.h"
#include "slalom/vehicle_player_input.h"
#include "state/handover.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace slalomtest {

// The length of a test frame in seconds: fifty frames make one second, and expected values such as
// the speed gained in ten frames are worked out from it.
constexpr float kStep = 0.02f;

// Kept an aggregate so that tests can write load({3.f, 10.f, 2}): delay, limit, pick-ups, in this
// order. Reordering the fields would silently change what those calls mean.
struct Level {
    float startDelay = 3.f;
    float timeLimit = 10.f;
    int pickups = 2;
};

// extra goes in after the Canvas object, so it must be empty or begin with a comma and hold
// complete objects.
inline std::string scene(const Level& l, const std::string& extra = "") {
    std::string pickups;
    for (int i = 0; i < l.pickups; ++i) {
        // Pick-ups stand at x = 40, 50 and so on, ten apart with a trigger radius of 2, so no two
        // overlap and the car at the origin touches none.
        pickups += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) + R"(", "layer": 2, "position": [)" +
                   std::to_string(40 + 10 * i) + R"(, 1.3, 40], "components": [
            {"type": "SphereCollider", "isTrigger": true, "radius": 2}, {"type": "Collectable"}]})";
    }
    // The ground box is 1 high and centred at -0.5, so its top is at 0; the car's capsule bottom
    // is at 0.1 + 0.7 - 0.8 = 0. Car and pick-ups are on layer 2, which the ground probe passes
    // over, so the vehicle does not take its own collider for ground.
    return R"({"scene": "SlalomLevel1", "objects": [
  {"name": "GM", "components": [{"type": "AudioSource", "playOnAwake": false},
     {"type": "GameManagerSlalom", "countdown": "Canvas/Clock", "startDelay": )" +
           std::to_string(l.startDelay) + R"(, "timeLimit": )" + std::to_string(l.timeLimit) + R"(,
      "successSFX": "win", "failSFX": "lose", "collectableManager": "Pickups", "player": "Car",
      "fillImage": "Canvas/Bar"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "Car", "tag": "Player", "layer": 2, "position": [0, 0.1, 0], "components": [
     {"type": "Rigidbody", "mass": 1200, "useGravity": false, "constraints": 40},
     {"type": "CapsuleCollider", "radius": 0.8, "height": 4.2, "direction": 2, "center": [0, 0.7, 0]},
     {"type": "Vehicle"}, {"type": "VehiclePlayerInput", "moveAction": "Move"},
     {"type": "AudioSource", "clip": "engine", "loop": true},
     {"type": "VehicleEngineAudioEffect"}],
   "children": [
     {"name": "Trail", "layer": 2, "components": [{"type": "TrailRenderer"}, {"type": "VehicleTrail"}]},
     {"name": "Wheel", "layer": 2, "position": [0.8, 0.3, 1.4], "components": [{"type": "VehicleWheelTurnEffect"}]}]},
  {"name": "Pickups", "components": [{"type": "CollectableManager"}], "children": [)" +
           pickups + R"(]},
  {"name": "Canvas", "children": [
     {"name": "Clock", "components": [{"type": "Text"}, {"type": "Countdown", "text": "Canvas/Clock"}]},
     {"name": "Bar", "components": [{"type": "Image", "imageType": "filled"}]}]})" +
           extra + R"(]})";
}

class SlalomTest : public test::GameFixture {
protected:
    SlalomTest() : GameFixture("slalom") {}

    // Sound, input, actions and the retry flag are global and are not tied to a scene, so a test
    // starts by resetting them.
    void SetUp() override {
        GameFixture::SetUp();
        eng::audio::reset();
        eng::input::reset();
        eng::input_actions::reset();
        GameManagerSlalom::IsRetry = false;
    }
    void TearDown() override {
        GameFixture::TearDown();
        eng::tween::reset();
        eng::input_actions::reset();
        eng::input::reset();
        GameManagerSlalom::IsRetry = false;
    }

    // Runs one frame, so the scene has started when this returns and 0.02 s have already passed.
    // Loading again within a test replaces the pointers below; those from the earlier scene must
    // not be used any more.
    void load(const Level& l = {}, const std::string& extra = "") {
        ASSERT_TRUE(loadScene(scene(l, extra), "SlalomLevel1"));
        frames(1);
        gm = eng::engine().findObjectOfType<GameManagerSlalom>();
        ASSERT_NE(gm, nullptr);
        car = find("Car");
        vehicle = car->getComponent<Vehicle>();
        body = car->getComponent<eng::Rigidbody>();
        hands = car->getComponent<VehiclePlayerInput>();
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(kStep);
    }
    // Rounds to whole frames. A plain cast could lose a frame where the division lands just below
    // a whole number, as 2.9 / 0.02 may land just below 145.
    static void run(float seconds) { frames(static_cast<int>(std::lround(seconds / kStep))); }

    std::string clock() const { return find("Canvas/Clock")->getComponent<eng::Text>()->text; }
    float fill() const { return find("Canvas/Bar")->getComponent<eng::Image>()->fillAmount(); }
    // Takes the pick-up without driving to it; i must be below the number of pick-ups the level
    // was loaded with.
    void take(int i) { find("Pickups/P" + std::to_string(i))->getComponent<Collectable>()->Collect(); }

    // Null until load() has run; the scene owns the objects and the fixture just points at them.
    GameManagerSlalom* gm = nullptr;
    eng::SceneObject* car = nullptr;
    Vehicle* vehicle = nullptr;
    eng::Rigidbody* body = nullptr;
    VehiclePlayerInput* hands = nullptr;
};

}  // namespace slalomtest
