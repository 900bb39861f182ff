/*
 * Lays out the scene's canvases for a window and finds what a touch lands on. A CanvasScale is
 * built first from the window size; collectWidgets then takes the root canvases in sorting order
 * and walks down their children, handing each parent's rectangle and alpha to the next level. The
 * resulting list holds window pixels in drawing order, so widgetAt searches it from the end. Its
 * object pointers are plain ones, so the list must be collected again after objects are destroyed
 * or moved.
 */
#include "platform/ui/widget_layout.h"

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace eng::ui {
namespace {

bool hasCanvasAbove(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent()) {
        if (p->getComponent<Canvas>()) return true;
    }
    return false;
}

// The alpha an object's own canvas groups leave of what reaches it from above.
float groupAlpha(const SceneObject& o, float fromAbove) {
    // Groups on one object multiply: 0.5 from above with own groups of 0.8 and 0.5 leaves 0.2. One
    // enabled group that ignores its parents drops the 0.5 from above, leaving 0.4.
    float own = 1.f;
    bool ignoreAbove = false;
    for (const CanvasGroup* g : o.getComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        own *= g->alpha();
        ignoreAbove = ignoreAbove || g->ignoreParentGroups;
    }
    return ignoreAbove ? own : fromAbove * own;
}

bool hiddenByCanvas(const SceneObject& o) {
    for (const Canvas* c : o.getComponents<Canvas>()) {
        if (!c->enabled()) return true;
    }
    return false;
}

void walk(SceneObject& o, const CanvasRect& parent, float alphaAbove, const CanvasScale& scale,
          std::vector<Widget>& out) {
    if (!o.activeInHierarchy() || o.pendingDestroy() || hiddenByCanvas(o)) return;
    const RectTransform* rt = o.getComponent<RectTransform>();
    CanvasRect rect = rt && rt->enabled() ? placeRect(*rt, parent) : parent;
    if (rt && rt->enabled()) {
        // The object's scale grows or shrinks its rectangle about the pivot, its children's with it (a button that
        // pulses; controls put away at scale 0 are neither seen nor touched).
        const Vec2 s = glm::abs(Vec2(o.transform.localScale()));
        if (s != Vec2(1.f)) {
            // A rectangle 100 wide at 200 with pivot 0.5 grows about 250; scale 2 makes it 200
            // wide, starting at 150.
            const Vec2 pivotAt = rect.min + rect.size * rt->pivot;
            rect.size *= s;
            rect.min = pivotAt - rect.size * rt->pivot;
        }
    }
    const float alpha = groupAlpha(o, alphaAbove);
    out.push_back({&o, scale.toScreen(rect), alpha});
    for (SceneObject* ch : o.children()) walk(*ch, rect, alpha, scale, out);
}

}  // namespace

CanvasScale::CanvasScale(Vec2 window, float topInset) : windowSize(window) {
    const float w = std::max(window.x, 1.f);
    const float h = std::max(window.y - std::clamp(topInset, 0.f, window.y * 0.25f), 1.f);
    // For 2400 x 1080 the ratios are 1.25 and 1: the scale is 1 and the canvas 2400 x 1080 units.
    scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    canvasSize = Vec2(w, h) / scale;
}

ScreenRect CanvasScale::toScreen(const CanvasRect& r) const {
    ScreenRect s;
    // y flips here. The full window height is used, so the canvas bottom rests on the window
    // bottom and an inset stays free at the top.
    s.min = Vec2(r.min.x * scale, windowSize.y - (r.min.y + r.size.y) * scale);
    s.max = Vec2((r.min.x + r.size.x) * scale, windowSize.y - r.min.y * scale);
    return s;
}

CanvasRect placeRect(const RectTransform& rt, const CanvasRect& parent) {
    const Vec2 anchorLo = parent.min + parent.size * rt.anchorMin;
    const Vec2 anchorHi = parent.min + parent.size * rt.anchorMax;
    CanvasRect r;
    // Stretched anchors add the delta to the span: 0 and 1 in a 1920 wide parent with delta -40
    // give 1880. Equal anchors leave the delta as the size.
    r.size = anchorHi - anchorLo + rt.sizeDelta;
    // The pivot sits at the same fraction of the anchor span, moved by the anchored position.
    const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * rt.pivot + rt.anchoredPosition;
    r.min = pivotAt - r.size * rt.pivot;
    return r;
}

std::vector<Widget> collectWidgets(const CanvasScale& scale) {
    std::vector<Canvas*> roots;
    for (Canvas* c : engine().findObjectsOfType<Canvas>()) {
        if (!c->enabled() || hasCanvasAbove(c->object())) continue;
        // An object with two canvases is listed once, or its children would be walked twice.
        const bool listed = std::any_of(roots.begin(), roots.end(),
                                        [&](const Canvas* r) { return &r->object() == &c->object(); });
        if (!listed) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Widget> out;
    const CanvasRect whole{Vec2(0.f), scale.canvasSize};
    for (Canvas* c : roots) {
        SceneObject& o = c->object();
        // Another canvas on the same object may be disabled.
        if (hiddenByCanvas(o)) continue;
        // The canvas spans the window whatever its own rectangle says.
        const float alpha = groupAlpha(o, 1.f);
        for (SceneObject* ch : o.children()) walk(*ch, whole, alpha, scale, out);
    }
    return out;
}

SceneObject* widgetAt(const std::vector<Widget>& widgets, Vec2 point) {
    for (size_t i = widgets.size(); i-- > 0;) {
        SceneObject& o = *widgets[i].object;
        if (!widgets[i].rect.contains(point)) continue;
        bool catches = false;
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (dynamic_cast<const Graphic*>(c.get()) || dynamic_cast<const Selectable*>(c.get())) catches = true;
        }
        // A widget that does not catch lets the search go on to those beneath.
        if (catches && pointerReaches(o)) return &o;
    }
    return nullptr;
}

bool touchPoint(const std::vector<Widget>& widgets, const SceneObject& o, const CanvasScale& scale, Vec2& out) {
    for (const Widget& w : widgets) {
        if (w.object != &o) continue;
        // Filled in even when the centre is off the screen and the result is false.
        out = (w.rect.min + w.rect.max) * 0.5f;
        return out.x >= 0.f && out.y >= 0.f && out.x < scale.windowSize.x && out.y < scale.windowSize.y;
    }
    return false;
}

}  // namespace eng::ui
