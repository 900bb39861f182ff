// What the desktop renderer draws of the 3D world: one item per drawn mesh
// (a MeshRenderer's named mesh, or a box collider's box for what has none),
// the coloured markers of the route's stops, the view it is seen from and the
// light. Plain data gathered from the scene, so that it can be checked
// without a window.
#pragma once

#include "platform/core/math.h"
#include "platform/media/mesh.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Camera;
}

namespace desktop {

// One thing to draw: `mesh` (the unit cube -0.5..0.5 when empty) through `model`.
struct Drawable {
    eng::Mat4 model{1.f};
    eng::Color color{1.f};
    std::shared_ptr<const eng::Mesh> mesh;
    std::string texture;         // texture_library name; empty: none
    eng::Vec2 uvScale{1.f};      // texture repeats across u and v
    eng::Vec2 uvOffset{0.f};
    bool translucent = false;    // a marker: drawn see-through after the solid things, casting no shadow
    bool castShadows = true;
    eng::Bounds bounds;          // in the world: what culling tests
};

// Where the world is seen from.
struct View {
    eng::Mat4 view{1.f};
    eng::Mat4 projection{1.f};
    eng::Vec3 eye{0.f};
    eng::Vec3 forward{0.f, 0.f, 1.f};
    bool fromCamera = false;  // false: no camera in the scene, a fallback looks at the boxes
};

// The main light: the direction its rays travel (unit length) and its colour times intensity.
struct Sun {
    eng::Vec3 direction{0.f, -1.f, 0.f};
    eng::Vec3 color{1.f};
};

// The camera the player looks through: of the active cameras the one drawn last (highest depth, then the later
// in the scene); nullptr when none.
eng::Camera* viewCamera();

// Everything drawn of the active objects: meshes through their transforms, box colliders of what has no mesh,
// the route's stops, checkpoints and final stop as coloured markers with a beacon over them, and the lines of
// line renderers as flat strips along their points. With a camera,
// what lies outside its view (for a window of `aspect`), on a layer it leaves out, or farther than the layer's
// cull distance (measured to the nearest point of the thing's bounds) is left out.
// `farClipScale` shortens the camera's far clip plane (the quality setting's view distance).
std::vector<Drawable> collectBoxes(const eng::Camera* camera, float aspect = 16.f / 9.f, float farClipScale = 1.f);

// Whether any part of `b` lies inside the view volume of `viewProjection`.
bool inView(const eng::Mat4& viewProjection, const eng::Bounds& b);

// The camera's view and projection for a window of `aspect` (width / height); without a camera a view from above
// and behind that takes in every box.
View makeView(const eng::Camera* camera, const std::vector<Drawable>& boxes, float aspect, float farClipScale = 1.f);

// The first active directional light, else a light from high in the south-west.
Sun mainLight();

// The colour of an object that has no material colour: a grey by tag and layer.
eng::Color greyFor(std::string_view tag, int layer);

}  // namespace desktop
