// The missions panel: each evaluated slot's states, counts and bars, the
// claim, the slots the panel does not evaluate, and the "20+" counter.
#include "frontend/mission_panel_handler.h"
#include "frontend_fixture.h"
#include "state/keys.h"

#include <map>

namespace {

constexpr int kSlots = 7;

// Builds seven slots, each with its own buttons, bar and count under Panel, plus one reward sprite
// per slot whose number equals the slot's index. The tests rely on that match when they expect
// "reward5" for slot 5.
std::string missionsJson() {
    std::string slots, objects, sprites;
    for (int i = 0; i < kSlots; ++i) {
        const std::string s = "Panel/Slot" + std::to_string(i);
        // Slot 2 is not evaluated: the scene's own state and figures stay.
        const std::string own = i == 2 ? R"("state": "Available_ToClaim", "textValue": 7, "barValue": 0.7,)" : "";
        // The goals differ by slot: 10 for slot 3, 5 for slot 5, 9 for slot 2 and 4 for the rest.
        // A figure read from the wrong slot would thus often show in the label.
        slots += std::string(i ? "," : "") + "{" + own + R"("UnavailableBt": ")" + s + R"(/Unavailable",
            "AvailableBt": ")" + s + R"(/Claim", "DoneBt": ")" + s + R"(/Done", "fillingBar": ")" + s + R"(/Bar",
            "currentValueText": ")" + s + R"(/Count", "totalvalue": )" + std::to_string(i == 3 ? 10 : i == 5 ? 5 : i == 2 ? 9 : 4) + "}";
        objects += std::string(i ? "," : "") + R"({"name": "Slot)" + std::to_string(i) + R"(", "children": [
            {"name": "Unavailable"}, {"name": "Claim"}, {"name": "Done"},
            {"name": "Bar", "components": [{"type": "Image", "imageType": "filled"}]},
            {"name": "Count", "components": [{"type": "Text"}]}]})";
        sprites += std::string(i ? "," : "") + "\"reward" + std::to_string(i) + "\"";
    }
    // Panel is inactive at load, so its slots can be examined right after a test activates it.
    // Reward lies outside Panel and has to be shown by the claim. Label is active from the start,
    // so its counter begins with the scene.
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Panel", "active": false, "components": [{"type": "MissionPanelHandler", "missionsData": [)" + slots +
           R"(], "rewardPanel": "Reward", "rewardSourceImg": "Reward/Picture", "rewardSprites": [)" + sprites +
           R"(]}], "children": [)" + objects + R"(]},
        {"name": "Reward", "active": false, "children": [{"name": "Picture", "components": [{"type": "Image"}]}]},
        {"name": "Label", "components": [{"type": "Text", "text": "10+"}, {"type": "Counter", "numberText": "Label"}]}]})";
}

class Missions : public test::FrontendTest {
protected:
    // Loads a new scene each time, while stored preferences carry over. Preferences must be set
    // before this call, because the expected states are read straight after activation with no
    // frame run in between.
    void openPanel() {
        loadScene(missionsJson());
        obj("Panel")->setActive(true);
    }
    MissionPanelHandler& panel() { return *obj("Panel")->getComponent<MissionPanelHandler>(); }
    const MissionStats& slot(int i) { return panel().missionsData[static_cast<size_t>(i)]; }
    // "unavailable", "claim" or "done", from the slot's buttons; "mixed" when more or fewer than one shows.
    std::string buttons(int i) {
        const std::string s = "Panel/Slot" + std::to_string(i) + "/";
        const bool u = active(s + "Unavailable"), c = active(s + "Claim"), d = active(s + "Done");
        // The flags add up as integers, so the sum is 1 only when exactly one button shows.
        // Without this check, two visible buttons would be reported as the first of them.
        if (u + c + d != 1) return "mixed";
        return u ? "unavailable" : c ? "claim" : "done";
    }
    std::string label(int i) { return text("Panel/Slot" + std::to_string(i) + "/Count"); }
    float bar(int i) { return obj("Panel/Slot" + std::to_string(i) + "/Bar")->getComponent<eng::Image>()->fillAmount(); }
};

// One row: the preferences to store, the slot to look at, and what its state, label, bar and
// buttons must then be. Keys left out of the map stay unset.
struct SlotCase {
    const char* name;
    std::map<std::string, int> keys;
    int slot;
    MissionState state;
    const char* label;
    float bar;
    const char* buttons;
};

