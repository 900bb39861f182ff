/*
 * Answers ad loads, shows and banner requests from memory by queueing closures in one process-wide
 * Sdk object; pump() runs them once their due time has come. Ads and banners register a raw
 * pointer under an id when built and remove it in release(), and queued closures carry that id
 * instead of a pointer. A show opens a Session and tags its events with the session's id, which
 * lets closeShowing() cancel those still ahead. Outside reset(), the clock moves only in pump(),
 * so due times count from the latest pump.
 */
#include "platform/system/ads.h"

#include "platform/core/list.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng::ads {
namespace {

// Request times are sums of pumped clock values and latencies; without a little slack a load made at 0.1 with a
// latency of 0.5 would miss the pump at 0.6 by one rounding step.
constexpr double kDueSlack = 1e-9;

// One queued callback. `target` names the ad or banner it belongs to (0: none), so that destroying that object
// drops it; `session` ties the events of one show together so that an early close can cancel what is still ahead.
struct Delivery {
    double due = 0.0;
    // Breaks ties between equal due times, first queued first, and lets pump() tell callbacks
    // queued during the current pump from earlier ones.
    std::uint64_t seq = 0;
    std::uint64_t target = 0;
    std::uint64_t session = 0;
    bool closesSession = false;
    std::function<void()> run;
};

// The full-screen ad on screen.
struct Session {
    std::uint64_t id = 0;
    std::uint64_t adId = 0;
    AdKind kind = AdKind::None;
    std::string unitId;
    double start = 0.0;
    bool rewardPending = false;
    double rewardAt = 0.0;
};

// The maps hold raw pointers and own nothing: the objects belong to their shared_ptr holders, and
// release() erases the entry before the object goes away.
struct Sdk {
    Settings settings;
    double now = 0.0;
    std::uint64_t nextSeq = 1;
    std::uint64_t nextId = 1;  // ad and banner ids; never reused, not even across reset()
    std::uint64_t nextSession = 1;
    std::vector<Delivery> queue;
    std::map<std::uint64_t, FullScreenAd*> ads;
    std::map<std::uint64_t, BannerView*> bannerViews;
    std::optional<Session> showing;
    std::optional<double> lastFullScreenEnd;  // when the latest full-screen ad left the screen
    std::vector<CallRecord> calls;
    bool initialized = false;
    bool pumping = false;
};

// Never destroyed: ad handles kept in other statics are released after every function-local static here is gone.
Sdk& sdk() {
    static Sdk* s = new Sdk;
    return *s;
}

void record(AdKind kind, const std::string& unitId, Call call, std::string detail = {}) {
    sdk().calls.push_back({kind, unitId, call, std::move(detail), sdk().now});
    trimHistory(sdk().calls);
}

// Target 0 marks a callback bound to no object, as for start-up and full-screen loads, so
// destroying an ad never drops it. Session 0 keeps it out of reach of closeShowing().
std::uint64_t enqueue(double due, std::uint64_t target, std::function<void()> run, std::uint64_t session = 0,
                      bool closesSession = false) {
    Sdk& s = sdk();
    Delivery d;
    d.due = due;
    d.seq = s.nextSeq++;
    d.target = target;
    d.session = session;
    d.closesSession = closesSession;
    d.run = std::move(run);
    s.queue.push_back(std::move(d));
    return s.queue.back().seq;
}

// May run from inside a handler: pump() has already moved the running delivery out of the queue
// and keeps no iterator across the call.
void dropDeliveriesFor(std::uint64_t target) {
    auto& q = sdk().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const Delivery& d) { return d.target == target; }), q.end());
}

// Ads and banners draw ids from the same counter, so an id can be in only one of the two maps.
bool alive(std::uint64_t target) {
    const Sdk& s = sdk();
    return s.ads.count(target) != 0 || s.bannerViews.count(target) != 0;
}

FullScreenAd* findAd(std::uint64_t id) {
    auto& ads = sdk().ads;
    auto it = ads.find(id);
    return it == ads.end() ? nullptr : it->second;
}

