// The ad manager's full-screen kinds over the simulated network: ids, guards, lead-ins, time scale, retries, the
// notice, scene loads and callers that do not outlive them.
#include "ad_manager_fixture.h"

#include "platform/core/scene_file.h"

#include <cmath>
#include <random>

namespace ads = eng::ads;
using ads::AdKind;
using ads::Call;
using ads::NextShow;

namespace {

// Lives outside RewardCaller so that it can still be read once a caller has been destroyed; the
// members of a dead caller can't. SetUp zeroes it, but a test that calls freshWorld in a loop has
// to zero it again itself.
int g_callbacksRun = 0;  // every callback of every caller, alive or not

// A component that asks for rewarded ads and counts what it hears.
class RewardCaller : public eng::Component {
    ENG_COMPONENT(RewardCaller)
public:
    int rewards = 0;
    int failures = 0;
    // -1 stands for "no reward yet". It can't be mistaken for a real reading, since the tests use
    // time scales from 0 to 1.
    float timeScaleAtReward = -1.f;
    double realTimeAtReward = -1.0;

    // The returned callback holds a bare `this`, so it may run only while the component lives. The
    // tests pass the caller as the third argument of the show calls, and the manager is expected
    // to drop the callback once that caller is gone.
    AdmobAdManager::AdCallback reward() {
        return [this] {
            ++g_callbacksRun;
            ++rewards;
            timeScaleAtReward = eng::time::timeScale();
            realTimeAtReward = eng::engine().realTime();
        };
    }
    AdmobAdManager::AdCallback failed() {
        return [this] {
            ++g_callbacksRun;
            ++failures;
        };
    }
};
ENG_REGISTER(RewardCaller)

enum class Kind { Interstitial, Rewarded, RewardedInterstitial };

// Has no default label, so a compiler that checks switches can flag an enumerator added to Kind.
// The return after the switch is reached only by a value outside the enum.
AdKind sdkKind(Kind k) {
    switch (k) {
        case Kind::Interstitial: return AdKind::Interstitial;
        case Kind::Rewarded: return AdKind::Rewarded;
        case Kind::RewardedInterstitial: return AdKind::RewardedInterstitial;
    }
    return AdKind::None;
}

// Interstitials take no callbacks, so `caller` is unused for them and its counters stay at 0. For
// both rewarded kinds it is dereferenced and must not be null.
void show(AdmobAdManager& m, Kind k, RewardCaller* caller) {
    switch (k) {
        case Kind::Interstitial: m.ShowAdmobInterstitialAd(); break;
        case Kind::Rewarded: m.ShowRewardedVideoAd(caller->reward(), caller->failed(), caller); break;
        case Kind::RewardedInterstitial:
            m.ShowRewardedInterstitialAd(caller->reward(), caller->failed(), caller);
            break;
    }
}

// Each call gives a new component with zeroed counters, on an object of its own in the current
// scene. It is not a child of the manager, so a scene load destroys it while the manager lives on.
RewardCaller* makeCaller() { return eng::engine().createObject("Caller")->addComponent<RewardCaller>(); }

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A parse error marks
// the test as failed, yet the empty pointer is still returned.
std::shared_ptr<const eng::SceneDef> sceneDef(const std::string& json) {
    std::string err;
    auto def = eng::parseScene(json, "fixture.json", err);
    EXPECT_TRUE(def) << err;
    return def;
}

// A failed ASSERT here leaves only this helper; the calling test carries on. `name` is pasted into
// the JSON unescaped, so it must hold no quotes or backslashes.
void loadEmptyScene(const std::string& name) {
    ASSERT_TRUE(eng::engine().loadSceneFromDef(sceneDef(R"({"scene": ")" + name + R"(", "objects": []})")));
}

class AdManagerFullScreen : public AdManagerTest {
protected:
    // The base class runs first and builds the fresh engine and SDK.
    void SetUp() override {
        AdManagerTest::SetUp();
        g_callbacksRun = 0;
    }
};

// ---- ad-unit ids ----

TEST_F(AdManagerFullScreen, EveryKindLoadsWithItsSampleIdWhenTheIdIsEmptyOrTestAdsAreOn) {
    struct KindCase {
        const char* name;
        AdKind kind;
        // A pointer to member lets one loop body set the id before start-up and read the same
        // field back afterwards, for four differently named fields.
        std::string AdmobAdManager::*field;
        const char* sample;
    };
    const KindCase kinds[] = {
        {"interstitial", AdKind::Interstitial, &AdmobAdManager::interstitialAdID,
         "ca-app-pub-3940256099942544/1033173712"},
        {"rewarded", AdKind::Rewarded, &AdmobAdManager::rewardedVideoID, "ca-app-pub-3940256099942544/5224354917"},
        {"rewarded interstitial", AdKind::RewardedInterstitial, &AdmobAdManager::RewardeInterstitialAdID,
         "ca-app-pub-3940256099942544/5354046379"},
        {"app open", AdKind::AppOpen, &AdmobAdManager::appOpenAdID, "ca-app-pub-3940256099942544/9257395921"},
    };
    struct Setting {
        std::string id;
        bool showTestAds;
        bool expectSample;
    };
    // A set id goes through unchanged only with test ads off: "our-unit" with test ads on still
    // loads the sample.
    const Setting settings[] = {{"", false, true}, {"our-unit", true, true}, {"our-unit", false, false}};
    for (const KindCase& k : kinds) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(std::string(k.name) + " id \"" + s.id + "\" test ads " + (s.showTestAds ? "on" : "off"));
            freshWorld();
            // The id and the switch have to be set in the configure step. The loads go out in the
            // first frame, so a value set after settle would come too late for them.
            AdmobAdManager& m = makeManager([&](AdmobAdManager& am) {
                am.*k.field = s.id;
                am.ShowTestAds = s.showTestAds;
            });
            settle();
            const std::string expected = s.expectSample ? k.sample : s.id;
            const auto loads = unitIds(k.kind, Call::Load);
            // Has to be an ASSERT, because front() on an empty vector is undefined.
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_EQ(loads.front(), expected);
            // The manager writes the id it chose back into its own field, so after start-up the
            // field may hold the sample instead of the configured value.
            EXPECT_EQ(m.*k.field, expected);
        }
    }
}

