/*
 * Renders stereo blocks by stepping a cursor through each voice's clip, interpolating between
 * samples and adding the result to the output, which is finally soft-limited. Cursors are kept by
 * voice id between calls, so each block must list every voice that is to go on.
 */
#include "platform/media/audio_mixer.h"

#include "platform/media/clip_library.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace eng::audio {

// render() divides by the rate, so it is kept at 1 or more.
Mixer::Mixer(int sampleRate) : rate_(std::max(sampleRate, 1)) {}

void Mixer::render(const std::vector<MixVoice>& voices, float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.f);
    audible_ = 0;
    std::unordered_set<std::uint64_t> listed;
    const double rateRatio = static_cast<double>(clips::kSampleRate) / static_cast<double>(rate_);
    for (const MixVoice& v : voices) {
        listed.insert(v.id);
        Cursor& c = cursors_[v.id];
        const std::vector<float>& pcm = clips::get(v.clip).samples;
        const double length = static_cast<double>(pcm.size());
        const float pitch = std::isfinite(v.pitch) ? std::clamp(v.pitch, -3.f, 3.f) : 1.f;
        if (!c.started) {
            c.started = true;
            // An empty clip gives -1 here, but the pcm.empty() test below skips it before any
            // sample is read.
            c.position = pitch < 0.f ? length - 1.0 : 0.0;
        }
        // Constant-power pan; gains glide over the block so a change of volume never clicks.
        const float gain = std::isfinite(v.gain) ? std::clamp(v.gain, 0.f, 1.f) : 0.f;
        // Pan -1..1 maps to 0..90 degrees. The factor of root two makes a centred voice play at
        // its plain gain on both sides; a hard-panned one gets 1.41 times the gain on one side.
        const float angle = (std::clamp(v.pan, -1.f, 1.f) + 1.f) * 0.25f * std::numbers::pi_v<float>;
        const float left = gain * std::cos(angle) * std::numbers::sqrt2_v<float>;
        const float right = gain * std::sin(angle) * std::numbers::sqrt2_v<float>;
        // A new voice has zeros here, so it fades in over its first block.
        const float fromLeft = c.left, fromRight = c.right;
        c.left = left;
        c.right = right;
        if (c.done || pcm.empty()) continue;
        // A voice just turned down to 0 still has old gains to glide from, so it must be rendered
        // once more.
        if (gain <= 0.f && fromLeft <= 0.f && fromRight <= 0.f) {
            // Silent voices still move on, so that they are in step when they are heard again.
            c.position += rateRatio * pitch * static_cast<double>(frames);
            if (c.position >= 0.0 && c.position < length) continue;
            if (!v.loop) {
                c.done = true;
                continue;
            }
            c.position = std::fmod(c.position, length);
            // fmod keeps the sign: at -30 in a clip of 100 samples, playback continues from 70.
            if (c.position < 0.0) c.position += length;
            continue;
        }
        ++audible_;
        const double step = rateRatio * pitch;
        for (size_t i = 0; i < frames; ++i) {
            if (c.position < 0.0 || c.position >= length) {
                if (!v.loop) {
                    c.done = true;
                    break;
                }
                c.position = std::fmod(c.position, length);
                if (c.position < 0.0) c.position += length;
            }
            const auto i0 = static_cast<size_t>(c.position);
            // Past the last sample a loop blends into its first; otherwise the last sample is
            // held.
            const size_t i1 = i0 + 1 < pcm.size() ? i0 + 1 : (v.loop ? 0 : i0);
            const float frac = static_cast<float>(c.position - static_cast<double>(i0));
            const float s = pcm[i0] + (pcm[i1] - pcm[i0]) * frac;
            const float w = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 1.f;
            out[2 * i] += s * (fromLeft + (left - fromLeft) * w);
            out[2 * i + 1] += s * (fromRight + (right - fromRight) * w);
            c.position += step;
        }
        // Marked now so that the next block does not count it as audible. The cursor remains while
        // the voice is listed, so it does not restart.
        if (!v.loop && (c.position < 0.0 || c.position >= length)) c.done = true;
    }
    std::erase_if(cursors_, [&](const auto& kv) { return !listed.contains(kv.first); });
    // A soft limit keeps many loud voices from clipping harshly.
    for (size_t i = 0; i < frames * 2; ++i) {
        // Levels up to 0.8 pass unchanged; beyond that they bend towards 1, so 1.2 becomes about
        // 0.99.
        const float x = out[i];
        if (std::fabs(x) > 0.8f) out[i] = std::copysign(0.8f + 0.2f * std::tanh((std::fabs(x) - 0.8f) / 0.2f), x);
    }
}

}  // namespace eng::audio
