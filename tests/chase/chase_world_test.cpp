// The chase bus and its world: touch turning, fuel drain and refills, speed
// pads, pick-ups that stay gone across tile moves, the endless ground grid and
// the follow camera.
#include "chase/ground_grid.h"
#include "chase_fixture.h"

#include <cmath>

namespace test {
namespace {

// Runs the chase code in small scenes written as JSON, stepping whole engine frames and reading
// the results back from the components. A test loads its scene, then sets fields, moves an object
// or raises one of the static events, lets time pass with frames() or seconds(), and checks speed,
// fuel or positions. Event counters are subscribed before the time that should trigger them, and
// they capture locals of the test, so the events must not fire after the test has returned. The
// bus tests share one scene with a manager, a bus and a gauge, the grid tests build a 3 by 3
// ground around a bare target, and the camera test builds its own scene.
class ChaseBus : public ChaseTest {
protected:
    // A moving bus (10 m/s) with its sources, the controller, a fuel gauge and the pads given.
    void loadBus(const std::string& extra = "", const std::string& gauge = "") {
        // Both strings are pasted into the JSON as they are, so each must be empty or start with a
        // comma: gauge continues the fields of the ColorManager, extra adds whole objects after
        // the gauge. With , "decrementRate": 0.1 as gauge, the rate becomes one more field of that
        // component.
        load(R"({"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus"]}]},
               {"name": "Bus", "tag": "Player", "active": false, "components": [
                  {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                  {"type": "BoxCollider", "size": [2.5, 3.2, 11], "center": [0, 1.6, 0]},
                  {"type": "AudioSource", "playOnAwake": false},
                  {"type": "PlayerMovement", "_moveSpeed": 10, "_rotationSpeed": 90, "audioSource": "Bus",
                   "Speed_audioSource": "Bus", "FuelEndSound": "fuel_end", "CollectedSound": "collect",
                   "SpeedUpSound": "up", "SpeedDownSound": "down"},
                  {"type": "PlayerInput"}]},
               {"name": "Gauge", "components": [{"type": "Image", "imageType": "filled"},
                  {"type": "ColorManager", "image": "Gauge", "gamemanager": "GM")" + gauge + "}]}" + extra);
    }
    chase::PlayerMovement& bus() { return *get<chase::PlayerMovement>("Bus"); }
    chase::ColorManager& gaugeOf() { return *get<chase::ColorManager>("Gauge"); }
    float fuel() { return get<eng::Image>("Gauge")->fillAmount(); }
    // The heading is measured from +Z towards +X: forward (0, 0, 1) gives 0 degrees and (1, 0, 0)
    // gives 90, so a turn to the right is positive. It wraps at 180, so differences only make
    // sense for small turns away from that point, like the 45 degrees used here.
    static float headingOf(eng::SceneObject& o) {
        const eng::Vec3 f = o.transform.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(ChaseBus, OneFingerTurnsByItsHalfOfTheScreenTwoFingersDoNot) {
    // The border pixel belongs to the left half: 960 of 1920 turns left and 961 turns right. Two
    // fingers on opposite halves give no turn.
    const struct {
        std::vector<float> fingers;  // x of each finger on a 1920-pixel screen
        int turn;                    // +1 right, -1 left, 0 none
    } cases[] = {
        {{}, 0}, {{1500.f}, 1}, {{300.f}, -1}, {{960.f}, -1}, {{961.f}, 1}, {{300.f, 1500.f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fingers.empty() ? -1.f : c.fingers[0]);
        // Each case gets a fresh engine state. The framework has already called SetUp once and
        // calls TearDown once more at the end, so both have to bear being called twice in a row.
        SetUp();
        loadBus();
        // With no forward speed, the heading can only change through the touch.
        bus()._moveSpeed = 0.f;
        for (size_t i = 0; i < c.fingers.size(); ++i) eng::input::touchDown(c.fingers[i], 500.f, static_cast<int>(i));
        frames(1);  // the touches arrive
        const float before = headingOf(bus().object());
        seconds(0.5f);
        // 90 degrees a second for half a second is 45. The margin of 2 degrees leaves room for one
        // frame more or less, which is 1.5 degrees at 60 frames a second.
        EXPECT_NEAR(headingOf(bus().object()) - before, 45.f * static_cast<float>(c.turn), 2.f)
            << "a stopped bus turns on the spot";
        TearDown();
    }
}

TEST_F(ChaseBus, TheBusDrivesAlongItsOwnForwardAxis) {
    loadBus();
    // A yaw of 90 degrees points forward along +X, so 2 s at 10 m/s must show up as 20 in x and
    // nothing in z. A bus driven along the world's Z axis would fail both checks.
    bus().object().transform.setEulerAngles(eng::Vec3(0.f, 90.f, 0.f));
    const eng::Vec3 start = bus().object().transform.position();
    seconds(2.f);
    const eng::Vec3 p = bus().object().transform.position() - start;
    EXPECT_NEAR(p.x, 20.f, 0.3f);
    EXPECT_NEAR(p.z, 0.f, 1e-3f);
}

TEST_F(ChaseBus, FuelDrainsOnlyDuringARunAfterItsFirstSecond) {
    loadBus(R"()", R"(, "decrementRate": 0.1)");
    seconds(3.f);
    EXPECT_FLOAT_EQ(fuel(), 1.f) << "no run, no drain";
    gm()._isPlaying = true;
    seconds(0.95f);
    EXPECT_FLOAT_EQ(fuel(), 1.f) << "the first second of play is free";
    seconds(2.f);
    // The run has lasted 0.95 + 2 = 2.95 s by now. Without the free first second, 1.95 s at 0.1 a
    // second take about 0.195 from the full tank, which is within 0.02 of 0.8.
    EXPECT_NEAR(fuel(), 0.8f, 0.02f);
    gm()._isPlaying = false;
    seconds(1.f);
    EXPECT_NEAR(fuel(), 0.8f, 0.02f);
}

TEST_F(ChaseBus, RunningDryStopsTheBusOverFiveSecondsAndARefillBringsItBack) {
    // At a rate of 1 the tank is empty about 2 s into the run: one free second and one second of
    // draining. The check at 2.2 s comes just after that.
    loadBus(R"()", R"(, "decrementRate": 1)");
    int ends = 0;
    chase::ColorManager::FuelEnd.subscribe([&] { ++ends; });
    gm()._isPlaying = true;
    seconds(2.2f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(gaugeOf().hasFuel);
    // The slow-down starts at about 2 s and takes five, so the bus stands still at about 7 s; this
    // wait ends at 7.4 s.
    seconds(5.2f);
    EXPECT_FLOAT_EQ(bus()._moveSpeed, 0.f);
    seconds(3.f);
    EXPECT_EQ(ends, 1) << "an empty tank is announced once";
    gm()._isPlaying = false;  // so that the full tank does not drain again at once
    // The event is raised by hand, so no pick-up has to be in the scene. The gauge fills inside
    // the call, before another frame runs, while the bus needs about a second to get back to 10.
    chase::FuelPickUps::refill.raise();
    EXPECT_TRUE(gaugeOf().hasFuel);
    EXPECT_FLOAT_EQ(fuel(), 1.f);
    seconds(1.2f);
    EXPECT_FLOAT_EQ(bus()._moveSpeed, 10.f);
}

TEST_F(ChaseBus, SpeedPadsBoostOrSlowForFiveSecondsAndAnOppositePadCancelsTheReturn) {
    loadBus();
    // A change of speed takes about a second, so the samples lie just after it. A boost at 0 s
    // reaches 15 by 1.1 s, still holds at 4.9 s, starts back at 5 s and is at 10 again by 6.2 s.
    // In the last case the samples at 5.9 and 6.5 s fall where the cancelled return would have
    // shown, and 2 + 5 + 1 = 8 s explains the one at 8.2 s.
    const struct {
        std::vector<std::pair<float, bool>> pads;  // (second, speed-up) of each pad taken
        std::vector<std::pair<float, float>> speeds;  // (second, speed) expected
    } cases[] = {
        {{{0.f, true}}, {{1.1f, 15.f}, {4.9f, 15.f}, {6.2f, 10.f}}},
        {{{0.f, false}}, {{1.1f, 5.f}, {6.2f, 10.f}}},
        // Slowed during the boost: the boost's return never comes; 5 s after the slow-down it returns.
        {{{0.f, true}, {2.f, false}}, {{3.2f, 5.f}, {5.9f, 5.f}, {6.5f, 5.f}, {8.2f, 10.f}}},
    };
    for (const auto& c : cases) {
        SetUp();
        loadBus();
        float t = 0.f;
        size_t pad = 0;
        for (const auto& [at, speed] : c.speeds) {
            // Time advances one frame at a time up to the next sample. The small tolerance absorbs
            // the rounding from adding 1/60 again and again, so that a pad or sample due on a
            // frame is not taken one frame late. Both lists must be in rising order of time,
            // because pad and t carry on from one sample to the next.
            while (t + 1e-4f < at) {
                if (pad < c.pads.size() && c.pads[pad].first <= t + 1e-4f) {
                    (c.pads[pad].second ? chase::SpeedController::SpeedChanged_Up : chase::SpeedController::SpeedChanged_Down)
                        .raise();
                    ++pad;
                }
                frames(1);
                t += 1.f / 60.f;
            }
            EXPECT_NEAR(bus()._moveSpeed, speed, 0.05f) << "at " << at;
        }
        TearDown();
    }
}

TEST_F(ChaseBus, ABoostOnAnEmptyTankSettlesAtTheStartingSpeedAndTheGaugeStaysEmpty) {
    loadBus(R"()", R"(, "decrementRate": 1)");
    int ends = 0;
    chase::ColorManager::FuelEnd.subscribe([&] { ++ends; });
    gm()._isPlaying = true;
    // Two seconds to run dry and five to stop make 7 s, so the bus is at rest before the boost.
    seconds(8.f);
    ASSERT_FLOAT_EQ(bus()._moveSpeed, 0.f);
    chase::SpeedController::SpeedChanged_Up.raise();
    seconds(1.1f);
    // The boost is reckoned from the starting speed of 10 and not from the present 0: the bus
    // reaches 15, not 5. Its return goes to 10 as well, so a bus that had stopped drives on
    // although the tank is still empty.
    EXPECT_NEAR(bus()._moveSpeed, 15.f, 0.05f);
    seconds(5.5f);
    EXPECT_NEAR(bus()._moveSpeed, 10.f, 0.05f);
    EXPECT_FLOAT_EQ(fuel(), 0.f);
    EXPECT_EQ(ends, 1);
}

TEST_F(ChaseBus, AReviveAfterRunningDryMovesAtTheStartingSpeedWithTheTankStillEmpty) {
    loadBus(R"()", R"(, "decrementRate": 1)");
    gm()._isPlaying = true;
    seconds(8.f);
    ASSERT_FLOAT_EQ(bus()._moveSpeed, 0.f);
    // The state of a dead bus is set by hand: object inactive and death flag up. Revive() then has
    // to restore the speed in the call itself, since no frame runs before the check.
    bus().object().setActive(false);
    bus()._isDeath = true;
    bus().Revive();
    EXPECT_FLOAT_EQ(bus()._moveSpeed, 10.f);
    EXPECT_FALSE(gaugeOf().hasFuel);
    EXPECT_FLOAT_EQ(fuel(), 0.f);
    const float z = bus().object().transform.position().z;
    seconds(1.f);
    EXPECT_NEAR(bus().object().transform.position().z - z, 10.f, 0.3f);
}

TEST_F(ChaseBus, APadIsUsedUpByAnythingButOnlyThePlayerChangesTheSpeed) {
    loadBus(R"(, {"name": "PadAhead", "position": [0, 0, 20], "components": [
                  {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "SpeedController", "speedType": 0}]},
                {"name": "PadForACar", "position": [50, 0, 0], "components": [
                  {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "SpeedController", "speedType": 1}]},
                {"name": "Car", "tag": "Enemy", "position": [50, 0, 20], "rotation": [0, 180, 0], "components": [
                  {"type": "Rigidbody", "useGravity": false, "constraints": 58},
                  {"type": "BoxCollider", "size": [2, 1.6, 4.6], "center": [0, 0.8, 0]}]})");
    int ups = 0, downs = 0;
    chase::SpeedController::SpeedChanged_Up.subscribe([&] { ++ups; });
    chase::SpeedController::SpeedChanged_Down.subscribe([&] { ++downs; });
    // The bus front is 5.5 m ahead of its origin and the pad begins at z = 18, so they meet after
    // about 12.5 m, well inside the 20 m driven in 2 s.
    seconds(2.f);
    EXPECT_FALSE(find("PadAhead")->activeSelf());
    EXPECT_EQ(ups, 1);
    // 120 steps of 0.3 m make 36 m, more than the 20 m between car and pad. A step is far shorter
    // than the 4 m pad, so the car cannot jump over it between two frames.
    for (int i = 0; i < 120; ++i) {
        find("Car")->transform.translate(eng::Vec3(0.f, 0.f, -0.3f));
        frames(1);
    }
    EXPECT_FALSE(find("PadForACar")->activeSelf()) << "a police car uses the pad up";
    EXPECT_EQ(downs, 0) << "without slowing the bus";
}

// ---------------------------------------------------------------- the ground grid

class ChaseGround : public ChaseTest {
protected:
    // The target starts on the middle tile at (size, size), as column c lies at x = c * size and
    // row r at z = r * size. tileChildren goes into every template, and the templates are passed
    // to load() apart from the scene's objects.
    void loadGrid(int size, const std::string& tileChildren = "", int templates = 1) {
        std::string list;
        for (int i = 0; i < templates; ++i) list += std::string(i ? ", " : "") + "\"Tile" + std::to_string(i) + "\"";
        std::string tpl;
        for (int i = 0; i < templates; ++i) {
            tpl += std::string(i ? ", " : "") + R"({"name": "Tile)" + std::to_string(i) + R"(", "children": [)" + tileChildren +
                   "]}";
        }
        load(R"({"name": "Target", "position": [)" + std::to_string(size) + ", 0, " + std::to_string(size) + R"(]},
                {"name": "Ground", "components": [{"type": "GroundGrid", "_width": 3, "_height": 3, "_groundSize": )" +
                 std::to_string(size) + R"(, "_groundTemplate": [)" + list + R"(], "_target": "Target"}]})",
             tpl);
    }
    chase::GroundGrid& grid() { return *get<chase::GroundGrid>("Ground"); }
    eng::SceneObject& target() { return *find("Target"); }
    float columnX(int c) { return grid().tile(c, 0)->transform.position().x; }
    float rowZ(int r) { return grid().tile(0, r)->transform.position().z; }
};

TEST_F(ChaseGround, TheRingIndexIsNonNegative) {
    // The % operator of C++ keeps the sign, so -1 % 3 is -1 and no usable index. Here -1 has to
    // give 2, the last of three columns, and -4 gives 2 as well.
    const std::pair<int, int> cases[] = {{-1, 2}, {-3, 0}, {-4, 2}, {0, 0}, {4, 1}, {7, 1}};
    for (auto [t, want] : cases) EXPECT_EQ(chase::ringIndex(t, 3), want) << t;
}

TEST_F(ChaseGround, ColumnsAndRowsMoveToTheFarSideAsTheTargetCrossesHalfATile) {
    // The steps build on each other and cannot be reordered. With the middle at 100 and a half
    // tile of 50, 149 moves nothing, while 151 sends column 0 from 0 to 300 and the middle to 200.
    // Then 251 sends column 1 to 400. The ids count on without wrapping, so three column moves
    // leave _leftId at 3.
    const struct {
        eng::Vec3 to;
        std::vector<float> xs;  // columns 0, 1, 2
        std::vector<float> zs;  // rows 0, 1, 2
        int leftId, topId;
    } steps[] = {
        {{149.f, 0.f, 100.f}, {0.f, 100.f, 200.f}, {0.f, 100.f, 200.f}, 0, 0},
        {{151.f, 0.f, 100.f}, {300.f, 100.f, 200.f}, {0.f, 100.f, 200.f}, 1, 0},
        {{251.f, 0.f, 100.f}, {300.f, 400.f, 200.f}, {0.f, 100.f, 200.f}, 2, 0},
        // Both thresholds in one frame: one column and one row.
        {{351.f, 0.f, 151.f}, {300.f, 400.f, 500.f}, {300.f, 100.f, 200.f}, 3, 1},
    };
    loadGrid(100);
    frames(1);
    EXPECT_FLOAT_EQ(grid()._midPosition.x, 100.f);
    EXPECT_EQ(grid().tile(2, 1)->name, "Ground [2, 1]");
    for (const auto& s : steps) {
        target().transform.setPosition(s.to);
        frames(1);
        EXPECT_EQ(grid()._leftId, s.leftId) << s.to.x;
        EXPECT_EQ(grid()._topId, s.topId) << s.to.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(columnX(i), s.xs[static_cast<size_t>(i)]) << "column " << i << " at " << s.to.x;
            EXPECT_FLOAT_EQ(rowZ(i), s.zs[static_cast<size_t>(i)]) << "row " << i << " at " << s.to.z;
        }
    }
    EXPECT_EQ(grid().tile(0, 0)->name, "Ground [0, 0]") << "names stay when tiles move";
}

TEST_F(ChaseGround, DrivingTowardsMinusXMovesTheLastColumnBehind) {
    loadGrid(100);
    target().transform.setPosition(eng::Vec3(49.f, 0.f, 100.f));
    frames(1);
    // At 49 the target is 51 below the middle, so the column at 200 goes three tiles back to -100
    // and _leftId drops to -1.
    EXPECT_FLOAT_EQ(columnX(2), -100.f);
    EXPECT_EQ(grid()._leftId, -1);
}

TEST_F(ChaseGround, AnOddTileSizeRecentresPastTheWholeHalf) {
    loadGrid(25);
    frames(1);  // middle at 25
    target().transform.setPosition(eng::Vec3(25.f + 12.f, 0.f, 25.f));
    frames(1);
    EXPECT_EQ(grid()._leftId, 0) << "12 units off is not past the half";
    // This offset tells whole halves from exact ones: 12.5 is past 12 but would not be past 12.5.
    target().transform.setPosition(eng::Vec3(25.f + 12.5f, 0.f, 25.f));
    frames(1);
    EXPECT_EQ(grid()._leftId, 1) << "half of 25 counts as 12";
}

TEST_F(ChaseGround, WithTwoTemplatesOnlyTheFirstIsUsed) {
    loadGrid(100, R"({"name": "Marker"})", 2);
    for (const eng::ObjRef& t : grid()._groundList) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->find("Marker"));
    }
    // Nine is 3 by 3: a second template does not bring a second set of tiles.
    EXPECT_EQ(grid()._groundList.size(), 9u);
}

TEST_F(ChaseGround, APickUpAndAPadTakenStayGoneWhenTheirTileMoves) {
    loadGrid(100, R"({"name": "Fuel", "position": [50, 0, 50], "components": [
                       {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "Collectable"}]},
                     {"name": "Pad", "position": [20, 0, 50], "components": [
                       {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "SpeedController"}]})");
    // Tile (0, 0) lies at the origin, so the places of its children are world positions too. The
    // three pointers are used again after the move, which works because the grid shifts its tiles
    // and does not build new ones.
    eng::SceneObject* tile = grid().tile(0, 0);
    eng::SceneObject* fuel = tile->find("Fuel");
    eng::SceneObject* pad = tile->find("Pad");
    int refills = 0;
    chase::FuelPickUps::listen();
    chase::FuelPickUps::refill.subscribe([&] { ++refills; });
    // A kinematic "player" body drives through both.
    eng::SceneObject* runner = eng::engine().createObject("Runner");
    runner->tag = "Player";
    runner->addComponent<eng::Rigidbody>()->setKinematic(true);
    runner->addComponent<eng::BoxCollider>();
    // The pad is at x = 20 and the fuel at x = 50. The runner is set down on each and stays for
    // three frames, which must still count as a single refill.
    for (float x : {20.f, 50.f}) {
        runner->transform.setPosition(eng::Vec3(x, 0.f, 50.f));
        frames(3);
    }
    EXPECT_EQ(refills, 1);
    EXPECT_FALSE(pad->activeSelf());
    seconds(1.2f);  // the pick-up's hop
    EXPECT_FALSE(fuel->activeSelf());
    // The runner is parked far away so that it touches nothing while the tiles move.
    runner->transform.setPosition(eng::Vec3(-1000.f, 0.f, 0.f));
    // The target drives on until column 0 has moved to the far side, and back through it.
    target().transform.setPosition(eng::Vec3(151.f, 0.f, 100.f));
    frames(2);
    ASSERT_FLOAT_EQ(tile->transform.position().x, 300.f);
    EXPECT_FALSE(fuel->activeSelf());
    EXPECT_FALSE(pad->activeSelf());
    // With its tile at 300, the fuel's place is now x = 300 + 50, so the runner stands exactly
    // where a revived pick-up would be taken.
    runner->transform.setPosition(eng::Vec3(350.f, 0.f, 50.f));
    frames(3);
    EXPECT_EQ(refills, 1) << "a used pick-up never refills again";
}

// ---------------------------------------------------------------- the follow camera

TEST_F(ChaseTest, TheCameraKeepsItsOffsetWithASmoothLagAndNeverOvershoots) {
    // Buses has a single entry, so the chosen index must be 0; the variable is global and may hold
    // a value from an earlier test.
    handover::CheckTruck = 0;
    load(R"({"name": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus"]}]},
            {"name": "Bus", "active": false},
            {"name": "Cam", "position": [0, 10, -20], "rotation": [30, 0, 0],
             "components": [{"type": "CameraFollow", "gameManager_CarvsCops": "GM"}]})");
    auto* cam = get<chase::CameraFollow>("Cam");
    // The offset is taken from the scene: camera position minus the bus at the origin.
    EXPECT_EQ(cam->_offset, eng::Vec3(0.f, 10.f, -20.f));
    const eng::Quat rotation = find("Cam")->transform.rotation();
    // The jump puts the camera's goal at x = 10. The first frame may cover less than a fifth of
    // the way, and 180 more frames have to bring it within 0.01.
    find("Bus")->transform.setPosition(eng::Vec3(10.f, 0.f, 0.f));
    frames(1);
    const float first = find("Cam")->transform.position().x;
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 2.f) << "it lags";
    float last = first;
    for (int i = 0; i < 180; ++i) {
        frames(1);
        const float x = find("Cam")->transform.position().x;
        EXPECT_GE(x, last - 1e-5f);
        EXPECT_LE(x, 10.f + 1e-4f) << "never past the goal";
        last = x;
    }
    EXPECT_NEAR(last, 10.f, 0.01f);
    // The comparison is exact, so even a tiny turn towards the bus would fail.
    EXPECT_EQ(find("Cam")->transform.rotation(), rotation) << "the camera never turns";
}

}  // namespace
}  // namespace test
