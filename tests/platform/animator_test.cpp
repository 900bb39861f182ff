// Animators: states played by name, bool parameters and the enable flag.
#include "platform/ui/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Tests measure time in frames of this length: 30 frames are half a second, 60 are one second.
constexpr float kStep = 1.f / 60.f;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is reset before the log is cleared, so that lines written while the previous
        // scene goes away do not count in this test.
        engine().reset();
        log::clearMemory();
        std::string err;
        // Three kinds of animator: Door has a list of states and a default, Walker has neither,
        // and FuelButton has a default but starts disabled.
        auto def = parseScene(R"({"objects": [
            {"name": "Door", "components": [{"type": "Animator", "states": ["Idle", "DoorOpen", "DoorClose"],
                                             "defaultState": "Idle"}]},
            {"name": "Walker", "components": [{"type": "Animator"}]},
            {"name": "FuelButton", "components": [{"type": "Animator", "defaultState": "Pulse", "enabled": false}]}]})",
                              "animator_test.json", err);
        // A fatal failure in SetUp makes gtest skip the test body, so the bodies can use the three
        // pointers without checking them.
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
        // The pointers are borrowed from the loaded scene and are good only until the engine is
        // reset in TearDown.
        door = engine().find("Door")->getComponent<Animator>();
        walker = engine().find("Walker")->getComponent<Animator>();
        fuel = engine().find("FuelButton")->getComponent<Animator>();
    }
    void TearDown() override { engine().reset(); }
    Animator* door = nullptr;
    Animator* walker = nullptr;
    Animator* fuel = nullptr;
};

TEST_F(AnimatorTest, PlayEntersTheNamedStateAndAnUnknownOneChangesNothing) {
    // No frame has run yet: the default state is entered during the load itself.
    EXPECT_EQ(door->currentState(), "Idle") << "the default state on enabling";
    door->play("DoorOpen");
    EXPECT_EQ(door->currentState(), "DoorOpen");
    door->play("DoorSlam");
    EXPECT_EQ(door->currentState(), "DoorOpen");
    EXPECT_EQ(log::count(LogLevel::Warning, "no state named \"DoorSlam\""), 1);
    // Entering "Idle" on enabling counts as one play and "DoorOpen" as the second; the refused
    // "DoorSlam" adds nothing.
    EXPECT_EQ(door->playCount(), 2);

    // Without a list of states any name is taken, and the scene's Play operation reaches it.
    EXPECT_EQ(walker->currentState(), "");
    EXPECT_TRUE(callOperation(*walker, "Play", Value("Walk")));
    EXPECT_TRUE(walker->isInState("Walk"));
}

TEST_F(AnimatorTest, StateTimeRunsOnlyWhileEnabledAndEnablingEntersTheDefaultState) {
    door->play("DoorOpen");
    frames(30);
    // 30 frames of 1/60 s make 0.5 s. The tolerance is slightly more than one frame (0.0167 s), so
    // it does not matter whether the frame of entry counts.
    EXPECT_NEAR(door->stateTime(), 0.5f, 0.02f);
    door->setEnabled(false);
    frames(30);
    // Had the clock run on while disabled, it would read about 1.0 here.
    EXPECT_NEAR(door->stateTime(), 0.5f, 0.02f);
    EXPECT_EQ(door->currentState(), "DoorOpen") << "disabling freezes the state";
    door->setEnabled(true);
    // Enabling does not resume "DoorOpen"; it enters the default afresh. No frame runs in between,
    // so the state time is exactly zero.
    EXPECT_EQ(door->currentState(), "Idle");
    EXPECT_FLOAT_EQ(door->stateTime(), 0.f);

    EXPECT_EQ(fuel->currentState(), "") << "a disabled animator has not started";
    fuel->setEnabled(true);
    EXPECT_EQ(fuel->currentState(), "Pulse");
}

TEST_F(AnimatorTest, BoolParametersReadBackAndAMissingOneIsFalse) {
    // Reading a parameter that was not set gives false, the same answer as one set to false, so
    // getBool cannot tell the two apart.
    EXPECT_FALSE(walker->getBool("FearOn"));
    walker->setBool("FearOn", true);
    walker->setBool("FearOff", false);
    EXPECT_TRUE(walker->getBool("FearOn"));
    EXPECT_FALSE(walker->getBool("FearOff"));
    walker->setBool("FearOn", false);
    EXPECT_FALSE(walker->getBool("FearOn"));
    // Enabling restarts the states, as the door shows, but a bool set while the animator was
    // disabled must survive that restart.
    walker->setEnabled(false);
    walker->setBool("walk", true);
    walker->setEnabled(true);
    EXPECT_TRUE(walker->getBool("walk")) << "parameters outlive disabling";
}

}  // namespace

