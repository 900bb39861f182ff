/*
 * Turns the box and wheel shapes of a bus into triangle meshes, paints the sticker and flag
 * pictures pixel by pixel, and registers the results by name in the mesh and texture libraries.
 * Driver figures, stickers and flags are registered during static initialization, while a bus's
 * own meshes wait for defineMeshes, which works once per bus number. Geometry and painting use
 * plain data types, so they still build when the library headers are absent; registration then
 * drops out.
 */
#include "common/bus_meshes.h"

#include "common/bus_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#if __has_include("platform/media/mesh.h") && __has_include("platform/media/texture_library.h")
#include "platform/media/mesh.h"
#include "platform/media/texture_library.h"
// Set only when both library headers are found; it guards toMesh, toImage and the registrations.
#define BUS_RENDER_LIBRARIES 1
#else
#define BUS_RENDER_LIBRARIES 0
#endif

namespace bus {
namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

constexpr float kPi = 3.14159265358979f;
constexpr int kWheelSides = 18;

// Appends a quad whose corners go round its face; the winding is put right from its normal.
void quad(MeshData& m, const std::array<Vec3, 4>& p, const std::array<Vec2, 4>& uv, Vec3 n, Color c) {
    // Taken before the corners are added, so that the indices count from this quad's first vertex
    // in a mesh that already holds others.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(p[static_cast<size_t>(i)]);
        m.normals.push_back(n);
        m.uvs.push_back(uv[static_cast<size_t>(i)]);
        m.colors.push_back(c);
    }
    // Clockwise seen from outside in a left-handed frame: the cross product of the first two edges points out.
    const bool outward = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n) > 0.f;
    // Swapping the last two corners of each triangle reverses its winding without moving a vertex,
    // so callers may list corners in either direction round the face.
    const std::array<std::uint32_t, 6> order = outward ? std::array<std::uint32_t, 6>{0, 1, 2, 0, 2, 3}
                                                       : std::array<std::uint32_t, 6>{0, 2, 1, 0, 3, 2};
    for (std::uint32_t i : order) m.indices.push_back(base + i);
}

// Each face gets four vertices of its own, 24 per box, because neighbouring faces need different
// normals at a shared corner.
void box(MeshData& m, const Shape& s) {
    const Vec3 h = s.size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec3& a : axes) {
        for (float sign : {-1.f, 1.f}) {
            const Vec3 n = a * sign;
            // Seen from outside: `up` is the picture's up, `right` its right.
            const Vec3 up = std::abs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            // The top and bottom faces take z as their up, since y would be parallel to the normal
            // and this cross product would be zero.
            const Vec3 right = glm::cross(up, -n);
            // The three vectors lie along the axes, so each dot product picks one half size. A box
            // of 2.5 by 1 by 11 has, on its +x face, hn 1.25, hr 5.5 and hu 0.5.
            const float hn = std::abs(glm::dot(h, n));
            const float hr = std::abs(glm::dot(h, right));
            const float hu = std::abs(glm::dot(h, up));
            const Vec3 c = s.center + n * hn;
            quad(m, {c - right * hr - up * hu, c - right * hr + up * hu, c + right * hr + up * hu, c + right * hr - up * hu},
                 {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)}, n, s.color);
        }
    }
}