TEST_F(Missions, EachEvaluatedSlotShowsItsProgressAndState) {
    using S = MissionState;
    // Progress is capped at the goal: city 9 against 4 gives "4/4" and a full bar, not "9/4". A
    // claimed flag of exactly 1 outranks progress, so city 1 still shows "done" with 1/4 = 0.25,
    // while a flag of 2 counts as not claimed. Slot 2 ignores the city level and shows 7/9 beside
    // a bar of 0.7, both taken from the scene.
    const SlotCase cases[] = {
        {"fresh city", {}, 0, S::Unavailable, "0/4", 0.f, "unavailable"},
        {"fresh off-road", {}, 1, S::Unavailable, "0/4", 0.f, "unavailable"},
        {"fresh ads", {}, 3, S::Unavailable, "0/10", 0.f, "unavailable"},
        {"fresh parking", {}, 5, S::Unavailable, "0/5", 0.f, "unavailable"},
        {"city 3", {{"CityLevel", 3}}, 0, S::Unavailable, "3/4", 0.75f, "unavailable"},
        {"city 4", {{"CityLevel", 4}}, 0, S::Available_ToClaim, "4/4", 1.f, "claim"},
        {"city 9 shows the target", {{"CityLevel", 9}}, 0, S::Available_ToClaim, "4/4", 1.f, "claim"},
        {"off-road 2", {{"OffroadLevel", 2}}, 1, S::Unavailable, "2/4", 0.5f, "unavailable"},
        {"ads 9", {{"ViewedAds", 9}}, 3, S::Unavailable, "9/10", 0.9f, "unavailable"},
        {"ads 12", {{"ViewedAds", 12}}, 3, S::Available_ToClaim, "10/10", 1.f, "claim"},
        {"parking 5", {{"ParkingLevel", 5}}, 5, S::Available_ToClaim, "5/5", 1.f, "claim"},
        {"claimed before", {{"ParkingLevel", 5}, {"Claimed5", 1}}, 5, S::Claimed, "5/5", 1.f, "done"},
        {"claimed, then below the goal", {{"CityLevel", 1}, {"Claimed0", 1}}, 0, S::Claimed, "1/4", 0.25f, "done"},
        {"a claimed flag other than 1", {{"CityLevel", 4}, {"Claimed0", 2}}, 0, S::Available_ToClaim, "4/4", 1.f, "claim"},
        {"slot 2 keeps the scene's", {{"CityLevel", 4}}, 2, S::Available_ToClaim, "7/9", 0.7f, "claim"},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences outlive a scene load, so without this a level or claimed flag from one row
        // would carry into the next.
        eng::prefs().deleteAll();
        for (const auto& [k, v] : c.keys) eng::prefs().setInt(k, v);
        openPanel();
        EXPECT_EQ(slot(c.slot).state, c.state);
        EXPECT_EQ(label(c.slot), c.label);
        EXPECT_FLOAT_EQ(bar(c.slot), c.bar);
        EXPECT_EQ(buttons(c.slot), c.buttons);
    }
}

TEST_F(Missions, AClaimShowsTheRewardAndStaysClaimed) {
    // Meets slot 5's goal of 5 exactly. Together with slot 2, two slots are now claimable.
    eng::prefs().setInt(keys::kParkingLevel, 5);
    openPanel();
    EXPECT_TRUE(panel().IsAnyClaimAvailable());
    panel().ClaimMissionReward(5);
    EXPECT_TRUE(active("Reward"));
    EXPECT_EQ(obj("Reward/Picture")->getComponent<eng::Image>()->sprite->name, "reward5");
    // The flag's key is "Claimed" followed by the slot's index, the same form the table above
    // stores by hand.
    EXPECT_EQ(eng::prefs().getInt("Claimed5"), 1);
    EXPECT_EQ(buttons(5), "done");
    EXPECT_EQ(slot(5).state, MissionState::Claimed);
    EXPECT_EQ(eng::prefs().getInt(keys::kCash), 0) << "the claim itself credits nothing";
    // Slot 2 (the scene's own claimable state) is the only one left.
    EXPECT_TRUE(panel().IsAnyClaimAvailable());
    // The remaining slots have no stored progress, so once slot 2 is claimed nothing is left to
    // claim.
    panel().ClaimMissionReward(2);
    EXPECT_FALSE(panel().IsAnyClaimAvailable());

    // Reopening is checked twice: first on the same objects, then through openPanel() on a freshly
    // loaded scene, where only the stored flag can still say that slot 5 was claimed.
    obj("Panel")->setActive(false);
    obj("Panel")->setActive(true);
    EXPECT_EQ(buttons(5), "done");
    openPanel();
    EXPECT_EQ(buttons(5), "done");
}

TEST_F(Missions, TheCounterCountsUpOnceEveryThreeTenths) {
    loadScene(missionsJson());
    // Steps are due at 0.3, 0.6, 0.9 and 1.2 seconds, and each sample lies 0.05 after one, apart
    // from the first, which comes before any step. By 3.0 seconds ten steps would have fitted, so
    // "50+" there proves that the counting stops.
    const std::pair<double, const char*> steps[] = {{0.25, "10+"}, {0.35, "20+"}, {0.65, "30+"}, {0.95, "40+"},
                                                   {1.25, "50+"}, {3.0, "50+"}};
    for (const auto& [t, shown] : steps) {
        runUntil(t);
        EXPECT_EQ(text("Label"), shown) << "at " << t;
    }
}

}  // namespace
