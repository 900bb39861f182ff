// The chase scene's sound: the background music, the effect clips and the
// music and effects switches that the chase main menu toggles and the store
// keeps ("musicState", "sfxState": 1 means off).
#pragma once

#include "chase/singleton.h"
#include "platform/media/audio.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

#include <memory>

namespace chase {

enum class AudioType { BUTTON = 0, EXPLOSION = 1, SIREN = 2 };

class SoundManager : public Singleton<SoundManager> {
    ENG_COMPONENT(SoundManager)
public:
    bool _musicEnable = true;
    bool _fxEnable = true;
    float _musicVolume = 1.f;  // 0..1
    float _fxVolume = 1.f;     // 0..1
    eng::Ref<eng::AudioSource> _bgMusicSource;
    std::shared_ptr<eng::AudioClip> _bgMusicClip, _explosionClip, _sirenClip, _clickClip;
    // The shared player of short effects, made on first use.
    eng::ObjRef oneShotSceneObject;
    eng::Ref<eng::AudioSource> oneShotAudioSource;

    // The clip of a type; nothing for an unknown type.
    std::shared_ptr<eng::AudioClip> GetClip(AudioType type) const;
    // Plays an effect once on the shared player (effects on only).
    void PlayAudio(AudioType type);
    // Plays an effect once on a player of its own at `volume` times the effects volume.
    void PlayAudio(AudioType type, float volume);
    // Plays an effect once at a world point.
    void PlayAudio(AudioType type, eng::Vec3 position, float volume);
    // Flip a switch, store it and report the new value through `state`.
    void ToggleMusic(bool& state);
    void ToggleFX(bool& state);

    void start() override;

    static void bind(eng::ClassBuilder<SoundManager>& b);

private:
    void UpdateMusic();
    void PlayBackgroundMusic(const std::shared_ptr<eng::AudioClip>& clip);
    void playAudioOp(int type) { PlayAudio(static_cast<AudioType>(type)); }
    void toggleMusicOp() {
        bool s = false;
        ToggleMusic(s);
    }
    void toggleFxOp() {
        bool s = false;
        ToggleFX(s);
    }
};

}  // namespace chase
