// Builds the packed environment files of the mission scenes from the scenery
// descriptions in content/scenery/ (written by tools/make_mission_scenes.py):
//
//   make_env_packs CONTENT_DIR OUT_DIR
//
// writes OUT_DIR/cityenvload and OUT_DIR/offroadenvload. Every mesh, material
// and texture is made here: roads with lane markings, kerbs and pavements,
// crossings, buildings with window rows, street lights, trees and shelters in
// the city; terrain, a dirt road, rocks, trees, a tunnel, fences, water, park
// patches and far hills off-road, the nine off-road materials in a normal and
// a snow texture set.
#include "platform/media/packed_assets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using eng::pack::EntryKind;
using eng::pack::MaterialData;
using eng::pack::MeshData;
using eng::pack::TextureData;
using json = nlohmann::json;

constexpr float kPi = 3.14159265f;
// How far out from the road's edge a level ends, m: the city's blocks, the off-road fence.
constexpr float kCityEdge = 19.f;
constexpr float kOffroadEdge = 26.f;

// ---- small helpers ----

float hash(int x, int y, int seed) {
    // Unsigned multiplication wraps by definition, so large or negative inputs are fine, and the
    // same three numbers give the same result on each run.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits over 65535 give 0 to 1 with both ends possible. A caller that scales the
    // result to an index has to expect the top value: times 5 can be 5, which is why such places
    // take % 5.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.f;
}

// Hashes the four whole-number corners around the point and blends between them. The weight t * t
// * (3 - 2 * t) is flat at 0 and 1, so neighbouring cells join without a crease; at t = 0.25 it is
// 0.156. The result stays within 0 to 1, like the corners.
float smoothNoise(float x, float y, int seed) {
    // floor, not a plain cast, which rounds towards zero: x = -0.25 belongs to cell -1 with
    // fraction 0.75, where a cast would give cell 0 and a fraction of -0.25.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = hash(xi, yi, seed), b = hash(xi + 1, yi, seed), c = hash(xi, yi + 1, seed),
                d = hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

struct Tex {
    TextureData t;
    Tex(const std::string& name, int w, int h) {
        t.name = name;
        t.width = w;
        t.height = h;
        t.rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    }
    // x and y must lie inside the picture, as nothing checks them. Colours are clamped first
    // because converting a float outside a byte's range is undefined; the fraction is cut, so 0.5
    // is stored as 127. The fourth byte keeps the 255 from the constructor, which makes the
    // picture opaque.
    void set(int x, int y, float r, float g, float b) {
        const std::size_t i = static_cast<std::size_t>((y * t.width + x) * 4);
        t.rgba[i] = static_cast<std::uint8_t>(std::clamp(r, 0.f, 1.f) * 255.f);
        t.rgba[i + 1] = static_cast<std::uint8_t>(std::clamp(g, 0.f, 1.f) * 255.f);
        t.rgba[i + 2] = static_cast<std::uint8_t>(std::clamp(b, 0.f, 1.f) * 255.f);
    }
};

// A texture filled by `f(u, v, noise)` per pixel, u and v in 0..1.
template <class F>
TextureData makeTexture(const std::string& name, int w, int h, int seed, F f) {
    Tex tex(name, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            // Soft patches six pixels across make 60 percent and per-pixel grain 40 percent. The
            // weights add up to 1, so n stays in 0 to 1 and f can scale it directly.
            const float n = 0.6f * smoothNoise(static_cast<float>(x) / 6.f, static_cast<float>(y) / 6.f, seed) +
                            0.4f * hash(x, y, seed + 1);
            const Vec3 c = f(u, v, n);
            tex.set(x, y, c.x, c.y, c.z);
        }
    }
    return tex.t;
}

// Appends a quad; corners clockwise seen from the side its face shows.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud, Color col = Color(1.f)) {
    Vec3 n = glm::cross(b - a, c - a);
    const float l = glm::length(n);
    // Where b and c coincide, as at the tip of a cone, the cross product is zero; dividing by its
    // length would put NaN into the mesh, so up is used instead.
    n = l > 0.f ? n / l : Vec3(0, 1, 0);
    // Taken before the corners are appended: the indices below count from the first of them.
    // Vertices are not shared between quads, so each face keeps its own flat normal.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const auto& [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}, std::pair{d, ud}}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        m.colors.push_back(col);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A box with texture coordinates in metres / `tile` on every face (windows keep their size on any building).
void box(MeshData& m, Vec3 c, Vec3 s, float tile = 0.f, Color col = Color(1.f), bool top = true) {
    // c is the middle of the box, not its foot, and s the full size, so a box standing on the
    // ground has c.y = s.y / 2. There is no bottom face.
    const Vec3 h = s * 0.5f;
    auto p = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
    // With tile 3 a face 12 m wide repeats the texture four times. Without a tile each side shows
    // the texture once, stretched to fit.
    auto uv = [&](float w, float hh) { return tile > 0.f ? Vec2(w / tile, hh / tile) : Vec2(1.f, 1.f); };
    const Vec2 sx = uv(s.z, s.y), sz = uv(s.x, s.y), sy = uv(s.x, s.z);
    quad(m, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), {0, 0}, {0, sx.y}, {sx.x, sx.y}, {sx.x, 0}, col);
    quad(m, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), {0, 0}, {0, sx.y}, {sx.x, sx.y}, {sx.x, 0}, col);
    // One texture point for all four corners gives the top a plain colour; at (0, 0) the facade
    // texture has wall, so no windows lie on a roof.
    if (top) quad(m, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), {0, 0}, {0, 0}, {0, 0}, {0, 0}, col);
    quad(m, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), {0, 0}, {0, sz.y}, {sz.x, sz.y}, {sz.x, 0}, col);
    quad(m, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), {0, 0}, {0, sz.y}, {sz.x, sz.y}, {sz.x, 0}, col);
    (void)sy;
}

// A cone or cylinder along +y with `sides` faces; radius r0 at the base, r1 at the top.
void frustum(MeshData& m, Vec3 base, float r0, float r1, float height, int sides, Color col = Color(1.f)) {
    // Builds the sides alone; both ends stay open. With r1 = 0 the top edge shrinks to a point and
    // the shape is a cone.
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        const Vec3 up(0, height, 0);
        const float u0 = static_cast<float>(i) / static_cast<float>(sides);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        quad(m, base + d1 * r0, base + d1 * r1 + up, base + d0 * r1 + up, base + d0 * r0, {u1, 0}, {u1, 1}, {u0, 1},
             {u0, 0}, col);
    }
}

// ---- the road's centre line ----

struct Line {
    std::vector<Vec2> pts;  // x, z
    // Distance from the first point to each point along the line: for (0, 0), (3, 4), (3, 14) it
    // is 0, 5, 15. The last entry is the road's length.
    std::vector<float> cum;

    explicit Line(const json& j) {
        for (const auto& p : j) pts.emplace_back(p[0].get<float>(), p[1].get<float>());
        cum.push_back(0.f);
        for (std::size_t i = 1; i < pts.size(); ++i) cum.push_back(cum.back() + glm::length(pts[i] - pts[i - 1]));
    }
    // Unit direction at point i (the mean of its segments).
    Vec2 dir(std::size_t i) const {
        // Averaging the unit directions, not the raw segments, keeps a long segment from
        // outweighing a short one. The first and last points have one segment to go by, and a line
        // that doubles straight back sums to zero and gets +z.
        Vec2 d(0.f);
        if (i > 0) d += glm::normalize(pts[i] - pts[i - 1]);
        if (i + 1 < pts.size()) d += glm::normalize(pts[i + 1] - pts[i]);
        return glm::length(d) > 0 ? glm::normalize(d) : Vec2(0, 1);
    }
    // Turns forward a quarter to the right as seen from above: +z (0, 1) gives +x (1, 0). The
    // length is kept, so a unit vector stays one.
    static Vec2 right(Vec2 f) { return Vec2(f.y, -f.x); }
    // Finds the nearest point of each segment, held between the segment's ends by the clamped t,
    // and keeps the smallest distance. With fewer than two points there is no segment and the
    // answer is 1e9.
    float distance(Vec2 q) const {
        float best = 1e9f;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec2 a = pts[i], b = pts[i + 1], ab = b - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
            best = std::min(best, glm::length(q - (a + ab * t)));
        }
        return best;
    }
    // Position and forward direction at arc length d.
    std::pair<Vec2, Vec2> at(float d) const {
        // Distances past the end fall to the last segment, where the clamped t stops at the final
        // point; a negative d gives the first point. The direction is the segment's own, so it
        // jumps at a corner, unlike the averaged dir().
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            if (d <= cum[i + 1] || i + 2 == pts.size()) {
                const float seg = std::max(1e-4f, cum[i + 1] - cum[i]);
                const float t = std::clamp((d - cum[i]) / seg, 0.f, 1.f);
                return {pts[i] + (pts[i + 1] - pts[i]) * t, glm::normalize(pts[i + 1] - pts[i])};
            }
        }
        return {pts.front(), Vec2(0, 1)};
    }
};

