// The customization screen: first-visit defaults, previews, owned items kept
// free, cash and ad purchases, the not-enough-cash notice, leaving the screen,
// and the saved choices seen again after a restart.
#include "frontend/bus_customization.h"
#include "frontend_fixture.h"
#include "platform/media/audio.h"
#include "platform/ui/animator.h"
#include "platform/media/render.h"
#include "platform/physics/vehicle.h"
#include "services/admob_ad_manager.h"
#include "state/keys.h"

#include <string>

namespace {

using eng::Color;
using eng::SceneObject;

// Builds a small menu scene from JSON and drives the customization screen through its named
// operations. Results are read back from the saved preferences, the shared materials and the
// active flags of scene objects. A test sets what start-up must see, such as the bus number in
// handover::CheckTruck or items already owned, then opens the screen, selects items and buys or
// leaves. Preferences and materials outlive a scene, so the fixture resets the materials and tests
// that loop over cases clear the preferences themselves. The constant is the number of items in
// each list.
constexpr int kItems = 4;

// Item buttons: colour buttons carry the lock as child 0; the others the highlight (0), a frame (1), the lock (2).
std::string buttons(const std::string& name, bool colour) {
    // For example, "Colors" with colour true gives an object Colors holding I0 to I3, each with a
    // single Lock child. The names matter, because the component's references and lockShown()
    // reach the buttons by path.
    std::string s = R"({"name": ")" + name + R"(", "children": [)";
    for (int c = 0; c < kItems; ++c) {
        // The comma goes before each item except the first, which keeps the JSON list valid.
        s += std::string(c ? "," : "") + R"({"name": "I)" + std::to_string(c) + R"(", "children": )" +
             (colour ? R"([{"name": "Lock"}])" : R"([{"name": "Highlight", "active": false}, {"name": "Frame"}, {"name": "Lock"}])") + "}";
    }
    return s + "]}";
}

// Makes a JSON list of numbered paths: refs("UI/Tabs/T", 3) gives ["UI/Tabs/T0", "UI/Tabs/T1",
// "UI/Tabs/T2"]. A count of 0 gives an empty list.
std::string refs(const std::string& prefix, int count) {
    std::string s = "[";
    for (int c = 0; c < count; ++c) s += std::string(c ? ", " : "") + "\"" + prefix + std::to_string(c) + "\"";
    return s + "]";
}

// List lengths follow three counts: 3 for things kept per bus (specs, start colours, models,
// close-up cameras), 7 for tabs, their lists and cameras, and 4 for items. For items 1 to 3, no
// two price lists agree at the same index, so charging from the wrong list shows up in the cash
// left: item 1 costs 300 as a colour, 200 as a sticker and 150 as a horn. The seven price labels
// share one Text, which therefore shows the price of the latest selection.
std::string screenJson() {
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Menu", "components": [{"type": "MenuManagerHandler", "LoadingPanel": "UI/Loading",
                                          "adNotAvailable": "UI/AdNotAvailable"}]},
        {"name": "Custom", "components": [{"type": "BusCustomization",
            "BusColorList": [[1, 1, 1, 1], [1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]],
            "startcolor": [[0.9, 0.9, 0.9, 1], [0.8, 0.1, 0.1, 1], [0.1, 0.1, 0.8, 1]],
            "allstickers": ["TSticker_0", "TSticker_1", "TSticker_2", "TSticker_3"],
            "AllCarSpec": [{"mat": "TBody0", "Flagmat": "TFlag0", "StickerMat": "TSticker0"},
                           {"mat": "TBody1", "Flagmat": "TFlag1", "StickerMat": "TSticker1"},
                           {"mat": "TBody2", "Flagmat": "TFlag2", "StickerMat": "TSticker2"}],
            "MenuButton": )" + refs("UI/Tabs/T", 7) + R"(, "MenuSelection": )" + refs("UI/Lists/L", 7) + R"(,
            "Cameras": )" + refs("Cams/C", 7) + R"(,
            "Horns": )" + refs("Horns/H", kItems) + R"(, "FlagObj": ["Bus/Flag"], "Characters": )" + refs("Figures/D", kItems) + R"(,
            "flagcameras": )" + refs("Cams/F", 3) + R"(, "dashBoardCameras": )" + refs("Cams/B", 3) + R"(,
            "busModel": )" + refs("Models/M", 3) + R"(,
            "dashboardPanel": "UI/Dash", "dashboardInner": )" + refs("UI/Dash/V", kItems) + R"(,
            "sterringPanel": "UI/Steer", "steeringInner": )" + refs("UI/Steer/V", kItems) + R"(,
            "NotEnoughCoins": "UI/NoCash", "CustomizationPanel": "UI", "BusSelectionPanel": "Garage",
            "MenuManagerHandler": "Menu",
            "colorButtons": )" + refs("UI/Colors/I", kItems) + R"(, "StickerButtons": )" + refs("UI/Stickers/I", kItems) + R"(,
            "SteeringButtons": )" + refs("UI/Steerings/I", kItems) + R"(, "dashboardButton": )" + refs("UI/Dashboards/I", kItems) + R"(,
            "HornButtons": )" + refs("UI/HornList/I", kItems) + R"(, "FlagButtons": )" + refs("UI/Flags/I", kItems) + R"(,
            "DriverButtons": )" + refs("UI/Drivers/I", kItems) + R"(, "WheelButtons": )" + refs("UI/Wheels/I", kItems) + R"(,
            "ColorPrice": [0, 300, 400, 500], "StickerPrice": [100, 200, 300, 400], "SteeringPrice": [0, 250, 350, 450],
            "dashboardPrice": [0, 600, 700, 800], "HornPrice": [0, 150, 250, 350], "FlagPrice": [50, 120, 220, 320],
            "DriverPrice": [0, 1000, 2000, 3000],
            "Colorprice": "UI/Price", "stickerpricetxt": "UI/Price", "Steeringpricetxt": "UI/Price",
            "dashboardpricetxt": "UI/Price", "Hornpricetxt": "UI/Price", "Flagpricetxt": "UI/Price", "Driverpricetxt": "UI/Price",
            "buycolorbtn": "UI/BuyColor", "buystickerbtn": "UI/BuySticker", "buysteeringbtn": "UI/BuySteering",
            "buydashboardbtn": "UI/BuyDash", "buyhornbtn": "UI/BuyHorn", "Buyflagbtn": "UI/BuyFlag",
            "Buycharacterbtn": "UI/BuyDriver"}]},
        {"name": "Garage", "active": false},
        {"name": "Bus", "children": [{"name": "Flag", "active": false}]},
        {"name": "Models", "children": [{"name": "M0"}, {"name": "M1"}, {"name": "M2"}]},
        {"name": "Figures", "children": [{"name": "D0"}, {"name": "D1", "active": false}, {"name": "D2", "active": false},
                                         {"name": "D3", "active": false}]},
        {"name": "Horns", "children": [
            {"name": "H0", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]},
            {"name": "H1", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]},
            {"name": "H2", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]},
            {"name": "H3", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]}]},
        {"name": "Cams", "children": [
            {"name": "C0"}, {"name": "C1"}, {"name": "C2"}, {"name": "C3"}, {"name": "C4"}, {"name": "C5"}, {"name": "C6"},
            {"name": "F0", "active": false, "components": [{"type": "Animator", "states": ["FlagCam"]}]},
            {"name": "F1", "active": false, "components": [{"type": "Animator", "states": ["FlagCam"]}]},
            {"name": "F2", "active": false, "components": [{"type": "Animator", "states": ["FlagCam"]}]},
            {"name": "B0", "active": false, "components": [{"type": "Animator", "states": ["DashCam"]}]},
            {"name": "B1", "active": false, "components": [{"type": "Animator", "states": ["DashCam"]}]},
            {"name": "B2", "active": false, "components": [{"type": "Animator", "states": ["DashCam"]}]}]},
        {"name": "UI", "children": [
            {"name": "Tabs", "children": [)" + [] {
                // A lambda called on the spot writes the seven tabs into the middle of the
                // literal. Their count and names must match the MenuButton references, T0 to T6,
                // and each needs its "On" child at index 0, which the tab test reads.
                std::string s;
                for (int t = 0; t < 7; ++t) s += std::string(t ? "," : "") + R"({"name": "T)" + std::to_string(t) + R"(", "children": [{"name": "On", "active": false}]})";
                return s;
            }() + R"(]},
            {"name": "Lists", "children": [{"name": "L0"}, {"name": "L1"}, {"name": "L2"}, {"name": "L3"}, {"name": "L4"},
                                           {"name": "L5"}, {"name": "L6"}]},
            )" + buttons("Colors", true) + "," + buttons("Stickers", false) + "," + buttons("Steerings", false) + "," +
           buttons("Dashboards", false) + "," + buttons("HornList", false) + "," + buttons("Flags", false) + "," +
           buttons("Drivers", false) + "," + buttons("Wheels", false) + R"(,
            {"name": "Dash", "active": false, "children": [{"name": "V0", "active": false}, {"name": "V1", "active": false},
                                                           {"name": "V2", "active": false}, {"name": "V3", "active": false}]},
            {"name": "Steer", "active": false, "children": [{"name": "V0", "active": false}, {"name": "V1", "active": false},
                                                            {"name": "V2", "active": false}, {"name": "V3", "active": false}]},
            {"name": "Price", "components": [{"type": "Text"}]},
            {"name": "NoCash", "active": false}, {"name": "Loading", "active": false}, {"name": "AdNotAvailable", "active": false},
            {"name": "BuyColor"}, {"name": "BuySticker"}, {"name": "BuySteering"}, {"name": "BuyDash"}, {"name": "BuyHorn"},
            {"name": "BuyFlag"}, {"name": "BuyDriver"}]}]})";
}

