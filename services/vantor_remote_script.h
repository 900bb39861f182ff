// Start-up of the online services: signs the player in anonymously when a
// connection is there, fetches the remote configuration and keeps its
// "mode" in `id`, which the menu reads to choose its mode-button variant.
#pragma once

#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/system/remote_config.h"

class VantorRemoteScript : public eng::Component {
    ENG_COMPONENT(VantorRemoteScript)
public:
    // Sent, empty, with the fetch.
    struct userAttributes {};
    struct appAttributes {};

    // The live component; set when it is created.
    static inline eng::Ref<VantorRemoteScript> instance;

    // ---- settings (the scene sets them) ----
    std::string configUrl;        // the configuration's address; empty: none (cache or defaults answer)
    float fetchTimeout = 3.f;     // seconds for the whole request

    // The remote "mode" after a fetch; until then the scene's value. Registered as "id" (the
    // component's own id() keeps its name).
    int modeId = 0;

    // Starts the online services, signs in anonymously if needed (with a connection), then fetches.
    eng::Routine InitializeRemoteConfigAsync();
    // Handler of a completed fetch: logs where the values came from and keeps "mode".
    void ApplyRemoteConfig(const eng::remote::ConfigResponse& configResponse);

    void awake() override;
    void onDestroy() override;

    static void bind(eng::ClassBuilder<VantorRemoteScript>& b);

private:
    int listener_ = 0;
};
