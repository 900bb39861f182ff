// Frame costs of the engine core: per-frame hook dispatch against a plain
// loop doing the same work, and a frame with many pending timers.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Mover {
    float position = 0.f;
    float velocity = 1.f;
};

class MoverComponent : public eng::Component {
    ENG_COMPONENT(MoverComponent)
public:
    Mover m;
    void update() override { m.position += m.velocity * 0.016f; }
    void Nothing() {}
    eng::Routine sleep() { co_await eng::WaitSeconds{1e6f}; }
    static void bind(eng::ClassBuilder<MoverComponent>& b) { b.op("Nothing", &MoverComponent::Nothing); }
};
ENG_REGISTER(MoverComponent)

void BM_PlainLoop(benchmark::State& state) {
    std::vector<Mover> movers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (Mover& m : movers) m.position += m.velocity * 0.016f;
        benchmark::DoNotOptimize(movers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->Arg(10000);

// Only the update phase matters here; an empty frame's fixed costs are measured below.
void BM_UpdateDispatch(benchmark::State& state) {
    eng::engine().reset();
    eng::engine().timeScale = 0.f;  // no physics steps
    for (int i = 0; i < state.range(0); ++i) eng::engine().createObject("m")->addComponent<MoverComponent>();
    eng::engine().frame(0.016f);
    for (auto _ : state) {
        eng::engine().frame(0.016f);
        benchmark::ClobberMemory();
    }
    eng::engine().reset();
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

void BM_EmptyFrame(benchmark::State& state) {
    eng::engine().reset();
    for (auto _ : state) eng::engine().frame(0.016f);
}
BENCHMARK(BM_EmptyFrame);

// A frame with N pending delayed calls and N waiting routines, none due.
void BM_FrameWithPendingTimers(benchmark::State& state) {
    eng::engine().reset();
    eng::SceneObject* o = eng::engine().createObject("timers");
    auto* c = o->addComponent<MoverComponent>();
    c->setEnabled(false);
    for (int i = 0; i < state.range(0); ++i) {
        c->invoke("Nothing", 1e6f + static_cast<float>(i));
        c->startRoutine(c->sleep());
    }
    for (auto _ : state) eng::engine().frame(0.016f);
    state.counters["pending_calls"] = static_cast<double>(eng::engine().pendingCallCount());
    state.counters["waiting_routines"] = static_cast<double>(eng::engine().runningRoutineCount());
    eng::engine().reset();
}
BENCHMARK(BM_FrameWithPendingTimers)->Arg(100)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
    eng::log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
