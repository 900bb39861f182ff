#include "platform/media/clip_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <numbers>

namespace eng::clips {
namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;

size_t frames(float seconds) { return static_cast<size_t>(std::max(0.f, seconds) * kSampleRate); }
float at(size_t i) { return static_cast<float>(i) / static_cast<float>(kSampleRate); }

// A small repeatable noise source: every run synthesises the same sounds.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.f - 1.f;
    }

private:
    std::uint32_t state_;
};

// One-pole low-pass over white noise: `cutoff` in Hz.
class Rumble {
public:
    Rumble(std::uint32_t seed, float cutoff)
        : noise_(seed), k_(1.f - std::exp(-kTau * cutoff / static_cast<float>(kSampleRate))) {}
    float next() {
        y_ += k_ * (noise_.next() - y_);
        return y_;
    }

private:
    Noise noise_;
    float k_;
    float y_ = 0.f;
};

float envelope(float t, float length, float attack, float release) {
    if (t < 0.f || t > length) return 0.f;
    float e = 1.f;
    if (attack > 0.f && t < attack) e = t / attack;
    if (release > 0.f && t > length - release) e = std::min(e, (length - t) / release);
    return e;
}

// A short knock of noise through a resonance at `hz`, decaying at `decay` per second.
void addClick(Pcm& p, float start, float hz, float level, float decay, std::uint32_t seed) {
    Noise n(seed);
    const size_t first = frames(start);
    float band = 0.f, low = 0.f;
    const float f = 2.f * std::sin(std::numbers::pi_v<float> * hz / kSampleRate);
    for (size_t i = first; i < p.samples.size(); ++i) {
        const float t = at(i - first);
        const float e = std::exp(-decay * t);
        if (e < 0.001f) break;
        // A state-variable band-pass.
        const float high = n.next() - low - 0.3f * band;
        band += f * high;
        low += f * band;
        p.samples[i] += level * e * band;
    }
}

// Sets every sample of the clip from `sample(t)`, t in seconds from the clip's start; the samples are asked for in
// order, so a generator may keep state (a noise source, an oscillator's phase) from one to the next.
template <class Sample>
void fill(Pcm& p, Sample sample) {
    for (size_t i = 0; i < p.samples.size(); ++i) p.samples[i] = sample(at(i));
}

// An oscillator whose pitch may change from one sample to the next: each step advances its phase by `hz`.
class Phase {
public:
    float step(float hz) {
        phase_ += kTau * hz / kSampleRate;
        return phase_;
    }

private:
    float phase_ = 0.f;
};

// One note of a clip built from tones (the arguments of gen::addTone).
struct Note {
    float start, seconds, hz, level, attack, release;
};

// A clip of `seconds` holding the notes, brought to `peak`.
Pcm tones(float seconds, std::initializer_list<Note> notes, float peak) {
    Pcm p = gen::silence(seconds);
    for (const Note& n : notes) gen::addTone(p, n.start, n.seconds, n.hz, n.level, n.attack, n.release);
    gen::normalise(p, peak);
    return p;
}

// An arpeggio: one note of each pitch, the k-th starting at k * `every` seconds, all of the same length, level and
// ramps; in a clip of `seconds` brought to `peak`.
struct Arpeggio {
    float every, length, level, attack, release;
};
Pcm arpeggio(float seconds, const Arpeggio& a, std::initializer_list<float> notes, float peak) {
    Pcm p = gen::silence(seconds);
    int k = 0;
    for (const float hz : notes) {
        gen::addTone(p, a.every * static_cast<float>(k), a.length, hz, a.level, a.attack, a.release);
        ++k;
    }
    gen::normalise(p, peak);
    return p;
}

// ---- the generators ----

// An engine's firing pulse at `firingHz` over a fundamental at `baseHz` with its harmonics, and a low rumble of
// noise; one second, a seamless loop.
struct Engine {
    std::uint32_t seed;
    float rumbleCutoff, firingHz, baseHz;
    int harmonics;
    float steady, pulse;  // the loudness between firings, and what a firing adds to it
    float rumble, peak;
};
Pcm engine(const Engine& e) {
    Pcm p = gen::silence(1.f);
    Rumble r(e.seed, e.rumbleCutoff);
    fill(p, [&](float t) {
        const float firing = 0.5f + 0.5f * std::sin(kTau * e.firingHz * t);
        float s = 0.f;
        for (int h = 1; h <= e.harmonics; ++h) {
            s += std::sin(kTau * e.baseHz * static_cast<float>(h) * t) / static_cast<float>(h);
        }
        return s * (e.steady + e.pulse * firing) + e.rumble * r.next();
    });
    gen::makeLoop(p, 0.05f);
    gen::normalise(p, e.peak);
    return p;
}

