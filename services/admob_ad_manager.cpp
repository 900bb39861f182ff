/*
 * Loads full-screen ads ahead of time, shows them on request and puts the time scale and loading
 * panel back afterwards. Start-up runs InitAds, and the SDK's answer starts the loads; a
 * successful load stores the ad and hangs handlers on it. A show runs as a routine that saves the
 * time scale, may freeze the game for a moment, and then shows the ad or takes the path for no ad.
 * The handlers for closing and failing lead through shownAdEnded and adClosed. While on screen an
 * ad is also held in shownAds_, so a new load does not destroy it.
 */
#include "services/admob_ad_manager.h"

#include "platform/core/callback.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/scene_refs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using eng::setActive;

namespace ads = eng::ads;

namespace {

std::string paidText(const ads::AdValue& value) {
    // The amount is printed in micros, as it comes: 2500 USD here means 0.0025 USD.
    return std::to_string(value.valueMicros) + " " + value.currencyCode;
}

std::string amountText(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", amount);
    return text;
}

std::string loadErrorText(const std::optional<ads::LoadAdError>& error) {
    // An answer may carry neither ad nor error, so the load handlers below test for both.
    return error ? error->description() : std::string("no ad and no error");
}

// A caller's callback that runs only while the component it belongs to lives. A show outlives scene loads,
// its caller may not.
AdmobAdManager::AdCallback guarded(AdmobAdManager::AdCallback callback, eng::Component* caller, const char* which) {
    // An empty callback must stay empty, since wrapping it would make a callable that passes the
    // test in runCallback and then calls an empty one. Without a caller there is no lifetime to
    // watch, and the callback runs unguarded.
    if (!callback || !caller) return callback;
    return eng::whileAlive(caller, [callback = std::move(callback)](eng::Component&) { callback(); },
                           std::string("AdmobAdManager: dropped the ") + which +
                               " callback of a rewarded show: its component was destroyed before the ad answered");
}

void runCallback(const AdmobAdManager::AdCallback& callback) {
    if (callback) callback();
}

}  // namespace

ENG_REGISTER(AdmobAdManager)

template <class Ad>
void AdmobAdManager::dropAd(std::shared_ptr<Ad>& ad) {
    if (!ad) return;
    bool onScreen = false;
    // An ad on screen is only let go here, not destroyed: shownAds_ keeps it until its closing or
    // failing event. One that is not on screen is destroyed before the handle is cleared.
    for (const auto& shown : shownAds_) onScreen = onScreen || shown == ad;
    if (!onScreen) ad->destroy();
    ad.reset();
}

template <class Ad, class... Args>
void AdmobAdManager::showAd(const std::shared_ptr<Ad>& ad, Args&&... args) {
    // Listed before show, so the entry is there for the ad's events to remove and holds the ad
    // even after a load clears the manager's own handle.
    shownAds_.push_back(ad);
    ad->show(std::forward<Args>(args)...);
}

