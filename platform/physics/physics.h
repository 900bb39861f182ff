// Physics components over the physics world: rigid bodies, colliders, the
// character controller, ray and sphere queries and the layer collision matrix.
//
// The physics service (installed with the core services, or by the first
// physics component) creates world objects as components are enabled, moves
// bodies whose objects game code moved, steps the world in the engine's fixed
// step, writes body poses back to the transforms, and then hands the step's
// trigger and collision events to every component of the collider's object
// and of its rigid body's object. A collider on a child object belongs to the
// nearest rigid body above it.
#pragma once

#include "platform/physics/rigidbody.h"
#include "platform/physics/collider.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision_mesh.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/terrain_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/layer_pair.h"
#include "platform/physics/physics_scene_settings.h"
#include "platform/physics/physics_step_listener.h"
#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/core/registry.h"
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace eng {

// Adds or removes a listener; the service never owns it.
void addPhysicsStepListener(PhysicsStepListener* listener);
void removePhysicsStepListener(PhysicsStepListener* listener);

// The engine's physics world, for platform components (a fresh one after every
// object in it has gone, so that a scene loaded twice replays the same way).
PhysicsWorld& physicsWorld();
// Changes each time physicsWorld() is replaced, so that a held handle can tell it belongs to an old world.
std::uint64_t physicsWorldSerial();
// Every enabled collider on an active object, in the order they were enabled.
std::vector<Collider*> activeColliders();

// Adds the physics service to the engine (once; later calls do nothing).
void installPhysics();

}  // namespace eng
