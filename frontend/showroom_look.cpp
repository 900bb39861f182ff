// The menu's showroom, built in code for the renderer's mesh library: a tiled
// floor, a turntable under the bus on show, and four walls with panels, light
// strips and pillars around the camera's orbit. One mesh in metres, centred on
// the turntable, so the scene places it at the origin.
#include "platform/media/mesh.h"

namespace frontend {
namespace {

using eng::Color;
using eng::MeshBuilder;
using eng::Vec3;

constexpr float kHalf = 24.f;       // metres from the turntable to each wall
constexpr float kWallHeight = 15.f;
constexpr float kTile = 4.f;

void showroom(eng::Mesh& m) {
    MeshBuilder b(m);
    // Floor: polished tiles in two greys, the top face at y = 0.
    const Color tileA(0.46f, 0.48f, 0.52f, 1.f), tileB(0.38f, 0.4f, 0.44f, 1.f);
    const int tiles = static_cast<int>(2.f * kHalf / kTile);
    for (int i = 0; i < tiles; ++i) {
        for (int j = 0; j < tiles; ++j) {
            const float x = -kHalf + kTile * (static_cast<float>(i) + 0.5f);
            const float z = -kHalf + kTile * (static_cast<float>(j) + 0.5f);
            b.box(Vec3(x, -0.1f, z), Vec3(kTile - 0.04f, 0.2f, kTile - 0.04f), (i + j) % 2 ? tileA : tileB);
        }
    }
    // The turntable: a dark disc with a bright rim.
    b.cylinder(Vec3(0.f, -0.02f, 0.f), 7.6f, 0.045f, Color(0.85f, 0.62f, 0.12f, 1.f), 40);
    b.cylinder(Vec3(0.f, 0.f, 0.f), 7.2f, 0.035f, Color(0.16f, 0.17f, 0.2f, 1.f), 40);
    // Walls, each with darker panels, a light strip along the top and a skirting board.
    const Color wall(0.72f, 0.7f, 0.66f, 1.f), panel(0.3f, 0.36f, 0.46f, 1.f), strip(1.f, 0.96f, 0.82f, 1.f);
    const Color skirting(0.2f, 0.2f, 0.22f, 1.f), pillar(0.56f, 0.54f, 0.5f, 1.f);
    for (int side = 0; side < 4; ++side) {
        const float c = side < 2 ? kHalf : -kHalf;
        const bool alongX = side % 2 == 0;  // the wall runs along x, at z = c
        auto at = [&](float along, float y, float out) {
            return alongX ? Vec3(along, y, c - out * (c > 0.f ? 1.f : -1.f))
                          : Vec3(c - out * (c > 0.f ? 1.f : -1.f), y, along);
        };
        auto size = [&](float along, float h, float thick) {
            return alongX ? Vec3(along, h, thick) : Vec3(thick, h, along);
        };
        b.box(at(0.f, kWallHeight / 2.f, -0.25f), size(2.f * kHalf + 0.5f, kWallHeight, 0.5f), wall);
        for (int k = -2; k <= 2; ++k) {
            const float along = static_cast<float>(k) * 9.f;
            b.box(at(along, 5.5f, 0.05f), size(6.5f, 6.f, 0.1f), panel);
            b.box(at(along, 9.6f, 0.1f), size(6.5f, 0.35f, 0.2f), strip);
        }
        for (int k = -2; k <= 3; ++k) {
            b.box(at(static_cast<float>(k) * 9.f - 4.5f, kWallHeight / 2.f, 0.4f), size(1.1f, kWallHeight, 0.8f),
                  pillar);
        }
        b.box(at(0.f, 0.3f, 0.08f), size(2.f * kHalf, 0.6f, 0.16f), skirting);
    }
    // A ceiling with rows of lamps, so that no sky shows over the walls.
    b.box(Vec3(0.f, kWallHeight + 0.25f, 0.f), Vec3(2.f * kHalf + 1.f, 0.5f, 2.f * kHalf + 1.f),
          Color(0.26f, 0.27f, 0.3f, 1.f));
    for (int i = -2; i <= 2; ++i) {
        b.box(Vec3(static_cast<float>(i) * 8.f, kWallHeight - 0.05f, 0.f), Vec3(0.8f, 0.1f, 2.f * kHalf - 6.f), strip);
    }
}

const bool kDefined = [] {
    eng::meshes::define("showroom", showroom);
    return true;
}();

}  // namespace
}  // namespace frontend
