// The slalom levels' models, built in code for the renderer's mesh library:
// the pick-up coin, the striped gate post, the arcade vehicle's wheel, the
// ground and the small arcade bodies of the garage's twelve buses.
#include "platform/media/mesh.h"

#include <array>
#include <string>

namespace {

const eng::Color kWhite{1.f, 1.f, 1.f, 1.f};
const eng::Color kGold{1.f, 0.78f, 0.15f, 1.f};
const eng::Color kRed{0.86f, 0.12f, 0.1f, 1.f};
const eng::Color kTyre{0.08f, 0.08f, 0.08f, 1.f};
const eng::Color kGlass{0.25f, 0.35f, 0.45f, 1.f};

// A coin of 1.4 m standing on its edge, facing along z, with a bright rim.
void pickup(eng::Mesh& m) {
    eng::MeshBuilder b(m);
    b.setTransform(glm::mat4_cast(glm::angleAxis(glm::radians(90.f), eng::kUp)));
    b.wheel({0.f, 0.f, 0.f}, 0.7f, 0.18f, kGold);
    b.wheel({0.f, 0.f, 0.f}, 0.45f, 0.24f, eng::Color(1.f, 0.95f, 0.55f, 1.f));
}

// A gate post of 2.4 m in red and white bands, a pennant on top.
void gatePost(eng::Mesh& m) {
    eng::MeshBuilder b(m);
    for (int k = 0; k < 6; ++k) {
        b.box({0.f, 0.2f + 0.4f * static_cast<float>(k), 0.f}, {0.4f, 0.4f, 0.4f}, k % 2 ? kWhite : kRed);
    }
    b.box({0.f, 2.6f, 0.f}, {0.08f, 0.4f, 0.08f}, kWhite);
    b.box({0.f, 2.65f, 0.35f}, {0.04f, 0.3f, 0.6f}, kGold);
}

void wheel(eng::Mesh& m) { eng::MeshBuilder(m).wheel({0.f, 0.f, 0.f}, 0.35f, 0.3f, kTyre); }

// A unit slab of pale course tarmac.
void ground(eng::Mesh& m) {
    eng::MeshBuilder(m).box({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, kWhite);
    m.color = eng::Color(0.55f, 0.62f, 0.5f, 1.f);
}

// The garage's buses as arcade bodies of 1.8 x 1.5 x 4.6 m, each in its own paint.
const std::array<eng::Color, 12> kPaint = {{
    {0.95f, 0.75f, 0.1f, 1.f}, {0.85f, 0.15f, 0.12f, 1.f}, {0.15f, 0.35f, 0.8f, 1.f}, {0.2f, 0.65f, 0.3f, 1.f},
    {0.95f, 0.5f, 0.1f, 1.f},  {0.92f, 0.92f, 0.9f, 1.f},  {0.5f, 0.25f, 0.7f, 1.f},  {0.1f, 0.6f, 0.6f, 1.f},
    {0.9f, 0.45f, 0.6f, 1.f},  {0.65f, 0.67f, 0.7f, 1.f},  {0.15f, 0.15f, 0.17f, 1.f}, {0.6f, 0.85f, 0.2f, 1.f},
}};

void body(eng::Mesh& m, eng::Color paint) {
    eng::MeshBuilder b(m);
    b.box({0.f, 0.75f, 0.f}, {1.8f, 0.9f, 4.6f}, paint);
    b.box({0.f, 1.4f, -0.1f}, {1.72f, 0.45f, 4.2f}, kGlass);
    b.box({0.f, 1.68f, -0.1f}, {1.76f, 0.1f, 4.3f}, paint);
    b.box({0.f, 0.8f, 2.31f}, {1.4f, 0.2f, 0.02f}, eng::Color(1.f, 0.95f, 0.7f, 1.f));
    b.box({0.f, 0.8f, -2.31f}, {1.4f, 0.2f, 0.02f}, kRed);
}

const bool kDefined = [] {
    eng::meshes::define("slalom_pickup", pickup);
    eng::meshes::define("slalom_gate_post", gatePost);
    eng::meshes::define("slalom_wheel", wheel);
    eng::meshes::define("slalom_ground", ground);
    for (size_t i = 0; i < kPaint.size(); ++i) {
        const eng::Color paint = kPaint[i];
        eng::meshes::define("slalom_bus_" + std::to_string(i), [paint](eng::Mesh& m) { body(m, paint); });
    }
    return true;
}();

}  // namespace
