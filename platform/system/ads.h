// Simulated mobile ad network. It offers the call shapes of a mobile ads SDK (start-up, ad requests, loads of the
// full-screen kinds, show and its full-screen events, banner views) and answers them from memory, so ad code runs
// the same flows headless and on the desktop without reaching any network.
//
// Main thread only. Every callback is queued and delivered by pump(), which the engine calls once per frame with the
// real-time clock; nothing is ever delivered from inside a load, show or banner call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::ads {

// What an ad object is; None marks SDK calls that belong to no ad (start-up).
enum class AdKind { None, Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };

// Lower-case name of a kind, for logs and the desktop overlay ("rewarded interstitial").
const char* kindName(AdKind kind);

// Error codes carried by AdError and LoadAdError.
inline constexpr int kErrorInternal = 0;
inline constexpr int kErrorInvalidRequest = 1;  // empty ad-unit id
inline constexpr int kErrorNoFill = 3;          // the network had no ad for the request
inline constexpr int kErrorAdReused = 10;       // show on an ad that was already shown
inline constexpr int kErrorAdAlreadyShowing = 11;  // show while another full-screen ad is on screen
inline constexpr int kErrorFailedToOpen = 12;   // the ad could not open full screen

// A failed show (or the base of a failed load): code, message and a one-line description for logs.
struct AdError {
    int code = kErrorInternal;
    std::string message;
    std::string description() const;
};

// A failed load.
struct LoadAdError : AdError {};

// Where an answered load came from; description() is the line the ad manager logs.
struct ResponseInfo {
    std::string responseId;
    std::string adapterName;
    std::string unitId;
    std::string description() const;
};

// How exact a paid value is.
enum class Precision { Unknown, Estimated, PublisherProvided, Precise };

// Revenue reported by a paid event: micro-units of the currency (1'000'000 = one unit).
struct AdValue {
    Precision precision = Precision::Estimated;
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

// What the player earned from a rewarded kind.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// One ad request; keywords are optional targeting words.
struct AdRequest {
    std::vector<std::string> keywords;
};

// Start-up state of one mediation adapter.
struct AdapterStatus {
    enum class State { NotReady, Ready };
    State state = State::NotReady;
    std::string description;
    double latency = 0.0;  // seconds
};

// Start-up result: one entry per adapter, by adapter name.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;
};

// What the next full-screen ad shown does: play to the end (earning the reward where there is one) and close,
// close before any reward, or fail to open.
enum class NextShow { RewardAndClose, CloseEarly, FailToOpen };

// Reads the runner's words "reward", "close", "fail-open"; nullopt for anything else.
std::optional<NextShow> nextShowFromName(std::string_view name);

// Behaviour of the simulated network. Times are seconds of real time.
struct Settings {
    bool fill = true;                      // loads are answered with an ad (else with a no-fill error)
    std::map<AdKind, bool> fillByKind;     // per-kind override of `fill`
    double initLatency = 0.0;              // start-up completes this long after initialize()
    double loadLatency = 0.5;              // loads (banner loads too) are answered this long after the request
    double showDuration = 2.0;             // a full-screen ad played to the end closes after this long
    double rewardLead = 0.25;              // the reward is earned this long before the end
    double earlyCloseAfter = 1.0;          // a CloseEarly show closes after this long (at most showDuration)
    // An app-open ad shown while another full-screen ad is up, or less than this long after one left the screen,
    // fails to open (and stays ready): as on a phone, returning from an ad is not a return to the app.
    double appOpenAfterFullScreen = 1.0;
    NextShow next = NextShow::RewardAndClose;  // used by the next show, then back to RewardAndClose
    Reward reward{"Reward", 10.0};
    AdValue paidValue{Precision::Estimated, 1500, "USD"};
    int screenWidth = 1280;                // dp, for full-width and adaptive banner sizes
    int screenHeight = 720;                // dp
};

// The live settings (the runner's `ads` commands write them).
Settings& settings();

