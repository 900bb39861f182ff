// Mixes the voices the game has sounding into stereo PCM: each voice is a
// generated clip (clip_library.h) at its own gain, pan and pitch. The mixer
// keeps where each voice is in its clip from one block to the next, so the
// caller only says, block by block, which voices sound and how loud.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::audio {

// One voice to mix: `id` stays the same while the same sound goes on.
struct MixVoice {
    std::uint64_t id = 0;
    std::string clip;   // clip_library name
    float gain = 1.f;   // 0..1, everything applied (volume, mute, listener, distance)
    float pan = 0.f;    // -1 left .. 1 right
    float pitch = 1.f;  // playback speed; negative plays backwards, 0 holds
    bool loop = false;
};

class Mixer {
public:
    explicit Mixer(int sampleRate);

    // Writes `frames` interleaved stereo frames (left, right) of the voices to `out`. A voice new to the
    // mixer starts at its clip's start (its end when the pitch is negative); one that is no longer listed is
    // forgotten; one that does not loop falls silent at its clip's end.
    void render(const std::vector<MixVoice>& voices, float* out, size_t frames);
    // Forgets every voice (they start over if listed again).
    void clear() { cursors_.clear(); }

    int sampleRate() const { return rate_; }
    // Voices that made sound in the last block.
    int audibleVoices() const { return audible_; }

private:
    struct Cursor {
        double position = 0.0;  // in clip samples
        float left = 0.f, right = 0.f;  // the gains reached at the end of the last block
        bool started = false;
        bool done = false;
    };
    int rate_;
    int audible_ = 0;
    std::unordered_map<std::uint64_t, Cursor> cursors_;
};

}  // namespace eng::audio