TEST_F(AdManagerFullScreen, StartUpLoadsEveryKindOnceTheSdkHasStarted) {
    // Adding the component sends no load. One frame is enough to start the SDK and send one load
    // of each of the four full-screen kinds.
    makeManager();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 0) << "nothing loads before the SDK has started";
    eng::engine().frame(kStep);
    EXPECT_EQ(loggedInfo("startInit"), 1);
    for (AdKind k : {AdKind::Interstitial, AdKind::AppOpen, AdKind::RewardedInterstitial, AdKind::Rewarded}) {
        EXPECT_EQ(ads::countCalls(k, Call::Load), 1) << ads::kindName(k);
    }
    // The rewarded interstitial alone carries a keyword.
    for (const ads::CallRecord& r : ads::calls()) {
        if (r.call != Call::Load) continue;
        const std::string keywords = r.kind == AdKind::RewardedInterstitial ? "vantor-admob-sample" : "";
        EXPECT_EQ(r.detail, keywords) << ads::kindName(r.kind);
    }
}

// ---- guards ----

TEST_F(AdManagerFullScreen, SwitchedOffRequestsCallNeitherCallbackAndShowNothing) {
    struct Case {
        const char* name;
        bool stopShowingAds;
        bool wantVideo;
        Kind kind;
    };
    // The rewarded interstitial with video ads off is missing on purpose: that switch does not
    // stop it, as RewardedInterstitialIgnoresTheVideoSwitch checks.
    const Case cases[] = {
        {"rewarded with video ads off", false, false, Kind::Rewarded},
        {"rewarded with every ad stopped", true, true, Kind::Rewarded},
        {"rewarded interstitial with every ad stopped", true, true, Kind::RewardedInterstitial},
        {"interstitial with every ad stopped", true, true, Kind::Interstitial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        AdmobAdManager& m = makeManager([&](AdmobAdManager& am) {
            am.stopShowingAds = c.stopShowingAds;
            am.wantToShowVideoAd = c.wantVideo;
            // With the lead-in on, a guard placed after the start of the lead-in would be caught,
            // because the lead-in sets the time scale to 0.
            am.showLoadingAdsPanel = true;
        });
        settle();
        RewardCaller* caller = makeCaller();
        // 0.5 differs both from the 0 of a lead-in and from the 1 that a closed ad leaves, so a
        // change from either side shows up.
        eng::time::setTimeScale(0.5f);
        show(m, c.kind, caller);
        // Outlasts the longest lead-in, the interstitial's 2 s, so a show that was merely delayed
        // would be counted.
        run(3.0);
        EXPECT_EQ(caller->rewards + caller->failures, 0);
        EXPECT_EQ(ads::countCalls(sdkKind(c.kind), Call::Show), 0);
        EXPECT_FLOAT_EQ(eng::time::timeScale(), 0.5f) << "a request that does nothing leaves the time scale alone";
    }
}

TEST_F(AdManagerFullScreen, StoppedAdsLoadOnlyTheRewardedInterstitial) {
    // The stop switch holds back the loads of three kinds but not the rewarded interstitial's.
    // Showing that kind is still blocked, which the case table of the previous test checks.
    makeManager([](AdmobAdManager& m) { m.stopShowingAds = true; });
    settle();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 0);
    EXPECT_EQ(ads::countCalls(AdKind::Rewarded, Call::Load), 0);
    EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Load), 0);
    EXPECT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Load), 1);
}

TEST_F(AdManagerFullScreen, RewardedInterstitialIgnoresTheVideoSwitch) {
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.wantToShowVideoAd = false; });
    settle();
    RewardCaller* caller = makeCaller();
    m.ShowRewardedInterstitialAd(caller->reward(), caller->failed(), caller);
    runUntilQuiet();
    EXPECT_EQ(caller->rewards, 1);
    EXPECT_EQ(caller->failures, 0);
}

