/*
 * Tells whether a contact belongs to the player by comparing tags on the touched object and on its
 * rigid body's object.
 */
#include "mission/player_tag.h"

#include "platform/physics/physics.h"

namespace actors {

eng::SceneObject* playerObject(const eng::Collider& other) {
    eng::SceneObject& own = other.object();
    if (own.compareTag(kPlayerTag)) return &own;
    if (eng::Rigidbody* body = other.attachedRigidbody()) {
        if (body->object().compareTag(kPlayerTag)) return &body->object();
    }
    return nullptr;
}

bool isPlayer(const eng::Collider& other) { return playerObject(other) != nullptr; }

bool isPlayer(const eng::Collision& c) {
    // Either pointer may be null, so each is tested before its tag is read.
    if (c.gameObject && c.gameObject->compareTag(kPlayerTag)) return true;
    return c.rigidbody && c.rigidbody->object().compareTag(kPlayerTag);
}

}  // namespace actors
