// The cabin on a small fixture level: fuel, the pump, the seat belt, the
// toggles, horns, the radio, the control schemes and the weather buttons.
#include "mission/game_manager.h"
#include "mission/weather_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/animator.h"
#include "state/handover.h"
#include "state/keys.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <fstream>

namespace {

// The smallest level the cabin needs. All ten level slots point to the same object and start
// position, so indexes 0 to 9 are valid and differ only in what the manager derives from the
// index. The wheel, dashboard and map lists have two entries each, to tell index 1 from the
// default 0. Objects marked inactive are those the tests expect to be switched on, and the
// animator of the fuel button starts disabled so that a running pulse must come from the manager.
constexpr const char* kCabinScene = R"({"scene": "GamePlay", "objects": [
  {"name": "GM", "components": [{"type": "GameManager",
     "Player": "Bus0", "Buses": ["Bus0"],
     "LevelsCity": ["L", "L", "L", "L", "L", "L", "L", "L", "L", "L"],
     "PlayerPos": ["Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start"],
     "FirstCheckpoint": ["Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start", "Start"],
     "rigDemo": "Rig", "LeftRight": "Canvas/LeftRight", "Tilt": "Canvas/Tilt", "Steering": "Canvas/Steering",
     "ControlBtn": "Canvas/ControlBtn",
     "steeringimg": "Canvas/SteeringImg", "dashboargSteering": "Canvas/DashSteering",
     "dashBoardSteeringlist": ["wheel0", "wheel1"], "dashBoardMainScreen": "Canvas/DashScreen",
     "dashBoardMainScreenlist": ["dash0", "dash1"], "mapShowOnDashBoardScreen": ["Canvas/Map0", "Canvas/Map1"],
     "SeatBeltImage": "Canvas/BeltNotice", "SeatBeltButton": "Canvas/BeltButton",
     "acOn": "Canvas/AcOn", "acOf": "Canvas/AcOf", "doorOn": "Canvas/DoorOn", "doorOf": "Canvas/DoorOf",
     "headLightOn": "Canvas/LightOn", "headLightOf": "Canvas/LightOf",
     "BusDoorSound": "Sounds/Door", "Horns": ["Sounds/Horn0", "Sounds/Horn1", "Sounds/Horn2"],
     "hornButtons": ["Canvas/Horn0", "Canvas/Horn1"],
     "hornAdl2": "Canvas/Horn2Locked", "hornOgl2": "Canvas/Horn2", "hornAdl3": "Canvas/Horn3Locked",
     "hornOgl3": "Canvas/Horn3", "LoadingPanel": "Canvas/Loading",
     "offRadioAllSound": "Radio", "Audio1": "Radio/S1", "Audio2": "Radio/S2", "Audio3": "Radio/S3",
     "FuelIcon": "Canvas/FuelIcon", "Fuelbtn": "Canvas/FuelBtn", "FuelPanel": "Canvas/FuelPanel",
     "Fuelbar": "Canvas/FuelPanel/Bar", "Fueltxt": "Canvas/FuelPanel/Text"}]},
  {"name": "Weather", "components": [{"type": "WeatherSystem", "Daylight": "Day", "SnowLight": "SnowLight",
     "snowParticles": "Snow", "Day": "sky_day", "snow": "sky_snow"}]},
  {"name": "Day"}, {"name": "SnowLight", "active": false}, {"name": "Snow", "active": false},
  {"name": "Rig", "components": [{"type": "MobileControlScheme"}]},
  {"name": "Bus0", "components": [{"type": "CarController"}], "children": [{"name": "Lights", "active": false}]},
  {"name": "Start"}, {"name": "L", "active": false},
  {"name": "Sounds", "children": [
     {"name": "Door", "components": [{"type": "AudioSource", "clip": "bus_door", "playOnAwake": false}]},
     {"name": "Horn0", "components": [{"type": "AudioSource", "clip": "horn0", "playOnAwake": false}]},
     {"name": "Horn1", "components": [{"type": "AudioSource", "clip": "horn1", "playOnAwake": false}]},
     {"name": "Horn2", "components": [{"type": "AudioSource", "clip": "horn2", "playOnAwake": false}]}]},
  {"name": "Radio", "children": [
     {"name": "S1", "active": false}, {"name": "S2", "active": false}, {"name": "S3", "active": false}]},
  {"name": "Canvas", "children": [
     {"name": "LeftRight", "children": [{"name": "Mark"}]},
     {"name": "Tilt", "children": [{"name": "Mark"}]},
     {"name": "Steering", "children": [{"name": "Mark"}]},
     {"name": "ControlBtn", "children": [{"name": "Icon"}, {"name": "Buttons"}, {"name": "Wheel"}]},
     {"name": "SteeringImg", "components": [{"type": "Image"}]},
     {"name": "DashSteering", "components": [{"type": "Image"}]},
     {"name": "DashScreen", "components": [{"type": "Image"}]},
     {"name": "Map0", "active": false}, {"name": "Map1", "active": false},
     {"name": "BeltNotice", "active": false}, {"name": "BeltButton"},
     {"name": "AcOn"}, {"name": "AcOf", "active": false},
     {"name": "DoorOn"}, {"name": "DoorOf", "active": false},
     {"name": "LightOn"}, {"name": "LightOf", "active": false},
     {"name": "Horn0", "components": [{"type": "Button"}]}, {"name": "Horn1", "components": [{"type": "Button"}]},
     {"name": "Horn2Locked"}, {"name": "Horn2", "active": false},
     {"name": "Horn3Locked"}, {"name": "Horn3", "active": false},
     {"name": "Loading", "active": false},
     {"name": "FuelIcon", "components": [{"type": "Image", "imageType": "filled", "fillAmount": 1}]},
     {"name": "FuelBtn", "components": [{"type": "Animator", "states": ["pulse"], "defaultState": "pulse",
                                         "enabled": false}]},
     {"name": "FuelPanel", "active": false, "children": [
        {"name": "Bar", "components": [{"type": "Image", "imageType": "filled", "fillAmount": 0}]},
        {"name": "Text", "components": [{"type": "Text"}]}]}]}]})";

