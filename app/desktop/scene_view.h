// What the desktop renderer draws of the 3D world: one lit box per drawn
// object, the view it is seen from and the light. Plain data gathered from the
// scene, so that it can be checked without a window.
#pragma once

#include "platform/core/math.h"

#include <string_view>
#include <vector>

namespace eng {
class Camera;
}

namespace desktop {

// One box to draw: a unit cube (-0.5..0.5 on each axis) through `model`.
struct Box {
    eng::Mat4 model{1.f};
    eng::Color color{1.f};
    bool translucent = false;  // a trigger zone: drawn see-through after the solid boxes
};

// Where the world is seen from.
struct View {
    eng::Mat4 view{1.f};
    eng::Mat4 projection{1.f};
    eng::Vec3 eye{0.f};
    bool fromCamera = false;  // false: no camera in the scene, a fallback looks at the boxes
};

// The main light: the direction its rays travel (unit length) and its colour times intensity.
struct Sun {
    eng::Vec3 direction{0.f, -1.f, 0.f};
    eng::Vec3 color{1.f};
};

// The camera the player looks through: the main camera, else the first active one; nullptr when none.
eng::Camera* viewCamera();

// Boxes for every active object with an enabled mesh renderer (drawn through its transform) or, lacking one, a
// box collider (a box of its size at its centre), skipping layers the camera leaves out or culls at the distance.
std::vector<Box> collectBoxes(const eng::Camera* camera);

// The camera's view and projection for a window of `aspect` (width / height); without a camera a view from above
// and behind that takes in every box.
View makeView(const eng::Camera* camera, const std::vector<Box>& boxes, float aspect);

// The first active directional light, else a light from high in the south-west.
Sun mainLight();

// The colour of an object that has no material colour: a grey by tag and layer.
eng::Color greyFor(std::string_view tag, int layer);

}  // namespace desktop
