// Cost of one chase frame (1/60 s, with its share of 0.02 s physics steps) with
// N police cars homing in on the bus: every car turns and drives each frame,
// its body is moved in the physics world, and the world steps with every car,
// the bus and the endless ground. The cars start on a lattice around a clear
// ring and are put back on it every 4 seconds (outside the timing), so that
// none reaches the bus and N stays N.
//
//   bench_chase --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "app/core_services.h"
#include "chase/game_manager_carvs_cops.h"
#include "chase/police.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char* kScene = R"({"scene": "BusVsCops",
  "templates": [
    {"name": "Cop", "tag": "Enemy", "components": [
       {"type": "Rigidbody", "useGravity": false, "drag": 4, "constraints": 58},
       {"type": "BoxCollider", "size": [2, 1.6, 4.6], "center": [0, 0.8, 0]},
       {"type": "AudioSource", "loop": true, "playOnAwake": false},
       {"type": "Police", "_sirenSource": "", "_data": {"_cops": [{"_moveSpeed": 10, "_rotationSpeed": 1.6}]}}]},
    {"name": "Tile", "children": [
       {"name": "Floor", "position": [30, -0.1, 30], "scale": [60, 0.2, 60], "components": [{"type": "MeshRenderer", "mesh": "chase_ground"}]},
       {"name": "Pad", "position": [30, 0, 30], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]},
          {"type": "SpeedController"}]}]}],
  "objects": [
    {"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus"], "_cops": ["Cop"]}]},
    {"name": "Bus", "tag": "Player", "active": false, "position": [0, 0.4, 0], "components": [
       {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
       {"type": "BoxCollider", "size": [2.5, 3.2, 11], "center": [0, 1.7, 0]},
       {"type": "PlayerMovement", "_moveSpeed": 0, "_rotationSpeed": 80}]},
    {"name": "Ground", "position": [-150, 0, -150], "components": [{"type": "GroundGrid", "_width": 5, "_height": 5,
       "_groundSize": 60, "_groundTemplate": ["Tile"], "_target": "Bus"}]}]})";

// Lattice places 8 m apart outside a clear ring of 90 m around the origin, nearest first.
std::vector<eng::Vec3> lattice(int n) {
    std::vector<eng::Vec3> out;
    for (int ring = 12; static_cast<int>(out.size()) < n; ++ring) {
        for (int i = -ring; i <= ring && static_cast<int>(out.size()) < n; ++i) {
            for (int j = -ring; j <= ring && static_cast<int>(out.size()) < n; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                out.emplace_back(static_cast<float>(i) * 8.f, 0.4f, static_cast<float>(j) * 8.f);
            }
        }
    }
    return out;
}

void BM_ChaseFrame(benchmark::State& state) {
    eng::log::setEcho(false);
    eng::engine().reset();
    eng::installCoreServices();
    std::string err;
    auto def = eng::parseScene(kScene, "bench_chase.json", err);
    if (!def || !eng::engine().loadSceneFromDef(def)) {
        state.SkipWithError("the bench scene did not load");
        return;
    }
    eng::engine().frame(1.f / 60.f);
    auto& gm = *chase::GameManager_CarvsCops::find();
    gm._isPlaying = true;
    const int n = static_cast<int>(state.range(0));
    const std::vector<eng::Vec3> places = lattice(n);
    std::vector<eng::SceneObject*> cops;
    for (const eng::Vec3& p : places) {
        eng::SceneObject* c = eng::engine().instantiate(gm._cops[0], p, eng::Quat(1.f, 0.f, 0.f, 0.f), &gm.object());
        cops.push_back(c);
    }
    auto reset = [&] {
        for (size_t i = 0; i < cops.size(); ++i) {
            cops[i]->transform.setPosition(places[i]);
            // Facing the bus, so that each drives straight down its own ray and none meets another.
            cops[i]->transform.setRotation(glm::angleAxis(std::atan2(-places[i].x, -places[i].z), eng::kUp));
        }
    };
    reset();
    for (int i = 0; i < 10; ++i) eng::engine().frame(1.f / 60.f);
    reset();
    int frame = 0;
    for (auto _ : state) {
        eng::engine().frame(1.f / 60.f);
        if (++frame % 240 == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    const int alive = static_cast<int>(gm.object().getComponentsInChildren<chase::Police>().size());
    if (alive != n) state.SkipWithError(("police cars were lost: " + std::to_string(alive)).c_str());
    state.counters["cops"] = static_cast<double>(alive);
    state.SetItemsProcessed(state.iterations() * n);
    eng::engine().reset();
}
BENCHMARK(BM_ChaseFrame)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
