// The bus garage: browsing, the rating bars, buying with cash, the per-bus and
// the unlock-every-bus rewarded offers, leaving, the showroom's lights, doors
// and camera, and the developer keys.
#include "frontend/bus_selection_handler.h"
#include "frontend_fixture.h"
#include "platform/ui/animator.h"
#include "platform/media/input.h"
#include "platform/media/render.h"
#include "platform/physics/vehicle.h"
#include "state/keys.h"

#include <string>

namespace {

using eng::SceneObject;

// Buses are numbered 0 to 11. The lists in the scene below hold one entry per bus, except for the
// prices, which begin at bus 1.
constexpr int kBuses = 12;

// Builds a JSON array of strings by putting each number in place of the first '#':
// list("Points/P#", 2) gives ["Points/P0", "Points/P1"]. The pattern must contain a '#', because
// replace throws when find has found nothing.
std::string list(const std::string& pattern, int count, int from = 0) {
    std::string s = "[";
    for (int n = from; n < count; ++n) {
        std::string p = pattern;
        p.replace(p.find('#'), 1, std::to_string(n));
        s += std::string(n > from ? ", " : "") + "\"" + p + "\"";
    }
    return s + "]";
}

// Builds a JSON array of evenly spaced numbers: numbers(3, 0.3f, 0.05f) gives 0.30, 0.35 and 0.40,
// written with six decimals. The tests work out the expected bar values with the same first value
// and step, so both places have to change together.
std::string numbers(int count, float first, float stepBy) {
    std::string s = "[";
    for (int n = 0; n < count; ++n) s += std::string(n ? ", " : "") + std::to_string(first + stepBy * static_cast<float>(n));
    return s + "]";
}

// Writes the whole garage scene as text. The paths in the handler's lists must match the object
// names further down, and the tests look objects up by the same paths.
std::string garageJson() {
    std::string buses, buttons, points;
    for (int n = 0; n < kBuses; ++n) {
        const std::string i = std::to_string(n);
        // Each bus stands 10 units along x from the one before and starts hidden, so a bus that is
        // visible later was switched on by the handler.
        buses += std::string(n ? "," : "") + R"({"name": "Bus)" + i + R"(", "active": false, "position": [)" +
                 std::to_string(n * 10) + R"(, 0, 0], "components": [{"type": "CarController"}], "children": [
            {"name": "Door", "components": [{"type": "Animator", "states": ["DoorOpen", "DoorClose"]}]},
            {"name": "Spot", "active": false}, {"name": "Indicator", "active": false}]})";
        // The order of these children counts, since the tests read them by index: 0 is the
        // highlight, 2 the owned mark and 3 the lock.
        buttons += std::string(n ? "," : "") + R"({"name": "B)" + i + R"(", "children": [
            {"name": "Highlight", "active": false}, {"name": "Frame"}, {"name": "Owned", "active": false},
            {"name": "Lock"}]})";
        // Each bus gets two camera points, P in front of it at height 1 and Q on the other side at
        // height 3, turned by 180 degrees. For bus 1 they lie at (10, 1, -6) and (10, 3, 6).
        points += std::string(n ? "," : "") + R"({"name": "P)" + i + R"(", "position": [)" + std::to_string(n * 10) +
                  R"(, 1, -6]}, {"name": "Q)" + i + R"(", "position": [)" + std::to_string(n * 10) +
                  R"(, 3, 6], "rotation": [0, 180, 0]})";
    }
    // Prices: bus n costs n * 1000 (element n - 1); ratings rise by bus.
    std::string prices = "[";
    // Starts at 1, so the list has eleven entries and bus 0 has no price at all.
    for (int n = 1; n < kBuses; ++n) prices += std::string(n > 1 ? ", " : "") + std::to_string(n * 1000);
    prices += "]";
    std::string colors = "[";
    // The red part differs for each bus, n / 12, which lets a test tell from a particle system's
    // colour which bus was shown last: bus 5 gives about 0.4167.
    for (int n = 0; n < kBuses; ++n) colors += std::string(n ? ", " : "") + "[" + std::to_string(n / 12.0) + ", 0.5, 0.2, 1]";
    colors += "]";
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Garage", "components": [{"type": "BusSelectionHandler",
            "Trucks": )" + list("Showroom/Bus#", kBuses) + R"(, "Buttons": )" + list("UI/Buttons/B#", kBuses) + R"(,
            "camPositions": )" + list("Points/P#", kBuses) + R"(, "camPSet": )" + list("Points/Q#", kBuses) + R"(,
            "busPointLights": )" + list("Showroom/Bus#/Spot", kBuses) + R"(,
            "busDoor": )" + list("Showroom/Bus#/Door", kBuses) + R"(,
            "BusIndicateLight": )" + list("Showroom/Bus#/Indicator", kBuses) + R"(,
            "CarPrice": )" + prices + R"(,
            "speedvalue": )" + numbers(kBuses, 0.3f, 0.05f) + R"(, "accelvalue": )" + numbers(kBuses, 0.2f, 0.06f) + R"(,
            "handlingvalue": )" + numbers(kBuses, 0.9f, -0.05f) + R"(, "comfortvalue": )" + numbers(kBuses, 0.1f, 0.07f) + R"(,
            "speed": "UI/Bars/Speed", "accel": "UI/Bars/Accel", "handling": "UI/Bars/Handling", "comfort": "UI/Bars/Comfort",
            "particlcolors": )" + colors + R"(, "SpawnParicle": "Burst",
            "BuyBtn": "UI/Buy", "LockImage": "UI/Lock", "SelectBtn": "UI/Select", "unlockcarbtn": "UI/UnlockOne",
            "UnlockAllCarsBtn": "UI/UnlockAll", "VideoAdCounter": "UI/AdCounter", "TruckPriceTxt": "UI/Price",
            "Totalcash": "UI/Cash", "truckPurchased": "UI/Purchased", "Insufficientcash": "UI/NoCash",
            "nextButton": "UI/Next", "previousButton": "UI/Previous",
            "BusSelectionHandlerPanel": "UI", "MainPanel": "Front", "modepanel": "Modes", "LoadingPanel": "UI/Loading",
            "vehicleCam": "Camera"}]},
        {"name": "Camera", "components": [{"type": "OrbitCamera", "target": "CameraTarget", "distance": 8}]},
        {"name": "CameraTarget"},
        {"name": "Burst", "components": [{"type": "ParticleSystem", "playOnAwake": false, "looping": false}], "children": [
            {"name": "A", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "B", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "C", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "D", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "E", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
        {"name": "Showroom", "children": [)" + buses + R"(]},
        {"name": "Points", "children": [)" + points + R"(]},
        {"name": "Front", "active": false},
        {"name": "Modes", "active": false},
        {"name": "UI", "children": [
            {"name": "Buttons", "children": [)" + buttons + R"(]},
            {"name": "Bars", "children": [
                {"name": "Speed", "components": [{"type": "Image", "imageType": "filled"}]},
                {"name": "Accel", "components": [{"type": "Image", "imageType": "filled"}]},
                {"name": "Handling", "components": [{"type": "Image", "imageType": "filled"}]},
                {"name": "Comfort", "components": [{"type": "Image", "imageType": "filled"}]}]},
            {"name": "Buy", "active": true}, {"name": "Lock", "active": true}, {"name": "Select", "active": false},
            {"name": "UnlockOne", "active": true}, {"name": "UnlockAll"},
            {"name": "AdCounter", "components": [{"type": "Text"}]},
            {"name": "Price", "components": [{"type": "Text", "text": "?"}]},
            {"name": "Cash", "components": [{"type": "Text"}]},
            {"name": "Purchased", "active": false}, {"name": "NoCash", "active": false},
            {"name": "Next"}, {"name": "Previous"}, {"name": "Loading", "active": false}]}]})";
}

