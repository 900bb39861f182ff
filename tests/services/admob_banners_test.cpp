// The ad manager's banner slots, banner id rotation, app-open ad and return from the background.
#include "ad_manager_fixture.h"

namespace ads = eng::ads;
using ads::AdKind;
using ads::Call;

namespace {

// The unit id expected whenever the manager has no usable id of its own: the list is empty, the
// entry whose turn it is is empty, or test ads are switched on.
const std::string kSampleBanner = "ca-app-pub-3940256099942544/6300978111";

using ShowOp = void (AdmobAdManager::*)();

// The six calls fill six different slots, so running the list once on a new manager makes six
// banners and none replaces another. Running it again over loaded slots makes no new ones.
const ShowOp kShowOps[] = {
    &AdmobAdManager::ShowAdMobBannerTopLeft,       &AdmobAdManager::ShowAdMobBannerTopRight,
    &AdmobAdManager::ShowAdMobRectangleBannerBottomLeft, &AdmobAdManager::ShowAdmobAdpativeBannerTop,
    &AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth, &AdmobAdManager::ShowAdmobSmartBannerTop,
};

class AdManagerBanners : public AdManagerTest {};

// An empty id still uses up its turn: with {"A", ""} the second creation gets the sample id and
// the third goes back to "A", instead of the rotation skipping the gap.
TEST_F(AdManagerBanners, BannerIdsRotateAndFallBackToTheSampleId) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        bool showTestAds;
        std::vector<std::string> expected;  // unit ids of four banner creations in a row
        // Index of the id whose turn comes next, wrapped at the length of the list. With three
        // ids, four creations use indexes 0, 1, 2 and 0, which leaves 1; with two ids the fourth
        // creation brings it back to 0.
        int bannerIncAfter;
    };
    const Case cases[] = {
        {"two ids", {"A", "B"}, false, {"A", "B", "A", "B"}, 0},
        {"an empty second id", {"A", ""}, false, {"A", kSampleBanner, "A", kSampleBanner}, 0},
        {"an empty first id", {"", "B"}, false, {kSampleBanner, "B", kSampleBanner, "B"}, 0},
        {"three ids", {"A", "B", "C"}, false, {"A", "B", "C", "A"}, 1},
        {"no ids", {}, false, {kSampleBanner, kSampleBanner, kSampleBanner, kSampleBanner}, 0},
        {"test ads", {"A", "B"}, true, {kSampleBanner, kSampleBanner, kSampleBanner, kSampleBanner}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected list is compared with every banner creation recorded so far, so each case
        // has to start without the creations of the case before it.
        freshWorld();
        AdmobAdManager& m = makeManager([&](AdmobAdManager& am) {
            am.admobBannerIds = c.ids;
            am.ShowTestAds = c.showTestAds;
        });
        settle();
        // Four different slots are used so that each call creates a banner. They share a single
        // rotation: the ids follow the order of the calls, whichever slot asks.
        for (ShowOp op : {&AdmobAdManager::ShowAdMobBannerTopLeft, &AdmobAdManager::ShowAdMobBannerTopRight,
                          &AdmobAdManager::ShowAdMobRectangleBannerBottomLeft,
                          &AdmobAdManager::ShowAdmobSmartBannerTop}) {
            (m.*op)();
        }
        EXPECT_EQ(unitIds(AdKind::Banner, Call::BannerCreate), c.expected);
        EXPECT_EQ(m.bannerInc, c.bannerIncAfter);
    }
}

// An odd number of creations ends in the middle of the rotation, which shows that the real id
// comes back right after the sample id.
TEST_F(AdManagerBanners, ThreeCreationsWithAnEmptySecondIdUseItTheSampleIdThenItAgain) {
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.admobBannerIds = {"A", ""}; });
    settle();
    m.ShowAdMobBannerTopLeft();
    m.ShowAdMobBannerTopRight();
    m.ShowAdmobSmartBannerTop();
    EXPECT_EQ(unitIds(AdKind::Banner, Call::BannerCreate), (std::vector<std::string>{"A", kSampleBanner, "A"}));
}

