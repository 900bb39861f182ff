// Navigation meshes and path following for walking agents, built over
// Recast/Detour. Points are world-space metres with y up; no Recast type
// appears here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

// How a navigation mesh is voxelised and simplified. Lengths in metres, angles in degrees.
struct NavBuildSettings {
    float cellSize = 0.3f;        // horizontal voxel size
    float cellHeight = 0.2f;      // vertical voxel size
    float agentHeight = 2.0f;     // clearance an agent needs under a ceiling
    float agentRadius = 0.5f;     // the mesh keeps this far from walls and edges
    float agentMaxClimb = 0.6f;   // highest step an agent walks up or down
    float agentMaxSlope = 45.f;   // steepest walkable ground
    float regionMinSize = 8.f;    // walkable patches smaller than this many cells across are dropped
    float regionMergeSize = 20.f; // patches smaller than this many cells across merge into neighbours
    float edgeMaxLength = 12.f;   // longest mesh border edge
    float edgeMaxError = 1.3f;    // how far a simplified border may stray from the voxel outline, in cells
    int vertsPerPoly = 6;         // 3 to 6
    float detailSampleDistance = 6.f;  // in cells; below 1 the surface detail is not sampled
    float detailSampleMaxError = 1.f;  // in cell heights
    int tileSize = 128;           // tile edge in cells; the level is cut into square tiles of this size
    int buildThreads = 0;         // threads that build tiles; 0 takes up to 4, as the machine has cores
};

// A walkable surface for one scene and the path queries over it. Move-only.
// Queries share one search state inside, so use a mesh from one thread at a time.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds from a triangle soup (world-space vertices, 3 indices per triangle,
    // counter-clockwise seen from the walkable side). Logs an error and returns false
    // when the input is malformed or nothing is walkable; the mesh then keeps what it had.
    bool build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
               const NavBuildSettings& settings = {});

    // The mesh as bytes for a content tool to bake ahead of time (empty when not valid).
    // The bytes are in this machine's byte order.
    std::vector<unsigned char> save() const;
    // Replaces the mesh with baked bytes. Logs an error and returns false when they are
    // damaged or not a mesh; the mesh then keeps what it had.
    bool load(const std::vector<unsigned char>& bytes);

    // True once a build or load succeeded.
    bool valid() const;
    // Changes with every successful build or load; 0 while not valid. Lets a path holder notice a new mesh.
    std::uint64_t revision() const;
    // Number of walkable polygons, for diagnostics.
    int polygonCount() const;

    // The point of the mesh nearest to `p` inside the box of half-size `extents`; nullopt when none.
    std::optional<glm::vec3> nearestPoint(glm::vec3 p, glm::vec3 extents = {2, 4, 2}) const;

    // The corners of the shortest path from `start` to `end`, both included, on the mesh
    // (each end snapped within `extents`). Empty when either end is off the mesh. When `end`
    // cannot be reached the corners lead to the reachable point closest to it and
    // `*partial` is set.
    std::vector<glm::vec3> findPath(glm::vec3 start, glm::vec3 end, bool* partial = nullptr,
                                    glm::vec3 extents = {2, 4, 2}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Path-following state of one agent: its destination, the corners still ahead,
// and replanning when the destination moves or the agent is pushed off its path.
// Holds no reference to the mesh; pass the same mesh to every call.
class NavAgentState {
public:
    // A new destination closer than this to the planned one (metres) keeps the current path.
    float destinationTolerance = 0.25f;
    // A position further than this from the path ahead (horizontally, metres) replans from there.
    float corridorTolerance = 0.5f;
    // The same, vertically (metres).
    float verticalTolerance = 1.0f;

    // Plans a path from `from` to `dest`, unless `dest` is within destinationTolerance of
    // the destination of the current path.
    void setDestination(const NavMesh& mesh, glm::vec3 from, glm::vec3 dest);
    // Moves from `position` up to speed (m/s) * dt (s) along the path, through corners,
    // and returns the new position on the mesh. Without a path the position comes back unchanged.
    glm::vec3 advance(const NavMesh& mesh, glm::vec3 position, float speed, float dt);
    // Forgets the destination and the path.
    void clear();

    // The agent's position followed by the corners still ahead; the last is the path's end.
    const std::vector<glm::vec3>& corners() const { return corners_; }
    bool hasPath() const { return !corners_.empty(); }
    bool hasDestination() const { return hasDestination_; }
    glm::vec3 destination() const { return destination_; }
    // True when the destination cannot be reached and the path ends at the closest reachable point.
    bool partial() const { return partial_; }
    // Length of the path still ahead in metres; infinity without a path.
    float remainingDistance() const;
    // True when the path's end is at most `stoppingDistance` metres ahead.
    bool arrived(float stoppingDistance) const;

private:
    void plan(const NavMesh& mesh, glm::vec3 from);
    bool offCorridor(glm::vec3 position) const;

    std::vector<glm::vec3> corners_;
    glm::vec3 destination_{0.f};
    bool hasDestination_ = false;
    bool partial_ = false;
    std::uint64_t meshRevision_ = 0;
};

}  // namespace eng
