/*
 * Lets the player pick a star rating and opens the store page from the rate-now button. Showing
 * the panel locks that button, and RateUsBtns unlocks it or locks it again with each star pressed.
 */
#include "frontend/rate_us_panel.h"

#include "platform/system/browser.h"
#include "platform/core/prefs.h"
#include "state/keys.h"

namespace {

constexpr int kLowestGoodRating = 3;  // star index 3 is the fourth star

}  // namespace

void rateUsPanel::onEnable() {
    if (now) now->setInteractable(false);
}

void rateUsPanel::RateUsBtns(int stars) {
    if (now) now->setInteractable(stars >= kLowestGoodRating);
    // Every star is put out before the chosen ones are lit, so going from index 4 down to 1 leaves
    // just stars 0 and 1 lit.
    for (const eng::ObjRef& b : Btns) {
        if (!b) continue;
        if (eng::SceneObject* lit = b->child(0)) lit->setActive(false);
    }
    // The size check keeps a high index within the list.
    for (int k = 0; k <= stars && k < static_cast<int>(Btns.size()); ++k) {
        const eng::ObjRef& b = Btns[static_cast<size_t>(k)];
        if (!b) continue;
        if (eng::SceneObject* lit = b->child(0)) lit->setActive(true);
    }
}

void rateUsPanel::RateUs() {
    eng::browser::openUrl(rateUsUrl);
    eng::prefs().setInt(keys::kRateUs, 1);
    if (rate_UsPanel) rate_UsPanel->setActive(false);
}

void rateUsPanel::bind(eng::ClassBuilder<rateUsPanel>& b) {
    b.field("Btns", &rateUsPanel::Btns)
        .field("rate_UsPanel", &rateUsPanel::rate_UsPanel)
        .field("now", &rateUsPanel::now)
        .field("rateUsUrl", &rateUsPanel::rateUsUrl)
        .op("RateUsBtns", &rateUsPanel::RateUsBtns)
        .op("RateUs", &rateUsPanel::RateUs);
}

ENG_REGISTER(rateUsPanel)
