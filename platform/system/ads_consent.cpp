/*
 * Keeps one process-wide consent record and moves it from state to state on request. An update
 * sets the status from the settings, a required status lets the form open, and an answer closes
 * the form and marks consent as obtained. Callers hear back through callbacks queued for the main
 * thread, so the state has already changed when they run. Nothing here takes a lock, so calls
 * belong on one thread.
 */
#include "platform/system/ads_consent.h"

#include "platform/system/main_thread.h"

namespace eng::ads::consent {
namespace {

constexpr int kErrorInternal = 0;
constexpr int kErrorFormUnavailable = 5;

struct State {
    unsigned generation = 0;
    Settings settings;
    ConsentStatus status = ConsentStatus::Unknown;
    std::optional<RequestParameters> lastRequest;
    bool showing = false;
    Completion dismissed;  // the callback of the form on screen
};

State& state() {
    static State s;
    return s;
}

// Queues `f` for the main thread; dropped when the SDK was reset in between.
void later(std::function<void()> f) {
    // The number is taken when queuing and compared when running: a callback queued at 2 is
    // skipped if a reset has since made it 3.
    const unsigned gen = state().generation;
    postToMain([gen, f = std::move(f)] {
        if (state().generation == gen) f();
    });
}

void close(ConsentStatus status) {
    State& s = state();
    s.showing = false;
    s.status = status;
    Completion done = std::move(s.dismissed);
    // A moved-from std::function has no guaranteed value, so it is emptied explicitly.
    s.dismissed = nullptr;
    if (done) later([done] { done(std::nullopt); });
}

}  // namespace

const char* statusName(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown: return "unknown";
        case ConsentStatus::NotRequired: return "not-required";
        case ConsentStatus::Required: return "required";
        case ConsentStatus::Obtained: return "obtained";
    }
    return "?";
}

void requestConsentInfoUpdate(const RequestParameters& params, Completion done) {
    State& s = state();
    s.lastRequest = params;
    // A failed update leaves the status as it was, so consent known earlier still lets ads be
    // requested.
    if (s.settings.updateError) {
        const FormError e{kErrorInternal, *s.settings.updateError};
        if (done) later([done, e] { done(e); });
        return;
    }
    // Consent once given stays given; otherwise the region decides.
    if (s.status != ConsentStatus::Obtained) {
        s.status = s.settings.required ? ConsentStatus::Required : ConsentStatus::NotRequired;
    }
    if (done) later([done] { done(std::nullopt); });
}

ConsentStatus consentStatus() { return state().status; }

bool canRequestAds() {
    const ConsentStatus st = state().status;
    return st == ConsentStatus::Obtained || st == ConsentStatus::NotRequired;
}

void loadAndShowConsentFormIfRequired(Completion dismissed) {
    State& s = state();
    // A call made while a form is up is answered without an error and leaves the first caller's
    // callback in place.
    if (s.status != ConsentStatus::Required || s.showing) {
        if (dismissed) later([dismissed] { dismissed(std::nullopt); });
        return;
    }
    if (s.settings.formError) {
        const FormError e{kErrorFormUnavailable, *s.settings.formError};
        if (dismissed) later([dismissed, e] { dismissed(e); });
        return;
    }
    s.showing = true;
    s.dismissed = std::move(dismissed);
}

bool formShowing() { return state().showing; }

bool acceptForm() {
    if (!state().showing) return false;
    close(ConsentStatus::Obtained);
    return true;
}

bool declineForm() {
    if (!state().showing) return false;
    // A declined form still counts as answered; the ads served are then non-personalised.
    close(ConsentStatus::Obtained);
    return true;
}

Settings& settings() { return state().settings; }

std::optional<RequestParameters> lastRequest() { return state().lastRequest; }

void reset() {
    State& s = state();
    // The count must outlive the wipe: State{} puts it back to 0, which would let callbacks queued
    // at 0 run after all.
    const unsigned gen = s.generation + 1;
    s = State{};
    s.generation = gen;
}

}  // namespace eng::ads::consent
