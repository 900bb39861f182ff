// The mission scene as the game runs it, headless: one frame of city level 0
// while the autopilot drives it, and the autopilot's whole city level 0 (from
// the scene load to the complete panel) as a multiple of real time.
//
//   bench_routes --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "app/runner/app.h"
#include "app/runner/autopilot.h"
#include "mission/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

constexpr float kFrame = 1.f / 60.f;

// A fresh store, the build list and city level 0 loaded; false when the content is missing.
bool loadCityLevel0() {
    static const std::string store = [] {
        const auto dir = std::filesystem::temp_directory_path() / "busgame-bench-routes";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    eng::log::setEcho(false);
    eng::engine().reset();
    eng::log::clearMemory();
    if (!eng::prefs().isOpen()) eng::prefs().open(store);
    eng::prefs().deleteAll();
    std::string err;
    if (!app::readBuildList(err)) return false;
    handover::Modename = "CityMode";
    handover::LevelIndex = 0;
    handover::CheckTruck = 0;
    eng::VehiclePackage::automaticGear = true;
    return eng::engine().loadSceneNow("GamePlay");
}

bool completed() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->CompletePanel && gm->CompletePanel->activeInHierarchy();
}

// Frames while the bus is under way between stops; the level is loaded again whenever the bot stops driving.
void BM_CityLevelFrameWhileDriving(benchmark::State& state) {
    runner::Autopilot& bot = runner::Autopilot::get();
    auto restart = [&] {
        if (!loadCityLevel0()) return false;
        bot.setEnabled(false);
        bot.setEnabled(true);
        // Up to speed on the first straight.
        for (int i = 0; i < 150; ++i) eng::engine().frame(kFrame);
        return bot.state() == runner::Autopilot::State::Driving;
    };
    if (!restart()) {
        state.SkipWithError("city level 0 did not load or the bus did not drive off");
        return;
    }
    long reloads = 0;
    for (auto _ : state) {
        eng::engine().frame(kFrame);
        if (bot.state() != runner::Autopilot::State::Driving) {
            state.PauseTiming();
            ++reloads;
            if (!restart()) state.SkipWithError("city level 0 did not restart");
            state.ResumeTiming();
        }
    }
    state.counters["reloads"] = static_cast<double>(reloads);
    bot.setEnabled(false);
    eng::engine().reset();
}
BENCHMARK(BM_CityLevelFrameWhileDriving)->Unit(benchmark::kMicrosecond);

// The whole level, at the runner's frame step and at a coarse one (the physics step stays 0.02 s either way).
void BM_AutopilotWholeCityLevel0(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0)) / 1000.f;
    runner::Autopilot& bot = runner::Autopilot::get();
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        if (!loadCityLevel0()) {
            state.SkipWithError("city level 0 did not load");
            break;
        }
        bot.setEnabled(false);
        bot.setEnabled(true);
        const double start = eng::engine().time();
        while (!completed() && eng::engine().time() - start < 300.0) eng::engine().frame(step);
        if (!completed()) {
            state.SkipWithError("the autopilot did not complete city level 0");
            break;
        }
        gameSeconds += eng::engine().time() - start;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["x_real_time"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    bot.setEnabled(false);
    eng::engine().reset();
}
BENCHMARK(BM_AutopilotWholeCityLevel0)->Arg(17)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
