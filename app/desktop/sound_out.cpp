/*
 * Mixes the sounding voices into stereo 16-bit samples and pushes them into an SDL device's queue.
 * open() has to succeed before update() does anything; each update() then tops the queue up to a
 * fixed lead, so it must run often enough that the lead never drains. close() gives back the
 * device and the audio subsystem and may be called twice.
 */
#include "app/desktop/sound_out.h"

#include "platform/core/log.h"
#include "platform/media/audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace desktop {
namespace {

// How far ahead of the ears the mix runs: enough for a slow frame, little enough that a new sound is heard at once.
constexpr double kAheadSeconds = 0.06;

std::vector<eng::audio::MixVoice> mixVoices() {
    std::vector<eng::audio::MixVoice> out;
    for (const eng::audio::Voice& v : eng::audio::voices()) {
        if (v.clip.empty()) continue;
        out.push_back({v.id, v.clip, v.gain, v.pan, v.pitch, v.loop});
    }
    return out;
}

}  // namespace

SoundOut::SoundOut() : mixer_(44100) {}

SoundOut::~SoundOut() { close(); }

bool SoundOut::open() {
    if (device_) return true;
    // SDL counts these inits, so a success here is matched by one SDL_QuitSubSystem, either below
    // when no device opens or in close().
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log::warning(std::string("desktop: no sound: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        eng::log::warning(std::string("desktop: no sound device, the game stays silent: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq > 0 ? have.freq : 44100;
    // Only the frequency may differ from what was asked, so the mixer is rebuilt at the rate
    // obtained; otherwise the pitch would be off.
    mixer_ = eng::audio::Mixer(rate_);
    SDL_PauseAudioDevice(device_, 0);
    eng::log::info("desktop: sound at " + std::to_string(rate_) + " Hz");
    return true;
}

void SoundOut::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

void SoundOut::update(bool muted) {
    if (!device_) return;
    if (muted != muted_) {
        muted_ = muted;
        SDL_PauseAudioDevice(device_, muted ? 1 : 0);
        // Pausing alone keeps the queue, and old sound would play on return.
        if (muted) SDL_ClearQueuedAudio(device_);
    }
    if (muted) return;
    const size_t queued = SDL_GetQueuedAudioSize(device_) / (2 * sizeof(Sint16));
    // At 44100 Hz the lead is about 2646 frames; with 2000 still queued, 646 are mixed.
    const auto ahead = static_cast<size_t>(kAheadSeconds * rate_);
    if (queued >= ahead) return;
    const size_t frames = ahead - queued;
    block_.resize(frames * 2);
    mixer_.render(mixVoices(), block_.data(), frames);
    pcm_.resize(block_.size());
    std::transform(block_.begin(), block_.end(), pcm_.begin(), [](float x) {
        // Clamping first keeps loud sums within 16 bits: 1.5 becomes 32767.
        return static_cast<Sint16>(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f));
    });
    if (SDL_QueueAudio(device_, pcm_.data(), static_cast<Uint32>(pcm_.size() * sizeof(Sint16))) != 0) {
        eng::log::warning(std::string("desktop: sound could not be queued: ") + SDL_GetError());
    }
}

}  // namespace desktop