TEST_F(AdManagerFullScreen, EitherRewardedKindPrefersTheRewardedAdAndFallsBackToTheRewardedInterstitial) {
    struct Case {
        const char* name;
        bool rewardedFills;
        bool rewardedInterstitialFills;
        AdKind expectShown;  // None: nothing shown and neither callback
    };
    const Case cases[] = {
        {"both ready", true, true, AdKind::Rewarded},
        {"only the rewarded interstitial", false, true, AdKind::RewardedInterstitial},
        {"neither", false, false, AdKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        // The fill settings belong between freshWorld, which resets the SDK, and settle, in which
        // the loads are answered. Set later, they would not affect the ads already loaded.
        ads::settings().fillByKind[AdKind::Rewarded] = c.rewardedFills;
        ads::settings().fillByKind[AdKind::RewardedInterstitial] = c.rewardedInterstitialFills;
        AdmobAdManager& m = makeManager();
        settle();
        RewardCaller* caller = makeCaller();
        m.Show_RewardedVideoAd_RewardedIntersitialAd(caller->reward(), caller->failed(), caller);
        runUntilQuiet();
        EXPECT_EQ(ads::countCalls(AdKind::Rewarded, Call::Show), c.expectShown == AdKind::Rewarded ? 1 : 0);
        EXPECT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Show),
                  c.expectShown == AdKind::RewardedInterstitial ? 1 : 0);
        EXPECT_EQ(caller->rewards, c.expectShown == AdKind::None ? 0 : 1);
        EXPECT_EQ(caller->failures, 0);
    }
}

// ---- lead-ins ----

TEST_F(AdManagerFullScreen, WithoutALeadInAMissingAdFailsInsideTheShowCall) {
    ads::settings().fillByKind[AdKind::Rewarded] = false;
    AdmobAdManager& m = makeManager();
    settle();
    RewardCaller* caller = makeCaller();
    // No frame runs between this call and the checks, so `failed` has to run synchronously. A
    // caller must have its own state ready before it asks for the ad.
    m.ShowRewardedVideoAd(caller->reward(), caller->failed(), caller);
    EXPECT_EQ(caller->failures, 1) << "failed runs before the show call returns";
    EXPECT_EQ(caller->rewards, 0);
}

TEST_F(AdManagerFullScreen, TheRewardedLeadInStopsGameTimeForATenthOfARealSecond) {
    ads::settings().fillByKind[AdKind::Rewarded] = false;
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.showLoadingAdsPanel = true; });
    settle();
    RewardCaller* caller = makeCaller();
    // Set after start-up and before the request, since the manager restores the scale it finds
    // when the show call is made.
    eng::time::setTimeScale(0.5f);
    m.ShowRewardedVideoAd(caller->reward(), caller->failed(), caller);
    EXPECT_EQ(caller->failures, 0);
    EXPECT_EQ(eng::time::timeScale(), 0.f);
    // The two runs straddle the 0.1 s lead-in: about 0.08 s at the first check, about 0.13 s at
    // the second. At time scale 0 a wait on game time would not end.
    run(0.08);
    EXPECT_EQ(caller->failures, 0) << "the lead-in waits on real time while game time stands still";
    run(0.05);
    EXPECT_EQ(caller->failures, 1);
    EXPECT_FLOAT_EQ(eng::time::timeScale(), 0.5f);
    EXPECT_FALSE(m.LoadingadBg->activeSelf()) << "rewarded kinds show no loading background";
}

TEST_F(AdManagerFullScreen, TheInterstitialLeadInShowsTheLoadingBackgroundAndTheRectangleBanner) {
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.showLoadingAdsPanel = true; });
    settle();
    m.ShowAdmobInterstitialAd();
    // Background, stopped time and banner are checked before a frame has run, so the lead-in has
    // to set them up inside the show call.
    EXPECT_TRUE(m.LoadingadBg->activeSelf());
    EXPECT_EQ(eng::time::timeScale(), 0.f);
    ASSERT_EQ(unitIds(AdKind::Banner, Call::BannerCreate).size(), 1u);
    // 1.9 s and then 2.1 s lie on either side of the 2 s lead-in, twenty times as long as that of
    // the rewarded kinds.
    run(1.9);
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Show), 0);
    run(0.2);
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Show), 1) << "shown after 2 real seconds";
    runUntilQuiet();
    EXPECT_FALSE(m.LoadingadBg->activeSelf());
}

// ---- interstitial ----

TEST_F(AdManagerFullScreen, AnInterstitialClosingDuringThePauseLeavesTheRectangleBannerUp) {
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "not paused");
        freshWorld();
        AdmobAdManager& m = makeManager([&](AdmobAdManager& am) {
            am.showLoadingAdsPanel = true;
            am.isPause = paused;
        });
        settle();
        m.ShowAdmobInterstitialAd();
        // 2 s of lead-in plus half a second of ad, so the interstitial is open and has not closed
        // yet.
        run(2.5);
        ASSERT_EQ(ads::countCalls(AdKind::Interstitial, Call::Opened), 1);
        // Stops the test here if there is no banner, since the next lines dereference it.
        ASSERT_TRUE(m.bannerViewRectangleBottomLeft);
        EXPECT_TRUE(m.bannerViewRectangleBottomLeft->isVisible()) << "the lead-in's banner stays up during the ad";
        runUntilQuiet();
        ASSERT_EQ(ads::countCalls(AdKind::Interstitial, Call::Closed), 1);
        // The close step hides the banner only when isPause is off. The banner's real visibility
        // and the manager's own Showing flag are checked apart, because the two have to agree.
        EXPECT_EQ(m.bannerViewRectangleBottomLeft->isVisible(), paused);
        EXPECT_EQ(m.bannerViewRectangleBottomLeftShowing, paused);
        EXPECT_TRUE(m.bannerViewRectangleBottomLeftLoaded) << "hiding keeps the banner loaded";
        // Behind the pause panel the level stays paused after the ad; elsewhere the game runs on.
        EXPECT_EQ(eng::time::timeScale(), paused ? 0.f : 1.f);
    }
}

