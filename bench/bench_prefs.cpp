// The cost of the store's writes: a frame that makes 100 writes durable (100 sets and the end of the frame), and
// an explicit flush. Each is repeated and reported as a median.
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> keys(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("ColorBuy" + std::to_string(i));
    return out;
}

void BM_FrameOf100IntWrites(benchmark::State& state) {
    eng::log::setEcho(false);
    test::TempDir dir("bench-prefs");
    eng::PreferenceStore store;
    store.open(dir.path());
    const std::vector<std::string> names = keys(100);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (const std::string& key : names) store.setInt(key, frame);
        store.endFrame();
    }
    if (store.hasUnsavedWrites() || store.isFailing()) state.SkipWithError("the store did not save");
    store.close();
}
BENCHMARK(BM_FrameOf100IntWrites)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A mix like the customization screen's: flags, floats, strings and colours.
void BM_FrameOf100MixedWrites(benchmark::State& state) {
    eng::log::setEcho(false);
    test::TempDir dir("bench-prefs");
    eng::PreferenceStore store;
    store.open(dir.path());
    const std::vector<std::string> names = keys(100);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 100; i += 4) {
            store.setInt(names[i], frame);
            store.setFloat(names[i + 1], static_cast<float>(frame) * 0.5f);
            store.setString(names[i + 2], "Driver " + std::to_string(frame));
            store.setFloats(names[i + 3], {1.f, 0.5f, static_cast<float>(frame), 1.f});
        }
        store.endFrame();
    }
    if (store.hasUnsavedWrites() || store.isFailing()) state.SkipWithError("the store did not save");
    store.close();
}
BENCHMARK(BM_FrameOf100MixedWrites)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One write and a flush, which also syncs the file to the disk (the profile save, the slalom unlock).
void BM_WriteAndFlush(benchmark::State& state) {
    eng::log::setEcho(false);
    test::TempDir dir("bench-prefs");
    eng::PreferenceStore store;
    store.open(dir.path());
    int frame = 0;
    for (auto _ : state) {
        store.setInt("UnlockedLevels/Level1", ++frame);
        store.flush();
    }
    store.close();
}
BENCHMARK(BM_WriteAndFlush)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
