// The game's sounds, synthesised by our own code: a table from clip name to a
// generator of mono PCM. The mixer asks for a clip by the name the scene gives
// its AudioClip; a name the table lacks gets a short soft blip of its own pitch
// so that a forgotten clip is heard, never silent and never an error.
//
// Adding a sound is one change in clip_library.cpp: write a generator
// (a function returning Pcm) and add a row { "clip_name", generator } to
// kClips. Nothing else needs to know.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng::clips {

// Samples per second of every generated clip.
inline constexpr int kSampleRate = 22050;

// A mono clip: samples in -1..1 at kSampleRate.
struct Pcm {
    std::vector<float> samples;
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(kSampleRate); }
};

// The clip of that name, generated on first use and kept for the run.
const Pcm& get(std::string_view name);
// Whether the table has a generator of that name (else get() gives the blip).
bool has(std::string_view name);
// Every name in the table, in table order.
std::vector<std::string> names();

// Building blocks for generators (also handy in tests).
namespace gen {
// `seconds` of silence.
Pcm silence(float seconds);
// A sine of `hz` for `seconds`, at `level`, with attack and release ramps (seconds).
void addTone(Pcm& p, float startSeconds, float seconds, float hz, float level, float attack, float release);
// Makes a clip loop without a click: the last `fadeSeconds` are blended into its start and cut off.
void makeLoop(Pcm& p, float fadeSeconds);
// Scales the clip so that its loudest sample is `peak`.
void normalise(Pcm& p, float peak);
}  // namespace gen

}  // namespace eng::clips