namespace {

TEST(AnimationEvents, EachRunsOnceAsItsStatePassesItsTimeAndAgainOnTheNextEntry) {
    // There is no fixture here, so the test resets the shared engine itself, at the start and at
    // the end.
    engine().reset();
    log::clearMemory();
    std::string err;
    // The door's "Open" state plays the latch at 0.5 s, the lamp's "Close" at once, and at 1 s it closes itself;
    // the event of a state that is not playing never runs.
    auto def = parseScene(R"({"objects": [
        {"name": "Door", "components": [{"type": "Animator", "states": ["Idle", "Open", "Close"], "defaultState": "Idle",
           "events": [
             {"state": "Open", "time": 0.5, "onEvent": [{"target": "Latch", "component": "Animator", "op": "Play", "arg": "Click"}]},
             {"state": "Open", "time": 1.0, "onEvent": [{"target": "Door", "component": "Animator", "op": "Play", "arg": "Close"}]},
             {"state": "Close", "time": 0, "onEvent": [{"target": "Lamp", "component": "Animator", "op": "Play", "arg": "Off"}]},
             {"state": "Open", "time": 1.0, "onEvent": [{"target": "Lamp", "component": "Animator", "op": "Play", "arg": "Never"}]}]}]},
        {"name": "Latch", "components": [{"type": "Animator"}]},
        {"name": "Lamp", "components": [{"type": "Animator"}]}]})",
                          "animation_events.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    auto* door = engine().find("Door")->getComponent<Animator>();
    auto* latch = engine().find("Latch")->getComponent<Animator>();
    auto* lamp = engine().find("Lamp")->getComponent<Animator>();
    // A full second in "Idle" is as long as the latest event time of "Open", so an event that
    // ignored its state would have shown up by now.
    frames(60);
    EXPECT_EQ(latch->playCount(), 0) << "Idle has no events";
    door->play("Open");
    // 29 frames are 0.483 s, just short of the latch's 0.5 s; two more make 0.517 s. Stepping over
    // frame 30 keeps rounding in the summed steps from deciding the result.
    frames(29);
    EXPECT_EQ(latch->playCount(), 0);
    frames(2);
    EXPECT_EQ(latch->playCount(), 1);
    EXPECT_TRUE(latch->isInState("Click"));
    // 61 frames after entry, 1.017 s, both events at 1.0 s are due. The first in the list moves
    // the door to "Close", so the second, which would play "Never" on the lamp, has to be dropped.
    frames(30);
    EXPECT_TRUE(door->isInState("Close")) << "the event at 1 s played the next state";
    EXPECT_NE(lamp->currentState(), "Never") << "events of a state left by an earlier event stop there";
    // "Close" may have been entered in the very last frame above, so it gets one more frame in
    // which to run its event at 0 s.
    frames(1);
    EXPECT_TRUE(lamp->isInState("Off")) << "an event at 0 s runs in the state's first frame";
    frames(120);
    EXPECT_EQ(latch->playCount(), 1) << "once per entry";
    // Entering "Open" anew makes its events due again, and 31 frames carry it past 0.5 s once
    // more.
    door->play("Open");
    frames(31);
    EXPECT_EQ(latch->playCount(), 2) << "and again on the next entry";
    engine().reset();
}

}  // namespace

// A state that moves its object: a scale that swings and comes back each period, and a turn that ends where it
// is told and holds there; another state leaves the object where it was.
TEST(AnimatorMotion, ScaleSwingsAndTurnsHoldOnlyWhileTheirStatePlays) {
    engine().reset();
    std::string err;
    // The swing takes 0.5 s there and back, so it peaks at 0.25 s (frame 15) and is home at frame
    // 30. The turn goes from the tree's own 90 degrees about y to a further 80 about z within one
    // second.
    auto def = parseScene(R"({"objects": [
        {"name": "Button", "components": [{"type": "Animator", "states": ["Pulse", "Rest"], "defaultState": "Pulse",
            "scales": [{"state": "Pulse", "period": 0.5, "from": 1, "to": 1.5}]}]},
        {"name": "Tree", "rotation": [0, 90, 0], "components": [{"type": "Animator", "states": ["Fall", "Stand"],
            "defaultState": "Stand", "turns": [{"state": "Fall", "seconds": 1, "to": [0, 90, 80]}]}]}]})",
                          "animator_motion.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    SceneObject* button = engine().find("Button");
    SceneObject* tree = engine().find("Tree");
    frames(15);  // a quarter of a second: the top of the swing
    EXPECT_NEAR(button->transform.localScale().x, 1.5f, 0.02f);
    frames(15);
    EXPECT_NEAR(button->transform.localScale().x, 1.f, 0.02f);
    // The switch comes when the scale is back at 1. Seven more frames of "Pulse" would have
    // carried it well up towards 1.5, so a scale still near 1 shows that the swing has stopped.
    button->getComponent<Animator>()->play("Rest");
    frames(7);
    EXPECT_NEAR(button->transform.localScale().x, 1.f, 0.02f) << "another state leaves the scale alone";

    frames(30);
    // Multiplying by the inverse of the expected rotation leaves only the difference, whose angle
    // is zero when the two agree. The tree is in "Stand", which has no turn, so it keeps the
    // rotation from the scene.
    EXPECT_LT(glm::angle(tree->transform.localRotation() * glm::inverse(fromEuler(Vec3(0.f, 90.f, 0.f)))), 1e-3f);
    tree->getComponent<Animator>()->play("Fall");
    frames(30);
    // Half of the one-second turn has passed. A steady turn would be at 40 of its 80 degrees, so
    // less than 40 shows the slow start and more than 5 shows that it has begun.
    const float halfway =
        glm::degrees(glm::angle(tree->transform.localRotation() * glm::inverse(fromEuler(Vec3(0.f, 90.f, 0.f)))));
    EXPECT_GT(halfway, 5.f);
    EXPECT_LT(halfway, 40.f) << "slow at first, quicker and quicker";
    // 90 frames in all, half a second past the end of the turn, so this also checks that the final
    // rotation is held.
    frames(60);
    EXPECT_LT(
        glm::degrees(glm::angle(tree->transform.localRotation() * glm::inverse(fromEuler(Vec3(0.f, 90.f, 80.f))))),
        0.5f);
    engine().reset();
}