TEST_F(AdManagerFullScreen, NoSecondInterstitialLoadWhileOneIsInFlight) {
    // Keeps the first load unanswered through the whole first half of the test. The 5.5 s run
    // further down then carries it past its answer.
    ads::settings().loadLatency = 5.0;
    AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.isPause = false; });
    // A single frame sends the loads. settle would work as well, but nothing here needs the extra
    // second.
    eng::engine().frame(kStep);
    ASSERT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 1);
    ASSERT_TRUE(m.isLoadingIntersitialAd);

    // What the close step undoes must have been on to begin with.
    m.LoadingadBg->setActive(true);
    m.ShowAdMobRectangleBannerBottomLeft();
    eng::time::setTimeScale(0.5f);
    // With no ad ready and a load under way, the request goes straight to the close step: time
    // scale to 1 (not back to 0.5), background and banner hidden, and no second load sent.
    m.ShowAdmobInterstitialAd();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 1);
    EXPECT_EQ(eng::time::timeScale(), 1.f);
    EXPECT_FALSE(m.LoadingadBg->activeSelf());
    EXPECT_TRUE(m.bannerViewRectangleBottomLeft->isHidden());

    // Loaded, the flag stays set and still turns loads away.
    run(5.5);
    ASSERT_TRUE(m._interstitialAd);
    // isLoadingIntersitialAd stays true after a successful load, so it means "loading or loaded".
    // This direct call is turned away by it although nothing is in flight.
    m.LoadInterstitialAd();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 1);
}

TEST_F(AdManagerFullScreen, AFailedInterstitialLoadIsRetriedByTheNextShowOnly) {
    ads::settings().fillByKind[AdKind::Interstitial] = false;
    AdmobAdManager& m = makeManager();
    settle();
    ASSERT_EQ(ads::countCalls(AdKind::Interstitial, Call::LoadFailed), 1);
    // A failed load clears the flag. If it stayed set, the next show request could not send a new
    // load.
    EXPECT_FALSE(m.isLoadingIntersitialAd);
    run(10.0);
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 1) << "no retry of its own";
    ads::settings().fillByKind[AdKind::Interstitial] = true;
    // This request finds no ad, so it sends a load and shows nothing. It is the second request,
    // after the load has been answered, that shows the ad.
    m.ShowAdmobInterstitialAd();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 2);
    run(1.0);
    m.ShowAdmobInterstitialAd();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Show), 1);
}

TEST_F(AdManagerFullScreen, AClosedInterstitialLoadsTheNextOneAndOffersTheAppOpenAd) {
    AdmobAdManager& m = makeManager();
    settle();
    m.ShowAdmobInterstitialAd();
    // One load came from start-up and one from the interstitial request itself.
    EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Load), 2) << "a fresh app-open ad before the show";
    run(1.0);
    runUntilQuiet();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Load), 2);
    EXPECT_EQ(ads::countCalls(AdKind::AppOpen, Call::Show), 1) << "the app-open ad follows the close";
    EXPECT_EQ(loggedInfo("intersitial ad closed"), 1);
    // Set again by the load that followed the close, the second of the two counted above.
    EXPECT_TRUE(m.isLoadingIntersitialAd);
}

// ---- rewarded interstitial retries ----

TEST_F(AdManagerFullScreen, FailedRewardedInterstitialShowsRetryAfterDoublingDelaysUpToAMinute) {
    ads::settings().fillByKind[AdKind::RewardedInterstitial] = false;
    AdmobAdManager& m = makeManager();
    settle();
    RewardCaller* caller = makeCaller();
    const float step = 0.01f;
    // The n-th failed show waits 2^n seconds with n held at 6: 2, 4, 8, 16, 32, 64 and then 64
    // again. The limit is therefore 64 s, a little over a minute.
    for (double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0}) {
        SCOPED_TRACE("retry after " + std::to_string(expected) + " s");
        const int loadsBefore = ads::countCalls(AdKind::RewardedInterstitial, Call::Load);
        // Measured in game time, the clock the retry runs on.
        const double shownAt = eng::engine().time();
        m.ShowRewardedInterstitialAd(caller->reward(), caller->failed(), caller);
        // Runs until the retry sends its load. The bound of 100 s lies above the longest delay of
        // 64 s, so a retry that does not come ends in a failed check and not in an endless loop.
        while (ads::countCalls(AdKind::RewardedInterstitial, Call::Load) == loadsBefore &&
               eng::engine().time() < shownAt + 100.0) {
            eng::engine().frame(step);
        }
        // The load is noticed only at the end of a frame, hence a tolerance of one and a half
        // steps, 0.015 s. The small step keeps that tight.
        EXPECT_NEAR(eng::engine().time() - shownAt, expected, 1.5 * step);
        run(1.0, step);  // the retried load fails too
    }
    // The counter itself is not capped: it stands at 7 after seven failed shows, while the delay
    // stopped growing at the sixth.
    EXPECT_EQ(m.retryAttemptRewarded, 7);
    EXPECT_EQ(caller->failures, 7);
}