// The diesel at idle: a firing pulse at 36 Hz with its harmonics and a little rumble.
Pcm engineIdle() {
    return engine({.seed = 7, .rumbleCutoff = 180.f, .firingHz = 9.f, .baseHz = 36.f, .harmonics = 6, .steady = 0.55f,
                   .pulse = 0.45f, .rumble = 1.5f, .peak = 0.6f});
}

// The indicator relay: tick and tock, 0.8 s a cycle.
Pcm indicator() {
    Pcm p = gen::silence(0.8f);
    addClick(p, 0.f, 2600.f, 1.f, 90.f, 11);
    addClick(p, 0.4f, 1900.f, 0.7f, 90.f, 12);
    gen::normalise(p, 0.5f);
    return p;
}

// The door: a pneumatic hiss that swells and dies, and the leaf landing at its end.
Pcm busDoor() {
    Pcm p = gen::silence(1.4f);
    Noise n(21);
    fill(p, [&](float t) { return 0.5f * n.next() * envelope(t, 1.1f, 0.08f, 0.7f); });
    addClick(p, 1.1f, 180.f, 3.f, 18.f, 22);
    gen::normalise(p, 0.6f);
    return p;
}

// Two rising bell notes.
Pcm checkpointChime() {
    return tones(0.9f, {{0.f, 0.5f, 1318.5f, 0.5f, 0.005f, 0.45f}, {0.15f, 0.75f, 1568.f, 0.5f, 0.005f, 0.7f}}, 0.5f);
}

// The stop chime: three falling notes, the bell of a bus at its stop.
Pcm stopChime() {
    Pcm p = gen::silence(1.6f);
    const float notes[] = {784.f, 659.3f, 523.3f};
    for (int k = 0; k < 3; ++k) {
        const float start = 0.3f * static_cast<float>(k);
        gen::addTone(p, start, 1.f, notes[k], 0.5f, 0.005f, 0.95f);
        gen::addTone(p, start, 0.6f, notes[k] * 2.f, 0.12f, 0.005f, 0.55f);
    }
    gen::normalise(p, 0.5f);
    return p;
}

// The announcement gong before the hostess speaks.
Pcm announcement() {
    return tones(1.8f, {{0.f, 1.f, 587.3f, 0.5f, 0.01f, 0.9f}, {0.45f, 1.3f, 440.f, 0.5f, 0.01f, 1.2f}}, 0.45f);
}

// The horns: two reedy tones a third apart, pitched by `k`; one second, a seamless loop.
Pcm hornPitched(float k) {
    Pcm p = gen::silence(1.f);
    fill(p, [&](float t) {
        float s = 0.f;
        for (const float hz : {350.f * k, 440.f * k}) {
            for (int h = 1; h <= 7; h += 2) {
                s += std::sin(kTau * std::round(hz) * static_cast<float>(h) * t) / static_cast<float>(h);
            }
        }
        return std::tanh(1.5f * s);
    });
    gen::normalise(p, 0.55f);
    return p;
}
// The plain horn and the first one a player can choose are the same; the others are pitched lower or higher.
Pcm horn() { return hornPitched(1.f); }
Pcm horn0() { return hornPitched(1.f); }
Pcm horn1() { return hornPitched(0.8f); }
Pcm horn2() { return hornPitched(1.25f); }

// A hit: a thump and a burst of rattle; `seed` varies the rattle.
Pcm crashWith(std::uint32_t seed, float length) {
    Pcm p = gen::silence(length);
    Noise n(seed);
    fill(p, [&](float t) {
        return n.next() * std::exp(-7.f * t) + 0.8f * std::sin(kTau * 60.f * t) * std::exp(-12.f * t);
    });
    addClick(p, 0.f, 900.f, 2.f, 25.f, seed + 1);
    gen::normalise(p, 0.7f);
    return p;
}
Pcm crash0() { return crashWith(31, 0.9f); }
Pcm crash1() { return crashWith(32, 1.1f); }
Pcm crash2() { return crashWith(33, 0.7f); }
Pcm trafficHit() { return crashWith(34, 0.5f); }