// Opens the screen on plain materials and offers short helpers to call operations and read their
// effects. The helpers that look at the scene need openScreen() to have run first.
class Customization : public test::FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        eng::engine().setBuildList({"Splash", "MainMenu", "GamePlay"});
        // Shared materials outlive scenes; each test starts from plain ones.
        for (int n = 0; n < 3; ++n) {
            // Assets are looked up by name, so this changes the same materials that the AllCarSpec
            // entries in the scene refer to. The three passes match the three buses.
            eng::asset<eng::Material>("TBody" + std::to_string(n))->setColor(Color(1.f));
            eng::asset<eng::Material>("TSticker" + std::to_string(n))->setMainTexture(nullptr);
            eng::asset<eng::Material>("TFlag" + std::to_string(n))->setTextureOffset("_MainTex", {0.f, 0.f});
        }
    }

    // The frame after the load lets the screen start up, which is when it reads the saved choices.
    // Ownership keys, saved choices and the bus number must be in place before this call; a test
    // that wants a first visit leaves the first-time key unset.
    void openScreen() {
        loadScene(screenJson());
        eng::engine().frame(1.f / 60.f);
    }

    // Looked up again at each call instead of being kept in a pointer, because several tests load
    // the scene more than once. It dereferences the result, so the scene must be loaded.
    BusCustomization& screen() { return *obj("Custom")->getComponent<BusCustomization>(); }
    // Runs an operation by its name, the way the menu's button bindings name theirs, so the tests
    // depend on the exact spelling of the names. Operations without an argument get an empty
    // Value.
    bool call(const std::string& op, const eng::Value& arg = {}) { return eng::callOperation(screen(), op, arg); }
    // A key that was never written reads as 0, the same as not owned or item 0. Where that
    // difference matters, a test asks hasKey() instead.
    int pref(std::string_view key) { return eng::prefs().getInt(key); }
    // Joins kind and bus number into the asset name: material("TBody", 1) is TBody1, the body
    // material of bus 1.
    std::shared_ptr<eng::Material> material(const char* kind, int n) { return eng::asset<eng::Material>(kind + std::to_string(n)); }
    // The lock is child 0 on colour buttons and child 2 on the others, as buttons() lays them out.
    // activeSelf() reads the lock's own flag, so the answer does not depend on whether the list
    // around it is shown.
    bool lockShown(const std::string& list, int c) {
        return obj("UI/" + list + "/I" + std::to_string(c))->child(list == "Colors" ? 0 : 2)->activeSelf();
    }

    // Compares channel by channel with a small tolerance, since colours pass through floats and
    // the saved data; a failure then names the channel that differs.
    static void expectColor(Color got, Color want) {
        EXPECT_NEAR(got.r, want.r, 1e-5f);
        EXPECT_NEAR(got.g, want.g, 1e-5f);
        EXPECT_NEAR(got.b, want.b, 1e-5f);
        EXPECT_NEAR(got.a, want.a, 1e-5f);
    }
};