BannerView* findBanner(std::uint64_t id) {
    auto& views = sdk().bannerViews;
    auto it = views.find(id);
    return it == views.end() ? nullptr : it->second;
}

// Handlers run from a copy: a handler that destroys its ad (or drops the last handle to it) clears the member it
// was called through.
template <class Handler, class... Args>
void fire(const Handler& handler, const Args&... args) {
    Handler copy = handler;
    // Calling an empty std::function throws, so an event nobody subscribed to is skipped here.
    if (copy) copy(args...);
}

std::string keywordsOf(const AdRequest& request) {
    std::string out;
    for (const std::string& k : request.keywords) {
        if (!out.empty()) out += ',';
        out += k;
    }
    return out;
}

// A negative setting counts as zero, so no answer is due before its request.
double latency(double seconds) { return std::max(0.0, seconds); }

// The error a load requested now gets, if any.
std::optional<LoadAdError> loadErrorFor(AdKind kind, const std::string& unitId) {
    // Tested before fill, so an empty id is reported as an invalid request even while fill is off.
    if (unitId.empty()) return LoadAdError{{kErrorInvalidRequest, "The ad unit id is empty."}};
    if (!fills(kind)) return LoadAdError{{kErrorNoFill, "No ad to show."}};
    return std::nullopt;
}

// Shared load of the full-screen kinds; `make` builds the ad (the kinds' constructors are private to them).
template <class Ad, class Make>
void requestLoad(AdKind kind, const std::string& unitId, const AdRequest& request,
                 std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> callback, Make make) {
    record(kind, unitId, Call::Load, keywordsOf(request));
    // Fill is decided when the request is made: a request sent before `ads fill off` is still answered with an ad.
    std::optional<LoadAdError> error = loadErrorFor(kind, unitId);
    Sdk& s = sdk();
    // The ad does not exist yet, so there is no target to name; it is built, and gets its id, only
    // when the answer is delivered.
    enqueue(s.now + latency(s.settings.loadLatency), 0,
            [kind, unitId, error, callback = std::move(callback), make = std::move(make)] {
                if (error) {
                    record(kind, unitId, Call::LoadFailed, error->message);
                    fire(callback, std::shared_ptr<Ad>(), error);
                    return;
                }
                // Apart from this local handle only the callback can keep the ad. If it stores no
                // copy, the ad is released when this closure returns.
                std::shared_ptr<Ad> ad = make(unitId);
                record(kind, unitId, Call::Loaded, ad->responseInfo().responseId);
                fire(callback, ad, std::optional<LoadAdError>());
            });
}

// %g drops trailing zeros: an amount of 10.0 with type "Reward" gives "Reward 10", and 2.5 gives
// "Reward 2.5".
std::string rewardText(const Reward& r) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%g", r.amount);
    return r.type + " " + amount;
}

}  // namespace

const char* kindName(AdKind kind) {
    switch (kind) {
        case AdKind::None: return "none";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
        case AdKind::RewardedInterstitial: return "rewarded interstitial";
        case AdKind::AppOpen: return "app open";
        case AdKind::Banner: return "banner";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a kind added without a name.
    return "none";
}

const char* positionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "top";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::TopLeft: return "top left";
        case AdPosition::TopRight: return "top right";
        case AdPosition::BottomLeft: return "bottom left";
        case AdPosition::BottomRight: return "bottom right";
        case AdPosition::Center: return "center";
    }
    return "top";
}

const char* callName(Call call) {
    switch (call) {
        case Call::Initialize: return "initialize";
        case Call::Initialized: return "initialized";
        case Call::Load: return "load";
        case Call::Loaded: return "loaded";
        case Call::LoadFailed: return "load failed";
        case Call::Show: return "show";
        case Call::Opened: return "opened";
        case Call::Paid: return "paid";
        case Call::Impression: return "impression";
        case Call::Clicked: return "clicked";
        case Call::Reward: return "reward";
        case Call::Closed: return "closed";
        case Call::FailedToOpen: return "failed to open";
        case Call::Destroy: return "destroy";
        case Call::BannerCreate: return "create";
        case Call::BannerShow: return "show banner";
        case Call::BannerHide: return "hide banner";
    }
    return "?";
}