TEST_F(AdManagerFullScreen, TheRetryWaitsOnGameTime) {
    ads::settings().fillByKind[AdKind::RewardedInterstitial] = false;
    AdmobAdManager& m = makeManager();
    settle();
    // Empty callbacks and a null owner are accepted, even on the path where the request fails.
    m.ShowRewardedInterstitialAd(nullptr, nullptr, nullptr);
    // Five real seconds at scale 0 add nothing to the 2 s delay, so the only load is the one from
    // start-up. Once time runs again, the full delay still has to pass.
    eng::time::setTimeScale(0.f);
    run(5.0);
    EXPECT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Load), 1);
    eng::time::setTimeScale(1.f);
    run(2.1);
    EXPECT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Load), 2);
}

// Two failed requests leave two retries pending; the later one fires while the ad the earlier one loaded is on
// screen. Reloading must not take that ad away from the player who is watching it.
TEST_F(AdManagerFullScreen, ARetryFiringDuringARewardedInterstitialLetsItFinishAndPay) {
    ads::settings().fillByKind[AdKind::RewardedInterstitial] = false;
    AdmobAdManager& m = makeManager();
    settle();
    RewardCaller* caller = makeCaller();
    m.ShowRewardedInterstitialAd(caller->reward(), caller->failed(), caller);  // retry after 2 s
    m.ShowRewardedInterstitialAd(caller->reward(), caller->failed(), caller);  // and after 4 s
    ads::settings().fillByKind[AdKind::RewardedInterstitial] = true;
    // At 2 s the first retry loads an ad, now that the fill is back on; at 3 s that ad is ready.
    // The second retry is still due at 4 s.
    run(3.0);
    ASSERT_TRUE(m.isLoadedRewardedIntersitialAd);
    m.ShowRewardedInterstitialAd(caller->reward(), caller->failed(), caller);
    // Carries the clock from 3 s to 4.2 s, past the second retry, while the ad is on screen. The
    // three loads are start-up, 2 s and 4 s.
    run(1.2);
    ASSERT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Load), 3) << "the second retry has fired";
    runUntilQuiet();
    // Were the reload to destroy the ad on screen, this reward and the close below would be lost.
    EXPECT_EQ(caller->rewards, 1);
    EXPECT_EQ(ads::countCalls(AdKind::RewardedInterstitial, Call::Closed), 1);
    EXPECT_EQ(loggedInfo("Rewarded interstitial ad full screen content closed."), 1);
}

TEST_F(AdManagerFullScreen, ASecondInterstitialRequestDuringTheFirstLetsTheFirstClose) {
    AdmobAdManager& m = makeManager();
    settle();
    m.ShowAdmobInterstitialAd();
    // Long enough for the first ad to be on screen, too short for it to have closed.
    run(0.5);
    m.ShowAdmobInterstitialAd();  // finds the first on screen, not showable: reloads
    run(0.6);
    ASSERT_EQ(ads::countCalls(AdKind::Interstitial, Call::Loaded), 2) << "the reload answered during the first ad";
    runUntilQuiet();
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Closed), 1);
    // The first ad's close handler must still be heard, exactly once, although a newer ad has been
    // loaded by then.
    EXPECT_EQ(loggedInfo("intersitial ad closed"), 1);
    EXPECT_TRUE(m._interstitialAd && m._interstitialAd->canShowAd()) << "the reloaded ad is kept for the next show";
}

// ---- time scale after each outcome ----

enum class Outcome { NotReady, RewardAndClose, CloseEarly, FailToOpen };