void AdmobAdManager::bind(eng::ClassBuilder<AdmobAdManager>& b) {
    b.field("ShowTestAds", &AdmobAdManager::ShowTestAds)
        .field("showLoadingAdsPanel", &AdmobAdManager::showLoadingAdsPanel)
        .field("stopShowingAds", &AdmobAdManager::stopShowingAds)
        .field("interstitialAdID", &AdmobAdManager::interstitialAdID)
        .field("RewardeInterstitialAdID", &AdmobAdManager::RewardeInterstitialAdID)
        .field("wantToShowRewardedInterstitialAd", &AdmobAdManager::wantToShowRewardedInterstitialAd)
        .field("rewardedVideoID", &AdmobAdManager::rewardedVideoID)
        .field("wantToShowVideoAd", &AdmobAdManager::wantToShowVideoAd)
        .field("appOpenAdID", &AdmobAdManager::appOpenAdID)
        .field("showAppOpenAd", &AdmobAdManager::showAppOpenAd)
        .field("admobBannerIds", &AdmobAdManager::admobBannerIds)
        .field("AdsNotAvail", &AdmobAdManager::AdsNotAvail)
        .field("LoadingadBg", &AdmobAdManager::LoadingadBg)
        .field("isPause", &AdmobAdManager::isPause)
        .field("isLoadingIntersitialAd", &AdmobAdManager::isLoadingIntersitialAd)
        .field("currentTimeScale", &AdmobAdManager::currentTimeScale)
        .field("wentToBackground", &AdmobAdManager::wentToBackground)
        .field("isLoadingRewardedINtersitialAd", &AdmobAdManager::isLoadingRewardedINtersitialAd)
        .field("isLoadedRewardedIntersitialAd", &AdmobAdManager::isLoadedRewardedIntersitialAd)
        .field("retryAttemptRewarded", &AdmobAdManager::retryAttemptRewarded)
        .field("bannerViewTopLeftLoaded", &AdmobAdManager::bannerViewTopLeftLoaded)
        .field("bannerViewTopRightLoaded", &AdmobAdManager::bannerViewTopRightLoaded)
        .field("bannerViewRectangleBottomLeftLoaded", &AdmobAdManager::bannerViewRectangleBottomLeftLoaded)
        .field("bannerViewFullAdaptiveTopLoaded", &AdmobAdManager::bannerViewFullAdaptiveTopLoaded)
        .field("bannerViewCustomWidthAdaptiveTopLoaded", &AdmobAdManager::bannerViewCustomWidthAdaptiveTopLoaded)
        .field("bannerViewSmartTopLoaded", &AdmobAdManager::bannerViewSmartTopLoaded)
        .field("bannerViewTopLeftShowing", &AdmobAdManager::bannerViewTopLeftShowing)
        .field("bannerViewTopRightShowing", &AdmobAdManager::bannerViewTopRightShowing)
        .field("bannerViewRectangleBottomLeftShowing", &AdmobAdManager::bannerViewRectangleBottomLeftShowing)
        .field("bannerViewFullAdaptiveTopShowing", &AdmobAdManager::bannerViewFullAdaptiveTopShowing)
        .field("bannerViewCustomWidthAdaptiveTopShowing", &AdmobAdManager::bannerViewCustomWidthAdaptiveTopShowing)
        .field("bannerViewSmartTopShowing", &AdmobAdManager::bannerViewSmartTopShowing)
        .field("bannerInc", &AdmobAdManager::bannerInc)
        .op("ShowAdmobInterstitialAd", &AdmobAdManager::ShowAdmobInterstitialAd)
        .op("RewardedADFails", &AdmobAdManager::RewardedADFails)
        .op("LoadInterstitialAd", &AdmobAdManager::LoadInterstitialAd)
        .op("LoadRewardedAd", &AdmobAdManager::LoadRewardedAd)
        .op("LoadRewardedInterstitialAd", &AdmobAdManager::LoadRewardedInterstitialAd)
        .op("InitAds", &AdmobAdManager::InitAds)
        .op("adClosed", &AdmobAdManager::adClosed)
        .op("ShowAdMobBannerTopLeft", &AdmobAdManager::ShowAdMobBannerTopLeft)
        .op("ShowAdMobBannerTopRight", &AdmobAdManager::ShowAdMobBannerTopRight)
        .op("ShowAdMobRectangleBannerBottomLeft", &AdmobAdManager::ShowAdMobRectangleBannerBottomLeft)
        .op("ShowAdmobAdpativeBannerTop", &AdmobAdManager::ShowAdmobAdpativeBannerTop)
        .op("ShowAdmobAdpativeBannerTopCustomWidth", &AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth)
        .op("ShowAdmobSmartBannerTop", &AdmobAdManager::ShowAdmobSmartBannerTop)
        .op("HideAdmobTopLeftBanner", &AdmobAdManager::HideAdmobTopLeftBanner)
        .op("HideAdmobTopRightBanner", &AdmobAdManager::HideAdmobTopRightBanner)
        .op("HideAdmobBottomLeftBanner", &AdmobAdManager::HideAdmobBottomLeftBanner)
        .op("HideAdmobTopBanner", &AdmobAdManager::HideAdmobTopBanner)
        .op("HideAllAdmobBanners", &AdmobAdManager::HideAllAdmobBanners)
        .op("CheckForAdIds", &AdmobAdManager::CheckForAdIds)
        .op("LoadAppOpenAd", &AdmobAdManager::LoadAppOpenAd)
        .op("showAdmobAppOpenAd", &AdmobAdManager::showAdmobAppOpenAd)
        .op("DelayInAppOpen", &AdmobAdManager::DelayInAppOpen);
}

