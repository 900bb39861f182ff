// The missions panel: long-term goals (unlocked levels of a mode, watched
// rewarded ads) with a progress bar and a count-slash-target label each, and
// a claim button once a goal is reached. Progress is worked out from the
// saved keys whenever the panel is shown; only the claims are stored here.
#pragma once

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <memory>
#include <vector>

enum class MissionState { Available_ToClaim = 0, Unavailable = 1, Claimed = 2 };

namespace eng {
ENG_ENUM_NAMES(MissionState, {MissionState::Available_ToClaim, "Available_ToClaim"},
               {MissionState::Unavailable, "Unavailable"}, {MissionState::Claimed, "Claimed"})
}  // namespace eng

// One mission slot as the scene sets it up.
struct MissionStats {
    static constexpr const char* kRecordName = "MissionStats";

    MissionState state = MissionState::Unavailable;
    eng::ObjRef UnavailableBt, AvailableBt, DoneBt;  // goal not met, claim, claimed
    eng::Ref<eng::Image> fillingBar;                 // progress bar (fill amount)
    float barValue = 0.f;                            // progress shown by the bar
    eng::Ref<eng::Text> currentValueText;            // "count/target"
    int textValue = 0;                               // the count in the label
    int totalvalue = 0;                              // the target in the label

    static void bind(eng::RecordBuilder<MissionStats>& b);
};

class MissionPanelHandler : public eng::Component {
    ENG_COMPONENT(MissionPanelHandler)
public:
    std::vector<MissionStats> missionsData;             // slot i is entry i
    eng::ObjRef rewardPanel;                            // shown by a claim; the scene closes it
    eng::Ref<eng::Image> rewardSourceImg;               // the claimed slot's reward picture
    std::vector<std::shared_ptr<eng::Sprite>> rewardSprites;  // one per slot

    // Shows slot n's reward picture, stores its claim and refreshes the panel.
    void ClaimMissionReward(int n);
    // Evaluates every goal (refreshing the panel); true when some slot can be claimed.
    bool IsAnyClaimAvailable();
    // Works out every evaluated slot from the saved keys, then refreshes the panel.
    void EvaluateMissions();
    // Bars, labels and buttons of every slot from its state and the stored claims.
    void RefreshPanel();

    void onEnable() override;

    static void bind(eng::ClassBuilder<MissionPanelHandler>& b);

private:
    void levelGoal(int slot, std::string_view key, int target);
    void adGoal(int slot, int target);
};

// A label that counts up "20+" to "50+" once, 0.3 seconds a step, before its first frame.
class Counter : public eng::Component {
    ENG_COMPONENT(Counter)
public:
    eng::Ref<eng::Text> numberText;

    void start() override;

    static void bind(eng::ClassBuilder<Counter>& b);

private:
    eng::Routine CountUp();
};
