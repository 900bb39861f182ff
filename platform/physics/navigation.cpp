/*
 * Turns triangles into a tiled Detour navigation mesh, finds paths on it, stores it as bytes and
 * walks agents along path corners. A build sorts the triangles into tiles, runs Recast on them in
 * several threads, then adds the results to Detour on the calling thread. Loading checks the bytes
 * and fills the same kind of Detour mesh. Both end in Impl::around and replace the old mesh only
 * on success, with a new revision number that tells agents their path is stale. Path queries write
 * to buffers held by the mesh, so two threads must not query one mesh at once.
 */
#include "platform/physics/navigation.h"

#include "platform/core/log.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace eng {
namespace {

// The address of the first x is passed on as a run of x, y, z triples; padding in the vector type
// would shift each vertex after the first.
static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "vertices are handed to Recast as packed floats");

// Every polygon carries the one flag "walkable" and the query filter asks for it: Detour
// never routes through a polygon without flags.
constexpr unsigned short kWalkableFlag = 0x01;
// With one area for the whole mesh, and the filter's area costs left at their defaults, the cost
// of a path is its plain length.
constexpr unsigned char kGroundArea = 0;

// Detour packs a polygon reference into 32 bits of salt, tile and polygon index. The salt
// needs at least 10, so tile and polygon bits share the other 22, split per mesh by its tile count.
constexpr int kRefBits = 22;
// At this limit 8 of the 22 bits remain for polygons, which is 256 per tile.
constexpr int kMaxTileBits = 14;

// Detour indexes search nodes with 16 bits and reserves 0xffff as the null index, so its query
// setup refuses a larger pool.
constexpr int kMaxQueryNodes = 65535;

void logError(const std::string& text) { log::error("navigation: " + text); }

// Collects the messages of one tile's build, Recast's own complaints (too many vertices,
// out of memory...) among them. Tiles build on worker threads and the log is not
// thread-safe, so the lines are written afterwards, in tile order.
class BuildContext : public rcContext {
public:
    // Passing true switches Recast's logging on; without it doLog would not be called.
    BuildContext() : rcContext(true) {}

    void error(const std::string& text) { lines.push_back({LogLevel::Error, "navigation: " + text}); }

    std::vector<LogLine> lines;

protected:
    // Progress messages are dropped, and only errors and warnings are kept. The length is held at
    // zero or above because a negative one would turn into a huge size.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        std::string text = "navigation: recast: " + std::string(msg, static_cast<std::size_t>(std::max(len, 0)));
        if (category == RC_LOG_ERROR) {
            lines.push_back({LogLevel::Error, std::move(text)});
        } else if (category == RC_LOG_WARNING) {
            lines.push_back({LogLevel::Warning, std::move(text)});
        }
    }
};

// Recast and Detour objects have to go back through their library's own free functions. These
// deleters let unique_ptr do that on the many early returns below.
struct HeightfieldDeleter { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactDeleter { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourDeleter { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshDeleter { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailDeleter { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };
struct NavMeshDeleter { void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); } };
struct QueryDeleter { void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); } };
// Tile data comes from Detour's allocator, so neither delete nor free may be used on it.
struct TileDataDeleter { void operator()(unsigned char* p) const { dtFree(p); } };

using DetourMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;

// The first value handed out is 1, which leaves 0 to mean "no mesh" in NavMesh::revision() and in
// a cleared agent. The counter is shared by all meshes, so a path planned on one cannot pass for a
// path on another.
std::uint64_t nextRevision() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The number of bits needed to index that many tiles, rounded up: 5 tiles go to 8 and need 3 bits,
// 1 tile needs none. Zero and negative counts are treated as 1.
int tileBitsFor(int tileCount) {
    return static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(std::max(tileCount, 1)))));
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Empty when the settings can be built with, else what is wrong with them.
std::string checkSettings(const NavBuildSettings& s) {
    // Written as !(x > 0) so that NaN fails too.
    if (!(s.cellSize > 0.f) || !(s.cellHeight > 0.f)) return "cell size and cell height must be positive";
    // Recast requires a walkable height of at least three cells. With cells 0.2 high that means an
    // agent of at least 0.6.
    if (!(s.agentHeight >= 3.f * s.cellHeight)) return "agent height must be at least three cell heights";
    if (!(s.agentRadius >= 0.f) || !(s.agentMaxClimb >= 0.f)) return "agent radius and climb must not be negative";
    if (!(s.agentMaxSlope >= 0.f && s.agentMaxSlope < 90.f)) return "agent slope must be from 0 to below 90 degrees";
    if (!(s.regionMinSize >= 0.f) || !(s.regionMergeSize >= 0.f)) return "region sizes must not be negative";
    if (!(s.edgeMaxLength >= 0.f) || !(s.edgeMaxError >= 0.f)) return "edge limits must not be negative";
    if (!(s.detailSampleDistance >= 0.f) || !(s.detailSampleMaxError >= 0.f)) {
        return "detail sampling must not be negative";
    }
    // The upper limit is Detour's own compile-time one, since its polygons have fixed arrays of
    // that length.
    if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON) return "vertices per polygon must be 3 to 6";
    if (s.tileSize < 16 || s.tileSize > 4096) return "tile size must be 16 to 4096 cells";
    return {};
}

// Everything the tiles of one build share.
struct BuildJob {
    // Borrowed from the arguments of NavMesh::build, as are indices and settings, so a job must
    // not outlive that call. The workers only read the job, which is why it needs no lock.
    const float* verts = nullptr;
    int vertCount = 0;
    const std::vector<int>* indices = nullptr;
    std::vector<unsigned char> areas;  // per triangle
    // Triangle numbers for each tile, stored row by row: tile (x, z) is at z * tilesX + x. A
    // triangle near a tile edge is listed under several tiles.
    std::vector<std::vector<int>> trianglesOfTile;
    rcConfig config{};
    glm::vec3 bmin{0.f}, bmax{0.f};
    float tileWorldSize = 0.f;
    int tilesX = 0, tilesZ = 0;
    // What the bits left over by the tile count can index; buildTile fails a tile with more
    // polygons than this.
    int maxPolysPerTile = 0;
    const NavBuildSettings* settings = nullptr;
};

