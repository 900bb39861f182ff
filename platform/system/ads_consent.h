// The simulated ads SDK's consent functions: the player's consent status, an
// update of the consent information, and the consent form, shown when the
// SDK says one is required. The desktop overlay draws the form; the runner
// (or a test) answers it. Completions are delivered on the main thread at the
// next drain of its queue, never from inside a call.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace eng::ads::consent {

// The player's consent as the SDK knows it.
enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

// "unknown", "not-required", "required", "obtained".
const char* statusName(ConsentStatus s);

// Parameters of an update of the consent information.
struct RequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

// A failed update or form.
struct FormError {
    int errorCode = 0;
    std::string message;
};

using Completion = std::function<void(const std::optional<FormError>&)>;

// Asks for the player's consent status; `done` gets an error or nothing.
void requestConsentInfoUpdate(const RequestParameters& params, Completion done);
ConsentStatus consentStatus();
// Whether ads may be requested: consent obtained, or none needed.
bool canRequestAds();

// Shows the consent form when the status is required; `dismissed` runs when the player closed it, at once
// (at the next drain) when no form was needed, or with an error.
void loadAndShowConsentFormIfRequired(Completion dismissed);

// The form on screen now.
bool formShowing();
// The player answers the form on screen (consents, or declines); false when none is shown.
bool acceptForm();
bool declineForm();

// Behaviour of the simulation.
struct Settings {
    bool required = false;                  // the player's region needs consent
    std::optional<std::string> updateError; // the next updates fail with this message
    std::optional<std::string> formError;   // the form fails to load with this message
};
Settings& settings();

// The last parameters an update was asked with.
std::optional<RequestParameters> lastRequest();

// Status, form and settings back to a fresh install's. (Not part of ads::reset: the device keeps the player's
// consent across runs of the app.)
void reset();

}  // namespace eng::ads::consent
