/*
 * Derives mission progress from the saved level and ad counts and puts it on the panel. Enabling
 * the panel runs EvaluateMissions, which fills in the count, state and bar value of the evaluated
 * slots and then calls RefreshPanel, which applies the stored claims and draws every slot. That
 * order matters: evaluation ignores claims, so a claimed slot reads as claimable until
 * RefreshPanel has marked it again. Counter stands apart and only steps a label through fixed
 * texts.
 */
#include "frontend/mission_panel_handler.h"

#include "platform/core/list.h"
#include "platform/core/prefs.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

#include <algorithm>
#include <string>

using eng::setActive;

namespace {

// The evaluated slots and their goals.
constexpr int kCitySlot = 0;
constexpr int kOffroadSlot = 1;
constexpr int kAdsSlot = 3;
constexpr int kParkingSlot = 5;
constexpr int kCityTarget = 4;
constexpr int kOffroadTarget = 4;
constexpr int kAdsTarget = 10;
constexpr int kParkingTarget = 5;

constexpr float kCounterStep = 0.3f;

}  // namespace

void MissionStats::bind(eng::RecordBuilder<MissionStats>& b) {
    b.field("state", &MissionStats::state)
        .field("UnavailableBt", &MissionStats::UnavailableBt)
        .field("AvailableBt", &MissionStats::AvailableBt)
        .field("DoneBt", &MissionStats::DoneBt)
        .field("fillingBar", &MissionStats::fillingBar)
        .field("barValue", &MissionStats::barValue)
        .field("currentValueText", &MissionStats::currentValueText)
        .field("textValue", &MissionStats::textValue)
        .field("totalvalue", &MissionStats::totalvalue);
}

void MissionPanelHandler::onEnable() { EvaluateMissions(); }

// Changes only the slot's data; RefreshPanel draws it. With target 4, a saved level of 3 gives
// count 3, Unavailable and a bar of 0.75, while 6 gives count 4, Available_ToClaim and a bar of 1.
void MissionPanelHandler::levelGoal(int slot, std::string_view key, int target) {
    MissionStats* m = eng::at(missionsData, slot, "MissionPanelHandler.missionsData");
    if (!m) return;
    const int v = eng::prefs().getInt(key);
    // A reached goal shows its target, as the ad goal does: the count never runs past the bar's end.
    m->textValue = std::min(v, target);
    m->state = v < target ? MissionState::Unavailable : MissionState::Available_ToClaim;
    // The casts keep the fraction; integer division would give 0 for a count of 3 out of 4.
    m->barValue = static_cast<float>(m->textValue) / static_cast<float>(target);
}

// Follows the same rule as levelGoal for watched ads: 7 of 10 fills the bar to 0.7, and 12 is
// shown as 10.
void MissionPanelHandler::adGoal(int slot, int target) {
    MissionStats* m = eng::at(missionsData, slot, "MissionPanelHandler.missionsData");
    if (!m) return;
    const int v = eng::prefs().getInt(keys::kViewedAds);
    if (v < target) {
        m->state = MissionState::Unavailable;
        m->textValue = v;
    } else {
        m->state = MissionState::Available_ToClaim;
        m->textValue = target;
    }
    m->barValue = static_cast<float>(m->textValue) / static_cast<float>(target);
}

// Slots without a goal here keep the state, count and bar value they already hold, and
// RefreshPanel still draws them.
void MissionPanelHandler::EvaluateMissions() {
    levelGoal(kCitySlot, keys::kCityLevel, kCityTarget);
    levelGoal(kOffroadSlot, keys::kOffroadLevel, kOffroadTarget);
    adGoal(kAdsSlot, kAdsTarget);
    levelGoal(kParkingSlot, keys::kParkingLevel, kParkingTarget);
    RefreshPanel();
}

void MissionPanelHandler::RefreshPanel() {
    for (size_t i = 0; i < missionsData.size(); ++i) {
        MissionStats& m = missionsData[i];
        if (m.fillingBar) m.fillingBar->setFillAmount(m.barValue);
        if (m.currentValueText) {
            // The right-hand number is the slot's own totalvalue, which the goals never set, so it
            // has to match the target constants for label and bar to agree.
            m.currentValueText->setText(std::to_string(m.textValue) + "/" + std::to_string(m.totalvalue));
        }
        if (eng::prefs().getInt(keys::key(keys::kClaimed, static_cast<int>(i))) == 1) {
            m.state = MissionState::Claimed;
            setActive(m.AvailableBt, false);
            setActive(m.UnavailableBt, false);
            setActive(m.DoneBt, true);
            // Skips the lines below, which would hide DoneBt again.
            continue;
        }
        setActive(m.DoneBt, false);
        const bool claimable = m.state == MissionState::Available_ToClaim;
        setActive(m.UnavailableBt, !claimable);
        setActive(m.AvailableBt, claimable);
    }
}

void MissionPanelHandler::ClaimMissionReward(int n) {
    if (const auto* sprite = eng::at(rewardSprites, n, "MissionPanelHandler.rewardSprites")) {
        if (rewardSourceImg) rewardSourceImg->sprite = *sprite;
    }
    setActive(rewardPanel, true);
    // Stored before the refresh, so the same call already turns slot n to Claimed. A missing
    // reward picture does not hold the claim back.
    eng::prefs().setInt(keys::key(keys::kClaimed, n), 1);
    RefreshPanel();
}

bool MissionPanelHandler::IsAnyClaimAvailable() {
    // The refresh inside this call turns stored claims back to Claimed, so a reached goal that was
    // already claimed does not count below.
    EvaluateMissions();
    return std::any_of(missionsData.begin(), missionsData.end(),
                       [](const MissionStats& m) { return m.state == MissionState::Available_ToClaim; });
}

void MissionPanelHandler::bind(eng::ClassBuilder<MissionPanelHandler>& b) {
    b.field("missionsData", &MissionPanelHandler::missionsData)
        .field("rewardPanel", &MissionPanelHandler::rewardPanel)
        .field("rewardSourceImg", &MissionPanelHandler::rewardSourceImg)
        .field("rewardSprites", &MissionPanelHandler::rewardSprites)
        .op("ClaimMissionReward", &MissionPanelHandler::ClaimMissionReward)
        .op("EvaluateMissions", &MissionPanelHandler::EvaluateMissions)
        .op("RefreshPanel", &MissionPanelHandler::RefreshPanel);
}

ENG_REGISTER(MissionPanelHandler)

void Counter::start() { startRoutine(CountUp(), "CountUp"); }

// The wait comes before each text, so the label's initial text stays for 0.3 seconds and "50+"
// arrives after about 1.2.
eng::Routine Counter::CountUp() {
    static constexpr const char* kLabels[] = {"20+", "30+", "40+", "50+"};
    for (const char* label : kLabels) {
        co_await eng::WaitSeconds{kCounterStep};
        if (numberText) numberText->setText(label);
    }
}

void Counter::bind(eng::ClassBuilder<Counter>& b) { b.field("numberText", &Counter::numberText); }

ENG_REGISTER(Counter)