class CabinTest : public test::GameFixture {
protected:
    CabinTest() : GameFixture("cabin") {}

    void SetUp() override {
        GameFixture::SetUp();
        // Registers the scene under the name that start() loads, with a build list that places it
        // after the splash and the menu.
        useContent({{"GamePlay", kCabinScene}}, {"Splash", "MainMenu", "GamePlay"});
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The time scale is global, and opening the fuel panel sets it to 0. A test that ends or
        // fails with the panel open would otherwise leave the next test's clock standing.
        eng::time::setTimeScale(1.f);
    }

    // Begins a new attempt. Mode and level must be in the handover before the scene loads, since
    // the manager reads them as it starts. Preferences carry over from one call to the next, which
    // the tests of cash and schemes use. The scene is rebuilt, so callers take the newly returned
    // manager and do not keep the one from before.
    GameManager* start(int level = 0, const std::string& mode = "CityMode") {
        handover::Modename = mode;
        handover::LevelIndex = level;
        loadScene(kCabinScene, "GamePlay");
        frames(1);
        return GameManager::Instance.get();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(1.f / 60.f);
    }
    // Adding 0.5 rounds to the nearest frame. 3.05 s is 183 frames, and a float product slightly
    // below that would otherwise be cut to 182. The count is of real frames: at time scale 0 they
    // still run, but game time stands.
    static void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }
    static int cash() { return eng::prefs().getInt(keys::kCash); }
    static eng::CarController* car() { return find("Bus0")->getComponent<eng::CarController>(); }
};

TEST_F(CabinTest, ThrottleEmptiesTheGaugeTo0Point2In160SecondsWhereItStaysAndTheButtonPulses) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    eng::Animator* pulse = find("Canvas/FuelBtn")->getComponent<eng::Animator>();
    car()->throttleInput = 1.f;
    seconds(150.f);
    // Full throttle uses 0.005 of the gauge per second: after 150 s, 1 - 0.75 = 0.25 is left,
    // still above the threshold of 0.2.
    EXPECT_NEAR(gm->FuelIcon->fillAmount(), 1.f - 0.005f * 150.f, 0.002f);
    EXPECT_FALSE(pulse->enabled()) << "no pulse above the threshold";
    // Without a stop the gauge would now be at 1 - 0.005 * 161 = 0.195. It holds at 0.2, which it
    // reached after 160 s.
    seconds(11.f);
    EXPECT_NEAR(gm->FuelIcon->fillAmount(), 0.2f, 0.001f);
    EXPECT_TRUE(pulse->enabled());
    // Summing many small steps ends near 0.2 but not exactly on it, so the value actually reached
    // is kept for the comparison.
    const float low = gm->FuelIcon->fillAmount();
    seconds(30.f);
    EXPECT_FLOAT_EQ(gm->FuelIcon->fillAmount(), low) << "the gauge never goes on below the threshold";

    // Without throttle nothing is used.
    car()->throttleInput = 0.f;
    // Raising the gauge above the threshold must also end the pulse and leave the button at its
    // normal size, not at whatever size the pulse had just given it.
    gm->FuelIcon->setFillAmount(0.9f);
    seconds(5.f);
    EXPECT_FLOAT_EQ(gm->FuelIcon->fillAmount(), 0.9f);
    EXPECT_FALSE(pulse->enabled());
    EXPECT_EQ(find("Canvas/FuelBtn")->transform.localScale(), eng::Vec3(1.f));
}

