// Helpers shared by the engine-level physics benchmarks: the bus, loading a
// scene from text and driving the bus for the timed loop.
#pragma once

#include "bench/times_reporter.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// The bus with its four wheel points, at `position` ("x, y, z"), and its chase camera: two scene objects.
inline std::string busWithCamera(const std::string& position) {
    return R"({"name": "Bus", "position": [)" + position + R"(], "components": [
            {"type": "Rigidbody", "mass": 10000},
            {"type": "CarController", "wheels": ["Bus/FL", "Bus/FR", "Bus/RL", "Bus/RR"], "topSpeed": 40}],
         "children": [
            {"name": "Hull", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [2.5, 2.8, 11]}]},
            {"name": "FL", "position": [-1.05, 0.05, 3.8]}, {"name": "FR", "position": [1.05, 0.05, 3.8]},
            {"name": "RL", "position": [-1.05, 0.05, -3.2]}, {"name": "RR", "position": [1.05, 0.05, -3.2]}]},
        {"name": "Camera", "components": [{"type": "ChaseCamera", "target": "Bus"}]})";
}

// Loads a scene from its text into a fresh engine; on failure the benchmark is skipped.
inline bool loadScene(benchmark::State& state, const std::string& text) {
    eng::log::setEcho(false);
    eng::engine().reset();
    std::string err;
    auto def = eng::parseScene(text, "bench.json", err);
    if (!def || !eng::engine().loadSceneFromDef(def)) {
        state.SkipWithError("the bench scene did not load");
        return false;
    }
    return true;
}

// The timed loop: one 0.02 s frame an iteration while the bus drives. It is put back at
// its start now and then, so that it keeps driving on the ground instead of falling past its edge.
inline void framesWhileDriving(benchmark::State& state, eng::CarController& bus) {
    auto* body = bus.object().getComponent<eng::Rigidbody>();
    const eng::Vec3 start = body->position();
    const eng::Quat facing = body->rotation();
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 1000 == 0) {
            state.PauseTiming();
            body->teleport(start, facing);
            state.ResumeTiming();
        }
        eng::engine().frame(0.02f);
    }
}

}  // namespace bench