// Runs the garage handler in the scene from garageJson. Tests store their keys before openGarage,
// call operations by name, and then read the result from the store, from the statics and from the
// objects on screen.
class Garage : public test::FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        eng::engine().setBuildList({"Splash", "MainMenu", "GamePlay"});
        // The switch is static and would carry over into the next test, so it is cleared both
        // before and after each one.
        BusSelectionHandler::developerKeys = false;
    }
    void TearDown() override {
        BusSelectionHandler::developerKeys = false;
        FrontendTest::TearDown();
    }

    // Loads a new garage over whatever scene is active, so a test can call it once per table row.
    // The extra frame gives the handler its first update before anything is checked.
    void openGarage() {
        loadScene(garageJson());
        eng::engine().frame(1.f / 60.f);
    }

    // Needs openGarage first, because the looked-up object and component are dereferenced without
    // a null check.
    BusSelectionHandler& garage() { return *obj("Garage")->getComponent<BusSelectionHandler>(); }
    bool call(const std::string& op, const eng::Value& arg = {}) { return eng::callOperation(garage(), op, arg); }
    int pref(std::string_view key) { return eng::prefs().getInt(key); }
    std::string bus(int n) { return "Showroom/Bus" + std::to_string(n); }
    // This and the next helper are not opposites: when only some of the four objects have
    // switched, both return false. Tests therefore ask the one they expect for true and do not
    // negate the other.
    bool busOwnedOnScreen() { return active("UI/Select") && !active("UI/Buy") && !active("UI/Lock") && !active("UI/UnlockOne"); }
    bool busLockedOnScreen() { return !active("UI/Select") && active("UI/Buy") && active("UI/Lock") && active("UI/UnlockOne"); }
    float bar(const std::string& name) { return obj("UI/Bars/" + name)->getComponent<eng::Image>()->fillAmount(); }
};

