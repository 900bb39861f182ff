// The level controller on a small fixture scene: rewards and progress,
// next level, skip, double reward, pause, confirmations and parking failure.
#include "mission/game_manager.h"
#include "platform/system/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "state/handover.h"
#include "state/keys.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Three levels of a mode are enough to show the rules; index 9 needs ten.
constexpr const char* kLevelScene = R"({"scene": "GamePlay", "objects": [
  {"name": "GM", "components": [{"type": "GameManager",
     "Player": "Bus0", "Buses": ["Bus0", "Bus1"],
     "LevelsCity": ["L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"],
     "PlayerPos": ["Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start"],
     "FirstCheckpoint": ["Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start"],
     "CityObjectives": ["o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9"],
     "LevelsParking": ["P0", "P0", "P0", "P0", "P0", "P0", "P0", "P0", "P0", "P0"],
     "ParkingPos": ["Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start"],
     "CityLevelsReward": [100, 200, 300, 400, 500, 600, 700, 800, 900, 1000],
     "OffroadLevelsReward": [150, 250, 350, 450, 550, 650, 750, 850, 950, 1050],
     "ParkingLevelsReward": [50, 60, 70, 80, 90, 100, 110, 120, 130, 140],
     "RigCanvas": "Canvas/Rig", "PausePanel": "Canvas/Pause", "FailPanel": "Canvas/Fail",
     "pauseToPanel": "Canvas/Pause/Question", "failToPanel": "Canvas/Fail/Question",
     "congratulatoinspanel": "Canvas/Congrats", "CompletePanel": "Canvas/Complete", "RewardPanel": "Canvas/Reward",
     "doublerewardbtn": "Canvas/Complete/Double", "rewardtxt": "Canvas/Complete/Reward",
     "HitText": "Canvas/Hits", "adNotAvailable": "Canvas/NoAd", "StatementPanel": "Canvas/Statement",
     "ObjectiveText": "Canvas/Statement/Text", "startEnginePanel": "Canvas/StartEngine", "LoadingPanel": "Canvas/Loading"}]},
  {"name": "Bus0"}, {"name": "Bus1", "active": false},
  {"name": "Start", "position": [10, 0, 20]},
  {"name": "L0", "active": false}, {"name": "L1", "active": false}, {"name": "L2", "active": false},
  {"name": "L3", "active": false}, {"name": "L4", "active": false}, {"name": "L5", "active": false},
  {"name": "L6", "active": false}, {"name": "L7", "active": false}, {"name": "L8", "active": false},
  {"name": "L9", "active": false}, {"name": "P0", "active": false},
  {"name": "Canvas", "children": [
     {"name": "Rig"},
     {"name": "Pause", "active": false, "children": [{"name": "Question", "components": [{"type": "Text"}]}]},
     {"name": "Fail", "active": false, "children": [{"name": "Question", "components": [{"type": "Text"}]}]},
     {"name": "Congrats", "active": false},
     {"name": "Complete", "active": false, "children": [
        {"name": "Double", "components": [{"type": "Button"}]},
        {"name": "Reward", "components": [{"type": "Text"}]}]},
     {"name": "Reward", "active": false},
     {"name": "Hits", "components": [{"type": "Text"}]},
     {"name": "NoAd", "active": false},
     {"name": "Statement", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
     {"name": "StartEngine", "active": false},
     {"name": "Loading", "active": false}]}]})";

// Drives the controller through its public methods and reads the outcome from panels, texts,
// prefs, analytics and the active scene. start() hands over mode and level and loads the scene;
// frames() and seconds() then let delayed calls and scene loads happen.
class GameManagerTest : public test::GameFixture {
protected:
    GameManagerTest() : GameFixture("gm") {}

