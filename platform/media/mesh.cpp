/*
 * Builds triangle meshes in code and hands them out by name. MeshBuilder's larger shapes are put
 * together from quads and single vertices, which pass through the current transform on their way
 * into the mesh's lists. The named shapes are plain functions in a table; meshes::find runs one on
 * the first request, calls changed() so that the bounds fit the result, and keeps the mesh for
 * later requests. Code that edits positions by hand has to call changed() itself, or the bounds
 * and the version stay as they were.
 */
#include "platform/media/mesh.h"

#include "platform/core/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace eng {

// ---- bounds ----

void Bounds::encapsulate(Vec3 p) {
    // The first point replaces both corners. Growing from the default zeros instead would stretch
    // a box around (5, 5, 5) back to the origin.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

void Bounds::encapsulate(const Bounds& b) {
    // An empty box still holds zeros in min and max, so adding its corners would pull in the
    // origin.
    if (b.empty) return;
    encapsulate(b.min);
    encapsulate(b.max);
}

Bounds Bounds::transformed(const Mat4& m) const {
    Bounds out;
    if (empty) return out;
    // The low three bits of i choose a side per axis: i = 5 (binary 101) gives max.x, min.y,
    // max.z. All eight corners are needed because after a rotation a different one may lie
    // furthest out.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        out.encapsulate(Vec3(m * Vec4(corner, 1.f)));
    }
    return out;
}

bool Bounds::contains(Vec3 p) const {
    // Points on the faces count as inside; an empty box contains nothing, not even the origin.
    return !empty && p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

// ---- mesh ----

void Mesh::changed() {
    // Starting from an empty box lets the bounds shrink when points were moved inwards or removed.
    bounds = Bounds{};
    for (const Vec3& p : positions) bounds.encapsulate(p);
    ++version_;
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3(0.f));
    // Written as t + 2 < size so that an empty list does not wrap the unsigned arithmetic, and one
    // or two leftover indices are passed over.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Clockwise from outside in a left-handed world: (b - a) x (c - a) points out.
        const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is added at full length, which is twice the triangle's area, so large
        // triangles sway a shared vertex more than small ones.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        const float l = glm::length(n);
        // A vertex that no triangle uses, or whose normals cancel out, has length zero; it gets
        // kUp instead of a division by zero.
        n = l > 0.f ? n / l : kUp;
    }
}

// ---- builder ----

std::uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv, Color c) {
    const auto index = static_cast<std::uint32_t>(mesh_.positions.size());
    mesh_.positions.push_back(Vec3(transform_ * Vec4(p, 1.f)));
    // Normals go through the inverse transpose to stay at right angles to a surface scaled
    // unevenly: with x doubled, (1, 1, 0) turns into (0.5, 1, 0) before it is brought to length 1.
    // Taking the 3x3 part leaves the translation out.
    const Vec3 turned = glm::mat3(glm::transpose(glm::inverse(transform_))) * n;
    const float l = glm::length(turned);
    mesh_.normals.push_back(l > 0.f ? turned / l : kUp);
    mesh_.uvs.push_back(uv);
    mesh_.colors.push_back(c);
    return index;
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
    // The first three corners alone decide the normal, so the fourth should lie in their plane. It
    // is worked out before the transform, since vertex() turns it.
    Vec3 n = glm::cross(b - a, c - a);
    const float l = glm::length(n);
    n = l > 0.f ? n / l : kUp;
    const std::uint32_t i0 = vertex(a, n, {0.f, 0.f}, color);
    const std::uint32_t i1 = vertex(b, n, {0.f, 1.f}, color);
    const std::uint32_t i2 = vertex(c, n, {1.f, 1.f}, color);
    const std::uint32_t i3 = vertex(d, n, {1.f, 0.f}, color);
    // Two triangles share the diagonal from a to c, both in the winding of the corners.
    for (const std::uint32_t i : {i0, i1, i2, i0, i2, i3}) mesh_.indices.push_back(i);
}

void MeshBuilder::box(Vec3 center, Vec3 size, Color color) {
    const Vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return center + Vec3(x * h.x, y * h.y, z * h.z); };
    // Each face's corners clockwise seen from outside (left-handed: +z ahead, +x right, +y up).
    quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), color);      // +x
    quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), color);  // -x
    quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), color);      // +y
    quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), color);  // -y
    quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), color);      // +z
    quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), color);  // -z
}