std::string AdError::description() const { return "error " + std::to_string(code) + ": " + message; }

std::string ResponseInfo::description() const {
    return "response " + responseId + " from " + adapterName + " for " + unitId;
}

// The match is exact and case-sensitive: "close" is accepted, "Close" gives nullopt.
std::optional<NextShow> nextShowFromName(std::string_view name) {
    if (name == "reward") return NextShow::RewardAndClose;
    if (name == "close") return NextShow::CloseEarly;
    if (name == "fail-open") return NextShow::FailToOpen;
    return std::nullopt;
}

Settings& settings() { return sdk().settings; }

// An entry for the kind wins in both directions: with fill false and fillByKind[Rewarded] true,
// rewarded loads are filled while kinds without an entry are not.
bool fills(AdKind kind) {
    const Settings& st = sdk().settings;
    auto it = st.fillByKind.find(kind);
    return it != st.fillByKind.end() ? it->second : st.fill;
}

void initialize(std::function<void(const InitializationStatus&)> onComplete) {
    record(AdKind::None, {}, Call::Initialize);
    Sdk& s = sdk();
    enqueue(s.now + latency(s.settings.initLatency), 0, [onComplete = std::move(onComplete)] {
        // Set before the handler runs, so isInitialized() is already true inside onComplete.
        sdk().initialized = true;
        record(AdKind::None, {}, Call::Initialized);
        InitializationStatus status;
        status.adapters["simulated"] = {AdapterStatus::State::Ready, "Simulated ad network.", 0.0};
        fire(onComplete, status);
    });
}

bool isInitialized() { return sdk().initialized; }

double now() { return sdk().now; }

void pump(double realNow) {
    Sdk& s = sdk();
    // A handler that pumps again would deliver out of order; the outer pump finishes the work.
    if (s.pumping) return;
    // Clears the flag on every way out, including an exception thrown by a handler; left set, it
    // would make every later pump return at once.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{s.pumping};
    s.pumping = true;

    // The clock never runs backwards here: a smaller realNow leaves it alone, and what is already
    // due is still delivered.
    if (realNow > s.now) s.now = realNow;
    // Callbacks queued by the handlers below wait for the next frame, so a handler that reloads on every answer
    // cannot spin inside one pump.
    const std::uint64_t queuedBefore = s.nextSeq;
    // The queue is searched from the start for each delivery because the handler just run may have
    // added or removed entries.
    for (;;) {
        auto next = s.queue.end();
        for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
            if (it->seq >= queuedBefore || it->due > s.now + kDueSlack) continue;
            // Earliest due time first, then lowest seq: with entries (0.6, seq 5), (0.6, seq 4)
            // and (0.7, seq 3), seq 4 runs first, then 5, then 3.
            if (next == s.queue.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq)) {
                next = it;
            }
        }
        if (next == s.queue.end()) break;
        // Taken out of the queue before it runs: the handler may enqueue, which can reallocate the
        // vector, or destroy an ad, which erases from it.
        Delivery d = std::move(*next);
        s.queue.erase(next);
        // The show-event and banner closures use the pointer from findAd() or findBanner() without
        // testing it, so they depend on this check.
        if (d.target != 0 && !alive(d.target)) continue;
        d.run();
    }
}

// ---- full-screen ads ----

FullScreenAd::FullScreenAd(AdKind kind, std::string unitId)
    : kind_(kind), unitId_(std::move(unitId)), id_(sdk().nextId++) {
    // An ad with id 7 gets "sim-7". Banners use up ids too, so the numbers of successive ads may
    // have gaps.
    response_.responseId = "sim-" + std::to_string(id_);
    response_.adapterName = "simulated network";
    response_.unitId = unitId_;
    sdk().ads[id_] = this;
}

// Dropping the last handle releases the ad without a Destroy record; only an explicit destroy()
// writes one.
FullScreenAd::~FullScreenAd() { release(); }

bool FullScreenAd::canShowAd() const { return !used_ && !destroyed_; }

void FullScreenAd::destroy() {
    if (destroyed_) return;
    record(kind_, unitId_, Call::Destroy);
    release();
}

