/*
 * Each clip supplies an opacity, and the mixer blends the playing clips into one alpha for the
 * bound canvas group.
 */
#include "slalom/screen_fade.h"

#include "platform/ui/ui.h"

#include <algorithm>

ENG_TIMELINE_CLIP(ScreenFade)
ENG_TIMELINE_MIXER(ScreenFadeMixer)

void ScreenFade::bind(eng::RecordBuilder<ScreenFade>& b) { b.field("opacity", &ScreenFade::opacity); }

std::unique_ptr<eng::ClipBehaviour> ScreenFade::createBehaviour() const {
    auto p = std::make_unique<ScreenFadePlayable>();
    p->opacity = opacity;
    return p;
}

void ScreenFadeMixer::processFrame(const std::vector<eng::MixerInput>& inputs, eng::SceneObject* binding) {
    eng::CanvasGroup* group = binding ? binding->getComponent<eng::CanvasGroup>() : nullptr;
    // A non-null group also proves binding is non-null, which the last line relies on.
    if (!group) return;
    float alpha = 0.f;
    for (const eng::MixerInput& in : inputs) {
        const auto* fade = in.as<ScreenFadePlayable>();
        if (in.valid() && fade && in.playing) alpha += in.weight * fade->opacity;
    }
    // Overlapping clips add up: weights 0.75 and 0.5 at full opacity give 1.25, held to 1.
    alpha = std::clamp(alpha, 0.f, 1.f);
    group->setAlpha(alpha);
    if (binding->activeSelf() != (alpha > 0.f)) binding->setActive(alpha > 0.f);
}
