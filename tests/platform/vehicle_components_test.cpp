// The vehicle controls as the game drives them: a bus scene loaded from JSON
// text, its car controller's inputs written as the game and the player write
// them, and what the bus, its lamps and the cameras then do.
#include "platform/physics/vehicle.h"

#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace eng {
namespace {

// A bus of 10 t on four wheels (front steered, rear driven) on flat ground,
// with a lamp on each side and a chase camera.
std::string busScene(const std::string& carFields = "", const std::string& more = "") {
    // Both arguments are spliced into the JSON as they stand, so a non-empty one must open with a
    // comma: carFields continues the CarController object after rightIndicators, and more
    // continues the list of root objects after the camera. The order of the roots matters as well.
    // Ground is 0, Bus 1 and Camera 2, and added objects start at 3; several tests index
    // sceneRoots() by these numbers.
    return R"({"scene": "Flat", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [1000, 1, 1000]}]},
        {"name": "Bus", "position": [0, 0.6, 0], "components": [
            {"type": "Rigidbody", "mass": 10000},
            {"type": "CarController", "wheels": ["Bus/FL", "Bus/FR", "Bus/RL", "Bus/RR"],
             "leftIndicators": ["Bus/LampL"], "rightIndicators": ["Bus/LampR"])" +
           carFields + R"(}],
         "children": [
            {"name": "Hull", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [2.5, 2.8, 11]}]},
            {"name": "FL", "position": [-1.05, 0.05, 3.8]}, {"name": "FR", "position": [1.05, 0.05, 3.8]},
            {"name": "RL", "position": [-1.05, 0.05, -3.2]}, {"name": "RR", "position": [1.05, 0.05, -3.2]},
            {"name": "LampL", "position": [-1.2, 1, 5.5]}, {"name": "LampR", "position": [1.2, 1, 5.5]}]},
        {"name": "Camera", "components": [{"type": "ChaseCamera", "target": "Bus", "distance": 8, "height": 3.5, "smoothing": 0}]})" +
           more + "]}";
}

// The engine, the input state, the log and the VehiclePackage settings are shared by the whole
// process, so each test resets them instead of relying on what ran before. Tests that compare
// several runs call SetUp() again themselves, then load(), which points bus and body into the new
// scene.
class VehicleComponents : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        input::reset();
        // Tests that count warnings count what is in this memory, so messages from an earlier test
        // must not be left in it.
        log::clearMemory();
        VehiclePackage::automaticGear = true;
        VehiclePackage::mobileControlScheme = 0;
    }
    void TearDown() override {
        engine().reset();
        input::reset();
        VehiclePackage::automaticGear = true;
        VehiclePackage::mobileControlScheme = 0;
    }

    // The ASSERT macros need a function that returns void, so the results are handed over in bus
    // and body. By the time this returns the scene has already run for a second, with the inputs
    // as the scene set them.
    void load(const std::string& json) {
        std::string err;
        auto def = parseScene(json, "bus.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
        bus = engine().find("Bus")->getComponent<CarController>();
        body = engine().find("Bus")->getComponent<Rigidbody>();
        run(1.f);  // settle on the springs
    }
    // Frames have a fixed length, which makes runs repeatable. The count is rounded to the nearest
    // whole frame, so a quotient just under a whole number does not lose one: 0.3 s gives 15
    // frames, and 0.15 s, which is 7.5 frames, gives 8.
    static void run(float seconds) {
        const int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) engine().frame(0.02f);
    }
    static Vec3 at(const char* path) { return engine().find(path)->transform.position(); }

    CarController* bus = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(VehicleComponents, FullThrottleSpeedsTheBusUpAndFullBrakeStopsIt) {
    load(busScene());
    ASSERT_NE(bus->vehicle(), nullptr);
    // Below 0.5 km/h counts as standing still throughout these tests, which leaves room for a
    // little movement on the springs.
    EXPECT_LT(bus->speedKmh(), 0.5f);
    bus->throttleInput = 1.f;
    run(6.f);
    EXPECT_GT(bus->forwardSpeedKmh(), 30.f);
    EXPECT_GT(at("Bus").z, 20.f);
    EXPECT_NEAR(at("Bus").x, 0.f, 0.5f);
    // The wheel objects ride with the bus, on the ground.
    EXPECT_NEAR(at("Bus/FL").z - at("Bus").z, 3.8f, 0.1f);
    // The ground box is 1 m high and centred at -0.5, so its top is at y = 0. The scene puts the
    // wheel at 0.6 + 0.05 = 0.65; resting at 0.5 shows that the controller moves the wheel objects
    // and does not leave them where the scene had them.
    EXPECT_NEAR(at("Bus/RR").y, 0.5f, 0.1f);
    bus->throttleInput = 0.f;
    bus->brakeInput = 1.f;
    run(4.f);
    EXPECT_LT(bus->speedKmh(), 0.5f);
}