// Common end for destroy(), the destructor and reset(). The flag makes a second call do nothing,
// so the destructor can follow destroy().
void FullScreenAd::release() {
    if (destroyed_) return;
    destroyed_ = true;
    Sdk& s = sdk();
    s.ads.erase(id_);
    // Destroying the ad on screen ends its session at once. Its closed event goes with the other
    // dropped deliveries, yet the end time is still noted for the app-open wait.
    if (s.showing && s.showing->adId == id_) {
        s.showing.reset();
        s.lastFullScreenEnd = s.now;
    }
    dropDeliveriesFor(id_);
    onAdPaid = nullptr;
    onAdImpressionRecorded = nullptr;
    onAdClicked = nullptr;
    onAdFullScreenContentOpened = nullptr;
    onAdFullScreenContentClosed = nullptr;
    onAdFullScreenContentFailed = nullptr;
}

void FullScreenAd::showFullScreen(std::function<void(const Reward&)> onReward, bool rewarded) {
    Sdk& s = sdk();
    record(kind_, unitId_, Call::Show);
    // A destroyed ad has no handlers left to receive a failure event, so this case is only logged.
    if (destroyed_) {
        log::warning(std::string("ads: show called on a destroyed ") + kindName(kind_) + " ad");
        return;
    }
    const std::uint64_t id = id_;
    // The helper runs within this call and may capture by reference; the closure it queues runs
    // later and therefore copies the id and the error.
    auto failLater = [&](int code, const char* message) {
        AdError error{code, message};
        enqueue(s.now, id, [id, error] {
            FullScreenAd* ad = findAd(id);
            if (!ad) return;
            record(ad->kind_, ad->unitId_, Call::FailedToOpen, error.message);
            fire(ad->onAdFullScreenContentFailed, error);
        });
    };
    // Tested before the on-screen check, so showing an ad again while it is itself on screen
    // reports reuse, not another ad showing.
    if (used_) {
        failLater(kErrorAdReused, "The ad has already been shown.");
        return;
    }
    // Only one full-screen ad can cover the game; this one stays ready for a later show.
    if (s.showing) {
        failLater(kErrorAdAlreadyShowing, "Another full-screen ad is showing.");
        return;
    }
    // Coming back from a full-screen ad is not coming back to the app: an app-open ad asked for on the way back
    // stays ready for a real return.
    if (kind_ == AdKind::AppOpen && s.lastFullScreenEnd &&
        s.now - *s.lastFullScreenEnd < s.settings.appOpenAfterFullScreen - kDueSlack) {
        // With the wait at 1.0 and the last ad gone at 5.0, a show at 5.4 fails here and one at
        // 6.0 goes ahead. The slack keeps a rounding step from refusing the latter.
        failLater(kErrorAdAlreadyShowing, "Another full-screen ad has only just closed.");
        return;
    }
    // Set before the outcome is known, so an ad that fails to open is spent as well. The refusals
    // above return earlier and leave the ad showable.
    used_ = true;
    const NextShow outcome = s.settings.next;
    // The chosen outcome serves one show. A show refused above does not use it up.
    s.settings.next = NextShow::RewardAndClose;
    if (outcome == NextShow::FailToOpen) {
        failLater(kErrorFailedToOpen, "The ad failed to open full screen.");
        return;
    }

    const double duration = std::max(0.0, s.settings.showDuration);
    const double start = s.now;
    // An early close never outlasts the full play: with a duration of 2.0, earlyCloseAfter 1.0
    // closes at start + 1.0, and 5.0 closes at start + 2.0.
    const double closeAt =
        start + (outcome == NextShow::CloseEarly ? std::clamp(s.settings.earlyCloseAfter, 0.0, duration) : duration);
    const bool willReward = rewarded && outcome == NextShow::RewardAndClose;

    Session session;
    session.id = s.nextSession++;
    session.adId = id;
    session.kind = kind_;
    session.unitId = unitId_;
    session.start = start;
    session.rewardPending = willReward;
    // Kept between start and close: a start of 10.0, duration 2.0 and lead 0.25 give 11.75, while
    // a lead of 3.0 gives 10.0.
    session.rewardAt = start + std::clamp(duration - s.settings.rewardLead, 0.0, duration);
    // Stored now, not when the opened event arrives, so a second show in the same frame already
    // finds the screen taken.
    s.showing = session;
    const std::uint64_t sid = session.id;

    // Opened, paid and impression share one due time; the order of these enqueue calls is the
    // order in which they are delivered.
    enqueue(start, id, [id] {
        FullScreenAd* ad = findAd(id);
        record(ad->kind_, ad->unitId_, Call::Opened);
        fire(ad->onAdFullScreenContentOpened);
    }, sid);
    // Copied at show time, so later changes to the settings do not alter an event already queued.
    const AdValue value = s.settings.paidValue;
    enqueue(start, id, [id, value] {
        FullScreenAd* ad = findAd(id);
        record(ad->kind_, ad->unitId_, Call::Paid, std::to_string(value.valueMicros) + " " + value.currencyCode);
        fire(ad->onAdPaid, value);
    }, sid);
    enqueue(start, id, [id] {
        FullScreenAd* ad = findAd(id);
        record(ad->kind_, ad->unitId_, Call::Impression);
        fire(ad->onAdImpressionRecorded);
    }, sid);
    // Queued before the close, so when both fall at the same time, as with a lead of 0, the lower
    // seq delivers the reward first.
    if (willReward) {
        const Reward reward = s.settings.reward;
        enqueue(session.rewardAt, id, [id, sid, reward, onReward = std::move(onReward)] {
            Sdk& sd = sdk();
            // After closeShowing() this reward can still arrive while a newer ad is on screen;
            // comparing session ids leaves that ad's countdown alone.
            if (sd.showing && sd.showing->id == sid) sd.showing->rewardPending = false;
            FullScreenAd* ad = findAd(id);
            record(ad->kind_, ad->unitId_, Call::Reward, rewardText(reward));
            fire(onReward, reward);
        }, sid);
    }
    enqueue(closeAt, id, [id, sid] {
        Sdk& sd = sdk();
        // Cleared before the closed handler runs, so the handler can show another full-screen ad
        // straight away.
        if (sd.showing && sd.showing->id == sid) sd.showing.reset();
        // The end is the pump that delivers the close, not closeAt: a close due at 12.0 and pumped
        // at 12.3 counts from 12.3.
        sd.lastFullScreenEnd = sd.now;
        FullScreenAd* ad = findAd(id);
        record(ad->kind_, ad->unitId_, Call::Closed);
        fire(ad->onAdFullScreenContentClosed);
    }, sid, true);
}