// No bus is chosen here, and the checks read buses 1 and 2 on purpose: the first visit has to set
// up the whole fleet, not just the bus on show.
TEST_F(Customization, FirstVisitOwnsTheDefaultItemsAndSavesTheStartColours) {
    openScreen();
    EXPECT_EQ(pref(keys::kFirstTime), 1);
    for (const char* key : {"ColorBuy0", "WheelBuy0", "SteeringBuy0", "dashBoardBuy0", "HornBuy0", "CharacterBuy0"}) {
        EXPECT_EQ(pref(key), 1) << key;
    }
    // Stickers and flags have no free first item: their item 0 costs 100 and 50, so the first
    // visit must not mark it as owned.
    EXPECT_FALSE(eng::prefs().hasKey("StickerBuy0"));
    EXPECT_FALSE(eng::prefs().hasKey("FlagBuy0"));
    expectColor(eng::loadColor("BodyColor1"), Color(0.8f, 0.1f, 0.1f, 1));
    expectColor(material("TBody", 2)->color(), Color(0.1f, 0.1f, 0.8f, 1));
    // The first sticker is put on the bus although it is not owned; the look and the ownership are
    // separate.
    EXPECT_EQ(material("TSticker", 1)->mainTexture()->name, "TSticker_0");
    EXPECT_FALSE(active("UI/BuyColor"));
    EXPECT_FALSE(active("UI/BuyFlag"));
    // A scale of 1.1 marks the selected button, and 1 an unselected one.
    EXPECT_NEAR(obj("UI/Colors/I0")->transform.localScale().x, 1.1f, 1e-6f);
}