// ---- creation and start-up ----

void AdmobAdManager::awake() {
    // The first manager stays the one; a later one neither replaces it nor removes itself.
    if (!instance) instance = eng::Ref<AdmobAdManager>(this);
    // A later manager is kept across scene loads and starts initialisation as well; only instance
    // stays with the first.
    eng::engine().dontDestroyOnLoad(&object());
    InitAds();
}

void AdmobAdManager::onDestroy() {
    // Destroying the handles drops their queued events, which hold this manager; answers to loads still in flight
    // find it gone through whileAlive.
    for (ads::FullScreenAd* ad : std::initializer_list<ads::FullScreenAd*>{
             _interstitialAd.get(), _rewardedAd.get(), _rewardedInterstitialAd.get(), appOpenAd.get()}) {
        // A handle can be null: no ad has arrived yet, or dropAd cleared it for a new load.
        if (ad) ad->destroy();
    }
    for (const auto& ad : shownAds_) ad->destroy();
    for (auto* view : {&bannerViewTopLeft, &bannerViewTopRight, &bannerViewRectangleBottomLeft,
                       &bannerViewFullAdaptiveTop, &bannerViewCustomWidthAdaptiveTop, &bannerViewSmartTop}) {
        if (*view) (*view)->destroy();
    }
}

void AdmobAdManager::InitAds() {
    ads::initialize(whileAlive([](AdmobAdManager& m, const ads::InitializationStatus&) {
        eng::log::info("startInit");
        m.OnInitializationComp();
    }));
}

void AdmobAdManager::OnInitializationComp() {
    CheckForAdIds();
    // No switches are tested here: the interstitial load and both rewarded loads check their own
    // and return early.
    LoadInterstitialAd();
    LoadAppOpenAd();
    LoadRewardedInterstitialAd();
    LoadRewardedAd();
}

void AdmobAdManager::shownAdEnded(std::uint64_t adId) {
    // The SDK is still delivering this ad's event: dropping the last handle here is allowed.
    std::erase_if(shownAds_, [adId](const auto& ad) { return ad->id() == adId; });
}

void AdmobAdManager::useSampleIdIfNeeded(std::string& id, const char* sampleId) const {
    // Overwrites the field itself, so the earlier id is gone after a load with ShowTestAds on;
    // clearing the flag later does not bring it back.
    if (id.empty() || ShowTestAds) id = sampleId;
}

// ---- the shared close step ----

void AdmobAdManager::adClosed() {
    // Also runs when a show found no ad, to undo the loading state. The scale left at the end is 0
    // or 1 by isPause, so a caller that wants the saved scale back must set it after this call: a
    // saved 0.5 would otherwise end as 1.
    eng::time::setTimeScale(currentTimeScale);
    setActive(LoadingadBg, false);
    // The pause panel keeps its rectangle banner.
    if (!isPause) HideAdmobBottomLeftBanner();
    // A pause stays a pause: behind the level's pause panel the game keeps standing still after the ad.
    eng::time::setTimeScale(isPause ? 0.f : 1.f);
    // A full-screen ad can itself send the app to the background. Clearing the flag keeps
    // DelayInAppOpen from taking that for a return by the player.
    wentToBackground = false;
}

// ---- interstitial ----

