// Meshes: triangles with normals, texture coordinates and vertex colours, in
// a library by name. A MeshRenderer names its mesh; the desktop renderer
// draws it and culls it by its bounds, headless runs read the same bounds.
//
// The library starts with the game's built-in shapes (box, road, barrier,
// car, passenger, bay, ...). Anyone who builds a model in code (a bus, a
// police car, a scenery pack) defines it under a name:
//
//     eng::meshes::define("bus_3", [](eng::Mesh& m) {
//         eng::MeshBuilder b(m);
//         b.box({0, 1.6f, 0}, {2.5f, 3.2f, 11}, eng::Color(0.9f, 0.7f, 0.1f, 1));
//         ...
//     });
//
// and sets `mesh` of a MeshRenderer to "bus_3". Models are built on first use.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// An axis-aligned box; empty until something is put in it.
struct Bounds {
    Vec3 min{0.f};
    Vec3 max{0.f};
    bool empty = true;

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    void encapsulate(Vec3 p);
    void encapsulate(const Bounds& b);
    // The box around this one carried through `m` (its eight corners).
    Bounds transformed(const Mat4& m) const;
    bool contains(Vec3 p) const;
};

// A triangle mesh (a named asset). Every vertex list is as long as `positions` (normals, uvs and colours may
// be left empty: the renderer then computes flat normals, uses (0, 0) and white). Call changed() after edits.
struct Mesh : AssetBase {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;  // three per triangle, clockwise seen from outside (the engine is left-handed)

    // In model space; kept by changed().
    Bounds bounds;
    // What a renderer with no material of its own draws it with: a colour and a texture_library name.
    Color color{1.f};
    std::string texture;
    // Metres of the object's local z per repeat of the texture's v (0: the UVs as they are). A road segment
    // scaled to any length keeps its markings' spacing this way.
    float vRepeatMetres = 0.f;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Recomputes the bounds and bumps the version (renderers upload the mesh again).
    void changed();
    // Smooth normals from the triangles (averaged over shared vertices).
    void recalculateNormals();
    // Bumped by changed().
    std::uint64_t version() const { return version_; }

private:
    std::uint64_t version_ = 0;
};

// Appends shapes to a mesh, each through the current transform.
class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : mesh_(mesh) {}

    // Every shape after this goes through `m` (the default: identity).
    void setTransform(const Mat4& m) { transform_ = m; }
    // A box of `size` around `center`, four vertices per face; uvs 0..1 on each face.
    void box(Vec3 center, Vec3 size, Color color = Color(1.f));
    // A cylinder standing on `base` along +y, `sides` faces round.
    void cylinder(Vec3 base, float radius, float height, Color color = Color(1.f), int sides = 12);
    // A flat quad (corners clockwise seen from where its face points).
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color = Color(1.f));
    // A wheel: a cylinder lying along x.
    void wheel(Vec3 center, float radius, float width, Color color = Color(0.08f, 0.08f, 0.08f, 1.f));

private:
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv, Color c);
    Mesh& mesh_;
    Mat4 transform_{1.f};
};

namespace meshes {

using Build = std::function<void(Mesh&)>;

// Defines (or redefines) the mesh `name`: `build` fills it the first time it is asked for. False with an error
// line for an empty name.
bool define(const std::string& name, Build build);
// The mesh of that name, built on first use; nullptr (and a warning once per name) when nothing defines it.
std::shared_ptr<const Mesh> find(std::string_view name);
// Whether a mesh of that name is defined.
bool defined(std::string_view name);
// Every defined name, sorted.
std::vector<std::string> names();

}  // namespace meshes
}  // namespace eng