// A frightened cry: a voice-like tone that leaps up and falls, with vibrato.
Pcm scream() {
    Pcm p = gen::silence(0.9f);
    Phase osc;
    fill(p, [&](float t) {
        const float phase =
            osc.step(700.f + 500.f * std::sin(std::numbers::pi_v<float> * t / 0.9f) + 25.f * std::sin(kTau * 7.f * t));
        const float s = std::sin(phase) + 0.4f * std::sin(2.f * phase) + 0.2f * std::sin(3.f * phase);
        return s * envelope(t, 0.9f, 0.04f, 0.3f);
    });
    gen::normalise(p, 0.45f);
    return p;
}

// A radio tune: a looping eight-bar melody over a bass line; `root` and `seed` make each station its own.
Pcm radioWith(float root, std::uint32_t seed) {
    constexpr float beat = 0.25f;
    constexpr int steps = 32;  // 8 seconds
    Pcm p = gen::silence(beat * steps);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    Noise n(seed);
    for (int k = 0; k < steps; ++k) {
        const float start = beat * static_cast<float>(k);
        if (k % 4 != 3 || n.next() > 0.f) {
            const int degree = static_cast<int>((n.next() + 1.f) * 3.99f);
            const float hz = root * std::pow(2.f, static_cast<float>(scale[degree]) / 12.f) * 2.f;
            gen::addTone(p, start, beat * 0.9f, hz, 0.3f, 0.01f, 0.12f);
        }
        if (k % 2 == 0) {
            const float bass = root * ((k / 8) % 2 == 0 ? 1.f : 4.f / 3.f);
            gen::addTone(p, start, beat * 1.8f, bass, 0.35f, 0.01f, 0.2f);
        }
    }
    gen::makeLoop(p, 0.02f);
    gen::normalise(p, 0.4f);
    return p;
}
Pcm radio1() { return radioWith(196.f, 41); }
Pcm radio2() { return radioWith(220.f, 42); }
Pcm radio3() { return radioWith(174.6f, 43); }
// The main menu's background tune, a station of its own.
Pcm menuMusic() { return radioWith(130.8f, 51); }

// A bed of distant noise for the loops under a level; `cutoff` sets how dull it is.
Pcm bed(std::uint32_t seed, float cutoff, float seconds, float level) {
    Pcm p = gen::silence(seconds);
    Rumble r(seed, cutoff);
    for (float& s : p.samples) s = level * r.next();
    return p;
}

// The city: the hum of traffic with a far car passing now and then.
Pcm ambienceCity() {
    Pcm p = bed(51, 300.f, 6.f, 1.f);
    Rumble pass(52, 900.f);
    for (size_t i = 0; i < p.samples.size(); ++i) {
        const float t = at(i);
        p.samples[i] += 0.6f * pass.next() * std::pow(std::sin(std::numbers::pi_v<float> * t / 3.f), 6.f);
    }
    gen::makeLoop(p, 0.5f);
    gen::normalise(p, 0.25f);
    return p;
}

// The country: wind and now and then a bird.
Pcm ambienceOffroad() {
    Pcm p = bed(61, 500.f, 6.f, 1.f);
    for (const float start : {0.7f, 1.0f, 3.4f, 3.6f, 5.0f}) {
        const size_t first = frames(start);
        Phase osc;
        for (size_t i = first; i < std::min(p.samples.size(), first + frames(0.12f)); ++i) {
            const float t = at(i - first);
            p.samples[i] += 0.15f * std::sin(osc.step(3000.f + 9000.f * t)) * envelope(t, 0.12f, 0.01f, 0.05f);
        }
    }
    gen::makeLoop(p, 0.5f);
    gen::normalise(p, 0.25f);
    return p;
}

// A five-second loop of plain noise bed, brought to `peak`.
Pcm bedLoop(std::uint32_t seed, float cutoff, float peak) {
    Pcm p = bed(seed, cutoff, 5.f, 1.f);
    gen::makeLoop(p, 0.5f);
    gen::normalise(p, peak);
    return p;
}
Pcm terminalAmbience() { return bedLoop(71, 700.f, 0.2f); }
Pcm distantTraffic() { return bedLoop(81, 150.f, 0.25f); }

// A button press in the menus.
Pcm click() {
    Pcm p = gen::silence(0.08f);
    addClick(p, 0.f, 3200.f, 1.f, 70.f, 91);
    gen::normalise(p, 0.4f);
    return p;
}