void AdmobAdManager::LoadInterstitialAd() {
    // The flag covers more than the request: after a successful load it stays set until the ad
    // opens, closes or fails, so a further call does not drop an ad that is waiting to be shown.
    if (stopShowingAds || isLoadingIntersitialAd) return;
    eng::log::info("loading intersitial ad");
    isLoadingIntersitialAd = true;
    dropAd(_interstitialAd);
    useSampleIdIfNeeded(interstitialAdID, kSampleInterstitialId);
    ads::InterstitialAd::load(
        interstitialAdID, CreateAdRequest(),
        whileAlive([](AdmobAdManager& m, std::shared_ptr<ads::InterstitialAd> ad,
                      std::optional<ads::LoadAdError> error) {
            if (error || !ad) {
                eng::log::info("interstitial ad failed to load an ad with error : " + loadErrorText(error));
                m.isLoadingIntersitialAd = false;
                return;
            }
            eng::log::info("Interstitial ad loaded with response : " + ad->responseInfo().description());
            m._interstitialAd = ad;
            m.RegisterReloadHandler(*ad);
        }));
}

void AdmobAdManager::RegisterReloadHandler(ads::InterstitialAd& ad) {
    // The handlers keep the number instead of the pointer: a shared pointer held in the ad's own
    // handler would keep the ad alive.
    const std::uint64_t id = ad.id();
    ad.onAdFullScreenContentOpened = whileAlive([](AdmobAdManager& m) {
        m.isLoadingIntersitialAd = false;
        m.wentToBackground = false;
        eng::log::info("Intersitial ad opened");
    });
    // The order matters. With the ad still in shownAds_, the next load would only let the handle
    // go without destroying it, and with the loading flag set it would return at once. The
    // app-open ad comes last, after adClosed has put the panel and time scale back.
    ad.onAdFullScreenContentClosed = whileAlive([id](AdmobAdManager& m) {
        m.shownAdEnded(id);
        m.isLoadingIntersitialAd = false;
        m.adClosed();
        m.LoadInterstitialAd();
        m.showAdmobAppOpenAd();
        eng::log::info("intersitial ad closed");
    });
    ad.onAdFullScreenContentFailed = whileAlive([id](AdmobAdManager& m, const ads::AdError&) {
        m.shownAdEnded(id);
        m.isLoadingIntersitialAd = false;
        m.adClosed();
        eng::log::info("fail To load");
        m.LoadInterstitialAd();
        eng::log::info("intersitial ad fail to load");
    });
}

void AdmobAdManager::ShowAdmobInterstitialAd() {
    if (stopShowingAds) return;
    startRoutine(showInstersitialAd(), "showInstersitialAd");
}

eng::Routine AdmobAdManager::showInstersitialAd() {
    // Saved before the freeze below; otherwise the scale to return to would be 0.
    currentTimeScale = eng::time::timeScale();
    if (showLoadingAdsPanel) {
        eng::time::setTimeScale(0.f);
        setActive(LoadingadBg, true);
        ShowAdMobRectangleBannerBottomLeft();
        // Counted in real time because the game's time stands still.
        co_await eng::WaitRealSeconds{2.f};
    }
    // Looked at after the wait, as the ad may have arrived or run out meanwhile.
    if (_interstitialAd && _interstitialAd->canShowAd()) {
        // The close handler tries to show an app-open ad, so one is asked for now, before this ad
        // goes up.
        LoadAppOpenAd();
        showAd(_interstitialAd);
    } else {
        eng::time::setTimeScale(currentTimeScale);
        LoadInterstitialAd();
        adClosed();
    }
}

// ---- rewarded ----

