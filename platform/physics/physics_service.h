// The physics service behind the physics components; shared by their source
// files in platform/ only. Game code includes physics.h.
#pragma once

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace eng {

// Pose of the frame at `center` (in `o`'s own axes, scaled with it) turned by
// `turn`, expressed in the frame of the ancestor `top` (whose scale applies and
// whose pose does not), or in world when `top` is null. Built from the local
// transforms only, so an unchanged hierarchy gives bit-identical values.
void framePose(const SceneObject& o, const SceneObject* top, Vec3 center, Quat turn, Vec3& position, Quat& rotation);

// The nearest rigid body with a body in the world, on `o` or above it.
Rigidbody* nearestBody(const SceneObject& o);

// World user values name components by their slot, so a destroyed one reads as gone.
std::uint64_t userValueOf(const Component& c);
Component* componentOfUserValue(std::uint64_t value);

// A layer as the world takes it (0..31); others are logged and read as 0.
int worldLayer(const SceneObject& o);

class PhysicsService : public EngineService {
public:
    // The one service, added to the engine on first use; never destroyed.
    static PhysicsService& get();

    // The world, replaced by a fresh one when every object this service put in it has gone.
    PhysicsWorld& world();
    bool hasWorld() const { return world_ != nullptr; }
    std::uint64_t serial() const { return serial_; }
    // Counts the objects (bodies, colliders, characters) this service keeps in the world.
    void created() { ++live_; }
    void destroyed() { --live_; }

    void addBody(Rigidbody* rb);
    void removeBody(Rigidbody* rb);
    void addCollider(Collider* c);
    void removeCollider(Collider* c);
    void addListener(PhysicsStepListener* l);
    void removeListener(PhysicsStepListener* l);
    std::vector<Collider*> colliders() const;

    // A collider was placed in the world: who hears its stays is looked at again before the next step.
    void colliderPlaced() { hearingStale_ = true; }
    // Puts an in-world collider on `rb` (or makes it static when null) at its current pose.
    void attach(Collider& c, Rigidbody* rb);

    // Layers, enable flags and moved bodies, for a query.
    void syncForQuery();
    // Everything game code may have moved since the last step.
    void syncAll();

    void physicsStep(float dt) override;
    void sceneLoaded() override;

    // World-wide settings, kept across worlds.
    Vec3 gravity{0.f, -9.81f, 0.f};
    std::array<std::uint32_t, kLayerCount> ignoredLayers{};  // bit b of row a: a and b do not collide
    void applySettings();

private:
    PhysicsService() = default;
    void syncLayers();
    void syncLayer(Collider& c);
    void syncBodies();
    void syncColliders();
    void refreshHearing();
    void writeBack();
    void deliver(const StepEvents& events);
    void compact();

    std::unique_ptr<PhysicsWorld> world_;
    std::uint64_t serial_ = 0;
    long live_ = 0;
    bool populated_ = false;  // the world has held something since it was made
    int walking_ = 0;         // registries are being walked; removals only null their entries
    bool dirty_ = false;
    bool hearingStale_ = true;           // a collider was placed or moved to another body since the last look
    std::uint64_t hearingSeen_ = ~0ull;  // the component set's version at the last look
    StepEvents events_;         // the step's events, kept for their storage
    std::vector<Rigidbody*> moved_;  // bodies the step moved, kept for its storage

    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<PhysicsStepListener*> listeners_;

    // Pairs whose entry was delivered, so that exits and stays match entries.
    struct TriggerPair {
        ColliderId trigger;
        ColliderId other;
        bool fresh = true;
    };
    std::vector<TriggerPair> triggerPairs_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> contactPairs_;
};

}  // namespace eng