void InterstitialAd::load(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    requestLoad<InterstitialAd>(AdKind::Interstitial, unitId, request, std::move(callback), [](const std::string& u) {
        // Plain new, because std::make_shared could not reach the private constructor; a lambda
        // inside the member function can.
        return std::shared_ptr<InterstitialAd>(new InterstitialAd(u));
    });
}

void InterstitialAd::show() { showFullScreen(nullptr, false); }

void RewardedAd::load(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    requestLoad<RewardedAd>(AdKind::Rewarded, unitId, request, std::move(callback), [](const std::string& u) {
        return std::shared_ptr<RewardedAd>(new RewardedAd(u));
    });
}

void RewardedAd::show(std::function<void(const Reward&)> onReward) { showFullScreen(std::move(onReward), true); }

void RewardedInterstitialAd::load(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    requestLoad<RewardedInterstitialAd>(AdKind::RewardedInterstitial, unitId, request, std::move(callback),
                                        [](const std::string& u) {
                                            return std::shared_ptr<RewardedInterstitialAd>(
                                                new RewardedInterstitialAd(u));
                                        });
}

void RewardedInterstitialAd::show(std::function<void(const Reward&)> onReward) {
    showFullScreen(std::move(onReward), true);
}

void AppOpenAd::load(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    requestLoad<AppOpenAd>(AdKind::AppOpen, unitId, request, std::move(callback), [](const std::string& u) {
        return std::shared_ptr<AppOpenAd>(new AppOpenAd(u));
    });
}

