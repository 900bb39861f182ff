// Whether what touched a world actor is the player's bus. The bus's colliders
// sit on child objects of the tagged bus, so the tag is looked for on the
// collider's object and on the object of the rigid body it moves with.
#pragma once

namespace eng {
class Collider;
class SceneObject;
struct Collision;
}  // namespace eng

namespace actors {

inline constexpr const char* kPlayerTag = "Player";

bool isPlayer(const eng::Collider& other);
bool isPlayer(const eng::Collision& c);
// The object that carries the tag (the collider's own, else its body's); nullptr when neither is the player.
eng::SceneObject* playerObject(const eng::Collider& other);

}  // namespace actors