TEST_F(AdManagerBanners, EachSlotAsksForItsSizeAndPlace) {
    // The screen size is set before the table below is built and before the manager exists, so the
    // expected sizes and the requested ones are worked out for the same 1280 by 720 screen.
    ads::settings().screenWidth = 1280;
    ads::settings().screenHeight = 720;
    struct Case {
        ShowOp op;
        ads::AdSize size;
        ads::AdPosition position;
    };
    const Case cases[] = {
        {&AdmobAdManager::ShowAdMobBannerTopLeft, ads::AdSize::banner(), ads::AdPosition::TopLeft},
        {&AdmobAdManager::ShowAdMobBannerTopRight, ads::AdSize::banner(), ads::AdPosition::TopRight},
        {&AdmobAdManager::ShowAdMobRectangleBannerBottomLeft, ads::AdSize::mediumRectangle(),
         ads::AdPosition::BottomLeft},
        {&AdmobAdManager::ShowAdmobAdpativeBannerTop,
         ads::AdSize::currentOrientationAnchoredAdaptive(ads::AdSize::kFullWidth), ads::AdPosition::Top},
        {&AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth, ads::AdSize::currentOrientationAnchoredAdaptive(500),
         ads::AdPosition::Top},
        {&AdmobAdManager::ShowAdmobSmartBannerTop, ads::AdSize::smartBanner(), ads::AdPosition::Top},
    };
    AdmobAdManager& m = makeManager();
    settle();
    // The results are matched to the cases by index, so the calls must run in table order. Each
    // one has its own slot, so no banner is destroyed and the counts agree.
    for (const Case& c : cases) (m.*c.op)();
    const auto made = ads::banners();
    ASSERT_EQ(made.size(), std::size(cases));
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE("banner " + std::to_string(i));
        // A size without a positive width stands for the full screen and is expected as 1280 here;
        // the custom width of 500 is expected unchanged.
        const int width = cases[i].size.width > 0 ? cases[i].size.width : ads::settings().screenWidth;
        EXPECT_EQ(made[i].size.width, width);
        EXPECT_EQ(made[i].size.height, cases[i].size.height);
        EXPECT_EQ(made[i].size.type, cases[i].size.type);
        EXPECT_EQ(made[i].position, cases[i].position);
    }
}

TEST_F(AdManagerBanners, ALoadedSlotIsShownAndHiddenWithoutANewBanner) {
    AdmobAdManager& m = makeManager();
    settle();
    m.ShowAdMobBannerTopLeft();
    EXPECT_FALSE(m.bannerViewTopLeftShowing) << "a new banner counts as on screen only once it has loaded";
    // Loading finishes as time runs, so the loaded and showing flags can only be checked after
    // this wait.
    run(0.6);
    ASSERT_TRUE(m.bannerViewTopLeftLoaded);
    EXPECT_TRUE(m.bannerViewTopLeftShowing);
    // Keeping the handle lets the later checks tell a reused banner from a new one in the same
    // slot.
    const auto banner = m.bannerViewTopLeft;
    m.ShowAdMobBannerTopLeft();
    EXPECT_EQ(m.bannerViewTopLeft, banner);
    // Hiding clears only the showing flag. The banner object and its loaded flag stay, and that is
    // why the next show can make the same banner visible again without another load.
    m.HideAdmobTopLeftBanner();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(m.bannerViewTopLeftShowing);
    EXPECT_TRUE(m.bannerViewTopLeftLoaded);
    m.ShowAdMobBannerTopLeft();
    EXPECT_EQ(m.bannerViewTopLeft, banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(m.bannerViewTopLeftShowing);
    EXPECT_EQ(ads::countCalls(AdKind::Banner, Call::BannerCreate), 1);
}

TEST_F(AdManagerBanners, ShowingAFailedOrStillLoadingSlotReplacesItsBanner) {
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.admobBannerIds = {"A", "B"}; });
    settle();
    // Turned off only after the manager has settled, so that the banner request below is the one
    // that fails.
    ads::settings().fillByKind[AdKind::Banner] = false;
    m.ShowAdMobRectangleBannerBottomLeft();
    run(0.6);
    // The failed banner stays in its slot with both flags false. This copy of the handle makes it
    // possible to check later that the manager destroyed it.
    const auto failed = m.bannerViewRectangleBottomLeft;
    ASSERT_TRUE(failed);
    EXPECT_FALSE(m.bannerViewRectangleBottomLeftLoaded);
    EXPECT_FALSE(m.bannerViewRectangleBottomLeftShowing);

    ads::settings().fillByKind[AdKind::Banner] = true;
    // A slot that is not loaded is never reused: the old banner is destroyed before the slot gets
    // another. The failed load had already used up "A", so this one gets "B".
    m.ShowAdMobRectangleBannerBottomLeft();
    EXPECT_TRUE(failed->isDestroyed());
    ASSERT_NE(m.bannerViewRectangleBottomLeft, failed);
    EXPECT_EQ(m.bannerViewRectangleBottomLeft->unitId(), "B") << "the replacement takes the next id";

    // Asked for again before it has loaded: replaced once more, and only the newest one counts.
    const auto loading = m.bannerViewRectangleBottomLeft;
    m.ShowAdMobRectangleBannerBottomLeft();
    EXPECT_TRUE(loading->isDestroyed());
    run(0.6);
    EXPECT_TRUE(m.bannerViewRectangleBottomLeftLoaded);
    EXPECT_TRUE(m.bannerViewRectangleBottomLeftShowing);
    // Three banners were created in this slot, but the destroyed ones are no longer listed, so a
    // replaced banner that was left alive would show up here.
    EXPECT_EQ(ads::banners().size(), 1u);
}