void AppOpenAd::show() { showFullScreen(nullptr, false); }

std::optional<ShowingAd> showing() {
    const Sdk& s = sdk();
    if (!s.showing) return std::nullopt;
    const Session& session = *s.showing;
    ShowingAd out;
    out.adId = session.adId;
    out.kind = session.kind;
    out.unitId = session.unitId;
    out.secondsShown = s.now - session.start;
    out.rewardPending = session.rewardPending;
    // The reward stays pending until its delivery runs, which can be after its due time, so the
    // countdown is held at zero.
    out.rewardSecondsLeft = session.rewardPending ? std::max(0.0, session.rewardAt - s.now) : 0.0;
    return out;
}

bool closeShowing() {
    Sdk& s = sdk();
    if (!s.showing) return false;
    // Both ids are copied because the session they come from is reset below, before the closed
    // event is queued.
    const std::uint64_t sid = s.showing->id;
    const std::uint64_t id = s.showing->adId;
    // What is already due stays (a reward whose countdown finished is earned); what is still ahead is cancelled.
    bool closeAlreadyDue = false;
    auto& q = s.queue;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const Delivery& d) {
                               if (d.session != sid) return false;
                               if (d.due <= s.now + kDueSlack) {
                                   // In a late pump, a reward handler may call this while the ad's
                                   // own close is also due. That close is kept, and no second one
                                   // is queued.
                                   closeAlreadyDue = closeAlreadyDue || d.closesSession;
                                   return false;
                               }
                               return true;
                           }),
            q.end());
    s.showing.reset();
    s.lastFullScreenEnd = s.now;
    // For an ad shown at 10.0 with default settings and closed at 11.0, the reward due at 11.75
    // and the close due at 12.0 are cancelled, and this close takes their place.
    if (!closeAlreadyDue) {
        enqueue(s.now, id, [id] {
            Sdk& sd = sdk();
            sd.lastFullScreenEnd = sd.now;
            FullScreenAd* ad = findAd(id);
            record(ad->kind(), ad->unitId(), Call::Closed);
            fire(ad->onAdFullScreenContentClosed);
        }, sid, true);
    }
    return true;
}

bool clickShowing() {
    Sdk& s = sdk();
    if (!s.showing) return false;
    const std::uint64_t id = s.showing->adId;
    // A click neither closes the ad nor changes its timing. Being due at once, it survives a
    // closeShowing() that follows in the same frame.
    enqueue(s.now, id, [id] {
        FullScreenAd* ad = findAd(id);
        record(ad->kind(), ad->unitId(), Call::Clicked);
        fire(ad->onAdClicked);
    }, s.showing->id);
    return true;
}

// ---- banners ----

AdSize AdSize::smartBanner() {
    const int h = settings().screenHeight;
    // Screen heights of 400, 720 and 1080 give banners 32, 50 and 90 high. The width stays
    // symbolic until a BannerView is built.
    return {kFullWidth, h <= 400 ? 32 : (h <= 720 ? 50 : 90), Type::Smart};
}

AdSize AdSize::currentOrientationAnchoredAdaptive(int width) {
    const Settings& st = settings();
    const int resolved = width > 0 ? width : st.screenWidth;
    // 15 percent of the width, kept within 50 to 90: a width of 360 gives 54, 320 gives 50 and
    // 1280 gives 90.
    int height = std::clamp(static_cast<int>(std::lround(resolved * 0.15)), 50, 90);
    // In landscape the banner must leave most of the short side to the game.
    if (st.screenWidth > st.screenHeight) {
        // On a 1280 by 410 screen the 90 from the width is cut to 61; the inner max keeps the cap
        // from falling below 50.
        height = std::min(height, std::max(50, static_cast<int>(st.screenHeight * 0.15)));
    }
    return {width > 0 ? width : kFullWidth, height, Type::AnchoredAdaptive};
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position), id_(sdk().nextId++) {
    // Resolved once: a later change of screenWidth does not resize an existing banner.
    if (size_.width <= 0) size_.width = settings().screenWidth;
    sdk().bannerViews[id_] = this;
}

BannerView::~BannerView() { release(); }

