// What the engine's quality level (the settings panel's low, medium and high) changes in the desktop renderer:
// the sun's shadows, how far the camera sees and the scale the world is drawn at.
#pragma once

namespace desktop {

struct RenderQuality {
    bool shadows = true;        // the sun casts shadows
    float farClipScale = 1.f;   // the camera's far clip plane is multiplied by this
    // The world is drawn at this share of the window's width and height and stretched to fill it: a machine
    // that cannot shade every pixel of a large window at the lower levels still keeps its frame rate. The
    // widgets are always drawn at full size.
    float renderScale = 1.f;
};

// The renderer's choices for quality level `level` of the default list (0 Very Low .. 5 Ultra): no shadows and
// a nearer far clip below level 2, shadows from level 2, the camera's own far clip from level 3; the world at
// full scale from level 2, below it at 3/4 (Low) and 2/3 (Very Low). Levels outside the list take the nearest end.
RenderQuality renderQuality(int level);

}  // namespace desktop