TEST_F(Customization, TabsShowOnlyTheirListAndStopTheHorns) {
    openScreen();
    // Selecting a horn plays it as a preview, which gives the tab change below something to stop.
    call("SelectHorn", 2);
    EXPECT_TRUE(obj("Horns/H2")->getComponent<eng::AudioSource>()->isPlaying());
    call("ClickMenuButtons", 5);
    EXPECT_EQ(screen().SelectionNo, 5);
    // Just one list and one tab highlight may be on, those with index 5. The seven C cameras are
    // all expected to be off, the open tab's own included.
    for (int t = 0; t < 7; ++t) {
        EXPECT_EQ(active("UI/Lists/L" + std::to_string(t)), t == 5) << t;
        EXPECT_EQ(obj("UI/Tabs/T" + std::to_string(t))->child(0)->activeSelf(), t == 5) << t;
        EXPECT_FALSE(active("Cams/C" + std::to_string(t)));
    }
    EXPECT_FALSE(obj("Horns/H2")->getComponent<eng::AudioSource>()->isPlaying());
    EXPECT_TRUE(active("Bus/Flag")) << "the flag tab shows the flags";
}

// The four ways a purchase goes, on several kinds of item.
TEST_F(Customization, Purchases) {
    // Each row is one select and one buy on a fresh save. Having exactly the price is enough (200
    // for a sticker of 200 leaves 0), while one unit short is refused and costs nothing (1999 for
    // a driver of 2000). The sticker choice is saved per bus, so its key ends in the bus number 2;
    // the horn, driver, steering wheel and dashboard keys carry no bus number. The colour row has
    // an empty choiceKey because a colour is saved as a colour, not as an item number.
    const struct {
        const char* what;
        const char* select;  // the select operation
        int item;
        const char* buy;
        int cash;
        const char* ownedKey;
        const char* choiceKey;  // the saved choice the purchase writes
        int cashAfter;
        bool bought;
    } cases[] = {
        {"sticker 1 costing 200 with 250", "SelectSticker", 1, "BuySticker", 250, "StickerBuy1", "StickerTexture2", 50, true},
        {"sticker 1 costing 200 with 150", "SelectSticker", 1, "BuySticker", 150, "StickerBuy1", "StickerTexture2", 150, false},
        {"sticker 1 costing 200 with exactly 200", "SelectSticker", 1, "BuySticker", 200, "StickerBuy1", "StickerTexture2", 0, true},
        {"horn 3 costing 350 with 1000", "SelectHorn", 3, "BuyHorn", 1000, "HornBuy3", "Horn", 650, true},
        {"driver 2 costing 2000 with 1999", "SelectDriver", 2, "BuyDriver", 1999, "CharacterBuy2", "Character", 1999, false},
        {"steering wheel 1 costing 250 with 250", "SelectSteering", 1, "BuySteering", 250, "SteeringBuy1", "Steering", 0, true},
        {"dashboard 2 costing 700 with 800", "SelectDashBoard", 2, "BuyDashBaoard", 800, "dashBoardBuy2", "dashBoard", 100, true},
        {"colour 3 costing 500 with 499", "SelectColor", 3, "BuyColor", 499, "ColorBuy3", "", 499, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the save first makes each row a first visit, so an item bought by an earlier
        // row cannot be owned already. The cash is set once the screen is open, just before the
        // purchase.
        eng::prefs().deleteAll();
        handover::CheckTruck = 2;
        openScreen();
        eng::prefs().setInt(keys::kCash, c.cash);
        call(c.select, c.item);
        call(c.buy);
        EXPECT_EQ(pref(keys::kCash), c.cashAfter);
        EXPECT_EQ(pref(c.ownedKey), c.bought ? 1 : 0);
        // The notice must appear exactly when the purchase is refused, so a successful purchase
        // that also shows it fails.
        EXPECT_EQ(active("UI/NoCash"), !c.bought);
        if (*c.choiceKey) {
            // After a refusal the saved choice must still read 0, which shows that the selection
            // alone wrote nothing.
            EXPECT_EQ(pref(c.choiceKey), c.bought ? c.item : 0);
        }
    }
}

TEST_F(Customization, AnOwnedItemIsKeptForFreeWhenSelected) {
    // With the first visit marked as done, the free defaults are not handed out, and the two items
    // set below are the only ones owned.
    eng::prefs().setInt(keys::kFirstTime, 1);
    eng::prefs().setInt("HornBuy2", 1);
    eng::prefs().setInt("StickerBuy3", 1);
    // 40 is below every price in the scene other than 0, so a purchase could not go through
    // unnoticed, and the unchanged amount at the end shows that nothing was charged.
    eng::prefs().setInt(keys::kCash, 40);
    handover::CheckTruck = 1;
    openScreen();
    call("SelectHorn", 2);
    EXPECT_EQ(pref(keys::kHorn), 2) << "saved at once";
    EXPECT_FALSE(active("UI/BuyHorn"));
    EXPECT_FALSE(lockShown("HornList", 2));
    EXPECT_EQ(text("UI/Price"), "") << "an owned item shows no price";
    call("SelectSticker", 3);
    // The key ends in 1 because bus 1 was chosen before the screen opened.
    EXPECT_EQ(pref("StickerTexture1"), 3);
    EXPECT_EQ(material("TSticker", 1)->mainTexture()->name, "TSticker_3");
    // Sticker 1 is not owned, so selecting it brings up the buy button and moves the scale and
    // highlight to it, while the saved choice stays at 3.
    call("SelectSticker", 1);
    EXPECT_TRUE(active("UI/BuySticker"));
    EXPECT_TRUE(lockShown("Stickers", 1));
    EXPECT_EQ(pref("StickerTexture1"), 3) << "a preview is not a choice";
    EXPECT_EQ(pref(keys::kCash), 40);
    EXPECT_NEAR(obj("UI/Stickers/I1")->transform.localScale().x, 1.1f, 1e-6f);
    EXPECT_NEAR(obj("UI/Stickers/I3")->transform.localScale().x, 1.f, 1e-6f);
    EXPECT_TRUE(obj("UI/Stickers/I1")->child(0)->activeSelf());
    EXPECT_FALSE(obj("UI/Stickers/I3")->child(0)->activeSelf());
}

TEST_F(Customization, ColourPreviewIsUndoneOnLeavingUnlessBought) {
    handover::CheckTruck = 1;
    openScreen();
    eng::prefs().setInt(keys::kCash, 1000);
    call("SelectColor", 2);
    // The preview is painted straight onto the shared body material, while the saved colour still
    // holds the start colour of bus 1. Leaving puts the material back from that saved value.
    expectColor(material("TBody", 1)->color(), Color(0, 1, 0, 1));
    EXPECT_TRUE(active("UI/BuyColor"));
    call("backfromColor");
    expectColor(material("TBody", 1)->color(), Color(0.8f, 0.1f, 0.1f, 1));
    expectColor(eng::loadColor("BodyColor1"), Color(0.8f, 0.1f, 0.1f, 1));

    call("SelectColor", 2);
    EXPECT_EQ(text("UI/Price"), "400");
    call("BuyColor");
    // Colour 2 costs 400, so 1000 becomes 600.
    EXPECT_EQ(pref(keys::kCash), 600);
    EXPECT_EQ(text("UI/Price"), "") << "bought: its price goes with its padlock";
    EXPECT_FALSE(active("UI/BuyColor"));
    // The same call that undid the preview above must now keep the green, because the purchase has
    // saved it.
    call("backfromColor");
    expectColor(material("TBody", 1)->color(), Color(0, 1, 0, 1));
    expectColor(eng::loadColor("BodyColor1"), Color(0, 1, 0, 1));
    // Colour 0 always counts as owned: selecting it saves it at once.
    call("SelectColor", 0);
    expectColor(eng::loadColor("BodyColor1"), Color(1, 1, 1, 1));
}

TEST_F(Customization, RewardedPurchasesChargeNothing) {
    // Pairs each tab number with the select operation of its items; the reward buys for the tab
    // that is open, so the two must agree. Tab 2 is left out here and has its own test below.
    const struct {
        int tab;
        const char* select;
        int item;
        const char* ownedKey;
    } cases[] = {
        {0, "SelectColor", 3, "ColorBuy3"}, {1, "SelectSticker", 2, "StickerBuy2"}, {3, "SelectSteering", 3, "SteeringBuy3"},
        {4, "SelectHorn", 1, "HornBuy1"},   {5, "SelectFlagorder", 2, "FlagBuy2"},  {6, "SelectDriver", 3, "CharacterBuy3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownedKey);
        eng::prefs().deleteAll();
        openScreen();
        // With no cash and items that all have a price, ownership can come only from the reward.
        eng::prefs().setInt(keys::kCash, 0);
        call("ClickMenuButtons", c.tab);
        call(c.select, c.item);
        call("ShowReward");
        EXPECT_TRUE(active("UI/Loading"));
        // The loading panel goes up at once and the purchase follows after a delay; 2.1 seconds is
        // long enough for both to be over.
        run(2.1);
        EXPECT_FALSE(active("UI/Loading"));
        EXPECT_EQ(pref(c.ownedKey), 1);
        EXPECT_EQ(pref(keys::kCash), 0);
        EXPECT_FALSE(active("UI/NoCash"));
        // The flag must be down again, or the next purchase would be free as well.
        EXPECT_FALSE(screen().video);
    }
}

TEST_F(Customization, RewardOnTheThirdTabPaysForTheNextPurchaseOnAnyTabOnce) {
    openScreen();
    eng::prefs().setInt(keys::kCash, 0);
    // Tab 2 buys nothing when a reward arrives, so the reward stays pending in the video flag. The
    // tab is never changed after this, yet the driver purchase uses the reward: what matters is
    // the next buy call, not the tab that is open.
    call("ClickMenuButtons", 2);
    call("RewardGiven");
    EXPECT_TRUE(screen().video);
    call("SelectDriver", 3);
    call("BuyDriver");
    EXPECT_EQ(pref("CharacterBuy3"), 1);
    EXPECT_EQ(pref(keys::kCash), 0);
    // The second purchase finds the reward spent and no cash, so it is refused like any other.
    call("SelectDriver", 2);
    call("BuyDriver");
    EXPECT_EQ(pref("CharacterBuy2"), 0);
    EXPECT_TRUE(active("UI/NoCash"));
}

TEST_F(Customization, WatchingAnAdThroughTheAdManager) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "an ad to show" : "no ad to show");
        // Both passes run in one test, so the engine, the ad service and the save are cleared by
        // hand. The fill setting follows the ad reset so that the reset cannot undo it.
        eng::engine().reset();
        eng::ads::reset();
        eng::prefs().deleteAll();
        eng::ads::settings().fill = fill;
        SceneObject* root = eng::engine().createObject("AdmobAdManager");
        SceneObject* notice = eng::engine().createObject("AdsNotAvail");
        notice->setParent(root);
        notice->setActive(false);
        auto* ads = root->addComponent<AdmobAdManager>();
        // The manager's notice and its video setting are filled in by code before the first frame,
        // as this object does not come from the scene's JSON.
        ads->AdsNotAvail = notice->ref();
        ads->wantToShowVideoAd = true;
        // Gives the ad manager a second to start up before the screen is opened and asks it for an
        // ad.
        run(1.0);
        openScreen();
        call("ClickMenuButtons", 4);
        call("SelectHorn", 3);
        call("WatchVideoAD");
        // Steps frames until no ad is showing, neither component has a delayed call waiting and no
        // routine is running. The limit of 600 frames, ten seconds at 60 a second, makes a stuck
        // ad end in failed checks and not in an endless loop.
        for (int i = 0; i < 600 && (eng::ads::showing() || AdmobAdManager::instance->isInvoking() ||
                                    screen().isInvoking() || eng::engine().runningRoutineCount() > 0);
             ++i) {
            eng::engine().frame(1.f / 60.f);
        }
        run(0.1);
        // With an ad the horn is both owned and chosen; without one neither key changes. Cash
        // stays 0 either way.
        EXPECT_EQ(pref("HornBuy3"), fill ? 1 : 0);
        EXPECT_EQ(pref(keys::kHorn), fill ? 3 : 0);
        EXPECT_EQ(pref(keys::kCash), 0);
        EXPECT_EQ(active("UI/AdNotAvailable"), !fill) << "the menu's notice";
    }
}

