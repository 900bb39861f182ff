/*
 * Runs the main menu handler in a scene built as text and checks what its operations do to panels,
 * level grids, stored keys, hand-over values, ads and scene loads. A test first fills the store
 * and, where ads matter, creates the ad manager. It then opens the menu, because the handler reads
 * much of this at its start, calls operations by name and lets frames run until delayed effects
 * are due. The handler's instance and mode name are static and shared by all tests here, so tests
 * that depend on the mode set it themselves.
 */
#include "frontend/menu_manager_handler.h"
#include "frontend_fixture.h"
#include "platform/core/time.h"
#include "services/admob_ad_manager.h"
#include "state/keys.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using eng::SceneObject;

// The number of buttons in each grid and also the highest value a level key keeps. Level numbers
// run from 0 to 9.
constexpr int kButtons = 10;

// A level grid of ten buttons: route buttons carry seven children (2 marker, 4 unlocked, 5 and 6 locks), parking
// buttons three (1 lock, 2 marker); the lock marks start shown and the others hidden, as a designer would set them.
std::string gridJson(const std::string& name, bool parking) {
    std::string s = R"({"name": ")" + name + R"(", "children": [)";
    for (int k = 0; k < kButtons; ++k) {
        if (k) s += ",";
        // Every button carries a Button component, which the playable check reads, and a click
        // entry that names the same SelectLevel operation the tests call directly.
        s += R"({"name": "L)" + std::to_string(k) + R"(", "components": [{"type": "Button", "onClick": [
            {"target": "Menu", "component": "MenuManagerHandler", "op": "SelectLevel", "arg": )" + std::to_string(k) + "}]}], \"children\": [";
        const int children = parking ? 3 : 7;
        for (int c = 0; c < children; ++c) {
            const bool shown = parking ? c == 1 : (c == 5 || c == 6);
            s += std::string(c ? "," : "") + R"({"name": "C)" + std::to_string(c) + R"(", "active": )" + (shown ? "true" : "false") + "}";
        }
        s += "]}";
    }
    return s + "]}";
}

// Gives the full paths of one grid's buttons in level order, from "Grids/City/L0" to
// "Grids/City/L9" for "City". The order fixes which button stands for which level number.
std::string levelList(const std::string& grid) {
    std::string s = "[";
    for (int k = 0; k < kButtons; ++k) s += std::string(k ? ", " : "") + "\"Grids/" + grid + "/L" + std::to_string(k) + "\"";
    return s + "]";
}

// Many objects start in the state opposite to the one the tests expect, such as the hidden
// Environment and the visible AdLoading, so a check fails if the handler has not acted.
// GaragePoint lies 10 units along x with a yaw of 90 degrees, and the glide test counts on both.
std::string menuJson() {
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Menu", "components": [{"type": "MenuManagerHandler",
            "adNotAvailable": "UI/AdNotAvailable", "MainMenuPanel": "UI/Front", "BusSelectionpanel": "UI/Garage",
            "LevelSelectionCity": "UI/Levels", "LoadingPanel": "UI/Loading", "AdLoading": "UI/AdLoading",
            "Cash": ["UI/Front/Cash", "UI/Garage/Cash"], "FirstADLoading": "UI/FirstLoading",
            "CameraMain": "Camera", "campos2": "GaragePoint",
            "CityLevels": )" + levelList("City") + R"(, "OffroadLevels": )" + levelList("Offroad") + R"(,
            "ParkingLevels": )" + levelList("Parking") + R"(,
            "envMainMenu": "Environment", "busMainMenu": "Bus", "indiCator": "Bus/Indicators",
            "privacyPolicy": "UI/Setup/Privacy", "playerprofile": "UI/Setup/Profile",
            "avatarSelection": "UI/Setup/Avatar", "spalshToAvatar": "UI/Setup/ToAvatar",
            "mainScreenProfile": "UI/Front/Profile", "mainToAvatar": "UI/Front/ToProfile",
            "privacyPolicyUrl": "https://example.com/privacy", "moreGamesUrl": "https://example.com/developer",
            "rateUsUrl": "https://example.com/rate", "truckPromotionUrl": "https://example.com/truck",
            "freeCashReward": 500}]},
        {"name": "Camera", "position": [0, 0, 0]},
        {"name": "GaragePoint", "position": [10, 0, 0], "rotation": [0, 90, 0]},
        {"name": "Environment", "active": false},
        {"name": "Bus", "children": [{"name": "Indicators", "active": false}]},
        {"name": "UI", "children": [
            {"name": "Front", "children": [{"name": "Cash", "components": [{"type": "Text"}]},
                                           {"name": "Profile", "active": false}, {"name": "ToProfile", "active": false}]},
            {"name": "Garage", "active": false, "children": [{"name": "Cash", "components": [{"type": "Text"}]}]},
            {"name": "Levels", "active": true},
            {"name": "Loading", "active": false}, {"name": "AdLoading", "active": true},
            {"name": "AdNotAvailable", "active": false}, {"name": "FirstLoading"},
            {"name": "Setup", "children": [{"name": "Privacy", "active": false}, {"name": "Profile", "active": false},
                                           {"name": "Avatar", "active": false}, {"name": "ToAvatar", "active": false}]}]},
        {"name": "Grids", "children": [)" + gridJson("City", false) + "," + gridJson("Offroad", false) + "," +
           gridJson("Parking", true) + "]}]}";
}

