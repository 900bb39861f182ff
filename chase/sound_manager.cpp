/*
 * Plays the chase scene's music and sound effects and keeps their two on/off switches in the
 * preferences. The start hook reads both switches and begins the music if it is on. A toggle flips
 * its flag in memory first, and the music toggle then starts or stops the source before the flag
 * is stored. Effects take one of three routes: a shared player, a new object for each sound, or
 * the engine's own playing at a point.
 */
#include "chase/sound_manager.h"

#include "chase/lifetime.h"
#include "platform/core/prefs.h"
#include "state/keys.h"

#include <algorithm>

namespace chase {

ENG_REGISTER(SoundManager)

std::shared_ptr<eng::AudioClip> SoundManager::GetClip(AudioType type) const {
    // The int that playAudioOp casts can lie outside the enum, say 3. It then matches no case and
    // reaches the null return, which the PlayAudio overloads check before playing.
    switch (type) {
        case AudioType::BUTTON: return _clickClip;
        case AudioType::EXPLOSION: return _explosionClip;
        case AudioType::SIREN: return _sirenClip;
    }
    return nullptr;
}

void SoundManager::start() {
    // The store counts 1 as off, hence the inverted test: a stored 0 gives true.
    _fxEnable = eng::prefs().getInt(keys::kSfxState) == 0;
    _musicEnable = eng::prefs().getInt(keys::kMusicState) == 0;
    if (_musicEnable) PlayBackgroundMusic(_bgMusicClip);
}

void SoundManager::UpdateMusic() {
    if (_musicEnable) {
        PlayBackgroundMusic(_bgMusicClip);
    } else if (eng::AudioSource* s = _bgMusicSource.get()) {
        s->stop();
    }
}

void SoundManager::PlayBackgroundMusic(const std::shared_ptr<eng::AudioClip>& clip) {
    eng::AudioSource* source = _bgMusicSource.get();
    if (!_musicEnable || !source || !clip) return;
    source->stop();
    source->clip = clip;
    // _musicVolume is passed on only here, so a change to it waits for the next start of the
    // music.
    source->setVolume(_musicVolume);
    source->play();
}

void SoundManager::ToggleMusic(bool& state) {
    // The flip comes first because UpdateMusic and PlayBackgroundMusic both read the flag; called
    // earlier, they would act on the old state.
    _musicEnable = !_musicEnable;
    UpdateMusic();
    state = _musicEnable;
    eng::prefs().setInt(keys::kMusicState, _musicEnable ? 0 : 1);
}

void SoundManager::ToggleFX(bool& state) {
    _fxEnable = !_fxEnable;
    state = _fxEnable;
    eng::prefs().setInt(keys::kSfxState, _fxEnable ? 0 : 1);
}

void SoundManager::PlayAudio(AudioType type) {
    if (!_fxEnable) return;
    if (!oneShotAudioSource) {
        eng::SceneObject* o = eng::engine().createObject("Sound");
        auto* source = o->addComponent<eng::AudioSource>();
        source->playOnAwake = false;
        oneShotSceneObject = o->ref();
        oneShotAudioSource = eng::Ref<eng::AudioSource>(source);
    }
    oneShotAudioSource->setVolume(_fxVolume);
    if (auto clip = GetClip(type)) oneShotAudioSource->playOneShot(clip);
}

void SoundManager::PlayAudio(AudioType type, float volume) {
    if (!_fxEnable) return;
    auto clip = GetClip(type);
    eng::SceneObject* o = eng::engine().createObject("Sound");
    auto* source = o->addComponent<eng::AudioSource>();
    source->playOnAwake = false;
    // Only the caller's factor is clamped: with _fxVolume 0.5, a volume of 1.5 counts as 1 and
    // gives 0.5.
    source->setVolume(std::clamp(volume, 0.f, 1.f) * _fxVolume);
    auto* life = o->addComponent<Lifetime>();
    life->seconds = clip ? clip->length : 0.f;
    if (clip) source->playOneShot(clip);
}

void SoundManager::PlayAudio(AudioType type, eng::Vec3 position, float volume) {
    if (!_fxEnable) return;
    // Here the product is clamped instead, so 0.5 times 1.5 gives 0.75.
    if (auto clip = GetClip(type)) eng::AudioSource::playClipAtPoint(clip, position, std::clamp(_fxVolume * volume, 0.f, 1.f));
}

void SoundManager::bind(eng::ClassBuilder<SoundManager>& b) {
    b.field("_musicEnable", &SoundManager::_musicEnable)
        .field("_fxEnable", &SoundManager::_fxEnable)
        .field("_musicVolume", &SoundManager::_musicVolume)
        .field("_fxVolume", &SoundManager::_fxVolume)
        .field("_bgMusicSource", &SoundManager::_bgMusicSource)
        .field("_bgMusicClip", &SoundManager::_bgMusicClip)
        .field("_explosionClip", &SoundManager::_explosionClip)
        .field("_sirenClip", &SoundManager::_sirenClip)
        .field("_clickClip", &SoundManager::_clickClip)
        .field("oneShotSceneObject", &SoundManager::oneShotSceneObject)
        .field("oneShotAudioSource", &SoundManager::oneShotAudioSource)
        .op("PlayAudio", &SoundManager::playAudioOp)
        .op("ToggleMusic", &SoundManager::toggleMusicOp)
        .op("ToggleFX", &SoundManager::toggleFxOp)
        .op("UpdateMusic", &SoundManager::UpdateMusic);
}

}  // namespace chase
