// Ray and sphere casts from a vehicle that do not meet the vehicle itself:
// its own solid colliders step onto the ignore-raycast layer for the cast.
// Enabled, it becomes the target of the scene's chase camera.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"

#include <cstdint>
#include <vector>

class CustomScript : public eng::Component {
    ENG_COMPONENT(CustomScript)
public:
    static constexpr int kIgnoreRaycastLayer = 2;

    void onEnable() override;

    // Collects every solid collider under the vehicle, inactive ones included.
    void FindColliders();
    void DisableCollidersRaycast();
    void EnableCollidersRaycast();
    // The first point a ray from `from` towards `to` meets within their distance, or `to`.
    eng::Vec3 RaycastOthers(eng::Vec3 from, eng::Vec3 to, std::uint32_t layerMask);
    // The distance a sphere swept from `origin` travels before it meets something, or `maxDistance`.
    float SphereRaycastOthers(eng::Vec3 origin, eng::Vec3 direction, float radius, float maxDistance,
                              std::uint32_t layerMask);

    size_t colliderCount() const { return m_colliders.size(); }
    static void bind(eng::ClassBuilder<CustomScript>& b);

private:
    std::vector<eng::Ref<eng::Collider>> m_colliders;
    std::vector<int> m_colLayers;
};