void MeshBuilder::cylinder(Vec3 base, float radius, float height, Color color, int sides) {
    // Fewer than three sides enclose nothing, and zero would divide by zero in the step.
    sides = std::max(sides, 3);
    const float step = 2.f * std::numbers::pi_v<float> / static_cast<float>(sides);
    auto rim = [&](int k, float y) {
        // Angle 0 points along +z and grows towards +x; the corner orders below rely on that
        // direction.
        const float a = step * static_cast<float>(k);
        return base + Vec3(radius * std::sin(a), y, radius * std::cos(a));
    };
    for (int k = 0; k < sides; ++k) {
        // Side, then the top and bottom caps as fans of triangles.
        quad(rim(k + 1, 0.f), rim(k + 1, height), rim(k, height), rim(k, 0.f), color);
        // The caps repeat the rim points because their normals differ from the side's. Each side
        // adds 10 vertices and 4 triangles, so the default 12 sides make 120 and 48.
        const std::uint32_t top = vertex(base + Vec3(0.f, height, 0.f), kUp, {0.5f, 0.5f}, color);
        const std::uint32_t t1 = vertex(rim(k, height), kUp, {0.f, 0.f}, color);
        const std::uint32_t t2 = vertex(rim(k + 1, height), kUp, {1.f, 0.f}, color);
        for (const std::uint32_t i : {top, t1, t2}) mesh_.indices.push_back(i);
        const std::uint32_t bottom = vertex(base, -kUp, {0.5f, 0.5f}, color);
        const std::uint32_t b1 = vertex(rim(k + 1, 0.f), -kUp, {1.f, 0.f}, color);
        const std::uint32_t b2 = vertex(rim(k, 0.f), -kUp, {0.f, 0.f}, color);
        // The rim runs from k + 1 back to k here, the reverse of the top cap, so that the triangle
        // is clockwise seen from below.
        for (const std::uint32_t i : {bottom, b1, b2}) mesh_.indices.push_back(i);
    }
}

void MeshBuilder::wheel(Vec3 center, float radius, float width, Color color) {
    const Mat4 saved = transform_;
    // A cylinder along +y turned to lie along x, its middle at `center`.
    transform_ = saved * glm::translate(Mat4(1.f), center) *
                 glm::rotate(Mat4(1.f), -0.5f * std::numbers::pi_v<float>, Vec3(0.f, 0.f, 1.f));
    // The turn by -90 degrees about z carries +y to +x. Starting half a width below zero centres
    // the wheel: a width of 0.25 spans -0.125 to 0.125 around `center`.
    cylinder(Vec3(0.f, -width * 0.5f, 0.f), radius, width, color, 10);
    // Put back so that shapes added after the wheel use the caller's transform again.
    transform_ = saved;
}

// ---- the built-in shapes ----