TEST_F(AdManagerFullScreen, TimeScaleAfterEachOutcome) {
    const float saved = 0.5f;
    struct Case {
        Kind kind;
        Outcome outcome;
        float after;          // once the flow is over
        float atReward;       // when the reward callback runs (-1: none runs)
    };
    // The interstitial ends at 1 whatever happens. The rewarded ad gives back the saved scale if
    // it was not ready or failed to open, but ends at 1 once it has closed. The rewarded
    // interstitial gives back the saved scale in all four outcomes. These values are for isPause
    // off.
    const Case cases[] = {
        {Kind::Interstitial, Outcome::NotReady, 1.f, -1.f},
        {Kind::Interstitial, Outcome::RewardAndClose, 1.f, -1.f},
        {Kind::Interstitial, Outcome::CloseEarly, 1.f, -1.f},
        {Kind::Interstitial, Outcome::FailToOpen, 1.f, -1.f},
        {Kind::Rewarded, Outcome::NotReady, saved, -1.f},
        {Kind::Rewarded, Outcome::RewardAndClose, 1.f, saved},
        {Kind::Rewarded, Outcome::CloseEarly, 1.f, -1.f},
        {Kind::Rewarded, Outcome::FailToOpen, saved, -1.f},
        {Kind::RewardedInterstitial, Outcome::NotReady, saved, -1.f},
        {Kind::RewardedInterstitial, Outcome::RewardAndClose, saved, saved},
        {Kind::RewardedInterstitial, Outcome::CloseEarly, saved, -1.f},
        {Kind::RewardedInterstitial, Outcome::FailToOpen, saved, -1.f},
    };
    for (bool leadIn : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ads::kindName(sdkKind(c.kind))) + " outcome " +
                         std::to_string(static_cast<int>(c.outcome)) + (leadIn ? " with lead-in" : ""));
            freshWorld();
            g_callbacksRun = 0;
            // Must be set before the manager's loads are answered; an ad already loaded would
            // still be shown.
            if (c.outcome == Outcome::NotReady) ads::settings().fillByKind[sdkKind(c.kind)] = false;
            AdmobAdManager& m = makeManager([&](AdmobAdManager& am) { am.showLoadingAdsPanel = leadIn; });
            settle();
            RewardCaller* caller = makeCaller();
            if (c.outcome == Outcome::CloseEarly) ads::settings().next = NextShow::CloseEarly;
            if (c.outcome == Outcome::FailToOpen) ads::settings().next = NextShow::FailToOpen;
            eng::time::setTimeScale(saved);
            show(m, c.kind, caller);
            runUntilQuiet();
            EXPECT_FLOAT_EQ(eng::time::timeScale(), c.after);
            // atReward doubles as the flag for whether a reward is due: 0 or more means one, -1
            // means none.
            EXPECT_EQ(caller->rewards, c.atReward >= 0.f ? 1 : 0);
            if (c.atReward >= 0.f) {
                EXPECT_FLOAT_EQ(caller->timeScaleAtReward, c.atReward);
            }
            const bool rewardedKind = c.kind != Kind::Interstitial;
            // `failed` means that no ad was ready. An ad that was ready but failed to open, or was
            // closed early, runs neither callback.
            EXPECT_EQ(caller->failures, rewardedKind && c.outcome == Outcome::NotReady ? 1 : 0);
        }
    }
}

// ---- the ads-not-available notice ----

TEST_F(AdManagerFullScreen, TheNoticeStaysUpTwoGameSecondsAfterTheLatestCall) {
    AdmobAdManager& m = makeManager();
    const float step = 0.01f;
    m.RewardedADFails();
    EXPECT_TRUE(m.AdsNotAvail->activeSelf());
    run(1.5, step);
    m.RewardedADFails();
    run(1.9, step);  // 3.4 s after the first call, past when its timer would have hidden the notice
    EXPECT_TRUE(m.AdsNotAvail->activeSelf());
    // 3.55 s in all. The second call came at 1.5 s and moved the end to 3.5 s, so the notice has
    // just gone.
    run(0.15, step);
    EXPECT_FALSE(m.AdsNotAvail->activeSelf());
}

TEST_F(AdManagerFullScreen, TheNoticeTimerRunsOnGameTime) {
    AdmobAdManager& m = makeManager();
    m.RewardedADFails();
    eng::time::setTimeScale(0.f);
    run(5.0);
    EXPECT_TRUE(m.AdsNotAvail->activeSelf());
    eng::time::setTimeScale(1.f);
    run(2.1);
    EXPECT_FALSE(m.AdsNotAvail->activeSelf());
}

// ---- scene loads ----

TEST_F(AdManagerFullScreen, TheFirstManagerSurvivesSceneLoadsAndKeepsItsShowGoing) {
    const auto splash = sceneDef(R"({"scene": "Splash", "objects": [
        {"name": "Ads", "components": [{"type": "AdmobAdManager", "showLoadingAdsPanel": true,
            "AdsNotAvail": "Ads/Notice", "LoadingadBg": "Ads/Bg"}],
         "children": [{"name": "Notice", "active": false}, {"name": "Bg", "active": false}]}]})");
    // Loads the manager from a scene instead of using makeManager, so its two object references
    // come from the paths in the JSON.
    ASSERT_TRUE(eng::engine().loadSceneFromDef(splash));
    AdmobAdManager* first = AdmobAdManager::instance.get();
    ASSERT_TRUE(first);
    settle();

    // An interstitial asked for just before a scene change is shown in the next scene.
    first->ShowAdmobInterstitialAd();
    // The 2 s lead-in is under way when the scene changes. It has to run on in the new scene,
    // since it is also what leads on to the ad and to time running again.
    loadEmptyScene("MainMenu");
    ASSERT_EQ(AdmobAdManager::instance.get(), first);
    EXPECT_TRUE(first->LoadingadBg->activeSelf()) << "the manager's own objects came along";
    run(2.1);
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Opened), 1);
    runUntilQuiet();
    EXPECT_EQ(eng::time::timeScale(), 1.f);

    // Back at the splash, a second manager starts but does not take over.
    ASSERT_TRUE(eng::engine().loadSceneFromDef(splash));
    EXPECT_EQ(AdmobAdManager::instance.get(), first);
    // Both managers exist side by side, so findObjectsOfType gives two. Code that needs the one in
    // charge has to go through AdmobAdManager::instance.
    EXPECT_EQ(eng::engine().findObjectsOfType<AdmobAdManager>().size(), 2u);
    // Both managers' objects are named "Ads", so this checks that nothing else was made
    // persistent, not which of the two was.
    for (eng::SceneObject* root : eng::engine().persistentRoots()) EXPECT_EQ(root->name, "Ads");
}