// Reward and coin sounds: a bright arpeggio.
Pcm reward() {
    return arpeggio(0.8f, {.every = 0.08f, .length = 0.5f, .level = 0.4f, .attack = 0.003f, .release = 0.45f},
                    {1046.5f, 1318.5f, 1568.f, 2093.f}, 0.45f);
}

// A falling two-note sound for a failed level.
Pcm failTone() {
    return tones(1.2f, {{0.f, 0.5f, 392.f, 0.5f, 0.01f, 0.3f}, {0.45f, 0.75f, 311.1f, 0.5f, 0.01f, 0.6f}}, 0.45f);
}

// ---- the chase

// The chase's music: a driving eight-second loop in a minor key, bass on every beat and a running arpeggio.
Pcm chaseMusic() {
    constexpr float beat = 0.25f;
    constexpr int steps = 32;
    Pcm p = gen::silence(beat * steps);
    const float roots[] = {110.f, 110.f, 87.31f, 98.f};  // A, A, F, G
    const int arp[] = {0, 3, 7, 12, 7, 3, 7, 10};
    for (int k = 0; k < steps; ++k) {
        const float start = beat * static_cast<float>(k);
        const float root = roots[(k / 8) % 4];
        gen::addTone(p, start, beat * 0.8f, root, 0.45f, 0.005f, 0.12f);
        const float hz = root * 4.f * std::pow(2.f, static_cast<float>(arp[k % 8]) / 12.f);
        gen::addTone(p, start, beat * 0.45f, hz, 0.18f, 0.004f, 0.08f);
        if (k % 4 == 2) addClick(p, start, 5200.f, 0.35f, 60.f, 200u + static_cast<std::uint32_t>(k));
    }
    gen::makeLoop(p, 0.02f);
    gen::normalise(p, 0.4f);
    return p;
}

// A police siren: a wail rising and falling once every two seconds, looping.
Pcm chaseSiren() {
    Pcm p = gen::silence(2.f);
    Phase osc;
    fill(p, [&](float t) {
        const float phase = osc.step(950.f - 320.f * std::cos(kTau * t / 2.f));
        return std::sin(phase) + 0.3f * std::sin(3.f * phase);
    });
    gen::makeLoop(p, 0.05f);
    gen::normalise(p, 0.3f);
    return p;
}

// An explosion: a burst of low noise with a crack at its start, dying away.
Pcm chaseExplosion() {
    Pcm p = gen::silence(1.6f);
    Rumble low(301, 180.f), mid(302, 1200.f);
    fill(p, [&](float t) {
        return (1.4f * low.next() + 0.5f * mid.next() * std::exp(-t * 9.f)) * std::exp(-t * 2.6f);
    });
    addClick(p, 0.f, 900.f, 1.f, 25.f, 303);
    gen::normalise(p, 0.6f);
    return p;
}

// The engine coughing out of fuel: three falling, sputtering tones.
Pcm chaseFuelEnd() {
    return arpeggio(1.4f, {.every = 0.4f, .length = 0.35f, .level = 0.5f, .attack = 0.01f, .release = 0.2f},
                    {180.f, 140.f, 95.f}, 0.45f);
}

// The slalom vehicle's small engine: a buzzy four-stroke at a brisk idle; its source's pitch follows the speed.
Pcm slalomEngine() {
    return engine({.seed = 31, .rumbleCutoff = 400.f, .firingHz = 20.f, .baseHz = 80.f, .harmonics = 8, .steady = 0.5f,
                   .pulse = 0.5f, .rumble = 0.8f, .peak = 0.5f});
}

// A bright rising fanfare for a slalom course taken in time.
Pcm slalomSuccess() {
    return arpeggio(1.2f, {.every = 0.1f, .length = 0.7f, .level = 0.4f, .attack = 0.004f, .release = 0.6f},
                    {784.f, 988.f, 1175.f, 1568.f}, 0.5f);
}

// A buzzer for a slalom clock run out.
Pcm slalomFail() {
    return tones(0.9f, {{0.f, 0.8f, 220.f, 0.5f, 0.01f, 0.2f}, {0.f, 0.8f, 233.1f, 0.4f, 0.01f, 0.2f}}, 0.45f);
}

// A speed pad: a quick sweep up, or down.
Pcm sweep(float from, float to) {
    Pcm p = gen::silence(0.5f);
    Phase osc;
    fill(p, [&](float t) {
        return std::sin(osc.step(from + (to - from) * t / 0.5f)) * envelope(t, 0.5f, 0.01f, 0.15f);
    });
    gen::normalise(p, 0.4f);
    return p;
}
Pcm chaseSpeedUp() { return sweep(300.f, 1400.f); }
Pcm chaseSpeedDown() { return sweep(1200.f, 220.f); }