void AdmobAdManager::LoadRewardedAd() {
    if (stopShowingAds || !wantToShowVideoAd) return;
    useSampleIdIfNeeded(rewardedVideoID, kSampleRewardedId);
    // There is no loading flag for this kind: a call gives up a ready ad and asks for a new one.
    dropAd(_rewardedAd);
    eng::log::info("Loading the rewarded ad.");
    ads::RewardedAd::load(rewardedVideoID, CreateAdRequest(),
                          whileAlive([](AdmobAdManager& m, std::shared_ptr<ads::RewardedAd> ad,
                                        std::optional<ads::LoadAdError> error) {
                              if (error || !ad) {
                                  eng::log::error("Rewarded ad failed to load an ad with error : " +
                                                  loadErrorText(error));
                                  return;
                              }
                              eng::log::info("Rewarded ad loaded with response : " +
                                             ad->responseInfo().description());
                              m._rewardedAd = ad;
                              m.RegisterVideoAdEventHandlers(*ad);
                          }));
}

void AdmobAdManager::RegisterVideoAdEventHandlers(ads::RewardedAd& ad) {
    const std::uint64_t id = ad.id();
    // These handlers only log and do not touch the manager, so they need no whileAlive.
    ad.onAdPaid = [](const ads::AdValue& value) { eng::log::info("Rewarded ad paid " + paidText(value) + "."); };
    ad.onAdImpressionRecorded = [] { eng::log::info("Rewarded ad recorded an impression."); };
    ad.onAdClicked = [] { eng::log::info("Rewarded ad was clicked."); };
    ad.onAdFullScreenContentOpened = [] { eng::log::info("Rewarded ad full screen content opened."); };
    // Closing brings no reward by itself; that comes through the handler passed to show in
    // showVideoAd. The ad leaves shownAds_ first, so LoadRewardedAd can destroy it before asking
    // for the next.
    ad.onAdFullScreenContentClosed = whileAlive([id](AdmobAdManager& m) {
        m.shownAdEnded(id);
        m.adClosed();
        eng::log::info("Rewarded ad full screen content closed.");
        m.LoadRewardedAd();
        m.showAdmobAppOpenAd();
    });
    ad.onAdFullScreenContentFailed = whileAlive([id](AdmobAdManager& m, const ads::AdError& error) {
        m.shownAdEnded(id);
        m.adClosed();
        // Must follow adClosed, which leaves 0 or 1: this brings back the scale saved when the
        // show began.
        eng::time::setTimeScale(m.currentTimeScale);
        eng::log::error("Rewarded ad failed to open full screen content with error : " + error.description());
        m.LoadRewardedAd();
    });
}

void AdmobAdManager::ShowRewardedVideoAd(AdCallback reward, AdCallback failed, eng::Component* caller) {
    if (stopShowingAds || !wantToShowVideoAd) return;
    // Both callbacks are guarded before the routine starts, because the caller may be destroyed
    // during the wait or while the ad is up.
    startRoutine(showVideoAd(guarded(std::move(reward), caller, "reward"), guarded(std::move(failed), caller, "failure")),
                 "showVideoAd");
}

eng::Routine AdmobAdManager::showVideoAd(AdCallback reward, AdCallback failed) {
    currentTimeScale = eng::time::timeScale();
    if (showLoadingAdsPanel) {
        eng::time::setTimeScale(0.f);
        co_await eng::WaitRealSeconds{0.1f};
    }
    if (_rewardedAd && _rewardedAd->canShowAd()) {
        LoadAppOpenAd();
        // The reward callback is copied into the handler, since the routine can finish long before
        // the ad pays out. The time scale is back before the callback runs.
        showAd(_rewardedAd, whileAlive([reward](AdmobAdManager& m, const ads::Reward& earned) {
            eng::log::info("Rewarding User");
            eng::time::setTimeScale(m.currentTimeScale);
            eng::log::info("Rewarded ad rewarded the user. Type: " + earned.type +
                           ", amount: " + amountText(earned.amount) + ".");
            runCallback(reward);
        }));
    } else {
        // With a saved scale of 0.5 and no pause, adClosed leaves 1 and the next line makes it 0.5
        // again; failed then runs with the game's speed as it was.
        adClosed();
        eng::time::setTimeScale(currentTimeScale);
        runCallback(failed);
    }
}

