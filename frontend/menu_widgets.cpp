/*
 * Registers one marker component and three transition components for use by scenes, and exposes
 * the transitions' start operations by name. Those operations have empty bodies, so calling one
 * changes nothing on screen.
 */
#include "frontend/menu_widgets.h"

ENG_REGISTER(ShowAdaptiveAd)

void RectangleGridTransition::bind(eng::ClassBuilder<RectangleGridTransition>& b) {
    b.op("RectangleGridStart", &RectangleGridTransition::RectangleGridStart);
}

ENG_REGISTER(RectangleGridTransition)

void DoubleWipeTransition::bind(eng::ClassBuilder<DoubleWipeTransition>& b) {
    b.op("DoubleWipeStart", &DoubleWipeTransition::DoubleWipeStart);
}

ENG_REGISTER(DoubleWipeTransition)

void DiagonalRectangleGridTransition::bind(eng::ClassBuilder<DiagonalRectangleGridTransition>& b) {
    // The delay is exposed as a setting only; DiagonalRectangleGridStart does not read it.
    b.field("startDelay", &DiagonalRectangleGridTransition::startDelay)
        .op("DiagonalRectangleGridStart", &DiagonalRectangleGridTransition::DiagonalRectangleGridStart);
}

ENG_REGISTER(DiagonalRectangleGridTransition)
