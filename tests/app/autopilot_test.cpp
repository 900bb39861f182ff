// The autopilot on the game's own mission scenes: every level of every mode is
// driven from its start to the complete panel without a penalty, and the bot
// keeps its hands off while a stop or a pause has the controls.
#include "app/runner/app.h"
#include "app/runner/autopilot.h"
#include "mission/collision_script.h"
#include "mission/game_manager.h"
#include "platform/system/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AutopilotTest : public test::ContentFixture {
protected:
    AutopilotTest() : ContentFixture("autopilot") {}
    runner::Autopilot& bot = runner::Autopilot::get();

    void TearDown() override {
        bot.setEnabled(false);
        ContentFixture::TearDown();
    }

    // Starts a level of a mode in its scene, as the menu would, with the bot at the wheel.
    void start(const std::string& mode, int level) {
        // Can be called many times in one test, so it clears the engine and the preferences itself
        // instead of relying on SetUp.
        eng::engine().reset();
        eng::prefs().deleteAll();
        eng::VehiclePackage::automaticGear = true;
        // Set before the scene is loaded, because these variables are how the menu's choice
        // reaches the gameplay scene.
        handover::Modename = mode;
        handover::LevelIndex = level;
        // OffroadMode has a scene of its own; the other two modes share "GamePlay".
        ASSERT_TRUE(eng::engine().loadSceneNow(mode == "OffroadMode" ? "OffroadGameplay" : "GamePlay"))
            << eng::engine().lastLoadError();
        frames(2);
        gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        bus = gm->Player.get();
        car = bus->getComponent<eng::CarController>();
        body = bus->getComponent<eng::Rigidbody>();
        // The bot may still be enabled from the level before, so it is switched off first to make
        // it start afresh on the new scene.
        bot.setEnabled(false);
        bot.setEnabled(true);
    }
    static void frames(int n) {
        // One frame is 0.02 s, so frames(100) stands for 2 seconds at normal speed.
        for (int i = 0; i < n; ++i) eng::engine().frame(0.02f);
    }
    static double now() { return eng::engine().time(); }
    bool completed() const { return gm->CompletePanel && gm->CompletePanel->activeInHierarchy(); }
    // Runs until the complete panel shows or `limit` game seconds have gone; returns whether it showed.
    bool runToCompletion(double limit) {
        // The limit is measured on the engine's clock, not in real time: 300 seconds are about
        // 15000 frames of 0.02 s.
        const double until = now() + limit;
        while (!completed() && now() < until) frames(1);
        return completed();
    }

    // These point into the scene loaded last and own nothing; start fills them again after each
    // load.
    GameManager* gm = nullptr;
    eng::SceneObject* bus = nullptr;
    eng::CarController* car = nullptr;
    eng::Rigidbody* body = nullptr;
};

TEST_F(AutopilotTest, EveryLevelOfEveryModeIsDrivenToItsEndWithoutAPenalty) {
    const struct {
        const char* mode;
        const char* levelKey;
        float offset;  // m the bus may stray from the route
    } modes[] = {
        {"CityMode", "CityLevel", 2.f},
        {"OffroadMode", "OffroadLevel", 2.f},
        {"ParkingMode", "ParkingLevel", 0.6f},
    };
    for (const auto& m : modes) {
        for (int level = 0; level < 10; ++level) {
            start(m.mode, level);
            // Has to come after start, which deletes all preferences. It makes the level being
            // played the current one, so that finishing it can move the key on.
            eng::prefs().setInt(m.levelKey, level);
            const std::vector<int>& rewards = std::string(m.mode) == "CityMode"      ? gm->CityLevelsReward
                                              : std::string(m.mode) == "OffroadMode" ? gm->OffroadLevelsReward
                                                                                     : gm->ParkingLevelsReward;
            // A level that is not finished ends the whole sweep, while the checks below let it go
            // on to the next level.
            ASSERT_TRUE(runToCompletion(300.0)) << m.mode << " " << level << ": the bot is " << bot.stateName(bot.state())
                                                << " at " << bot.progress() << " m";
            // The preferences were emptied by start, so the total equals the level's reward only
            // if nothing was taken off on the way.
            EXPECT_EQ(eng::prefs().getInt("cash"), rewards[static_cast<size_t>(level)])
                << m.mode << " " << level << ": a hit or a knocked prop cost cash";
            // Finishing level 3 must leave 4 in the key, and finishing level 9 must leave 9,
            // because the last level has no successor.
            EXPECT_EQ(eng::prefs().getInt(m.levelKey), std::min(level + 1, 9)) << m.mode << " " << level;
            EXPECT_EQ(gm->hitcounter, 0) << m.mode << " " << level;
            EXPECT_FALSE(gm->FailPanel->activeInHierarchy()) << m.mode << " " << level;
            EXPECT_LT(bot.worstOffset(), m.offset) << m.mode << " " << level;
            // The log is cleared in SetUp and not in start, so the count covers the levels driven
            // so far in this test.
            EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0) << m.mode << " " << level;
        }
    }
}

