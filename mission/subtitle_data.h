// The subtitle track of a cutscene's timeline: clips that carry a line and its
// colour, and the mixer that shows the weighted lines in a UI text.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/timeline.h"

#include <memory>
#include <string>

// The run-time values of one subtitle clip.
class SubtitleDataPlayable : public eng::ClipBehaviour {
public:
    static constexpr const char* kRecordName = "SubtitleDataPlayable";
    std::string text = "A Subtitle";
    eng::Color color{1.f, 1.f, 1.f, 1.f};

    static void bind(eng::RecordBuilder<SubtitleDataPlayable>& b);
};

// A subtitle clip's asset: each playing of the clip gets a copy of the template.
class SubtitleData : public eng::ClipAsset {
public:
    static constexpr const char* kRecordName = "SubtitleData";
    SubtitleDataPlayable subtitleData;

    std::unique_ptr<eng::ClipBehaviour> createBehaviour() const override;
    bool supportsBlending() const override { return true; }
    bool supportsExtrapolation() const override { return true; }

    static void bind(eng::RecordBuilder<SubtitleData>& b);
};

// Shows the subtitle track in the UI text it is bound to. A line shows while
// its clip weighs more than one half; the alpha adds up the parts of the
// weights above one half, so a cross-fade dips through invisible. Bound to
// anything but a text, or to nothing, it leaves the screen alone.
class SubtitleMixer : public eng::TrackMixer {
public:
    void processFrame(const std::vector<eng::MixerInput>& inputs, eng::SceneObject* binding) override;
};
