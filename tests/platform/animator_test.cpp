// Animators: states played by name, bool parameters and the enable flag.
#include "platform/ui/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

constexpr float kStep = 1.f / 60.f;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        log::clearMemory();
        std::string err;
        auto def = parseScene(R"({"objects": [
            {"name": "Door", "components": [{"type": "Animator", "states": ["Idle", "DoorOpen", "DoorClose"],
                                             "defaultState": "Idle"}]},
            {"name": "Walker", "components": [{"type": "Animator"}]},
            {"name": "FuelButton", "components": [{"type": "Animator", "defaultState": "Pulse", "enabled": false}]}]})",
                              "animator_test.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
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
    EXPECT_EQ(door->currentState(), "Idle") << "the default state on enabling";
    door->play("DoorOpen");
    EXPECT_EQ(door->currentState(), "DoorOpen");
    door->play("DoorSlam");
    EXPECT_EQ(door->currentState(), "DoorOpen");
    EXPECT_EQ(log::count(LogLevel::Warning, "no state named \"DoorSlam\""), 1);
    EXPECT_EQ(door->playCount(), 2);

    // Without a list of states any name is taken, and the scene's Play operation reaches it.
    EXPECT_EQ(walker->currentState(), "");
    EXPECT_TRUE(callOperation(*walker, "Play", Value("Walk")));
    EXPECT_TRUE(walker->isInState("Walk"));
}

TEST_F(AnimatorTest, StateTimeRunsOnlyWhileEnabledAndEnablingEntersTheDefaultState) {
    door->play("DoorOpen");
    frames(30);
    EXPECT_NEAR(door->stateTime(), 0.5f, 0.02f);
    door->setEnabled(false);
    frames(30);
    EXPECT_NEAR(door->stateTime(), 0.5f, 0.02f);
    EXPECT_EQ(door->currentState(), "DoorOpen") << "disabling freezes the state";
    door->setEnabled(true);
    EXPECT_EQ(door->currentState(), "Idle");
    EXPECT_FLOAT_EQ(door->stateTime(), 0.f);

    EXPECT_EQ(fuel->currentState(), "") << "a disabled animator has not started";
    fuel->setEnabled(true);
    EXPECT_EQ(fuel->currentState(), "Pulse");
}

TEST_F(AnimatorTest, BoolParametersReadBackAndAMissingOneIsFalse) {
    EXPECT_FALSE(walker->getBool("FearOn"));
    walker->setBool("FearOn", true);
    walker->setBool("FearOff", false);
    EXPECT_TRUE(walker->getBool("FearOn"));
    EXPECT_FALSE(walker->getBool("FearOff"));
    walker->setBool("FearOn", false);
    EXPECT_FALSE(walker->getBool("FearOn"));
    walker->setEnabled(false);
    walker->setBool("walk", true);
    walker->setEnabled(true);
    EXPECT_TRUE(walker->getBool("walk")) << "parameters outlive disabling";
}

}  // namespace