// ---- rewarded interstitial ----

void AdmobAdManager::LoadRewardedInterstitialAd() {
    if (!wantToShowRewardedInterstitialAd) return;
    useSampleIdIfNeeded(RewardeInterstitialAdID, kSampleRewardedInterstitialId);
    if (isLoadingRewardedINtersitialAd) return;
    // A ready ad is kept, and both the flag and the ad itself must agree on that; the flag alone
    // could outlast the ad.
    if (isLoadedRewardedIntersitialAd && _rewardedInterstitialAd && _rewardedInterstitialAd->canShowAd()) return;
    isLoadedRewardedIntersitialAd = false;
    dropAd(_rewardedInterstitialAd);
    isLoadingRewardedINtersitialAd = true;
    eng::log::info("Loading the rewarded interstitial ad.");
    ads::AdRequest request;
    request.keywords.push_back("vantor-admob-sample");
    ads::RewardedInterstitialAd::load(
        RewardeInterstitialAdID, request,
        whileAlive([](AdmobAdManager& m, std::shared_ptr<ads::RewardedInterstitialAd> ad,
                      std::optional<ads::LoadAdError> error) {
            if (error || !ad) {
                eng::log::error("rewarded interstitial ad failed to load an ad with error : " + loadErrorText(error));
                m.isLoadingRewardedINtersitialAd = false;
                m.isLoadedRewardedIntersitialAd = false;
                return;
            }
            eng::log::info("Rewarded interstitial ad loaded with response : " + ad->responseInfo().description());
            // Unlike the interstitial's flag, this one is cleared on success;
            // isLoadedRewardedIntersitialAd then guards the waiting ad.
            m.isLoadingRewardedINtersitialAd = false;
            m.isLoadedRewardedIntersitialAd = true;
            m._rewardedInterstitialAd = ad;
            m.RegisterRewardedInterstitialHandlers(*ad);
        }));
}

void AdmobAdManager::RegisterRewardedInterstitialHandlers(ads::RewardedInterstitialAd& ad) {
    const std::uint64_t id = ad.id();
    ad.onAdPaid = whileAlive([](AdmobAdManager& m, const ads::AdValue& value) {
        // The ad covering the game may have set this flag through onApplicationPause; the events
        // of this kind clear it early, not only on closing.
        m.wentToBackground = false;
        eng::log::info("Rewarded interstitial ad paid " + paidText(value) + ".");
    });
    ad.onAdImpressionRecorded = whileAlive([](AdmobAdManager& m) {
        eng::time::setTimeScale(m.currentTimeScale);
        m.wentToBackground = false;
        eng::log::info("Rewarded interstitial ad recorded an impression.");
    });
    ad.onAdClicked = [] { eng::log::info("Rewarded interstitial ad was clicked."); };
    ad.onAdFullScreenContentOpened = whileAlive([](AdmobAdManager& m) {
        m.wentToBackground = false;
        eng::log::info("Rewarded interstitial ad full screen content opened.");
    });
    ad.onAdFullScreenContentClosed = whileAlive([id](AdmobAdManager& m) {
        m.shownAdEnded(id);
        m.adClosed();
        eng::time::setTimeScale(m.currentTimeScale);
        eng::log::info("Rewarded interstitial ad full screen content closed.");
        // Marks the ad as used, so the next LoadRewardedInterstitialAd asks for a new one. None is
        // asked for here; a show that finds no ad schedules it.
        m.isLoadedRewardedIntersitialAd = false;
    });
    ad.onAdFullScreenContentFailed = whileAlive([id](AdmobAdManager& m, const ads::AdError& error) {
        m.shownAdEnded(id);
        m.adClosed();
        eng::time::setTimeScale(m.currentTimeScale);
        m.isLoadingRewardedINtersitialAd = false;
        eng::log::error("Rewarded interstitial ad failed to open full screen content with error : " +
                        error.description());
    });
}

