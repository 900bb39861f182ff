// Creating and destroying many root objects (a level's worth of props and
// traffic coming and going). The cost per object must not grow with the
// number of objects: the growth exponent printed at the end is the slope of
// time against count between the smallest and the largest run (1 = linear).
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Create N roots, destroy them all in creation order, and let the frame free them.
void BM_CreateDestroyRoots(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<eng::SceneObject*> objects(n);
    eng::engine().reset();
    eng::engine().timeScale = 0.f;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) objects[i] = eng::engine().createObject("prop");
        for (eng::SceneObject* o : objects) eng::engine().destroy(o);
        eng::engine().frame(0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    eng::engine().reset();
}
BENCHMARK(BM_CreateDestroyRoots)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Destroying every other root of a large scene while the rest stay (the
// case that leaves holes in the middle of the roots list).
void BM_DestroyHalfOfRoots(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<eng::SceneObject*> objects(n);
    eng::engine().reset();
    eng::engine().timeScale = 0.f;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) objects[i] = eng::engine().createObject("prop");
        for (size_t i = 0; i < n; i += 2) eng::engine().destroy(objects[i]);
        eng::engine().frame(0.016f);
        for (size_t i = 1; i < n; i += 2) eng::engine().destroy(objects[i]);
        eng::engine().frame(0.016f);
        benchmark::ClobberMemory();
    }
    eng::engine().reset();
}
BENCHMARK(BM_DestroyHalfOfRoots)->Arg(30000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the table as usual and keeps the medians for the growth figure.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    std::map<long, double> medians;  // count -> median real time (ms)

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.aggregate_name != "median") continue;
            const std::string name = r.benchmark_name();
            const std::string prefix = "BM_CreateDestroyRoots/";
            if (name.rfind(prefix, 0) != 0) continue;
            const long count = std::stol(name.substr(prefix.size()));
            medians[count] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    eng::log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.medians.size() >= 2) {
        const auto lo = *reporter.medians.begin();
        const auto hi = *reporter.medians.rbegin();
        const double exponent = std::log(hi.second / lo.second) /
                                std::log(static_cast<double>(hi.first) / static_cast<double>(lo.first));
        std::printf("create+destroy medians:");
        for (const auto& [count, ms] : reporter.medians) std::printf(" %ld: %.3f ms", count, ms);
        std::printf("\ngrowth exponent %ld -> %ld objects: %.2f (1.00 = linear)\n", lo.first, hi.first, exponent);
    }
    benchmark::Shutdown();
    return 0;
}
