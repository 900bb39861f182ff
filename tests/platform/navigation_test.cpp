/*
 * Builds navigation meshes from small hand-made triangle levels and checks their answers, without
 * an engine or a scene. A level is put together as a Soup, turned into a NavMesh by built(), and
 * then asked for paths and nearest points, or saved, damaged and loaded again. The agent tests
 * pass such a mesh to a NavAgentState on every call: the agent keeps its path and destination,
 * while the test holds the position and must feed back what advance() returned. Obstacles are also
 * given as Rect footprints that have to match the level's geometry, since crosses() and inside()
 * check paths against those.
 */
#include "platform/physics/navigation.h"

#include "platform/core/log.h"
#include "support/triangle_soup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using eng::NavAgentState;
using eng::NavBuildSettings;
using eng::NavMesh;
using glm::vec3;
using test::Soup;

// How far a mesh surface may lie from its ground: half the 0.2 m cell height, and a little.
constexpr float kOnGround = 0.11f;

// Footprint (x, z) of something a path must not cross.
struct Rect {
    // The lower x and z come first; inside() would never be true for a rectangle given the other
    // way round.
    float x0, z0, x1, z1;
};

// Whether segment a-b passes through the open rectangle, seen from above.
bool crosses(vec3 a, vec3 b, Rect r) {
    // Clips the segment to the rectangle one axis at a time: t0 to t1 is the part still inside.
    // For kWall and a line from (-5, -5) to (-5, 5), x is constant and within the wall, and z
    // gives 4.5 / 10 = 0.45 to 0.55, so a piece is left and the answer is true.
    float t0 = 0.f, t1 = 1.f;
    const float d[2] = {b.x - a.x, b.z - a.z};
    const float p0[2] = {a.x, a.z};
    const float lo[2] = {r.x0, r.z0}, hi[2] = {r.x1, r.z1};
    for (int k = 0; k < 2; ++k) {
        // A segment parallel to this axis cannot be divided by its length along it. It either lies
        // strictly between the two sides, and the other axis decides, or it misses.
        if (std::abs(d[k]) < 1e-9f) {
            if (p0[k] <= lo[k] || p0[k] >= hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
        // A segment running towards lower coordinates meets the high side first; the swap keeps ta
        // as the entry and tb as the exit.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // Equality counts as a miss, so a path that only touches a corner or runs along an edge
        // does not cross.
        if (t0 >= t1) return false;
    }
    return true;
}

// Height is left out, so the mesh surface lying a little above or below the ground does not add to
// the length of a step.
float horizontalDistance(vec3 a, vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

bool inside(vec3 p, Rect r) { return p.x > r.x0 && p.x < r.x1 && p.z > r.z0 && p.z < r.z1; }

// Starting at 1 makes an empty path and a single corner both come out as 0.
float pathLength(const std::vector<vec3>& corners) {
    float total = 0.f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

// A 20 m square floor around the origin.
Soup openFloor() {
    Soup s;
    s.floor(-10, -10, 10, 10);
    return s;
}

// The floor with a 3 m high wall from the left edge to x = 6, leaving a way round on the right.
constexpr Rect kWall{-10.f, -0.5f, 6.f, 0.5f};
// The wall reaches the floor's left edge at x -10, so the only opening is the 4 m between x 6 and
// x 10.
Soup walledFloor() {
    Soup s = openFloor();
    s.block({kWall.x0, 0, kWall.z0}, {kWall.x1, 3, kWall.z1});
    return s;
}

// Two floor slabs with a 2 m gap between them, joined only by a bridge on the right.
constexpr Rect kGap{-10.f, -1.f, 6.f, 1.f};
// The bridge spans x 6 to 10 and shares its edges at z -1 and z 1 with the slabs. kGap covers what
// is left open, so the two must be changed together.
Soup floorWithGap() {
    Soup s;
    s.floor(-10, -10, 10, -1);
    s.floor(-10, 1, 10, 10);
    s.floor(6, -1, 10, 1);
    return s;
}

// The open floor and, 4 m off its right edge, an island nobody can walk to.
Soup floorAndIsland() {
    Soup s = openFloor();
    s.floor(14, -3, 20, 3);
    return s;
}

// ASSERT_TRUE needs a function that returns nothing, so a failed build is only recorded here and
// the test goes on with an unbuilt mesh.
NavMesh built(const Soup& soup, const NavBuildSettings& settings = {}) {
    NavMesh mesh;
    EXPECT_TRUE(mesh.build(soup.vertices, soup.indices, settings));
    return mesh;
}

// Path queries run once on a single-tile mesh and once on a mesh cut into 4.8 m tiles,
// so that every path also crosses tile seams.
class NavPathTest : public ::testing::TestWithParam<int> {
protected:
    NavBuildSettings settings() const {
        NavBuildSettings s;
        // Tile size is counted in cells: 16 of them make 4.8 m, so a cell is 0.3 m and 128 make
        // 38.4 m. That is wider than the 30 m of the floor with its island, so each level fits one
        // tile.
        s.tileSize = GetParam();
        return s;
    }
};

// Test names may hold only letters, digits and underscores, hence names such as tile128 and
// tile16.
INSTANTIATE_TEST_SUITE_P(TileSizes, NavPathTest, ::testing::Values(128, 16),
                         [](const auto& testInfo) { return "tile" + std::to_string(testInfo.param); });

TEST_P(NavPathTest, PathOnAFlatFloorIsOneStraightLine) {
    const NavMesh mesh = built(openFloor(), settings());
    // Starts as true so that the check below fails unless findPath() really writes the flag.
    bool partial = true;
    const auto path = mesh.findPath({-8, 0, -8}, {8, 0, 7}, &partial);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_FALSE(partial);
    EXPECT_LT(glm::distance(path.front(), vec3(-8, 0, -8)), kOnGround);
    EXPECT_LT(glm::distance(path.back(), vec3(8, 0, 7)), kOnGround);
}

// The level is kept as a function, so its mesh is built inside the loop with the tile size under
// test. The blocked footprint has to describe the same obstacle.
struct Obstacle {
    const char* name;
    Soup (*level)();
    Rect blocked;
};

TEST_P(NavPathTest, PathBendsAroundWhatBlocksTheStraightLine) {
    const Obstacle cases[] = {
        {"wall too high to climb", walledFloor, kWall},
        {"gap in the floor", floorWithGap, kGap},
    };
    for (const Obstacle& c : cases) {
        SCOPED_TRACE(c.name);
        const NavMesh mesh = built(c.level(), settings());
        // Both points lie at x -5, within the x range of both obstacles (-10 to 6), so the
        // straight line between them is always blocked.
        const vec3 start(-5, 0, -5), end(-5, 0, 5);
        bool partial = true;
        const auto path = mesh.findPath(start, end, &partial);
        ASSERT_GT(path.size(), 2u);
        EXPECT_FALSE(partial);
        EXPECT_LT(glm::distance(path.front(), start), kOnGround);
        EXPECT_LT(glm::distance(path.back(), end), kOnGround);
        for (std::size_t i = 1; i < path.size(); ++i) {
            EXPECT_FALSE(crosses(path[i - 1], path[i], c.blocked)) << "segment " << i;
        }
        // The only way round is past the right end of the obstacle.
        float rightmost = -100.f;
        for (const vec3& p : path) rightmost = std::max(rightmost, p.x);
        EXPECT_GT(rightmost, c.blocked.x1);
    }
}

TEST_P(NavPathTest, UnreachableEndGivesAPartialPathToTheClosestReachablePoint) {
    const NavMesh mesh = built(floorAndIsland(), settings());
    bool partial = false;
    const auto path = mesh.findPath({0, 0, 0}, {17, 0, 0}, &partial);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(partial);
    // It stops at the edge of the floor facing the island, an agent radius in.
    EXPECT_GT(path.back().x, 9.f);
    // The floor ends at x 10 and the island begins at x 14, so a larger value would mean the path
    // had left the floor.
    EXPECT_LE(path.back().x, 10.f);
    EXPECT_NEAR(path.back().z, 0.f, 0.3f);

    EXPECT_EQ(mesh.findPath({0, 0, 0}, {17, 0, 0}), path) << "the same path without asking for the flag";
}

TEST_P(NavPathTest, EndsAwayFromTheMeshGiveNoPath) {
    const NavMesh mesh = built(openFloor(), settings());
    bool partial = true;
    // The flag goes in as true and must come back false: no path at all is told apart from a
    // partial one.
    EXPECT_TRUE(mesh.findPath({0, 0, 0}, {60, 0, 60}, &partial).empty());
    EXPECT_FALSE(partial);
    EXPECT_TRUE(mesh.findPath({60, 0, 60}, {0, 0, 0}, &partial).empty());
    EXPECT_TRUE(mesh.findPath({0, 0, 0}, {0, 20, 0}).empty()) << "high above, out of the vertical reach";
    // Comparisons with NaN are false, so a range check that only looks for values too large or too
    // small would let it through.
    EXPECT_TRUE(mesh.findPath({0, 0, 0}, {NAN, 0, 0}).empty());
}

TEST(NavMeshTest, NearestPointSnapsOntoTheRightSurface) {
    Soup level = openFloor();
    // The block gives the mesh two walkable heights over the same x and z, 0 and 1.5, so the
    // query's own height has to decide which one is nearest.
    level.block({2, 0, 2}, {8, 1.5f, 8});  // too high to climb, but its top is walkable
    const NavMesh mesh = built(level);

    struct Case {
        const char* name;
        vec3 query;
        std::optional<vec3> expected;
        float tolerance;
    };
    // The tolerances follow the geometry. Off the edge, 9.3 with 0.3 accepts x from 9.0 to 9.6,
    // which allows for the agent's radius and the rounding to cells; on open floor only the height
    // may differ noticeably.
    const Case cases[] = {
        {"above the floor", {-5, 1, -5}, vec3(-5, 0, -5), kOnGround},
        {"just under the floor", {-5, -0.5f, -5}, vec3(-5, 0, -5), kOnGround},
        // An agent radius in from the edge, rounded up to whole cells.
        {"off the edge", {11, 0, 0}, vec3(9.3f, 0, 0), 0.3f},
        {"above the block", {5, 2.5f, 5}, vec3(5, 1.5f, 5), 0.25f},
        {"next to the block", {5, 0.5f, 1}, vec3(5, 0, 1), 0.25f},
        {"far to the side", {50, 0, 50}, std::nullopt, 0.f},
        {"high above", {-5, 10, -5}, std::nullopt, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<vec3> got = mesh.nearestPoint(c.query);
        // Has to stop the case on a mismatch, because the expected point is read below whenever a
        // point was found.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_LT(glm::distance(*got, *c.expected), c.tolerance) << got->x << "," << got->y << "," << got->z;
        }
    }
    // The query is 10 m up, so a vertical extent of 12 reaches down to the floor where the default
    // extents did not.
    EXPECT_TRUE(mesh.nearestPoint({-5, 10, -5}, {1, 12, 1})) << "reachable with taller extents";
    EXPECT_FALSE(NavMesh().nearestPoint({0, 0, 0})) << "an unbuilt mesh has no points";
}

TEST(NavMeshTest, BuildRefusesBadInputWithAnErrorLine) {
    const Soup floor = openFloor();
    Soup wallOnly;
    // The quad stands upright in the plane z = 0, so it offers no slope that could be walked on.
    wallOnly.quad({0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {0, 3, 0}, {0, 0, 1});
    Soup downwards;
    // Covers the same area as the open floor, so only the direction it faces can be the reason for
    // the refusal.
    downwards.quad({-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, {0, -1, 0});
    Soup tiny;
    // The mesh stays an agent radius away from each edge, which leaves nothing of a floor 0.6 m
    // wide.
    tiny.floor(0, 0, 0.6f, 0.6f);
    Soup nan = floor;
    nan.vertices[1].y = NAN;

    // Starts from the default settings and changes one field, so a case is refused because of that
    // field alone.
    const auto with = [](std::function<void(NavBuildSettings&)> change) {
        NavBuildSettings s;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        std::vector<vec3> vertices;
        std::vector<int> indices;
        NavBuildSettings settings;
    };
    // Each row is meant to break one rule and leave the rest in order. The last one spreads a
    // triangle over 10 km with 4.8 m tiles, about 2084 tiles a side or more than 4 million in all.
    const Case cases[] = {
        {"no geometry", {}, {}, {}},
        {"index count not a multiple of 3", floor.vertices, {0, 1, 2, 0}, {}},
        {"index past the vertices", floor.vertices, {0, 1, 7}, {}},
        {"negative index", floor.vertices, {0, -1, 2}, {}},
        {"vertex not a number", nan.vertices, nan.indices, {}},
        {"only a wall", wallOnly.vertices, wallOnly.indices, {}},
        {"floor facing down", downwards.vertices, downwards.indices, {}},
        {"floor narrower than the agent", tiny.vertices, tiny.indices, {}},
        {"zero cell size", floor.vertices, floor.indices, with([](auto& s) { s.cellSize = 0; })},
        {"agent height not a number", floor.vertices, floor.indices, with([](auto& s) { s.agentHeight = NAN; })},
        {"seven corners per polygon", floor.vertices, floor.indices, with([](auto& s) { s.vertsPerPoly = 7; })},
        {"zero tile size", floor.vertices, floor.indices, with([](auto& s) { s.tileSize = 0; })},
        {"vertical slope limit", floor.vertices, floor.indices, with([](auto& s) { s.agentMaxSlope = 90; })},
        {"tiles too many for the grid", {{0, 0, 0}, {0, 0, 10000}, {10000, 0, 10000}}, {0, 1, 2},
         with([](auto& s) { s.tileSize = 16; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this an error logged by an earlier case would satisfy the count below.
        eng::log::clearMemory();
        NavMesh mesh;
        EXPECT_FALSE(mesh.build(c.vertices, c.indices, c.settings));
        // After a refusal the mesh must look like one never built: revision 0, no paths, and
        // nothing to save.
        EXPECT_FALSE(mesh.valid());
        EXPECT_EQ(mesh.revision(), 0u);
        EXPECT_GE(eng::log::count(eng::LogLevel::Error, "navigation"), 1);
        EXPECT_TRUE(mesh.findPath({0, 0, 0}, {1, 0, 1}).empty());
        EXPECT_TRUE(mesh.save().empty());
    }
}

TEST(NavMeshTest, FailedBuildKeepsThePreviousMesh) {
    NavMesh mesh = built(walledFloor());
    const auto before = mesh.findPath({-5, 0, -5}, {-5, 0, 5});
    const std::uint64_t revision = mesh.revision();
    EXPECT_FALSE(mesh.build({}, {}));
    EXPECT_TRUE(mesh.valid());
    EXPECT_EQ(mesh.revision(), revision);
    // Comparing the path as well as the revision shows up a mesh that was emptied or replaced
    // while its number stayed the same.
    EXPECT_EQ(mesh.findPath({-5, 0, -5}, {-5, 0, 5}), before);
}

TEST(NavMeshTest, SavedMeshLoadsToTheSamePaths) {
    NavBuildSettings small;
    // Cuts the 20 m floor into about 5 by 5 tiles, so the links between tiles have to survive the
    // round trip too.
    small.tileSize = 16;
    const NavMesh original = built(walledFloor(), small);
    const std::vector<unsigned char> bytes = original.save();
    ASSERT_FALSE(bytes.empty());

    NavMesh loaded;
    ASSERT_TRUE(loaded.load(bytes));
    EXPECT_TRUE(loaded.valid());
    // Loading gives a number of its own even for equal contents, so a revision tells one build or
    // load from another and not whether two meshes are alike.
    EXPECT_NE(loaded.revision(), original.revision());
    EXPECT_EQ(loaded.polygonCount(), original.polygonCount());
    // The last query ends 20 m beyond the floor, so the two meshes must also agree on what they
    // answer for an end off the mesh.
    const std::pair<vec3, vec3> queries[] = {
        {{-5, 0, -5}, {-5, 0, 5}}, {{-9, 0, 9}, {9, 0, -9}}, {{8, 0, 8}, {-8, 0, 3}}, {{0, 0, -9}, {0, 0, 30}}};
    for (const auto& [from, to] : queries) {
        bool partialA = false, partialB = false;
        // Exact comparison of the floats is fair here: both meshes hold the same data, so the same
        // search has to give the same numbers.
        EXPECT_EQ(loaded.findPath(from, to, &partialB), original.findPath(from, to, &partialA));
        EXPECT_EQ(partialA, partialB);
    }
    EXPECT_EQ(loaded.nearestPoint({3, 1, 3}), original.nearestPoint({3, 1, 3}));
    EXPECT_EQ(loaded.save(), bytes) << "a loaded mesh bakes to the same bytes";
}

TEST(NavMeshTest, SameInputBakesToTheSameBytesWhateverTheThreads) {
    NavBuildSettings one, four;
    // Small tiles give the threads many pieces of work. Were tiles stored in the order they
    // finish, the bytes could differ between runs.
    one.tileSize = four.tileSize = 16;
    one.buildThreads = 1;
    four.buildThreads = 4;
    const std::vector<unsigned char> bytes = built(walledFloor(), one).save();
    EXPECT_EQ(built(walledFloor(), one).save(), bytes);
    // The one-thread build was repeated first, so a difference here points to the threads and not
    // to the build itself.
    EXPECT_EQ(built(walledFloor(), four).save(), bytes);
}

// FNV-1a, as the baked format checksums its payload; lets a test damage a tile behind
// the checksum to reach the checks that guard Detour.
std::uint32_t fnv1a(const unsigned char* p, std::size_t n) {
    // The product wraps at 32 bits, which unsigned arithmetic guarantees and the checksum depends
    // on. For no bytes the start value comes back.
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

TEST(NavMeshTest, LoadRefusesDamagedBytesAndKeepsThePreviousMesh) {
    const std::vector<unsigned char> good = built(walledFloor()).save();
    // The edits below write at fixed places without checking the size. The furthest is the tile
    // integer at offset 32, which ends at byte 56 + 32 + 4 = 92.
    ASSERT_GT(good.size(), 200u);

    // Layout: 20 bytes of preamble (checksum at 16), the grid (28 bytes), the tile count,
    // then per tile its size and Detour's header, whose int counts start at byte 24.
    constexpr std::size_t kPayload = 20, kGrid = 28, kFirstTileHeader = kPayload + kGrid + 4 + 4;
    // The sum covers everything after the 20-byte preamble and is stored inside the preamble, so
    // writing it does not change what it covers. Without a new sum, an edited payload would be
    // refused for its checksum and the later checks would never run.
    const auto resealed = [](std::vector<unsigned char> b) {
        const std::uint32_t sum = fnv1a(b.data() + kPayload, b.size() - kPayload);
        std::memcpy(b.data() + 16, &sum, 4);
        return b;
    };
    // The first tile's header starts at 20 + 28 + 4 + 4 = 56, so offset 24, for example,
    // overwrites bytes 80 to 83. The copy goes through memcpy, so alignment does not matter.
    const auto withTileInt = [&](std::size_t offset, std::int32_t value) {
        std::vector<unsigned char> b = good;
        std::memcpy(b.data() + kFirstTileHeader + offset, &value, 4);
        return resealed(b);
    };
    // Leaves the stored checksum alone, unlike withTileInt(), so a change in the payload is
    // expected to fail on the checksum. Each call edits its own copy, and the good bytes stay
    // whole for the next case.
    const auto edited = [&](std::function<void(std::vector<unsigned char>&)> edit) {
        std::vector<unsigned char> b = good;
        edit(b);
        return b;
    };

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"only the preamble", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
        {"cut short by one byte", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"cut in half", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
        {"one trailing byte", edited([](auto& b) { b.push_back(0); })},
        {"wrong magic", edited([](auto& b) { b[0] = 'X'; })},
        {"newer format", edited([](auto& b) { b[4] = 99; })},
        {"flipped bit in a tile", edited([](auto& b) { b[b.size() / 2] ^= 0x10; })},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"tile polygon count too high", withTileInt(24, 1 << 20)},
        {"tile vertex count negative", withTileInt(28, -5)},
        {"tile without links", withTileInt(32, 0)},
        {"tile with an impossible position", withTileInt(8, -3)},
        {"no tiles", resealed(edited([](auto& b) {
             // Cuts the data after the tile count, at 20 + 28 + 4 = 52 bytes.
             b.resize(kPayload + kGrid + 4);
             std::memset(b.data() + kPayload + kGrid, 0, 4);
             // The payload size at byte 8 must match the shorter data, 28 + 4 = 32; otherwise the
             // wrong size would be refused before the missing tiles.
             const std::uint64_t size = kGrid + 4;
             std::memcpy(b.data() + 8, &size, 8);
         }))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMesh fresh;
        eng::log::clearMemory();
        EXPECT_FALSE(fresh.load(c.bytes));
        EXPECT_FALSE(fresh.valid());
        EXPECT_GE(eng::log::count(eng::LogLevel::Error, "navigation"), 1);

        // The kept mesh is the open floor while the bytes come from the walled one, so a load that
        // took over some of the data before failing would bend the straight path.
        NavMesh kept = built(openFloor());
        const std::uint64_t revision = kept.revision();
        EXPECT_FALSE(kept.load(c.bytes));
        EXPECT_EQ(kept.revision(), revision);
        EXPECT_EQ(kept.findPath({-5, 0, -5}, {-5, 0, 5}).size(), 2u) << "the open floor is still there, no wall";
    }
}

// ---- Agents -----------------------------------------------------------------

constexpr float kSpeed = 4.f;
// With kSpeed this makes a step of 0.08 m, the length against which the walks below are measured.
constexpr float kDt = 0.02f;

TEST(NavAgentTest, WalksThePathAtItsSpeedArrivesAndStops) {
    const NavMesh mesh = built(walledFloor());
    NavAgentState agent;
    const vec3 start(-5, 0, -5), dest(-5, 0, 5);
    agent.setDestination(mesh, start, dest);
    ASSERT_TRUE(agent.hasPath());
    ASSERT_GT(agent.corners().size(), 2u);
    const float length = agent.remainingDistance();
    EXPECT_NEAR(length, pathLength(agent.corners()), 1e-4f);
    EXPECT_FALSE(agent.arrived(0.1f));

    vec3 p = start;
    int steps = 0;
    float remaining = length;
    // The cap of 2000 steps is 160 m of walking, far more than the route needs, so an agent that
    // never arrives fails the test instead of hanging it.
    while (!agent.arrived(0.001f) && steps < 2000) {
        const vec3 next = agent.advance(mesh, p, kSpeed, kDt);
        ++steps;
        EXPECT_LE(horizontalDistance(next, p), kSpeed * kDt + 1e-3f);
        EXPECT_FALSE(inside(next, kWall)) << "step " << steps;
        EXPECT_NEAR(next.y, 0.f, kOnGround);
        // advance() drops the corners it has passed and puts the new position in front, so
        // corners() is at each moment the way still to go.
        EXPECT_EQ(agent.corners().front(), next) << "the path starts where the agent stands";
        EXPECT_LE(agent.remainingDistance(), remaining + 1e-3f);
        remaining = agent.remainingDistance();
        p = next;
    }
    ASSERT_TRUE(agent.arrived(0.001f));
    // Distance left over at a corner carries on round it, so the walk takes no extra steps.
    EXPECT_NEAR(steps, std::ceil(length / (kSpeed * kDt)), 1.0);
    // The count above is rounded up because the last step is usually a short one: 25 m, for
    // example, is 312.5 steps and takes 313.
    EXPECT_LT(glm::distance(p, dest), kOnGround);
    // What is left on arrival is the point the agent stands on, so hasPath() need not turn false
    // when the walk ends.
    EXPECT_EQ(agent.corners().size(), 1u);
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.f);
    EXPECT_FALSE(agent.partial());

    for (int i = 0; i < 10; ++i) EXPECT_EQ(agent.advance(mesh, p, kSpeed, kDt), p) << "it stays put";
    EXPECT_TRUE(agent.arrived(0.001f));
}

TEST(NavAgentTest, MovingTheDestinationReplansButJitterDoesNot) {
    const NavMesh mesh = built(openFloor());
    NavAgentState agent;
    vec3 p(-8, 0, -8);
    agent.setDestination(mesh, p, {8, 0, 8});
    for (int i = 0; i < 20; ++i) p = agent.advance(mesh, p, kSpeed, kDt);
    const std::vector<vec3> before = agent.corners();

    agent.setDestination(mesh, p, vec3(8, 0, 8) + vec3(0.1f, 0, 0.1f));
    EXPECT_EQ(agent.corners(), before) << "within the tolerance the path stays";
    // The destination stays the one the path was planned for, not the last one asked for. Later
    // requests are measured against it, which lets small moves add up.
    EXPECT_EQ(agent.destination(), vec3(8, 0, 8));

    agent.setDestination(mesh, p, {8, 0, -8});
    EXPECT_LT(glm::distance(agent.corners().back(), vec3(8, 0, -8)), kOnGround);
    EXPECT_LT(glm::distance(agent.corners().front(), p), kOnGround);
    EXPECT_EQ(agent.destination(), vec3(8, 0, -8));

    // A target creeping a little each frame still gets followed once it has moved far enough.
    for (int i = 1; i <= 10; ++i) agent.setDestination(mesh, p, vec3(8, 0, -8) + vec3(0, 0, 0.05f * static_cast<float>(i)));
    // Each request moves the target 0.05 m and the ten together 0.5 m. The old end at z -8 would
    // be 0.5 m off and fail the 0.3 m limit, so at least one of them must have planned again.
    EXPECT_LT(glm::distance(agent.corners().back(), vec3(8, 0, -7.5f)), 0.3f);
}

TEST(NavAgentTest, PushedOffItsPathItReplansFromWhereItIs) {
    const NavMesh mesh = built(walledFloor());
    NavAgentState agent;
    vec3 p(-5, 0, -5);
    const vec3 dest(-5, 0, 5);
    agent.setDestination(mesh, p, dest);
    for (int i = 0; i < 10; ++i) p = agent.advance(mesh, p, kSpeed, kDt);
    ASSERT_GT(agent.corners().size(), 2u) << "still heading for the way round the wall";

    // Something carries the agent over to the destination's side of the wall.
    const vec3 pushed(-3, 0, 3);
    // The position passed in is what counts: the agent is not pulled back to its old path, and the
    // step limit is measured from the place it was pushed to.
    const vec3 next = agent.advance(mesh, pushed, kSpeed, kDt);
    EXPECT_LE(horizontalDistance(next, pushed), kSpeed * kDt + 1e-3f);
    EXPECT_EQ(agent.corners().size(), 2u) << "a fresh, straight path from the new place";
    EXPECT_LT(glm::distance(agent.corners().back(), dest), kOnGround);

    // A nudge within the tolerance keeps the path.
    const std::vector<vec3> ahead = agent.corners();
    // A speed of 0 takes walking out of it, so only the 0.2 m sideways nudge could change the
    // path.
    agent.advance(mesh, next + vec3(0.2f, 0, 0), 0.f, kDt);
    EXPECT_EQ(agent.corners().back(), ahead.back());
    EXPECT_EQ(agent.corners().size(), ahead.size());
}

TEST(NavAgentTest, UnreachableDestinationEndsAtTheClosestPoint) {
    const NavMesh mesh = built(floorAndIsland());
    NavAgentState agent;
    vec3 p(0, 0, 0);
    agent.setDestination(mesh, p, {17, 0, 0});
    ASSERT_TRUE(agent.hasPath());
    EXPECT_TRUE(agent.partial());
    for (int i = 0; i < 500 && !agent.arrived(0.01f); ++i) p = agent.advance(mesh, p, kSpeed, kDt);
    // Arriving means reaching the end of the path, even a partial one. A caller that needs the
    // real destination has to look at partial() as well.
    EXPECT_TRUE(agent.arrived(0.01f));
    EXPECT_GT(p.x, 9.f);
    EXPECT_LE(p.x, 10.f);
    // Asking again for the same place every frame does not restart the search each time.
    const std::vector<vec3> at = agent.corners();
    // The agent has reached the end of a partial path, 7 m or more from the destination, and
    // asking again must still leave the corners alone.
    agent.setDestination(mesh, p, {17, 0, 0});
    EXPECT_EQ(agent.corners(), at);
}

TEST(NavAgentTest, WithoutAPathNothingMoves) {
    const NavMesh mesh = built(openFloor());
    const vec3 p(0, 0, 0);

    NavAgentState idle;
    EXPECT_EQ(idle.advance(mesh, p, kSpeed, kDt), p);
    EXPECT_FALSE(idle.hasPath());
    // With no path the remaining distance is infinite, so not even a tolerance of 100 m counts as
    // arrived.
    EXPECT_FALSE(idle.arrived(100.f));
    EXPECT_TRUE(std::isinf(idle.remainingDistance()));

    NavAgentState lost;
    lost.setDestination(mesh, p, {60, 0, 60});
    // The destination is remembered although no path leads there, so hasDestination() alone does
    // not mean that the agent can move.
    EXPECT_TRUE(lost.hasDestination());
    EXPECT_FALSE(lost.hasPath());
    EXPECT_EQ(lost.advance(mesh, p, kSpeed, kDt), p);
    EXPECT_FALSE(lost.arrived(100.f));

    NavAgentState cleared;
    cleared.setDestination(mesh, p, {5, 0, 5});
    cleared.clear();
    EXPECT_FALSE(cleared.hasPath());
    EXPECT_EQ(cleared.advance(mesh, p, kSpeed, kDt), p);

    const struct {
        const char* name;
        float speed, dt;
    } stills[] = {{"zero speed", 0.f, kDt}, {"negative time", kSpeed, -1.f}, {"time not a number", kSpeed, NAN},
                  {"infinite speed", std::numeric_limits<float>::infinity(), kDt}};
    for (const auto& c : stills) {
        SCOPED_TRACE(c.name);
        NavAgentState agent;
        agent.setDestination(mesh, p, {5, 0, 5});
        // A speed or time that cannot be used means no movement, yet the result is the path's
        // first corner, on the mesh surface, and need not equal the position passed in.
        EXPECT_EQ(agent.advance(mesh, p, c.speed, c.dt), agent.corners().front());
        EXPECT_LT(glm::distance(agent.corners().front(), p), kOnGround);
        // The full way is the root of 25 + 25, about 7.07 m, so a limit of 7 leaves no room for a
        // real step.
        EXPECT_GT(agent.remainingDistance(), 7.f);
    }
}

TEST(NavAgentTest, RebuiltMeshReplansTheWalk) {
    NavMesh mesh = built(openFloor());
    NavAgentState agent;
    vec3 p(-5, 0, -5);
    agent.setDestination(mesh, p, {-5, 0, 5});
    p = agent.advance(mesh, p, kSpeed, kDt);
    ASSERT_EQ(agent.corners().size(), 2u);

    // A wall goes up across the straight line.
    const Soup walled = walledFloor();
    // The same mesh object is built again and the agent is not told. The next advance() has to
    // notice that its corners belong to the old mesh, or it would walk into the wall.
    ASSERT_TRUE(mesh.build(walled.vertices, walled.indices));
    p = agent.advance(mesh, p, kSpeed, kDt);
    EXPECT_GT(agent.corners().size(), 2u);
    for (std::size_t i = 1; i < agent.corners().size(); ++i) {
        EXPECT_FALSE(crosses(agent.corners()[i - 1], agent.corners()[i], kWall));
    }
}

}  // namespace