// True when a load of this kind requested now would be filled.
bool fills(AdKind kind);

// Starts the SDK; onComplete is queued and runs after Settings::initLatency.
void initialize(std::function<void(const InitializationStatus&)> onComplete);

// True once a start-up completion has been delivered.
bool isInitialized();

// Delivers, in order, every queued callback due at or before realNow (seconds, real-time clock). Callbacks queued
// while pumping wait for the next pump. Requests count their latency from the realNow of the latest pump.
void pump(double realNow);

// The realNow of the latest pump (0 before the first).
double now();

// Shared part of the four full-screen kinds. Created only by a load; owned through std::shared_ptr by whoever keeps
// it. Dropping the last handle destroys the ad like destroy() does.
class FullScreenAd {
public:
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    // Events of a show. A handler may destroy the ad or drop its handle while it runs.
    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;

    // True while the ad is loaded, not yet shown and not destroyed.
    bool canShowAd() const;

    // Releases the ad: its handlers are cleared and its queued callbacks dropped; a show in progress ends silently.
    void destroy();
    bool isDestroyed() const { return destroyed_; }

    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }
    const ResponseInfo& responseInfo() const { return response_; }
    std::uint64_t id() const { return id_; }

protected:
    FullScreenAd(AdKind kind, std::string unitId);
    // Shared show; onReward is set only by the rewarded kinds.
    void showFullScreen(std::function<void(const Reward&)> onReward, bool rewarded);

private:
    friend void reset();
    void release();

    AdKind kind_;
    std::string unitId_;
    std::uint64_t id_;
    ResponseInfo response_;
    bool used_ = false;
    bool destroyed_ = false;
};

// Full-screen ad without a reward.
class InterstitialAd final : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error)>;
    // Requests an ad; the callback gets the ad, or no ad and an error, after Settings::loadLatency.
    static void load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
    // Plays the ad; the outcome comes through the events, from the next pump on.
    void show();

private:
    explicit InterstitialAd(std::string unitId) : FullScreenAd(AdKind::Interstitial, std::move(unitId)) {}
};

// Full-screen ad that pays a reward when watched to near the end.
class RewardedAd final : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;
    // As InterstitialAd::load.
    static void load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
    // onReward runs when the player earns the reward (may be empty).
    void show(std::function<void(const Reward&)> onReward);

private:
    explicit RewardedAd(std::string unitId) : FullScreenAd(AdKind::Rewarded, std::move(unitId)) {}
};

// Rewarded ad shown at a natural break, like an interstitial.
class RewardedInterstitialAd final : public FullScreenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, std::optional<LoadAdError> error)>;
    // As InterstitialAd::load.
    static void load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
    // As RewardedAd::show.
    void show(std::function<void(const Reward&)> onReward);

private:
    explicit RewardedInterstitialAd(std::string unitId)
        : FullScreenAd(AdKind::RewardedInterstitial, std::move(unitId)) {}
};

// Full-screen ad shown when the player returns to the app.
class AppOpenAd final : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error)>;
    // As InterstitialAd::load.
    static void load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
    // As InterstitialAd::show.
    void show();

private:
    explicit AppOpenAd(std::string unitId) : FullScreenAd(AdKind::AppOpen, std::move(unitId)) {}
};

// The full-screen ad on screen now, for tests and the desktop overlay.
struct ShowingAd {
    std::uint64_t adId = 0;
    AdKind kind = AdKind::None;
    std::string unitId;
    double secondsShown = 0.0;       // since the show call, by the latest pump
    bool rewardPending = false;      // a reward will be earned if the ad is not closed first
    double rewardSecondsLeft = 0.0;  // countdown to the reward; 0 when none is pending
};

// The ad on screen, if any.
std::optional<ShowingAd> showing();

// The player closes the ad on screen now (the overlay's close button): a reward whose countdown has not finished
// is not earned; the closed event is queued. False when nothing is showing.
bool closeShowing();