    void SetUp() override {
        GameFixture::SetUp();
        eng::analytics::reset();
        // Reloads and returns to the menu read the fixture's own scene files.
        useContent({{"GamePlay", kLevelScene}, {"MainMenu", R"({"scene": "MainMenu", "objects": [{"name": "Menu"}]})"}},
                   {"Splash", "MainMenu", "GamePlay"});
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The time scale is global and some tests set it to 0. Left there, the delayed calls of
        // the next test would not run down.
        eng::time::setTimeScale(1.f);
    }

    // Mode and level have to be in the handover globals before the load, since the controller
    // reads them as it starts. The result may be null, which some callers check, and it belongs to
    // the loaded scene, so a pointer from an earlier start() must not be used again.
    GameManager* start(const std::string& mode, int level) {
        handover::Modename = mode;
        handover::LevelIndex = level;
        loadScene(kLevelScene, "GamePlay");
        frames(1);
        return GameManager::Instance.get();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(1.f / 60.f);
    }
    // Counts frames, rounded to the nearest, and not game time: 3.05 s gives 183 frames. At time
    // scale 0 the frames still run while delayed calls stand still, which the pause test builds
    // on.
    static void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }
    // The first part of the path names a root and the rest is looked up below it:
    // "Canvas/Fail/Question" finds root Canvas, then "Fail/Question". A hidden parent makes the
    // answer false, and so does a path that leads nowhere, so a mistyped path passes for a hidden
    // object.
    static bool active(const std::string& path) {
        eng::SceneObject* o = nullptr;
        for (eng::SceneObject* r : eng::engine().roots()) {
            const std::string first = path.substr(0, path.find('/'));
            if (r->name == first) o = path == first ? r : r->find(path.substr(first.size() + 1));
            if (o) break;
        }
        return o && o->activeInHierarchy();
    }
    // Drops the first part of the path and searches the last root, so Canvas has to stay the last
    // object in the scene text. Works for hidden panels too, as the confirmation test needs.
    static std::string text(const std::string& path) {
        eng::SceneObject* o = eng::engine().sceneRoots().back()->find(path.substr(path.find('/') + 1));
        return o ? o->getComponent<eng::Text>()->plainText() : "<missing>";
    }
};

TEST_F(GameManagerTest, CompletionPaysTheRewardAndAdvancesTheKeyOnlyWhenItEqualsTheLevel) {
    // The stored key moves up by one when it equals the level played: level 2 with key 2 gives 3,
    // while level 1 with key 4 leaves 4. Level 9 pays its 1000 but leaves the key at 9.
    const struct {
        const char* mode;
        int level;
        int stored;
        int cashAfter;
        int keyAfter;
        const char* event;  // "" when no event is sent
    } cases[] = {
        {"CityMode", 2, 2, 300, 3, "level_complete_CityMode2"},
        {"CityMode", 1, 4, 200, 4, "level_complete_CityMode1"},  // an older level leaves the key
        {"CityMode", 8, 8, 900, 9, "level_complete_CityMode8"},
        {"CityMode", 9, 9, 1000, 9, "level_complete_CityMode9"},  // the tenth level changes nothing
        {"OffroadMode", 2, 2, 350, 3, "level_complete_OffroadMode2"},
        {"ParkingMode", 0, 0, 50, 1, ""},
        {"LotParkingMode", 0, 0, 0, 0, ""},  // pays nothing, reports nothing
        {"BusVsCops", 3, 3, 0, 3, ""},
    };
    for (const auto& c : cases) {
        // Cash adds up and events pile up from round to round. Cleared here, cashAfter is the
        // plain reward, such as 300 for city level 2, and a single event must be this round's.
        eng::prefs().deleteAll();
        eng::analytics::clear();
        // A mode with an empty key has no stored progress, so it is neither given a starting value
        // nor checked for one.
        const std::string_view key = keys::levelKeyOf(c.mode);
        if (!key.empty()) eng::prefs().setInt(key, c.stored);
        GameManager* gm = start(c.mode, c.level);
        ASSERT_NE(gm, nullptr) << c.mode;
        gm->LevelComplete();
        EXPECT_EQ(eng::prefs().getInt(keys::kCash), c.cashAfter) << c.mode << " " << c.level;
        if (!key.empty()) {
            EXPECT_EQ(eng::prefs().getInt(key), c.keyAfter) << c.mode << " " << c.level;
        }
        const auto& ev = eng::analytics::events();
        // Looks at the first character: an empty string starts with its terminator, which is zero,
        // and so selects the branch that expects no event.
        if (*c.event) {
            ASSERT_EQ(ev.size(), 1u) << c.mode;
            EXPECT_EQ(ev[0].name, c.event);
        } else {
            EXPECT_TRUE(ev.empty()) << c.mode;
        }
        EXPECT_TRUE(active("Canvas/Congrats"));
        EXPECT_FALSE(active("Canvas/Complete"));
        // 183 frames, just past the 180 that make up the 3 second delay.
        seconds(3.05f);
        EXPECT_TRUE(active("Canvas/Complete")) << "the complete panel follows 3 seconds later";
        EXPECT_FALSE(active("Canvas/Congrats"));
    }
}

