// The engine's sound: its pitch follows the forward speed, and it fades out
// over a second when the level is won or lost.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/routine.h"
#include "slalom/game_manager_slalom.h"
#include "slalom/vehicle_component.h"

class VehicleEngineAudioEffect : public VehicleComponent {
    ENG_COMPONENT(VehicleEngineAudioEffect)
public:
    eng::Ref<GameManagerSlalom> gameManager;  // found on creation
    float minPitch = 0.25f;
    float maxPitch = 1.1f;
    float multiplier = 1.2f;
    eng::Ref<eng::AudioSource> audioSource;  // beside it

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    // Starts the fade-out.
    void FadeOut();

    static void bind(eng::ClassBuilder<VehicleEngineAudioEffect>& b);

private:
    eng::Routine fade();
    int completeListener_ = 0;
    int failListener_ = 0;
};
