// The banner slots and the app-open ad.
#include "services/admob_ad_manager.h"

#include "platform/core/log.h"

namespace ads = eng::ads;

namespace {

// One of the six banner places: the manager's handle and flags for it, and what a new banner there asks for.
struct BannerSlot {
    // Pointers to members, applied as this->*slot.view, so showSlot, hideSlot and
    // ChangeBannerBools can serve all six places with one body each.
    std::shared_ptr<ads::BannerView> AdmobAdManager::*view;
    bool AdmobAdManager::*loaded;
    bool AdmobAdManager::*showing;
    ads::AdSize (*size)();  // asked when the banner is created: adaptive sizes follow the screen
    ads::AdPosition position;
};

// The values are row indexes into kSlots, which showSlot and hideSlot use without a range check,
// so both lists must keep the same order: kTopLeft is row 0 and kSmartTop is row 5, the last.
enum Slot { kTopLeft, kTopRight, kRectangleBottomLeft, kFullAdaptiveTop, kCustomWidthAdaptiveTop, kSmartTop };

constexpr int kCustomAdaptiveWidth = 500;

const BannerSlot kSlots[] = {
    {&AdmobAdManager::bannerViewTopLeft, &AdmobAdManager::bannerViewTopLeftLoaded,
     &AdmobAdManager::bannerViewTopLeftShowing, [] { return ads::AdSize::banner(); }, ads::AdPosition::TopLeft},
    {&AdmobAdManager::bannerViewTopRight, &AdmobAdManager::bannerViewTopRightLoaded,
     &AdmobAdManager::bannerViewTopRightShowing, [] { return ads::AdSize::banner(); }, ads::AdPosition::TopRight},
    {&AdmobAdManager::bannerViewRectangleBottomLeft, &AdmobAdManager::bannerViewRectangleBottomLeftLoaded,
     &AdmobAdManager::bannerViewRectangleBottomLeftShowing, [] { return ads::AdSize::mediumRectangle(); },
     ads::AdPosition::BottomLeft},
    {&AdmobAdManager::bannerViewFullAdaptiveTop, &AdmobAdManager::bannerViewFullAdaptiveTopLoaded,
     &AdmobAdManager::bannerViewFullAdaptiveTopShowing,
     [] { return ads::AdSize::currentOrientationAnchoredAdaptive(ads::AdSize::kFullWidth); }, ads::AdPosition::Top},
    {&AdmobAdManager::bannerViewCustomWidthAdaptiveTop, &AdmobAdManager::bannerViewCustomWidthAdaptiveTopLoaded,
     &AdmobAdManager::bannerViewCustomWidthAdaptiveTopShowing,
     [] { return ads::AdSize::currentOrientationAnchoredAdaptive(kCustomAdaptiveWidth); }, ads::AdPosition::Top},
    {&AdmobAdManager::bannerViewSmartTop, &AdmobAdManager::bannerViewSmartTopLoaded,
     &AdmobAdManager::bannerViewSmartTopShowing, [] { return ads::AdSize::smartBanner(); }, ads::AdPosition::Top},
};

}  // namespace

// ---- banners ----

void AdmobAdManager::ShowAdMobBannerTopLeft() { showSlot(kTopLeft); }
void AdmobAdManager::ShowAdMobBannerTopRight() { showSlot(kTopRight); }
void AdmobAdManager::ShowAdMobRectangleBannerBottomLeft() { showSlot(kRectangleBottomLeft); }
void AdmobAdManager::ShowAdmobAdpativeBannerTop() { showSlot(kFullAdaptiveTop); }
void AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth() { showSlot(kCustomWidthAdaptiveTop); }
void AdmobAdManager::ShowAdmobSmartBannerTop() { showSlot(kSmartTop); }

void AdmobAdManager::HideAdmobTopLeftBanner() { hideSlot(kTopLeft); }
void AdmobAdManager::HideAdmobTopRightBanner() { hideSlot(kTopRight); }
void AdmobAdManager::HideAdmobBottomLeftBanner() { hideSlot(kRectangleBottomLeft); }

void AdmobAdManager::HideAdmobTopBanner() {
    hideSlot(kFullAdaptiveTop);
    hideSlot(kCustomWidthAdaptiveTop);
    hideSlot(kSmartTop);
}

void AdmobAdManager::HideAllAdmobBanners() {
    HideAdmobTopBanner();
    hideSlot(kRectangleBottomLeft);
    hideSlot(kTopLeft);
    hideSlot(kTopRight);
}

// The first call for a slot creates a banner and requests its ad; once ChangeBannerBools has set
// the loaded flag, later calls show the same view again without a new request.
void AdmobAdManager::showSlot(int index) {
    const BannerSlot& slot = kSlots[index];
    // A banner still loading, or one that failed, is replaced by a fresh one with the next id.
    if (!(this->*slot.loaded)) {
        // ChangeBannerBools finds the slot through this stored handle, so a load result can be
        // matched to the new banner only after this assignment.
        this->*slot.view = ShowAdmobBanner(this->*slot.view, slot.size(), slot.position);
    } else if (this->*slot.view) {
        (this->*slot.view)->show();
        this->*slot.showing = true;
    }
}

