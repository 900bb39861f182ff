// Navigation mesh costs on a city-sized level: build, load of baked bytes, and path
// queries across it. Run with --benchmark_repetitions to see medians; each benchmark
// below already repeats itself and reports the aggregates.
#include "platform/core/log.h"
#include "platform/physics/navigation.h"
#include "tests/support/triangle_soup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using glm::vec3;

using City = test::Soup;

// 400 m x 400 m of ground in 2.5 m quads with gently varying height, 8 x 8 city blocks of
// buildings between 12 m streets, raised pavements round each block, and street furniture.
const City& city() {
    static const City c = [] {
        City city;
        constexpr float half = 200.f, step = 2.5f;
        const auto height = [](float x, float z) { return 0.1f * std::sin(x * 0.02f) * std::cos(z * 0.017f); };
        for (float z = -half; z < half; z += step) {
            for (float x = -half; x < half; x += step) {
                city.quad({x, height(x, z), z}, {x + step, height(x + step, z), z},
                          {x + step, height(x + step, z + step), z + step}, {x, height(x, z + step), z + step},
                          {0, 1, 0});
            }
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> storeys(8.f, 40.f), along(0.f, 1.f);
        constexpr float pitch = 50.f, street = 12.f, pavement = 3.f;
        for (int bz = 0; bz < 8; ++bz) {
            for (int bx = 0; bx < 8; ++bx) {
                const float x0 = -half + static_cast<float>(bx) * pitch + street / 2, z0 = -half + static_cast<float>(bz) * pitch + street / 2;
                const float x1 = x0 + pitch - street, z1 = z0 + pitch - street;
                city.block({x0, -0.5f, z0}, {x1, 0.25f, z1});  // pavement, a kerb's step up from the street
                // Two buildings per block with an alley between them.
                const float mid = (x0 + x1) / 2;
                city.block({x0 + pavement, 0, z0 + pavement}, {mid - 1.5f, storeys(random), z1 - pavement});
                city.block({mid + 1.5f, 0, z0 + pavement}, {x1 - pavement, storeys(random), z1 - pavement});
                for (int k = 0; k < 6; ++k) {  // bins, benches, planters on the pavement
                    const float x = x0 + 0.5f + along(random) * (x1 - x0 - 1.5f);
                    city.block({x, 0.25f, z0 + 0.6f}, {x + 1.f, 1.2f, z0 + 1.4f});
                }
            }
        }
        return city;
    }();
    return c;
}

// Argument: build threads (0 = the default choice).
void BM_BuildCityMesh(benchmark::State& state) {
    eng::log::setEcho(false);
    const City& c = city();
    eng::NavBuildSettings settings;
    settings.buildThreads = static_cast<int>(state.range(0));
    int polygons = 0;
    for (auto _ : state) {
        eng::NavMesh mesh;
        if (!mesh.build(c.vertices, c.indices, settings)) state.SkipWithError("build failed");
        polygons = mesh.polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = static_cast<double>(c.indices.size() / 3);
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildCityMesh)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

const eng::NavMesh& cityMesh() {
    static const eng::NavMesh mesh = [] {
        eng::log::setEcho(false);
        eng::NavMesh m;
        m.build(city().vertices, city().indices);
        return m;
    }();
    return mesh;
}

void BM_LoadBakedCityMesh(benchmark::State& state) {
    const std::vector<unsigned char> bytes = cityMesh().save();
    for (auto _ : state) {
        eng::NavMesh mesh;
        if (!mesh.load(bytes)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadBakedCityMesh)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Corner to corner along the streets, the longest walk the level has.
void BM_PathAcrossCity(benchmark::State& state) {
    const eng::NavMesh& mesh = cityMesh();
    std::size_t corners = 0;
    for (auto _ : state) {
        const auto path = mesh.findPath({-197, 0, -197}, {197, 0, 197});
        if (path.empty()) state.SkipWithError("no path");
        corners = path.size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_PathAcrossCity)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A typical pedestrian errand: a few blocks, between random street points.
void BM_PathAcrossFewBlocks(benchmark::State& state) {
    const eng::NavMesh& mesh = cityMesh();
    std::mt19937 random(3);
    std::uniform_int_distribution<int> street(0, 7);
    std::uniform_real_distribution<float> along(-190.f, 190.f);
    for (auto _ : state) {
        const float a = -200.f + static_cast<float>(street(random)) * 50.f, b = -200.f + static_cast<float>(street(random)) * 50.f;
        const auto path = mesh.findPath({a, 0, along(random)}, {along(random), 0, b});
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_PathAcrossFewBlocks)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
