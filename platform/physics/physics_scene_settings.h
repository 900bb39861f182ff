#pragma once

#include "platform/physics/layer_pair.h"
#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace eng {

// A scene's world settings: when enabled it sets gravity and the whole layer
// collision matrix (every pair collides except the listed ones). They stay
// until another scene's settings change them.
class PhysicsSceneSettings : public Component {
    ENG_COMPONENT(PhysicsSceneSettings)
public:
    Vec3 gravity{0.f, -9.81f, 0.f};
    std::vector<LayerPair> ignoreCollisions;

    void onEnable() override;
    static void bind(ClassBuilder<PhysicsSceneSettings>& b);
};

}  // namespace eng
