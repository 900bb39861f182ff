// The mode-selection list's entrance: each time the list is shown its
// animator plays "ModeSelection" once and is switched off 4.1 seconds later,
// so the list rests where the animation left it.
#pragma once

#include "platform/core/registry.h"

class ScrollAnim : public eng::Component {
    ENG_COMPONENT(ScrollAnim)
public:
    // Switches the animator off (delayed call).
    void DisableAnim();

    void onEnable() override;

    static void bind(eng::ClassBuilder<ScrollAnim>& b);
};