// Empty means the tile has nothing to walk on and is left out without harm. Failed stops the whole
// build.
enum class TileResult { Built, Empty, Failed };

// Voxelises and polygonises one tile; on Built, `data` is Detour tile data owned by the caller.
TileResult buildTile(BuildContext& ctx, const BuildJob& job, int tx, int tz, unsigned char*& data, int& dataSize) {
    const std::vector<int>& triangles = job.trianglesOfTile[static_cast<std::size_t>(tz * job.tilesX + tx)];
    if (triangles.empty()) return TileResult::Empty;

    rcConfig cfg = job.config;
    // Neighbouring tiles voxelise an overlapping strip so that their edges come out alike. With
    // cells of 0.3 and a border of 5 cells, the bounds grow by 1.5 on each horizontal side.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = job.bmin.x + static_cast<float>(tx) * job.tileWorldSize - border;
    // The vertical range is that of the whole level, not of the tile, so that all tiles share the
    // same height steps and meet at equal levels.
    cfg.bmin[1] = job.bmin.y;
    cfg.bmin[2] = job.bmin.z + static_cast<float>(tz) * job.tileWorldSize - border;
    cfg.bmax[0] = job.bmin.x + static_cast<float>(tx + 1) * job.tileWorldSize + border;
    cfg.bmax[1] = job.bmax.y;
    cfg.bmax[2] = job.bmin.z + static_cast<float>(tz + 1) * job.tileWorldSize + border;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(triangles.size() * 3);
    areas.reserve(triangles.size());
    // The indices are copied unchanged, so they still refer to the full vertex array and the
    // vertices need no copy.
    for (int t : triangles) {
        const std::size_t base = static_cast<std::size_t>(t) * 3;
        tris.insert(tris.end(), job.indices->begin() + static_cast<std::ptrdiff_t>(base),
                    job.indices->begin() + static_cast<std::ptrdiff_t>(base + 3));
        areas.push_back(job.areas[static_cast<std::size_t>(t)]);
    }

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        ctx.error("out of memory for a tile heightfield");
        return TileResult::Failed;
    }
    // Triangles too steep to walk on are drawn in as well, with the null area, because they still
    // block the way and limit headroom.
    if (!rcRasterizeTriangles(&ctx, job.verts, job.vertCount, tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb)) {
        ctx.error("could not rasterise the triangles of tile " + std::to_string(tx) + "," + std::to_string(tz));
        return TileResult::Failed;
    }
    // The order matters: this filter makes some spans walkable again, such as kerbs within the
    // climb height, while the next two take spans away. Run last, it could bring back spans they
    // had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        ctx.error("could not build a compact heightfield");
        return TileResult::Failed;
    }
    // The compact form holds all that the later steps need. Freeing the voxels now lowers the peak
    // memory while several tiles are built at once.
    solid.reset();
    if (chf->spanCount == 0) return TileResult::Empty;

    // The erosion comes first, so that the distances and regions are computed on ground already
    // kept the agent's radius away from walls. A path can then treat the agent as a point. The
    // regions are grown from the distance field, so that has to exist before them.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        ctx.error("could not partition a tile into regions");
        return TileResult::Failed;
    }

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        ctx.error("could not trace the contours of a tile");
        return TileResult::Failed;
    }
    // No contour is left when, for instance, each region was below the minimum size.
    if (contours->nconts == 0) return TileResult::Empty;

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        ctx.error("could not build the polygons of a tile");
        return TileResult::Failed;
    }
    // The detail mesh adds height samples inside the flat polygons. It reads them from the compact
    // heightfield, which therefore has to stay alive until here.
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        ctx.error("could not build the surface detail of a tile");
        return TileResult::Failed;
    }
    if (poly->npolys == 0 || poly->nverts == 0) return TileResult::Empty;
    // Detour names vertices with 16 bits and would refuse such a tile anyway; testing here gives a
    // message that says what to change.
    if (poly->nverts >= 0xffff) {
        ctx.error("a tile has too many vertices; lower tileSize");
        return TileResult::Failed;
    }
    // A polygon index past this count would not fit in its share of the polygon reference.
    if (poly->npolys > job.maxPolysPerTile) {
        ctx.error("a tile has " + std::to_string(poly->npolys) + " polygons, more than the " +
                 std::to_string(job.maxPolysPerTile) + " this level's tile grid allows; lower tileSize");
        return TileResult::Failed;
    }

    std::vector<unsigned short> flags(static_cast<std::size_t>(poly->npolys), kWalkableFlag);
    // Recast marks walkable polygons with its own area number, which is replaced here by the one
    // area used throughout this mesh.
    for (int i = 0; i < poly->npolys; ++i) poly->areas[i] = kGroundArea;

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = flags.data();
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour wants these three in world units, whereas the same limits in cfg are counted in
    // cells.
    params.walkableHeight = job.settings->agentHeight;
    params.walkableRadius = job.settings->agentRadius;
    params.walkableClimb = job.settings->agentMaxClimb;
    params.tileX = tx;
    // Detour's second tile axis is called y but runs along the world's z.
    params.tileY = tz;
    params.tileLayer = 0;
    // Recast puts the surface on top of the voxel that holds the ground, up to one cell height
    // above it (a whole cell for ground level with a voxel boundary, as the lowest floor always
    // is). Lowering the tile by half a cell keeps every surface within half a cell of its ground.
    const float drop = 0.5f * cfg.ch;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    // The polygon vertices are stored as cell steps from bmin, so lowering the bounds lowers them
    // all. With cells 0.2 high the drop is 0.1.
    params.bmin[1] -= drop;
    params.bmax[1] -= drop;
    // Detail vertices are stored in world coordinates and do not follow the bounds, so each has to
    // be lowered by itself.
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= drop;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets Detour find the polygons near a point without testing the whole tile.
    params.buildBvTree = true;
    // On success data points to memory from dtAlloc that the caller must free. The returns above
    // leave data untouched, so it stays null for an empty or failed tile.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        ctx.error("could not pack tile " + std::to_string(tx) + "," + std::to_string(tz));
        return TileResult::Failed;
    }
    return TileResult::Built;
}

