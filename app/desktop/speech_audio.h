// Spoken lines through the sound card: the speaker's finished lines are queued
// on an SDL audio device (opened on the first line), each new line replacing
// the one still playing. Main thread only.
#pragma once

#include <SDL.h>

namespace eng::speech {
struct Utterance;
}

namespace desktop {

class SpeechAudio {
public:
    SpeechAudio() = default;
    ~SpeechAudio();
    SpeechAudio(const SpeechAudio&) = delete;
    SpeechAudio& operator=(const SpeechAudio&) = delete;

    // Becomes the speaker's output.
    void attach();
    // Stops the sound and gives the speaker's output back.
    void detach();
    // The game went to the background (true) or came back: the line on the way holds meanwhile.
    void setPaused(bool paused);

private:
    void play(const eng::speech::Utterance& u);
    bool open(int sampleRate);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    bool attached_ = false;
    bool paused_ = false;
    bool failed_ = false;  // no sound device: stop trying
};

}  // namespace desktop