TEST_F(Customization, FlagsAreBoughtWithTheirOffsetAndTurnOnTheFlagObjects) {
    handover::CheckTruck = 1;
    openScreen();
    eng::prefs().setInt(keys::kCash, 500);
    call("ClickMenuButtons", 5);
    // A flag takes two calls: selectFlag gives the horizontal texture offset that picks the
    // picture, and SelectFlagorder gives the item number used for the price and the ownership. The
    // vertical offset is not passed in; the screen sets it to -0.27.
    call("selectFlag", 0.5f);
    EXPECT_NEAR(material("TFlag", 1)->getTextureOffset("_MainTex").x, 0.5f, 1e-6f);
    EXPECT_NEAR(material("TFlag", 1)->getTextureOffset("_MainTex").y, -0.27f, 1e-6f);
    call("SelectFlagorder", 3);
    EXPECT_TRUE(active("UI/BuyFlag"));
    call("BuyFlag");
    // Flag 3 costs 320, so 500 becomes 180. The purchase saves both halves for bus 1: item 3 under
    // Flagbtn1 and offset 0.5 under Flag1.
    EXPECT_EQ(pref(keys::kCash), 180);
    EXPECT_EQ(pref("FlagBuy3"), 1);
    EXPECT_EQ(pref("Flagbtn1"), 3);
    EXPECT_NEAR(eng::prefs().getFloat("Flag1"), 0.5f, 1e-6f);
    EXPECT_EQ(pref(keys::kFlagPurchase), 1);
    // A preview of another offset is dropped on leaving.
    call("selectFlag", 0.25f);
    call("backfromColor");
    EXPECT_NEAR(material("TFlag", 1)->getTextureOffset("_MainTex").x, 0.5f, 1e-6f);
}

