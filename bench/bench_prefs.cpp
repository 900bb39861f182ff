// The cost of the store's writes: a frame that makes 100 writes durable (100 sets and the end of the frame), the
// slowest of 5,000 such frames in a row (the log is copied back into the file several times meanwhile), and an
// explicit flush. Each is repeated and reported as a median.
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// A store open in a fresh temporary folder, with the key names a frame writes.
struct OpenStore {
    test::TempDir dir{"bench-prefs"};
    eng::PreferenceStore store;
    std::vector<std::string> keys;

    OpenStore() {
        eng::log::setEcho(false);
        store.open(dir.path());
        for (int i = 0; i < 100; ++i) keys.push_back("ColorBuy" + std::to_string(i));
    }

    void check(benchmark::State& state) const {
        if (store.hasUnsavedWrites() || store.isFailing()) state.SkipWithError("the store did not save");
    }
};

void BM_FrameOf100IntWrites(benchmark::State& state) {
    OpenStore s;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (const std::string& key : s.keys) s.store.setInt(key, frame);
        s.store.endFrame();
    }
    s.check(state);
}
BENCHMARK(BM_FrameOf100IntWrites)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A mix like the customization screen's: flags, floats, strings and colours.
void BM_FrameOf100MixedWrites(benchmark::State& state) {
    OpenStore s;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 100; i += 4) {
            s.store.setInt(s.keys[i], frame);
            s.store.setFloat(s.keys[i + 1], static_cast<float>(frame) * 0.5f);
            s.store.setString(s.keys[i + 2], "Driver " + std::to_string(frame));
            s.store.setFloats(s.keys[i + 3], {1.f, 0.5f, static_cast<float>(frame), 1.f});
        }
        s.store.endFrame();
    }
    s.check(state);
}
BENCHMARK(BM_FrameOf100MixedWrites)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// 5,000 frames of 100 writes each, timed one by one: the slowest frame is what a player would feel as a hitch.
// The log passes its checkpoint length about every 300 frames, so each run crosses it many times.
void BM_SlowestOf5000Frames(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kFrames = 5000;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenStore s;
        std::vector<double> micros;
        micros.reserve(kFrames);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            ++frame;
            const auto start = Clock::now();
            for (const std::string& key : s.keys) s.store.setInt(key, frame);
            s.store.endFrame();
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        state.PauseTiming();
        s.check(state);
        std::sort(micros.begin(), micros.end());
        state.counters["slowest_frame_ms"] = micros.back() / 1000.0;
        state.counters["p999_frame_ms"] = micros[micros.size() * 999 / 1000] / 1000.0;
        state.counters["median_frame_us"] = micros[micros.size() / 2];
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlowestOf5000Frames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One write and a flush, which also syncs the file to the disk (the profile save, the slalom unlock).
void BM_WriteAndFlush(benchmark::State& state) {
    OpenStore s;
    int frame = 0;
    for (auto _ : state) {
        s.store.setInt("UnlockedLevels/Level1", ++frame);
        s.store.flush();
    }
    s.check(state);
}
BENCHMARK(BM_WriteAndFlush)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
