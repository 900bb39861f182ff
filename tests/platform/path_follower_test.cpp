// Path containers and followers: walking at a steady speed, reverse, pause and
// resume, loops, a path that moves with its object, and enabling.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/path_follower.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

// Steps a small scene in fixed 1/60 s frames and compares where a follower puts its object with
// positions worked out by hand from the path. The fixture builds the same scene for each test and
// keeps plain pointers to the bus, the passenger, the follower and both paths. Tests start a walk
// by enabling the follower, by calling startMovement or by setting a path, let simulated time pass
// with seconds(), then read the transform. The engine is one shared instance, so it is reset
// before and after each test.
constexpr float kStep = 1.f / 60.f;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}
// Rounds to the nearest whole frame: 1.5 s gives 90 frames even if the float division lands just
// under 90, where truncating would lose one.
void seconds(float s) { frames(static_cast<int>(std::lround(s / kStep))); }

float distance(Vec3 a, Vec3 b) { return glm::distance(a, b); }

// A bus with a straight 6 m path from a stop beside it to its door, and a passenger with a follower.
class PathFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        // The log is shared too, and a test that counts warnings needs it to start empty.
        log::clearMemory();
        std::string err;
        auto def = parseScene(R"({"objects": [
            {"name": "Bus", "position": [100, 0, 0], "children": [
               {"name": "Path0", "components": [{"type": "PathContainer", "curved": false,
                                                 "points": [[6, 0, 0], [3, 0, 0], [0, 0, 0]]}]},
               {"name": "Curve", "components": [{"type": "PathContainer",
                                                 "points": [[0, 0, 0], [4, 0, 4], [8, 0, 0], [12, 0, 4]]}]}]},
            {"name": "Passenger", "components": [
               {"type": "PathFollower", "enabled": false, "speed": 2, "path": "Bus/Path0"}]},
            {"name": "Stray", "components": [{"type": "PathFollower", "speed": 2}]}]})",
                              "path_test.json", err);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the pointers set below
        // are not used without a scene.
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
        bus = engine().find("Bus");
        passenger = engine().find("Passenger");
        follower = passenger->getComponent<PathFollower>();
        path = engine().find("Bus/Path0")->getComponent<PathContainer>();
        curve = engine().find("Bus/Curve")->getComponent<PathContainer>();
    }
    void TearDown() override { engine().reset(); }

    SceneObject* bus = nullptr;
    SceneObject* passenger = nullptr;
    PathFollower* follower = nullptr;
    PathContainer* path = nullptr;
    PathContainer* curve = nullptr;
};

TEST_F(PathFollowerTest, APathLiesInItsObjectsSpaceAndMeasuresItsLength) {
    EXPECT_FLOAT_EQ(path->length(), 6.f);
    // The points are local to the bus at x = 100, so the start (6, 0, 0) is at 106, and 4.5 m
    // along is 106 - 4.5 = 101.5.
    EXPECT_EQ(path->pointAt(0.f), Vec3(106.f, 0.f, 0.f));
    EXPECT_EQ(path->pointAt(4.5f), Vec3(101.5f, 0.f, 0.f));
    EXPECT_EQ(path->pointAt(99.f), Vec3(100.f, 0.f, 0.f)) << "clamped to the end";
    EXPECT_NEAR(distance(path->directionAt(1.f), Vec3(-1.f, 0.f, 0.f)), 0.f, 1e-4f);
    bus->transform.setEulerAngles(Vec3(0.f, 90.f, 0.f));
    EXPECT_NEAR(distance(path->worldPoint(0), Vec3(100.f, 0.f, -6.f)), 0.f, 1e-4f) << "turns with the bus";

    // A curve passes through every point and is longer than the straight legs.
    for (int i = 0; i < curve->pointCount(); ++i) {
        bool passes = false;
        // Samples lie 1 cm apart, so a curve that runs through the point has a sample well within
        // the 2 cm limit.
        for (float d = 0.f; d <= curve->length(); d += 0.01f) {
            passes = passes || distance(curve->pointAt(d), curve->worldPoint(i)) < 0.02f;
        }
        EXPECT_TRUE(passes) << "point " << i;
    }
    // Each straight leg spans 4 m in x and 4 m in z, so it is sqrt(32) m long, and there are three
    // of them.
    EXPECT_GT(curve->length(), 3.f * std::sqrt(32.f));
}

TEST_F(PathFollowerTest, EnablingStartsTheWalkAtThePathsStartAndItStopsAtItsEnd) {
    int ends = 0;
    follower->onPathEnd.addListener([&] { ++ends; });
    seconds(1.f);
    EXPECT_EQ(passenger->transform.position(), Vec3(0.f)) << "a disabled follower waits";
    follower->setEnabled(true);
    // No frame runs between enabling and this check: setEnabled itself must place the passenger on
    // the first point.
    EXPECT_EQ(passenger->transform.position(), Vec3(106.f, 0.f, 0.f));
    seconds(1.5f);
    EXPECT_NEAR(distance(passenger->transform.position(), Vec3(103.f, 0.f, 0.f)), 0.f, 0.05f) << "2 m/s";
    EXPECT_NEAR(distance(passenger->transform.forward(), Vec3(-1.f, 0.f, 0.f)), 0.f, 1e-3f) << "faces the door";
    // Two more seconds would cover 4 m but only 3 m are left, so the walk must clamp to the end
    // exactly and report it once.
    seconds(2.f);
    EXPECT_TRUE(follower->finished());
    EXPECT_EQ(passenger->transform.position(), Vec3(100.f, 0.f, 0.f));
    EXPECT_EQ(ends, 1);

    // Hidden in the bus and shown again: enabling again does not start over.
    passenger->setActive(false);
    passenger->setActive(true);
    seconds(0.5f);
    EXPECT_EQ(passenger->transform.position(), Vec3(100.f, 0.f, 0.f));
    EXPECT_EQ(ends, 1);
}