// What a name outside the table gets: a soft blip whose pitch comes from the name.
Pcm blipFor(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    Pcm p = gen::silence(0.25f);
    gen::addTone(p, 0.f, 0.25f, 440.f * std::pow(2.f, static_cast<float>(h % 12) / 12.f), 0.3f, 0.005f, 0.2f);
    return p;
}

struct Row {
    std::string_view name;
    Pcm (*generate)();
};

// Every clip the scenes name. Scenes give some sounds by their old asset paths ("Sounds/..."): those rows share
// a generator with the plain name.
constexpr Row kClips[] = {
    {"engine_idle", engineIdle},
    {"Sounds/Engine", engineIdle},
    {"indicator_left", indicator},
    {"indicator_right", indicator},
    {"Sounds/TurnLeft", indicator},
    {"Sounds/TurnRight", indicator},
    {"bus_door", busDoor},
    {"Sounds/BusDoor", busDoor},
    {"checkpoint", checkpointChime},
    {"Sounds/CheckPoint", checkpointChime},
    {"destination_arrived", stopChime},
    {"stop_chime", stopChime},
    {"hostess_announcement", announcement},
    {"horn", horn},
    {"horn0", horn0},
    {"horn1", horn1},
    {"horn2", horn2},
    {"crash0", crash0},
    {"crash1", crash1},
    {"crash2", crash2},
    {"traffic_hit", trafficHit},
    {"passenger_scream", scream},
    {"radio1", radio1},
    {"radio2", radio2},
    {"radio3", radio3},
    {"menu_music", menuMusic},
    {"ambience_city", ambienceCity},
    {"ambience_offroad", ambienceOffroad},
    {"terminal_ambience", terminalAmbience},
    {"Sounds/Terminal", terminalAmbience},
    {"distant_traffic", distantTraffic},
    {"click", click},
    {"reward", reward},
    {"level_failed", failTone},
    {"chase_music", chaseMusic},
    {"chase_siren", chaseSiren},
    {"chase_explosion", chaseExplosion},
    {"chase_click", click},
    {"chase_fuel_end", chaseFuelEnd},
    {"chase_collect", reward},
    {"chase_speed_up", chaseSpeedUp},
    {"chase_speed_down", chaseSpeedDown},
    {"slalom_engine", slalomEngine},
    {"slalom_success", slalomSuccess},
    {"slalom_fail", slalomFail},
};

const Row* row(std::string_view name) {
    for (const Row& r : kClips) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

}  // namespace

const Pcm& get(std::string_view name) {
    static std::map<std::string, std::unique_ptr<Pcm>, std::less<>> made;
    auto it = made.find(name);
    if (it != made.end()) return *it->second;
    const Row* r = row(name);
    auto pcm = std::make_unique<Pcm>(r ? r->generate() : blipFor(name));
    return *made.emplace(std::string(name), std::move(pcm)).first->second;
}

bool has(std::string_view name) { return row(name) != nullptr; }

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Row& r : kClips) out.emplace_back(r.name);
    return out;
}

namespace gen {

Pcm silence(float seconds) {
    Pcm p;
    p.samples.assign(frames(seconds), 0.f);
    return p;
}

void addTone(Pcm& p, float startSeconds, float seconds, float hz, float level, float attack, float release) {
    const size_t first = frames(startSeconds);
    const size_t count = frames(seconds);
    for (size_t i = 0; i < count && first + i < p.samples.size(); ++i) {
        const float t = at(i);
        p.samples[first + i] += level * std::sin(kTau * hz * t) * envelope(t, seconds, attack, release);
    }
}

void makeLoop(Pcm& p, float fadeSeconds) {
    const size_t fade = std::min(frames(fadeSeconds), p.samples.size() / 2);
    if (fade == 0) return;
    const size_t tail = p.samples.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        p.samples[i] = p.samples[i] * w + p.samples[tail + i] * (1.f - w);
    }
    p.samples.resize(tail);
}

void normalise(Pcm& p, float peak) {
    float loudest = 0.f;
    for (const float s : p.samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.f) return;
    const float k = peak / loudest;
    for (float& s : p.samples) s *= k;
}

}  // namespace gen
}  // namespace eng::clips