TEST_F(Garage, StartShowsTheChosenBusOwnedWithItsBarsAndNoPrice) {
    // Set before the scene loads, because the handler takes the bus to show from this static at
    // its start. No owned key is stored for bus 2, and the screen still shows it as owned.
    BusSelectionHandler::CheckTruck = 2;
    openGarage();
    EXPECT_TRUE(active(bus(2)));
    EXPECT_FALSE(active(bus(0)));
    EXPECT_TRUE(active("UI/Select"));
    EXPECT_FALSE(active("UI/Buy"));
    EXPECT_FALSE(active("UI/UnlockOne"));
    // The label starts as "?" in the scene, so an empty text shows that the handler cleared it.
    EXPECT_EQ(text("UI/Price"), "");
    EXPECT_FLOAT_EQ(bar("Comfort"), 0.1f + 0.07f * 2);
    // The garage lights up the shown bus when it is enabled.
    EXPECT_TRUE(active(bus(2) + "/Spot"));
    EXPECT_TRUE(active(bus(2) + "/Indicator"));
    EXPECT_EQ(obj(bus(2) + "/Door")->getComponent<eng::Animator>()->currentState(), "DoorOpen");
    EXPECT_EQ(obj(bus(2))->getComponent<eng::CarController>()->indicatorMode, 3);
}

TEST_F(Garage, BrowseArrowsCoverBusesZeroToThree) {
    const struct {
        int bus;
        bool next, previous;
    } cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {3, false, true}};
    // One loaded garage serves all rows. Writing CheckTruck directly and running a single frame is
    // enough, since the arrows are brought into line with it during the frame.
    openGarage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus);
        BusSelectionHandler::CheckTruck = c.bus;
        eng::engine().frame(1.f / 60.f);
        EXPECT_EQ(active("UI/Next"), c.next);
        EXPECT_EQ(active("UI/Previous"), c.previous);
    }
}

