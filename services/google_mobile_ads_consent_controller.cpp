/*
 * Chains two SDK calls through callbacks: first the update of the consent information, then the
 * consent form. Both start() and the scene operation "FuncStart" enter the same chain, and an
 * error at either step is logged and ends it. The outcome goes to the log alone; the component
 * keeps no state.
 */
#include "services/google_mobile_ads_consent_controller.h"

#include "platform/core/log.h"
#include "platform/system/ads_consent.h"

namespace consent = eng::ads::consent;

void GoogleMobileAdsConsentController::start() { FuncStart(); }

void GoogleMobileAdsConsentController::FuncStart() {
    consent::RequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    // The SDK's callbacks outlive nothing of this component: they touch only the SDK and the log.
    consent::requestConsentInfoUpdate(params, [](const std::optional<consent::FormError>& updateError) {
        if (updateError) {
            eng::log::error("Consent: " + updateError->message);
            return;
        }
        // Nested in the update's callback because the SDK judges whether a form is required from
        // the information that update brings.
        consent::loadAndShowConsentFormIfRequired([](const std::optional<consent::FormError>& formError) {
            eng::log::info("Consent form Required");
            if (formError) {
                eng::log::error("Consent: " + formError->message);
                return;
            }
            eng::log::info(std::string("Consent: ads may ") + (consent::canRequestAds() ? "" : "not ") +
                           "be requested");
        });
    });
}

void GoogleMobileAdsConsentController::bind(eng::ClassBuilder<GoogleMobileAdsConsentController>& b) {
    b.op("FuncStart", &GoogleMobileAdsConsentController::FuncStart);
}

ENG_REGISTER(GoogleMobileAdsConsentController)
