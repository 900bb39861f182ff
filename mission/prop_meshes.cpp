// The mission levels' small street things, built in code for the renderer's
// mesh library: the bins and hydrants a careless driver knocks over at the
// stops (in metres, standing on their object's origin), and the paint of the
// speed pads (unit slabs, sized by their object's scale), and the coins along
// the routes.
#include "platform/media/mesh.h"

namespace mission {
namespace {

using eng::Color;
using eng::MeshBuilder;
using eng::Vec3;

void streetBin(eng::Mesh& m) {
    MeshBuilder b(m);
    const Color body(0.16f, 0.42f, 0.24f, 1.f), rim(0.1f, 0.28f, 0.16f, 1.f);
    b.cylinder(Vec3(0.f, 0.f, 0.f), 0.28f, 0.86f, body, 14);
    b.cylinder(Vec3(0.f, 0.86f, 0.f), 0.31f, 0.08f, rim, 14);
    b.box(Vec3(0.f, 0.55f, 0.28f), Vec3(0.2f, 0.08f, 0.04f), Color(0.85f, 0.85f, 0.8f, 1.f));
}

void hydrant(eng::Mesh& m) {
    MeshBuilder b(m);
    const Color red(0.82f, 0.12f, 0.1f, 1.f), cap(0.92f, 0.82f, 0.2f, 1.f);
    b.cylinder(Vec3(0.f, 0.f, 0.f), 0.2f, 0.08f, red, 12);
    b.cylinder(Vec3(0.f, 0.08f, 0.f), 0.13f, 0.55f, red, 12);
    b.cylinder(Vec3(0.f, 0.63f, 0.f), 0.15f, 0.1f, cap, 12);
    b.box(Vec3(0.f, 0.42f, 0.f), Vec3(0.42f, 0.1f, 0.1f), red);
    b.box(Vec3(0.f, 0.42f, 0.f), Vec3(0.1f, 0.1f, 0.34f), red);
}

// A coin standing on edge, its face along +z (towards a bus driving at it): a gold disc with a raised middle.
void coin(eng::Mesh& m) {
    MeshBuilder b(m);
    b.setTransform(glm::rotate(glm::mat4(1.f), glm::radians(90.f), Vec3(1.f, 0.f, 0.f)) *
                   glm::translate(glm::mat4(1.f), Vec3(0.f, -0.05f, 0.f)));
    b.cylinder(Vec3(0.f), 0.6f, 0.12f, Color(0.95f, 0.72f, 0.12f, 1.f), 20);
    b.cylinder(Vec3(0.f, -0.015f, 0.f), 0.44f, 0.15f, Color(1.f, 0.86f, 0.35f, 1.f), 20);
    b.setTransform(glm::mat4(1.f));
}

// A pad painted on the road with two chevrons pointing along +z (the driving direction) or against it.
void pad(eng::Mesh& m, Color base, bool forward) {
    MeshBuilder b(m);
    b.box(Vec3(0.f), Vec3(1.f), base);
    const float dir = forward ? 1.f : -1.f;
    for (float z : {-0.2f, 0.2f}) {
        for (float side : {-1.f, 1.f}) {
            // Each chevron arm is a slanted bar on top of the slab.
            b.setTransform(glm::translate(glm::mat4(1.f), Vec3(side * 0.12f, 0.5f, z)) *
                           glm::rotate(glm::mat4(1.f), glm::radians(side * dir * 35.f), Vec3(0.f, 1.f, 0.f)));
            b.box(Vec3(0.f), Vec3(0.3f, 0.02f, 0.08f), Color(1.f, 1.f, 1.f, 1.f));
        }
    }
    b.setTransform(glm::mat4(1.f));
}

const bool kDefined = [] {
    eng::meshes::define("street_bin", streetBin);
    eng::meshes::define("hydrant", hydrant);
    eng::meshes::define("coin", coin);
    eng::meshes::define("road_pad_boost", [](eng::Mesh& m) { pad(m, Color(0.1f, 0.7f, 0.3f, 1.f), true); });
    eng::meshes::define("road_pad_slow", [](eng::Mesh& m) { pad(m, Color(0.85f, 0.2f, 0.15f, 1.f), false); });
    return true;
}();

}  // namespace
}  // namespace mission
