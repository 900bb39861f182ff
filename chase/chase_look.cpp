// The chase's own models, built in code for the renderer's mesh library: the
// two police cars, their lamps, the explosion, and the ground tiles' floor,
// trees, houses, speed pads and fuel cans. Each fits the unit box
// (-0.5..0.5 on every axis) and is sized by its object's scale in the scene.
#include "platform/media/mesh.h"

namespace chase {
namespace {

using eng::Color;
using eng::MeshBuilder;
using eng::Vec3;

const Color kBlack(0.06f, 0.06f, 0.07f, 1.f);
const Color kGlass(0.18f, 0.24f, 0.32f, 1.f);

// A police car along +z: a body, a cabin with windows, a light bar, wheels and bumpers.
void policeCar(eng::Mesh& m, Color body, Color stripe) {
    MeshBuilder b(m);
    b.box(Vec3(0.f, -0.12f, 0.f), Vec3(1.f, 0.42f, 1.f), body);
    b.box(Vec3(0.f, -0.1f, 0.f), Vec3(1.01f, 0.12f, 0.6f), stripe);
    b.box(Vec3(0.f, 0.24f, -0.06f), Vec3(0.86f, 0.34f, 0.5f), body);
    b.box(Vec3(0.f, 0.25f, 0.2f), Vec3(0.8f, 0.26f, 0.02f), kGlass);
    b.box(Vec3(0.f, 0.25f, -0.32f), Vec3(0.8f, 0.26f, 0.02f), kGlass);
    b.box(Vec3(0.f, -0.2f, 0.5f), Vec3(1.f, 0.12f, 0.02f), kBlack);
    b.box(Vec3(0.f, -0.2f, -0.5f), Vec3(1.f, 0.12f, 0.02f), kBlack);
    for (float x : {-0.46f, 0.46f}) {
        for (float z : {-0.3f, 0.3f}) b.wheel(Vec3(x, -0.34f, z), 0.16f, 0.08f);
    }
}

void lamp(eng::Mesh& m, Color c) {
    MeshBuilder b(m);
    b.box(Vec3(0.f), Vec3(1.f), c);
}

const bool kDefined = [] {
    eng::meshes::define("police_car", [](eng::Mesh& m) {
        policeCar(m, Color(0.95f, 0.95f, 0.97f, 1.f), Color(0.1f, 0.2f, 0.65f, 1.f));
    });
    eng::meshes::define("police_suv", [](eng::Mesh& m) {
        policeCar(m, Color(0.12f, 0.12f, 0.16f, 1.f), Color(0.9f, 0.9f, 0.9f, 1.f));
    });
    eng::meshes::define("lamp_red", [](eng::Mesh& m) { lamp(m, Color(1.f, 0.1f, 0.1f, 1.f)); });
    eng::meshes::define("lamp_blue", [](eng::Mesh& m) { lamp(m, Color(0.15f, 0.35f, 1.f, 1.f)); });
    eng::meshes::define("explosion", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.box(Vec3(0.f), Vec3(1.f), Color(1.f, 0.45f, 0.05f, 1.f));
        b.box(Vec3(0.f, 0.1f, 0.f), Vec3(0.7f, 1.f, 0.7f), Color(1.f, 0.85f, 0.2f, 1.f));
        b.box(Vec3(0.f, -0.05f, 0.f), Vec3(1.f, 0.6f, 0.4f), Color(0.5f, 0.1f, 0.02f, 1.f));
    });
    eng::meshes::define("chase_ground", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.box(Vec3(0.f), Vec3(1.f), Color(0.42f, 0.55f, 0.28f, 1.f));
        // A crossroads of dirt tracks, so that the ground is seen to move under the bus.
        b.box(Vec3(0.f, 0.5f, 0.f), Vec3(0.12f, 0.02f, 1.f), Color(0.55f, 0.47f, 0.34f, 1.f));
        b.box(Vec3(0.f, 0.5f, 0.f), Vec3(1.f, 0.02f, 0.12f), Color(0.55f, 0.47f, 0.34f, 1.f));
    });
    eng::meshes::define("chase_tree", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.cylinder(Vec3(0.f, -0.5f, 0.f), 0.12f, 0.45f, Color(0.4f, 0.26f, 0.14f, 1.f), 8);
        b.cylinder(Vec3(0.f, -0.1f, 0.f), 0.5f, 0.6f, Color(0.16f, 0.42f, 0.18f, 1.f), 10);
    });
    eng::meshes::define("chase_house", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.box(Vec3(0.f), Vec3(1.f), Color(0.86f, 0.78f, 0.64f, 1.f));
        b.box(Vec3(0.f, 0.48f, 0.f), Vec3(1.06f, 0.06f, 1.06f), Color(0.6f, 0.22f, 0.16f, 1.f));
        for (float y : {-0.2f, 0.2f}) {
            b.box(Vec3(0.f, y, 0.505f), Vec3(0.6f, 0.14f, 0.01f), kGlass);
            b.box(Vec3(0.f, y, -0.505f), Vec3(0.6f, 0.14f, 0.01f), kGlass);
        }
    });
    eng::meshes::define("pad_up", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.box(Vec3(0.f), Vec3(1.f), Color(0.1f, 0.8f, 0.3f, 1.f));
        b.box(Vec3(0.f, 0.5f, 0.1f), Vec3(0.2f, 0.02f, 0.5f), Color(1.f, 1.f, 1.f, 1.f));
    });
    eng::meshes::define("pad_down", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.box(Vec3(0.f), Vec3(1.f), Color(0.9f, 0.2f, 0.15f, 1.f));
        b.box(Vec3(0.f, 0.5f, -0.1f), Vec3(0.2f, 0.02f, 0.5f), Color(1.f, 1.f, 1.f, 1.f));
    });
    eng::meshes::define("fuel_can", [](eng::Mesh& m) {
        MeshBuilder b(m);
        b.box(Vec3(0.f, -0.08f, 0.f), Vec3(1.f, 0.84f, 1.f), Color(0.85f, 0.1f, 0.08f, 1.f));
        b.box(Vec3(0.2f, 0.42f, 0.f), Vec3(0.2f, 0.16f, 0.3f), Color(0.9f, 0.8f, 0.1f, 1.f));
    });
    return true;
}();

}  // namespace
}  // namespace chase