TEST_F(CabinTest, AFuelButtonWithoutItsAnimatorIsReportedOnceAndTheGaugeStillWorks) {
    std::string scene = kCabinScene;
    // Must match the text in kCabinScene character by character, including the line break and the
    // indentation. Whoever reformats the scene must change this copy too; the ASSERT below catches
    // a mismatch.
    const std::string animator = R"([{"type": "Animator", "states": ["pulse"], "defaultState": "pulse",
                                         "enabled": false}])";
    const size_t at = scene.find(animator);
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, animator.size(), "[]");
    // Replaces the content registered in SetUp, so that the changed scene is the one known under
    // this name.
    useContent({{"GamePlay", scene}}, {"Splash", "MainMenu", "GamePlay"});
    handover::Modename = "CityMode";
    loadScene(scene, "GamePlay");
    frames(1);
    GameManager* gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    // First below the threshold, where the pulse should start, then above it, where it should
    // stop. Both sides need the animator, yet over some 120 frames only one error may be logged.
    gm->FuelIcon->setFillAmount(0.1f);
    seconds(1.f);
    gm->FuelIcon->setFillAmount(0.9f);
    seconds(1.f);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "\"Canvas/FuelBtn\" has no animator"), 1);
    EXPECT_EQ(find("Canvas/FuelBtn")->transform.localScale(), eng::Vec3(1.f));
}

TEST_F(CabinTest, ThePumpTakes3500CashOrNothingAndTheBarClosesThePanel) {
    // The price is 3500: 3499 is one short and buys nothing, 3500 is just enough and leaves 0, and
    // 10000 leaves 6500.
    for (const int before : {3499, 3500, 10000}) {
        GameManager* gm = start();
        eng::prefs().setInt(keys::kCash, before);
        gm->FuelIcon->setFillAmount(0.2f);
        gm->FuelbtnClick();
        EXPECT_TRUE(active("Canvas/FuelPanel"));
        EXPECT_FLOAT_EQ(eng::time::timeScale(), 0.f) << "the game stands still while the panel is open";
        gm->PurchaseFuel();
        if (before < 3500) {
            EXPECT_EQ(cash(), before);
            EXPECT_FLOAT_EQ(gm->FuelIcon->fillAmount(), 0.2f);
            EXPECT_FLOAT_EQ(eng::time::timeScale(), 0.f);
            // 300 frames pass here with the clock at 0, and the refused purchase must not start
            // the closing of the panel.
            seconds(5.f);
            EXPECT_TRUE(active("Canvas/FuelPanel")) << "stays open until closed";
            // Closing by hand is the way out of a refused purchase, and it also sets the clock
            // going again.
            gm->FuelClose();
            EXPECT_FALSE(active("Canvas/FuelPanel"));
            EXPECT_FLOAT_EQ(eng::time::timeScale(), 1.f);
            continue;
        }
        EXPECT_EQ(cash(), before - 3500);
        EXPECT_FLOAT_EQ(gm->FuelIcon->fillAmount(), 1.f);
        EXPECT_FLOAT_EQ(eng::time::timeScale(), 1.f);
        EXPECT_TRUE(gm->fuelbuy);
        seconds(1.f);
        // The bar fills at about 0.6 per second, so it is full after roughly 1.67 s. The next
        // check, at 1.8 s, finds it at 1 with the purchase finished.
        EXPECT_NEAR(gm->Fuelbar->fillAmount(), 0.6f, 0.03f);
        seconds(0.8f);
        EXPECT_FLOAT_EQ(gm->Fuelbar->fillAmount(), 1.f);
        EXPECT_FALSE(gm->fuelbuy);
        EXPECT_EQ(gm->Fueltxt->text, "<size=35>100%</size>");
        EXPECT_TRUE(active("Canvas/FuelPanel"));
        // The panel closes about 1.67 + 1 = 2.67 s after the purchase. It was still open at 1.8 s,
        // and this run goes on to 2.85 s.
        seconds(1.05f);
        EXPECT_FALSE(active("Canvas/FuelPanel")) << "closes 1 s after the bar is full";
    }
}