// ---- Baked bytes ----------------------------------------------------------
//
// magic "BNAV", u32 format, u64 payload size, u32 FNV-1a of the payload, then the payload:
// Detour's mesh parameters (origin xyz, tile width, tile height, max tiles, max polygons),
// u32 tile count, and each tile as u32 size plus Detour's own tile bytes.

constexpr char kMagic[4] = {'B', 'N', 'A', 'V'};
// Has to change whenever the payload layout does, because load() accepts this one number and
// nothing else.
constexpr std::uint32_t kFormat = 1;
// Magic, format, payload size and checksum: 20 bytes in front of the payload.
constexpr std::size_t kPreambleSize = 4 + 4 + 8 + 4;

// Both steps work on unsigned 32-bit values, so the overflow of the multiplication wraps in a
// defined way. With no bytes the result is the starting value.
std::uint32_t fnv1a(const unsigned char* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

// Copies the value as it lies in memory, so the bytes follow this machine's byte order and the
// type must be trivially copyable. Callers pass or cast to types of a known width, since get()
// must read back the same number of bytes.
template <typename T>
void put(std::vector<unsigned char>& out, T value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Reads values off a byte range, refusing to run past its end.
class Reader {
public:
    Reader(const unsigned char* p, std::size_t n) : p_(p), n_(n) {}
    template <typename T>
    bool get(T& value) {
        // Written as a subtraction because at_ + size could wrap around, while at_ is never above
        // n_. On refusal neither the value nor the position changes.
        if (n_ - at_ < sizeof(T)) return false;
        std::memcpy(&value, p_ + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // Returns a pointer into the range itself, without a copy, so it lasts only as long as the
    // underlying bytes.
    const unsigned char* take(std::size_t n) {
        if (n_ - at_ < n) return nullptr;
        const unsigned char* r = p_ + at_;
        at_ += n;
        return r;
    }
    bool atEnd() const { return at_ == n_; }

private:
    const unsigned char* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

// Detour trusts tile bytes completely (it computes its pointers from the counts in the
// header), so a tile from a file is checked against its own header before Detour sees it.
std::string checkTile(const unsigned char* data, std::size_t size, const dtNavMeshParams& params) {
    // Has to come before the copy below, which would otherwise read past the end of a short tile.
    if (size < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile is not Detour tile data";
    // A negative count would become enormous when cast to size_t. The upper bound keeps the
    // products and sums of sizes below far from overflowing.
    constexpr int kMaxCount = 1 << 24;
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
        if (count < 0 || count > kMaxCount) return "a tile has an impossible element count";
    }
    // The limit is the one from the file's grid, so that a polygon index fits the bits reserved
    // for it.
    if (h.polyCount < 1 || h.polyCount > params.maxPolys) return "a tile has an impossible polygon count";
    // Detour sets up its free list of links by writing to the last link, at index maxLinkCount -
    // 1, so a count of zero would make it write before the array.
    if (h.maxLinkCount < 1 || h.vertCount < 1) return "a tile has no links or vertices";
    // Ground polygons come first and off-mesh connections last, and only ground polygons have
    // surface detail. With 40 polygons of which 3 are connections, the base is 37 and there are 37
    // detail meshes.
    if (h.offMeshBase < 0 || h.offMeshBase + h.offMeshConCount != h.polyCount ||
        h.detailMeshCount != h.offMeshBase) {
        return "a tile's polygon counts disagree";
    }
    if (h.layer != 0 || h.x < 0 || h.y < 0) return "a tile lies outside the grid";

    const auto n = [](int count) { return static_cast<std::size_t>(count); };
    // These sections follow the order and the 4-byte rounding of Detour's own tile layout. The
    // start of a section is the sum of the sizes before it.
    const std::size_t headerSize = align4(sizeof(dtMeshHeader));
    const std::size_t vertsSize = align4(sizeof(float) * 3 * n(h.vertCount));
    const std::size_t polysSize = align4(sizeof(dtPoly) * n(h.polyCount));
    const std::size_t linksSize = align4(sizeof(dtLink) * n(h.maxLinkCount));
    const std::size_t detailMeshesSize = align4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
    const std::size_t detailVertsSize = align4(sizeof(float) * 3 * n(h.detailVertCount));
    const std::size_t detailTrisSize = align4(4 * n(h.detailTriCount));
    const std::size_t bvSize = align4(sizeof(dtBVNode) * n(h.bvNodeCount));
    const std::size_t offMeshSize = align4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
    const std::size_t expected = headerSize + vertsSize + polysSize + linksSize + detailMeshesSize +
                                 detailVertsSize + detailTrisSize + bvSize + offMeshSize;
    // An exact match ties the counts to the real length. The loops below rely on it when they read
    // each section by its count.
    if (expected != size) return "a tile's size disagrees with its header";

    const unsigned char* polysAt = data + headerSize + vertsSize;
    const unsigned char* detailAt = polysAt + polysSize + linksSize;
    const unsigned char* detailTrisAt = detailAt + detailMeshesSize + detailVertsSize;
    const unsigned char* bvAt = detailTrisAt + detailTrisSize;

    // Remembered for the detail pass, where the valid corner numbers depend on how many corners
    // the polygon has.
    std::vector<int> polyVertCount(n(h.polyCount));
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        // Copied out rather than cast, because a tile can start at any offset in the file and may
        // not be aligned for the struct.
        std::memcpy(&poly, polysAt + sizeof(dtPoly) * n(i), sizeof poly);
        // Two corners are allowed because an off-mesh connection is stored as a polygon with just
        // its two end points.
        if (poly.vertCount < 2 || poly.vertCount > DT_VERTS_PER_POLYGON) return "a polygon has a bad corner count";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return "a polygon names a missing vertex";
            const unsigned short nei = poly.neis[j];
            // Neighbours inside the tile are stored as index plus one, with 0 for none, so a value
            // equal to polyCount is the last polygon and valid. With DT_EXT_LINK set the value
            // names a tile side instead.
            if (!(nei & DT_EXT_LINK) && nei > h.polyCount) return "a polygon names a missing neighbour";
        }
        polyVertCount[n(i)] = poly.vertCount;
    }
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail pd;
        std::memcpy(&pd, detailAt + sizeof(dtPolyDetail) * n(i), sizeof pd);
        // Widened to size_t before adding, since the base is a 32-bit number from the file and the
        // sum could otherwise wrap to a small value.
        if (std::size_t(pd.vertBase) + pd.vertCount > n(h.detailVertCount) ||
            std::size_t(pd.triBase) + pd.triCount > n(h.detailTriCount)) {
            return "a polygon's surface detail lies outside the tile";
        }
        // Detail triangles number the polygon's own corners first and its extra vertices after
        // them: with 4 corners and 2 extra vertices, 0 to 5 are valid.
        const int corners = polyVertCount[n(i)] + pd.vertCount;
        for (int t = 0; t < pd.triCount; ++t) {
            const unsigned char* tri = detailTrisAt + 4 * (std::size_t(pd.triBase) + n(t));
            if (tri[0] >= corners || tri[1] >= corners || tri[2] >= corners) {
                return "a surface detail triangle names a missing vertex";
            }
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode node;
        std::memcpy(&node, bvAt + sizeof(dtBVNode) * n(i), sizeof node);
        // A leaf holds a polygon index. A negative value is the number of nodes to skip when a
        // branch is missed, so it may not exceed the node count.
        if (node.i >= h.polyCount || node.i < -h.bvNodeCount) return "a tile's search tree names a missing polygon";
    }
    return {};
}

}  // namespace

struct NavMesh::Impl {
    // Declared before the query, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the query goes first.
    DetourMeshPtr mesh;
    QueryPtr query;
    dtQueryFilter filter;
    std::uint64_t revision = 0;
    int polygons = 0;
    // Scratch for path queries, sized once for the mesh.
    std::vector<dtPolyRef> path;
    // Three floats per corner, whereas straightFlags and straightRefs have one entry per corner.
    std::vector<float> straight;
    std::vector<unsigned char> straightFlags;
    std::vector<dtPolyRef> straightRefs;

    // Sets up the query side for a freshly filled Detour mesh; null (logged) when it cannot.
    static std::unique_ptr<Impl> around(DetourMeshPtr mesh) {
        auto impl = std::make_unique<Impl>();
        const dtNavMesh& m = *mesh;
        // Unused slots of the tile grid have no header and count for nothing.
        for (int i = 0; i < m.getMaxTiles(); ++i) {
            const dtMeshTile* tile = m.getTile(i);
            if (tile && tile->header) impl->polygons += tile->header->polyCount;
        }
        // A search visits each polygon at most a few times (once per tile side it is
        // entered from), so a pool a few times the polygon count never runs dry below the cap.
        const int nodes = std::clamp(impl->polygons * 4, 256, kMaxQueryNodes);
        // The pool holds four nodes per polygon within its limits: 20 polygons get the minimum of
        // 256, 1000 get 4000, and from 16384 upwards the cap of 65535 applies.
        impl->query.reset(dtAllocNavMeshQuery());
        if (!impl->query || dtStatusFailed(impl->query->init(mesh.get(), nodes))) {
            logError("could not set up path queries");
            return nullptr;
        }
        const std::size_t maxPath = static_cast<std::size_t>(std::clamp(impl->polygons, 16, kMaxQueryNodes));
        impl->path.resize(maxPath);
        // Two entries more than the polygon path, leaving room for the start and end points
        // besides the corners between them.
        impl->straight.resize((maxPath + 2) * 3);
        impl->straightFlags.resize(maxPath + 2);
        impl->straightRefs.resize(maxPath + 2);
        impl->filter.setIncludeFlags(kWalkableFlag);
        impl->filter.setExcludeFlags(0);
        // Moving the pointer does not move the mesh itself, so the address given to the query
        // above stays valid.
        impl->mesh = std::move(mesh);
        impl->revision = nextRevision();
        return impl;
    }

    // Returns 0 both when Detour fails and when no polygon lies in the box, so callers have one
    // value to test. onMesh has a meaning only when the result is not 0.
    dtPolyRef nearest(glm::vec3 p, glm::vec3 extents, glm::vec3& onMesh) const {
        if (!finite(p) || !finite(extents)) return 0;
        // Extents are half sizes of the search box; taking the absolute value lets a negative one
        // work like its positive twin.
        const glm::vec3 half = glm::abs(extents);
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(&p.x, &half.x, &filter, &ref, &onMesh.x))) return 0;
        return ref;
    }
};

