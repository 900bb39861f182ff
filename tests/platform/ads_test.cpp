#include "platform/system/ads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ads = eng::ads;
using ads::AdKind;
using ads::NextShow;

namespace {

// The kinds that share the FullScreenAd interface. Banners are left out because they load and show
// through BannerView.
constexpr AdKind kFullScreenKinds[] = {AdKind::Interstitial, AdKind::Rewarded, AdKind::RewardedInterstitial,
                                       AdKind::AppOpen};

// What a load callback was given.
struct LoadResult {
    // Counts the callbacks, so a request that is answered twice, or not at all, can be told from
    // one answered properly.
    int answers = 0;
    std::shared_ptr<ads::FullScreenAd> ad;
    std::optional<ads::LoadAdError> error;
};

// The result comes back unanswered and is filled in by a later pump. The callback holds its own
// shared pointer to it, so a caller may ignore the return value, as the call record test does,
// without leaving the callback a dangling target.
std::shared_ptr<LoadResult> requestAd(AdKind kind, const std::string& unitId, const ads::AdRequest& request = {}) {
    auto out = std::make_shared<LoadResult>();
    // A generic lambda, because each load function hands over a pointer to its own ad type; the
    // assignment below converts it to the common base.
    auto keep = [out](auto ad, std::optional<ads::LoadAdError> error) {
        ++out->answers;
        out->ad = std::move(ad);
        out->error = std::move(error);
    };
    switch (kind) {
        case AdKind::Interstitial: ads::InterstitialAd::load(unitId, request, keep); break;
        case AdKind::Rewarded: ads::RewardedAd::load(unitId, request, keep); break;
        case AdKind::RewardedInterstitial: ads::RewardedInterstitialAd::load(unitId, request, keep); break;
        case AdKind::AppOpen: ads::AppOpenAd::load(unitId, request, keep); break;
        default: ADD_FAILURE() << "not a full-screen kind";
    }
    return out;
}

// The show functions belong to the concrete types, so kind() selects the downcast and has to agree
// with the real type. The reward handler is dropped for kinds that give no reward, which lets
// table tests pass one for every kind.
void showAd(ads::FullScreenAd& ad, std::function<void(const ads::Reward&)> onReward = nullptr) {
    switch (ad.kind()) {
        case AdKind::Interstitial: static_cast<ads::InterstitialAd&>(ad).show(); break;
        case AdKind::Rewarded: static_cast<ads::RewardedAd&>(ad).show(std::move(onReward)); break;
        case AdKind::RewardedInterstitial:
            static_cast<ads::RewardedInterstitialAd&>(ad).show(std::move(onReward));
            break;
        case AdKind::AppOpen: static_cast<ads::AppOpenAd&>(ad).show(); break;
        default: ADD_FAILURE() << "not a full-screen kind";
    }
}

// Writes down every event of a show, in delivery order.
struct Recorder {
    // The order of these strings is what the tests compare; the fields below hold the payload of
    // the latest event of their type.
    std::vector<std::string> events;
    ads::Reward reward;
    ads::AdValue paid;
    ads::AdError failure;

    // Each handler captures this recorder's address, so the recorder must stay alive and in place
    // for as long as a pump may still deliver to the ad.
    void attach(ads::FullScreenAd& ad) {
        ad.onAdFullScreenContentOpened = [this] { events.push_back("opened"); };
        ad.onAdPaid = [this](const ads::AdValue& v) {
            paid = v;
            events.push_back("paid");
        };
        ad.onAdImpressionRecorded = [this] { events.push_back("impression"); };
        ad.onAdClicked = [this] { events.push_back("clicked"); };
        ad.onAdFullScreenContentClosed = [this] { events.push_back("closed"); };
        ad.onAdFullScreenContentFailed = [this](const ads::AdError& e) {
            failure = e;
            events.push_back("failed");
        };
    }
    // The reward does not come through a member of the ad but through a handler passed to show, so
    // it is made separately and writes into the same list.
    std::function<void(const ads::Reward&)> onReward() {
        return [this](const ads::Reward& r) {
            reward = r;
            events.push_back("reward");
        };
    }
};

using Events = std::vector<std::string>;

class AdsTest : public ::testing::Test {
protected:
    // A reset also returns the clock to zero, so the absolute pump times in the tests hold
    // whichever test ran before.
    void SetUp() override { ads::reset(); }
    void TearDown() override { ads::reset(); }