namespace {

const Color kWhite{1.f};
const Color kGlass{0.12f, 0.16f, 0.20f, 1.f};
const Color kTyre{0.08f, 0.08f, 0.08f, 1.f};

void unitBox(Mesh& m) { MeshBuilder(m).box(Vec3(0.f), Vec3(1.f)); }

void plane(Mesh& m) {
    // One quad facing up: b - a is (0, 0, 1) and c - a is (1, 0, 1), whose cross product is (0, 1,
    // 0). There is no underside.
    MeshBuilder(m).quad({-0.5f, 0.f, -0.5f}, {-0.5f, 0.f, 0.5f}, {0.5f, 0.f, 0.5f}, {0.5f, 0.f, -0.5f});
}

// A road segment: a unit slab whose top carries the asphalt and its markings, repeated every 12 m of length.
void road(Mesh& m) {
    MeshBuilder(m).box(Vec3(0.f), Vec3(1.f));
    m.texture = "road_asphalt";
    m.vRepeatMetres = 12.f;
}

// A parking barrier of 0.5 x 1 x 2.5 m standing on the ground: red and white blocks on two posts.
void barrier(Mesh& m) {
    MeshBuilder b(m);
    const Color red{0.85f, 0.12f, 0.10f, 1.f};
    for (int k = 0; k < 5; ++k) {
        // The centres run -1, -0.5, 0, 0.5, 1 and each block is 0.5 deep, so they touch and reach
        // from -1.25 to 1.25.
        const float z = -1.f + 0.5f * static_cast<float>(k);
        b.box({0.f, 0.75f, z}, {0.3f, 0.4f, 0.5f}, k % 2 ? kWhite : red);
    }
    for (const float z : {-1.f, 1.f}) b.box({0.f, 0.3f, z}, {0.2f, 0.6f, 0.2f}, Color(0.6f, 0.6f, 0.6f, 1.f));
}

// A small car of 2 x 1.6 x 4.4 m on the ground, nose along +z.
void car(Mesh& m) {
    MeshBuilder b(m);
    b.box({0.f, 0.6f, 0.f}, {1.9f, 0.7f, 4.3f}, kWhite);
    b.box({0.f, 1.2f, -0.3f}, {1.7f, 0.55f, 2.2f}, kGlass);
    b.box({0.f, 1.5f, -0.3f}, {1.6f, 0.08f, 2.0f}, kWhite);
    for (const float x : {-0.85f, 0.85f}) {
        // The centre's height equals the radius, which puts the bottom of the wheel at y = 0.
        for (const float z : {-1.4f, 1.4f}) b.wheel({x, 0.35f, z}, 0.35f, 0.25f, kTyre);
    }
    // The body ends at z = 2.15, so this strip covers 2.15 to 2.17 and stands just proud of it;
    // the rear one mirrors it.
    b.box({0.f, 0.65f, 2.16f}, {1.5f, 0.15f, 0.02f}, Color(1.f, 0.95f, 0.7f, 1.f));
    b.box({0.f, 0.65f, -2.16f}, {1.5f, 0.15f, 0.02f}, Color(0.9f, 0.1f, 0.1f, 1.f));
    m.color = Color(0.75f, 0.18f, 0.16f, 1.f);
}

// A passenger of 1.75 m standing at the origin, facing +z.
void passenger(Mesh& m) {
    MeshBuilder b(m);
    const Color trousers{0.15f, 0.18f, 0.32f, 1.f};
    const Color skin{0.85f, 0.68f, 0.55f, 1.f};
    for (const float x : {-0.11f, 0.11f}) b.box({x, 0.42f, 0.f}, {0.16f, 0.84f, 0.2f}, trousers);
    b.box({0.f, 1.12f, 0.f}, {0.46f, 0.6f, 0.26f}, kWhite);
    for (const float x : {-0.3f, 0.3f}) b.box({x, 1.1f, 0.f}, {0.12f, 0.56f, 0.14f}, kWhite);
    b.box({0.f, 1.6f, 0.f}, {0.24f, 0.28f, 0.26f}, skin);
    m.color = Color(0.25f, 0.55f, 0.80f, 1.f);
}

// A parking bay drawn on the ground: lines round a 4.5 x 13 m place. Its object stands 0.4 m up.
void bayWith(Mesh& m, Color c) {
    MeshBuilder b(m);
    const float y = -0.38f, w = 0.15f;
    b.box({-2.25f, y, 0.f}, {w, 0.02f, 13.f}, c);
    b.box({2.25f, y, 0.f}, {w, 0.02f, 13.f}, c);
    // Longer by one line width so that the corners close: both these and the side lines end at x =
    // 2.325.
    b.box({0.f, y, 6.5f}, {4.5f + w, 0.02f, w}, c);
    b.box({0.f, y, -6.5f}, {4.5f + w, 0.02f, w}, c);
}
void bay(Mesh& m) { bayWith(m, Color(1.f, 0.85f, 0.1f, 1.f)); }
void bayDone(Mesh& m) { bayWith(m, Color(0.2f, 0.9f, 0.3f, 1.f)); }

void cylinder(Mesh& m) { MeshBuilder(m).cylinder({0.f, -0.5f, 0.f}, 0.5f, 1.f, kWhite, 16); }

void sphere(Mesh& m) {
    constexpr int rings = 8, segments = 16;
    MeshBuilder b(m);
    auto at = [](int ring, int seg) {
        // Ring 0 is the upper pole and the last ring the lower one, where two corners of a patch
        // fall together and one of its triangles has no area.
        const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / rings;
        const float phi = 2.f * std::numbers::pi_v<float> * static_cast<float>(seg) / segments;
        return 0.5f * Vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) b.quad(at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    }
    m.recalculateNormals();
}

struct Entry {
    meshes::Build build;
    std::shared_ptr<Mesh> mesh;
};

std::map<std::string, Entry, std::less<>>& library() {
    // Filled on the first call, so define() also works from another file's static initialiser.
    // std::less<> allows lookups by string_view without building a string.
    static std::map<std::string, Entry, std::less<>> table = [] {
        std::map<std::string, Entry, std::less<>> t;
        t["box"] = {unitBox, nullptr};
        t["cube"] = {unitBox, nullptr};
        t["plane"] = {plane, nullptr};
        t["road"] = {road, nullptr};
        t["barrier"] = {barrier, nullptr};
        t["car"] = {car, nullptr};
        t["passenger"] = {passenger, nullptr};
        t["bay"] = {bay, nullptr};
        t["bay_done"] = {bayDone, nullptr};
        t["cylinder"] = {cylinder, nullptr};
        t["sphere"] = {sphere, nullptr};
        return t;
    }();
    return table;
}

}  // namespace

namespace meshes {

bool define(const std::string& name, Build build) {
    if (name.empty() || !build) {
        log::error("meshes: a mesh needs a name and a way to build it");
        return false;
    }
    // Redefining a name drops the cached mesh, and the next find() builds the new one. Holders of
    // the old pointer keep the old mesh.
    library()[name] = {std::move(build), nullptr};
    return true;
}

std::shared_ptr<const Mesh> find(std::string_view name) {
    auto& table = library();
    const auto it = table.find(name);
    if (it == table.end()) {
        static std::set<std::string, std::less<>> warned;
        if (warned.insert(std::string(name)).second) log::warning("meshes: no mesh \"" + std::string(name) + "\"");
        return nullptr;
    }
    if (!it->second.mesh) {
        auto m = std::make_shared<Mesh>();
        m->name = it->first;
        it->second.build(*m);
        // Runs after the build so that the bounds cover what it added. The mesh is cached only
        // afterwards, so a build that throws is tried again on the next request.
        m->changed();
        it->second.mesh = std::move(m);
    }
    return it->second.mesh;
}

// Neither builds the mesh nor warns, unlike find().
bool defined(std::string_view name) { return library().find(name) != library().end(); }

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& [name, entry] : library()) out.push_back(name);
    return out;
}

}  // namespace meshes
}  // namespace eng