void AdmobAdManager::ShowRewardedInterstitialAd(AdCallback reward, AdCallback failed, eng::Component* caller) {
    if (stopShowingAds) return;
    startRoutine(rewardedIntersitial(guarded(std::move(reward), caller, "reward"),
                                     guarded(std::move(failed), caller, "failure")),
                 "rewardedIntersitial");
}

eng::Routine AdmobAdManager::rewardedIntersitial(AdCallback reward, AdCallback failed) {
    currentTimeScale = eng::time::timeScale();
    if (showLoadingAdsPanel) {
        eng::time::setTimeScale(0.f);
        co_await eng::WaitRealSeconds{0.1f};
    }
    // No app-open ad is loaded here, and the close handler of this kind shows none.
    if (_rewardedInterstitialAd && _rewardedInterstitialAd->canShowAd()) {
        showAd(_rewardedInterstitialAd, whileAlive([reward](AdmobAdManager& m, const ads::Reward& earned) {
            eng::log::info("Rewarded interstitial ad rewarded the user. Type: " + earned.type +
                           ", amount: " + amountText(earned.amount) + ".");
            // Cleared at the reward as well as on closing, so a load in between does not take the
            // ad for a ready one.
            m.isLoadedRewardedIntersitialAd = false;
            eng::log::info("Rewarding User");
            eng::time::setTimeScale(m.currentTimeScale);
            runCallback(reward);
        }));
    } else {
        ++retryAttemptRewarded;
        adClosed();
        eng::time::setTimeScale(currentTimeScale);
        // The wait doubles with the count: 1 gives 2 seconds, 3 gives 8, and 6 or more gives 64.
        const float retryDelay = std::pow(2.f, static_cast<float>(std::min(6, retryAttemptRewarded)));
        invoke(&AdmobAdManager::LoadRewardedInterstitialAd, retryDelay);
        runCallback(failed);
    }
}

void AdmobAdManager::Show_RewardedVideoAd_RewardedIntersitialAd(AdCallback reward, AdCallback failed,
                                                                 eng::Component* caller) {
    // The video goes first when both are ready. The callbacks are moved in one branch only, so
    // neither show gets an emptied one.
    if (_rewardedAd && _rewardedAd->canShowAd()) {
        ShowRewardedVideoAd(std::move(reward), std::move(failed), caller);
    } else if (_rewardedInterstitialAd && _rewardedInterstitialAd->canShowAd()) {
        ShowRewardedInterstitialAd(std::move(reward), std::move(failed), caller);
    }
}

// ---- the ads-not-available notice ----

void AdmobAdManager::RewardedADFails() {
    setActive(AdsNotAvail, true);
    // A repeated call starts the time over: called again after 1.5 seconds, the notice goes after
    // 3.5 seconds instead of 2.
    if (hideTimer_) stopRoutine(hideTimer_);
    hideTimer_ = startRoutine(HideAdsNotAvailableTextAfterDelay(), "HideAdsNotAvailableTextAfterDelay");
}

eng::Routine AdmobAdManager::HideAdsNotAvailableTextAfterDelay() {
    co_await eng::WaitSeconds{2.f};
    setActive(AdsNotAvail, false);
}

// ---- the return from the background ----

void AdmobAdManager::onApplicationPause(bool paused) {
    if (stopShowingAds || !showAppOpenAd) return;
    if (paused) {
        // Also while a full-screen ad covers the game; its events clear the flag again.
        wentToBackground = true;
    } else {
        // Leaves one check pending if the app goes out and back twice within the delay. The 0.15
        // seconds give a closing ad's events time to clear the flag first.
        cancelInvoke(&AdmobAdManager::DelayInAppOpen);
        invoke(&AdmobAdManager::DelayInAppOpen, 0.15f);
    }
}

void AdmobAdManager::DelayInAppOpen() {
    // Tested after the delay, not on return, so a flag cleared by adClosed in between stops the
    // app-open ad.
    if (wentToBackground) showAdmobAppOpenAd();
}