TEST_F(Customization, CloseUpsOfTheCabinAndTheFlag) {
    // Picks which close-up is used: the B and F cameras and the models are indexed by bus, so the
    // objects checked below end in 2.
    handover::CheckTruck = 2;
    openScreen();
    call("SelectDashBoard", 1);
    call("SelectDasboardAndStartAnimation");
    EXPECT_TRUE(active("Cams/B2"));
    EXPECT_EQ(obj("Cams/B2")->getComponent<eng::Animator>()->currentState(), "DashCam");
    // The camera animation starts at once, but the bus model is hidden and the cabin panel shown
    // only after a delay, which 1.7 seconds covers. The inner view is V1 because dashboard 1 was
    // selected.
    run(1.7);
    EXPECT_FALSE(active("Models/M2"));
    EXPECT_TRUE(active("UI/Dash"));
    EXPECT_TRUE(active("UI/Dash/V1"));
    // Leaving has to undo all three changes, the hidden model, the panel and the camera, or the
    // next tab would open without a bus.
    call("backfromColor");
    EXPECT_TRUE(active("Models/M2"));
    EXPECT_FALSE(active("UI/Dash"));
    EXPECT_FALSE(active("Cams/B2"));

    call("SelectFlagAndStartAnimation");
    EXPECT_EQ(obj("Cams/F2")->getComponent<eng::Animator>()->currentState(), "FlagCam");
}