// A strip along the line from `inner` to `outer` metres right of it (negative: left), at height y; v runs
// along the line in units of `vMetres`, u across from 0 to 1.
void ribbon(MeshData& m, const Line& line, float inner, float outer, float y, float vMetres, float y2 = -1.f) {
    // y belongs to the inner edge and y2 to the outer one; a negative y2 stands for a level strip,
    // so an outer edge below zero cannot be asked for.
    if (y2 < 0.f) y2 = y;
    for (std::size_t i = 0; i + 1 < line.pts.size(); ++i) {
        const Vec2 r0 = Line::right(line.dir(i)), r1 = Line::right(line.dir(i + 1));
        const Vec2 p0 = line.pts[i], p1 = line.pts[i + 1];
        const float v0 = line.cum[i] / vMetres, v1 = line.cum[i + 1] / vMetres;
        auto P = [](Vec2 p, float yy) { return Vec3(p.x, yy, p.y); };
        // For the left kerb of an 8 m road inner is -4 and outer -4.3: sorted, lo is -4.3 and hi
        // -4, and the heights are swapped along with them. Unsorted, the left strips would face
        // down.
        const float lo = std::min(inner, outer), hi = std::max(inner, outer);
        const float ylo = inner < outer ? y : y2, yhi = inner < outer ? y2 : y;
        // Left edge first so that the face points up.
        quad(m, P(p0 + r0 * lo, ylo), P(p1 + r1 * lo, ylo), P(p1 + r1 * hi, yhi), P(p0 + r0 * hi, yhi), {0, v0},
             {0, v1}, {1, v1}, {1, v0});
    }
}

// A vertical strip at `side` metres right of the line from y0 to y1, facing away from the road when `outward`.
void wallAlong(MeshData& m, const Line& line, float side, float y0, float y1, float vMetres, bool outward) {
    // Here u runs along the line and v once from bottom to top, whatever the height, so a low kerb
    // and a high tunnel wall both show the full texture height.
    for (std::size_t i = 0; i + 1 < line.pts.size(); ++i) {
        const Vec2 a = line.pts[i] + Line::right(line.dir(i)) * side;
        const Vec2 b = line.pts[i + 1] + Line::right(line.dir(i + 1)) * side;
        const float v0 = line.cum[i] / vMetres, v1 = line.cum[i + 1] / vMetres;
        const Vec3 a0(a.x, y0, a.y), a1(a.x, y1, a.y), b0(b.x, y0, b.y), b1(b.x, y1, b.y);
        // Facing +right when (side > 0) == outward.
        if ((side > 0) == outward) {
            quad(m, a0, a1, b1, b0, {v0, 0}, {v0, 1}, {v1, 1}, {v1, 0});
        } else {
            quad(m, b0, b1, a1, a0, {v1, 0}, {v1, 1}, {v0, 1}, {v0, 0});
        }
    }
}

// ---- where a level ends ----
//
// A level is the corridor of `edge` metres either side of its road. Beyond it stands scenery that reads as an
// edge and stops the bus: building blocks in the city, a fence in front of rising hills off-road.

// Points `distance` metres from the line all round it: down its right side, round the far end, back up the left
// side and round the start. Points nearer than that to another part of the road are left out, which cuts the
// ring into runs; each run is a piece of the edge, its points in order, stretched by `overlap` metres at both
// ends so that two runs meeting at an inner corner close the gap between them.
std::vector<std::vector<Vec2>> edgeRuns(const Line& line, float distance, float step, float overlap) {
    // The ring starts beside the line's first point on the right and comes back to the same place,
    // with its last point on its first. Joining and closing the runs further down rests on that
    // order.
    std::vector<Vec2> ring;
    const float len = line.cum.back();
    // Arc points come about as close together as the side points: at 23 m and steps of 2 m the
    // half circle is 72 m long and gets 36 steps.
    const int capSteps = std::max(4, static_cast<int>(kPi * distance / step));
    for (float d = 0.f; d < len; d += step) {
        const auto [p, f] = line.at(d);
        ring.push_back(p + Line::right(f) * distance);
    }
    {
        const auto [p, f] = line.at(len);
        const Vec2 r = Line::right(f);
        // The angle goes from right through straight ahead to left, which joins the right side to
        // the left side without turning back.
        for (int k = 0; k <= capSteps; ++k) {
            const float a = kPi * static_cast<float>(k) / static_cast<float>(capSteps);
            ring.push_back(p + (r * std::cos(a) + f * std::sin(a)) * distance);
        }
    }
    for (float d = len; d > 0.f; d -= step) {
        const auto [p, f] = line.at(d);
        ring.push_back(p - Line::right(f) * distance);
    }
    {
        const auto [p, f] = line.at(0.f);
        const Vec2 r = Line::right(f);
        for (int k = 0; k <= capSteps; ++k) {
            const float a = kPi * static_cast<float>(k) / static_cast<float>(capSteps);
            ring.push_back(p - (r * std::cos(a) + f * std::sin(a)) * distance);
        }
    }
    std::vector<bool> keep(ring.size());
    // Points made from one part of the road can lie near another, as on the inside of a bend. The
    // 0.3 m of slack keeps points that come out a little under the distance through rounding.
    for (std::size_t i = 0; i < ring.size(); ++i) keep[i] = line.distance(ring[i]) > distance - 0.3f;
    std::vector<std::vector<Vec2>> runs;
    std::vector<Vec2> run;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (keep[i]) {
            run.push_back(ring[i]);
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            // A moved-from vector may hold anything, so it is emptied before the next kept point
            // begins a new run.
            run.clear();
        }
    }
    if (!run.empty()) {
        // If the first point was kept, the first run is the continuation of this one, and leaving
        // them apart would cut the edge at the road's start.
        if (!runs.empty() && keep.front()) {
            // The ring closes: its last run goes on into its first.
            run.insert(run.end(), runs.front().begin(), runs.front().end());
            runs.front() = std::move(run);
        } else {
            // No earlier run and both ends kept means that nothing was cut out; repeating the
            // first point closes the ring.
            if (keep.front() && keep.back()) run.push_back(run.front());
            runs.push_back(std::move(run));
        }
    }
    for (auto& r : runs) {
        if (r.size() < 2) continue;
        const bool closed = glm::length(r.front() - r.back()) < 1e-3f;
        if (closed) continue;
        const Vec2 a = glm::normalize(r[0] - r[1]), b = glm::normalize(r.back() - r[r.size() - 2]);
        r.insert(r.begin(), r.front() + a * overlap);
        r.push_back(r.back() + b * overlap);
    }
    std::erase_if(runs, [](const std::vector<Vec2>& r) { return r.size() < 2; });
    return runs;
}

// A run cut into straight pieces of about `length` metres.
std::vector<std::pair<Vec2, Vec2>> pieces(const std::vector<Vec2>& run, float length) {
    std::vector<std::pair<Vec2, Vec2>> out;
    Vec2 from = run.front();
    float along = 0.f;
    for (std::size_t i = 1; i < run.size(); ++i) {
        along += glm::length(run[i] - run[i - 1]);
        // Cuts fall on existing points, at the first one that reaches the length: points 2 m apart
        // and a length of 9 give pieces of 10 m. The last point closes whatever is left, so the
        // final piece may be shorter.
        if (along >= length || i + 1 == run.size()) {
            // Very short remainders are dropped, as callers normalise b - a and a zero length has
            // no direction.
            if (glm::length(run[i] - from) > 0.5f) out.emplace_back(from, run[i]);
            from = run[i];
            along = 0.f;
        }
    }
    return out;
}

