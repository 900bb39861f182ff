// The game's sound through the sound card: every frame the voices the game has
// sounding (platform/media/audio.h) are mixed and queued on an SDL audio
// device a little ahead of the player's ears. Main thread only: the device
// plays what is queued, no callback runs on another thread.
#pragma once

#include "platform/media/audio_mixer.h"

#include <SDL.h>

#include <vector>

namespace desktop {

class SoundOut {
public:
    SoundOut();
    ~SoundOut();
    SoundOut(const SoundOut&) = delete;
    SoundOut& operator=(const SoundOut&) = delete;

    // Opens the default device; false (with a warning, the game stays silent) when there is none.
    bool open();
    void close();
    // Mixes and queues what the game sounds now. While `muted` (the game in the background) nothing plays and
    // what was queued is dropped.
    void update(bool muted);

    bool isOpen() const { return device_ != 0; }

private:
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    eng::audio::Mixer mixer_;
    std::vector<float> block_;
    std::vector<Sint16> pcm_;
    bool muted_ = false;
};

}  // namespace desktop