TEST_F(Garage, SelectTruckShowsOnlyThatBusWithAllFourBarsAndItsMarks) {
    // Bus 4 is owned through its stored key, bus 5 is not owned, and bus 0 counts as owned without
    // a key. The loop below visits one of each kind.
    eng::prefs().setInt(keys::key(keys::kOwnedBus, 4), 1);
    openGarage();
    for (int a : {5, 4, 0}) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(call("SelectTruck", a));
        EXPECT_EQ(BusSelectionHandler::CheckTruck, a);
        // Checks all twelve buses after every pick, so a bus left visible from the previous round,
        // such as 5 after picking 4, is caught.
        for (int n = 0; n < kBuses; ++n) EXPECT_EQ(active(bus(n)), n == a) << n;
        EXPECT_FLOAT_EQ(bar("Speed"), 0.3f + 0.05f * static_cast<float>(a));
        EXPECT_FLOAT_EQ(bar("Accel"), 0.2f + 0.06f * static_cast<float>(a));
        EXPECT_FLOAT_EQ(bar("Handling"), 0.9f - 0.05f * static_cast<float>(a));
        EXPECT_FLOAT_EQ(bar("Comfort"), 0.1f + 0.07f * static_cast<float>(a));
        for (int n = 0; n < kBuses; ++n) {
            EXPECT_EQ(obj("UI/Buttons/B" + std::to_string(n))->child(0)->activeSelf(), n == a) << "highlight " << n;
        }
        SceneObject* button = obj("UI/Buttons/B" + std::to_string(a));
        // The lock starts visible in the scene. It must be gone for bus 4, which has a key, and
        // for bus 0, which has none, and stay for bus 5.
        EXPECT_EQ(button->child(3)->activeSelf(), a == 5) << "lock mark";
        if (a != 4) {
            EXPECT_EQ(button->child(2)->activeSelf(), a == 0) << "owned mark";
        }
        EXPECT_TRUE(obj("Burst")->getComponent<eng::ParticleSystem>()->isPlaying());
        // D is the fourth child and takes the bus colour, while E, the fifth, keeps its white
        // start. The tolerance covers the six decimals with which the colours were written into
        // the scene.
        EXPECT_NEAR(obj("Burst/D")->getComponent<eng::ParticleSystem>()->startColor.r, a / 12.0, 1e-5);
        EXPECT_NEAR(obj("Burst/E")->getComponent<eng::ParticleSystem>()->startColor.r, 1.0, 1e-5) << "only four take it";
    }
    EXPECT_TRUE(busOwnedOnScreen());
    EXPECT_EQ(text("UI/Price"), "") << "bus 0 shows no price";
}

TEST_F(Garage, ShowingABusNotOwnedOffersItForItsPrice) {
    openGarage();
    // Bus 7 reads the seventh price, element 6, which is 7000.
    call("SelectTruck", 7);
    EXPECT_TRUE(busLockedOnScreen());
    EXPECT_EQ(text("UI/Price"), "7000");
}

