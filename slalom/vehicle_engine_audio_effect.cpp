/*
 * Turns the vehicle's speed into the pitch of an audio source on each update, and runs a volume
 * fade once the game manager reports completion or failure. awake finds the manager and the
 * source, start subscribes to both events, and onDestroy unsubscribes with the ids that start
 * kept. The pitch goes on following the speed during the fade, since update and the routine set
 * different properties of the source.
 */
#include "slalom/vehicle_engine_audio_effect.h"

#include "platform/core/engine.h"

#include <algorithm>

ENG_REGISTER(VehicleEngineAudioEffect)

namespace {
constexpr float kFadeSeconds = 1.f;
}

void VehicleEngineAudioEffect::bind(eng::ClassBuilder<VehicleEngineAudioEffect>& b) {
    b.base<VehicleComponent>()
        .field("gameManager", &VehicleEngineAudioEffect::gameManager)
        .field("minPitch", &VehicleEngineAudioEffect::minPitch)
        .field("maxPitch", &VehicleEngineAudioEffect::maxPitch)
        .field("multiplier", &VehicleEngineAudioEffect::multiplier)
        .field("audioSource", &VehicleEngineAudioEffect::audioSource)
        .op("FadeOut", &VehicleEngineAudioEffect::FadeOut);
}

void VehicleEngineAudioEffect::awake() {
    VehicleComponent::awake();
    // Both lookups run unconditionally, so a manager or source set in the scene is replaced; only
    // the inherited vehicle keeps its scene value.
    gameManager = eng::Ref<GameManagerSlalom>(eng::engine().findObjectOfType<GameManagerSlalom>());
    audioSource = eng::Ref<eng::AudioSource>(object().getComponent<eng::AudioSource>());
}

void VehicleEngineAudioEffect::start() {
    GameManagerSlalom* gm = gameManager.get();
    if (!gm) return;
    // The listeners hold a Ref and resolve it at each event, so a call that finds no component
    // does nothing.
    const eng::Ref<VehicleEngineAudioEffect> self(this);
    auto fadeOut = [self] {
        if (VehicleEngineAudioEffect* e = self.get()) e->FadeOut();
    };
    completeListener_ = gm->OnComplete().addListener(fadeOut);
    failListener_ = gm->OnFail().addListener(fadeOut);
}

void VehicleEngineAudioEffect::onDestroy() {
    if (GameManagerSlalom* gm = gameManager.get()) {
        gm->OnComplete().removeListener(completeListener_);
        gm->OnFail().removeListener(failListener_);
    }
}

void VehicleEngineAudioEffect::update() {
    Vehicle* v = vehicle.get();
    eng::AudioSource* source = audioSource.get();
    if (!v || !source) return;
    // With the default fields a normalized speed of 0.5 gives t = 0.6 and a pitch of 0.25 + 0.85 *
    // 0.6 = 0.76. The top pitch is reached from about 0.83, and a negative speed stays at
    // minPitch.
    const float t = std::clamp(v->NormalizedForwardSpeed() * multiplier, 0.f, 1.f);
    source->setPitch(minPitch + (maxPitch - minPitch) * t);
}

void VehicleEngineAudioEffect::FadeOut() { startRoutine(fade(), "FadeOut"); }

eng::Routine VehicleEngineAudioEffect::fade() {
    float elapsed = 0.f;
    while (elapsed < kFadeSeconds) {
        // The source is resolved again after every wait, because it can go away between frames.
        // The volume runs from 1 whatever it was before: 0.25 s in, it is 0.75.
        if (eng::AudioSource* s = audioSource.get()) s->setVolume(1.f - elapsed / kFadeSeconds);
        co_await eng::NextFrame{};
        elapsed += eng::engine().deltaTime();
    }
    // Silent at the end, not at whatever the last frame left.
    if (eng::AudioSource* s = audioSource.get()) s->setVolume(0.f);
}
