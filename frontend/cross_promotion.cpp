/*
 * Steps a picture through a list for as long as the component is enabled, and opens the link
 * stored at the same index as the picture on show.
 */
#include "frontend/cross_promotion.h"

#include "platform/system/browser.h"
#include "platform/core/list.h"

void CrossPromotion::onEnable() {
    currentPromo = 0;
    if (promoImages.empty()) return;
    showCurrent();
    // A single picture has nothing to rotate to, so it stays up without a routine. The name given
    // here is the one onDisable stops, so the two strings must match.
    if (promoImages.size() >= 2) startRoutine(Swap(), "Swap");
}

void CrossPromotion::onDisable() { stopRoutine("Swap"); }

void CrossPromotion::showCurrent() {
    const auto* sprite = eng::at(promoImages, currentPromo, "CrossPromotion.promoImages");
    if (sprite && sourceImage) sourceImage->sprite = *sprite;
}

eng::Routine CrossPromotion::Swap() {
    while (true) {
        co_await eng::WaitSeconds{delay};
        ++currentPromo;
        // Wraps before the picture is drawn: with three pictures the index runs 0, 1, 2, 0.
        if (currentPromo >= static_cast<int>(promoImages.size())) currentPromo = 0;
        showCurrent();
    }
}

void CrossPromotion::GotoLink() {
    if (const std::string* link = eng::at(promoLinks, currentPromo, "CrossPromotion.promoLinks")) {
        eng::browser::openUrl(*link);
    }
}

void CrossPromotion::bind(eng::ClassBuilder<CrossPromotion>& b) {
    b.field("sourceImage", &CrossPromotion::sourceImage)
        .field("promoImages", &CrossPromotion::promoImages)
        .field("promoLinks", &CrossPromotion::promoLinks)
        .field("delay", &CrossPromotion::delay)
        .field("currentPromo", &CrossPromotion::currentPromo)
        .readOnly()
        .op("GotoLink", &CrossPromotion::GotoLink);
}

ENG_REGISTER(CrossPromotion)