TEST_F(PathFollowerTest, AReversedWalkStartsAtTheEndAndTheFollowerGoesWithAMovingPath) {
    follower->setEnabled(true);
    seconds(3.5f);
    ASSERT_TRUE(follower->finished());
    // The bus drives on to the next stop with the passenger inside; the path goes with it.
    passenger->setParent(bus);
    // The passenger stood at the path's end, which is the bus's own origin, so as a child it is
    // carried to the same spot the path's end moves to.
    bus->transform.setPosition(Vec3(200.f, 0.f, 50.f));
    follower->reverse = true;
    follower->startMovement();
    EXPECT_EQ(passenger->transform.position(), Vec3(200.f, 0.f, 50.f));
    seconds(1.f);
    EXPECT_NEAR(distance(passenger->transform.position(), Vec3(202.f, 0.f, 50.f)), 0.f, 0.05f);
    EXPECT_NEAR(distance(passenger->transform.forward(), Vec3(1.f, 0.f, 0.f)), 0.f, 1e-3f) << "faces away";
    seconds(2.5f);
    EXPECT_EQ(passenger->transform.position(), Vec3(206.f, 0.f, 50.f));
    // The distance is measured from the path's start in both directions, so a finished reversed
    // walk reads 0, not 6.
    EXPECT_FLOAT_EQ(follower->distance(), 0.f);
}

TEST_F(PathFollowerTest, PauseHoldsTheFollowerWhereItIsAndResumeGoesOn) {
    follower->setEnabled(true);
    seconds(1.f);
    follower->pause();
    const Vec3 held = passenger->transform.position();
    // Were paused time saved up, these 2 s would show as a 4 m jump after resume instead of the 1
    // m walked in the next half second.
    seconds(2.f);
    EXPECT_EQ(passenger->transform.position(), held);
    EXPECT_TRUE(follower->paused());
    follower->resume();
    seconds(0.5f);
    EXPECT_NEAR(distance(passenger->transform.position(), held - Vec3(1.f, 0.f, 0.f)), 0.f, 0.05f);
    follower->stop();
    follower->resume();
    seconds(0.5f);
    EXPECT_FALSE(follower->moving()) << "resume does not undo a stop";

    // The game clock drives it: a paused game holds every walker.
    follower->startMovement();
    engine().timeScale = 0.f;
    seconds(1.f);
    EXPECT_EQ(passenger->transform.position(), Vec3(106.f, 0.f, 0.f));
    // The engine is shared with the tests that follow, so the clock is set running again here.
    engine().timeScale = 1.f;
}

TEST_F(PathFollowerTest, LoopingWalksWrapOrTurnBackAtTheEnds) {
    const struct {
        PathLoop loop;
        float after;  // seconds at 2 m/s on the 6 m path
        float x;      // expected world x
        bool reverseAfter;
    } cases[] = {
        {PathLoop::Loop, 4.f, 104.f, false},      // 8 m: once round and 2 m on
        {PathLoop::PingPong, 4.f, 102.f, true},   // 6 m there, 2 m back
        {PathLoop::PingPong, 7.f, 104.f, false},  // 14 m: there, back, 2 m there again
    };
    for (const auto& c : cases) {
        // Each case needs a clean start. The ping-pong case before may have left reverse set, and
        // enabling alone does not restart a walk already begun, so startMovement goes back to the
        // first point.
        follower->setEnabled(false);
        follower->reverse = false;
        follower->loopType = c.loop;
        follower->startMovement();
        follower->setEnabled(true);
        seconds(c.after);
        // World x is 106 minus the distance along the path: 2 m along gives 104, and 2 m back from
        // the end at 100 gives 102.
        EXPECT_NEAR(passenger->transform.position().x, c.x, 0.05f) << static_cast<int>(c.loop) << " " << c.after;
        EXPECT_EQ(follower->reverse, c.reverseAfter);
        EXPECT_TRUE(follower->moving());
    }
}

TEST_F(PathFollowerTest, AFollowerWithoutAPathWaitsAndSettingOneStartsAnEnabledFollower) {
    auto* stray = engine().find("Stray")->getComponent<PathFollower>();
    stray->startMovement();
    EXPECT_EQ(log::count(LogLevel::Warning, "no path to follow"), 1);
    seconds(1.f);
    EXPECT_FALSE(stray->moving());
    // The stray is enabled, so taking a path starts the walk at once, without another
    // startMovement or a frame.
    stray->setPath(Ref<PathContainer>(path));
    EXPECT_TRUE(stray->moving());
    EXPECT_EQ(stray->object().transform.position(), Vec3(106.f, 0.f, 0.f));

    follower->setPath(Ref<PathContainer>(curve));
    EXPECT_FALSE(follower->moving()) << "a disabled follower takes the path and waits";
    follower->setEnabled(true);
    EXPECT_EQ(passenger->transform.position(), curve->worldPoint(0));
}

}  // namespace