TEST_F(VehicleComponents, ADragOf100HoldsAMovingBusWithinASecond) {
    load(busScene());
    bus->throttleInput = 1.f;
    run(5.f);
    ASSERT_GT(bus->speedKmh(), 25.f);
    // How the game holds the bus at a stop.
    bus->StopEngine();
    bus->throttleInput = 0.f;
    // The brake input is left alone here, so it is the drag that has to take the bus from over 25
    // km/h to below 0.5 within 50 frames.
    body->setDrag(100.f);
    run(1.f);
    EXPECT_LT(bus->speedKmh(), 0.5f);
    // And releases it.
    body->setDrag(0.f);
    bus->StartEngine();
    bus->throttleInput = 1.f;
    run(2.f);
    EXPECT_GT(bus->speedKmh(), 5.f);
}

TEST_F(VehicleComponents, MoreEngineTorquePullsHarder) {
    float distance[2] = {};
    const float torques[2] = {1500.f, 2500.f};
    for (int i = 0; i < 2; ++i) {
        // A fresh scene for each torque puts both runs at the same start, z = 0, so the final z
        // can be compared directly as distance.
        SetUp();
        load(busScene());
        bus->maxEngineTorque = torques[i];  // as the speed pads write it
        bus->throttleInput = 1.f;
        run(3.f);
        distance[i] = at("Bus").z;
    }
    // The torque ratio is 2500 / 1500, about 1.67. Asking for 1.2 times the distance leaves room
    // for what does not scale with torque, such as shifts and resistance.
    EXPECT_GT(distance[1], distance[0] * 1.2f);
}

TEST_F(VehicleComponents, WithTheEngineStoppedTheThrottleDoesNothing) {
    // The engine can be stopped in two ways, by the scene's field or by a call after loading, and
    // both have to behave alike. The flag is added to the failure messages to tell which one
    // broke.
    for (bool stopInScene : {true, false}) {
        SetUp();
        load(busScene(stopInScene ? R"(, "engineRunning": false)" : ""));
        if (!stopInScene) bus->StopEngine();
        EXPECT_FALSE(bus->engineRunning());
        bus->throttleInput = 1.f;
        run(3.f);
        EXPECT_LT(bus->speedKmh(), 0.5f) << stopInScene;
        // The throttle is still at 1 from above, so starting the engine is enough to set the bus
        // moving.
        bus->StartEngine();
        EXPECT_TRUE(bus->engineRunning());
        run(2.f);
        EXPECT_GT(bus->speedKmh(), 5.f) << stopInScene;
    }
}

TEST_F(VehicleComponents, TheGearboxShiftsByHandOnlyWithTheAutomaticSettingOff) {
    load(busScene());
    // Gears are numbered -1 for reverse, 0 for neutral and 1 upwards for the forward gears.
    EXPECT_EQ(bus->gear(), 1);
    bus->GearUp();
    EXPECT_EQ(bus->gear(), 1);  // the automatic gearbox chooses forward gears itself
    VehiclePackage::automaticGear = false;
    // The setting is a static of the package, not a field of this bus, so the controller gets five
    // frames to run with it before the lever is used.
    run(0.1f);
    bus->GearUp();
    EXPECT_EQ(bus->gear(), 2);
    bus->GearDown();
    // From second, one step down reaches first and the next reaches neutral.
    bus->GearDown();
    EXPECT_EQ(bus->gear(), 0);
    bus->throttleInput = 1.f;
    run(2.f);
    EXPECT_LT(bus->speedKmh(), 0.5f);  // neutral
    // The throttle stays at 1. In reverse a positive throttle pushes the bus backwards, so both
    // the forward speed and z must go negative.
    bus->Reverse();
    EXPECT_EQ(bus->gear(), -1);
    run(2.f);
    EXPECT_LT(bus->forwardSpeedKmh(), -3.f);
    EXPECT_LT(at("Bus").z, -0.5f);
}