// Builds the cylinder in 18 steps of 20 degrees, each adding one flat tread quad and a wedge on
// either face.
void wheel(MeshData& m, const Shape& s) {
    const float r = s.size.y * 0.5f;
    const float hw = s.size.x * 0.5f;
    for (int i = 0; i < kWheelSides; ++i) {
        const float a0 = 2.f * kPi * static_cast<float>(i) / kWheelSides;
        const float a1 = 2.f * kPi * static_cast<float>(i + 1) / kWheelSides;
        const Vec3 d0(0.f, std::cos(a0), std::sin(a0));
        const Vec3 d1(0.f, std::cos(a1), std::sin(a1));
        // The direction halfway between the two edges is the true normal of this flat facet.
        const Vec3 n = glm::normalize(d0 + d1);
        const Vec3 l(-hw, 0, 0), rgt(hw, 0, 0);
        quad(m, {s.center + l + d0 * r, s.center + rgt + d0 * r, s.center + rgt + d1 * r, s.center + l + d1 * r},
             {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}, n, s.color);
        // The two faces as thin wedges from the hub.
        for (float side : {-1.f, 1.f}) {
            const Vec3 face(side * hw, 0, 0);
            const auto base = static_cast<std::uint32_t>(m.positions.size());
            const Vec3 pts[3] = {s.center + face, s.center + face + d0 * r, s.center + face + d1 * r};
            for (const Vec3& p : pts) {
                m.positions.push_back(p);
                m.normals.push_back(Vec3(side, 0, 0));
                // Maps the disc into the unit square, leaving out x: the hub lands on (0.5, 0.5)
                // and a rim point straight above it on (0.5, 1).
                m.uvs.push_back(Vec2(0.5f) + Vec2((p - s.center).z, (p - s.center).y) / (2.f * r));
                m.colors.push_back(s.color);
            }
            // Both faces list their points in the same turning direction, so the cross product
            // points to +x on each; the -x face therefore needs its last two points swapped.
            const bool outward = glm::dot(glm::cross(pts[1] - pts[0], pts[2] - pts[0]), Vec3(side, 0, 0)) > 0.f;
            m.indices.insert(m.indices.end(), {base, outward ? base + 1 : base + 2, outward ? base + 2 : base + 1});
        }
    }
}

// Pixels outside the picture are ignored. Channels are clamped before the cast, as a value beyond
// a byte's range would make it undefined, and the added half rounds to nearest: 0.5 becomes 128.
void put(Picture& p, int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
    for (int i = 0; i < 4; ++i) p.rgba[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(std::clamp(c[i], 0.f, 1.f) * 255.f + 0.5f);
}

Picture blank(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    // All zeros means transparent black, four bytes per pixel.
    p.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    return p;
}

#if BUS_RENDER_LIBRARIES
void toMesh(const MeshData& d, eng::Mesh& m) {
    m.positions = d.positions;
    m.normals = d.normals;
    m.uvs = d.uvs;
    m.colors = d.colors;
    m.indices = d.indices;
    m.changed();
}

void toImage(const Picture& p, eng::textures::Image& img) {
    img.resize(p.width, p.height);
    img.rgba = p.rgba;
}
#endif

}  // namespace

