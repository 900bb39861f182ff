// The slalom levels' entry and exit effect on a timeline: clips that cover
// the screen with a canvas group, as opaque as the clip's weight, so a clip
// that eases in over its whole length fades to black and one that eases out
// fades back in.
#pragma once

#include "platform/ui/timeline.h"

#include <memory>

// One cover: its opacity at full weight.
class ScreenFadePlayable : public eng::ClipBehaviour {
public:
    float opacity = 1.f;
};

class ScreenFade : public eng::ClipAsset {
public:
    static constexpr const char* kRecordName = "ScreenFade";
    float opacity = 1.f;

    std::unique_ptr<eng::ClipBehaviour> createBehaviour() const override;
    bool supportsExtrapolation() const override { return true; }

    static void bind(eng::RecordBuilder<ScreenFade>& b);
};

// Sets the bound canvas group's opacity to the weighted clips' (0 when none
// plays); the group's object stays active only while it can be seen.
class ScreenFadeMixer : public eng::TrackMixer {
public:
    void processFrame(const std::vector<eng::MixerInput>& inputs, eng::SceneObject* binding) override;
};