// A caller gone before the SDK answers: its callback is dropped with one warning, the rest of the flow still runs.
TEST_F(AdManagerFullScreen, CallbacksOfACallerDestroyedByASceneLoadAreDropped) {
    struct Case {
        const char* name;
        Kind kind;
        bool ready;
    };
    const Case cases[] = {
        {"rewarded failure", Kind::Rewarded, false},
        {"rewarded reward", Kind::Rewarded, true},
        {"rewarded interstitial failure", Kind::RewardedInterstitial, false},
        {"rewarded interstitial reward", Kind::RewardedInterstitial, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        g_callbacksRun = 0;
        ads::settings().fillByKind[sdkKind(c.kind)] = c.ready;
        AdmobAdManager& m = makeManager([](AdmobAdManager& am) { am.showLoadingAdsPanel = true; });
        settle();
        RewardCaller* caller = makeCaller();
        // `caller` dangles after the scene load and can't be tested. The Ref turns empty when its
        // component is destroyed, which is how the test proves that the caller is gone.
        const eng::Ref<RewardCaller> callerRef(caller);
        eng::time::setTimeScale(0.5f);
        show(m, c.kind, caller);
        // The lead-in is still running (no failure yet), or the ad is on screen with the reward still ahead.
        run(c.ready ? 0.5 : 0.05);
        // Makes sure the callback is still ahead; had it already run, the scene load would have
        // nothing to drop.
        ASSERT_EQ(g_callbacksRun, 0);
        loadEmptyScene("Level");
        ASSERT_FALSE(callerRef);
        runUntilQuiet();
        EXPECT_EQ(g_callbacksRun, 0);
        EXPECT_EQ(logged(eng::LogLevel::Warning, "dropped the"), 1);
        EXPECT_EQ(ads::countCalls(sdkKind(c.kind), Call::Reward), c.ready ? 1 : 0) << "the SDK still paid out";
        // Dropping the callback must not skip restoring time. A rewarded ad that closed ends at 1,
        // the other three cases at the saved 0.5, as in the outcome table.
        const float expected = c.kind == Kind::Rewarded && c.ready ? 1.f : 0.5f;
        EXPECT_FLOAT_EQ(eng::time::timeScale(), expected);
    }
}

TEST_F(AdManagerFullScreen, AnswersAfterTheManagerIsGoneAreIgnored) {
    ads::settings().loadLatency = 1.0;
    AdmobAdManager& m = makeManager();
    eng::engine().frame(kStep);  // loads sent
    // `m` must not be used after this. One more frame runs before the check that the instance is
    // empty.
    eng::engine().destroy(&m.object());
    eng::engine().frame(kStep);
    ASSERT_FALSE(AdmobAdManager::instance);
    run(2.0);  // the load answers arrive for a manager that is no more
    // The SDK did record its answer, yet the manager's own log line is absent: the answer came and
    // was ignored, it did not just fail to arrive.
    EXPECT_EQ(ads::countCalls(AdKind::Interstitial, Call::Loaded), 1);
    EXPECT_EQ(loggedInfo("Interstitial ad loaded"), 0);
}

// ---- many random sequences ----

// Fill, early closes at random moments and failures to open, over many shows of all three kinds: a rewarded kind
// pays the reward exactly when the SDK reports it earned, `failed` runs exactly when no ad was shown, and the time
// scale ends as tabled for the outcome that happened.
TEST_F(AdManagerFullScreen, RandomSequencesPayExactlyWhatWasEarnedAndEndOnTheTabledTimeScale) {
    // The fixed seed repeats the same run for a given standard library. The distributions are
    // implementation-defined, so another library may produce other sequences.
    std::mt19937 rng(7734);
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    const float savedScales[] = {0.f, 0.25f, 0.5f, 1.f};
    // Indexed by the enumerators' values, so the order of Kind and Outcome matters: rows 1 and 2
    // are the two rewarded kinds.
    int seen[3][4] = {};  // kind x outcome

    for (int sequence = 0; sequence < 30; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        freshWorld();
        g_callbacksRun = 0;
        const bool leadIn = chance(0.5);
        AdmobAdManager& m = makeManager([&](AdmobAdManager& am) {
            am.showLoadingAdsPanel = leadIn;
            am.isPause = chance(0.3);
        });
        settle();
        for (int shown = 0; shown < 10; ++shown) {
            SCOPED_TRACE("show " + std::to_string(shown));
            // These apply to loads still to come; an ad loaded in an earlier round stays ready.
            // Whether this show finds one can't be told from the draw, so the outcome is read from
            // the SDK's call record below.
            for (AdKind k : {AdKind::Interstitial, AdKind::Rewarded, AdKind::RewardedInterstitial}) {
                ads::settings().fillByKind[k] = chance(0.75);
            }
            const Kind kind = static_cast<Kind>(std::uniform_int_distribution<int>(0, 2)(rng));
            const AdKind sdk = sdkKind(kind);
            const int pick = std::uniform_int_distribution<int>(0, 3)(rng);
            ads::settings().next = pick == 1 ? NextShow::CloseEarly : pick == 2 ? NextShow::FailToOpen
                                                                                : NextShow::RewardAndClose;
            // pick 3: the player closes the ad at a random moment, before or after the reward's countdown.
            const double closeAfter = std::uniform_real_distribution<double>(0.0, 2.2)(rng);
            const float saved = savedScales[std::uniform_int_distribution<int>(0, 3)(rng)];

            // A new caller for each show, so its counters can be compared with 0 or 1 directly.
            // The SDK's counts run on over the sequence and need the snapshots taken next.
            RewardCaller* caller = makeCaller();
            const int showsBefore = ads::countCalls(sdk, Call::Show);
            const int rewardsBefore = ads::countCalls(sdk, Call::Reward);
            const int failedOpenBefore = ads::countCalls(sdk, Call::FailedToOpen);
            double sdkRewardAt = -1.0;
            eng::time::setTimeScale(saved);
            show(m, kind, caller);
            double openedAt = -1.0;
            for (int i = 0; i < 60 * 30; ++i) {
                eng::engine().frame(kStep);
                // Checked after each frame, so this notes the real time of the frame in which the
                // reward was recorded. The callback's own time is compared with it further down.
                if (ads::countCalls(sdk, Call::Reward) > rewardsBefore && sdkRewardAt < 0) {
                    sdkRewardAt = eng::engine().realTime();
                }
                const auto on = ads::showing();
                // The kind is compared because an app-open ad may follow a closed interstitial.
                // That ad must neither start the clock nor be closed in its place.
                if (on && on->kind == sdk && openedAt < 0) openedAt = eng::engine().realTime();
                if (pick == 3 && on && on->kind == sdk && eng::engine().realTime() - openedAt >= closeAfter) {
                    ads::closeShowing();
                }
                // Waits at least 3 s before taking an empty screen as the end, because the
                // interstitial's lead-in keeps the screen empty for 2 s.
                if (!on && i > 60 * 3) break;
            }
            runUntilQuiet();
            ads::settings().next = NextShow::RewardAndClose;

            const bool wasShown = ads::countCalls(sdk, Call::Show) > showsBefore;
            const bool failedToOpen = ads::countCalls(sdk, Call::FailedToOpen) > failedOpenBefore;
            const bool earned = ads::countCalls(sdk, Call::Reward) > rewardsBefore;
            // The order of the tests matters. An ad that failed to open has a Show call too, so
            // that is checked before the reward; an ad closed at random after its reward counts as
            // RewardAndClose.
            const Outcome outcome = !wasShown       ? Outcome::NotReady
                                    : failedToOpen ? Outcome::FailToOpen
                                    : earned       ? Outcome::RewardAndClose
                                                   : Outcome::CloseEarly;
            ++seen[static_cast<int>(kind)][static_cast<int>(outcome)];
            if (kind == Kind::Interstitial) {
                EXPECT_EQ(caller->rewards + caller->failures, 0);
                // The close step: time runs again, except behind the pause panel.
                EXPECT_FLOAT_EQ(eng::time::timeScale(), m.isPause ? 0.f : 1.f);
                continue;
            }
            EXPECT_EQ(caller->rewards, earned ? 1 : 0);
            if (earned) {
                EXPECT_DOUBLE_EQ(caller->realTimeAtReward, sdkRewardAt) << "paid in the frame it was earned";
                EXPECT_FLOAT_EQ(caller->timeScaleAtReward, saved);
            }
            EXPECT_EQ(caller->failures, outcome == Outcome::NotReady ? 1 : 0);
            // pick 3 is left out because there the random moment decides whether the reward was
            // earned before the close.
            if (wasShown && !failedToOpen && pick != 3) {
                EXPECT_EQ(earned, pick == 0) << "the scripted outcome decides the reward";
            }
            const bool rewardedClosed = kind == Kind::Rewarded &&
                                        (outcome == Outcome::RewardAndClose || outcome == Outcome::CloseEarly);
            // Only a rewarded ad that closed goes through the close step, which gives 0 behind the
            // pause panel and 1 elsewhere. The rewarded interstitial returns to the saved scale
            // even with isPause set.
            EXPECT_FLOAT_EQ(eng::time::timeScale(), rewardedClosed ? (m.isPause ? 0.f : 1.f) : saved);
            // EXPECT does not end the test. Later shows build on the state this one left, so one
            // fault would be reported over and over.
            if (HasFailure()) return;
        }
    }
    // The sequences reached every outcome of both rewarded kinds.
    for (int kind : {1, 2}) {
        // Reaching all eight cells depends on the 300 draws. A new seed, fewer rounds or other
        // odds can leave one empty and fail the test although the manager behaves the same.
        for (int outcome = 0; outcome < 4; ++outcome) {
            EXPECT_GT(seen[kind][outcome], 0) << "kind " << kind << " outcome " << outcome;
        }
    }
}

}  // namespace