TEST_F(VehicleComponents, TheTankIsTheGamesToFillAndTheEnginesToEmpty) {
    load(busScene(R"(, "fuelPerSecond": 0.05)"));
    bus->setFuelTank(0.5f);
    EXPECT_FLOAT_EQ(bus->fuelTank(), 0.5f);
    bus->throttleInput = 1.f;
    run(2.f);
    // The tank is a fraction of full. At full throttle 0.05 a second for 2 s takes 0.1, leaving
    // 0.5 - 0.1 = 0.4.
    EXPECT_NEAR(bus->fuelTank(), 0.4f, 0.01f);
    bus->setFuelTank(1.f);  // after a fuel stop
    EXPECT_FLOAT_EQ(bus->fuelTank(), 1.f);
}

TEST_F(VehicleComponents, IndicatorLampsBlinkOnTheSidesTheModeNames) {
    struct Case {
        int mode;
        bool left;
        bool right;
    };
    // Mode 1 is the right side, 2 the left and 3 both, so the mode can be read as two bits with
    // right as the lower one.
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        SetUp();
        load(busScene());
        // Index 1 is the Bus root, after Ground. The lamps are kept as pointers because they are
        // switched on and off while the loop watches them.
        SceneObject* lamps[2] = {engine().sceneRoots()[1]->find("LampL"), engine().sceneRoots()[1]->find("LampR")};
        bus->indicatorMode = c.mode;
        int lit[2] = {0, 0};
        int changes[2] = {0, 0};
        bool was[2] = {false, false};
        // 2 s of frames: four 0.5 s cycles, lit for the first half of each.
        for (int f = 0; f < 100; ++f) {
            engine().frame(0.02f);
            for (int i = 0; i < 2; ++i) {
                const bool on = lamps[i]->activeSelf();
                // The first frame after the mode is set must already show the lamps lit; a blink
                // that began with its dark half would fail here.
                if (f == 0) {
                    EXPECT_EQ(on, i == 0 ? c.left : c.right) << "mode " << c.mode << " lights at once";
                }
                lit[i] += on ? 1 : 0;
                // Since was starts out false, lighting up in the first frame counts as a change.
                // Four cycles with one switch on and one switch off each make 8.
                changes[i] += on != was[i] ? 1 : 0;
                was[i] = on;
            }
        }
        const bool blinks[2] = {c.left, c.right};
        for (int i = 0; i < 2; ++i) {
            if (blinks[i]) {
                // Half of 100 frames is 50. A half cycle of 0.25 s is 12.5 frames and cannot end
                // exactly on a frame, hence the tolerance.
                EXPECT_NEAR(lit[i], 50, 3) << "mode " << c.mode << " lamp " << i;
                EXPECT_NEAR(changes[i], 8, 1) << "mode " << c.mode << " lamp " << i;
            } else {
                EXPECT_EQ(lit[i], 0) << "mode " << c.mode << " lamp " << i;
            }
        }
    }
    // Switching off puts every lamp out at once.
    bus->SetIndicator(0);
    // The last case left mode 3 running, and after 2 s of whole cycles this frame would begin a
    // lit half again. Dark lamps here therefore come from the switch-off and not from the
    // blinking.
    engine().frame(0.02f);
    EXPECT_FALSE(engine().sceneRoots()[1]->find("LampL")->activeSelf());
    EXPECT_FALSE(engine().sceneRoots()[1]->find("LampR")->activeSelf());
}

