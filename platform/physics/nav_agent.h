// Navigation in a scene: the surface that builds (or loads) a scene's
// navigation mesh from its static colliders, and agents that plan paths over
// it and walk their objects along them.
#pragma once

#include "platform/physics/navigation.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace eng {

// The walkable surface of a scene. At its start it loads the baked mesh named
// by `bakedFile` (relative to the content folder) or, without one, builds a
// mesh from the solid static box and mesh colliders on the walkable layers.
class NavMeshSurface : public Component {
    ENG_COMPONENT(NavMeshSurface)
public:
    int walkableLayers = -1;  // layer bits whose static colliders are walked on
    std::string bakedFile;    // content-relative; empty builds at start
    float agentRadius = 0.5f;     // m kept from walls
    float agentHeight = 2.f;      // m of clearance
    float agentMaxClimb = 0.6f;   // m
    float agentMaxSlope = 45.f;   // degrees
    float cellSize = 0.3f;        // m

    // Builds from the colliders now (also the "Build" operation); false with an error line when nothing is walkable.
    bool build();
    void Build() { build(); }
    // Replaces the mesh with baked bytes from a file; false with an error line.
    bool loadBaked(const std::string& path);
    // Writes the mesh's bytes for a content tool to ship; false with an error line.
    bool saveBaked(const std::string& path) const;
    const NavMesh& mesh() const { return mesh_; }
    bool ready() const { return mesh_.valid(); }

    // The first enabled surface on an active object, its mesh made on first use; nullptr when there is none.
    static NavMeshSurface* current();

    void onEnable() override;
    void onDisable() override;
    void start() override;
    static void bind(ClassBuilder<NavMeshSurface>& b);

private:
    void prepare();
    NavMesh mesh_;
    bool prepared_ = false;
};

// A walker that plans a path over the current surface to its destination and
// moves its object along it in every frame. Setting the destination again
// (for a target that moves) replans once it has moved more than a little.
class NavMeshAgent : public Component {
    ENG_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;            // m/s
    float stoppingDistance = 0.f;  // m short of the destination where it stops
    float baseOffset = 0.f;        // m of the object's origin above the surface
    bool isStopped = false;        // plans but does not walk
    bool updatePosition = true;    // false: it plans from where its object is but never moves it
    bool updateRotation = true;    // turns to face where it walks

    Vec3 destination() const { return pending_ ? wanted_ : state_.destination(); }
    // Plans from the object's place; without a surface yet it plans at the next frame. False for a non-finite point.
    bool setDestination(Vec3 target);
    // Forgets the destination and the path.
    void resetPath();
    // The agent's position followed by the corners still ahead; the last is the path's end.
    const std::vector<Vec3>& corners() const { return state_.corners(); }
    bool hasPath() const { return state_.hasPath(); }
    // Metres still to walk; infinity without a path.
    float remainingDistance() const { return state_.remainingDistance(); }
    // True when the destination cannot be reached and the path ends at the closest reachable point.
    bool pathPartial() const { return state_.partial(); }

    void update() override;
    static void bind(ClassBuilder<NavMeshAgent>& b);

private:
    Vec3 surfacePosition() const;
    void setDestinationField(Vec3 target) { setDestination(target); }
    NavAgentState state_;
    Vec3 wanted_{0.f};
    bool pending_ = false;
};

}  // namespace eng