// Of the two sides of the piece from a to b, the unit normal of the one away from the road.
Vec2 awayFromRoad(const Line& line, Vec2 a, Vec2 b) {
    const Vec2 n = Line::right(glm::normalize(b - a));
    // Compares the road's distance one metre to either side of the middle. a and b must differ;
    // when both sides are equally far, the right one is taken.
    const Vec2 mid = (a + b) * 0.5f;
    return line.distance(mid + n) >= line.distance(mid - n) ? n : -n;
}

// A vertical quad over the ground line from p to q, between heights y0 and y1 at each end, showing towards `facing`.
void wallFacing(MeshData& m, Vec2 p, Vec2 q, Vec2 y0, Vec2 y1, Vec2 facing, float tile, Color col = Color(1.f)) {
    // Each height belongs to one end (x to p, y to q), so the heights change places with the
    // points. Exchanging the ends is what turns the face round.
    if (glm::dot(Line::right(q - p), facing) < 0.f) {
        std::swap(p, q);
        std::swap(y0.x, y0.y);
        std::swap(y1.x, y1.y);
    }
    // Along the wall u starts at 0, while v is the height itself over tile, so storeys line up
    // between blocks of different height.
    const float len = glm::length(q - p) / tile;
    quad(m, Vec3(p.x, y0.x, p.y), Vec3(p.x, y1.x, p.y), Vec3(q.x, y1.y, q.y), Vec3(q.x, y0.y, q.y), {0, y0.x / tile},
         {0, y1.x / tile}, {len, y1.y / tile}, {len, y0.y / tile}, col);
}

// Triangles for a mesh collider, written as its component.
struct Solid {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    void quadAt(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const int base = static_cast<int>(vertices.size());
        for (const Vec3& v : {a, b, c, d}) vertices.push_back(v);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
    }
    // A wall over the ground line from p to q, from y0 to y1.
    void wall(Vec2 p, Vec2 q, float y0, float y1) {
        quadAt(Vec3(p.x, y0, p.y), Vec3(p.x, y1, p.y), Vec3(q.x, y1, q.y), Vec3(q.x, y0, q.y));
    }
    json component() const {
        // Rounds to centimetres as a double. A float widened to double would be written with its
        // tail, 1.23 as 1.2300000190734863, and swell the text.
        auto r = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
        json v = json::array();
        for (const Vec3& p : vertices) v.push_back({r(p.x), r(p.y), r(p.z)});
        return {{"type", "MeshCollider"}, {"vertices", std::move(v)}, {"indices", indices}};
    }
};

// A block standing on the ground with its front on the line from a to b and its back `depth` metres along n.
void block(MeshData& m, Solid* solid, Vec2 a, Vec2 b, Vec2 n, float depth, float height, float tile, float solidTop) {
    // The corners run a, b, c, d round the footprint. n has to be a unit vector at right angles to
    // the front, since it gives both the depth and the side the walls face.
    const Vec2 c = b + n * depth, d = a + n * depth, along = glm::normalize(b - a);
    const Vec2 y0(0.f), y1(height);
    wallFacing(m, a, b, y0, y1, -n, tile);
    wallFacing(m, d, c, y0, y1, n, tile);
    wallFacing(m, a, d, y0, y1, -along, tile);
    wallFacing(m, b, c, y0, y1, along, tile);
    Vec3 A(a.x, height, a.y), B(b.x, height, b.y), C(c.x, height, c.y), D(d.x, height, d.y);
    // Whether a, b, c, d is clockwise from above depends on which side the block lies; exchanging
    // B and D reverses it and makes the roof face up.
    if (glm::cross(B - A, C - A).y < 0.f) std::swap(B, D);
    quad(m, A, B, C, D, {0, 0}, {0, 0}, {0, 0}, {0, 0}, Color(0.55f, 0.55f, 0.58f, 1.f));
    if (solid) {
        // The walls reach 1 m under the ground and stop at solidTop: a 17 m block with a solidTop
        // of 12 is solid up to 12 m. A null solid leaves a block that is drawn but has no
        // collider.
        const float top = std::min(height, solidTop);
        solid->wall(a, b, -1.f, top);
        solid->wall(b, c, -1.f, top);
        solid->wall(c, d, -1.f, top);
        solid->wall(d, a, -1.f, top);
    }
}

// ---- the pack being built ----

struct Pack {
    eng::pack::PackWriter writer;
    // Collects the textures, materials and meshes added through the methods below, and build()
    // stores it with the template. An entry given straight to the writer would be missing from
    // this list.
    std::vector<eng::pack::TemplateData::Use> uses;
    std::map<std::string, bool> materials;

    void texture(TextureData t) {
        // The name is copied before the move, which may leave t.name empty.
        uses.push_back({EntryKind::Texture, t.name});
        writer.add(std::move(t));
    }
    void material(const std::string& name, Color c, const std::string& tex) {
        uses.push_back({EntryKind::Material, name});
        materials[name] = true;
        writer.add(MaterialData{name, c, tex});
    }
    // Adds the mesh and returns its name.
    std::string mesh(MeshData m, const std::string& material) {
        m.material = material;
        const std::string name = m.name;
        uses.push_back({EntryKind::Mesh, name});
        writer.add(std::move(m));
        return name;
    }
};

constexpr int kPolesLayer = 7;

json renderer(const std::string& mesh, const std::string& material) {
    return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"materials", json::array({material})}};
}

json object(const std::string& name, Vec3 pos, float headingDeg, json components = json::array()) {
    json o = {{"name", name}, {"static", true}, {"position", {pos.x, pos.y, pos.z}}, {"rotation", {0, headingDeg, 0}}};
    if (!components.empty()) o["components"] = std::move(components);
    return o;
}

MeshData named(const std::string& name) {
    MeshData m;
    m.name = name;
    return m;
}

// ---- city ----

void cityTextures(Pack& p) {
    // The road's strip spreads u over its width and repeats v every 12 m. Four dashes per repeat
    // make a 3 m rhythm, 1.65 m of it painted; the edge lines lie 4 to 7 percent in from either
    // side.
    p.texture(makeTexture("city/asphalt", 64, 256, 1, [](float u, float v, float n) {
        float g = 0.22f + 0.08f * n;
        Vec3 c(g, g, g * 1.05f);
        const bool edge = (u > 0.04f && u < 0.07f) || (u > 0.93f && u < 0.96f);
        const bool centre = u > 0.485f && u < 0.515f && std::fmod(v * 4.f, 1.f) < 0.55f;
        if (edge || centre) c = Vec3(0.92f, 0.92f, 0.85f);
        return c;
    }));
    p.texture(makeTexture("city/paving", 64, 64, 2, [](float u, float v, float n) {
        const bool joint = std::fmod(u * 4.f, 1.f) < 0.06f || std::fmod(v * 4.f, 1.f) < 0.06f;
        const float g = joint ? 0.45f : 0.68f + 0.1f * n;
        return Vec3(g, g * 0.97f, g * 0.92f);
    }));
    p.texture(makeTexture("city/kerb", 32, 32, 3, [](float, float v, float n) {
        const float g = std::fmod(v * 2.f, 1.f) < 0.05f ? 0.4f : 0.75f + 0.1f * n;
        return Vec3(g, g, g);
    }));
    p.texture(makeTexture("city/zebra", 64, 64, 4, [](float u, float, float n) {
        return std::fmod(u * 6.f, 1.f) < 0.5f ? Vec3(0.95f, 0.95f, 0.92f) : Vec3(0.22f + 0.05f * n);
    }));
    // Facade: one storey of 3 m and a window bay of 3 m per repeat; tinted by each material's colour.
    p.texture(makeTexture("city/facade", 64, 64, 5, [](float u, float v, float n) {
        // On the 3 m repeat the window is 1.8 m wide and runs from 0.75 m to 2.4 m above the
        // floor. Keeping it off the borders leaves wall all round, also at the (0, 0) that roofs
        // use.
        const bool window = u > 0.2f && u < 0.8f && v > 0.25f && v < 0.8f;
        if (window) {
            const float glass = 0.25f + 0.25f * v + 0.05f * n;
            return Vec3(glass * 0.8f, glass * 0.9f, glass * 1.2f);
        }
        return Vec3(0.85f + 0.1f * n);
    }));
    p.texture(makeTexture("city/leaves", 32, 32, 6, [](float, float, float n) {
        return Vec3(0.15f + 0.15f * n, 0.45f + 0.25f * n, 0.12f + 0.1f * n);
    }));
    p.texture(makeTexture("city/metal", 16, 16, 7, [](float, float, float n) { return Vec3(0.55f + 0.1f * n); }));
}