TEST_F(CabinTest, ASecondRefillFindsTheBarFullAndClosesASecondLater) {
    GameManager* gm = start();
    // The first refill leaves the bar at 1, and nothing empties it before the second. RewardFuel
    // fills the tank without going through the purchase.
    gm->RewardFuel();
    seconds(2.f);
    gm->FuelbtnClick();
    gm->RewardFuel();
    // FuelbtnClick had stopped the clock; the reward has to start it again just as a purchase
    // does.
    EXPECT_FLOAT_EQ(eng::time::timeScale(), 1.f);
    // The bar has nothing left to fill, so two frames are enough to end the refill. Only the
    // closing delay of one second remains.
    frames(2);
    EXPECT_FALSE(gm->fuelbuy);
    seconds(1.05f);
    EXPECT_FALSE(active("Canvas/FuelPanel"));
}

TEST_F(CabinTest, TheSeatBeltPaysFiftyOncePerAttempt) {
    GameManager* gm = start();
    gm->SeatBelt();
    EXPECT_EQ(cash(), 50);
    EXPECT_TRUE(active("Canvas/BeltNotice"));
    EXPECT_FALSE(active("Canvas/BeltButton")) << "the button goes, so it cannot be pressed again";
    // The notice stays for 3 s; the extra 0.05 s are three frames of margin.
    seconds(3.05f);
    EXPECT_FALSE(active("Canvas/BeltNotice"));
    gm = start();  // the next attempt
    // The reloaded scene brings the button back, so the bonus can be earned again. Cash is a
    // preference and survives, hence 100 below and not 50.
    EXPECT_TRUE(active("Canvas/BeltButton"));
    gm->SeatBelt();
    EXPECT_EQ(cash(), 100);
}

TEST_F(CabinTest, TheSeatBeltBonusHoldsAtTheLargestCashAStoreCanCarry) {
    // A tampered or very long-played store: the bonus must not wrap the cash round to a debt.
    eng::prefs().setInt(keys::kCash, std::numeric_limits<int>::max() - 20);
    // The stored cash is 20 below the largest int, so adding 50 would go 30 past it. Signed
    // overflow is undefined in C++, so the sum has to be limited before it is formed; the result
    // stays at the maximum.
    start()->SeatBelt();
    EXPECT_EQ(cash(), std::numeric_limits<int>::max());
}

TEST_F(CabinTest, TogglesShowTheOffIconWhenOnWithTheDoorAndTheLights) {
    GameManager* gm = start();
    // Drops what was played while the scene started, so the last entry in the list must come from
    // the door.
    eng::audio::clearPlayed();
    gm->DoorOnOf();  // the first press opens
    EXPECT_TRUE(gm->doorisOn);
    // The icons name the next action rather than the state: with the door open the "Of" icon
    // shows, and the lights and the air conditioning follow the same rule.
    EXPECT_TRUE(active("Canvas/DoorOf"));
    EXPECT_FALSE(active("Canvas/DoorOn"));
    ASSERT_FALSE(eng::audio::played().empty());
    EXPECT_EQ(eng::audio::played().back().clip, "bus_door");
    gm->DoorOnOf();
    EXPECT_FALSE(active("Canvas/DoorOf"));
    EXPECT_TRUE(active("Canvas/DoorOn"));

    gm->HeadLightOnOf();
    // The light is found by its position under the bus, so a child inserted before it in the scene
    // would be switched instead.
    EXPECT_TRUE(active("Bus0/Lights")) << "child 0 of the bus is its light";
    EXPECT_TRUE(active("Canvas/LightOf"));
    gm->HeadLightOnOf();
    EXPECT_FALSE(active("Bus0/Lights"));
    gm->AcOnOf();
    EXPECT_TRUE(gm->acisOn);
    EXPECT_TRUE(active("Canvas/AcOf"));
    EXPECT_FALSE(active("Canvas/AcOn"));
}

