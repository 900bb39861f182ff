// Menu components that carry no behaviour of their own: the adaptive-banner
// marker and three screen transitions whose start operations the scenes'
// buttons and animation events may call.
#pragma once

#include "platform/core/registry.h"

class ShowAdaptiveAd : public eng::Component {
    ENG_COMPONENT(ShowAdaptiveAd)
public:
    void onEnable() override {}
    void onDisable() override {}

    static void bind(eng::ClassBuilder<ShowAdaptiveAd>&) {}
};

class RectangleGridTransition : public eng::Component {
    ENG_COMPONENT(RectangleGridTransition)
public:
    void RectangleGridStart() {}

    static void bind(eng::ClassBuilder<RectangleGridTransition>& b);
};

class DoubleWipeTransition : public eng::Component {
    ENG_COMPONENT(DoubleWipeTransition)
public:
    void DoubleWipeStart() {}

    static void bind(eng::ClassBuilder<DoubleWipeTransition>& b);
};

class DiagonalRectangleGridTransition : public eng::Component {
    ENG_COMPONENT(DiagonalRectangleGridTransition)
public:
    float startDelay = 0.f;  // seconds; a setting the transition keeps

    void DiagonalRectangleGridStart() {}

    static void bind(eng::ClassBuilder<DiagonalRectangleGridTransition>& b);
};
