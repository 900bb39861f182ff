// The game's one ad manager, over the ads SDK of platform/system/ads.h: keeps one ad of each full-screen kind loaded in
// advance, shows interstitials and rewarded ads with their real-time lead-ins and time-scale handling, owns the six
// banner slots and the app-open ad. The first manager created becomes `instance` and survives every scene load.
#pragma once

#include "platform/core/callback.h"

#include "platform/system/ads.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AdmobAdManager : public eng::Component {
    ENG_COMPONENT(AdmobAdManager)
public:
    // A parameterless reward or failure callback of a rewarded show; may be empty.
    using AdCallback = std::function<void()>;

    // The manager every caller uses; empty until one is created and again once it is destroyed.
    inline static eng::Ref<AdmobAdManager> instance;

    // ---- settings (the scene sets them) ----
    bool ShowTestAds = false;           // the network's sample ad-unit ids for every kind
    bool showLoadingAdsPanel = false;   // stop game time and wait a real-time lead-in before a full-screen show
    bool stopShowingAds = false;        // master switch (banners and rewarded-interstitial loads ignore it)
    std::string interstitialAdID;       // rewritten with the sample id when empty or with ShowTestAds
    std::string RewardeInterstitialAdID;
    bool wantToShowRewardedInterstitialAd = false;
    std::string rewardedVideoID;
    bool wantToShowVideoAd = false;
    std::string appOpenAdID;
    bool showAppOpenAd = false;         // show the app-open ad on the return from the background
    std::vector<std::string> admobBannerIds;  // banner ids in rotation; an empty first entry becomes the sample id
    eng::ObjRef AdsNotAvail;            // the ads-not-available notice
    eng::ObjRef LoadingadBg;            // the background shown during the interstitial lead-in

    // ---- state ----
    bool isPause = false;               // the level's pause panel is up (the level controller writes it)
    std::shared_ptr<eng::ads::InterstitialAd> _interstitialAd;
    std::shared_ptr<eng::ads::RewardedAd> _rewardedAd;
    std::shared_ptr<eng::ads::RewardedInterstitialAd> _rewardedInterstitialAd;
    std::shared_ptr<eng::ads::AppOpenAd> appOpenAd;
    bool isLoadingIntersitialAd = false;          // an interstitial load is in flight or its ad is loaded
    float currentTimeScale = 1.f;                 // the time scale when the latest full-screen show started
    bool wentToBackground = false;
    bool isLoadingRewardedINtersitialAd = false;
    bool isLoadedRewardedIntersitialAd = false;
    int retryAttemptRewarded = 0;                 // failed rewarded-interstitial shows since start; never reset

    std::shared_ptr<eng::ads::BannerView> bannerViewTopLeft, bannerViewTopRight, bannerViewRectangleBottomLeft,
        bannerViewFullAdaptiveTop, bannerViewCustomWidthAdaptiveTop, bannerViewSmartTop;
    bool bannerViewTopLeftLoaded = false, bannerViewTopRightLoaded = false,
         bannerViewRectangleBottomLeftLoaded = false, bannerViewFullAdaptiveTopLoaded = false,
         bannerViewCustomWidthAdaptiveTopLoaded = false, bannerViewSmartTopLoaded = false;
    bool bannerViewTopLeftShowing = false, bannerViewTopRightShowing = false,
         bannerViewRectangleBottomLeftShowing = false, bannerViewFullAdaptiveTopShowing = false,
         bannerViewCustomWidthAdaptiveTopShowing = false, bannerViewSmartTopShowing = false;
    int bannerInc = 0;                            // next entry of admobBannerIds to use

    // ---- full-screen operations ----
    // Starts the routine "showInstersitialAd"; returns at once.
    void ShowAdmobInterstitialAd();
    // Starts the routine "showVideoAd". `caller` is the component the callbacks belong to: once it is destroyed
    // (say by a scene load before the SDK answers) its callbacks are dropped with a warning. Calls neither callback
    // when stopShowingAds is set or wantToShowVideoAd is not. Without a lead-in, `failed` may run before this returns.
    void ShowRewardedVideoAd(AdCallback reward, AdCallback failed, eng::Component* caller);
    // Starts the routine "rewardedIntersitial"; as ShowRewardedVideoAd, but ignores wantToShowVideoAd.
    void ShowRewardedInterstitialAd(AdCallback reward, AdCallback failed, eng::Component* caller);
    // The rewarded ad if one can be shown, else the rewarded interstitial if one can, else nothing at all.
    void Show_RewardedVideoAd_RewardedIntersitialAd(AdCallback reward, AdCallback failed, eng::Component* caller);
    // Shows the ads-not-available notice until 2 game seconds after the latest call.
    void RewardedADFails();

    void LoadInterstitialAd();
    void LoadRewardedAd();
    // Also run as a delayed call by this name after a failed show.
    void LoadRewardedInterstitialAd();
    // Starts the SDK; its completion loads every kind.
    void InitAds();
    // The shared close step of every full-screen kind: time scale 1, loading background off, rectangle banner
    // hidden unless the level is paused.
    void adClosed();

    // ---- banners ----
    void ShowAdMobBannerTopLeft();
    void ShowAdMobBannerTopRight();
    void ShowAdMobRectangleBannerBottomLeft();
    void ShowAdmobAdpativeBannerTop();
    void ShowAdmobAdpativeBannerTopCustomWidth();
    void ShowAdmobSmartBannerTop();
    void HideAdmobTopLeftBanner();
    void HideAdmobTopRightBanner();
    void HideAdmobBottomLeftBanner();
    // Hides the three top banners (full adaptive, custom-width adaptive, smart).
    void HideAdmobTopBanner();
    void HideAllAdmobBanners();
    // Gives an empty first banner id the sample id (run once the SDK has started).
    void CheckForAdIds();

    // ---- app-open ad ----
    void LoadAppOpenAd();
    // Shows the app-open ad if one is ready, else requests one.
    void showAdmobAppOpenAd();
    // Run 0.15 game seconds after a resume: shows the app-open ad if no full-screen ad event came since the pause.
    void DelayInAppOpen();

    // The network's public sample ad-unit ids.
    static constexpr const char* kSampleInterstitialId = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kSampleRewardedId = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* kSampleRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
    static constexpr const char* kSampleAppOpenId = "ca-app-pub-3940256099942544/9257395921";
    static constexpr const char* kSampleBannerId = "ca-app-pub-3940256099942544/6300978111";

    void awake() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    static void bind(eng::ClassBuilder<AdmobAdManager>& b);

