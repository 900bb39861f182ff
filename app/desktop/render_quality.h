// What the engine's quality level (the settings panel's low, medium and high) changes in the desktop renderer:
// the sun's shadows and how far the camera sees.
#pragma once

namespace desktop {

struct RenderQuality {
    bool shadows = true;        // the sun casts shadows
    float farClipScale = 1.f;   // the camera's far clip plane is multiplied by this
};

// The renderer's choices for quality level `level` of the default list (0 Very Low .. 5 Ultra): no shadows and
// a nearer far clip below level 2, shadows from level 2, the camera's own far clip from level 3. Levels outside
// the list take the nearest end.
RenderQuality renderQuality(int level);

}  // namespace desktop
