/*
 * Plays the list's entrance animation whenever the component is enabled, then switches the
 * animator off by a delayed call. Without an animator both steps do nothing.
 */
#include "frontend/scroll_anim.h"

#include "platform/ui/animator.h"
#include "platform/core/object.h"

namespace {

constexpr float kAnimationSeconds = 4.1f;

}  // namespace

void ScrollAnim::onEnable() {
    if (auto* animator = object().getComponent<eng::Animator>()) {
        // Needed on later showings, because DisableAnim left the animator switched off.
        animator->setEnabled(true);
        animator->play("ModeSelection");
    }
    invoke(&ScrollAnim::DisableAnim, kAnimationSeconds);
}

void ScrollAnim::DisableAnim() {
    if (auto* animator = object().getComponent<eng::Animator>()) animator->setEnabled(false);
}

void ScrollAnim::bind(eng::ClassBuilder<ScrollAnim>& b) { b.op("DisableAnim", &ScrollAnim::DisableAnim); }

ENG_REGISTER(ScrollAnim)