TEST_F(GameManagerTest, CashAndTheLevelIndexHoldAtTheIntLimits) {
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so its
    // negative cannot be written as an int literal.
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    GameManager* gm = start("CityMode", 2);
    auto& p = eng::prefs();
    p.setInt(keys::kCash, kMax);
    // City level 2 would add 300 to the largest int. Signed overflow is undefined in C++, so the
    // sum has to be held at the limit and not wrap to a negative balance.
    gm->LevelComplete();
    EXPECT_EQ(p.getInt(keys::kCash), kMax) << "a reward on top of the largest cash";
    gm->RewardGiven();
    EXPECT_EQ(p.getInt(keys::kCash), kMax) << "the double reward too";
    p.setInt(keys::kCash, kMin);
    gm->Hit();
    EXPECT_EQ(p.getInt(keys::kCash), kMin) << "a hit below the smallest cash";

    // Set after start(), so no level with this index is ever set up. Next() has to leave the index
    // alone here: neither overflow nor go back to 0 as it does from level 4. The check comes
    // before another frame could load a scene.
    handover::LevelIndex = kMax;
    gm->Next();
    EXPECT_EQ(handover::LevelIndex, kMax);
}

TEST_F(GameManagerTest, NextGoesUpALevelAndWrapsToZeroAfterLevelFour) {
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{3, 4}, {4, 0}, {0, 1}}) {
        GameManager* gm = start("CityMode", from);
        // Stands for pressing Next while the game is frozen. Next() has to restore the scale
        // itself, or the reloaded level would start frozen.
        eng::time::setTimeScale(0.f);
        gm->Next();
        EXPECT_FLOAT_EQ(eng::time::timeScale(), 1.f);
        seconds(0.2f);
        EXPECT_EQ(handover::LevelIndex, to) << "from " << from;
        EXPECT_EQ(eng::engine().activeSceneName(), "GamePlay");
        ASSERT_NE(GameManager::Instance.get(), nullptr);
        // The old controller went with its scene, so gm is compared here and not dereferenced.
        EXPECT_NE(GameManager::Instance.get(), gm) << "the scene was reloaded";
    }
}

TEST_F(GameManagerTest, SkippingALevelPaysItAndLevelNineReturnsToTheMenu) {
    eng::prefs().setInt(keys::kCityLevel, 9);
    GameManager* gm = start("CityMode", 9);
    // Unlike Next(), which goes from 4 back to 0, a skip from level 9 counts on to 10. That is
    // past the ten levels of the scene, so the menu is loaded instead of a level.
    gm->RewardGivenSkip();
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 1000);
    EXPECT_EQ(handover::LevelIndex, 10);
    frames(1);
    EXPECT_EQ(eng::engine().activeSceneName(), "MainMenu");
}

