// The cost of loading the GamePlay scene (what Restart and Next do): reading
// the file the first time, and again once it is cached; the whole load (read,
// build, hooks) first and cached.
#include "app/runner/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Setup {
    test::TempDir dir{"bench-scene-load"};
    Setup() {
        eng::log::setEcho(false);
        eng::prefs().open(dir.path());
        std::string err;
        app::readBuildList(err);
    }
    ~Setup() { eng::prefs().close(); }
};

void BM_ReadGamePlay_First(benchmark::State& state) {
    std::string err;
    for (auto _ : state) {
        eng::clearSceneCache();
        auto def = eng::readSceneFile("GamePlay", err);
        if (!def) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(def.get());
    }
}
BENCHMARK(BM_ReadGamePlay_First)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadGamePlay_Cached(benchmark::State& state) {
    std::string err;
    eng::readSceneFile("GamePlay", err);
    for (auto _ : state) {
        auto def = eng::readSceneFile("GamePlay", err);
        if (!def) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(def.get());
    }
}
BENCHMARK(BM_ReadGamePlay_Cached)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole load: the old scene goes, the new one is built and its first hooks run.
void loadGamePlay(benchmark::State& state, bool cached) {
    Setup setup;
    eng::engine().reset();
    for (auto _ : state) {
        if (!cached) eng::clearSceneCache();
        if (!eng::engine().loadSceneNow("GamePlay")) state.SkipWithError(eng::engine().lastLoadError().c_str());
    }
    eng::engine().reset();
}
void BM_LoadGamePlay_First(benchmark::State& state) { loadGamePlay(state, false); }
void BM_LoadGamePlay_Cached(benchmark::State& state) { loadGamePlay(state, true); }
BENCHMARK(BM_LoadGamePlay_First)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadGamePlay_Cached)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    eng::log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