    // A filled ad of that kind, loaded by the clock reaching the load latency from now.
    std::shared_ptr<ads::FullScreenAd> loaded(AdKind kind, const std::string& unitId = "unit-a") {
        // Each call moves the clock on by the load latency, so two default loads in a row leave it
        // at 1.0. The checks are EXPECT because an ASSERT cannot be used in a function that
        // returns a value; after a failed load the caller gets a null pointer.
        auto result = requestAd(kind, unitId);
        ads::pump(ads::now() + ads::settings().loadLatency);
        EXPECT_EQ(result->answers, 1);
        EXPECT_TRUE(result->ad) << ads::kindName(kind);
        return result->ad;
    }
};

// ---- loads ----

TEST_F(AdsTest, LoadIsAnsweredAfterTheLatencyAndNotBefore) {
    struct Case {
        double latency, requestAt, justBefore, due;
    };
    // Each request is tried just before its due time and exactly on it. In the second row the sum
    // in doubles is slightly more than 0.3, so the pump must allow a tiny tolerance when it
    // decides what is due; an exact comparison would deliver one pump late.
    const Case cases[] = {
        {0.5, 0.0, 0.49, 0.5},
        {0.2, 0.1, 0.29, 0.3},  // 0.1 + 0.2 rounds above 0.3
        {2.0, 3.0, 4.99, 5.0},
    };
    for (const Case& c : cases) {
        for (AdKind kind : kFullScreenKinds) {
            SCOPED_TRACE(std::string(ads::kindName(kind)) + " requested at " + std::to_string(c.requestAt));
            // Puts the clock back to zero for each kind, since the round before has pumped it ten
            // seconds past the due time.
            ads::reset();
            ads::settings().loadLatency = c.latency;
            ads::pump(c.requestAt);
            auto result = requestAd(kind, "unit-a");
            EXPECT_EQ(result->answers, 0);
            ads::pump(c.justBefore);
            EXPECT_EQ(result->answers, 0);
            ads::pump(c.due);
            ASSERT_EQ(result->answers, 1);
            ASSERT_TRUE(result->ad);
            EXPECT_FALSE(result->error);
            EXPECT_EQ(result->ad->kind(), kind);
            EXPECT_EQ(result->ad->unitId(), "unit-a");
            EXPECT_TRUE(result->ad->canShowAd());
            EXPECT_NE(result->ad->responseInfo().description().find("unit-a"), std::string::npos);
            // A much later pump would reveal an answer that had been left in the queue after its
            // first delivery.
            ads::pump(c.due + 10.0);
            EXPECT_EQ(result->answers, 1) << "answered twice";
        }
    }
}

// The second pump repeats the time the clock already shows. It still delivers, so work that is due
// at once needs a pump call but no passing of time.
TEST_F(AdsTest, ZeroLatencyStillWaitsForThePump) {
    ads::settings().loadLatency = 0.0;
    ads::pump(1.0);
    auto result = requestAd(AdKind::Interstitial, "unit-a");
    EXPECT_EQ(result->answers, 0);
    ads::pump(1.0);
    EXPECT_EQ(result->answers, 1);
}

// An entry for the kind overrides the general fill setting in either direction, and a kind without
// an entry falls back to the general one. So with fill on and rewarded turned off, an interstitial
// still loads; with fill off and app open turned on, only app open does.
TEST_F(AdsTest, FillSettingsDecideBetweenAnAdAndANoFillError) {
    struct Case {
        const char* name;
        bool fill;
        std::map<AdKind, bool> byKind;
        AdKind kind;
        bool filled;
    };
    const Case cases[] = {
        {"fill off", false, {}, AdKind::Interstitial, false},
        {"fill off", false, {}, AdKind::Rewarded, false},
        {"fill off", false, {}, AdKind::RewardedInterstitial, false},
        {"fill off", false, {}, AdKind::AppOpen, false},
        {"rewarded turned off", true, {{AdKind::Rewarded, false}}, AdKind::Rewarded, false},
        {"rewarded turned off", true, {{AdKind::Rewarded, false}}, AdKind::Interstitial, true},
        {"only app open on", false, {{AdKind::AppOpen, true}}, AdKind::AppOpen, true},
        {"only app open on", false, {{AdKind::AppOpen, true}}, AdKind::RewardedInterstitial, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + ads::kindName(c.kind));
        ads::reset();
        ads::settings().fill = c.fill;
        ads::settings().fillByKind = c.byKind;
        auto result = requestAd(c.kind, "unit-a");
        ads::pump(0.5);
        ASSERT_EQ(result->answers, 1);
        EXPECT_EQ(bool(result->ad), c.filled);
        // An answer carries either an ad or an error, never both and never neither.
        EXPECT_EQ(result->error.has_value(), !c.filled);
        if (result->error) {
            EXPECT_EQ(result->error->code, ads::kErrorNoFill);
            EXPECT_FALSE(result->error->message.empty());
            EXPECT_NE(result->error->description().find(result->error->message), std::string::npos);
        }
    }
}

// Both requests are answered by the same pump, when fill is already off. The first still gets its
// ad, so the decision belongs to the request and a later change of setting does not reach requests
// under way.
TEST_F(AdsTest, FillIsDecidedWhenTheRequestIsMade) {
    auto before = requestAd(AdKind::Interstitial, "unit-a");
    ads::settings().fill = false;
    auto after = requestAd(AdKind::Interstitial, "unit-a");
    ads::pump(0.5);
    EXPECT_TRUE(before->ad);
    EXPECT_FALSE(after->ad);
}

TEST_F(AdsTest, EmptyUnitIdIsAnInvalidRequestEvenWithFill) {
    for (AdKind kind : kFullScreenKinds) {
        SCOPED_TRACE(ads::kindName(kind));
        auto result = requestAd(kind, "");
        // The loop does not reset between kinds, so the time is relative: the clock goes 0.5, 1.0,
        // 1.5, 2.0. A fixed time would leave the later requests unanswered.
        ads::pump(ads::now() + 0.5);
        ASSERT_EQ(result->answers, 1);
        EXPECT_FALSE(result->ad);
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, ads::kErrorInvalidRequest);
    }
}