TEST_F(GameManagerTest, DoubleRewardPaysOnceMoreAndHidesItsButton) {
    GameManager* gm = start("CityMode", 1);
    gm->LevelComplete();
    // The button sits inside the complete panel, which comes up after 3 seconds. Without the wait
    // the button would count as inactive because of its hidden parent, and the last check would
    // prove nothing.
    seconds(3.1f);
    gm->RewardGiven();
    // Level 1 pays 200 on completion and the same 200 again for the double reward.
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 400);
    EXPECT_TRUE(active("Canvas/Reward"));
    EXPECT_FALSE(active("Canvas/Complete/Double")) << "a second press is impossible";
}

TEST_F(GameManagerTest, PauseFreezesPendingDelayedCallsAndResumeContinuesThem) {
    GameManager* gm = start("CityMode", 0);
    gm->LevelFail();  // FailShow in 3 s
    gm->AdFailGamePlay();  // AdsPanelOff in 3 s
    // Uses up one of the 3 seconds of both delayed calls, so 2 are left when the pause begins.
    seconds(1.f);
    gm->Pause();
    EXPECT_FLOAT_EQ(eng::time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.f);
    EXPECT_TRUE(active("Canvas/Pause"));
    // Ten times the full delay, in frames that still run at time scale 0. The fail panel staying
    // away and the notice staying up show that both delays follow scaled time.
    seconds(30.f);
    EXPECT_FALSE(active("Canvas/Fail"));
    EXPECT_TRUE(active("Canvas/NoAd"));
    EXPECT_TRUE(gm->isInvoking("FailShow"));
    gm->Resume();
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.f);
    // Brings the running time to 2.9 s, still short of the 3. A delay started afresh by Resume()
    // would also pass here, but would then miss the check 0.2 s later, at 3.1 s.
    seconds(1.9f);
    EXPECT_FALSE(active("Canvas/Fail")) << "the delay continues where it stopped";
    seconds(0.2f);
    EXPECT_TRUE(active("Canvas/Fail"));
    EXPECT_FALSE(active("Canvas/NoAd"));
    ASSERT_FALSE(eng::analytics::events().empty());
    // Being the first event, it also shows that the failure and the missing ad before it sent
    // none.
    EXPECT_EQ(eng::analytics::events().front().name, "level_pause_CityModePause0");
}

TEST_F(GameManagerTest, ConfirmationTargetsAndSureToWantToGo) {
    const char* restartText = "Are you sure you want to restart the game?";
    const char* homeText = "are you sure to go to Home Screen?";
    // The number passed in and the target kept are one apart: screen 0 becomes target 1, restart,
    // and screen 1 becomes target 2, home. Target 0 means nothing has been chosen, and then
    // confirming does nothing.
    const struct {
        std::vector<int> screens;
        int id;
        const char* text;
        const char* sceneAfterSure;
    } cases[] = {
        {{0}, 1, restartText, "GamePlay"},
        {{1}, 2, homeText, "MainMenu"},
        {{1, 2}, 2, homeText, "MainMenu"},  // 2 changes nothing
        {{2}, 0, "", "GamePlay"},            // no target: nothing happens
    };
    for (const auto& c : cases) {
        // A fresh scene for each row, so the target and both question texts start empty. The last
        // row depends on it.
        GameManager* gm = start("CityMode", 0);
        for (int s : c.screens) gm->GetIDToGO(s);
        EXPECT_EQ(gm->IDTOGO, c.id);
        EXPECT_EQ(text("Canvas/Pause/Question"), c.text);
        // The question goes into the pause and the fail panel alike, whichever of them is open;
        // here both are still hidden.
        EXPECT_EQ(text("Canvas/Fail/Question"), c.text);
        gm->SureToWantToGo();
        seconds(0.2f);
        EXPECT_EQ(eng::engine().activeSceneName(), c.sceneAfterSure);
    }
}