// Builds one level as a tree of children in the level's own coordinates; its offset goes on the
// root object at the very end, so nothing before that may add it. Meshes made here carry the level
// number in their names, while crossings, lights, trees and shelters refer to the meshes that
// cityShared put in once.
json cityLevel(Pack& p, const json& lv) {
    const int level = lv["level"].get<int>();
    const std::string pre = "city/L" + std::to_string(level) + "/";
    const float width = lv["width"].get<float>();
    const Line line(lv["road"]);
    const float hw = width / 2.f;
    json children = json::array();

    MeshData road = named(pre + "road");
    // The flat layers are kept apart in height so that they do not flicker through each other:
    // ground at -0.03, road at 0.02, crossings at 0.03, kerb and pavement at 0.15.
    ribbon(road, line, -hw, hw, 0.02f, 12.f);
    children.push_back(object("Road", Vec3(0.f), 0.f, json::array({renderer(p.mesh(road, "city/Road"), "city/Road")})));

    MeshData kerb = named(pre + "kerb");
    for (float s : {-1.f, 1.f}) {
        ribbon(kerb, line, s * hw, s * (hw + 0.3f), 0.15f, 2.f);
        wallAlong(kerb, line, s * hw, 0.f, 0.15f, 2.f, false);
    }
    children.push_back(object("Kerbs", Vec3(0.f), 0.f, json::array({renderer(p.mesh(kerb, "city/Kerb"), "city/Kerb")})));

    MeshData pave = named(pre + "pavement");
    for (float s : {-1.f, 1.f}) ribbon(pave, line, s * (hw + 0.3f), s * (hw + 3.8f), 0.15f, 4.f);
    children.push_back(
        object("Pavements", Vec3(0.f), 0.f, json::array({renderer(p.mesh(pave, "city/Pavement"), "city/Pavement")})));

    // Crossings in the middle of every long straight.
    int k = 0;
    for (const auto& st : lv["straights"]) {
        const float a = st[0].get<float>(), b = st[1].get<float>();
        if (b - a < 50.f) continue;
        const auto [pos, f] = line.at((a + b) / 2.f);
        // Heading in degrees from +z towards +x: a road running along +x has f = (1, 0) and gives
        // 90.
        const float h = std::atan2(f.x, f.y) * 180.f / kPi;
        children.push_back(object("Crossing" + std::to_string(k++), Vec3(pos.x, 0.03f, pos.y), h,
                                  json::array({renderer("city/crossing", "city/Crossing")})));
    }

    // Buildings from the description: footprint, height and colour vary; windows come with the facade.
    int n = 0;
    for (const auto& s : lv["solids"]) {
        // A solid lists x, z, heading, width, height and depth; the off-road rocks use the same
        // order.
        const float x = s[0].get<float>(), z = s[1].get<float>(), h = s[2].get<float>();
        const float w = s[3].get<float>(), ht = s[4].get<float>(), d = s[5].get<float>();
        // Varied footprints inside the collider's box: a podium and a tower on some.
        MeshData b = named(pre + "b" + std::to_string(n));
        // Three variants, chosen from level and number so that a rebuild gives the same city. A
        // hash of exactly 1 gives 3, which falls into the last branch.
        const int variant = static_cast<int>(hash(level, n, 11) * 3.f);
        if (variant == 0) {
            box(b, Vec3(0, ht / 2, 0), Vec3(w, ht, d), 3.f);
        } else if (variant == 1) {
            box(b, Vec3(0, ht * 0.3f, 0), Vec3(w, ht * 0.6f, d), 3.f);
            box(b, Vec3(0, ht * 0.8f, 0), Vec3(w * 0.7f, ht * 0.4f, d * 0.7f), 3.f);
        } else {
            // A full-height slab over the rear 70 percent of the depth, with a lower wing in the
            // front 30 percent. Both stay inside the collider's box.
            box(b, Vec3(0, ht / 2, -d * 0.15f), Vec3(w, ht, d * 0.7f), 3.f);
            box(b, Vec3(w * 0.2f, ht * 0.35f, d * 0.35f), Vec3(w * 0.6f, ht * 0.7f, d * 0.3f), 3.f);
        }
        const std::string mat = "city/Facade" + std::to_string(static_cast<int>(hash(level, n, 12) * 5.f) % 5);
        // One box for the whole building, whichever variant is drawn. The building's origin is at
        // its foot, hence the centre at half the height.
        json comps = json::array({json{{"type", "BoxCollider"}, {"size", {w, ht, d}}, {"center", {0, ht / 2, 0}}},
                                  renderer(p.mesh(b, mat), mat)});
        json o = object("Building" + std::to_string(n), Vec3(x, 0, z), h, comps);
        o["tag"] = "Environment";
        children.push_back(std::move(o));
        ++n;
    }

    // The level's edge: a row of solid blocks where the corridor ends, a taller skyline behind it (under the
    // flying sections' height), and paving out to both.
    {
        const float edge = hw + kCityEdge;
        // One mesh per facade material instead of one per block, so the edge adds at most five
        // drawn objects to a level, however many blocks it has.
        std::vector<MeshData> rows;
        for (int i = 0; i < 5; ++i) rows.push_back(named(pre + "edge" + std::to_string(i)));
        Solid solid;
        int e = 0;
        for (const auto& run : edgeRuns(line, edge, 2.f, 4.f)) {
            for (const auto& [a, b] : pieces(run, 9.f)) {
                const float ht = 8.f + 9.f * hash(level, e, 51);
                block(rows[static_cast<std::size_t>(hash(level, e, 52) * 5.f) % 5], &solid, a, b,
                      awayFromRoad(line, a, b), 16.f, ht, 3.f, 12.f);
                ++e;
            }
        }
        // The second row starts 40 m farther out and passes no Solid: the first row already closes
        // the corridor, so this one is drawn without a collider.
        for (const auto& run : edgeRuns(line, edge + 40.f, 4.f, 0.f)) {
            for (const auto& [a, b] : pieces(run, 14.f)) {
                const float ht = 15.f + 7.f * hash(level, e, 53);
                block(rows[static_cast<std::size_t>(hash(level, e, 54) * 5.f) % 5], nullptr, a, b,
                      awayFromRoad(line, a, b), 14.f, ht, 3.f, 0.f);
                ++e;
            }
        }
        for (int i = 0; i < 5; ++i) {
            const std::string mat = "city/Facade" + std::to_string(i);
            if (rows[static_cast<std::size_t>(i)].indices.empty()) continue;
            children.push_back(
                object("Edge" + std::to_string(i), Vec3(0.f), 0.f,
                       json::array({renderer(p.mesh(std::move(rows[static_cast<std::size_t>(i)]), mat), mat)})));
        }
        json edgeObject = object("EdgeWalls", Vec3(0.f), 0.f, json::array({solid.component()}));
        edgeObject["tag"] = "Environment";
        children.push_back(std::move(edgeObject));
        Vec2 lo(1e9f), hi(-1e9f);
        for (const Vec2& q : line.pts) lo = glm::min(lo, q), hi = glm::max(hi, q);
        // The skyline's backs lie about 54 m beyond the edge (40 m out and 14 m deep), so 80 m
        // leaves paving behind them.
        lo -= Vec2(edge + 80.f), hi += Vec2(edge + 80.f);
        MeshData ground = named(pre + "ground");
        quad(ground, {lo.x, -0.03f, lo.y}, {lo.x, -0.03f, hi.y}, {hi.x, -0.03f, hi.y}, {hi.x, -0.03f, lo.y}, {0, 0},
             {0, (hi.y - lo.y) / 4.f}, {(hi.x - lo.x) / 4.f, (hi.y - lo.y) / 4.f}, {(hi.x - lo.x) / 4.f, 0});
        children.push_back(object("Ground", Vec3(0.f), 0.f,
                                  json::array({renderer(p.mesh(ground, "city/Pavement"), "city/Pavement")})));
    }

    // Street lights and trees along both pavements, clear of the stops.
    std::vector<Vec2> stops;
    for (const auto& s : lv["stops"]) stops.emplace_back(s[0].get<float>(), s[1].get<float>());
    int lights = 0, trees = 0;
    for (float d = 10.f; d < line.cum.back() - 5.f; d += 28.f) {
        const auto [pos, f] = line.at(d);
        const float h = std::atan2(f.x, f.y) * 180.f / kPi;
        for (float side : {-1.f, 1.f}) {
            const Vec2 lamp = pos + Line::right(f) * (side * (hw + 0.8f));
            const Vec2 tree = pos + Line::right(f) * (side * (hw + 2.8f)) + f * 9.f;
            bool nearStop = false;
            // Measured from the lamp, but it leaves out the tree of this side as well.
            for (const Vec2& s : stops) nearStop = nearStop || glm::length(s - lamp) < 12.f;
            if (nearStop) continue;
            // In a bend or where the road comes back, a point beside one part can lie on another.
            // The lamp stands 0.8 m off the edge, so anything under 0.5 m means that a second
            // piece of road is closer.
            if (line.distance(lamp) > hw + 0.5f) {
                json pole =
                    object("Light" + std::to_string(lights++), Vec3(lamp.x, 0.15f, lamp.y),
                           h + (side > 0 ? 0.f : 180.f), json::array({renderer("city/streetlight", "city/Metal")}));
                // The poles' layer: the mission camera draws it only so far, by the device's memory.
                pole["layer"] = kPolesLayer;
                children.push_back(std::move(pole));
            }
            if (line.distance(tree) > hw + 2.f) {
                children.push_back(object("Tree" + std::to_string(trees++), Vec3(tree.x, 0.15f, tree.y), 0.f,
                                          json::array({renderer("city/tree", "city/Tree")})));
            }
        }
    }
    // A shelter beside every pick-up and final stop, on the kerb to the bus's right.
    int shelters = 0;
    for (const auto& s : lv["stops"]) {
        const std::string kind = s[3].get<std::string>();
        if (kind != "pickup" && kind != "final") continue;
        const float h = s[2].get<float>();
        const Vec2 f(std::sin(h * kPi / 180.f), std::cos(h * kPi / 180.f));
        // Counts on the stop's point being on the centre line: 2.6 m beyond the road's edge then
        // falls on the pavement, which runs from 0.3 to 3.8 m. The shelter stands 6 m before the
        // stop.
        const Vec2 at = Vec2(s[0].get<float>(), s[1].get<float>()) + Line::right(f) * (hw + 2.6f) - f * 6.f;
        children.push_back(object("Shelter" + std::to_string(shelters++), Vec3(at.x, 0.15f, at.y), h,
                                  json::array({renderer("city/shelter", "city/Shelter")})));
    }
    const json off = lv["offset"];
    json o = object("Level" + std::to_string(level), Vec3(off[0].get<float>(), 0.f, off[1].get<float>()), 0.f);
    o["children"] = std::move(children);
    return o;
}