// These are defaulted below the definition of Impl because destroying or moving what impl_ holds
// can need the complete type.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

bool NavMesh::valid() const { return impl_ != nullptr; }
std::uint64_t NavMesh::revision() const { return impl_ ? impl_->revision : 0; }
int NavMesh::polygonCount() const { return impl_ ? impl_->polygons : 0; }

bool NavMesh::build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                    const NavBuildSettings& s) {
    const auto started = std::chrono::steady_clock::now();
    if (vertices.empty() || indices.empty()) {
        logError("cannot build from no triangles");
        return false;
    }
    if (indices.size() % 3 != 0) {
        logError("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
        return false;
    }
    // Recast counts in int, and the casts below would give wrong or negative numbers past this
    // size.
    if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        indices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        logError("too many vertices or triangles");
        return false;
    }
    if (std::string problem = checkSettings(s); !problem.empty()) {
        logError("bad build settings: " + problem);
        return false;
    }

    // Bounds over the vertices the triangles use, so that stray unused vertices do not
    // stretch the voxel grid.
    const int vertCount = static_cast<int>(vertices.size());
    // The bounds start inside out, so the first vertex replaces both of them.
    glm::vec3 bmin(std::numeric_limits<float>::max()), bmax(-std::numeric_limits<float>::max());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const int v = indices[i];
        // Recast reads vertices through these indices without a check of its own, so a bad one has
        // to be caught here.
        if (v < 0 || v >= vertCount) {
            logError("index " + std::to_string(v) + " at position " + std::to_string(i) + " is out of range");
            return false;
        }
        if (!finite(vertices[static_cast<std::size_t>(v)])) {
            logError("vertex " + std::to_string(v) + " is not a finite point");
            return false;
        }
        bmin = glm::min(bmin, vertices[static_cast<std::size_t>(v)]);
        bmax = glm::max(bmax, vertices[static_cast<std::size_t>(v)]);
    }

    BuildJob job;
    job.verts = &vertices[0].x;
    job.vertCount = vertCount;
    job.indices = &indices;
    job.settings = &s;
    job.bmin = bmin;
    job.bmax = bmax;
    const int triCount = static_cast<int>(indices.size() / 3);

    // A span stores its height in a limited number of bits. With a maximum of 8191 steps and cells
    // 0.2 high, a level can be about 1638 tall.
    if ((bmax.y - bmin.y) / s.cellHeight > static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        logError("the level is too tall for the cell height");
        return false;
    }

    // The marking below only writes to triangles flat enough to walk on, so the others must
    // already hold the null area.
    job.areas.assign(static_cast<std::size_t>(triCount), RC_NULL_AREA);
    BuildContext ctx;  // rcMarkWalkableTriangles reports nothing
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, job.verts, vertCount, indices.data(), triCount,
                            job.areas.data());
    if (std::none_of(job.areas.begin(), job.areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; })) {
        logError("no triangle is walkable (none faces up, counter-clockwise seen from above, within the slope limit)");
        return false;
    }

    rcConfig& cfg = job.config;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // The roundings all go to the strict side. With cells 0.25 high and 0.3 wide, a height of 1.9
    // becomes 8 cells, a climb of 0.6 becomes 2, and a radius of 0.5 becomes 2. The agent may thus
    // lose a narrow passage but does not get one too small for it.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The setting is the side of a square in cells, while Recast wants an area: a size of 8 means
    // 64 cells.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;  // Recast needs a few cells of overlap to match tile edges.
    // Must agree with the widened bounds set in buildTile: 64 cells with a border of 5 make a grid
    // 74 cells wide.
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.width;
    // Recast takes 0 to mean no sampling inside polygons, and settings below 0.9 are turned into
    // that. A setting of 6 with cells of 0.3 samples every 1.8.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.f : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;

    job.tileWorldSize = static_cast<float>(s.tileSize) * s.cellSize;
    // Counted in double so that a vast level cannot overflow an int before the tile limit is
    // tested. A width of 50 with cells of 0.3 gives 167 cells, and with 64-cell tiles 3 tiles. The
    // lower limit of 1 below covers a level with no width.
    const double cellsX = std::ceil(static_cast<double>(bmax.x - bmin.x) / s.cellSize);
    const double cellsZ = std::ceil(static_cast<double>(bmax.z - bmin.z) / s.cellSize);
    const double tilesX = std::max(1.0, std::ceil(cellsX / s.tileSize));
    const double tilesZ = std::max(1.0, std::ceil(cellsZ / s.tileSize));
    if (tilesX * tilesZ > static_cast<double>(1 << kMaxTileBits)) {
        logError("the level needs " + std::to_string(static_cast<long long>(tilesX * tilesZ)) +
                 " tiles, more than " + std::to_string(1 << kMaxTileBits) + "; raise tileSize or cellSize");
        return false;
    }
    job.tilesX = static_cast<int>(tilesX);
    job.tilesZ = static_cast<int>(tilesZ);
    // A grid of 3 by 4 has 12 tiles, which take 4 bits and leave 18, or 262144 polygons per tile.
    // More tiles therefore mean fewer polygons allowed in each.
    const int tileBits = tileBitsFor(job.tilesX * job.tilesZ);
    const int polyBits = kRefBits - tileBits;
    job.maxPolysPerTile = 1 << polyBits;

    // Each triangle goes to every tile its footprint, widened by the border, touches.
    job.trianglesOfTile.resize(static_cast<std::size_t>(job.tilesX * job.tilesZ));
    const float border = static_cast<float>(cfg.borderSize) * s.cellSize;
    const auto tileIndex = [&](float world, float origin, int count) {
        const int t = static_cast<int>(std::floor((world - origin) / job.tileWorldSize));
        // Widened footprints reach beyond the grid at its outer edges, and a point on the far
        // boundary falls one tile past the last. Both are moved to the nearest real tile.
        return std::clamp(t, 0, count - 1);
    };
    for (int t = 0; t < triCount; ++t) {
        const glm::vec3& a = vertices[static_cast<std::size_t>(indices[3 * t])];
        const glm::vec3& b = vertices[static_cast<std::size_t>(indices[3 * t + 1])];
        const glm::vec3& c = vertices[static_cast<std::size_t>(indices[3 * t + 2])];
        // Subtracting the border also changes the height, which does no harm as only x and z are
        // used below.
        const glm::vec3 lo = glm::min(a, glm::min(b, c)) - border;
        const glm::vec3 hi = glm::max(a, glm::max(b, c)) + border;
        const int x0 = tileIndex(lo.x, bmin.x, job.tilesX), x1 = tileIndex(hi.x, bmin.x, job.tilesX);
        const int z0 = tileIndex(lo.z, bmin.z, job.tilesZ), z1 = tileIndex(hi.z, bmin.z, job.tilesZ);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Triangles are visited in order, so the list of a tile is the same in each build
                // of the same input.
                job.trianglesOfTile[static_cast<std::size_t>(z * job.tilesX + x)].push_back(t);
            }
        }
    }

    DetourMeshPtr mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    // The grid starts at the same corner from which buildTile measures its tiles; were the two to
    // differ, tiles would not lie where Detour looks for them.
    rcVcopy(params.orig, &bmin.x);
    params.tileWidth = job.tileWorldSize;
    params.tileHeight = job.tileWorldSize;
    // The full power of two rather than the real tile count, so 12 tiles get 16 slots. load()
    // works out the same number of bits from it.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        logError("could not set up the tile grid");
        return false;
    }

    // Tiles are independent until Detour stitches them, so they voxelise on worker threads;
    // the stitching and the log lines follow grid order on this thread, so neither depends on timing.
    struct Tile {
        int x = 0, z = 0;
        TileResult result = TileResult::Empty;
        // Owns the packed bytes until Detour accepts them, so tiles left over after a failure are
        // freed as well.
        std::unique_ptr<unsigned char, TileDataDeleter> data;
        int size = 0;
        std::vector<LogLine> lines;
    };
    std::vector<Tile> tiles;
    for (int z = 0; z < job.tilesZ; ++z) {
        for (int x = 0; x < job.tilesX; ++x) {
            // Tiles without triangles are not queued. The list is complete before any thread
            // starts, because growing it later would move the entries the workers write to.
            if (job.trianglesOfTile[static_cast<std::size_t>(z * job.tilesX + x)].empty()) continue;
            tiles.push_back({});
            tiles.back().x = x;
            tiles.back().z = z;
        }
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        BuildContext tileCtx;
        // The atomic counter gives an index to one worker only, so a Tile has a single writer and
        // needs no lock. Once a tile has failed no new ones are started, but those under way are
        // finished.
        for (std::size_t i = next++; i < tiles.size() && !failed; i = next++) {
            Tile& t = tiles[i];
            tileCtx.lines.clear();
            unsigned char* data = nullptr;
            // An exception that leaves a thread's function ends the program, so running out of
            // memory is turned into a failed tile.
            try {
                t.result = buildTile(tileCtx, job, t.x, t.z, data, t.size);
            } catch (const std::bad_alloc&) {
                tileCtx.error("out of memory building tile " + std::to_string(t.x) + "," + std::to_string(t.z));
                t.result = TileResult::Failed;
            }
            t.data.reset(data);
            t.lines = std::move(tileCtx.lines);
            if (t.result == TileResult::Failed) failed = true;
        }
    };
    const int wanted = s.buildThreads > 0 ? s.buildThreads
                                          : static_cast<int>(std::min(4u, std::thread::hardware_concurrency()));
    // Never more threads than tiles, so 3 tiles use 3 threads even when 4 are wanted. The lower
    // limit also covers hardware_concurrency() returning 0 when it does not know.
    const int threads = std::clamp(wanted, 1, std::max(1, static_cast<int>(tiles.size())));
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread does its share of the work too.
    for (int i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads only makes it slower
        }
    }
    work();
    // The results may be read only after the joins, which also make the workers' writes visible to
    // this thread. The local variables they use must not go away before then.
    for (std::thread& t : helpers) t.join();

    // Written before the test for failure, so that the messages explaining it reach the log.
    for (const Tile& t : tiles) {
        for (const LogLine& line : t.lines) {
            if (line.level == LogLevel::Error) {
                log::error(line.text);
            } else {
                log::warning(line.text);
            }
        }
    }
    if (failed) return false;

    int builtTiles = 0;
    for (Tile& t : tiles) {
        if (t.result != TileResult::Built) continue;
        // With this flag Detour frees the bytes when the mesh goes, but only if it took the tile.
        // On failure they still belong to t.data, so the release below must come after the test.
        if (dtStatusFailed(mesh->addTile(t.data.get(), t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            logError("could not add tile " + std::to_string(t.x) + "," + std::to_string(t.z));
            return false;
        }
        t.data.release();  // the mesh owns it now
        ++builtTiles;
    }
    // Reached when some triangles are flat enough but all their ground was lost to headroom,
    // erosion or the minimum region size.
    if (builtTiles == 0) {
        logError("nothing is walkable for an agent of this size");
        return false;
    }

    std::unique_ptr<Impl> impl = Impl::around(std::move(mesh));
    if (!impl) return false;
    // Replaced as the last step, so all the failures above leave the previous mesh in use.
    impl_ = std::move(impl);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log::info("navigation: built " + std::to_string(builtTiles) + " tiles, " + std::to_string(impl_->polygons) +
              " polygons from " + std::to_string(triCount) + " triangles in " +
              std::to_string(static_cast<int>(ms)) + " ms");
    return true;
}

std::vector<unsigned char> NavMesh::save() const {
    std::vector<unsigned char> out;
    if (!impl_) return out;
    const dtNavMesh& m = *impl_->mesh;
    const dtNavMeshParams& p = *m.getParams();

    // Put together first, because the preamble in front of it needs its size and checksum.
    std::vector<unsigned char> payload;
    // The order and widths here have to match the reads in load() exactly, since the payload
    // carries no names or types.
    for (float f : {p.orig[0], p.orig[1], p.orig[2], p.tileWidth, p.tileHeight}) put(payload, f);
    put(payload, static_cast<std::int32_t>(p.maxTiles));
    put(payload, static_cast<std::int32_t>(p.maxPolys));
    std::uint32_t tileCount = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        // The same test as in the writing loop below; if the two differed, the count would not
        // match the tiles that follow.
        if (tile && tile->header && tile->dataSize > 0) ++tileCount;
    }
    put(payload, tileCount);
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header || tile->dataSize <= 0) continue;
        put(payload, static_cast<std::uint32_t>(tile->dataSize));
        // The tile is written as it lies in memory. The links in it are included, but Detour
        // builds them anew when load() adds the tile.
        payload.insert(payload.end(), tile->data, tile->data + tile->dataSize);
    }

    out.reserve(kPreambleSize + payload.size());
    out.insert(out.end(), kMagic, kMagic + 4);
    put(out, kFormat);
    put(out, static_cast<std::uint64_t>(payload.size()));
    put(out, fnv1a(payload.data(), payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool NavMesh::load(const std::vector<unsigned char>& bytes) {
    Reader preamble(bytes.data(), bytes.size());
    const unsigned char* magic = preamble.take(4);
    std::uint32_t format = 0, checksum = 0;
    std::uint64_t payloadSize = 0;
    // The tests stop at the first one that fails. Getting past them means that all 20 bytes were
    // there, so the subtraction below cannot wrap around.
    if (!magic || std::memcmp(magic, kMagic, 4) != 0 || !preamble.get(format) || !preamble.get(payloadSize) ||
        !preamble.get(checksum)) {
        logError("the bytes are not a baked navigation mesh");
        return false;
    }
    if (format != kFormat) {
        logError("baked navigation mesh format " + std::to_string(format) + " is not " + std::to_string(kFormat));
        return false;
    }
    if (payloadSize != bytes.size() - kPreambleSize) {
        logError("the baked navigation mesh is truncated or has trailing bytes");
        return false;
    }
    const unsigned char* body = bytes.data() + kPreambleSize;
    // Checked before the payload is interpreted, so ordinary damage is reported as such and not as
    // some odd value in it.
    if (fnv1a(body, static_cast<std::size_t>(payloadSize)) != checksum) {
        logError("the baked navigation mesh is damaged (checksum mismatch)");
        return false;
    }

    Reader in(body, static_cast<std::size_t>(payloadSize));
    dtNavMeshParams params{};
    std::int32_t maxTiles = 0, maxPolys = 0;
    std::uint32_t tileCount = 0;
    bool ok = in.get(params.orig[0]) && in.get(params.orig[1]) && in.get(params.orig[2]) &&
              in.get(params.tileWidth) && in.get(params.tileHeight) && in.get(maxTiles) && in.get(maxPolys) &&
              in.get(tileCount);
    // Tile and polygon bits must fit in a reference together: 16 tiles with 262144 polygons use 4
    // + 18 = 22 and pass, while 32 tiles with as many polygons need 23 and are refused. The finite
    // and positive tests fail for NaN too.
    const bool sane = ok && std::isfinite(params.orig[0]) && std::isfinite(params.orig[1]) &&
                      std::isfinite(params.orig[2]) && params.tileWidth > 0.f && params.tileHeight > 0.f &&
                      maxTiles >= 1 && maxTiles <= (1 << kMaxTileBits) && maxPolys >= 1 &&
                      tileBitsFor(maxTiles) + tileBitsFor(maxPolys) <= kRefBits && tileCount >= 1 &&
                      tileCount <= static_cast<std::uint32_t>(maxTiles);
    if (!sane) {
        logError("the baked navigation mesh has a bad tile grid");
        return false;
    }
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;

    DetourMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        logError("could not set up the baked tile grid");
        return false;
    }
    for (std::uint32_t i = 0; i < tileCount; ++i) {
        std::uint32_t size = 0;
        const unsigned char* src = nullptr;
        // A size larger than what is left gives a null pointer, so a wrong size leads neither to a
        // read past the end nor to a large allocation.
        if (!in.get(size) || !(src = in.take(size))) {
            logError("the baked navigation mesh ends inside a tile");
            return false;
        }
        if (std::string problem = checkTile(src, size, params); !problem.empty()) {
            logError("the baked navigation mesh is damaged: " + problem);
            return false;
        }
        // Detour frees the tile with dtFree, so the copy has to come from dtAlloc. It also needs
        // bytes of its own, as it writes links into them and keeps them after the input is gone.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) {
            logError("out of memory loading a baked navigation mesh");
            return false;
        }
        std::memcpy(data, src, size);
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile still belongs to this function, and no unique_ptr holds it here.
            dtFree(data);
            logError("the baked navigation mesh has a tile Detour refuses (duplicate or outside the grid)");
            return false;
        }
    }
    // The size and checksum can be right even when the tile count leaves bytes unread, so this
    // needs its own test.
    if (!in.atEnd()) {
        logError("the baked navigation mesh has bytes after its last tile");
        return false;
    }
    std::unique_ptr<Impl> impl = Impl::around(std::move(mesh));
    if (!impl) return false;
    // As in build(), the old mesh is given up only when the new one is complete.
    impl_ = std::move(impl);
    return true;
}