// Three control-scheme components, as two scenes' canvases and a garage might hold them.
const char* kControls = R"(,
    {"name": "Canvas", "children": [
        {"name": "Rig", "components": [{"type": "MobileControlScheme", "buttonControls": "Canvas/Buttons",
            "tiltControls": "Canvas/Tilt", "wheelControls": "Canvas/Wheel"}]},
        {"name": "Buttons", "children": [
            {"name": "Gas", "components": [{"type": "DrivingControl", "role": "throttle"}]},
            {"name": "Pedal", "components": [{"type": "DrivingControl", "role": "brake"}]},
            {"name": "Left", "components": [{"type": "DrivingControl", "role": "left"}]},
            {"name": "Right", "components": [{"type": "DrivingControl", "role": "right"}]}]},
        {"name": "Tilt"},
        {"name": "Wheel", "components": [{"type": "DrivingControl", "role": "wheel"}]}]},
    {"name": "Other", "components": [{"type": "MobileControlScheme", "wheelControls": "OtherWheel"}]},
    {"name": "OtherWheel"})";

TEST_F(VehicleComponents, TheControlSchemeSwitchesEveryControlSetAtOnce) {
    load(busScene("", kControls));
    auto* rig = engine().find("Canvas/Rig")->getComponent<MobileControlScheme>();
    // The added objects follow the three of the basic scene: Canvas is root 3, Other is 4 and
    // OtherWheel is 5.
    SceneObject* canvas = engine().sceneRoots()[3];
    // One letter stands for each visible control set and a dash for a hidden one, so a single
    // comparison proves both that the right set is shown and that the other two are not.
    auto shown = [&] {
        return std::string(canvas->find("Buttons")->activeSelf() ? "B" : "-") +
               (canvas->find("Tilt")->activeSelf() ? "T" : "-") + (canvas->find("Wheel")->activeSelf() ? "W" : "-");
    };
    // SetUp chose scheme 0, the buttons, and loading the scene must already have applied it.
    // Scheme 1 is tilt and 2 is the wheel.
    EXPECT_EQ(shown(), "B--");
    rig->SetScheme(2);  // through the scene's component
    EXPECT_EQ(shown(), "--W");
    EXPECT_EQ(VehiclePackage::mobileControlScheme, 2);
    EXPECT_TRUE(engine().sceneRoots()[5]->activeSelf());  // the other component's set too
    VehiclePackage::setMobileController(1);  // through the package-wide switch
    EXPECT_EQ(shown(), "-T-");
    // The component's own scheme field has to follow the package-wide switch, even though nobody
    // called SetScheme on this component.
    EXPECT_EQ(engine().find("Other")->getComponent<MobileControlScheme>()->scheme, 1);
    EXPECT_FALSE(engine().sceneRoots()[5]->activeSelf());
    // A number outside 0 to 2 is refused: the current set stays up and a warning is logged.
    VehiclePackage::setMobileController(7);
    EXPECT_EQ(shown(), "-T-");
    // The scene holds two scheme components, yet there is one warning, because the number is
    // turned down once for the package and not once per component.
    EXPECT_EQ(log::count(LogLevel::Warning, "no mobile control scheme 7"), 1);
}