TEST_F(CabinTest, HornsPlayWhileHeldAndLockFor3Point2Seconds) {
    GameManager* gm = start();
    // The argument is an index into Horns, which has three sources, while the lock works on the
    // two entries of hornButtons.
    gm->HornPlay(1);
    EXPECT_TRUE(gm->Horns[1]->isPlaying());
    gm->HornStop(1);
    EXPECT_FALSE(gm->Horns[1]->isPlaying());
    gm->HornDisable();
    EXPECT_FALSE(gm->hornButtons[0]->interactable);
    // The checks at 3.1 s and 3.25 s enclose the lock time of 3.2 s: still locked at the first,
    // free at the second.
    seconds(3.1f);
    EXPECT_FALSE(gm->hornButtons[1]->interactable);
    seconds(0.15f);
    EXPECT_TRUE(gm->hornButtons[0]->interactable);
    EXPECT_TRUE(gm->hornButtons[1]->interactable);
}

TEST_F(CabinTest, AdUnlockedHornsAndAnUnknownHornStillRemoveTheLoadingCover) {
    const struct {
        int button;
        const char* unlocked;  // "" for none
    } cases[] = {{0, "Canvas/Horn2"}, {1, "Canvas/Horn3"}, {2, ""}};
    // Button numbers and horn names are two apart: 0 unlocks Horn2 and 1 unlocks Horn3. 2 has no
    // horn, so it must log the warning and unlock nothing, but it still has to remove the cover,
    // or the player would be left behind it.
    for (const auto& c : cases) {
        GameManager* gm = start();
        // Cleared on each pass so that the count covers this button alone.
        eng::log::clearMemory();
        gm->HornButton = c.button;
        gm->HornChangeGamePlay();
        EXPECT_TRUE(active("Canvas/Loading"));
        seconds(3.05f);
        EXPECT_FALSE(active("Canvas/Loading")) << c.button;
        EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "Invalid HornButton value"), *c.unlocked ? 0 : 1);
        if (*c.unlocked) {
            EXPECT_TRUE(active(c.unlocked));
            EXPECT_FALSE(active(std::string(c.unlocked) + "Locked"));
        } else {
            EXPECT_FALSE(active("Canvas/Horn2"));
            EXPECT_FALSE(active("Canvas/Horn3"));
        }
    }
}

TEST_F(CabinTest, TheRadioStartsOnTheLevelsStationAndCyclesFromTheSecond) {
    // The listed levels follow the remainder of the index divided by 3: 9 % 3 = 0 gives S1, 7 % 3
    // = 1 gives S2 and 8 % 3 = 2 gives S3.
    const struct {
        int level;
        const char* station;
    } starts[] = {{0, "Radio/S1"}, {3, "Radio/S1"}, {9, "Radio/S1"}, {1, "Radio/S2"},
                  {7, "Radio/S2"}, {2, "Radio/S3"}, {5, "Radio/S3"}, {8, "Radio/S3"}};
    for (const auto& s : starts) {
        start(s.level);
        // Checks all three stations, so a station left on beside the right one fails as well.
        for (const char* st : {"Radio/S1", "Radio/S2", "Radio/S3"}) {
            EXPECT_EQ(active(st), std::string(st) == s.station) << "level " << s.level << " " << st;
        }
    }
    // Level 2 starts on S3, yet the first press goes to S2. The cycle keeps a position of its own
    // that does not depend on the station of the level.
    GameManager* gm = start(2);
    const char* cycle[] = {"Radio/S2", "Radio/S3", "Radio/S1", "Radio/S2", "Radio/S3"};
    for (const char* want : cycle) {
        gm->RadioPlay();
        for (const char* st : {"Radio/S1", "Radio/S2", "Radio/S3"}) {
            EXPECT_EQ(active(st), std::string(st) == want) << want;
        }
    }
    // Off and on must come back to the station last chosen, S3, and not to the beginning of the
    // cycle.
    gm->RadioOff();
    EXPECT_FALSE(active("Radio/S3"));
    gm->RadioOn();
    EXPECT_TRUE(active("Radio/S3"));
}