std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3 p, glm::vec3 extents) const {
    if (!impl_) return std::nullopt;
    glm::vec3 onMesh(0.f);
    if (impl_->nearest(p, extents, onMesh) == 0) return std::nullopt;
    return onMesh;
}

std::vector<glm::vec3> NavMesh::findPath(glm::vec3 start, glm::vec3 end, bool* partial, glm::vec3 extents) const {
    // Set at once, so that the caller has a defined value after each of the early returns.
    if (partial) *partial = false;
    std::vector<glm::vec3> corners;
    if (!impl_) return corners;
    // Although the method is const, the query and the buffers reached through here are changed by
    // each call.
    Impl& q = *impl_;

    glm::vec3 from(0.f), to(0.f);
    // Both ends are moved onto the mesh, and the path runs between the moved points. If either has
    // no polygon within the extents, the result is empty.
    const dtPolyRef startRef = q.nearest(start, extents, from);
    const dtPolyRef endRef = q.nearest(end, extents, to);
    if (startRef == 0 || endRef == 0) return corners;

    int count = 0;
    const dtStatus found = q.query->findPath(startRef, endRef, &from.x, &to.x, &q.filter, q.path.data(), &count,
                                             static_cast<int>(q.path.size()));
    if (dtStatusFailed(found) || count == 0) return corners;

    // Detour also reports success when it could only get part of the way, so the last polygon
    // tells whether the end was reached.
    const bool reachedEnd = q.path[static_cast<std::size_t>(count - 1)] == endRef;
    if (!reachedEnd) {
        // Detour stops at the polygon whose entry point looked closest to the end, which need
        // not hold the reachable point closest to it. The search has visited every reachable
        // polygon by now, so pick the closest point among them and walk to that.
        const dtNodePool& visited = *q.query->getNodePool();
        float best = std::numeric_limits<float>::max();
        dtPolyRef bestRef = 0;
        // Detour numbers its nodes from 1 and uses 0 for none, hence the inclusive upper limit.
        for (int i = 1; i <= visited.getNodeCount(); ++i) {
            const dtNode* node = visited.getNodeAtIdx(static_cast<unsigned int>(i));
            glm::vec3 point(0.f);
            if (!node || node->id == 0 ||
                dtStatusFailed(q.query->closestPointOnPoly(node->id, &end.x, &point.x, nullptr))) {
                continue;
            }
            // Measured to the point the caller asked for, not to its place on the mesh. Since a
            // closer candidate replaces to, the straight path below ends at the best one.
            const float d = glm::distance(point, end);
            if (d < best) {
                best = d;
                bestRef = node->id;
                to = point;
            }
        }
        if (bestRef == 0) return corners;
        // If the best polygon is already the last of the path, the path stays and only its end
        // point changes. Otherwise a second search goes there; it clears the node pool, so it
        // cannot run before the loop is done.
        if (bestRef != q.path[static_cast<std::size_t>(count - 1)]) {
            const dtStatus again = q.query->findPath(startRef, bestRef, &from.x, &to.x, &q.filter, q.path.data(),
                                                     &count, static_cast<int>(q.path.size()));
            if (dtStatusFailed(again) || count == 0) return corners;
        }
    }

    int cornerCount = 0;
    // Pulls the sequence of polygons tight into the corner points where the route has to bend,
    // with the start and end points included.
    const dtStatus straight = q.query->findStraightPath(
        &from.x, &to.x, q.path.data(), count, q.straight.data(), q.straightFlags.data(), q.straightRefs.data(),
        &cornerCount, static_cast<int>(q.straightFlags.size()));
    if (dtStatusFailed(straight) || cornerCount == 0) return corners;

    corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &q.straight[static_cast<std::size_t>(i) * 3];
        corners.emplace_back(c[0], c[1], c[2]);
    }
    // Refers to the first search: a second one that got to its nearer goal still leaves the path
    // partial.
    if (partial) *partial = !reachedEnd;
    return corners;
}