class Menu : public test::FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Contains the scenes that the mode and level picks lead to. A new mode with its own scene
        // needs an entry here before a test can wait for that scene.
        eng::engine().setBuildList({"Splash", "MainMenu", "GamePlay", "OffroadGameplay", "BusVsCops"});
    }

    // The menu scene loads and runs its first frame.
    void openMenu() {
        // Replaces the active scene, so tests may call it again after changing the store to see
        // how a fresh start of the menu reads the new values.
        loadScene(menuJson());
        eng::engine().frame(1.f / 60.f);
        ASSERT_TRUE(MenuManagerHandler::instance);
    }

    // Valid only while a menu is loaded. The instance becomes empty when the scene goes, so this
    // must not be called after a level has loaded.
    MenuManagerHandler& menu() { return *MenuManagerHandler::instance; }

    // The ad manager as the splash leaves it behind, without the lead-ins so that game time keeps running.
    AdmobAdManager& withAdManager(bool adsOn = true) {
        // Must run before openMenu in tests with ads, so that the manager exists when the menu
        // starts. It stays alive through the scene load that follows.
        SceneObject* root = eng::engine().createObject("AdmobAdManager");
        SceneObject* notice = eng::engine().createObject("AdsNotAvail");
        notice->setParent(root);
        notice->setActive(false);
        auto* m = root->addComponent<AdmobAdManager>();
        m->AdsNotAvail = notice->ref();
        // The two flags are set as opposites, so one argument switches ads fully on or fully off.
        m->wantToShowVideoAd = adsOn;
        m->stopShowingAds = !adsOn;
        run(1.0);  // the network starts and answers the first loads
        return *m;
    }

    // Runs until no full-screen ad is up and nothing of the ad manager is running, and the loads that the last
    // close asked for are answered.
    void runUntilAdsQuiet() {
        // Stops after 600 frames, ten seconds of game time, so an ad that never closes makes the
        // following checks fail instead of hanging the test. Needs withAdManager first, since the
        // ad manager's instance is dereferenced.
        for (int i = 0; i < 600 && (eng::ads::showing() || AdmobAdManager::instance->isInvoking() ||
                                    eng::engine().runningRoutineCount() > 0);
             ++i) {
            eng::engine().frame(1.f / 60.f);
        }
        run(eng::ads::settings().loadLatency + 0.1);
    }

    // A banner that exists but is hidden does not count, nor does a visible one at another
    // position.
    bool bannerShown(eng::ads::AdPosition position) {
        for (const auto& b : eng::ads::banners()) {
            if (b.position == position && b.visible) return true;
        }
        return false;
    }

    bool call(const std::string& op, const eng::Value& arg = {}) { return eng::callOperation(menu(), op, arg); }

    SceneObject* level(const std::string& grid, int k) { return obj("Grids/" + grid + "/L" + std::to_string(k)); }
    // Reads the child's own switch and ignores its parents, so the result does not depend on
    // whether the grid itself is on screen.
    bool childShown(const std::string& grid, int k, int child) { return level(grid, k)->child(child)->activeSelf(); }
    bool playable(const std::string& grid, int k) { return level(grid, k)->getComponent<eng::Button>()->isInteractable(); }

    // Checks a grid against "levels 0 to last playable, the marker on `marker` (-1: none)".
    void expectGrid(const std::string& grid, int last, int marker) {
        const bool parking = grid == "Parking";
        for (int k = 0; k < kButtons; ++k) {
            SCOPED_TRACE(grid + " level " + std::to_string(k));
            // With last 2 and marker 3, levels 0 to 2 are open and level 3 has the marker while
            // still locked. A marker of -1 equals no level number, so no button may show it.
            const bool open = k <= last;
            EXPECT_EQ(playable(grid, k), open);
            EXPECT_EQ(childShown(grid, k, 2), k == marker);
            if (parking) {
                EXPECT_EQ(childShown(grid, k, 1), !open);
            } else {
                // The unlocked mark and the two locks must always disagree, so a button that shows
                // both or neither fails.
                EXPECT_EQ(childShown(grid, k, 4), open);
                EXPECT_EQ(childShown(grid, k, 5), !open);
                EXPECT_EQ(childShown(grid, k, 6), !open);
            }
        }
    }
};