TEST_F(VehicleComponents, ThePlayersHandsWriteTheInputsWhenTheyChange) {
    load(busScene("", kControls));
    auto control = [](const char* path) { return engine().find(path)->getComponent<DrivingControl>(); };
    // Buttons scheme: the pedals and arrows.
    control("Canvas/Buttons/Gas")->Press();
    // A press changes nothing on the bus by itself; the inputs are checked after the next frame
    // has carried it over.
    control("Canvas/Buttons/Right")->Press();
    engine().frame(0.02f);
    EXPECT_EQ(bus->throttleInput, 1.f);
    EXPECT_EQ(bus->steerInput, 1.f);
    // Both events fall between two frames, so the steering goes from full right to full left
    // without a frame at the centre.
    control("Canvas/Buttons/Right")->Release();
    control("Canvas/Buttons/Left")->Press();
    engine().frame(0.02f);
    EXPECT_EQ(bus->steerInput, -1.f);
    // The game's own writes hold while the hands stay as they are.
    bus->throttleInput = 0.f;
    // Gas is still held while the game writes throttle 0 and brake 1. For the next 25 frames no
    // control changes, so nothing may overwrite those values; writing the hands' state in each
    // frame would put the throttle back to 1.
    bus->brakeInput = 1.f;
    run(0.5f);
    EXPECT_EQ(bus->throttleInput, 0.f);
    EXPECT_EQ(bus->brakeInput, 1.f);
    control("Canvas/Buttons/Gas")->Release();
    control("Canvas/Buttons/Left")->Release();
    engine().frame(0.02f);
    EXPECT_EQ(bus->steerInput, 0.f);
    // Keys work in every scheme; the steering key pushes the steering out as a stick's travel.
    input::keyDown("Up");
    input::keyDown("D");
    engine().frame(0.02f);
    EXPECT_EQ(bus->throttleInput, 1.f);
    EXPECT_GT(bus->steerInput, 0.f);
    // A key ramps the steering where a button jumps to its end: one frame moves it by less than
    // 0.05, and half a second later it has reached exactly 1.
    EXPECT_LT(bus->steerInput, 0.05f);
    run(0.5f);
    EXPECT_EQ(bus->steerInput, 1.f);
    input::keyUp("Up");
    input::keyUp("D");
    run(0.3f);
    EXPECT_EQ(bus->throttleInput, 0.f);
    EXPECT_EQ(bus->steerInput, 0.f) << "let go, the steering springs back to the centre";
    // Tilt steers only in the tilt scheme.
    input::setTilt(Vec3(0.25f, 0.f, -1.f));
    engine().frame(0.02f);
    // The buttons scheme is still active, so the tilt reading is present but must not reach the
    // steering.
    EXPECT_EQ(bus->steerInput, 0.f);
    VehiclePackage::setMobileController(1);
    engine().frame(0.02f);
    // The tilt set earlier still holds, so switching the scheme is enough for it to count. Its x
    // of 0.25 gives 0.5, half of full steering.
    EXPECT_FLOAT_EQ(bus->steerInput, 0.5f);
    // The wheel scheme reads the on-screen wheel.
    VehiclePackage::setMobileController(2);
    control("Canvas/Wheel")->SetValue(-0.4f);
    engine().frame(0.02f);
    EXPECT_FLOAT_EQ(bus->steerInput, -0.4f);
    // Steering turns the bus to its side.
    bus->throttleInput = 1.f;
    // The game's brake write further up may still be in force, and a braked bus would not move
    // however hard the throttle is pressed.
    bus->brakeInput = 0.f;
    control("Canvas/Wheel")->SetValue(0.6f);
    run(4.f);
    EXPECT_GT(at("Bus").x, 2.f);
}

TEST_F(VehicleComponents, ATapOnASteeringKeyTurnsTheBusALittleAndAHeldKeyTurnsItHard) {
    // The same tap through the keys and through an instant axis (a stick slammed over and back, as the keys
    // once were): the keys' tap turns the bus a fraction of the instant one's; held, the keys turn it hard.
    auto turn = [&](bool keys, float seconds) {
        // Each run starts from a newly loaded bus and is brought to the same 30 km/h first,
        // because the angle turned depends on speed. The time limit in the loop below ends the
        // wait if the bus does not get there.
        load(busScene());
        bus->throttleInput = 1.f;
        while (bus->speedKmh() < 30.f && engine().time() < 20.0) engine().frame(0.02f);
        bus->throttleInput = 0.f;
        const Vec3 before = engine().find("Bus")->transform.forward();
        if (keys)
            input::keyDown("Right");
        else
            input::setAxis("Horizontal", 1.f);
        run(seconds);
        if (keys)
            input::keyUp("Right");
        else
            input::setAxis("Horizontal", 0.f);
        // The heading is measured after three more seconds, so that the steering has returned to
        // the centre and whatever turn remains is included.
        run(3.f);
        const Vec3 after = engine().find("Bus")->transform.forward();
        // Both directions are flattened onto the ground, so pitch and roll of the body do not
        // count as turning. Rounding can lift the dot product of two unit vectors slightly above
        // 1, where acos gives NaN, hence the clamp. The result has no sign: it tells how far the
        // bus turned, not to which side.
        const float cosine = std::clamp(
            glm::dot(glm::normalize(Vec3(before.x, 0.f, before.z)), glm::normalize(Vec3(after.x, 0.f, after.z))), -1.f,
            1.f);
        return glm::degrees(std::acos(cosine));
    };
    const float tap = turn(true, 0.15f), instantTap = turn(false, 0.15f);
    const float held = turn(true, 1.f);
    EXPECT_LT(tap, 2.f) << "a 0.15 s tap turns the bus " << tap << " degrees";
    EXPECT_LT(tap, instantTap / 3.f) << "instant: " << instantTap << " degrees";
    EXPECT_GT(held, 20.f) << "held for a second";
    std::printf("heading turned: tap %.2f (instant %.2f), 1 s hold %.2f degrees\n", tap, instantTap, held);
}