TEST_F(CabinTest, TheStoredSchemeSelectsTheMarkAndTheToggleSwitchesBetweenButtonsAndWheel) {
    // The stored number and the vehicle package's number differ for two schemes: the wheel is
    // stored as 1 but is 2 in the package, and tilt is stored as 2 but is 1 there. Only the
    // buttons are 0 in both. Mixing the two numberings would swap wheel and tilt.
    const struct {
        int stored;
        int scheme;
        const char* mark;
    } cases[] = {{0, 0, "Canvas/LeftRight/Mark"}, {1, 2, "Canvas/Steering/Mark"}, {2, 1, "Canvas/Tilt/Mark"}};
    for (const auto& c : cases) {
        eng::prefs().setInt(keys::kMobileController, c.stored);
        start();
        EXPECT_EQ(eng::VehiclePackage::mobileControlScheme, c.scheme) << c.stored;
        for (const char* m : {"Canvas/LeftRight/Mark", "Canvas/Tilt/Mark", "Canvas/Steering/Mark"}) {
            EXPECT_EQ(active(m), std::string(m) == c.mark) << c.stored << " " << m;
        }
    }
    // Stored 2 (tilt): the toggle goes to the buttons and stores 0, then to the wheel and stores 1.
    GameManager* gm = GameManager::Instance.get();
    gm->Controls();
    EXPECT_EQ(eng::VehiclePackage::mobileControlScheme, 0);
    EXPECT_EQ(eng::prefs().getInt(keys::kMobileController), 0);
    EXPECT_TRUE(active("Canvas/ControlBtn/Buttons"));
    EXPECT_FALSE(active("Canvas/ControlBtn/Wheel"));
    // From here on the toggle alternates between buttons and wheel. Tilt is left at the first
    // press and is not reached again by pressing.
    gm->Controls();
    EXPECT_EQ(eng::VehiclePackage::mobileControlScheme, 2);
    EXPECT_EQ(eng::prefs().getInt(keys::kMobileController), 1);
    EXPECT_FALSE(active("Canvas/ControlBtn/Buttons"));
    EXPECT_TRUE(active("Canvas/ControlBtn/Wheel"));
    // The marks of the settings are checked only after this call, which sets them from the scheme
    // now in use.
    gm->ControlSettings();
    EXPECT_TRUE(active("Canvas/Steering/Mark"));
    EXPECT_FALSE(active("Canvas/Tilt/Mark"));
}

TEST_F(CabinTest, PicturesFollowTheSavedSteeringWheelAndDashboard) {
    // Stored before the start, because the manager chooses the pictures as it starts. The value is
    // an index into the picture lists, so 1 takes the second entry, and the dashboard's index also
    // selects the map.
    eng::prefs().setInt(keys::kSteering, 1);
    eng::prefs().setInt(keys::kDashBoard, 1);
    GameManager* gm = start();
    EXPECT_EQ(gm->steeringimg->sprite->name, "wheel1");
    EXPECT_EQ(gm->dashboargSteering->sprite->name, "wheel1");
    EXPECT_EQ(gm->dashBoardMainScreen->sprite->name, "dash1");
    EXPECT_TRUE(active("Canvas/Map1"));
    EXPECT_FALSE(active("Canvas/Map0"));
}

TEST_F(CabinTest, WeatherButtonsChangeTheWeatherAfterTheCoverAndKeepTheChosenOne) {
    // The weather comes from the handover and must be set before the scene loads; start() does not
    // touch it.
    handover::weathername = "Snow";
    GameManager* gm = start();
    EXPECT_TRUE(active("SnowLight"));
    EXPECT_TRUE(active("Snow"));
    // The button number is set first and read by the change itself, as with HornButton. 0 stands
    // for the day weather.
    gm->WeatherButton = 0;
    gm->WeatherChangeGamePlay();
    EXPECT_TRUE(active("Canvas/Loading"));
    // The cover goes after 3 s, and by then the snow light and the particles must be off and the
    // daylight on.
    seconds(3.05f);
    EXPECT_FALSE(active("Canvas/Loading"));
    EXPECT_FALSE(active("SnowLight"));
    EXPECT_FALSE(active("Snow"));
    EXPECT_TRUE(active("Day"));
    EXPECT_EQ(handover::weathername, "Snow") << "the chosen weather is not changed";
    eng::log::clearMemory();
    // 7 matches no weather, so the call logs a single warning. The log was cleared just before so
    // that earlier messages do not count.
    gm->SetWeather(7);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "Invalid WeatherButton value"), 1);
}

}  // namespace
