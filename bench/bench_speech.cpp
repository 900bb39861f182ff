// What a spoken line costs: synthesis itself (on a worker in the game) and what
// speak() costs the frame that calls it.
#include "platform/system/main_thread.h"
#include "platform/media/speech.h"

#include <benchmark/benchmark.h>

namespace {

const char* const kLines[] = {
    "Hold on.",
    "Welcome aboard. Please take your seat.",
    "Welcome aboard. Please take your seat and hold on tight, the road through the hills is rough. "
    "We stop at the market, the old bridge and the station before the depot.",
};

bool espeakReady(benchmark::State& state) {
    if (eng::speech::speaker().backend() == eng::speech::Backend::Espeak) return true;
    state.SkipWithError("espeak-ng has no voice data here");
    return false;
}

void BM_SynthesiseLine(benchmark::State& state) {
    if (!espeakReady(state)) return;
    eng::speech::Speaker& s = eng::speech::speaker();
    const char* line = kLines[state.range(0)];
    double audioSeconds = 0.0;
    for (auto _ : state) {
        eng::speech::Utterance u = s.synthesiseNow(line);
        benchmark::DoNotOptimize(u.samples.data());
        if (u.sampleRate > 0) audioSeconds = static_cast<double>(u.samples.size()) / u.sampleRate;
    }
    state.counters["audio_s"] = audioSeconds;
}
BENCHMARK(BM_SynthesiseLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The main thread's share: record the line and hand it to a worker.
void BM_SpeakCallOnMainThread(benchmark::State& state) {
    if (!espeakReady(state)) return;
    eng::speech::Speaker& s = eng::speech::speaker();
    for (auto _ : state) {
        s.speak(kLines[1]);
        state.PauseTiming();
        eng::waitForWorkers();
        eng::drainMainThreadQueue();
        state.ResumeTiming();
    }
}
// Fixed iterations: each one also waits, untimed, for the synthesis it started.
BENCHMARK(BM_SpeakCallOnMainThread)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
