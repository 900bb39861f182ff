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

// A unit slab of course tarmac laid in squares of two greys (a sixtieth of the slab each: 10 m on the levels'
// 600 m ground), every fifth row and column a paler seam, so that speed and turns read from the ground.
void ground(eng::Mesh& m) {
    eng::MeshBuilder b(m);
    b.box({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, eng::Color(0.3f, 0.31f, 0.33f, 1.f));
    constexpr int kSquares = 60;
    constexpr float kSide = 1.f / static_cast<float>(kSquares);
    for (int i = 0; i < kSquares; ++i) {
        for (int j = 0; j < kSquares; ++j) {
            const float x = -0.5f + kSide * (static_cast<float>(i) + 0.5f);
            const float z = -0.5f + kSide * (static_cast<float>(j) + 0.5f);
            const bool seam = i % 5 == 0 || j % 5 == 0;
            const float g = seam ? 0.5f : ((i + j) % 2 ? 0.4f : 0.36f);
            b.box({x, 0.5f, z}, {kSide * 0.98f, 0.002f, kSide * 0.98f}, eng::Color(g, g + 0.01f, g + 0.03f, 1.f));
        }
    }
}

const bool kDefined = [] {
    eng::meshes::define("slalom_pickup", pickup);
    eng::meshes::define("slalom_gate_post", gatePost);
    eng::meshes::define("slalom_wheel", wheel);
    eng::meshes::define("slalom_ground", ground);
    return true;
}();

}  // namespace
