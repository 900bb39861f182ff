/*
 * Gives each subtitle clip its run-time values and blends the clips that are playing into one UI
 * text. The mixer starts every frame from an empty line, so the text clears itself once no clip
 * counts.
 */
#include "mission/subtitle_data.h"

#include "platform/ui/ui.h"

#include <algorithm>

ENG_TIMELINE_CLIP(SubtitleData)
ENG_TIMELINE_MIXER(SubtitleMixer)

void SubtitleDataPlayable::bind(eng::RecordBuilder<SubtitleDataPlayable>& b) {
    b.field("text", &SubtitleDataPlayable::text).field("color", &SubtitleDataPlayable::color);
}

void SubtitleData::bind(eng::RecordBuilder<SubtitleData>& b) { b.field("subtitleData", &SubtitleData::subtitleData); }

std::unique_ptr<eng::ClipBehaviour> SubtitleData::createBehaviour() const {
    return std::make_unique<SubtitleDataPlayable>(subtitleData);
}

void SubtitleMixer::processFrame(const std::vector<eng::MixerInput>& inputs, eng::SceneObject* binding) {
    eng::Text* text = binding ? binding->getComponent<eng::Text>() : nullptr;
    if (!text) return;
    std::string line;
    eng::Color color(0.f, 0.f, 0.f, 0.f);
    float alpha = 0.f;
    for (const eng::MixerInput& in : inputs) {
        const auto* clip = in.as<SubtitleDataPlayable>();
        const float w = in.weight;
        // Written as !(w > 0) so that a NaN weight is skipped as well.
        if (!in.valid() || !clip || !in.playing || !(w > 0.f)) continue;
        if (w > 0.5f) {
            line = clip->text;
            color = clip->color;
        }
        // For an opaque clip, a weight of 0.75 adds (0.75 - 0.5) * 2 = 0.5, and 0.5 or less adds
        // nothing.
        alpha += (std::max(w, 0.5f) - 0.5f) * (2.f * clip->color.a);
    }
    text->setText(line);
    text->color = eng::Color(color.r, color.g, color.b, alpha);
}