TEST_F(AdManagerBanners, TheHideOperationsHideTheirSlotsAndKeepThemLoaded) {
    AdmobAdManager& m = makeManager();
    settle();
    for (ShowOp op : kShowOps) (m.*op)();
    run(0.6);
    // Both lambdas list the slots in the same order, the three corner slots first and then the
    // three at the top, so one expected vector can serve for visibility and for the manager's
    // flags.
    auto visible = [&] {
        return std::vector<bool>{m.bannerViewTopLeft->isVisible(), m.bannerViewTopRight->isVisible(),
                                 m.bannerViewRectangleBottomLeft->isVisible(), m.bannerViewFullAdaptiveTop->isVisible(),
                                 m.bannerViewCustomWidthAdaptiveTop->isVisible(), m.bannerViewSmartTop->isVisible()};
    };
    auto showing = [&] {
        return std::vector<bool>{m.bannerViewTopLeftShowing, m.bannerViewTopRightShowing,
                                 m.bannerViewRectangleBottomLeftShowing, m.bannerViewFullAdaptiveTopShowing,
                                 m.bannerViewCustomWidthAdaptiveTopShowing, m.bannerViewSmartTopShowing};
    };
    EXPECT_EQ(visible(), std::vector<bool>(6, true));
    // One call hides all three slots at the top edge, the last three entries, and leaves the
    // corner slots alone.
    m.HideAdmobTopBanner();
    const std::vector<bool> topHidden{true, true, true, false, false, false};
    EXPECT_EQ(visible(), topHidden);
    EXPECT_EQ(showing(), topHidden);
    m.HideAdmobTopRightBanner();
    m.HideAdmobBottomLeftBanner();
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false, false, false, false}));
    // Every slot is shown again first, so that hiding all of them is tested on six visible banners
    // and not on the one still left.
    for (ShowOp op : kShowOps) (m.*op)();
    m.HideAllAdmobBanners();
    EXPECT_EQ(visible(), std::vector<bool>(6, false));
    EXPECT_EQ(showing(), std::vector<bool>(6, false));
    EXPECT_TRUE(m.bannerViewTopLeftLoaded && m.bannerViewTopRightLoaded && m.bannerViewRectangleBottomLeftLoaded &&
                m.bannerViewFullAdaptiveTopLoaded && m.bannerViewCustomWidthAdaptiveTopLoaded &&
                m.bannerViewSmartTopLoaded);
    EXPECT_EQ(ads::countCalls(AdKind::Banner, Call::BannerCreate), 6);
}

TEST_F(AdManagerBanners, StoppedAdsStillShowBanners) {
    // This flag holds back the app-open ad on a resume, as a case further down shows, but it has
    // no effect on banners.
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.stopShowingAds = true; });
    settle();
    m.ShowAdMobBannerTopLeft();
    run(0.6);
    EXPECT_TRUE(m.bannerViewTopLeft->isVisible());
}

// ---- the return from the background ----

TEST_F(AdManagerBanners, AResumeChecksForTheAppOpenAdAfterAFractionOfAGameSecond) {
    struct Case {
        const char* name;
        bool appOpenFills;
        bool stopShowingAds;
        bool showAppOpenAd;
        int expectShows;
        // Also the number of extra loads expected, because a check that finds no ad logs one line
        // and requests one ad. When app-open ads are off or all ads are stopped, the resume does
        // neither.
        int expectNotReadyLines;
    };
    const Case cases[] = {
        {"none ready", false, false, true, 0, 1},
        {"one ready", true, false, true, 1, 0},
        {"app-open ads off", true, false, false, 0, 0},
        {"every ad stopped", true, true, true, 0, 0},
    };
    // The steps must be much finer than the gap between the two checks below, 0.13 and 0.17
    // seconds after the resume; the wait has to end between them.
    const float step = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        ads::settings().fillByKind[AdKind::AppOpen] = c.appOpenFills;
        makeManager([&](AdmobAdManager& am) {
            am.showAppOpenAd = c.showAppOpenAd;
            am.stopShowingAds = c.stopShowingAds;
        });
        settle();
        // The manager may already have requested an ad while settling, so only loads made after
        // this point are counted.
        const int loadsBefore = ads::countCalls(AdKind::AppOpen, Call::Load);
        eng::engine().applicationPause(true);
        // Time spent paused does not count towards the wait: 0.13 seconds after the resume there
        // is still neither a show nor a log line.
        run(3.0, step);
        eng::engine().applicationPause(false);
        run(0.13, step);
        EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 0);
        EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Show), 0);
        run(0.04, step);
        EXPECT_EQ(loggedInfo("App open ad is not ready yet."), c.expectNotReadyLines);
        EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Show), c.expectShows);
        EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Load) - loadsBefore, c.expectNotReadyLines)
            << "a missing ad is asked for";
    }
}

