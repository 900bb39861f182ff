/*
 * Receives the speaker's utterances through a callback and queues them as mono 16-bit samples on a
 * device of its own. attach() installs the callback, play() opens or reopens the device at the
 * line's sample rate, and detach() undoes both. The callback holds this object's address, so the
 * destructor detaches first.
 */
#include "app/desktop/speech_audio.h"

#include "platform/media/audio.h"
#include "platform/core/log.h"
#include "platform/media/speech.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace desktop {

SpeechAudio::~SpeechAudio() { detach(); }

void SpeechAudio::attach() {
    eng::speech::speaker().setOutput([this](const eng::speech::Utterance& u) { play(u); });
    attached_ = true;
}

void SpeechAudio::detach() {
    // An object that never attached leaves the speaker's output alone.
    if (attached_) eng::speech::speaker().setOutput({});
    attached_ = false;
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device_ = 0;
}

void SpeechAudio::setPaused(bool paused) {
    paused_ = paused;
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

bool SpeechAudio::open(int sampleRate) {
    if (device_ && rate_ == sampleRate) return true;
    if (failed_) return false;
    if (device_) {
        SDL_CloseAudioDevice(device_);
        // A change of rate closes only the device; the subsystem stays initialised, so its count
        // remains one.
        device_ = 0;
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log::warning(std::string("desktop: no sound, speech stays silent: ") + SDL_GetError());
        failed_ = true;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device takes, so the samples go in as they are.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        eng::log::warning(std::string("desktop: no sound device, speech stays silent: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        failed_ = true;
        return false;
    }
    rate_ = sampleRate;
    return true;
}

void SpeechAudio::play(const eng::speech::Utterance& u) {
    if (u.samples.empty() || u.sampleRate <= 0 || !open(u.sampleRate)) return;
    // Clearing comes before the pause test: under a paused listener the new line is dropped, but
    // it still ends the old one.
    SDL_ClearQueuedAudio(device_);
    if (eng::AudioListener::paused()) return;
    const float volume = std::clamp(eng::AudioListener::volume(), 0.f, 1.f);
    std::vector<Sint16> scaled(u.samples.size());
    // The volume is at most 1, so the product fits 16 bits: 20000 at 0.5 gives 10000.
    std::transform(u.samples.begin(), u.samples.end(), scaled.begin(),
                   [volume](std::int16_t s) { return static_cast<Sint16>(std::lround(s * volume)); });
    if (SDL_QueueAudio(device_, scaled.data(), static_cast<Uint32>(scaled.size() * sizeof(Sint16))) != 0) {
        eng::log::warning(std::string("desktop: a spoken line could not be played: ") + SDL_GetError());
        return;
    }
    // SDL opens a device paused, so it has to be started here. In the background the line stays
    // queued until setPaused(false).
    if (!paused_) SDL_PauseAudioDevice(device_, 0);
}

}  // namespace desktop