// Adds the meshes that all city levels refer to by name, so each is stored once in the pack. The
// names must match those given to renderer() in cityLevel.
void cityShared(Pack& p) {
    MeshData crossing = named("city/crossing");
    quad(crossing, {-5, 0, -2}, {-5, 0, 2}, {5, 0, 2}, {5, 0, -2}, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    p.mesh(crossing, "city/Crossing");
    MeshData lamp = named("city/streetlight");
    frustum(lamp, {0, 0, 0}, 0.12f, 0.08f, 6.f, 8);
    box(lamp, {0, 6.f, -0.8f}, {0.15f, 0.12f, 1.8f});
    box(lamp, {0, 5.9f, -1.6f}, {0.4f, 0.15f, 0.6f}, 0.f, Color(1.f, 0.95f, 0.7f, 1.f));
    p.mesh(lamp, "city/Metal");
    MeshData tree = named("city/tree");
    // The tree has one material, so the trunk gets its brown from vertex colour. It reaches 2.2 m
    // while the crown starts at 1.8 m, so it runs up into the open-ended crown.
    frustum(tree, {0, 0, 0}, 0.25f, 0.18f, 2.2f, 6, Color(0.45f, 0.3f, 0.18f, 1.f));
    frustum(tree, {0, 1.8f, 0}, 1.8f, 1.2f, 1.6f, 8);
    frustum(tree, {0, 3.4f, 0}, 1.2f, 0.f, 2.4f, 8);
    p.mesh(tree, "city/Tree");
    // The back pane stands at +z and the side towards -z stays open, so the object's heading
    // decides where the shelter opens.
    MeshData shelter = named("city/shelter");
    box(shelter, {0, 1.3f, 0.9f}, {4.f, 2.6f, 0.1f}, 0.f, Color(0.75f, 0.85f, 0.95f, 1.f));  // back pane
    box(shelter, {0, 2.65f, 0.2f}, {4.4f, 0.12f, 1.8f}, 0.f, Color(0.3f, 0.45f, 0.7f, 1.f));  // roof
    box(shelter, {-1.95f, 1.3f, 0.2f}, {0.1f, 2.6f, 1.6f});
    box(shelter, {1.95f, 1.3f, 0.2f}, {0.1f, 2.6f, 1.6f});
    box(shelter, {0, 0.45f, 0.6f}, {3.f, 0.1f, 0.45f}, 0.f, Color(0.5f, 0.35f, 0.2f, 1.f));  // bench
    p.mesh(shelter, "city/Metal");
}

// ---- off-road: the nine materials in a normal and a snow set ----

const char* kOffroadMaterials[9] = {"Road", "Terrain", "Trees", "Tunnel", "Rock", "Park", "Outer", "Other", "Fence"};

// Blends towards a bluish white: amount 0 returns c unchanged and 0.75 keeps a quarter of it, so a
// channel of 0.4 against 0.92 becomes 0.79.
Vec3 snowy(Vec3 c, float n, float amount) { return c + (Vec3(0.92f + 0.06f * n, 0.94f + 0.05f * n, 1.f) - c) * amount; }

void offroadTextures(Pack& p) {
    for (int set = 0; set < 2; ++set) {
        // The first pass makes the normal set, the second the snow set with the suffix _snow. The
        // materials made in build() name the normal set; the snow textures go into the pack and
        // its list of uses without a material.
        const float s = set == 1 ? 0.75f : 0.f;
        const std::string suf = set == 1 ? "_snow" : "";
        auto add = [&](const char* what, int size, int seed, auto f) {
            p.texture(makeTexture(std::string("offroad/") + what + suf, size, size, seed + 20 * set,
                                  [&](float u, float v, float n) { return snowy(f(u, v, n), n, s); }));
        };
        add("road", 64, 1, [](float u, float v, float n) {
            const float rut = (std::abs(u - 0.3f) < 0.06f || std::abs(u - 0.7f) < 0.06f) ? 0.85f : 1.f;
            (void)v;
            return Vec3(0.45f, 0.36f, 0.26f) * (0.8f + 0.3f * n) * rut;
        });
        add("terrain", 64, 2, [](float, float, float n) { return Vec3(0.28f + 0.1f * n, 0.45f + 0.15f * n, 0.18f); });
        add("trees", 32, 3, [](float, float, float n) { return Vec3(0.1f + 0.1f * n, 0.32f + 0.2f * n, 0.12f); });
        add("tunnel", 64, 4, [](float u, float v, float n) {
            // Upright joints cut u into four columns; in every second one the cross joints are
            // shifted by half a stone, as in a brick bond.
            const bool joint = std::fmod(u * 4.f, 1.f) < 0.05f || std::fmod(v * 8.f + (std::fmod(u * 4.f, 2.f) < 1.f ? 0.5f : 0.f), 1.f) < 0.05f;
            return joint ? Vec3(0.3f) : Vec3(0.55f + 0.1f * n, 0.52f + 0.1f * n, 0.48f);
        });
        add("rock", 64, 5, [](float, float, float n) { return Vec3(0.42f + 0.2f * n, 0.4f + 0.18f * n, 0.38f + 0.15f * n); });
        add("park", 32, 6, [](float, float, float n) { return Vec3(0.35f + 0.1f * n, 0.6f + 0.1f * n, 0.25f); });
        add("outer", 64, 7, [](float, float v, float n) { return Vec3(0.32f, 0.38f, 0.42f) * (0.8f + 0.2f * n) + Vec3(0.1f * v); });
        add("other", 64, 8, [set](float u, float v, float n) {
            const float ripple = 0.05f * std::sin((u + v) * 40.f);
            return set == 1 ? Vec3(0.8f, 0.88f, 0.95f) : Vec3(0.15f + ripple, 0.35f + ripple + 0.1f * n, 0.55f + 0.1f * n);
        });
        add("fence", 32, 9, [](float u, float v, float n) {
            const bool plank = std::fmod(v * 3.f, 1.f) < 0.7f || std::fmod(u * 2.f, 1.f) < 0.15f;
            return plank ? Vec3(0.5f + 0.1f * n, 0.36f, 0.22f) : Vec3(0.2f);
        });
    }
}

// The off-road ground as heights on a grid, level-local: sample (i, j) at lo + (i * spacingX, j * spacingZ).
// Heights are whole centimetres, so the pack's text carries them exactly.
struct Grid {
    Vec2 lo{0.f};
    int columns = 0, rows = 0;
    float spacingX = 8.f, spacingZ = 8.f;
    // Row after row along x, columns * rows entries; h() and the mesh indices below rely on this
    // order.
    std::vector<float> heights;
    float h(int i, int j) const { return heights[static_cast<std::size_t>(j * columns + i)]; }
    Vec3 point(int i, int j) const {
        return Vec3(lo.x + spacingX * static_cast<float>(i), h(i, j), lo.y + spacingZ * static_cast<float>(j));
    }
    // On the triangles the mesh and the collider are made of.
    float heightAt(Vec2 q) const {
        // Held just short of the last sample, so that i + 1 and j + 1 still exist. Points outside
        // the grid get the height at its border.
        const float u = std::clamp((q.x - lo.x) / spacingX, 0.f, static_cast<float>(columns - 1) - 1e-4f);
        const float v = std::clamp((q.y - lo.y) / spacingZ, 0.f, static_cast<float>(rows - 1) - 1e-4f);
        const int i = static_cast<int>(u), j = static_cast<int>(v);
        const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
        // Each cell is split along the diagonal from (i, j) to (i + 1, j + 1). With heights 0 at
        // (i, j), 2 at (i + 1, j) and 3 at the far corner, fu = 0.5 and fv = 0.25 give 0 + 1 +
        // 0.25 = 1.25. Plain bilinear blending would leave the drawn surface.
        if (fu >= fv) return h(i, j) + (h(i + 1, j) - h(i, j)) * fu + (h(i + 1, j + 1) - h(i + 1, j)) * fv;
        return h(i, j) + (h(i, j + 1) - h(i, j)) * fv + (h(i + 1, j + 1) - h(i, j + 1)) * fu;
    }
};

Grid terrainGrid(const Line& line, float hw, float edge, int level, const json& water) {
    Grid g;
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Vec2& q : line.pts) lo = glm::min(lo, q), hi = glm::max(hi, q);
    lo -= Vec2(edge + 110.f), hi += Vec2(edge + 110.f);
    // The cell count is cut to a whole number and the spacing stretched to fit: 300 m gives 37
    // cells of 8.11 m, so the grid still ends at hi.
    const int nx = std::max(2, static_cast<int>((hi.x - lo.x) / 8.f)),
              nz = std::max(2, static_cast<int>((hi.y - lo.y) / 8.f));
    g.lo = lo;
    g.columns = nx + 1;
    g.rows = nz + 1;
    g.spacingX = (hi.x - lo.x) / static_cast<float>(nx);
    g.spacingZ = (hi.y - lo.y) / static_cast<float>(nz);
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const Vec2 q = lo + Vec2(g.spacingX * static_cast<float>(i), g.spacingZ * static_cast<float>(j));
            const float dist = line.distance(q);
            // Flat up to 14 m from the road's edge, then growing to full height over the next 30
            // m. Squaring makes the start gentle.
            const float away = std::clamp((dist - hw - 14.f) / 30.f, 0.f, 1.f);
            float h = away * away * 14.f * smoothNoise(q.x / 40.f + static_cast<float>(level) * 7.f, q.y / 40.f, 3);
            // Out of the corridor the ground banks up into hills that hide the plain beyond.
            const float out = std::clamp((dist - edge) / 45.f, 0.f, 1.f);
            // A smooth step over the 45 m beyond the edge, rising to between 16 and 32 m; halfway,
            // at 22.5 m, half of that is reached.
            h += out * out * (3.f - 2.f * out) *
                 (16.f + 16.f * smoothNoise(q.x / 55.f, q.y / 55.f + static_cast<float>(level), 5));
            // Pulls the last 50 m down to zero at the grid's border; a sample 25 m from it keeps
            // half its height.
            const float rim = std::min({q.x - lo.x, hi.x - q.x, q.y - lo.y, hi.y - q.y});
            h *= std::clamp(rim / 50.f, 0.f, 1.f);
            // Ponds lie flat.
            for (const auto& w : water) {
                // Turns the offset from the pond's middle into the pond's own axes, along and
                // across its heading. w[3] is the width and w[5] the length, and 6 m more on each
                // side is levelled.
                const float a = w[2].get<float>() * kPi / 180.f;
                const Vec2 d = q - Vec2(w[0].get<float>(), w[1].get<float>());
                const float along = d.x * std::sin(a) + d.y * std::cos(a),
                            across = d.x * std::cos(a) - d.y * std::sin(a);
                if (std::abs(across) < w[3].get<float>() / 2.f + 6.f &&
                    std::abs(along) < w[5].get<float>() / 2.f + 6.f) {
                    h = 0.f;
                }
            }
            // The 2 cm lift puts flat ground just under the park patches at 0.04 and the road and
            // ponds at 0.05. Rounding comes last, after all the shaping, so mesh, collider and
            // fence read the same stored number.
            g.heights.push_back(static_cast<float>(std::round(static_cast<double>(0.02f + h) * 100.0) / 100.0));
        }
    }
    return g;
}