TEST_F(Customization, UnlockButtonsShowsLocksAndTheSavedChoices) {
    // Skips the first-visit defaults, so even item 0 of a list is locked unless its key is set
    // here.
    eng::prefs().setInt(keys::kFirstTime, 1);
    eng::prefs().setInt("StickerBuy2", 1);
    eng::prefs().setInt("HornBuy0", 1);
    eng::prefs().setInt("StickerTexture1", 2);
    eng::prefs().setInt(keys::kHorn, 0);
    // Driver 3 is the saved choice but is not marked as owned. Its button is still enlarged below,
    // which shows that the selection mark follows the saved choice and not the ownership.
    eng::prefs().setInt(keys::kCharacter, 3);
    handover::CheckTruck = 1;
    openScreen();
    call("UnlockButtons");
    for (int c = 0; c < kItems; ++c) {
        // Only sticker 2 was bought, so the other three locks must show.
        EXPECT_EQ(lockShown("Stickers", c), c != 2) << c;
        EXPECT_EQ(lockShown("HornList", c), c != 0) << c;
        EXPECT_EQ(lockShown("Colors", c), true) << "nothing bought, and this is not the first visit";
    }
    EXPECT_TRUE(obj("UI/Stickers/I2")->child(0)->activeSelf());
    EXPECT_NEAR(obj("UI/Drivers/I3")->transform.localScale().x, 1.1f, 1e-6f);
    EXPECT_NEAR(obj("UI/Drivers/I0")->transform.localScale().x, 1.f, 1e-6f);
}

