// Cost of one 0.02 s physics step: a bus on a large triangle-mesh terrain with
// props, and crowds of moving bodies crossing trigger volumes. After the runs
// it prints how the crowd step grows with the number of bodies.
//
//   bench_physics --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/times_reporter.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_dynamics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr float kStep = 0.02f;

// A rolling terrain: (cells + 1)^2 vertices, 2 * cells^2 triangles, centred on the origin.
std::shared_ptr<eng::TriangleMesh> terrain(int cells, float size) {
    auto mesh = std::make_shared<eng::TriangleMesh>();
    float cell = size / static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            float px = -size / 2 + cell * static_cast<float>(x);
            float pz = -size / 2 + cell * static_cast<float>(z);
            float py = 0.4f * std::sin(px * 0.05f) * std::cos(pz * 0.07f);
            mesh->vertices.push_back({px, py, pz});
        }
    }
    auto at = [cells](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
            mesh->indices.insert(mesh->indices.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
    }
    return mesh;
}

void BM_BusOnMeshWithProps(benchmark::State& state) {
    eng::PhysicsWorld world;
    auto mesh = terrain(110, 300.0f);  // 24,200 triangles
    eng::ColliderDesc ground;
    ground.shape = eng::ShapeKind::Mesh;
    ground.mesh = mesh;
    world.createCollider(ground);

    eng::BodyDesc chassis;
    chassis.mass = 10000.0f;
    chassis.position = {0.0f, 1.2f, -40.0f};
    chassis.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    eng::BodyId body = world.createBody(chassis);
    eng::ColliderDesc hull;
    hull.halfExtents = {1.25f, 1.4f, 5.5f};
    hull.offset = {0.0f, 2.0f, 0.0f};
    world.createCollider(hull, body);
    eng::VehicleSettings s;
    for (float z : {3.8f, -3.2f}) {
        for (float x : {-1.05f, 1.05f}) {
            eng::WheelSettings w;
            w.position = {x, 0.4f, z};
            w.steer = z > 0.0f;
            w.drive = z < 0.0f;
            s.wheels.push_back(w);
        }
    }
    eng::Vehicle* bus = world.vehicle(world.createVehicle(body, s));

    // Props on the circle the bus drives, so it keeps knocking some about.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    std::vector<eng::BodyId> props;
    for (int i = 0; i < 50; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 50.0f;
        eng::BodyDesc d;
        d.mass = 20.0f;
        d.position = {(40.0f + jitter(rng)) * std::cos(a), 1.5f, (40.0f + jitter(rng)) * std::sin(a)};
        eng::BodyId p = world.createBody(d);
        eng::ColliderDesc c;
        c.shape = i % 2 ? eng::ShapeKind::Box : eng::ShapeKind::Sphere;
        c.halfExtents = glm::vec3(0.4f);
        c.radius = 0.4f;
        world.createCollider(c, p);
        props.push_back(p);
    }
    bus->setThrottle(0.6f);
    bus->setSteer(-0.28f);  // a circle of about 40 m round the origin, through the props
    bus->setTopSpeedKmh(40.0f);
    for (int i = 0; i < 100; ++i) world.step(kStep);

    // With the argument set, every prop is kept awake: the worst case, where none has settled.
    const bool keepAwake = state.range(0) != 0;
    for (auto _ : state) {
        if (keepAwake) {
            for (eng::BodyId p : props) world.addForce(p, glm::vec3(0.0f));
        }
        world.step(kStep);
        benchmark::DoNotOptimize(world.events().collisions.size());
    }
    int awake = 0;
    for (eng::BodyId p : props) awake += world.isSleeping(p) ? 0 : 1;
    state.counters["triangles"] = static_cast<double>(mesh->indices.size() / 3);
    state.counters["awake_props_at_end"] = awake;
    state.counters["bus_kmh"] = bus->speedKmh();
}
BENCHMARK(BM_BusOnMeshWithProps)->ArgName("props_kept_awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Bodies on circular paths through a field of trigger boxes; the field grows with
// the crowd so that the density, and ideally the cost per body, stays the same.
void BM_MovingBodiesWithTriggers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::PhysicsWorld world;
    const float radius = 2.0f * std::sqrt(static_cast<float>(n));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    for (int i = 0; i < n / 10; ++i) {
        float r = radius * std::sqrt(unit(rng));
        float a = 6.2831853f * unit(rng);
        eng::ColliderDesc t;
        t.trigger = true;
        t.halfExtents = glm::vec3(1.5f);
        t.offset = {r * std::cos(a), 2.0f, r * std::sin(a)};
        world.createCollider(t);
    }
    struct Orbiter {
        eng::BodyId body;
        float speed;
    };
    std::vector<Orbiter> bodies;
    for (int i = 0; i < n; ++i) {
        float r = 3.0f + (radius - 3.0f) * std::sqrt(unit(rng));
        float a = 6.2831853f * unit(rng);
        eng::BodyDesc d;
        d.useGravity = false;
        d.position = {r * std::cos(a), 4.0f * unit(rng), r * std::sin(a)};
        eng::BodyId b = world.createBody(d);
        eng::ColliderDesc c;
        c.shape = eng::ShapeKind::Sphere;
        c.radius = 0.3f;
        world.createCollider(c, b);
        float speed = (unit(rng) < 0.5f ? -1.0f : 1.0f) * (3.0f + 3.0f * unit(rng));
        world.setVelocity(b, glm::vec3(-std::sin(a), 0.0f, std::cos(a)) * speed);
        bodies.push_back({b, speed});
    }
    std::size_t triggerEvents = 0;
    std::size_t steps = 0;
    auto stepOnce = [&] {
        for (const Orbiter& o : bodies) {
            glm::vec3 p = world.position(o.body);
            glm::vec3 flat(p.x, 0.0f, p.z);
            float r = glm::length(flat);
            if (r < 1e-3f) continue;
            // Centripetal pull for this body's speed, plus a pull back to the orbit's plane.
            glm::vec3 pull = -flat / r * (o.speed * o.speed / r);
            pull.y = (2.0f - p.y) * 0.5f;
            world.addForce(o.body, pull, eng::ForceMode::Acceleration);
        }
        world.step(kStep);
        triggerEvents += world.events().triggers.size();
        ++steps;
    };
    for (int i = 0; i < 50; ++i) stepOnce();
    triggerEvents = 0;
    steps = 0;
    for (auto _ : state) stepOnce();
    state.counters["bodies"] = n;
    state.counters["trigger_events_per_step"] = steps ? static_cast<double>(triggerEvents) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_MovingBodiesWithTriggers)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    eng::log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double t100 = reporter.time("BM_MovingBodiesWithTriggers/100").value_or(0.0);
    double t4000 = reporter.time("BM_MovingBodiesWithTriggers/4000").value_or(0.0);
    if (t100 > 0.0 && t4000 > 0.0) {
        std::printf("growth exponent of the crowd step, log(t4000/t100)/log(40): %.3f\n",
                    std::log(t4000 / t100) / std::log(40.0));
    }
    benchmark::Shutdown();
    return 0;
}
