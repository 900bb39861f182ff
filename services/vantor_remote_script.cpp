/*
 * Runs the online start-up as one routine begun in awake: initialise the services, sign in,
 * register the listener, fetch. The result does not come back through the routine but through the
 * listener, ApplyRemoteConfig, which stores the mode. Without a connection the first two steps are
 * skipped and the fetch is still made. Other components reach the live object through the static
 * instance, which awake sets and onDestroy clears.
 */
#include "services/vantor_remote_script.h"

#include "platform/core/callback.h"
#include "platform/core/log.h"

namespace {

// Both attribute structs are empty, so both overloads return an empty set; a field added to either
// struct is sent only if it is also copied here.
eng::remote::Attributes attributesOf(const VantorRemoteScript::userAttributes&) { return {}; }
eng::remote::Attributes attributesOf(const VantorRemoteScript::appAttributes&) { return {}; }

}  // namespace

void VantorRemoteScript::awake() {
    instance = eng::Ref<VantorRemoteScript>(this);
    // The scene's address is the one the service asks, unless the runner or a test has set one already.
    eng::remote::Settings& s = eng::remote::settings();
    if (s.url.empty()) s.url = configUrl;
    // Zero or a negative value leaves the timeout already in the settings.
    if (fetchTimeout > 0.f) s.timeoutSeconds = fetchTimeout;
    startRoutine(InitializeRemoteConfigAsync(), "InitializeRemoteConfigAsync");
}

void VantorRemoteScript::onDestroy() {
    if (listener_) eng::remote::removeFetchCompletedListener(listener_);
    listener_ = 0;
    // Cleared only while it still points here, so that a newer component which has replaced it in
    // its own awake keeps its reference.
    if (instance == this) instance.reset();
}

eng::Routine VantorRemoteScript::InitializeRemoteConfigAsync() {
    if (eng::remote::internetReachable()) {
        auto started = eng::remote::initializeServices();
        co_await eng::WaitUntilDone{started};
        // A failed step ends the sequence quietly; `id` keeps its value.
        if (!started->error().empty()) co_return;
        if (!eng::remote::isSignedIn()) {
            auto signIn = eng::remote::signInAnonymously();
            co_await eng::WaitUntilDone{signIn};
            if (!signIn->error().empty()) co_return;
        }
    }
    // Registered before the fetch so that its completion cannot be missed, and only while the
    // handle is 0, so that running the routine again does not apply each answer twice.
    if (!listener_) {
        listener_ = eng::remote::addFetchCompletedListener(eng::whileAlive(this, &VantorRemoteScript::ApplyRemoteConfig));
    }
    auto fetch = eng::remote::fetchConfigs(attributesOf(userAttributes{}), attributesOf(appAttributes{}));
    co_await eng::WaitUntilDone{fetch};
}

void VantorRemoteScript::ApplyRemoteConfig(const eng::remote::ConfigResponse& configResponse) {
    switch (configResponse.origin) {
        case eng::remote::ConfigOrigin::Remote:
            eng::log::info("New settings loaded this session; update values accordingly.");
            break;
        case eng::remote::ConfigOrigin::Cached:
            eng::log::info("No settings loaded this session; using cached values from a previous session.");
            break;
        case eng::remote::ConfigOrigin::Default:
            eng::log::info("No settings loaded this session and no local cache file exists; using default values.");
            break;
    }
    // Read for all three origins. A configuration without "mode" gives 0, which matches neither of
    // the menu's variants.
    modeId = eng::remote::appConfig().getInt("mode", 0);
}

void VantorRemoteScript::bind(eng::ClassBuilder<VantorRemoteScript>& b) {
    b.field("configUrl", &VantorRemoteScript::configUrl)
        .field("fetchTimeout", &VantorRemoteScript::fetchTimeout)
        .field("id", &VantorRemoteScript::modeId);
}

ENG_REGISTER(VantorRemoteScript)
