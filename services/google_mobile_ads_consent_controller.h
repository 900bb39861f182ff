// The ad-consent check of its scene's start: asks the ads SDK for the
// player's consent status and shows the SDK's consent form when one is needed.
#pragma once

#include "platform/core/registry.h"

class GoogleMobileAdsConsentController : public eng::Component {
    ENG_COMPONENT(GoogleMobileAdsConsentController)
public:
    // Runs the consent check (also at the component's start).
    void FuncStart();

    void start() override;

    static void bind(eng::ClassBuilder<GoogleMobileAdsConsentController>& b);
};
