// Frame costs of the engine core: per-frame hook dispatch against a plain
// loop doing the same work, and a frame with many pending timers. The ratios
// of the dispatch runs to the plain loop are printed at the end (medians when
// run with repetitions).
#include "bench/times_reporter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <unistd.h>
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

// A component with state and no per-frame hooks (a trigger, a config holder), made beside every mover.
class Bystander : public eng::Component {
    ENG_COMPONENT(Bystander)
public:
    float state[48] = {};
};
ENG_REGISTER(Bystander)

// The plain loop's work over records the size of the bench's component, one after another in one array: the
// lower bound for any layout that keeps a component's fields together in one object.
struct MoverRecord {
    unsigned char header[sizeof(MoverComponent) - sizeof(Mover)];
    Mover m;
};
static_assert(sizeof(MoverRecord) == sizeof(MoverComponent));

void BM_PlainLoop(benchmark::State& state) {
    std::vector<Mover> movers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (Mover& m : movers) m.position += m.velocity * 0.016f;
        benchmark::DoNotOptimize(movers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->Arg(10000);

void BM_PlainLoopOverComponentSizedRecords(benchmark::State& state) {
    std::vector<MoverRecord> records(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (MoverRecord& r : records) r.m.position += r.m.velocity * 0.016f;
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopOverComponentSizedRecords)->Arg(10000);

// Only the update phase matters here; an empty frame's fixed costs are measured below. Each of the N objects gets
// a mover, and a component without hooks beside it when `withBystander`.
void timeUpdateDispatch(benchmark::State& state, bool withBystander) {
    eng::engine().reset();
    eng::engine().timeScale = 0.f;  // no physics steps
    for (int i = 0; i < state.range(0); ++i) {
        eng::SceneObject* o = eng::engine().createObject("m");
        o->addComponent<MoverComponent>();
        if (withBystander) o->addComponent<Bystander>();
    }
    eng::engine().frame(0.016f);
    for (auto _ : state) {
        eng::engine().frame(0.016f);
        benchmark::ClobberMemory();
    }
    eng::engine().reset();
}

void BM_UpdateDispatch(benchmark::State& state) { timeUpdateDispatch(state, false); }
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

// The same with a component without hooks made between the movers, as objects of a level carry several.
void BM_UpdateDispatchBesideOtherComponents(benchmark::State& state) { timeUpdateDispatch(state, true); }
BENCHMARK(BM_UpdateDispatchBesideOtherComponents)->Arg(10000);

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
    // Colours only on a terminal, as the library's own reporter does.
    bench::TimesReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                        : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const std::optional<double> plain = reporter.time("BM_PlainLoop/10000")) {
        for (const char* name : {"BM_PlainLoopOverComponentSizedRecords/10000", "BM_UpdateDispatch/10000",
                                 "BM_UpdateDispatchBesideOtherComponents/10000"}) {
            if (const std::optional<double> t = reporter.time(name)) {
                std::printf("%s / BM_PlainLoop/10000: %.0f ns / %.0f ns = %.2fx\n", name, *t, *plain, *t / *plain);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
