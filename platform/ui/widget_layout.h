// Where the widgets of the scene's canvases land on the screen, in drawing
// order, and which of them a touch lands on. Canvases are laid out at a reference resolution of 1920 x 1080 and
// scaled to fit the window; rectangles follow the anchors, pivot, anchored
// position and size delta of each RectTransform.
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace eng {
class RectTransform;
class SceneObject;
}  // namespace eng

namespace eng::ui {

inline constexpr float kReferenceWidth = 1920.f;
inline constexpr float kReferenceHeight = 1080.f;

// A rectangle in canvas units, y up from the bottom-left corner.
struct CanvasRect {
    Vec2 min{0.f};
    Vec2 size{0.f};
};

// A rectangle in window pixels, y down from the top-left corner.
struct ScreenRect {
    Vec2 min{0.f};
    Vec2 max{0.f};
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// How canvas units map to the window: one scale for both axes, the largest at
// which the reference resolution still fits, so nothing anchored falls off.
struct CanvasScale {
    // `topInset` points at the top are kept free (the banner slots' strip): the canvas starts below them.
    explicit CanvasScale(Vec2 windowSize, float topInset = 0.f);
    float scale = 1.f;            // window pixels per canvas unit
    Vec2 canvasSize{0.f};    // the window in canvas units (at least the reference size on both axes)
    Vec2 windowSize{0.f};
    ScreenRect toScreen(const CanvasRect& r) const;
};

// The rectangle of `rt` inside its parent's rectangle.
CanvasRect placeRect(const RectTransform& rt, const CanvasRect& parent);

// One object of a canvas that the player can see.
struct Widget {
    SceneObject* object = nullptr;
    ScreenRect rect;
    float alpha = 1.f;  // product of the canvas groups' alphas above it (and its own)
};

// Every active object under each enabled root canvas (the canvas object itself
// excluded), lowest sorting order first, each parent before its children, and
// siblings in order: later entries draw on top. A disabled canvas hides all
// below it; objects without a RectTransform take their parent's rectangle.
std::vector<Widget> collectWidgets(const CanvasScale& scale);

// The widget that catches a touch at `point` (screen pixels) among `widgets`:
// the topmost one there that a pointer reaches and that shows a graphic or is
// a control. nullptr: the touch lands on no widget and goes to the game.
SceneObject* widgetAt(const std::vector<Widget>& widgets, Vec2 point);

// Where a player would touch the object: the centre of its rectangle. False
// when it is not among `widgets` (on no enabled canvas) or its centre is off the screen.
bool touchPoint(const std::vector<Widget>& widgets, const SceneObject& o, const CanvasScale& scale, Vec2& out);

}  // namespace eng::ui