TEST_F(AutopilotTest, HandsOffWhileAStopHoldsTheBusEvenWithTheControlsShown) {
    start("CityMode", 0);
    while (body->drag() == 0.f && now() < 60.0) frames(1);
    // The loop above ends either on a changed drag or after 60 seconds; this tells the two apart
    // and checks that it is the stop's drag.
    ASSERT_EQ(body->drag(), CollisionScript::kHoldDrag);
    EXPECT_EQ(bot.state(), runner::Autopilot::State::Waiting);
    EXPECT_EQ(car->throttleInput, 0.f);
    // A pause and resume in the stop brings the driving controls back while the bus is still held.
    frames(60);
    gm->Pause();
    frames(10);
    gm->Resume();
    ASSERT_TRUE(gm->RigCanvas->activeInHierarchy());
    // Zeroed by hand so that a value found after the next 100 frames must have been written during
    // them.
    car->throttleInput = 0.f;
    const eng::Vec3 held = bus->transform.position();
    frames(100);
    EXPECT_EQ(bot.state(), runner::Autopilot::State::Waiting);
    EXPECT_EQ(car->throttleInput, 0.f) << "the bot does not fight the stop";
    // Two seconds of holding may move the bus by less than 10 cm.
    EXPECT_LT(glm::distance(bus->transform.position(), held), 0.1f);
    // The release gives it the road again.
    while (body->drag() > 0.f && now() < 90.0) frames(1);
    frames(100);
    EXPECT_EQ(bot.state(), runner::Autopilot::State::Driving);
    EXPECT_GT(car->speedKmh(), 5.f);
}

TEST_F(AutopilotTest, WhenTheControlsGoAwayItLetsGoOfThePedalsAndWheel) {
    start("CityMode", 0);
    // Three seconds to get going. The two assertions below make sure there is a pressed pedal to
    // let go of.
    frames(150);
    ASSERT_EQ(bot.state(), runner::Autopilot::State::Driving);
    ASSERT_GT(car->throttleInput, 0.f);
    gm->LevelFail();  // the controls vanish at once
    frames(1);
    EXPECT_EQ(bot.state(), runner::Autopilot::State::Waiting);
    EXPECT_EQ(car->throttleInput, 0.f);
    EXPECT_EQ(car->steerInput, 0.f);
    car->throttleInput = 0.4f;  // someone else's hands: the bot leaves them be
    frames(10);
    // Still 0.4 after ten frames, so the bot zeroes the controls once, when it loses them, and not
    // in each waiting frame.
    EXPECT_EQ(car->throttleInput, 0.4f);
    // Showing the driving controls again is enough to return the bot to Driving, even after
    // LevelFail.
    gm->RigCanvas->setActive(true);
    frames(1);
    EXPECT_EQ(bot.state(), runner::Autopilot::State::Driving);
}

TEST_F(AutopilotTest, ItStartsAStoppedEngineAndPutsAManualGearboxInFirst) {
    start("ParkingMode", 0);
    // The start helper had set automatic gear to true, so it was turned off while the parking
    // level was starting.
    EXPECT_FALSE(eng::VehiclePackage::automaticGear);
    car->StopEngine();
    car->GearDown();
    ASSERT_EQ(car->gear(), 0);
    // Half a second has to be enough to start the engine, shift from gear 0 to 1 and begin to
    // roll.
    frames(25);
    EXPECT_TRUE(car->engineRunning());
    EXPECT_EQ(car->gear(), 1);
    EXPECT_GT(car->speedKmh(), 0.5f);
}

TEST_F(AutopilotTest, ALevelWithoutARouteIsLeftAlone) {
    start("CityMode", 0);
    eng::SceneObject* route = gm->LevelsCity[0]->find("Route");
    // Detached before it is destroyed, so the level no longer contains it even if the destruction
    // takes effect later.
    route->setParent(nullptr);
    eng::engine().destroy(route);
    bot.setEnabled(false);
    eng::log::clearMemory();
    // Switching the bot off and on makes it look at the level again, now without a route. The log
    // was cleared in between, so the warning counted below comes from this attempt.
    bot.setEnabled(true);
    frames(100);
    EXPECT_EQ(bot.state(), runner::Autopilot::State::NoLevel);
    EXPECT_GE(eng::log::count(eng::LogLevel::Warning, "has no Route"), 1);
    EXPECT_LT(car->speedKmh(), 0.5f);
}

}  // namespace