TEST_F(AdManagerBanners, TheResumeCheckWaitsWhileGameTimeStandsStill) {
    ads::settings().fillByKind[AdKind::AppOpen] = false;
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.showAppOpenAd = true; });
    settle();
    eng::engine().applicationPause(true);
    eng::engine().applicationPause(false);
    // Time is stopped after the resume, while the check is already pending. Two seconds would be
    // more than enough if the wait did not follow game time.
    eng::time::setTimeScale(0.f);
    run(2.0);
    EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 0);
    eng::time::setTimeScale(1.f);
    // The pending check was kept, not dropped, so it runs once game time has moved past the wait.
    run(0.2);
    EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 1);
    EXPECT_TRUE(m.wentToBackground) << "the check itself leaves the flag set";
}

TEST_F(AdManagerBanners, ResumingTwiceInQuickSuccessionChecksOnce) {
    ads::settings().fillByKind[AdKind::AppOpen] = false;
    makeManager([](AdmobAdManager& am) { am.showAppOpenAd = true; });
    settle();
    eng::engine().applicationPause(true);
    eng::engine().applicationPause(false);
    run(0.1, 0.01f);
    eng::engine().applicationPause(true);
    eng::engine().applicationPause(false);
    run(0.1, 0.01f);
    // By now 0.2 seconds have passed since the first resume, longer than the wait, but only 0.1
    // since the second. A first check that was still pending would have logged its line here.
    EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 0) << "the second resume restarted the wait";
    run(0.1, 0.01f);
    EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 1);
}

// A full-screen ad covers the game like a trip to the background; its own events clear the flag, so returning from
// it does not count as returning from the background.
TEST_F(AdManagerBanners, AFullScreenAdBetweenPauseAndResumeKeepsTheAppOpenAdBack) {
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.showAppOpenAd = true; });
    settle();
    // The ad is opened before the pause and closes during the three seconds below, so the flag set
    // by the pause is already cleared when the game resumes.
    m.ShowRewardedInterstitialAd(nullptr, nullptr, nullptr);
    eng::engine().applicationPause(true);
    run(3.0);
    ASSERT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Closed), 1);
    EXPECT_FALSE(m.wentToBackground);
    eng::engine().applicationPause(false);
    // Well past the wait. Neither a show nor the not-ready line appears, so the resume did not
    // merely find the ad missing; it never got as far as looking for one.
    run(0.5);
    EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Show), 0);
    EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 0);
}

TEST_F(AdManagerBanners, AnAppOpenAdThatFailsToOpenIsReplacedAndLogged) {
    AdmobAdManager& m = makeManager();
    settle();
    ads::settings().next = ads::NextShow::FailToOpen;
    const auto first = m.appOpenAd;
    ASSERT_TRUE(first);
    m.showAdmobAppOpenAd();
    run(0.1);
    EXPECT_EQ(loggedInfo("App open ad failed to open full screen content with error : "), 1);
    // One load from the start and one for the replacement, which is requested as soon as opening
    // fails, without another show call.
    EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Load), 2);
    // The replacement needs time to load before it can be compared with the first ad and asked
    // whether it can show.
    run(0.6);
    ASSERT_TRUE(m.appOpenAd);
    EXPECT_NE(m.appOpenAd, first);
    EXPECT_TRUE(m.appOpenAd->canShowAd());
}

TEST_F(AdManagerBanners, AUsedAppOpenAdIsNotShownAgain) {
    AdmobAdManager& m = makeManager();
    settle();
    m.showAdmobAppOpenAd();
    run(3.0);
    ASSERT_EQ(ads::countCalls(AdKind::AppOpen, Call::Closed), 1);
    // The closed ad is not offered a second time. The call finds nothing ready, so it logs the
    // line at once and the number of shows stays at one.
    m.showAdmobAppOpenAd();
    EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Show), 1);
    EXPECT_EQ(loggedInfo("App open ad is not ready yet."), 1);
}

}  // namespace