// Requests are recorded when they are made and outcomes when they are pumped, which gives two Load
// entries followed by Loaded and LoadFailed. Both fall due together, so the outcomes keep the
// order of the requests. A Load's detail holds its keywords, and is empty for a request without
// them.
TEST_F(AdsTest, CallRecordKeepsKindUnitAndRequestKeywords) {
    ads::AdRequest request;
    request.keywords = {"sample-keyword"};
    requestAd(AdKind::RewardedInterstitial, "unit-ri", request);
    ads::settings().fill = false;
    requestAd(AdKind::Interstitial, "unit-i");
    ads::pump(0.5);

    const auto& calls = ads::calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, AdKind::RewardedInterstitial);
    EXPECT_EQ(calls[0].unitId, "unit-ri");
    EXPECT_EQ(calls[0].call, ads::Call::Load);
    EXPECT_EQ(calls[0].detail, "sample-keyword");
    EXPECT_EQ(calls[1].call, ads::Call::Load);
    EXPECT_EQ(calls[1].detail, "");
    EXPECT_EQ(calls[2].call, ads::Call::Loaded);
    EXPECT_EQ(calls[2].unitId, "unit-ri");
    EXPECT_DOUBLE_EQ(calls[2].realTime, 0.5);
    EXPECT_EQ(calls[3].call, ads::Call::LoadFailed);
    EXPECT_EQ(calls[3].unitId, "unit-i");
}

// ---- start-up ----

TEST_F(AdsTest, InitializeCompletesFromThePumpWithAReadyAdapter) {
    // Start-up has its own latency, apart from that of loads: at 0.29 the service is not yet
    // initialized, at 0.3 it is.
    ads::settings().initLatency = 0.3;
    int completions = 0;
    ads::InitializationStatus status;
    ads::initialize([&](const ads::InitializationStatus& s) {
        ++completions;
        status = s;
    });
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(ads::isInitialized());
    ads::pump(0.29);
    EXPECT_EQ(completions, 0);
    ads::pump(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(ads::isInitialized());
    // Fatal on purpose, because the next line dereferences the first adapter.
    ASSERT_FALSE(status.adapters.empty());
    EXPECT_EQ(status.adapters.begin()->second.state, ads::AdapterStatus::State::Ready);
}

// ---- showing full-screen ads ----

TEST_F(AdsTest, ShowEventsFollowTheNextOutcome) {
    // One show outcome and the full event list it must produce. Only the two rewarded kinds get a
    // reward, and only when the show runs to its end; an early close looks the same as an
    // interstitial's normal show. A show that fails to open yields a single event and none of the
    // opening ones.
    struct Case {
        AdKind kind;
        NextShow next;
        Events events;
    };
    const Events played = {"opened", "paid", "impression", "closed"};
    const Events rewarded = {"opened", "paid", "impression", "reward", "closed"};
    const Events failed = {"failed"};
    const Case cases[] = {
        {AdKind::Rewarded, NextShow::RewardAndClose, rewarded},
        {AdKind::RewardedInterstitial, NextShow::RewardAndClose, rewarded},
        {AdKind::Interstitial, NextShow::RewardAndClose, played},
        {AdKind::AppOpen, NextShow::RewardAndClose, played},
        {AdKind::Rewarded, NextShow::CloseEarly, played},
        {AdKind::RewardedInterstitial, NextShow::CloseEarly, played},
        {AdKind::Interstitial, NextShow::CloseEarly, played},
        {AdKind::Rewarded, NextShow::FailToOpen, failed},
        {AdKind::RewardedInterstitial, NextShow::FailToOpen, failed},
        {AdKind::Interstitial, NextShow::FailToOpen, failed},
        {AdKind::AppOpen, NextShow::FailToOpen, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ads::kindName(c.kind)) + " outcome " + std::to_string(int(c.next)));
        ads::reset();
        auto ad = loaded(c.kind, "unit-s");
        ASSERT_TRUE(ad);
        Recorder rec;
        rec.attach(*ad);
        // Set after the load, because it is the next call to show that picks it up.
        ads::settings().next = c.next;
        showAd(*ad, rec.onReward());
        EXPECT_TRUE(rec.events.empty()) << "delivered from inside show";
        // The screen is taken as soon as show is called, before the opened event has been
        // delivered; a show that will fail never takes it.
        EXPECT_EQ(ads::showing().has_value(), c.next != NextShow::FailToOpen);
        ads::pump(10.0);
        EXPECT_EQ(rec.events, c.events);
        EXPECT_FALSE(ads::showing());
        // An outcome is good for one show, after which the setting falls back to the reward and
        // normal close.
        EXPECT_EQ(ads::settings().next, NextShow::RewardAndClose) << "outcome not used up";
        if (c.next == NextShow::FailToOpen) {
            EXPECT_EQ(rec.failure.code, ads::kErrorFailedToOpen);
        }
        if (c.events == rewarded) {
            EXPECT_EQ(rec.reward.type, ads::settings().reward.type);
            EXPECT_EQ(rec.reward.amount, ads::settings().reward.amount);
        }
        if (c.events != failed) {
            EXPECT_EQ(rec.paid.currencyCode, ads::settings().paidValue.currencyCode);
        }
    }
}

// The show starts at 0.5 and lasts 2.0 seconds, so it closes at 2.5. The reward comes 0.25 before
// that, at 2.25. Each moment is tested on the mark and 0.01 before it.
TEST_F(AdsTest, RewardComesNearTheEndAndCloseAtTheEnd) {
    auto ad = loaded(AdKind::Rewarded);  // clock at 0.5
    Recorder rec;
    rec.attach(*ad);
    showAd(*ad, rec.onReward());
    // Pumping at the current time delivers the opening three events, which are due the moment the
    // ad is shown.
    ads::pump(0.5);
    EXPECT_EQ(rec.events, (Events{"opened", "paid", "impression"}));
    ads::pump(2.24);  // reward due 2.0 - 0.25 after the show
    EXPECT_EQ(rec.events.size(), 3u);
    ads::pump(2.25);
    EXPECT_EQ(rec.events.back(), "reward");
    ads::pump(2.49);
    EXPECT_EQ(rec.events.back(), "reward");
    ASSERT_TRUE(ads::showing());
    ads::pump(2.5);
    EXPECT_EQ(rec.events.back(), "closed");
}