// Leaves the loaded flag and the view in place, so the next showSlot brings a loaded banner back
// without a new request. A slot with no view only has its showing flag cleared.
void AdmobAdManager::hideSlot(int index) {
    const BannerSlot& slot = kSlots[index];
    if (this->*slot.view) (this->*slot.view)->hide();
    this->*slot.showing = false;
}

// Destroys the slot's old banner before creating the next one, then picks the id. An empty entry,
// an empty list or an index outside the list falls back to the sample id; ShowTestAds also uses it
// and leaves the rotation where it is.
std::shared_ptr<ads::BannerView> AdmobAdManager::ShowAdmobBanner(std::shared_ptr<ads::BannerView> old,
                                                                 ads::AdSize size, ads::AdPosition position) {
    if (old) old->destroy();
    std::string unitId = kSampleBannerId;
    if (!ShowTestAds) {
        const int count = static_cast<int>(admobBannerIds.size());
        const int i = bannerInc;
        if (i >= 0 && i < count && !admobBannerIds[static_cast<size_t>(i)].empty()) {
            unitId = admobBannerIds[static_cast<size_t>(i)];
        }
        bannerInc = i + 1;
        // Wraps the rotation: with three ids and bannerInc at 2, entry 2 is used and the index
        // returns to 0. An empty list gives 1 >= 0, so it stays at 0.
        if (bannerInc >= count || bannerInc < 0) bannerInc = 0;
    }
    std::shared_ptr<ads::BannerView> view = ads::BannerView::create(unitId, size, position);
    // The handlers go on before loadAd, so that no load result can arrive without a listener.
    ListenToAdEvents(*view);
    view->loadAd(CreateAdRequest());
    return view;
}

void AdmobAdManager::ListenToAdEvents(ads::BannerView& view) {
    // The handlers capture the id, not the view: holding a shared_ptr to the view inside its own
    // callbacks would keep it alive in a cycle.
    const std::uint64_t id = view.id();
    view.onBannerAdLoaded = whileAlive([id](AdmobAdManager& m) { m.ChangeBannerBools(id, true); });
    view.onBannerAdLoadFailed =
        whileAlive([id](AdmobAdManager& m, const ads::LoadAdError&) { m.ChangeBannerBools(id, false); });
}

// Success raises both flags. A failure clears both, which makes the next showSlot replace the
// banner instead of showing it. An id that no slot holds changes nothing.
void AdmobAdManager::ChangeBannerBools(std::uint64_t bannerId, bool on) {
    for (const BannerSlot& slot : kSlots) {
        const auto& view = this->*slot.view;
        if (view && view->id() == bannerId) {
            this->*slot.loaded = on;
            this->*slot.showing = on;
        }
    }
}

// Only the first entry is rewritten here; ShowAdmobBanner covers later empty entries when their
// turn comes. An empty list stays empty.
void AdmobAdManager::CheckForAdIds() {
    if (!admobBannerIds.empty() && admobBannerIds.front().empty()) admobBannerIds.front() = kSampleBannerId;
}

// ---- app-open ad ----

void AdmobAdManager::LoadAppOpenAd() {
    if (stopShowingAds) return;
    // The old ad goes before the request, so appOpenAd stays empty until a load succeeds.
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    useSampleIdIfNeeded(appOpenAdID, kSampleAppOpenId);
    ads::AppOpenAd::load(appOpenAdID, CreateAdRequest(),
                         whileAlive([](AdmobAdManager& m, std::shared_ptr<ads::AppOpenAd> ad,
                                       std::optional<ads::LoadAdError> error) {
                             // A failed load leaves appOpenAd empty and is not retried here; the
                             // next showAdmobAppOpenAd requests again.
                             if (error || !ad) return;
                             m.appOpenAd = ad;
                             // An ad that fails to open is dropped and a new one requested.
                             ad->onAdFullScreenContentFailed =
                                 m.whileAlive([](AdmobAdManager& mm, const ads::AdError& failure) {
                                     mm.LoadAppOpenAd();
                                     eng::log::info("App open ad failed to open full screen content with error : " +
                                                    failure.description());
                                 });
                         }));
}

void AdmobAdManager::showAdmobAppOpenAd() {
    if (stopShowingAds) return;
    // When no ad can be shown, this call only starts a load. The load's callback stores the ad
    // without showing it, so it takes a later call to display it.
    if (appOpenAd && appOpenAd->canShowAd()) {
        appOpenAd->show();
    } else {
        LoadAppOpenAd();
        eng::log::info("App open ad is not ready yet.");
    }
}