private:
    void OnInitializationComp();
    void RegisterReloadHandler(eng::ads::InterstitialAd& ad);
    void RegisterVideoAdEventHandlers(eng::ads::RewardedAd& ad);
    void RegisterRewardedInterstitialHandlers(eng::ads::RewardedInterstitialAd& ad);

    eng::Routine showInstersitialAd();
    eng::Routine showVideoAd(AdCallback reward, AdCallback failed);
    eng::Routine rewardedIntersitial(AdCallback reward, AdCallback failed);
    eng::Routine HideAdsNotAvailableTextAfterDelay();

    void showSlot(int slot);
    void hideSlot(int slot);
    std::shared_ptr<eng::ads::BannerView> ShowAdmobBanner(std::shared_ptr<eng::ads::BannerView> old,
                                                          eng::ads::AdSize size, eng::ads::AdPosition position);
    void ListenToAdEvents(eng::ads::BannerView& view);
    void ChangeBannerBools(std::uint64_t bannerId, bool on);

    // An SDK callback that runs only while this manager is alive: the SDK may answer after the manager is gone.
    template <class F>
    auto whileAlive(F f);
    // A plain ad request with no extras.
    static eng::ads::AdRequest CreateAdRequest() { return {}; }
    // Applies the ad-unit id rule to one id field.
    void useSampleIdIfNeeded(std::string& id, const char* sampleId) const;

    // Forgets a full-screen ad handle before a new load. The SDK destroys the ad, unless it is on screen: that one
    // is left to finish, so that its close still restores the game and its reward is still paid.
    template <class Ad>
    void dropAd(std::shared_ptr<Ad>& ad);
    // Shows a full-screen ad and keeps it alive until it closes or fails to open.
    template <class Ad, class... Args>
    void showAd(const std::shared_ptr<Ad>& ad, Args&&... args);
    // The ad's close or failure to open has arrived: it is off the screen.
    void shownAdEnded(std::uint64_t adId);

    eng::RoutineHandle hideTimer_;
    std::vector<std::shared_ptr<eng::ads::FullScreenAd>> shownAds_;  // shown, not yet closed or failed
};

template <class F>
auto AdmobAdManager::whileAlive(F f) {
    return eng::whileAlive(this, std::move(f));
}