// Builds one off-road level in its own coordinates, again with the offset on the root. The terrain
// grid comes early because the edge fence stands on it and the far hills are placed around it. The
// road, the trees beside it and the tunnel use heights near 0, which works because the grid is
// flat within 14 m of the road.
json offroadLevel(Pack& p, const json& lv) {
    const int level = lv["level"].get<int>();
    const std::string pre = "offroad/L" + std::to_string(level) + "/";
    const float width = lv["width"].get<float>();
    const float hw = width / 2.f;
    const Line line(lv["road"]);
    json children = json::array();
    auto put = [&](const std::string& name, MeshData m, const char* material, Vec3 pos = Vec3(0.f), float h = 0.f) {
        const std::string mat = std::string("offroad/") + material;
        children.push_back(object(name, pos, h, json::array({renderer(p.mesh(std::move(m), mat), mat)})));
    };

    MeshData road = named(pre + "road");
    ribbon(road, line, -hw, hw, 0.05f, 8.f);
    put("Road", std::move(road), "Road");

    // Terrain: flat along the road, rising into hills out of the corridor and back down to the plain at the rim
    // of the grid far out. Its collider takes the very samples its mesh is made of.
    const float edge = hw + kOffroadEdge;
    const Grid grid = terrainGrid(line, hw, edge, level, lv["water"]);
    const int nx = grid.columns - 1, nz = grid.rows - 1;
    MeshData terrain = named(pre + "terrain");
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            // The slope between the neighbours on both sides gives a smooth normal; the clamped
            // indices keep the reads inside the grid at its border.
            const float dx = grid.h(std::min(i + 1, nx), j) - grid.h(std::max(i - 1, 0), j);
            const float dz = grid.h(i, std::min(j + 1, nz)) - grid.h(i, std::max(j - 1, 0));
            terrain.positions.push_back(grid.point(i, j));
            terrain.normals.push_back(
                glm::normalize(Vec3(-dx / (2.f * grid.spacingX), 1.f, -dz / (2.f * grid.spacingZ))));
            terrain.uvs.emplace_back(static_cast<float>(i) / 2.f, static_cast<float>(j) / 2.f);
            terrain.colors.emplace_back(1.f);
        }
    }
    // Each cell split from sample (i, j) to (i + 1, j + 1), as the collider splits it.
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            const auto a = static_cast<std::uint32_t>(j * grid.columns + i), b = a + 1,
                       c = a + static_cast<std::uint32_t>(grid.columns), d = c + 1;
            // Clockwise from above, with a to d as the shared diagonal; heightAt() assumes the
            // same split.
            for (std::uint32_t v : {a, c, d, a, d, b}) terrain.indices.push_back(v);
        }
    }
    put("Terrain", std::move(terrain), "Terrain");
    {
        json heights = json::array();
        for (float h : grid.heights) heights.push_back(std::round(static_cast<double>(h) * 100.0) / 100.0);
        // The collider's samples carry no position, so the object sits at the grid's low corner;
        // the mesh has grid.lo in its vertices and sits at 0.
        json ground = object("Ground", Vec3(grid.lo.x, 0.f, grid.lo.y), 0.f,
                             json::array({json{{"type", "TerrainCollider"},
                                               {"columns", grid.columns},
                                               {"rows", grid.rows},
                                               {"spacingX", grid.spacingX},
                                               {"spacingZ", grid.spacingZ},
                                               {"heights", std::move(heights)}}}));
        ground["tag"] = "Road";
        children.push_back(std::move(ground));
    }
    // The edge: a fence on the ground where the corridor ends, solid higher than it is drawn so that no bus
    // climbs it.
    {
        MeshData fence = named(pre + "edgefence");
        Solid solid;
        for (const auto& run : edgeRuns(line, edge, 3.f, 3.f)) {
            for (std::size_t i = 0; i + 1 < run.size(); ++i) {
                const Vec2 a = run[i], b = run[i + 1];
                const float ya = grid.heightAt(a), yb = grid.heightAt(b);
                const Vec2 facing = awayFromRoad(line, a, b);
                for (float y : {0.35f, 0.8f, 1.25f}) {
                    // A quad shows one side, so each 0.24 m rail is drawn twice, facing out and
                    // in.
                    wallFacing(fence, a, b, Vec2(ya + y - 0.12f, yb + y - 0.12f), Vec2(ya + y + 0.12f, yb + y + 0.12f),
                               facing, 1.f);
                    wallFacing(fence, a, b, Vec2(ya + y - 0.12f, yb + y - 0.12f), Vec2(ya + y + 0.12f, yb + y + 0.12f),
                               -facing, 1.f);
                }
                box(fence, Vec3(a.x, ya + 0.75f, a.y), Vec3(0.18f, 1.6f, 0.18f));
                // From 1 m below the lower end to 3.2 m above the higher one, which leaves no gap
                // under a sloping panel.
                solid.wall(a, b, std::min(ya, yb) - 1.f, std::max(ya, yb) + 3.2f);
            }
        }
        put("EdgeFence", std::move(fence), "Fence");
        json walls = object("EdgeWalls", Vec3(0.f), 0.f, json::array({solid.component()}));
        children.push_back(std::move(walls));
    }

    // Rocks from the description (they keep their colliders).
    int n = 0;
    for (const auto& s : lv["solids"]) {
        const float x = s[0].get<float>(), z = s[1].get<float>(), h = s[2].get<float>();
        const float w = s[3].get<float>(), ht = s[4].get<float>(), d = s[5].get<float>();
        MeshData rock = named(pre + "rock" + std::to_string(n));
        // The lower box fills 80 percent of the height and the upper, shifted one runs from 70 to
        // 100 percent, so they overlap and stay within the collider's box.
        box(rock, Vec3(0, ht * 0.4f, 0), Vec3(w, ht * 0.8f, d), 2.f);
        box(rock, Vec3(w * 0.1f, ht * 0.85f, -d * 0.1f), Vec3(w * 0.7f, ht * 0.3f, d * 0.6f), 2.f);
        const std::string mat = "offroad/Rock";
        json comps = json::array({json{{"type", "BoxCollider"}, {"size", {w, ht, d}}, {"center", {0, ht / 2, 0}}},
                                  renderer(p.mesh(std::move(rock), mat), mat)});
        json o = object("Rock" + std::to_string(n), Vec3(x, 0, z), h, comps);
        o["tag"] = "Environment";
        children.push_back(std::move(o));
        ++n;
    }
    // Trees, fences on every other straight, a tunnel over the longest straight, water, park by the stops.
    int trees = 0;
    for (float d = 6.f; d < line.cum.back(); d += 17.f) {
        const auto [pos, f] = line.at(d);
        for (float side : {-1.f, 1.f}) {
            // Between 7 and 13 m from the road's edge, still inside the 14 m of flat ground, so
            // the tree can stand at height 0.
            const Vec2 t = pos + Line::right(f) * (side * (hw + 7.f + 6.f * hash(trees, level, 31)));
            if (line.distance(t) < hw + 5.f) continue;
            children.push_back(object("Tree" + std::to_string(trees++), Vec3(t.x, 0, t.y), 0.f,
                                      json::array({renderer("offroad/tree", "offroad/Trees")})));
        }
    }
    const auto& straights = lv["straights"];
    // Starts at the first straight, so the list must hold at least one. On equal lengths the
    // earlier one stays.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < straights.size(); ++i) {
        const float len = straights[i][1].get<float>() - straights[i][0].get<float>();
        if (len > straights[longest][1].get<float>() - straights[longest][0].get<float>()) longest = i;
        if (i % 2 == 1 && len > 30.f) {
            MeshData fence = named(pre + "fence" + std::to_string(i));
            // The fence keeps 5 m clear of both ends; with straights over 30 m, more than 20 m
            // remain.
            const float a = straights[i][0].get<float>() + 5.f, b = straights[i][1].get<float>() - 5.f;
            for (float side : {-1.f, 1.f}) {
                for (float d = a; d < b; d += 4.f) {
                    const auto [p0, f0] = line.at(d);
                    // The last panel is cut off at b: from 5 to 43 there are nine panels of 4 m
                    // and one of 2 m.
                    const auto [p1, f1] = line.at(std::min(b, d + 4.f));
                    const Vec2 q0 = p0 + Line::right(f0) * (side * (hw + 1.6f));
                    const Vec2 q1 = p1 + Line::right(f1) * (side * (hw + 1.6f));
                    const Vec3 A(q0.x, 0, q0.y), B(q1.x, 0, q1.y);
                    for (float y : {0.45f, 0.95f}) {
                        quad(fence, A + Vec3(0, y - 0.12f, 0), A + Vec3(0, y + 0.12f, 0), B + Vec3(0, y + 0.12f, 0),
                             B + Vec3(0, y - 0.12f, 0), {0, 0}, {0, 1}, {1, 1}, {1, 0});
                        quad(fence, B + Vec3(0, y - 0.12f, 0), B + Vec3(0, y + 0.12f, 0), A + Vec3(0, y + 0.12f, 0),
                             A + Vec3(0, y - 0.12f, 0), {0, 0}, {0, 1}, {1, 1}, {1, 0});
                    }
                    box(fence, A + Vec3(0, 0.6f, 0), Vec3(0.15f, 1.2f, 0.15f));
                }
            }
            put("Fence" + std::to_string(i), std::move(fence), "Fence");
        }
    }
    {
        const float a = straights[longest][0].get<float>(), b = straights[longest][1].get<float>();
        // At most 28 m long, leaving at least 4 m of straight at either end: a 30 m straight gives
        // half = 11, a 60 m one 14. At 16 m or less there is no tunnel.
        const float mid = (a + b) / 2.f, half = std::min(14.f, (b - a) / 2.f - 4.f);
        if (half > 4.f) {
            MeshData tunnel = named(pre + "tunnel");
            // Made from an empty list, so cum holds a single 0; it is cleared to let pts and cum
            // grow in step.
            Line part(json::array());
            part.cum.clear();
            // The extra centimetre keeps rounding in d from losing the last point.
            for (float d = mid - half; d <= mid + half + 0.01f; d += 2.f) {
                const auto [q, f] = line.at(d);
                part.pts.push_back(q);
                part.cum.push_back(part.pts.size() == 1 ? 0.f : part.cum.back() + glm::length(q - part.pts[part.pts.size() - 2]));
            }
            for (float side : {-1.f, 1.f}) {
                // An inner and an outer shell 1.5 m apart: the inner one faces the road and ends
                // at the roof's underside at 6.5 m, the outer one faces away and goes up to the
                // top at 7.5 m.
                wallAlong(tunnel, part, side * (hw + 1.5f), 0.f, 6.5f, 4.f, false);
                wallAlong(tunnel, part, side * (hw + 3.f), 0.f, 7.5f, 4.f, true);
            }
            ribbon(tunnel, part, -(hw + 3.f), hw + 3.f, 7.5f, 4.f);  // top
            // The roof's underside, seen from the road.
            MeshData under = named(pre + "tunnel_roof");
            ribbon(under, part, -(hw + 1.5f), hw + 1.5f, 6.5f, 4.f);
            // ribbon() faces up. Exchanging two corners of each triangle turns the face down, and
            // the normals have to be negated to match.
            for (std::size_t i = 0; i < under.indices.size(); i += 3) std::swap(under.indices[i + 1], under.indices[i + 2]);
            for (auto& nrm : under.normals) nrm = -nrm;
            // Taken before the vertices are joined, as the underside's indices have to move up by
            // the number already there.
            const auto base = static_cast<std::uint32_t>(tunnel.positions.size());
            tunnel.positions.insert(tunnel.positions.end(), under.positions.begin(), under.positions.end());
            tunnel.normals.insert(tunnel.normals.end(), under.normals.begin(), under.normals.end());
            tunnel.uvs.insert(tunnel.uvs.end(), under.uvs.begin(), under.uvs.end());
            tunnel.colors.insert(tunnel.colors.end(), under.colors.begin(), under.colors.end());
            for (std::uint32_t i : under.indices) tunnel.indices.push_back(base + i);
            put("Tunnel", std::move(tunnel), "Tunnel");
        }
    }
    int w = 0;
    for (const auto& s : lv["water"]) {
        MeshData water = named(pre + "water" + std::to_string(w));
        const float sx = s[3].get<float>() / 2.f, sz = s[5].get<float>() / 2.f;
        quad(water, {-sx, 0.05f, -sz}, {-sx, 0.05f, sz}, {sx, 0.05f, sz}, {sx, 0.05f, -sz}, {0, 0}, {0, 3}, {3, 3}, {3, 0});
        put("Water" + std::to_string(w), std::move(water), "Other", Vec3(s[0].get<float>(), 0.f, s[1].get<float>()),
            s[2].get<float>());
        ++w;
    }
    int parks = 0;
    for (const auto& s : lv["stops"]) {
        const float h = s[2].get<float>();
        const Vec2 f(std::sin(h * kPi / 180.f), std::cos(h * kPi / 180.f));
        const Vec2 at = Vec2(s[0].get<float>(), s[1].get<float>()) + Line::right(f) * (hw + 6.f);
        MeshData park = named(pre + "park" + std::to_string(parks));
        quad(park, {-5, 0.04f, -7}, {-5, 0.04f, 7}, {5, 0.04f, 7}, {5, 0.04f, -7}, {0, 0}, {0, 2}, {2, 2}, {2, 0});
        box(park, {0, 0.45f, 0}, {0.5f, 0.1f, 2.f}, 0.f, Color(0.6f, 0.45f, 0.3f, 1.f));
        put("Park" + std::to_string(parks++), std::move(park), "Park", Vec3(at.x, 0.f, at.y), h);
    }
    // Far hills around the level.
    MeshData outer = named(pre + "outer");
    const Vec2 gridHi = grid.lo + Vec2(grid.spacingX * static_cast<float>(nx), grid.spacingZ * static_cast<float>(nz));
    const Vec2 c = (grid.lo + gridHi) * 0.5f;
    // Half the grid's diagonal reaches its corners; 40 m more puts the middles of the cones
    // outside.
    const float r = glm::length(gridHi - grid.lo) * 0.5f + 40.f;
    for (int i = 0; i < 10; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 10.f;
        frustum(outer, Vec3(c.x + std::sin(a) * r, -1.f, c.y + std::cos(a) * r), 45.f + 20.f * hash(i, level, 41), 0.f,
                35.f + 25.f * hash(i, level, 42), 10);
    }
    put("Outer", std::move(outer), "Outer");

    const json off = lv["offset"];
    json o = object("Level" + std::to_string(level), Vec3(off[0].get<float>(), 0.f, off[1].get<float>()), 0.f);
    o["children"] = std::move(children);
    return o;
}

