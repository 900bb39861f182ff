// What physics costs an engine frame (one 0.02 s step) for the things that do
// not move or barely move: a city level with a thousand static props, a parked
// bus among a thousand loose props that have gone to sleep, and a thousand
// kinematic traffic cars moved by game code. Each scene also runs bare (no
// props, no cars), and the report ends with what the props or cars add to the
// bare frame, from the medians when repetitions are asked for.
//
//   bench_physics_scenes --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/physics_bench.h"
#include "platform/core/registry.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

// A traffic car driven by game code: round a lane loop, its object moved every frame.
class LaneDriver : public eng::Component {
    ENG_COMPONENT(LaneDriver)
public:
    float radius = 50.f;  // m
    float speed = 10.f;   // m/s
    float angle = 0.f;    // rad, where it is on the loop

    void update() override {
        angle += speed / radius * eng::engine().deltaTime();
        transform().setPosition(eng::Vec3(radius * std::cos(angle), 0.8f, radius * std::sin(angle)));
        transform().setRotation(glm::angleAxis(-angle, eng::Vec3(0.f, 1.f, 0.f)));
    }
    static void bind(eng::ClassBuilder<LaneDriver>& b) {
        b.field("radius", &LaneDriver::radius).field("speed", &LaneDriver::speed).field("angle", &LaneDriver::angle);
    }
};
ENG_REGISTER(LaneDriver)

}  // namespace bench

namespace {

std::string num(float v) { return std::to_string(v); }

// A ground, a bus with its chase camera, and whatever `extra` objects the scene adds.
std::string level(const std::string& extra) {
    return R"({"scene": "Bench", "objects": [
        {"name": "Ground", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},)" +
           bench::busWithCamera("0, 0.6, -20") + extra + "]}";
}

// `n` static props (boxes and kerb posts) on a grid of city blocks, ten to a block, away from the bus's road.
std::string staticProps(int n) {
    std::string out;
    for (int b = 0; b < n / 10; ++b) {
        const float bx = 30.f + 12.f * static_cast<float>(b % 20);
        const float bz = -120.f + 12.f * static_cast<float>(b / 20);
        std::string parts;
        for (int p = 0; p < 10; ++p) {
            const std::string shape = p % 3 == 0 ? R"({"type": "SphereCollider", "radius": 0.4})"
                                                 : R"({"type": "BoxCollider", "size": [1, 2, 1]})";
            parts += std::string(p ? "," : "") + R"({"name": "Prop", "static": true, "position": [)" +
                     num(static_cast<float>(p % 5) * 2.f) + ", 1, " + num(static_cast<float>(p / 5) * 4.f) +
                     R"(], "components": [)" + shape + "]}";
        }
        out += R"(, {"name": "Block", "static": true, "position": [)" + num(bx) + ", 0, " + num(bz) +
               R"(], "children": [)" + parts + "]}";
    }
    return out;
}

// `n` loose props (crates and balls) standing on the ground round the parked bus.
std::string looseProps(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const float x = -60.f + 3.f * static_cast<float>(i % 40);
        const float z = 10.f + 3.f * static_cast<float>(i / 40);
        const std::string shape = i % 4 == 0 ? R"({"type": "SphereCollider", "radius": 0.4})"
                                             : R"({"type": "BoxCollider", "size": [0.8, 0.8, 0.8]})";
        out += R"(, {"name": "Crate", "position": [)" + num(x) + ", 0.4, " + num(z) +
               R"(], "components": [{"type": "Rigidbody", "mass": 20}, )" + shape + "]}";
    }
    return out;
}

// `n` kinematic cars on concentric lane loops round the bus.
std::string traffic(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const float radius = 60.f + 4.f * static_cast<float>(i % 50);
        const float angle = 6.2831853f * static_cast<float>(i / 50) / 20.f;
        out += R"(, {"name": "Car", "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},)"
               R"({"type": "BoxCollider", "size": [1.8, 1.5, 4.2]},)"
               R"({"type": "LaneDriver", "radius": )" +
               num(radius) + R"(, "angle": )" + num(angle) + "}]}";
    }
    return out;
}

void BM_CityFrameWithStaticProps(benchmark::State& state) {
    const int props = static_cast<int>(state.range(0));
    if (!bench::loadScene(state, level(staticProps(props)))) return;
    auto* bus = eng::engine().find("Bus")->getComponent<eng::CarController>();
    for (int i = 0; i < 50; ++i) eng::engine().frame(0.02f);
    bus->StartEngine();
    bus->throttleInput = 0.6f;
    for (int i = 0; i < 50; ++i) eng::engine().frame(0.02f);
    bench::framesWhileDriving(state, *bus);
    state.counters["colliders"] = static_cast<double>(eng::activeColliders().size());
    state.counters["bus_kmh"] = bus->speedKmh();
    eng::engine().reset();
}
BENCHMARK(BM_CityFrameWithStaticProps)->ArgName("props")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ParkedBusWithSleepingProps(benchmark::State& state) {
    const int props = static_cast<int>(state.range(0));
    if (!bench::loadScene(state, level(looseProps(props)))) return;
    auto* bus = eng::engine().find("Bus")->getComponent<eng::CarController>();
    bus->brakeInput = 1.f;
    // Long enough for every prop to settle and fall asleep.
    for (int i = 0; i < 250; ++i) eng::engine().frame(0.02f);
    for (auto _ : state) eng::engine().frame(0.02f);
    int awake = 0;
    for (eng::Rigidbody* rb : eng::engine().findObjectsOfType<eng::Rigidbody>()) awake += rb->isSleeping() ? 0 : 1;
    state.counters["awake_bodies"] = awake;
    eng::engine().reset();
}
BENCHMARK(BM_ParkedBusWithSleepingProps)->ArgName("props")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_KinematicTraffic(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    if (!bench::loadScene(state, level(traffic(cars)))) return;
    auto* bus = eng::engine().find("Bus")->getComponent<eng::CarController>();
    bus->brakeInput = 1.f;
    for (int i = 0; i < 50; ++i) eng::engine().frame(0.02f);
    for (auto _ : state) eng::engine().frame(0.02f);
    eng::engine().reset();
}
BENCHMARK(BM_KinematicTraffic)->ArgName("cars")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What the props or cars add to the bare frame, from the kept times.
void printAdded(const bench::TimesReporter& reporter, const char* name, const char* loaded, double limitUs) {
    const auto bare = reporter.time(std::string(name) + "/" + loaded + ":0");
    const auto full = reporter.time(std::string(name) + "/" + loaded + ":1000");
    if (!bare || !full || *bare <= 0.0) return;
    std::printf("%s: %.1f us bare, %.1f us with 1000 %s: %.1f us added (limit %.0f us), ratio %.2f\n", name, *bare,
                *full, loaded, *full - *bare, limitUs, *full / *bare);
}

}  // namespace

int main(int argc, char** argv) {
    eng::log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printAdded(reporter, "BM_CityFrameWithStaticProps", "props", 50.0);
    printAdded(reporter, "BM_ParkedBusWithSleepingProps", "props", 50.0);
    printAdded(reporter, "BM_KinematicTraffic", "cars", 300.0);
    benchmark::Shutdown();
    return 0;
}