TEST_F(Garage, BuyingWithCash) {
    const struct {
        const char* what;
        int cash;
        bool bought;
        int cashAfter;
    } cases[] = {
        {"exactly the price", 3000, true, 0},
        {"more than the price", 3500, true, 500},
        {"one short", 2999, false, 2999},
        {"in debt", -20, false, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ownership and counters from the previous row would otherwise make bus 3 owned before the
        // purchase is tried.
        eng::prefs().deleteAll();
        eng::prefs().setInt(keys::kCash, c.cash);
        openGarage();
        call("SelectTruck", 3);
        ASSERT_TRUE(busLockedOnScreen());
        call("BuyCar");
        EXPECT_EQ(pref(keys::kCash), c.cashAfter);
        EXPECT_EQ(pref("G3"), c.bought ? 1 : 0);
        EXPECT_EQ(pref(keys::kCarCounter), c.bought ? 1 : 0);
        EXPECT_EQ(pref(keys::kMarrier), c.bought ? 1 : 0);
        EXPECT_EQ(active("UI/Purchased"), c.bought);
        EXPECT_EQ(active("UI/NoCash"), !c.bought);
        EXPECT_EQ(c.bought ? busOwnedOnScreen() : busLockedOnScreen(), true);
        EXPECT_EQ(text("UI/Cash"), std::to_string(c.cashAfter));
        // Bought, its price and its selector's padlock go at once; not bought, both stay.
        EXPECT_EQ(text("UI/Price"), c.bought ? "" : "3000");
        EXPECT_EQ(obj("UI/Buttons/B3")->child(3)->activeSelf(), !c.bought);
        // Showing another bus and coming back makes SelectTruck fill in the price label anew, so
        // the check covers the stored ownership and not just what BuyCar left on screen.
        call("SelectTruck", 4);
        call("SelectTruck", 3);
        EXPECT_EQ(text("UI/Price"), c.bought ? "" : "3000") << "shown again";
    }
}

// The label reads as ads watched over ads needed. Bus 8 shows "1/2" after the first reward and is
// still locked, then "2/2" after the second, when it becomes owned.
TEST_F(Garage, RewardedUnlockNeedsOneAdBelowBusEightAndTwoFromIt) {
    const struct {
        int bus;
        std::vector<std::string> counters;  // shown after each ad
        int adsToOwn;
    } cases[] = {
        {2, {"1/1"}, 1},
        {7, {"1/1"}, 1},
        {8, {"1/2", "2/2"}, 2},
        {9, {"1/2", "2/2"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus);
        eng::prefs().deleteAll();
        // With no cash every bus in the table is out of reach, so ownership can come only from the
        // reward.
        eng::prefs().setInt(keys::kCash, 0);
        openGarage();
        call("SelectTruck", c.bus);
        for (size_t ad = 0; ad < c.counters.size(); ++ad) {
            // The index starts at 0, so one is added before comparing: for bus 9 the first round
            // gives 1 against 2 and expects a locked bus, the second gives 2 and expects an owned
            // one.
            const bool last = static_cast<int>(ad) + 1 == c.adsToOwn;
            call("RewardGiven");
            EXPECT_EQ(text("UI/AdCounter"), c.counters[ad]);
            EXPECT_EQ(pref(keys::key(keys::kOwnedBus, c.bus)), last ? 1 : 0) << "after ad " << ad + 1;
            EXPECT_EQ(last ? busOwnedOnScreen() : busLockedOnScreen(), true);
        }
        EXPECT_EQ(pref(keys::kCash), 0) << "no cash taken";
        EXPECT_FALSE(active("UI/NoCash"));
        EXPECT_EQ(pref(keys::kCarCounter), 1);
        EXPECT_FALSE(garage().video) << "the reward pays for one purchase only";
    }
}

TEST_F(Garage, AnAdCountPastItsTargetUnlocksNothing) {
    eng::prefs().setInt("UnlockBus9", 2);  // say, from a bus given away another way and sold back
    openGarage();
    call("SelectTruck", 9);
    // The stored count goes from 2 to 3 against a target of 2. The unlock belongs to the moment
    // the count equals the target, so a count already beyond it grants nothing.
    call("RewardGiven");
    EXPECT_EQ(text("UI/AdCounter"), "3/2");
    EXPECT_EQ(pref("G9"), 0);
}

TEST_F(Garage, AfterAnAdUnlockTheNextBusCostsItsFullPrice) {
    eng::prefs().setInt(keys::kCash, 5000);
    openGarage();
    call("SelectTruck", 2);
    call("RewardGiven");
    ASSERT_EQ(pref("G2"), 1);
    EXPECT_EQ(pref(keys::kCash), 5000);
    call("SelectTruck", 4);
    // Bus 4 costs 4000, so 5000 falls to 1000. Had the free purchase from the ad still been in
    // force, the cash would have stayed at 5000.
    call("BuyCar");
    EXPECT_EQ(pref("G4"), 1);
    EXPECT_EQ(pref(keys::kCash), 1000);
    // The counter rises for the bus from the ad as well as for the one paid in cash.
    EXPECT_EQ(pref(keys::kCarCounter), 2);
}

TEST_F(Garage, FifthUnlockEveryBusRewardMakesEveryBusOwned) {
    openGarage();
    // Bus 6 is on screen and not owned, so the fifth reward has to change the visible buttons at
    // once, without another pick.
    call("SelectTruck", 6);
    for (int ad = 1; ad <= 4; ++ad) {
        call("RewardUnlockingCars");
        EXPECT_EQ(text("UI/AdCounter"), std::to_string(ad) + "/5");
        EXPECT_EQ(pref(keys::kAllTrucks), 0);
        EXPECT_TRUE(active("UI/UnlockAll"));
    }
    call("RewardUnlockingCars");
    EXPECT_EQ(text("UI/AdCounter"), "5/5");
    EXPECT_EQ(pref(keys::kAllTrucks), 1);
    EXPECT_FALSE(active("UI/UnlockAll"));
    EXPECT_FALSE(active("UI/Buy"));
    EXPECT_FALSE(active("UI/UnlockOne"));
    EXPECT_EQ(pref("G6"), 0) << "no bus key is written";
    for (int a = 1; a < kBuses; ++a) {
        call("SelectTruck", a);
        EXPECT_TRUE(busOwnedOnScreen()) << a;
    }
    // Sets the start for browsing without SelectTruck, so that three steps of Next reach buses 1,
    // 2 and 3 and show that this path respects the full unlock too.
    BusSelectionHandler::CheckTruck = 0;
    for (int n = 1; n <= 3; ++n) {
        call("Next");
        EXPECT_TRUE(busOwnedOnScreen()) << n;
    }
    // The count is not held at its target: another reward after the fifth moves the label on to
    // "6/5".
    call("RewardUnlockingCars");
    EXPECT_EQ(text("UI/AdCounter"), "6/5");
}

TEST_F(Garage, NextAndPreviousMoveTheLightsDoorsAndCameraTarget) {
    openGarage();
    // Starts from a known state in which only bus 0 is visible, whatever bus the static held
    // before.
    call("SelectTruck", 0);
    call("Next");
    EXPECT_EQ(BusSelectionHandler::CheckTruck, 1);
    EXPECT_TRUE(active(bus(1))) << "the bus browsed to shows, though SelectTruck hid it";
    EXPECT_FALSE(active(bus(0))) << "alone";
    EXPECT_FALSE(active(bus(0) + "/Spot"));
    EXPECT_FALSE(active(bus(0) + "/Indicator"));
    EXPECT_EQ(obj(bus(0) + "/Door")->getComponent<eng::Animator>()->currentState(), "DoorClose");
    EXPECT_TRUE(active(bus(1) + "/Spot"));
    EXPECT_TRUE(active(bus(1) + "/Indicator"));
    EXPECT_EQ(obj(bus(1) + "/Door")->getComponent<eng::Animator>()->currentState(), "DoorOpen");
    EXPECT_EQ(obj(bus(1))->getComponent<eng::CarController>()->indicatorMode, 3);
    EXPECT_EQ(text("UI/AdCounter"), "0/1");
    // The target travels 10 units along x between neighbouring buses. Half a second in, it must
    // have left the first point and not yet reached the second.
    run(0.5);
    const eng::Vec3 halfway = obj("CameraTarget")->transform.position();
    EXPECT_GT(halfway.x, 0.5f);
    EXPECT_LT(halfway.x, 9.5f) << "the target glides over a second";
    // Brings the total to 1.1 seconds, just past the one-second glide, so the target must rest on
    // point P1.
    run(0.6);
    EXPECT_NEAR(glm::length(obj("CameraTarget")->transform.position() - eng::Vec3(10, 1, -6)), 0.f, 1e-3f);

    call("Previous");
    EXPECT_EQ(BusSelectionHandler::CheckTruck, 0);
    EXPECT_EQ(obj(bus(1) + "/Door")->getComponent<eng::Animator>()->currentState(), "DoorClose");
    EXPECT_TRUE(active(bus(0) + "/Spot"));
    EXPECT_FALSE(active(bus(1) + "/Spot"));
    EXPECT_FALSE(active("UI/Previous"));
    run(1.1);
    EXPECT_NEAR(glm::length(obj("CameraTarget")->transform.position() - eng::Vec3(0, 1, -6)), 0.f, 1e-3f);

    // Leaving switches off the lights of every bus, including bus 0, whose spot was on until now.
    call("backToMain");
    for (int n = 0; n < kBuses; ++n) {
        EXPECT_FALSE(active(bus(n) + "/Spot"));
        EXPECT_FALSE(active(bus(n) + "/Indicator"));
    }
}

TEST_F(Garage, SetPGlidesTheTargetToTheAlternativePointThenTakesItsTurn) {
    openGarage();
    call("SelectTruck", 1);
    call("SetP");
    // The move comes first and takes about a second, and the turn follows in the next one. Hence
    // position and angle are checked after separate runs.
    run(1.05);
    EXPECT_NEAR(glm::length(obj("CameraTarget")->transform.position() - eng::Vec3(10, 3, 6)), 0.f, 1e-3f);
    run(1.1);
    // The absolute value is taken because 180 and -180 degrees are the same direction and either
    // may come back.
    EXPECT_NEAR(std::abs(obj("CameraTarget")->transform.eulerAngles().y), 180.f, 0.5f);
}

TEST_F(Garage, LeavingTheGarage) {
    openGarage();
    call("SelectTruck", 5);
    call("TruckSelected");
    EXPECT_EQ(BusSelectionHandler::CheckTruck, 5) << "the chosen bus goes to the gameplay scene";
    EXPECT_FALSE(active("UI"));
    EXPECT_TRUE(active("Modes"));

    // TruckSelected has hidden the panel. It is shown again by hand so that the later check proves
    // BackfromSelection hides it itself.
    obj("UI")->setActive(true);
    call("BackfromSelection");
    EXPECT_EQ(BusSelectionHandler::CheckTruck, 0);
    EXPECT_TRUE(active("Front"));
    EXPECT_FALSE(active("UI"));
    for (int n = 0; n < kBuses; ++n) EXPECT_EQ(active(bus(n)), n == 0) << n;
}

TEST_F(Garage, UnlockEveryBusCoversTheScreenForFiveSeconds) {
    openGarage();
    call("UnlockAllCars");
    EXPECT_TRUE(active("UI/Loading"));
    // The two runs lie on either side of the limit: the panel is still up after 4.9 seconds and
    // gone after 5.1.
    run(4.9);
    EXPECT_TRUE(active("UI/Loading"));
    run(0.2);
    EXPECT_FALSE(active("UI/Loading"));
}

TEST_F(Garage, DeveloperKeysOnlyWithTheDeveloperSwitch) {
    eng::prefs().setInt(keys::kCash, 7);
    eng::prefs().setInt("G5", 1);
    openGarage();
    // Each key is held for one frame and released before another, so that a press counts once and
    // is not still down in the next part of the test.
    eng::input::keyDown("P");
    eng::input::keyDown("N");
    eng::engine().frame(1.f / 60.f);
    eng::input::keyUp("P");
    eng::input::keyUp("N");
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(pref(keys::kCash), 7) << "off by default";
    EXPECT_EQ(pref("G5"), 1);

    BusSelectionHandler::developerKeys = true;
    eng::input::keyDown("P");
    eng::engine().frame(1.f / 60.f);
    eng::input::keyUp("P");
    eng::engine().frame(1.f / 60.f);
    // P adds 10000 to the 7 stored at the start. The earlier press with the switch off must have
    // added nothing.
    EXPECT_EQ(pref(keys::kCash), 10007);
    EXPECT_EQ(text("UI/Cash"), "10007");

    // Given a value other than 0 before the reset, so that the last check can tell a kept static
    // from a cleared one.
    BusSelectionHandler::CheckTruck = 2;
    eng::input::keyDown("N");
    eng::engine().frame(1.f / 60.f);
    eng::input::keyUp("N");
    eng::engine().frame(1.f / 60.f);
    EXPECT_FALSE(eng::prefs().hasKey("cash"));
    EXPECT_FALSE(eng::prefs().hasKey("G5"));
    // garageJson has no object of this name. Finding it shows that the active scene now comes from
    // the content folder and no longer from the text loaded by the test.
    EXPECT_TRUE(active("MenuFromFile")) << "the scene reloads by its build index";
    EXPECT_EQ(BusSelectionHandler::CheckTruck, 2) << "the statics keep their values";
}

}  // namespace