TEST_F(Menu, FreshInstallShowsCashZeroLevelZeroAndTheProfileSetUp) {
    openMenu();
    EXPECT_EQ(text("UI/Front/Cash"), "0");
    EXPECT_EQ(text("UI/Garage/Cash"), "0");
    // With no keys stored, each grid opens level 0 and marks level 1 as the next one.
    for (const char* grid : {"City", "Offroad", "Parking"}) expectGrid(grid, 0, 1);
    for (const char* o : {"UI/Setup/Privacy", "UI/Setup/Profile", "UI/Setup/Avatar", "UI/Setup/ToAvatar"}) {
        EXPECT_TRUE(active(o)) << o;
    }
    EXPECT_FALSE(active("UI/Front/Profile"));
    EXPECT_FALSE(active("UI/Front/ToProfile"));
    // Bus 0 needs no key, so the first bus that can be missing is 1.
    EXPECT_EQ(menu().nextbus, "G1");
    EXPECT_TRUE(active("Environment"));
    EXPECT_TRUE(active("Bus/Indicators"));
}

// A stored value n opens levels 0 to n and puts the marker on n + 1 as long as that button exists:
// 8 marks level 9, and 9 marks nothing. Values above 10 are written back to the store as 10.
TEST_F(Menu, LevelGridsFollowTheStoredKeys) {
    const struct {
        const char* grid;
        std::string_view key;
        int stored;
        int storedAfter;
        int lastPlayable;
        int marker;
    } cases[] = {
        {"City", keys::kCityLevel, 15, 10, 9, -1},   // above the button count: lowered to it
        {"City", keys::kCityLevel, 11, 10, 9, -1},
        {"City", keys::kCityLevel, 10, 10, 9, -1},
        {"City", keys::kCityLevel, 9, 9, 9, -1},
        {"City", keys::kCityLevel, 8, 8, 8, 9},
        {"City", keys::kCityLevel, 2, 2, 2, 3},
        {"Offroad", keys::kOffroadLevel, 15, 10, 9, -1},
        {"Offroad", keys::kOffroadLevel, 8, 8, 8, 9},
        {"Parking", keys::kParkingLevel, 15, 10, 9, -1},
        {"Parking", keys::kParkingLevel, 9, 9, 9, -1},
        {"Parking", keys::kParkingLevel, 8, 8, 8, 9},
        {"Parking", keys::kParkingLevel, 4, 4, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Clears the key of the previous row, which would otherwise still open levels in a grid
        // that is expected to be at its start.
        eng::prefs().deleteAll();
        eng::prefs().setInt(c.key, c.stored);
        openMenu();
        EXPECT_EQ(eng::prefs().getInt(c.key), c.storedAfter);
        expectGrid(c.grid, c.lastPlayable, c.marker);
        // The other grids keep to their own (missing) keys.
        for (const char* other : {"City", "Offroad", "Parking"}) {
            if (std::string(other) != c.grid) expectGrid(other, 0, 1);
        }
    }
}

// A route level's stars (child 3) show only once it has been driven: none on a fresh install, every level's once
// the last one is done.
TEST_F(Menu, StarsShowOnFinishedLevelsOnly) {
    for (int stored : {0, 3, 10}) {
        SCOPED_TRACE("CityLevel = " + std::to_string(stored));
        eng::prefs().deleteAll();
        eng::prefs().setInt(keys::kCityLevel, stored);
        openMenu();
        for (int k = 0; k < kButtons; ++k) {
            // A stored 3 gives stars to levels 0, 1 and 2. Level 3 is playable by then but has not
            // been finished, so it has none.
            EXPECT_EQ(childShown("City", k, 3), k < stored) << "level " << k;
            EXPECT_FALSE(childShown("Offroad", k, 3)) << "off-road level " << k << " was never driven";
        }
    }
}

TEST_F(Menu, UnlockNextLevelRewardRaisesOnlyTheCurrentModesKey) {
    // The last row differs from the first only in its small first letter, which shows that mode
    // names are compared exactly.
    const struct {
        const char* mode;
        std::string_view key;  // empty: no key changes
    } cases[] = {
        {"CityMode", keys::kCityLevel},
        {"OffroadMode", keys::kOffroadLevel},
        {"ParkingMode", keys::kParkingLevel},
        {"BusVsCops", {}},
        {"LotParkingMode", {}},
        {"cityMode", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        eng::prefs().deleteAll();
        // All three keys start at the same value, so a reward that raised the wrong key, or more
        // than one, would show as a 4 in the wrong place.
        for (std::string_view k : {keys::kCityLevel, keys::kOffroadLevel, keys::kParkingLevel}) eng::prefs().setInt(k, 3);
        openMenu();
        MenuManagerHandler::Modename = c.mode;
        ASSERT_TRUE(call("RewardGiven2"));
        for (std::string_view k : {keys::kCityLevel, keys::kOffroadLevel, keys::kParkingLevel}) {
            EXPECT_EQ(eng::prefs().getInt(k), k == c.key ? 4 : 3) << k;
        }
    }
}

TEST_F(Menu, UnlockedLevelMovesTheMarkerAndStopsAtTheLastLevel) {
    eng::prefs().setInt(keys::kCityLevel, 2);
    openMenu();
    MenuManagerHandler::Modename = "CityMode";
    call("RewardGiven2");
    // The menu is not opened again before this check, so the reward itself must redraw the grid.
    expectGrid("City", 3, 4);
    // The reward would raise the key to 11, which the grid limit brings back to 10. The value is
    // written after the menu has started, so the operation must read the store afresh.
    eng::prefs().setInt(keys::kCityLevel, 10);
    call("RewardGiven2");
    EXPECT_EQ(eng::prefs().getInt(keys::kCityLevel), 10) << "lowered to the button count again";
    expectGrid("City", 9, -1);
}

TEST_F(Menu, FreeCashRewardAddsFiveHundredAndEveryLabelFollowsTheStore) {
    eng::prefs().setInt(keys::kCash, -5);
    openMenu();
    EXPECT_EQ(text("UI/Front/Cash"), "-5");
    call("RewardGiven");
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 495);
    // The labels are brought up to date during a frame, so one has to pass between the change in
    // the store and the check.
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(text("UI/Front/Cash"), "495");
    EXPECT_EQ(text("UI/Garage/Cash"), "495");
}

TEST_F(Menu, LevelAndModeChoiceLoadTheirScenesAndReportTheirEvents) {
    const struct {
        const char* mode;
        int level;
        const char* scene;
        double delay;
        // The mode events carry the mode name twice, and the level events end in the level number.
        // ParkingMode reports neither, and an unknown mode reports only the city level event.
        std::vector<std::string> events;  // from the mode pick and the level pick, in order
    } cases[] = {
        {"CityMode", 3, "GamePlay", 5.0, {"select_mode_CityModeCityMode", "level_select_Select_City_Level3"}},
        {"OffroadMode", 3, "OffroadGameplay", 0.0, {"select_mode_OffroadModeOffroadMode", "level_select_OffroadGameplay3"}},
        {"ParkingMode", 7, "GamePlay", 0.0, {}},
        {"SomeNewMode", 0, "GamePlay", 5.0, {"level_select_Select_City_Level0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The rows share one test, so values handed over and events recorded by the previous row
        // have to go before the next comparison.
        handover::resetAll();
        eng::analytics::clear();
        openMenu();
        ASSERT_TRUE(call("SelectMode", c.mode));
        ASSERT_TRUE(call("SelectLevel", c.level));
        EXPECT_EQ(MenuManagerHandler::LevelIndex, c.level);
        EXPECT_EQ(handover::LevelIndex, c.level);
        EXPECT_EQ(handover::Modename, c.mode);
        EXPECT_TRUE(active("UI/Loading"));
        EXPECT_FALSE(active("UI/Levels"));
        // The call is only scheduled at this point. It must be checked before the frames below
        // run, since they carry it out or replace the scene.
        EXPECT_TRUE(menu().isInvoking("ShowRectanglAds"));
        EXPECT_EQ(eventNames(), c.events);
        if (c.delay > 0) {
            run(c.delay - 0.1);
            EXPECT_EQ(eng::engine().activeSceneName(), "MainMenu") << "the menu stays behind the loading panel";
            run(0.15);
        } else {
            // Even without a delay the scene changes during the next frame and not inside the
            // operation.
            eng::engine().frame(1.f / 60.f);
        }
        EXPECT_EQ(eng::engine().activeSceneName(), c.scene);
    }
}

TEST_F(Menu, ChaseLoadsAtTheModePickAndLotParkingOnlyShowsTheLoadingPanel) {
    openMenu();
    call("SelectMode", "LotParkingMode");
    EXPECT_EQ(handover::Modename, "LotParkingMode");
    EXPECT_TRUE(active("UI/Loading"));
    // Longer than the five-second wait of the slowest mode, so a load that was merely delayed
    // would have happened by now.
    run(6.0);
    EXPECT_EQ(eng::engine().activeSceneName(), "MainMenu");
    EXPECT_TRUE(eventNames().empty());

    call("SelectMode", "BusVsCops");
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(eng::engine().activeSceneName(), "BusVsCops");
    // The list holds one entry for both picks, so LotParkingMode has added none of its own.
    EXPECT_EQ(eventNames(), std::vector<std::string>{"select_mode_BusVsCopsBusVsCops"});
}

// The names are passed on letter for letter, with the capital of "Snow" kept, so the reader of the
// hand-over value has to expect the same spelling.
TEST_F(Menu, WeatherChoiceIsHandedOver) {
    openMenu();
    for (const char* w : {"raining", "Snow", "sunset", "sunny"}) {
        call("SelectWeather", w);
        EXPECT_EQ(handover::weathername, w);
    }
}

TEST_F(Menu, NextBusIsTheLowestOneNotOwned) {
    const struct {
        std::vector<int> owned;
        const char* next;
    } cases[] = {
        {{}, "G1"},
        {{1, 2, 3, 4}, "G5"},
        {{1, 2, 4, 5}, "G3"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "G11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        eng::prefs().deleteAll();
        for (int n : c.owned) eng::prefs().setInt(keys::key(keys::kOwnedBus, n), 1);
        openMenu();
        EXPECT_EQ(menu().nextbus, c.next);
        // Writes 1 under the key named by nextbus, which the menu worked out at its start from the
        // keys stored above.
        call("RewardGivenBus");
        EXPECT_EQ(eng::prefs().getInt(c.next), 1);
    }
}

TEST_F(Menu, WithEveryBusOwnedTheBusGiftWritesNothing) {
    for (int n = 1; n <= 11; ++n) eng::prefs().setInt(keys::key(keys::kOwnedBus, n), 1);
    // A key that is not 1 does not count as owned.
    eng::prefs().setInt(keys::key(keys::kOwnedBus, 6), 2);
    openMenu();
    EXPECT_EQ(menu().nextbus, "G6");
    eng::prefs().setInt(keys::key(keys::kOwnedBus, 6), 1);
    openMenu();
    EXPECT_EQ(menu().nextbus, "");
    // Comparing the number of entries shows that no new key was added, whatever name it might have
    // had.
    const size_t keysBefore = eng::prefs().entries().size();
    call("RewardGivenBus");
    EXPECT_EQ(eng::prefs().entries().size(), keysBefore);
    EXPECT_FALSE(eng::prefs().hasKey(""));
}

TEST_F(Menu, ProfileSetUpShowsUntilItIsDoneOnce) {
    openMenu();
    EXPECT_TRUE(active("UI/Setup/Profile"));
    call("SetProfileOpen");
    EXPECT_EQ(eng::prefs().getInt(keys::kProfileOpenFristTime), 1);

    for (int stored : {1, 2, -1}) {
        SCOPED_TRACE(stored);
        eng::prefs().setInt(keys::kProfileOpenFristTime, stored);  // any non-zero value counts as done
        // The stored value is read when the menu starts, so each round needs a newly loaded menu
        // to see its effect.
        openMenu();
        EXPECT_FALSE(active("UI/Setup/Privacy"));
        EXPECT_FALSE(active("UI/Setup/Profile"));
        EXPECT_TRUE(active("UI/Front/Profile"));
        EXPECT_TRUE(active("UI/Front/ToProfile"));
    }
}

// Each frame covers a share of the remaining way equal to its length in seconds. With frames of
// 0.1, x goes from 0 to 1, then to 1.9, and is about 9.5 when the three seconds end, so the camera
// comes to rest slightly before the point.
TEST_F(Menu, PlayGlidesTheCameraToTheGarageForThreeSeconds) {
    openMenu();
    call("PlayClick");
    EXPECT_FALSE(active("UI/Front"));
    EXPECT_TRUE(active("UI/Garage"));
    EXPECT_TRUE(menu().campos);
    eng::engine().frame(0.1f);
    // One frame moves the camera a frame time's share of the way.
    EXPECT_NEAR(obj("Camera")->transform.position().x, 1.f, 1e-4);
    const float yaw = obj("Camera")->transform.eulerAngles().y;
    // The same share of 90 degrees is about 9, and the range leaves room for the way the turn is
    // blended.
    EXPECT_GT(yaw, 5.f);
    EXPECT_LT(yaw, 15.f);
    // 2.9 seconds have passed after this run and 3.1 after the next, one on each side of the
    // limit.
    run(2.8, 0.1f);
    EXPECT_TRUE(menu().campos);
    run(0.2, 0.1f);
    EXPECT_FALSE(menu().campos);
    EXPECT_GT(obj("Camera")->transform.position().x, 9.f);
    const eng::Vec3 rest = obj("Camera")->transform.position();
    run(1.0, 0.1f);
    EXPECT_EQ(obj("Camera")->transform.position(), rest) << "the glide is over";
}

TEST_F(Menu, MenuStartsRunningAndUncoversAfterOneSecond) {
    // A scene left while the game was paused can leave the scale at 0. The menu has to set it back
    // to 1, or its timed steps would stand still.
    eng::time::setTimeScale(0.f);
    openMenu();
    EXPECT_EQ(eng::time::timeScale(), 1.f);
    EXPECT_TRUE(active("UI/FirstLoading"));
    // openMenu has already run one frame, so about 0.97 seconds have passed here. The next run
    // takes it past one second.
    run(0.95);
    EXPECT_TRUE(active("UI/FirstLoading"));
    run(0.1);
    EXPECT_FALSE(active("UI/FirstLoading"));
}

TEST_F(Menu, FailedAdShowsTheNoticeForThreeSeconds) {
    openMenu();
    call("ADFail");
    EXPECT_TRUE(active("UI/AdNotAvailable"));
    run(2.9);
    EXPECT_TRUE(active("UI/AdNotAvailable"));
    run(0.2);
    EXPECT_FALSE(active("UI/AdNotAvailable"));
    for (const char* op : {"ShowReward", "ShowRewardAD", "ShowRewardADBus"}) {
        // Each operation hides the panel, so it is shown again by hand to test the next one from
        // the same state.
        obj("UI/AdLoading")->setActive(true);
        call(op);
        EXPECT_FALSE(active("UI/AdLoading")) << op;
    }
}

TEST_F(Menu, LinksOpenTheirAddressesAndExitQuits) {
    openMenu();
    for (const char* op : {"PrivacyLink", "MoreGames", "RateUsClicked", "TruckPromotionLink"}) ASSERT_TRUE(call(op));
    EXPECT_EQ(eng::browser::opened(), (std::vector<std::string>{"https://example.com/privacy", "https://example.com/developer",
                                                                "https://example.com/rate", "https://example.com/truck"}));
    // The list must still hold four entries after this call, which means that the address was
    // dropped and not recorded.
    menu().moreGamesUrl = "file:///etc/passwd";
    call("MoreGames");
    EXPECT_EQ(eng::browser::opened().size(), 4u) << "only web addresses open";
    EXPECT_FALSE(eng::application::quitRequested());
    call("OnExitClick");
    EXPECT_TRUE(eng::application::quitRequested());
}

// Replaces the browser by a small script that writes down how many arguments it received and the
// first of them. The expected file has "1" on its first line and the full address on the second.
TEST_F(Menu, LinkWithShellCharactersReachesTheOpenerAsOneUnchangedArgument) {
    namespace fs = std::filesystem;
    const fs::path out = dir_.file("opened");
    const fs::path script = dir_.file("opener.sh");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    // In headless mode no opener is started, so it must be off for the script to run.
    eng::browser::setHeadless(false);
    eng::browser::setOpener(script.string());

    openMenu();
    // Holds spaces, quotes, a semicolon, a pipe and two forms of command substitution. If a shell
    // read this text, it would split it and run the touch command, which would leave a file named
    // "pwned" in the working folder.
    const std::string address = "https://example.com/policy?a=1;touch${IFS}pwned&b=$(id)|x `y` 'z'";
    menu().privacyPolicyUrl = address;
    call("PrivacyLink");
    // The opener runs as a separate process, so its output file can be read only after it has
    // ended.
    ASSERT_TRUE(eng::browser::waitForOpeners(std::chrono::seconds(10)));
    eng::browser::setOpener("");

    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + address + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Menu, WithoutTheAdManagerTheOffersAndAdCallsDoNothing) {
    openMenu();
    for (const char* op : {"EarnedReward", "LevelsReward", "ShowInterAd", "ShowRectanglAds", "showReactBanner",
                           "HideRectBanner", "ExitClick", "FreeBus"}) {
        // The operation must still be found and return normally; only its effect is missing when
        // there is no ad manager.
        EXPECT_TRUE(call(op)) << op;
    }
    call("ButtonEvent", "anything");
    // Gives delayed calls the time to run, so a reward or notice that came late would also be
    // noticed.
    run(5.0);
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 0);
    EXPECT_EQ(eng::prefs().getInt(keys::kCityLevel), 0);
    EXPECT_FALSE(active("UI/AdNotAvailable"));
}

TEST_F(Menu, WatchedOffersPayTheirRewardOnce) {
    withAdManager();
    eng::prefs().setInt(keys::kParkingLevel, 3);
    openMenu();
    call("EarnedReward");
    runUntilAdsQuiet();
    // One reward of 500, as set in the scene. A reward paid twice would give 1000.
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 500);
    EXPECT_EQ(text("UI/Front/Cash"), "500");

    MenuManagerHandler::Modename = "ParkingMode";
    call("LevelsReward");
    runUntilAdsQuiet();
    EXPECT_EQ(eng::prefs().getInt(keys::kParkingLevel), 4);
    expectGrid("Parking", 4, 5);
    // The level offer must raise only the level key. Cash still at 500 shows that the first
    // offer's reward was not repeated.
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 500);
    EXPECT_FALSE(active("UI/AdNotAvailable"));
}

TEST_F(Menu, AnOfferWithNoAdToShowShowsTheNoticeAndGrantsNothing) {
    // Has to be set before the manager is created, because the manager asks for its first ads
    // while withAdManager is running.
    eng::ads::settings().fill = false;
    withAdManager();
    openMenu();
    call("EarnedReward");
    runUntilAdsQuiet();
    EXPECT_TRUE(active("UI/AdNotAvailable"));
    MenuManagerHandler::Modename = "CityMode";
    call("LevelsReward");
    run(3.1);
    EXPECT_FALSE(active("UI/AdNotAvailable"));
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 0);
    EXPECT_EQ(eng::prefs().getInt(keys::kCityLevel), 0);
}