TEST_F(Customization, SavedChoicesAreSeenAgainAfterARestart) {
    handover::CheckTruck = 1;
    openScreen();
    eng::prefs().setInt(keys::kCash, 2000);
    // One colour, one sticker and one flag are bought for bus 1, so that a colour, an item number
    // and an offset all go through the save.
    call("SelectColor", 3);
    call("BuyColor");
    call("SelectSticker", 2);
    call("BuySticker");
    call("selectFlag", 0.75f);
    call("SelectFlagorder", 1);
    call("BuyFlag");
    call("backfromColor");

    // The game quits; a new run starts with fresh materials and reads the same data folder.
    eng::engine().reset();
    // Closing and reopening on the same folder makes the values come from the stored data and not
    // from memory. The materials are blanked in between because they outlive the engine reset;
    // without that, the checks below could pass on the paint left from the first run.
    eng::prefs().close();
    for (int n = 0; n < 3; ++n) {
        material("TBody", n)->setColor(Color(1.f));
        material("TSticker", n)->setMainTexture(nullptr);
        material("TFlag", n)->setTextureOffset("_MainTex", {0.f, 0.f});
    }
    eng::prefs().open(dir_.path());
    openScreen();
    expectColor(material("TBody", 1)->color(), Color(0, 0, 1, 1));
    expectColor(material("TBody", 0)->color(), Color(0.9f, 0.9f, 0.9f, 1));  // the other buses keep theirs
    // The materials were reset to no texture, so the pointer is checked before its name is read.
    ASSERT_TRUE(material("TSticker", 1)->mainTexture());
    EXPECT_EQ(material("TSticker", 1)->mainTexture()->name, "TSticker_2");
    EXPECT_NEAR(material("TFlag", 1)->getTextureOffset("_MainTex").x, 0.75f, 1e-6f);
    EXPECT_EQ(pref("ColorBuy3"), 1);
    // The prices of colour 3, sticker 2 and flag 1 taken from 2000, which leaves 1080; opening the
    // screen again must not charge or refund anything.
    EXPECT_EQ(pref(keys::kCash), 2000 - 500 - 300 - 120);
}

}  // namespace