TEST_F(VehicleComponents, HoldingTheBrakeAtAStandstillBacksUpWithTheAutomaticGearbox) {
    load(busScene());
    // The brake key is used, not brakeInput, because the test is about what the player's hold on
    // the brake does once the bus stands still.
    input::keyDown("Down");
    run(2.f);
    EXPECT_EQ(bus->gear(), -1);
    EXPECT_LT(bus->forwardSpeedKmh(), -3.f);
    input::keyUp("Down");
    input::keyDown("Up");  // brakes the backward roll, then drives forward
    // Four seconds have to cover both stopping the backward roll and gaining speed forward.
    run(4.f);
    EXPECT_GE(bus->gear(), 1);
    EXPECT_GT(bus->forwardSpeedKmh(), 3.f);
}

TEST_F(VehicleComponents, TheChaseCameraKeepsItsDistanceAndHeightBehindTheBus) {
    load(busScene());
    bus->throttleInput = 1.f;
    // Steering takes the heading off the +Z axis, so a camera that merely stayed on the world's -Z
    // side of the bus would fail the check for being behind it.
    bus->steerInput = 0.5f;
    run(3.f);
    const Vec3 target = at("Bus");
    Vec3 heading = engine().find("Bus")->transform.forward();
    // The camera's place depends on the bus's heading over the ground; pitch on the springs would
    // tilt the vector and spoil the comparison.
    heading.y = 0.f;
    heading = glm::normalize(heading);
    const Vec3 camera = at("Camera");
    EXPECT_NEAR(glm::length(glm::vec2(camera.x - target.x, camera.z - target.z)), 8.f, 1e-3f);
    EXPECT_NEAR(camera.y - target.y, 3.5f, 1e-3f);
    // The heading has no height, so this is the distance behind the bus alone. The full value is
    // -8, and -7.9 allows the camera to be about 9 degrees off the line.
    EXPECT_LT(glm::dot(camera - target, heading), -7.9f);  // behind
    // It looks at the bus.
    const Vec3 look = engine().find("Camera")->transform.forward();
    // The point looked at is 1.5 m above the bus's origin. A dot product of 0.999 allows an error
    // of about 2.5 degrees.
    EXPECT_GT(glm::dot(look, glm::normalize(target + Vec3(0.f, 1.5f, 0.f) - camera)), 0.999f);
    // With smoothing it lags behind a moving bus, then catches up when it stops.
    auto* chase = engine().find("Camera")->getComponent<ChaseCamera>();
    chase->smoothing = 2.f;
    bus->steerInput = 0.f;
    run(1.f);
    const float lagging = glm::distance(at("Camera"), at("Bus"));
    // At rest the straight distance is the root of 8 * 8 + 3.5 * 3.5, about 8.73, so a camera that
    // lags must be more than 9.23 away.
    EXPECT_GT(lagging, glm::length(Vec2(8.f, 3.5f)) + 0.5f);
    bus->throttleInput = 0.f;
    bus->brakeInput = 1.f;
    run(5.f);
    EXPECT_NEAR(glm::distance(at("Camera"), at("Bus")), glm::length(Vec2(8.f, 3.5f)), 0.05f);
    // Looking ahead, it stands in the same place and looks past the bus at the road in front of it.
    chase->lookAhead = 12.f;
    // Smoothing is still 2 here. snap() puts the camera in its final place and direction at once,
    // so no frames have to run before the checks.
    chase->snap();
    Vec3 ahead = engine().find("Bus")->transform.forward();
    ahead.y = 0.f;
    ahead = glm::normalize(ahead);
    EXPECT_NEAR(glm::distance(at("Camera"), at("Bus")), glm::length(Vec2(8.f, 3.5f)), 0.05f);
    const Vec3 lookedAt = at("Bus") + ahead * 12.f + Vec3(0.f, 1.5f, 0.f);
    EXPECT_GT(glm::dot(engine().find("Camera")->transform.forward(), glm::normalize(lookedAt - at("Camera"))), 0.999f);
}