// The show starts at 0.5 and the setting adds 0.8, so the close is due at 1.3; no reward comes
// before it.
TEST_F(AdsTest, CloseEarlyClosesAfterItsSetting) {
    ads::settings().earlyCloseAfter = 0.8;
    auto ad = loaded(AdKind::Rewarded);
    Recorder rec;
    rec.attach(*ad);
    ads::settings().next = NextShow::CloseEarly;
    showAd(*ad, rec.onReward());
    ads::pump(1.29);
    EXPECT_EQ(rec.events.size(), 3u);
    ads::pump(1.3);
    EXPECT_EQ(rec.events, (Events{"opened", "paid", "impression", "closed"}));
}

// Both ads are loaded before the outcome is set, so only the order of the shows can decide which
// of them fails. The first takes the failure and the second runs its normal course.
TEST_F(AdsTest, OutcomeAppliesToOneShowOnly) {
    auto first = loaded(AdKind::Rewarded);
    auto second = loaded(AdKind::Rewarded);
    Recorder a, b;
    a.attach(*first);
    b.attach(*second);
    ads::settings().next = NextShow::FailToOpen;
    showAd(*first, a.onReward());
    // Delivers the failure without moving the clock.
    ads::pump(ads::now());
    showAd(*second, b.onReward());
    ads::pump(ads::now() + 5.0);
    EXPECT_EQ(a.events, (Events{"failed"}));
    EXPECT_EQ(b.events, (Events{"opened", "paid", "impression", "reward", "closed"}));
}

// Showing spends an ad whether it opened or not. canShowAd turns false within the show call
// itself, before any event is delivered, and a second show answers only with a failure that has
// its own error code.
TEST_F(AdsTest, AnAdCanBeShownOnlyOnce) {
    for (NextShow outcome : {NextShow::RewardAndClose, NextShow::FailToOpen}) {
        SCOPED_TRACE(int(outcome));
        ads::reset();
        auto ad = loaded(AdKind::Interstitial);
        Recorder rec;
        rec.attach(*ad);
        ads::settings().next = outcome;
        showAd(*ad);
        EXPECT_FALSE(ad->canShowAd());
        ads::pump(10.0);
        EXPECT_FALSE(ad->canShowAd());

        // Cleared so that the list holds only what the second show delivers.
        rec.events.clear();
        showAd(*ad);
        ads::pump(20.0);
        EXPECT_EQ(rec.events, (Events{"failed"}));
        EXPECT_EQ(rec.failure.code, ads::kErrorAdReused);
    }
}

// Two loads leave the clock at 1.0, so the first ad is on screen until 3.0 and the second show
// meets it there. Being refused for that reason does not spend the ad: it can still be shown, and
// does run in full once the first has closed.
TEST_F(AdsTest, ASecondAdCannotCoverOneOnScreenAndStaysReady) {
    auto first = loaded(AdKind::Interstitial, "unit-1");
    auto second = loaded(AdKind::Rewarded, "unit-2");
    Recorder a, b;
    a.attach(*first);
    b.attach(*second);
    showAd(*first);
    showAd(*second, b.onReward());
    ads::pump(1.5);
    EXPECT_EQ(b.events, (Events{"failed"}));
    EXPECT_EQ(b.failure.code, ads::kErrorAdAlreadyShowing);
    EXPECT_TRUE(second->canShowAd());
    ASSERT_TRUE(ads::showing());
    EXPECT_EQ(ads::showing()->unitId, "unit-1");

    // Exactly the end of the first show. The second ad then starts at 3.0 and closes at 5.0,
    // before the pump to 6.0.
    ads::pump(3.0);
    EXPECT_EQ(a.events.back(), "closed");
    b.events.clear();
    showAd(*second, b.onReward());
    ads::pump(6.0);
    EXPECT_EQ(b.events, (Events{"opened", "paid", "impression", "reward", "closed"}));
}

// A closed handler that starts the next show finds the screen free again.
TEST_F(AdsTest, ClosedHandlerCanShowTheNextAd) {
    auto first = loaded(AdKind::Interstitial);
    auto next = loaded(AdKind::Rewarded);
    Recorder rec;
    rec.attach(*next);
    first->onAdFullScreenContentClosed = [&] { showAd(*next, rec.onReward()); };
    showAd(*first);
    ads::pump(10.0);
    ads::pump(20.0);
    EXPECT_EQ(rec.events, (Events{"opened", "paid", "impression", "reward", "closed"}));
}

