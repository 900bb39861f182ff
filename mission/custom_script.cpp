/*
 * Casts rays and spheres on a vehicle's behalf, using two parallel lists: the body's colliders and
 * a layer number for each. FindColliders fills the lists and has to run before a cast, since a
 * collider that is not listed stays on its own layer and can be hit.
 */
#include "mission/custom_script.h"

#include "platform/core/engine.h"
#include "platform/physics/vehicle.h"

ENG_REGISTER(CustomScript)

void CustomScript::bind(eng::ClassBuilder<CustomScript>& b) {
    b.field("m_colliders", &CustomScript::m_colliders)
        .readOnly()
        .field("m_colLayers", &CustomScript::m_colLayers)
        .readOnly()
        .op("FindColliders", &CustomScript::FindColliders)
        .op("DisableCollidersRaycast", &CustomScript::DisableCollidersRaycast)
        .op("EnableCollidersRaycast", &CustomScript::EnableCollidersRaycast);
}

void CustomScript::onEnable() {
    // With several of these in a scene, the one enabled last holds the camera.
    if (auto* chase = eng::engine().findObjectOfType<eng::ChaseCamera>()) chase->setTarget(object().ref());
}

void CustomScript::FindColliders() {
    m_colliders.clear();
    // The wheels are rays of the vehicle, not colliders, so every solid collider here is the body's.
    for (eng::Collider* c : object().getComponentsInChildren<eng::Collider>(true)) {
        if (!c->isTrigger() && !dynamic_cast<eng::CharacterController*>(c)) m_colliders.emplace_back(c);
    }
    // Keeps both lists the same length, as the layer helpers index them with one counter.
    m_colLayers.assign(m_colliders.size(), 0);
}

void CustomScript::DisableCollidersRaycast() {
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        if (eng::Collider* c = m_colliders[i].get()) {
            m_colLayers[i] = c->object().layer;
            c->object().layer = kIgnoreRaycastLayer;
        }
    }
}

void CustomScript::EnableCollidersRaycast() {
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        if (eng::Collider* c = m_colliders[i].get()) c->object().layer = m_colLayers[i];
    }
}

eng::Vec3 CustomScript::RaycastOthers(eng::Vec3 from, eng::Vec3 to, std::uint32_t layerMask) {
    const eng::Vec3 d = to - from;
    const float length = glm::length(d);
    // Two equal points have no direction, and the division below would be by zero.
    if (length <= 0.f) return to;
    DisableCollidersRaycast();
    // d / length is the unit direction and length the reach: from (0, 0, 0) to (0, 0, 10) casts
    // along (0, 0, 1) for 10 m.
    const auto hit = eng::Physics::raycast(from, d / length, length, layerMask, true);
    EnableCollidersRaycast();
    return hit ? hit->point : to;
}

float CustomScript::SphereRaycastOthers(eng::Vec3 origin, eng::Vec3 direction, float radius, float maxDistance,
                                        std::uint32_t layerMask) {
    if (glm::length(direction) <= 0.f) return maxDistance;
    DisableCollidersRaycast();
    // Normalizing keeps the reach at maxDistance whatever the length of `direction`.
    const auto hit = eng::Physics::sphereCast(origin, radius, glm::normalize(direction), maxDistance, layerMask, true);
    EnableCollidersRaycast();
    return hit ? hit->distance : maxDistance;
}