TEST_F(VehicleComponents, TheOrbitCameraCirclesItsTargetAsAFingerDrags) {
    load(busScene("", R"(, {"name": "Garage", "components": [{"type": "OrbitCamera", "target": "Bus", "distance": 6, "pitch": 20}]})"));
    const Vec3 centre = at("Bus");
    EXPECT_NEAR(glm::distance(at("Garage"), centre), 6.f, 1e-3f);
    // The pitch raises the camera: 6 * sin(20 degrees) is about 2.05 m above the target.
    EXPECT_NEAR(at("Garage").y - centre.y, 6.f * std::sin(glm::radians(20.f)), 1e-3f);
    EXPECT_LT(at("Garage").z, centre.z);  // yaw 0 looks along +Z from behind
    input::touchDown(500.f, 500.f);
    // This frame lets the camera take in where the finger first lands; the drag is then the
    // distance from that point.
    engine().frame(0.02f);
    input::touchDown(950.f, 500.f);  // 450 px to the right: 90 degrees at 0.2 degrees a pixel
    engine().frame(0.02f);
    auto* orbit = engine().find("Garage")->getComponent<OrbitCamera>();
    EXPECT_NEAR(orbit->yaw, 90.f, 1e-3f);
    // At yaw 90 the camera looks along +X and so stands on the -X side, 6 * cos(20 degrees), about
    // 5.64 m, from the centre.
    EXPECT_LT(at("Garage").x, centre.x - 5.f);
    // Switched off, it stays where it is.
    orbit->setEnabled(false);
    // Moving back by the same 450 px would return the yaw to 0 if the disabled camera still
    // listened.
    input::touchDown(500.f, 500.f);
    engine().frame(0.02f);
    EXPECT_NEAR(orbit->yaw, 90.f, 1e-3f);
}

TEST_F(VehicleComponents, ColoursSaveAndLoadUnderAKey) {
    test::TempDir dir("colours");
    prefs().open(dir.path());
    saveColor("BodyColor3", Color(1.f, 0.5f, 0.25f, 1.f));
    prefs().setInt("Cash", 10);
    prefs().close();
    // Closing and reopening the same directory makes the colour survive the end of a session, not
    // just sit in memory.
    prefs().open(dir.path());
    EXPECT_EQ(loadColor("BodyColor3"), Color(1.f, 0.5f, 0.25f, 1.f));
    EXPECT_EQ(loadColor("BodyColor4"), Color(0.f));  // never saved
    EXPECT_EQ(loadColor("Cash"), Color(0.f));        // holds something else
    // The store is shared by the process, so it is closed before the temporary directory goes out
    // of scope.
    prefs().close();
}

TEST_F(VehicleComponents, TheSameInputsGiveBitIdenticalPositionsInTwoFreshLoads) {
    Vec3 position[2];
    Quat rotation[2];
    for (int i = 0; i < 2; ++i) {
        // Both runs need the same starting state in the input and engine as well as in the scene,
        // or the bits could differ for reasons outside the physics.
        SetUp();
        load(busScene());
        bus->throttleInput = 1.f;
        run(3.f);
        bus->steerInput = 0.4f;
        run(3.f);
        bus->steerInput = -0.2f;
        bus->brakeInput = 0.3f;
        run(4.f);
        position[i] = at("Bus");
        rotation[i] = engine().find("Bus")->transform.rotation();
    }
    // Two buses that never moved would also match bit for bit, so the run must first prove that it
    // went somewhere.
    EXPECT_GT(glm::length(position[0]), 20.f);
    // Comparing bytes is stricter than comparing values: it tells 0 from -0 and allows no rounding
    // difference at all.
    EXPECT_EQ(std::memcmp(&position[0], &position[1], sizeof(Vec3)), 0)
        << position[0].x << " " << position[0].z << " vs " << position[1].x << " " << position[1].z;
    EXPECT_EQ(std::memcmp(&rotation[0], &rotation[1], sizeof(Quat)), 0);
}

}  // namespace
}  // namespace eng
