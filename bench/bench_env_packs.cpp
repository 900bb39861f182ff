// The city's packed environment: opening the pack and placing its template
// (read, assets defined, instantiated, marked static and batched), and the
// mesh draw calls of a city frame before and after static batching.
//
//   bench_env_packs --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "mission/asset_bundle_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/media/packed_file.h"
#include "platform/media/render.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string& cityPack() {
    static const std::string path = eng::paths::readOnlyDataDir() + "/AssetBundles/cityenvload";
    return path;
}

// Open, read the template and what it uses, place it, mark it static and batch it.
eng::SceneObject* placeCity(std::unique_ptr<eng::PackedFile>& file, bool batch) {
    std::string err;
    auto reader = eng::pack::PackReader::open(cityPack(), err);
    if (!reader) return nullptr;
    file = std::make_unique<eng::PackedFile>(std::move(reader));
    const eng::ObjectTemplate t = file->loadTemplate("CityEnvironment", err);
    if (!t) return nullptr;
    eng::SceneObject* env = eng::engine().instantiate(t, eng::Vec3(0.f), eng::Quat(1.f, 0.f, 0.f, 0.f));
    if (!env) return nullptr;
    markStatic(*env);
    if (batch) eng::render::combineStatic(env);
    return env;
}

void BM_OpenAndPlaceCityPack(benchmark::State& state) {
    eng::log::setEcho(false);
    for (auto _ : state) {
        state.PauseTiming();
        eng::engine().reset();
        eng::render::reset();
        state.ResumeTiming();
        std::unique_ptr<eng::PackedFile> file;
        eng::SceneObject* env = placeCity(file, true);
        if (!env) {
            state.SkipWithError("the city pack is missing: build the env_packs target");
            return;
        }
        benchmark::DoNotOptimize(env);
        // Mesh geometry is built on first use: touch one batch as the first frame would.
        benchmark::DoNotOptimize(eng::render::staticBatches().size());
        state.PauseTiming();
        file.reset();
        eng::engine().reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndPlaceCityPack)->Unit(benchmark::kMillisecond);

// Not a timing: the draw calls of the placed city without and with batching, as counters.
void BM_CityDrawCalls(benchmark::State& state) {
    eng::log::setEcho(false);
    const bool batch = state.range(0) != 0;
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::engine().reset();
        eng::render::reset();
        std::unique_ptr<eng::PackedFile> file;
        if (!placeCity(file, batch)) {
            state.SkipWithError("the city pack is missing: build the env_packs target");
            return;
        }
        state.ResumeTiming();
        calls = eng::render::meshDrawCalls();
        benchmark::DoNotOptimize(calls);
        state.PauseTiming();
        file.reset();
        eng::engine().reset();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = calls;
}
BENCHMARK(BM_CityDrawCalls)->Arg(0)->Arg(1)->ArgNames({"batched"})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