// One tree for all off-road levels, 7 m high, with overlapping crown parts. offroadLevel refers to
// it by this name.
void offroadShared(Pack& p) {
    MeshData tree = named("offroad/tree");
    frustum(tree, {0, 0, 0}, 0.3f, 0.2f, 2.f, 6, Color(0.4f, 0.28f, 0.16f, 1.f));
    frustum(tree, {0, 1.5f, 0}, 2.2f, 0.9f, 2.5f, 8);
    frustum(tree, {0, 3.5f, 0}, 1.6f, 0.f, 3.5f, 8);
    p.mesh(tree, "offroad/Trees");
}

// Reads one scenery description and writes one pack. Textures, materials and shared meshes go in
// first, then the levels, then the template that ties them together. The output file is written as
// the last step, so a description that fails to parse or convert leaves no new file; each failure
// handled here prints its reason and returns false.
bool build(const std::string& scenery, const std::string& out, bool city) {
    std::ifstream in(scenery);
    if (!in) {
        std::fprintf(stderr, "make_env_packs: cannot read %s\n", scenery.c_str());
        return false;
    }
    json desc;
    try {
        desc = json::parse(in);
    } catch (const json::exception& e) {
        std::fprintf(stderr, "make_env_packs: %s: %s\n", scenery.c_str(), e.what());
        return false;
    }
    Pack p;
    const std::string root = city ? "CityEnvironment" : "OffroadEnvironment";
    json levels = json::array();
    // The level builders convert numbers deep inside their loops, and a value of the wrong type
    // throws from there; this one handler covers them all.
    try {
        if (city) {
            cityTextures(p);
            p.material("city/Road", Color(1.f), "city/asphalt");
            p.material("city/Kerb", Color(1.f), "city/kerb");
            p.material("city/Pavement", Color(1.f), "city/paving");
            p.material("city/Crossing", Color(1.f), "city/zebra");
            const Color facades[5] = {{0.95f, 0.85f, 0.7f, 1}, {0.75f, 0.8f, 0.9f, 1}, {0.9f, 0.6f, 0.5f, 1},
                                      {0.7f, 0.7f, 0.7f, 1}, {0.95f, 0.95f, 0.8f, 1}};
            // cityLevel picks among these names with % 5, so their number has to change together
            // with it and with the five edge meshes.
            for (int i = 0; i < 5; ++i) p.material("city/Facade" + std::to_string(i), facades[i], "city/facade");
            p.material("city/Tree", Color(1.f), "city/leaves");
            p.material("city/Metal", Color(1.f), "city/metal");
            p.material("city/Shelter", Color(1.f), "city/metal");
            cityShared(p);
            for (const auto& lv : desc["levels"]) levels.push_back(cityLevel(p, lv));
        } else {
            offroadTextures(p);
            // Same order as kOffroadMaterials: the two are paired by index.
            const char* tex[9] = {"road", "terrain", "trees", "tunnel", "rock", "park", "outer", "other", "fence"};
            for (int i = 0; i < 9; ++i) {
                p.material(std::string("offroad/") + kOffroadMaterials[i], Color(1.f), std::string("offroad/") + tex[i]);
            }
            offroadShared(p);
            for (const auto& lv : desc["levels"]) levels.push_back(offroadLevel(p, lv));
        }
    } catch (const json::exception& e) {
        std::fprintf(stderr, "make_env_packs: %s: %s\n", scenery.c_str(), e.what());
        return false;
    }
    json tmpl = {{"name", root}, {"static", true}, {"children", levels}};
    json scene = {{"scene", root}, {"templates", json::array({tmpl})}, {"objects", json::array()}};
    // Comes after all levels, as p.uses is complete only then.
    p.writer.add(eng::pack::TemplateData{root, scene.dump(), p.uses});
    std::string err;
    if (!p.writer.writeFile(out, err)) {
        std::fprintf(stderr, "make_env_packs: %s\n", err.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Exit code 2 means a wrong number of arguments, 1 a failed build. The city comes first, and if it
// fails the off-road pack is not attempted.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_env_packs CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    const std::string content = argv[1], out = argv[2];
    const bool ok = build(content + "/scenery/city.json", out + "/cityenvload", true) &&
                    build(content + "/scenery/offroad.json", out + "/offroadenvload", false);
    return ok ? 0 : 1;
}