// The player clicks the ad on screen; its clicked event is queued. False when nothing is showing.
bool clickShowing();

// Where a banner sits: centred on an edge, in a corner, or in the middle of the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Lower-case name of a position ("top left"), for logs and the overlay.
const char* positionName(AdPosition position);

// A banner size in dp. kFullWidth stands for the screen width, resolved when the banner view is created.
struct AdSize {
    enum class Type { Standard, AnchoredAdaptive, Smart };
    static constexpr int kFullWidth = -1;

    int width = 0;
    int height = 0;
    Type type = Type::Standard;

    static AdSize banner() { return {320, 50, Type::Standard}; }
    static AdSize largeBanner() { return {320, 100, Type::Standard}; }
    static AdSize mediumRectangle() { return {300, 250, Type::Standard}; }
    static AdSize fullBanner() { return {468, 60, Type::Standard}; }
    static AdSize leaderboard() { return {728, 90, Type::Standard}; }
    // Full screen width; height follows the screen height.
    static AdSize smartBanner();
    // Anchored adaptive size for the current orientation at the given width (dp, or kFullWidth).
    static AdSize currentOrientationAnchoredAdaptive(int width);
};

// A banner slot on screen. Created with create(); visible from its first successful load unless hidden.
class BannerView {
public:
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    // A new banner, not yet loaded; nothing is requested until loadAd().
    static std::shared_ptr<BannerView> create(const std::string& unitId, AdSize size, AdPosition position);

    // Events of a load. A handler may destroy the banner or drop its handle while it runs.
    std::function<void()> onBannerAdLoaded;
    std::function<void(const LoadAdError&)> onBannerAdLoadFailed;

    // Requests an ad for the banner; answered after Settings::loadLatency. A failed load leaves it not loaded.
    void loadAd(const AdRequest& request);
    // Puts the banner back on screen (once loaded) or takes it off; neither touches its load state.
    void show();
    void hide();
    // Releases the banner: it leaves the screen and its queued callbacks are dropped.
    void destroy();

    bool isLoaded() const { return loaded_; }
    bool isHidden() const { return hidden_; }
    // Loaded and not hidden: on screen.
    bool isVisible() const { return loaded_ && !hidden_ && !destroyed_; }
    bool isDestroyed() const { return destroyed_; }
    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }  // resolved: never kFullWidth
    AdPosition position() const { return position_; }
    std::uint64_t id() const { return id_; }

private:
    friend void reset();
    BannerView(std::string unitId, AdSize size, AdPosition position);
    void release();

    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::uint64_t id_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

// A banner as the overlay draws it.
struct BannerState {
    std::uint64_t id = 0;
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool loaded = false;
    bool visible = false;
};

// Every banner view not yet destroyed, oldest first.
std::vector<BannerState> banners();

// What an entry of the call record says happened.
enum class Call {
    Initialize, Initialized,
    Load, Loaded, LoadFailed,
    Show, Opened, Paid, Impression, Clicked, Reward, Closed, FailedToOpen,
    Destroy,
    BannerCreate, BannerShow, BannerHide,
};

// Lower-case name of a call ("failed to open").
const char* callName(Call call);

// One SDK call or delivered callback. realTime is the latest pump's clock at the time.
struct CallRecord {
    AdKind kind = AdKind::None;
    std::string unitId;
    Call call = Call::Initialize;
    std::string detail;  // keywords of a request, error message, reward type and amount
    double realTime = 0.0;
};

// The calls and delivered callbacks since start or reset(), oldest first: the newest 4096 at least, never more
// than 8192 (long play keeps a bounded record).
const std::vector<CallRecord>& calls();

// Number of records of a kind and call.
int countCalls(AdKind kind, Call call);

// Back to a fresh SDK for tests: queued callbacks dropped, every ad and banner destroyed, settings restored,
// the call record and the clock cleared.
void reset();

}  // namespace eng::ads
