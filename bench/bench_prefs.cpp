// The cost of the store's writes: a frame that makes 100 writes durable (100 sets and the end of the frame), and
// an explicit flush. Each is repeated and reported as a median.
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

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
