#pragma once

#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A view of the world. Per-layer cull distances hide objects of a layer
// beyond a distance; 0 means the far clip plane.
class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;      // cameras with higher depth draw later
    int cullingMask = -1;   // layers drawn, one bit per layer
    std::array<float, 32> layerCullDistances{};

    // The distance beyond which objects of `layer` are not drawn.
    float cullDistance(int layer) const;
    // Whether an object of `layer` at `distance` metres from the camera is drawn.
    bool draws(int layer, float distance) const;

    // The first active and enabled camera on an object tagged "MainCamera", or nullptr.
    static Camera* main();
    // Active and enabled cameras, by depth.
    static std::vector<Camera*> allCameras();

    static void bind(ClassBuilder<Camera>& b);
};

}  // namespace eng
