// Where the widgets of the scene's canvases land in the window, in drawing
// order. Canvases are laid out at a reference resolution of 1920 x 1080 and
// scaled to fit the window; rectangles follow the anchors, pivot, anchored
// position and size delta of each RectTransform.
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace eng {
class RectTransform;
class SceneObject;
}  // namespace eng

namespace desktop {

inline constexpr float kReferenceWidth = 1920.f;
inline constexpr float kReferenceHeight = 1080.f;
// The strip at the top of the window where the top banners sit (a 50-point banner and a small gap).
inline constexpr float kBannerStrip = 54.f;

// A rectangle in canvas units, y up from the bottom-left corner.
struct CanvasRect {
    eng::Vec2 min{0.f};
    eng::Vec2 size{0.f};
};

// A rectangle in window pixels, y down from the top-left corner.
struct ScreenRect {
    eng::Vec2 min{0.f};
    eng::Vec2 max{0.f};
    eng::Vec2 size() const { return max - min; }
    bool contains(eng::Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// How canvas units map to the window: one scale for both axes, the largest at
// which the reference resolution still fits, so nothing anchored falls off.
struct CanvasScale {
    // `topInset` points at the top are kept free (the banner slots' strip): the canvas starts below them.
    explicit CanvasScale(eng::Vec2 windowSize, float topInset = 0.f);
    float scale = 1.f;            // window pixels per canvas unit
    eng::Vec2 canvasSize{0.f};    // the window in canvas units (at least the reference size on both axes)
    eng::Vec2 windowSize{0.f};
    ScreenRect toScreen(const CanvasRect& r) const;
};

// The rectangle of `rt` inside its parent's rectangle.
CanvasRect placeRect(const eng::RectTransform& rt, const CanvasRect& parent);

// One object of a canvas that the player can see.
struct Widget {
    eng::SceneObject* object = nullptr;
    ScreenRect rect;
    float alpha = 1.f;  // product of the canvas groups' alphas above it (and its own)
};

// Every active object under each enabled root canvas (the canvas object itself
// excluded), lowest sorting order first, each parent before its children, and
// siblings in order: later entries draw on top. A disabled canvas hides all
// below it; objects without a RectTransform take their parent's rectangle.
std::vector<Widget> collectWidgets(const CanvasScale& scale);

}  // namespace desktop