std::shared_ptr<BannerView> BannerView::create(const std::string& unitId, AdSize size, AdPosition position) {
    std::shared_ptr<BannerView> view(new BannerView(unitId, size, position));
    // Written from the view, not the argument, so the record shows the resolved width: a smart
    // banner at the bottom of the default screen reads "1280x50 bottom".
    record(AdKind::Banner, unitId,
           Call::BannerCreate,
           std::to_string(view->size_.width) + "x" + std::to_string(view->size_.height) + " " +
               positionName(position));
    return view;
}

void BannerView::loadAd(const AdRequest& request) {
    record(AdKind::Banner, unitId_, Call::Load, keywordsOf(request));
    if (destroyed_) {
        log::warning("ads: load called on a destroyed banner");
        return;
    }
    const std::optional<LoadAdError> error = loadErrorFor(AdKind::Banner, unitId_);
    const std::uint64_t id = id_;
    Sdk& s = sdk();
    // Targeted at the banner, unlike a full-screen load, so destroying the banner drops the
    // answer. Until the answer comes loaded_ is untouched, and a banner being refreshed stays on
    // screen.
    enqueue(s.now + latency(s.settings.loadLatency), id, [id, error] {
        BannerView* view = findBanner(id);
        if (error) {
            // A failed refresh also takes down a banner that had loaded before.
            view->loaded_ = false;
            record(AdKind::Banner, view->unitId_, Call::LoadFailed, error->message);
            fire(view->onBannerAdLoadFailed, *error);
            return;
        }
        view->loaded_ = true;
        record(AdKind::Banner, view->unitId_, Call::Loaded);
        fire(view->onBannerAdLoaded);
    });
}

// Only flips the flag: before the first successful load the banner stays invisible, and appears
// when that load is delivered.
void BannerView::show() {
    record(AdKind::Banner, unitId_, Call::BannerShow);
    hidden_ = false;
}

void BannerView::hide() {
    record(AdKind::Banner, unitId_, Call::BannerHide);
    hidden_ = true;
}

void BannerView::destroy() {
    if (destroyed_) return;
    record(AdKind::Banner, unitId_, Call::Destroy);
    release();
}

// Erasing the map entry takes the banner out of banners() at once, even while callers still hold
// handles to it.
void BannerView::release() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    sdk().bannerViews.erase(id_);
    dropDeliveriesFor(id_);
    onBannerAdLoaded = nullptr;
    onBannerAdLoadFailed = nullptr;
}

std::vector<BannerState> banners() {
    std::vector<BannerState> out;
    // The map is ordered by id and ids only grow, which gives the oldest-first order.
    for (const auto& [id, view] : sdk().bannerViews) {
        out.push_back({id, view->unitId(), view->size(), view->position(), view->isLoaded(), view->isVisible()});
    }
    return out;
}

// ---- record and reset ----

const std::vector<CallRecord>& calls() { return sdk().calls; }

// Counts what the record still holds; entries trimmed from a long history are no longer included.
int countCalls(AdKind kind, Call call) {
    int n = 0;
    for (const CallRecord& r : sdk().calls) {
        if (r.kind == kind && r.call == call) ++n;
    }
    return n;
}

void reset() {
    Sdk& s = sdk();
    s.queue.clear();
    // release() erases from the map being walked, so the pointers are collected first. The objects
    // stay with their holders, marked destroyed.
    std::vector<FullScreenAd*> ads;
    for (const auto& [id, ad] : s.ads) ads.push_back(ad);
    for (FullScreenAd* ad : ads) ad->release();
    std::vector<BannerView*> views;
    for (const auto& [id, view] : s.bannerViews) views.push_back(view);
    for (BannerView* view : views) view->release();
    s.showing.reset();
    // Must follow the releases, since releasing the ad on screen sets this time again.
    s.lastFullScreenEnd.reset();
    s.settings = Settings{};
    // The id, session and seq counters are deliberately absent here: handles from before the reset
    // keep ids that no new ad or banner will get.
    s.now = 0.0;
    s.calls.clear();
    s.initialized = false;
}

}  // namespace eng::ads