TEST_F(GameManagerTest, RespawningTakesTheFailCardAwayAndLeavesTheStartPrompt) {
    GameManager* gm = start("CityMode", 0);
    gm->LevelFail();
    seconds(3.1f);
    // The card has to be up first, or its absence after the respawn would say nothing about the
    // respawn.
    ASSERT_TRUE(active("Canvas/Fail"));
    EXPECT_FALSE(active("Canvas/Rig"));
    gm->RespwanLoading();
    EXPECT_TRUE(active("Canvas/Loading"));
    seconds(3.1f);
    EXPECT_FALSE(active("Canvas/Fail")) << "the bus is back at the checkpoint: nothing is left to close";
    EXPECT_FALSE(active("Canvas/Loading"));
    // The respawn ends at the start prompt and does not hand the controls back by itself; the rig
    // returns with StartEngine().
    EXPECT_TRUE(active("Canvas/StartEngine"));
    gm->StartEngine();
    EXPECT_TRUE(active("Canvas/Rig"));
}

TEST_F(GameManagerTest, ParkingLevelShowsTheCounterAndFailsOnTheThirdHit) {
    GameManager* gm = start("ParkingMode", 0);
    EXPECT_EQ(text("Canvas/Hits"), "0/3");
    for (int hit = 1; hit <= 3; ++hit) {
        gm->hitcounter += 1;
        gm->Updatehitcounter();
        // Updatehitcounter() just writes the "hits/limit" text here; comparing with the limit and
        // failing the level is up to the caller, a part the test plays. The comparison is for
        // equality, so the failure comes once, on hit 3.
        if (gm->hitcounter == gm->hitLimit) gm->LevelFail();
    }
    EXPECT_EQ(text("Canvas/Hits"), "3/3");
    EXPECT_FALSE(active("Canvas/Rig")) << "the controls vanish at once";
    // Together with the next 0.2 s this brackets the 3 second delay of the fail panel: hidden at
    // 2.9 s, shown at 3.1 s.
    seconds(2.9f);
    EXPECT_FALSE(active("Canvas/Fail"));
    seconds(0.2f);
    EXPECT_TRUE(active("Canvas/Fail"));
}

TEST_F(GameManagerTest, StartPlacesTheChosenBusAndABadStoredIndexIsSkipped) {
    // Picks Buses[1], although the scene names Bus0 as Player and has Bus1 inactive. The chosen
    // bus then has to stand at Start, (10, 0, 20), the entry for every level in PlayerPos.
    handover::CheckTruck = 1;
    GameManager* gm = start("CityMode", 2);
    EXPECT_EQ(gm->Player->name, "Bus1");
    EXPECT_EQ(gm->Player->transform.position(), eng::Vec3(10, 0, 20));
    EXPECT_TRUE(active("L2"));
    EXPECT_FALSE(active("L1"));
    eng::engine().reset();
    // Far beyond the two buses of the scene. The index must be reported and passed over, which
    // leaves Player as the scene set it, Bus0.
    handover::CheckTruck = 40;  // an old or tampered save
    // Cleared after the first start, so the one error counted below belongs to the bad index.
    eng::log::clearMemory();
    gm = start("CityMode", 0);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->Player->name, "Bus0");
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "index 40 is outside Buses"), 1);
}

}  // namespace

TEST_F(GameManagerTest, TheRulesLimitsAndQuestionsAreSceneValues) {
    GameManager* gm = start("ParkingMode", 0);
    // A scene file sets fields by name through the class info, so both must be registered there to
    // be adjustable per scene.
    ASSERT_TRUE(gm->classInfo().field("hitLimit") && gm->classInfo().field("restartQuestion"));
    // Changed after the scene has started. The texts below follow at once, so both methods read
    // the fields on each call and keep no copy from the start.
    gm->hitLimit = 5;
    gm->restartQuestion = "Start over?";
    gm->Updatehitcounter();
    EXPECT_EQ(text("Canvas/Hits"), "0/5");
    gm->GetIDToGO(0);
    EXPECT_EQ(text("Canvas/Pause/Question"), "Start over?");
    EXPECT_EQ(gm->IDTOGO, 1);
}
