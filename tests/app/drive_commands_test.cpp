// The runner's drive and teleport commands, in-process on fixture scenes.
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/scene_file.h"
#include "platform/physics/vehicle.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A bus of the shape the game's content uses, with `name` and a start place.
std::string bus(const std::string& name, float x) {
    // The wheel paths are built from the same name as the bus, so "Bus" lists "Bus/FL" and finds
    // its own child FL. The name goes into the JSON unescaped, so it must hold no quote or
    // backslash.
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0.6, 0], "components": [
        {"type": "Rigidbody", "mass": 10000},
        {"type": "CarController", "wheels": [")" + name + "/FL\", \"" + name + "/FR\", \"" + name + "/RL\", \"" + name +
           R"(/RR"]}],
      "children": [
        {"name": "Hull", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [2.5, 2.8, 11]}]},
        {"name": "FL", "position": [-1.05, 0.05, 3.8]}, {"name": "FR", "position": [1.05, 0.05, 3.8]},
        {"name": "RL", "position": [-1.05, 0.05, -3.2]}, {"name": "RR", "position": [1.05, 0.05, -3.2]}]})";
}

// One unit thick and centred at y -0.5, so its top lies at y 0; it reaches 500 units each way from
// the origin.
const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [1000, 1, 1000]}]})";

// The engine and input state are global, so each test starts by resetting both, then loads a scene
// and runs scripts against it.
class DriveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        eng::engine().reset();
        eng::input::reset();
    }
    void TearDown() override { eng::engine().reset(); }

    // A failed ASSERT returns from this helper only; the calling test carries on.
    void load(const std::string& objects) {
        std::string err;
        auto def = eng::parseScene(R"({"scene": "Drive", "objects": [)" + objects + "]}", "drive.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
    }
    // Each call makes a new Runner, while the loaded scene stays in the engine. The step is 0.02
    // s, so 50 frames are one simulated second. The output is filled in on failure too.
    int run(const std::string& script, std::string& out) {
        std::ostringstream o;
        runner::Runner r(o);
        r.setStep(0.02f);
        const int code = r.run(script, "drive.txt");
        out = o.str();
        return code;
    }
};

TEST_F(DriveCommands, DriveSetsTheControlsOfGameManagerPlayerAndTheyHold) {
    // First is listed ahead of Chosen, so a runner that ignored the Player field and took the
    // first bus would fail the checks.
    load(std::string(kGround) + ", " + bus("First", -10.f) + ", " + bus("Chosen", 10.f) +
         R"(, {"name": "Manager", "components": [{"type": "GameManager", "Player": "Chosen"}]})");
    std::string out;
    EXPECT_EQ(run(R"(frames 5
drive steer -0.25 throttle 0.5
frames 30
expect field Chosen CarController throttleInput == 0.5
expect field Chosen CarController steerInput == -0.25
expect field First CarController throttleInput == 0
drive brake 1
frames 2
expect field Chosen CarController throttleInput == 0.5
expect field Chosen CarController brakeInput == 1
)",
                  out),
              0)
        << out;
}

TEST_F(DriveCommands, WithoutAGameManagerTheFirstActiveBusDrivesAndTeleportPutsItAtRest) {
    // Parked comes first but is inactive, so it must be passed over. The depot's yaw of -90 turns
    // forward from +Z to -X.
    load(std::string(kGround) + R"(, {"name": "Parked", "active": false, "components": [{"type": "CarController"}]}, )" +
         bus("Bus", 0.f) + R"(, {"name": "Depot", "position": [40, 0.6, -30], "rotation": [0, -90, 0]})");
    std::string out;
    // The depot starts 50 units away (40 across, 30 behind), and driving along +Z widens that. The
    // first position check follows the teleport with no wait, hence its tight tolerance; the later
    // one lets the bus settle on its wheels.
    EXPECT_EQ(run(R"(frames 50
drive throttle 1
wait 4
expect field Bus CarController speed > 20
expect distance Bus Depot > 40
teleport Depot
expect position Bus near 40 0.6 -30 within 0.001
expect field Bus CarController speed < 0.01
drive throttle 0 brake 1
wait 2
expect position Bus near 40 0.4 -30 within 0.2
)",
                  out),
              0)
        << out;
    // It faces the depot's way: -X.
    EXPECT_LT(eng::engine().find("Bus")->transform.forward().x, -0.99f);
}

TEST_F(DriveCommands, ScriptsThatCannotDriveAreToldWhy) {
    load(kGround);
    struct Case {
        const char* script;
        int code;
        const char* says;
    };
    // Code 2 is for a malformed command, 1 for a well-formed one the scene cannot satisfy: Ground
    // exists, but there is no bus to move.
    const Case cases[] = {
        {"drive throttle 1.5\n", 2, "throttle must be within 0 .. 1"},
        {"drive steer\n", 2, "usage: drive"},
        {"drive gas 1\n", 2, "unknown control \"gas\""},
        {"drive brake 1 brake 0\n", 2, "brake is given twice"},
        {"teleport\n", 2, "usage: teleport PATH"},
        {"drive throttle 1\n", 1, "no player's bus"},
        {"teleport Ground\n", 1, "no player's bus"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(run(c.script, out), c.code) << c.script;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.script << out;
    }
}

}  // namespace
