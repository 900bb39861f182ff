// The slalom levels' models, built in code for the renderer's mesh library:
// the pick-up coin, the striped gate post, the arcade vehicle's steering
// wheels and the ground (the buses come with their own models).
#include "platform/media/mesh.h"

namespace {

const eng::Color kWhite{1.f, 1.f, 1.f, 1.f};
const eng::Color kGold{1.f, 0.78f, 0.15f, 1.f};
const eng::Color kRed{0.86f, 0.12f, 0.1f, 1.f};
const eng::Color kTyre{0.08f, 0.08f, 0.08f, 1.f};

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

void wheel(eng::Mesh& m) { eng::MeshBuilder(m).wheel({0.f, 0.f, 0.f}, 0.24f, 0.16f, kTyre); }

// A unit slab of pale course tarmac.
void ground(eng::Mesh& m) {
    eng::MeshBuilder(m).box({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, kWhite);
    m.color = eng::Color(0.55f, 0.62f, 0.5f, 1.f);
}

const bool kDefined = [] {
    eng::meshes::define("slalom_pickup", pickup);
    eng::meshes::define("slalom_gate_post", gatePost);
    eng::meshes::define("slalom_wheel", wheel);
    eng::meshes::define("slalom_ground", ground);
    return true;
}();

}  // namespace