// On a phone coming back from a full-screen ad is no return to the app: an app-open ad asked for while another
// full-screen ad is up or within a second of its leaving fails to open and stays ready for a real return.
TEST_F(AdsTest, AnAppOpenAdDoesNotFollowAnotherFullScreenAdStraightAway) {
    struct Case {
        const char* what;
        AdKind before;
        bool closedByPlayer;
        double showAfterClose;  // real seconds after the close; < 0: while the other ad is still up
        bool opens;
    };
    const Case cases[] = {
        {"while an interstitial is up", AdKind::Interstitial, false, -1.0, false},
        {"from the interstitial's close", AdKind::Interstitial, false, 0.0, false},
        {"half a second after a rewarded ad", AdKind::Rewarded, false, 0.5, false},
        {"just after the player closed an ad", AdKind::RewardedInterstitial, true, 0.2, false},
        {"after another app-open ad", AdKind::AppOpen, false, 0.0, false},
        {"a second after the close", AdKind::Interstitial, false, 1.0, true},
        {"with no ad before", AdKind::None, false, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ads::reset();
        ads::pump(1.0);
        std::shared_ptr<ads::FullScreenAd> other = c.before == AdKind::None ? nullptr : loaded(c.before);
        auto appOpen = loaded(AdKind::AppOpen);
        Recorder rec;
        rec.attach(*appOpen);
        double t = ads::now();
        if (other) {
            showAd(*other);
            if (c.showAfterClose < 0.0) {
                ads::pump(t + 0.5);
                showAd(*appOpen);
            } else if (c.closedByPlayer) {
                ads::pump(t + 0.5);
                ASSERT_TRUE(ads::closeShowing());
                ads::pump(t + 0.5 + c.showAfterClose);
                showAd(*appOpen);
            } else if (c.showAfterClose == 0.0) {
                other->onAdFullScreenContentClosed = [&] { showAd(*appOpen); };
                ads::pump(t + 10.0);
            } else {
                ads::pump(t + 10.0);
                ASSERT_FALSE(ads::showing());
                ads::pump(t + 10.0 + c.showAfterClose);
                showAd(*appOpen);
            }
        } else {
            showAd(*appOpen);
        }
        t = ads::now();
        ads::pump(t + 0.01);
        ads::pump(t + 10.0);
        if (c.opens) {
            EXPECT_EQ(rec.events, (Events{"opened", "paid", "impression", "closed"}));
        } else {
            EXPECT_EQ(rec.events, (Events{"failed"}));
            EXPECT_EQ(rec.failure.code, ads::kErrorAdAlreadyShowing);
            EXPECT_TRUE(appOpen->canShowAd()) << "a refused app-open ad stays ready";
        }
    }
}

// The show starts at 0.5. At 1.5 it has run 1.0 second, and with the reward due 1.75 seconds into
// the show 0.75 is left. At 2.3 the reward has been given but the ad is still up until 2.5, so the
// countdown reads zero while showing() still has a value.
TEST_F(AdsTest, ShowingReportsTheRewardCountdown) {
    auto rewarded = loaded(AdKind::RewardedInterstitial, "unit-r");
    // A null reward handler is allowed: the countdown runs and the reward is simply not reported
    // to anyone.
    showAd(*rewarded, nullptr);
    ads::pump(1.5);  // one second into the show
    auto on = ads::showing();
    ASSERT_TRUE(on);
    EXPECT_EQ(on->kind, AdKind::RewardedInterstitial);
    EXPECT_EQ(on->unitId, "unit-r");
    EXPECT_EQ(on->adId, rewarded->id());
    EXPECT_DOUBLE_EQ(on->secondsShown, 1.0);
    EXPECT_TRUE(on->rewardPending);
    EXPECT_NEAR(on->rewardSecondsLeft, 0.75, 1e-9);
    ads::pump(2.3);
    EXPECT_FALSE(ads::showing()->rewardPending);
    EXPECT_EQ(ads::showing()->rewardSecondsLeft, 0.0);
    // Past the first ad's end, so the screen is free for the next one.
    ads::pump(3.0);

    ads::settings().next = NextShow::CloseEarly;
    auto early = loaded(AdKind::Rewarded);
    showAd(*early, nullptr);
    EXPECT_FALSE(ads::showing()->rewardPending) << "no reward is coming on an early close";

    ads::pump(10.0);
    auto plain = loaded(AdKind::Interstitial);
    showAd(*plain);
    EXPECT_FALSE(ads::showing()->rewardPending);
    EXPECT_EQ(ads::showing()->rewardSecondsLeft, 0.0);
}

TEST_F(AdsTest, CloseShowingEndsTheAdAndKeepsOnlyAnEarnedReward) {
    struct Case {
        double closeAfter;  // seconds into the show
        Events events;
    };
    const Case cases[] = {
        {0.0, {"opened", "paid", "impression", "closed"}},
        {1.0, {"opened", "paid", "impression", "closed"}},
        {1.74, {"opened", "paid", "impression", "closed"}},
        {1.75, {"opened", "paid", "impression", "reward", "closed"}},
        {1.9, {"opened", "paid", "impression", "reward", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeAfter);
        ads::reset();
        auto ad = loaded(AdKind::Rewarded);
        Recorder rec;
        rec.attach(*ad);
        const double start = ads::now();
        showAd(*ad, rec.onReward());
        ads::pump(start + c.closeAfter);
        // The screen is freed inside the call, but the closed event waits for a pump, so the list
        // must not have grown.
        const size_t before = rec.events.size();
        EXPECT_TRUE(ads::closeShowing());
        EXPECT_FALSE(ads::showing());
        EXPECT_EQ(rec.events.size(), before) << "close delivered from inside closeShowing";
        // Far beyond the show's normal end, so a reward or close left over from the original
        // schedule would appear in the list.
        ads::pump(start + 10.0);
        EXPECT_EQ(rec.events, c.events);
    }
}

// The close and reward already due when the overlay closes stay as they are: no second close, no lost reward.
TEST_F(AdsTest, CloseShowingInsideTheRewardHandlerClosesOnce) {
    auto ad = loaded(AdKind::Rewarded);
    Recorder rec;
    rec.attach(*ad);
    // Uses its own handler instead of the recorder's, so that the close is asked for in the middle
    // of a delivery. The pump that follows jumps past both due times, which puts the scheduled
    // close in the same pump as the reward.
    showAd(*ad, [&](const ads::Reward&) {
        rec.events.push_back("reward");
        ads::closeShowing();
    });
    ads::pump(ads::now() + 5.0);
    // A duplicate close queued by the handler would wait for the next pump, so one pump alone
    // would not reveal it.
    ads::pump(ads::now() + 5.0);
    EXPECT_EQ(rec.events, (Events{"opened", "paid", "impression", "reward", "closed"}));
}

// With an empty screen both calls return false. Later, the click returns true at once while its
// event appears only after another pump.
TEST_F(AdsTest, ClickAndCloseNeedAnAdOnScreen) {
    EXPECT_FALSE(ads::closeShowing());
    EXPECT_FALSE(ads::clickShowing());
    auto ad = loaded(AdKind::Interstitial);
    Recorder rec;
    rec.attach(*ad);
    showAd(*ad);
    ads::pump(ads::now());
    EXPECT_TRUE(ads::clickShowing());
    EXPECT_EQ(rec.events.back(), "impression");
    ads::pump(ads::now());
    EXPECT_EQ(rec.events.back(), "clicked");
}

// ---- delivery ----

TEST_F(AdsTest, NothingIsDeliveredFromInsideACall) {
    int fired = 0;
    // Takes any arguments, so the same counter fits every callback signature, and its copies all
    // add to the one `fired`.
    auto count = [&fired](auto&&...) { ++fired; };
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    // Declared ahead of the rows, whose lambdas refer to them by reference: each round assigns a
    // new ad and banner, and the row's call then works on those.
    std::shared_ptr<ads::FullScreenAd> ad;
    std::shared_ptr<ads::BannerView> banner;
    // The close row has to show and pump first to get an ad on screen. It then sets the counter
    // back to zero, so that the opened event is not mistaken for one delivered by the close.
    const Row rows[] = {
        {"initialize", [&] { ads::initialize(count); }},
        {"load", [&] { ads::InterstitialAd::load("u", {}, count); }},
        {"failed load", [&] { ads::InterstitialAd::load("", {}, count); }},
        {"show", [&] { showAd(*ad); }},
        {"fail-open show", [&] { ads::settings().next = NextShow::FailToOpen; showAd(*ad); }},
        {"close", [&] { showAd(*ad); ads::pump(ads::now()); fired = 0; ads::closeShowing(); }},
        {"banner load", [&] { banner->loadAd({}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ads::reset();
        ad = loaded(AdKind::Interstitial);
        // Attached after the load has been pumped, so loading adds nothing to the count.
        ad->onAdFullScreenContentOpened = count;
        ad->onAdFullScreenContentClosed = count;
        ad->onAdFullScreenContentFailed = count;
        banner = ads::BannerView::create("b", ads::AdSize::banner(), ads::AdPosition::Top);
        banner->onBannerAdLoaded = count;
        fired = 0;
        row.call();
        EXPECT_EQ(fired, 0);
        // The second half of the rule: the callback is postponed, not lost.
        ads::pump(ads::now() + 5.0);
        EXPECT_GT(fired, 0);
    }
}

// With no latency, the request made inside an answer is due at the very time being pumped. Each
// pump must still give exactly one answer, even when the clock stands still at 1.0.
TEST_F(AdsTest, CallbacksQueuedWhilePumpingWaitForTheNextPump) {
    ads::settings().loadLatency = 0.0;
    int answers = 0;
    // A std::function, so that the lambda can call itself by reference. The request left queued at
    // the end is dropped by the reset in TearDown, so it never runs against these locals once they
    // are gone.
    std::function<void()> reload = [&] {
        ads::InterstitialAd::load("u", {}, [&](auto, auto) {
            // A manager that reloads on every answer must not spin inside one frame (capped so a fault fails
            // instead of hanging).
            if (++answers < 10) reload();
        });
    };
    reload();
    ads::pump(1.0);
    EXPECT_EQ(answers, 1);
    ads::pump(1.0);
    EXPECT_EQ(answers, 2);
}

// Each request keeps the latency in force when it was made: "slow" is requested first but due at
// 0.5, the other two at 0.2. The equal due times are settled by request order, and one pump far
// past all three must still sort them.
TEST_F(AdsTest, DeliveriesRunInDueOrderThenRequestOrder) {
    std::vector<std::string> order;
    auto note = [&order](const char* name) { return [&order, name](auto, auto) { order.push_back(name); }; };
    ads::settings().loadLatency = 0.5;
    ads::InterstitialAd::load("u", {}, note("slow"));
    ads::settings().loadLatency = 0.2;
    ads::RewardedAd::load("u", {}, note("fast 1"));
    ads::AppOpenAd::load("u", {}, note("fast 2"));
    ads::pump(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"fast 1", "fast 2", "slow"}));
}

// ---- destroying ads with callbacks still queued ----

TEST_F(AdsTest, DestroyedAdGetsNoQueuedCallbacks) {
    // Destroying an ad and letting go of its last handle must behave alike, so each situation
    // appears once with either. A negative pumpBefore means no pump at all, which leaves even the
    // opening events undelivered.
    struct Row {
        const char* name;
        NextShow next;
        double pumpBefore;  // seconds into the show before the ad goes
        bool dropHandle;    // let go of the last handle instead of calling destroy()
        Events events;
    };
    const Row rows[] = {
        {"destroy before open", NextShow::RewardAndClose, -1.0, false, {}},
        {"release before open", NextShow::RewardAndClose, -1.0, true, {}},
        {"destroy mid-show", NextShow::RewardAndClose, 1.0, false, {"opened", "paid", "impression"}},
        {"release mid-show", NextShow::RewardAndClose, 1.0, true, {"opened", "paid", "impression"}},
        {"destroy before failure", NextShow::FailToOpen, -1.0, false, {}},
        {"release before failure", NextShow::FailToOpen, -1.0, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ads::reset();
        auto ad = loaded(AdKind::Rewarded);
        Recorder rec;
        rec.attach(*ad);
        ads::settings().next = row.next;
        const double start = ads::now();
        showAd(*ad, rec.onReward());
        if (row.pumpBefore >= 0) ads::pump(start + row.pumpBefore);
        if (row.dropHandle) {
            // This releases the ad only if no other handle is left. The load result held one too,
            // so the service must have let go of the load callback after calling it.
            ad.reset();
        } else {
            ad->destroy();
            EXPECT_TRUE(ad->isDestroyed());
            EXPECT_FALSE(ad->canShowAd());
        }
        // The screen is freed at once, without waiting for a pump.
        EXPECT_FALSE(ads::showing()) << "a gone ad stays on screen";
        ads::pump(start + 10.0);
        EXPECT_EQ(rec.events, row.events);
    }
}

// The ad manager's close handler reloads, which destroys the ad and drops the handle it was called through.
TEST_F(AdsTest, HandlerMayDestroyAndReleaseItsOwnAd) {
    auto ad = loaded(AdKind::Interstitial);
    auto seen = std::make_shared<std::vector<std::string>>();
    // The handler destroys the ad that owns it while it is still running, so the service has to
    // keep the callable alive until it returns. `seen` is captured by value as a shared pointer,
    // and the line written after the release shows that the captures survived.
    ad->onAdFullScreenContentOpened = [&ad, seen] {
        seen->push_back("opened");
        ad->destroy();
        ad.reset();
        seen->push_back("after release");  // captured state must outlive the ad
    };
    ad->onAdImpressionRecorded = [seen] { seen->push_back("impression"); };
    showAd(*ad);
    ads::pump(10.0);
    // The impression was due in the same pump as the opening, but is withheld once the ad is
    // destroyed.
    EXPECT_EQ(*seen, (std::vector<std::string>{"opened", "after release"}));
    EXPECT_FALSE(ads::showing());
}

// Resets with everything in flight at once: a pending load, a running show, a banner load and
// changed settings. None of the callbacks may arrive afterwards, and handles the test still holds
// stay usable but report themselves destroyed.
TEST_F(AdsTest, ResetDropsQueuedCallbacksAdsAndSettings) {
    auto ad = loaded(AdKind::Rewarded);
    auto banner = ads::BannerView::create("b", ads::AdSize::banner(), ads::AdPosition::Top);
    Recorder rec;
    rec.attach(*ad);
    auto pending = requestAd(AdKind::Interstitial, "u");
    showAd(*ad, rec.onReward());
    banner->loadAd({});
    ads::settings().fill = false;
    ads::settings().next = NextShow::FailToOpen;

    ads::reset();
    ads::pump(10.0);
    EXPECT_EQ(pending->answers, 0);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(ad->isDestroyed());
    EXPECT_TRUE(banner->isDestroyed());
    EXPECT_FALSE(ads::showing());
    EXPECT_TRUE(ads::banners().empty());
    EXPECT_TRUE(ads::settings().fill);
    EXPECT_EQ(ads::settings().next, NextShow::RewardAndClose);
    // The clock starts again after a reset and follows the pump.
    EXPECT_DOUBLE_EQ(ads::now(), 10.0);

    // Ids are not reused, so a handle kept across a reset never names a new ad.
    auto fresh = loaded(AdKind::Rewarded);
    EXPECT_NE(fresh->id(), ad->id());
}

// ---- banners ----

TEST_F(AdsTest, BannerLoadsShowsAndHides) {
    int loadedEvents = 0;
    auto banner = ads::BannerView::create("unit-b", ads::AdSize::mediumRectangle(), ads::AdPosition::BottomLeft);
    banner->onBannerAdLoaded = [&] { ++loadedEvents; };
    ASSERT_EQ(ads::banners().size(), 1u);
    EXPECT_FALSE(ads::banners()[0].loaded);
    EXPECT_FALSE(ads::banners()[0].visible);

    banner->loadAd({});
    ads::pump(0.49);
    EXPECT_FALSE(banner->isLoaded());
    ads::pump(0.5);
    EXPECT_EQ(loadedEvents, 1);
    // A copy, so it does not follow later changes; the checks after hide and show ask for the list
    // again.
    auto state = ads::banners().at(0);
    EXPECT_EQ(state.id, banner->id());
    EXPECT_EQ(state.unitId, "unit-b");
    EXPECT_EQ(state.position, ads::AdPosition::BottomLeft);
    EXPECT_EQ(state.size.width, 300);
    EXPECT_EQ(state.size.height, 250);
    EXPECT_TRUE(state.loaded);
    EXPECT_TRUE(state.visible);

    // Hiding keeps the loaded ad, so showing it again needs no new load and raises no second
    // loaded event.
    banner->hide();
    EXPECT_TRUE(ads::banners()[0].loaded);
    EXPECT_FALSE(ads::banners()[0].visible);
    banner->show();
    EXPECT_TRUE(ads::banners()[0].visible);
    EXPECT_EQ(loadedEvents, 1);
}

// The hide is remembered while the load is pending. Without that, a banner hidden during its load
// would pop up when the answer came.
TEST_F(AdsTest, BannerHiddenBeforeItLoadsStaysHidden) {
    auto banner = ads::BannerView::create("b", ads::AdSize::banner(), ads::AdPosition::TopLeft);
    banner->loadAd({});
    banner->hide();
    ads::pump(1.0);
    EXPECT_TRUE(banner->isLoaded());
    EXPECT_FALSE(banner->isVisible());
}

// A failed reload also takes away the ad that was already there: the banner ends up neither loaded
// nor visible, and the loaded count stays at 1.
TEST_F(AdsTest, BannerLoadFailureLeavesItNotLoaded) {
    auto banner = ads::BannerView::create("b", ads::AdSize::banner(), ads::AdPosition::TopRight);
    std::vector<int> failures;
    int loadedEvents = 0;
    banner->onBannerAdLoaded = [&] { ++loadedEvents; };
    banner->onBannerAdLoadFailed = [&](const ads::LoadAdError& e) { failures.push_back(e.code); };
    banner->loadAd({});
    ads::pump(0.5);
    // Fatal, because the checks after the failure mean nothing unless the banner was up before it.
    ASSERT_TRUE(banner->isVisible());

    ads::settings().fillByKind[AdKind::Banner] = false;
    banner->loadAd({});
    ads::pump(1.0);
    EXPECT_EQ(failures, std::vector<int>{ads::kErrorNoFill});
    EXPECT_FALSE(banner->isLoaded());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(loadedEvents, 1);

    auto noId = ads::BannerView::create("", ads::AdSize::banner(), ads::AdPosition::Top);
    // Fill is back on for banners, so the empty unit id is the only reason left for this load to
    // fail.
    ads::settings().fillByKind.clear();
    noId->onBannerAdLoadFailed = [&](const ads::LoadAdError& e) { failures.push_back(e.code); };
    noId->loadAd({});
    ads::pump(2.0);
    EXPECT_EQ(failures.back(), ads::kErrorInvalidRequest);
}

TEST_F(AdsTest, DestroyedBannerLeavesTheScreenAndGetsNoCallbacks) {
    auto kept = ads::BannerView::create("keep", ads::AdSize::banner(), ads::AdPosition::Top);
    auto gone = ads::BannerView::create("gone", ads::AdSize::banner(), ads::AdPosition::Bottom);
    int goneEvents = 0;
    gone->onBannerAdLoaded = [&] { ++goneEvents; };
    kept->loadAd({});
    gone->loadAd({});
    // The banner goes while its load is queued. Its loaded event must not arrive, and the list
    // must keep the other banner alone.
    gone->destroy();
    ads::pump(1.0);
    EXPECT_EQ(goneEvents, 0);
    ASSERT_EQ(ads::banners().size(), 1u);
    EXPECT_EQ(ads::banners()[0].unitId, "keep");

    kept->loadAd({});
    kept.reset();  // the last handle going is a destroy too
    ads::pump(2.0);
    EXPECT_TRUE(ads::banners().empty());
}

// A full-width request takes the width from the screen settings, so they are set before any size
// or banner is made. The created banner is asked for its width, because it is there that the
// resolved number must appear; the size's type is kept. The heights only have to lie between 32
// and 90.
TEST_F(AdsTest, FullWidthBannerSizesTakeTheScreenWidth) {
    ads::settings().screenWidth = 1024;
    ads::settings().screenHeight = 600;
    struct Case {
        const char* name;
        ads::AdSize size;
        int width;
    };
    const Case cases[] = {
        {"adaptive full width", ads::AdSize::currentOrientationAnchoredAdaptive(ads::AdSize::kFullWidth), 1024},
        {"adaptive 500", ads::AdSize::currentOrientationAnchoredAdaptive(500), 500},
        {"smart", ads::AdSize::smartBanner(), 1024},
        {"standard", ads::AdSize::banner(), 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto banner = ads::BannerView::create("b", c.size, ads::AdPosition::Top);
        EXPECT_EQ(banner->size().width, c.width);
        EXPECT_EQ(banner->size().type, c.size.type);
        EXPECT_GE(banner->size().height, 32);
        EXPECT_LE(banner->size().height, 90);
    }
}

// A word must match in full: "fail" is not accepted as a short form of "fail-open". Unknown and
// empty words give no value instead of a default outcome.
TEST(AdsNames, NextShowWordsOfTheRunner) {
    EXPECT_EQ(ads::nextShowFromName("reward"), NextShow::RewardAndClose);
    EXPECT_EQ(ads::nextShowFromName("close"), NextShow::CloseEarly);
    EXPECT_EQ(ads::nextShowFromName("fail-open"), NextShow::FailToOpen);
    EXPECT_EQ(ads::nextShowFromName("fail"), std::nullopt);
    EXPECT_EQ(ads::nextShowFromName(""), std::nullopt);
}

}  // namespace