// ---- Agent ------------------------------------------------------------------

void NavAgentState::setDestination(const NavMesh& mesh, glm::vec3 from, glm::vec3 dest) {
    // When the plan is kept, destination_ keeps its old value too, so small moves add up. With a
    // tolerance of 0.1, a target 0.06 from the planned point changes nothing, and at 0.12 it
    // brings a new plan.
    const bool samePlan = hasDestination_ && hasPath() && meshRevision_ == mesh.revision() &&
                          glm::distance(dest, destination_) <= destinationTolerance && !offCorridor(from);
    if (samePlan) return;
    destination_ = dest;
    hasDestination_ = true;
    plan(mesh, from);
}

void NavAgentState::plan(const NavMesh& mesh, glm::vec3 from) {
    bool partial = false;
    corners_ = mesh.findPath(from, destination_, &partial);
    partial_ = !corners_.empty() && partial;
    // Recorded even when no path was found. advance() tries again in that case because the agent
    // has no path, not because of the revision.
    meshRevision_ = mesh.revision();
}

// Tests only the stretch from the last known position to the next corner, since corners already
// passed are removed.
bool NavAgentState::offCorridor(glm::vec3 position) const {
    if (corners_.empty()) return true;
    const glm::vec3 a = corners_[0];
    const glm::vec3 b = corners_.size() > 1 ? corners_[1] : corners_[0];
    const glm::vec2 ab(b.x - a.x, b.z - a.z);
    const glm::vec2 ap(position.x - a.x, position.z - a.z);
    const float len2 = glm::dot(ab, ab);
    // The place along the stretch nearest to the position, from 0 to 1. For a stretch from (0, 0)
    // to (10, 0) and a position of (4, 0.5), t is 40 / 100 = 0.4 and the sideways distance 0.5. A
    // stretch without length gives t = 0, so the distance is taken to the single point.
    const float t = len2 > 0.f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    const float sideways = glm::length(ap - ab * t);
    const float height = a.y + (b.y - a.y) * t;
    // Negated so that a NaN position counts as off the path.
    return !(sideways <= corridorTolerance && std::abs(position.y - height) <= verticalTolerance);
}