// Differs from the case without an available ad: with ads switched off the player gets no reward
// and no notice either.
TEST_F(Menu, WithAdsSwitchedOffTheOffersDoNothingAtAll) {
    withAdManager(false);
    openMenu();
    call("EarnedReward");
    call("LevelsReward");
    run(4.0);
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 0);
    EXPECT_FALSE(active("UI/AdNotAvailable"));
}

TEST_F(Menu, BannersAndInterstitialsOfTheMenu) {
    withAdManager();
    openMenu();
    run(1.0);
    EXPECT_TRUE(bannerShown(eng::ads::AdPosition::TopLeft));
    EXPECT_TRUE(bannerShown(eng::ads::AdPosition::TopRight));

    call("SelectWeather", "Snow");
    EXPECT_EQ(eng::ads::countCalls(eng::ads::AdKind::Interstitial, eng::ads::Call::Show), 1);
    // The first interstitial must be closed and the next one loaded, or the level pick below would
    // have nothing to show.
    runUntilAdsQuiet();

    call("SelectLevel", 1);
    // The count covers the whole test, so 2 means one more since the weather pick.
    EXPECT_EQ(eng::ads::countCalls(eng::ads::AdKind::Interstitial, eng::ads::Call::Show), 2) << "asked at the level pick";
    // The rectangle comes with a delay: it is not yet up after 2 seconds and has to be there after
    // 2.8.
    run(2.0);
    EXPECT_FALSE(bannerShown(eng::ads::AdPosition::BottomLeft));
    run(0.8);
    EXPECT_TRUE(bannerShown(eng::ads::AdPosition::BottomLeft)) << "the rectangle over the loading panel";
    call("HideRectBanner");
    EXPECT_FALSE(bannerShown(eng::ads::AdPosition::BottomLeft));
}

TEST_F(Menu, InstanceIsTheLiveMenuOnly) {
    openMenu();
    MenuManagerHandler* live = &menu();
    EXPECT_EQ(MenuManagerHandler::instance.get(), live);
    // Loading another scene destroys the menu. The instance must then test as empty, so that code
    // holding on to it does not reach a dead object.
    eng::engine().loadScene("GamePlay");
    eng::engine().frame(1.f / 60.f);
    EXPECT_FALSE(MenuManagerHandler::instance);
}

}  // namespace