// A seated driver: trousers, shirt, arms on the wheel, head and hair, in the seat's frame.
std::vector<Shape> driverShapes(int k) {
    static const Color shirts[] = {{0.15f, 0.3f, 0.7f, 1}, {0.8f, 0.15f, 0.15f, 1}, {0.15f, 0.55f, 0.25f, 1}, {0.9f, 0.75f, 0.2f, 1}};
    static const Color skins[] = {{0.93f, 0.76f, 0.62f, 1}, {0.55f, 0.38f, 0.26f, 1}, {0.8f, 0.6f, 0.45f, 1}, {0.35f, 0.24f, 0.17f, 1}};
    static const Color hairs[] = {{0.2f, 0.13f, 0.08f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0.75f, 0.6f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    // The bounds match the four rows of each colour table: 7 gives the last figure and -1 the
    // first. Another figure needs a row in all three tables and a higher bound here.
    const size_t i = static_cast<size_t>(std::clamp(k, 0, 3));
    const Color trousers{0.15f, 0.15f, 0.2f, 1};
    // The hair is slightly wider than the head and starts at y 1.05, below the head's top at 1.07,
    // so the two top faces never coincide.
    return {
        {Shape::Kind::Box, {0, 0.05f, 0.2f}, {0.42f, 0.18f, 0.5f}, trousers},
        {Shape::Kind::Box, {0, 0.45f, 0.f}, {0.46f, 0.6f, 0.3f}, shirts[i]},
        {Shape::Kind::Box, {-0.2f, 0.5f, 0.3f}, {0.1f, 0.12f, 0.45f}, shirts[i]},
        {Shape::Kind::Box, {0.2f, 0.5f, 0.3f}, {0.1f, 0.12f, 0.45f}, shirts[i]},
        {Shape::Kind::Box, {0, 0.92f, 0.02f}, {0.26f, 0.3f, 0.26f}, skins[i]},
        {Shape::Kind::Box, {0, 1.09f, 0.f}, {0.28f, 0.08f, 0.28f}, hairs[i]},
    };
}

// All shapes share one mesh, each adding its vertices after the earlier ones; two boxes give 48
// vertices and 72 indices. An empty list gives an empty mesh.
MeshData triangulate(const std::vector<Shape>& shapes) {
    MeshData m;
    for (const Shape& s : shapes) {
        if (s.kind == Shape::Kind::Wheel) {
            wheel(m, s);
        } else {
            box(m, s);
        }
    }
    return m;
}

// Each pattern is a test on u and v, both between 0 and 1, and a pixel that fails it stays
// transparent. Any k outside 0 to 4 draws the default pattern.
Picture stickerPicture(int k) {
    constexpr int w = 128, h = 64;
    Picture p = blank(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps u below 1 (the last column is about 0.996), so the
            // cell numbers computed from it below stay in range.
            const float u = (static_cast<float>(x) + 0.5f) / w;
            const float v = (static_cast<float>(y) + 0.5f) / h;
            Color c(0.f);
            switch (k) {
                case 0: {  // a swoosh: two bands sweeping up towards the front
                    // The red band's middle goes from v 0.75 at u 0 to 0.25 at u 1; the white one
                    // runs 0.2 beyond it.
                    const float curve = 0.75f - 0.5f * u * u;
                    if (std::abs(v - curve) < 0.08f) c = Color(0.95f, 0.1f, 0.1f, 1);
                    else if (std::abs(v - curve - 0.2f) < 0.05f) c = Color(1, 1, 1, 1);
                    break;
                }
                case 1: {  // a row of stars
                    // Finds the middle of the pixel's cell, a quarter of the width: u 0.3 is in
                    // cell 1, whose middle is 0.375.
                    const float cx = (std::floor(u * 4.f) + 0.5f) / 4.f;
                    // The picture is twice as wide as high, so doubling the u distance keeps the
                    // star's proportions.
                    const float dx = (u - cx) * 2.f, dy = v - 0.5f;
                    const float a = std::atan2(dy, dx), r = std::sqrt(dx * dx + dy * dy);
                    // The radius swings between 0.08 and 0.24 five times per turn, which makes the
                    // points. At most 0.12 in u, a star stays inside its cell's half width of
                    // 0.125.
                    const float edge = 0.16f + 0.08f * std::cos(5.f * a);
                    if (r < edge) c = Color(1.f, 0.85f, 0.1f, 1);
                    break;
                }
                case 2: {  // a chequered band
                    if (v > 0.3f && v < 0.7f) {
                        // Column and row numbers are added and their parity picks the colour: u
                        // 0.1, v 0.35 gives 1 + 0, an odd sum, so white.
                        const bool dark = (static_cast<int>(u * 16.f) + static_cast<int>((v - 0.3f) * 10.f)) % 2 == 0;
                        c = dark ? Color(0.05f, 0.05f, 0.05f, 1) : Color(1, 1, 1, 1);
                    }
                    break;
                }
                case 3: {  // flames licking back from the front
                    // The wave fades out as u nears 1, where the edge settles at 0.35 plus the 0.3
                    // added in the test.
                    const float tongue = 0.35f + 0.25f * std::sin(u * 18.f) * (1.f - u);
                    if (v < tongue + 0.3f * u) c = Color(1.f, 0.25f + 0.6f * v, 0.05f, 1);
                    break;
                }
                case 4: {  // dots growing towards the rear
                    const float cx = (std::floor(u * 8.f) + 0.5f) / 8.f;
                    const float dx = (u - cx) * 4.f, dy = v - 0.5f;
                    // Compares squared distances, so no root is needed. The limit shrinks from
                    // 0.06 near u 0 to 0.01 near u 1, a radius of about 0.245 down to 0.1.
                    if (dx * dx + dy * dy < (0.05f + 0.25f * (1.f - u)) * 0.2f) c = Color(0.2f, 0.8f, 1.f, 1);
                    break;
                }
                default: {  // a lightning bolt
                    // The factor changes sign with every half wave, as the sine does, so their
                    // product is never positive: the line swings between 0.5 and 0.2, with sharp
                    // turns at 0.5.
                    const float zig = 0.5f + 0.3f * std::sin(u * 12.f) * ((static_cast<int>(u * 12.f / kPi) % 2) ? 1.f : -1.f);
                    if (std::abs(v - zig) < 0.07f) c = Color(1.f, 0.95f, 0.2f, 1);
                    break;
                }
            }
            put(p, x, y, c);
        }
    }
    return p;
}

// Lays the flags side by side in one strip, 64 pixels each, so flag 2 starts at x 128.
Picture flagsPicture() {
    // Stripes that run from top to bottom, so that the flag's vertical texture offset never cuts one.
    static const std::array<std::array<Color, 3>, BusModel::kFlags> flags = {{
        {{{0.0f, 0.35f, 0.8f, 1}, {1, 1, 1, 1}, {0.85f, 0.1f, 0.1f, 1}}},
        {{{0.1f, 0.55f, 0.2f, 1}, {1, 1, 1, 1}, {0.95f, 0.5f, 0.1f, 1}}},
        {{{0.05f, 0.05f, 0.05f, 1}, {0.95f, 0.8f, 0.1f, 1}, {0.85f, 0.1f, 0.1f, 1}}},
        {{{0.85f, 0.1f, 0.1f, 1}, {1, 1, 1, 1}, {0.85f, 0.1f, 0.1f, 1}}},
        {{{0.1f, 0.3f, 0.65f, 1}, {0.95f, 0.8f, 0.1f, 1}, {0.1f, 0.3f, 0.65f, 1}}},
        {{{0.45f, 0.1f, 0.5f, 1}, {0.2f, 0.7f, 0.7f, 1}, {0.95f, 0.95f, 0.95f, 1}}},
    }};
    constexpr int each = 64, h = 40;
    Picture p = blank(each * BusModel::kFlags, h);
    for (int f = 0; f < BusModel::kFlags; ++f) {
        for (int x = 0; x < each; ++x) {
            // Integer division splits the 64 columns into stripes of 22, 21 and 21.
            const Color c = flags[static_cast<size_t>(f)][static_cast<size_t>(std::min(2, x * 3 / each))];
            for (int y = 0; y < h; ++y) put(p, f * each + x, y, c);
        }
    }
    return p;
}

#if BUS_RENDER_LIBRARIES
namespace {

// The driver figures and the sticker and flag pictures do not depend on a design: they are in the libraries from
// the start, so that scenes may name them before any bus has been built.
const bool kSharedDefined = [] {
    // This runs during static initialization, so the name functions called here must not rely on
    // globals of other source files that may not be set up yet.
    for (int k = 0; k < BusModel::kDrivers; ++k) {
        // k is captured by value, so the callback stays valid after the loop has ended.
        eng::meshes::define(BusModel::driverMesh(k), [k](eng::Mesh& m) { toMesh(triangulate(driverShapes(k)), m); });
    }
    for (int k = 0; k < BusModel::kStickers; ++k) {
        eng::textures::define(BusModel::stickerTexture(k), [k](eng::textures::Image& img) { toImage(stickerPicture(k), img); });
    }
    eng::textures::define(BusModel::kFlagsTexture, [](eng::textures::Image& img) { toImage(flagsPicture(), img); });
    return true;
}();

}  // namespace
#endif

void defineMeshes(int n, const Design& d) {
#if BUS_RENDER_LIBRARIES
    static std::set<int> defined;
    // Only the number is remembered: a later call with the same n returns here, even if its design
    // differs.
    if (!defined.insert(n).second) return;
    const Geometry g = build(d);
    const std::pair<Slot, const char*> slots[] = {{Slot::Body, "body"}, {Slot::Window, "window"}, {Slot::Sticker, "sticker"},
                                                  {Slot::Flag, "flag"}, {Slot::Fixed, "fixed"}};
    for (const auto& [slot, name] : slots) {
        // Triangulated now and copied into the callback, so neither `d` nor `g` has to outlive
        // this call.
        const MeshData data = triangulate(g.of(slot));
        eng::meshes::define(BusModel::meshName(n, name), [data](eng::Mesh& m) { toMesh(data, m); });
    }
    // The pole gets a mesh name of its own because it is hidden along with the flag while the
    // fixed parts stay visible.
    const MeshData pole = triangulate(g.pole);
    eng::meshes::define(BusModel::meshName(n, "pole"), [pole](eng::Mesh& m) { toMesh(pole, m); });
#else
    (void)n;
    (void)d;
#endif
}

}  // namespace bus