glm::vec3 NavAgentState::advance(const NavMesh& mesh, glm::vec3 position, float speed, float dt) {
    if (!hasDestination_ || !finite(position)) return position;
    glm::vec3 p = position;
    // The plan is made before the speed is looked at, so an agent standing still keeps an
    // up-to-date path as well.
    if (!hasPath() || meshRevision_ != mesh.revision() || offCorridor(position)) {
        plan(mesh, position);
        if (!hasPath()) return position;
        // The first corner is the position moved onto the mesh, so an agent that was pushed off
        // continues from the surface.
        p = corners_[0];
    }

    const float budget = speed * dt;
    // A negative, infinite or NaN budget counts as standing still.
    float step = std::isfinite(budget) && budget > 0.f ? budget : 0.f;
    bool moved = false;
    // One step can pass several corners. With a step of 3, a corner 2 away and the next one 5
    // beyond it, the first is reached, 1 is left over and the agent ends 1 along the second
    // stretch.
    while (step > 0.f && corners_.size() > 1) {
        const glm::vec3 target = corners_[1];
        const float d = glm::distance(p, target);
        moved = true;
        // Two equal corners give a distance of 0, which ends up here as the step is above 0; the
        // division below therefore does not see a zero.
        if (d <= step) {
            p = target;
            step -= d;
            // The corner just reached becomes the first one, so corners_[1] is again the next
            // target.
            corners_.erase(corners_.begin());
        } else {
            p += (target - p) * (step / d);
            step = 0.f;
        }
    }
    // Between corners the straight line can float above or dig into uneven ground.
    if (moved && corners_.size() > 1) {
        // The box is narrow and tall, to correct the height with hardly any shift to the side.
        // When nothing is found the point on the straight line is kept. The last corner is left
        // out because it lies on the mesh already.
        if (std::optional<glm::vec3> ground = mesh.nearestPoint(p, {0.1f, verticalTolerance + 1.f, 0.1f})) p = *ground;
    }
    // Keeps the rule that the first corner is the agent's own position, on which offCorridor and
    // remainingDistance rely. It is set without a move too, so the path follows an object that
    // something else shifts slightly.
    corners_[0] = p;
    return p;
}

void NavAgentState::clear() {
    corners_.clear();
    hasDestination_ = false;
    partial_ = false;
    // No existing mesh has revision 0, so this cannot match one by accident.
    meshRevision_ = 0;
}

float NavAgentState::remainingDistance() const {
    if (corners_.empty()) return std::numeric_limits<float>::infinity();
    float total = 0.f;
    // Corners at 0, 3 and 7 along a line give 3 + 4 = 7. A single corner gives 0, which means the
    // end of the path has been reached.
    for (std::size_t i = 1; i < corners_.size(); ++i) total += glm::distance(corners_[i - 1], corners_[i]);
    return total;
}

bool NavAgentState::arrived(float stoppingDistance) const {
    // This is about the end of the path, so an agent whose destination cannot be reached also
    // arrives, at the closest point. Without a path the answer is false, even for an infinite
    // stopping distance.
    return hasPath() && remainingDistance() <= stoppingDistance;
}

}  // namespace eng
