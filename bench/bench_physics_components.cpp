// Cost of one engine frame with one 0.02 s physics step at the component level:
// a bus driving through a level of static box colliders kept under a few levels
// of parents (the service compares each one's transform version every step), with
// trigger volumes along the way.
//
//   bench_physics_components --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/physics_bench.h"

#include <string>

namespace {

// `props` boxes in rows beside a straight road, grouped under blocks of ten, and a trigger every 20 m.
std::string level(int props) {
    std::string blocks;
    for (int b = 0; b < props / 10; ++b) {
        std::string parts;
        for (int p = 0; p < 10; ++p) {
            const float x = (p % 2 ? 8.f : -8.f) + static_cast<float>(p / 2);
            parts += std::string(p ? "," : "") + R"({"name": "Prop", "position": [)" + std::to_string(x) +
                     R"(, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]})";
        }
        blocks += std::string(b ? "," : "") + R"({"name": "Block", "position": [0, 0, )" + std::to_string(b * 4) +
                  R"(], "children": [)" + parts + "]}";
    }
    std::string zones;
    for (int z = 0; z < 20; ++z) {
        zones += R"(, {"name": "Zone", "position": [0, 1, )" + std::to_string(20 * z + 10) +
                 R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 1]}]})";
    }
    return R"({"scene": "Bench", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 2000]}]},
        {"name": "Level", "children": [)" + blocks + R"(]})" + zones + ", " + bench::busWithCamera("0, 0.6, 0") +
           "]}";
}

void BM_FrameWithBusAndStaticProps(benchmark::State& state) {
    if (!bench::loadScene(state, level(static_cast<int>(state.range(0))))) return;
    auto* bus = eng::engine().find("Bus")->getComponent<eng::CarController>();
    for (int i = 0; i < 50; ++i) eng::engine().frame(0.02f);
    bus->StartEngine();  // without it the throttle does nothing and the bus stands still
    bus->throttleInput = 1.f;
    bench::framesWhileDriving(state, *bus);
    state.counters["colliders"] = static_cast<double>(eng::activeColliders().size());
    state.counters["bus_kmh"] = bus->speedKmh();
    eng::engine().reset();
}
BENCHMARK(BM_FrameWithBusAndStaticProps)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
