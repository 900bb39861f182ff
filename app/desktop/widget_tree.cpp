/*
 * Turns the scene's canvases into one flat list of widgets with window rectangles and alphas,
 * rebuilt on each call. collectWidgets() picks the outermost enabled canvases, sorts them by
 * sorting order, and walk() goes down through their children, passing rectangle and alpha from
 * parent to child. Layout is done in canvas units with y going up; CanvasScale::toScreen() turns
 * each result into window units with y going down.
 */
#include "app/desktop/widget_tree.h"

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace desktop {
namespace {

using eng::Vec2;

bool hasCanvasAbove(const eng::SceneObject& o) {
    for (const eng::SceneObject* p = o.parent(); p; p = p->parent()) {
        if (p->getComponent<eng::Canvas>()) return true;
    }
    return false;
}

// The alpha an object's own canvas groups leave of what reaches it from above.
float groupAlpha(const eng::SceneObject& o, float fromAbove) {
    // Enabled groups on one object multiply. With 0.5 from above and groups of 0.8 and 0.5 the
    // result is 0.2, or 0.4 if either one ignores its parent groups.
    float own = 1.f;
    bool ignoreAbove = false;
    for (const eng::CanvasGroup* g : o.getComponents<eng::CanvasGroup>()) {
        if (!g->enabled()) continue;
        own *= g->alpha();
        ignoreAbove = ignoreAbove || g->ignoreParentGroups;
    }
    return ignoreAbove ? own : fromAbove * own;
}

bool hiddenByCanvas(const eng::SceneObject& o) {
    for (const eng::Canvas* c : o.getComponents<eng::Canvas>()) {
        if (!c->enabled()) return true;
    }
    return false;
}

void walk(eng::SceneObject& o, const CanvasRect& parent, float alphaAbove, const CanvasScale& scale,
          std::vector<Widget>& out) {
    if (!o.activeInHierarchy() || o.pendingDestroy() || hiddenByCanvas(o)) return;
    const eng::RectTransform* rt = o.getComponent<eng::RectTransform>();
    // An object without an enabled RectTransform takes its parent's rectangle, so its children are
    // still laid out against something.
    const CanvasRect rect = rt && rt->enabled() ? placeRect(*rt, parent) : parent;
    const float alpha = groupAlpha(o, alphaAbove);
    // Parents go in before their children and siblings in child order, so later entries lie on
    // top.
    out.push_back({&o, scale.toScreen(rect), alpha});
    for (eng::SceneObject* ch : o.children()) walk(*ch, rect, alpha, scale, out);
}

}  // namespace

CanvasScale::CanvasScale(Vec2 window, float topInset) : windowSize(window) {
    const float w = std::max(window.x, 1.f);
    // The inset takes at most a quarter of the height: a window 200 high with an inset of 54 loses
    // 50. The floor of 1 keeps the scale above zero for the division below.
    const float h = std::max(window.y - std::clamp(topInset, 0.f, window.y * 0.25f), 1.f);
    scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    canvasSize = Vec2(w, h) / scale;
}

ScreenRect CanvasScale::toScreen(const CanvasRect& r) const {
    ScreenRect s;
    // Canvas y = 0 is the window's bottom edge, so the top inset stays outside the canvas.
    s.min = Vec2(r.min.x * scale, windowSize.y - (r.min.y + r.size.y) * scale);
    s.max = Vec2((r.min.x + r.size.x) * scale, windowSize.y - r.min.y * scale);
    return s;
}

CanvasRect placeRect(const eng::RectTransform& rt, const CanvasRect& parent) {
    const Vec2 anchorLo = parent.min + parent.size * rt.anchorMin;
    const Vec2 anchorHi = parent.min + parent.size * rt.anchorMax;
    CanvasRect r;
    // With a parent from 0 to 100, both anchors at 0.5, sizeDelta 20, pivot 0.5 and
    // anchoredPosition 10, the size is 20, the pivot lands at 60 and the rectangle runs from 50 to
    // 70.
    r.size = anchorHi - anchorLo + rt.sizeDelta;
    // The pivot sits at the same fraction of the anchor span, moved by the anchored position.
    const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * rt.pivot + rt.anchoredPosition;
    r.min = pivotAt - r.size * rt.pivot;
    return r;
}

std::vector<Widget> collectWidgets(const CanvasScale& scale) {
    std::vector<eng::Canvas*> roots;
    for (eng::Canvas* c : eng::engine().findObjectsOfType<eng::Canvas>()) {
        if (!c->enabled() || hasCanvasAbove(c->object())) continue;
        // An object carrying two canvases is listed once, or its children would be collected
        // twice.
        const bool listed = std::any_of(roots.begin(), roots.end(),
                                        [&](const eng::Canvas* r) { return &r->object() == &c->object(); });
        if (!listed) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const eng::Canvas* a, const eng::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Widget> out;
    const CanvasRect whole{Vec2(0.f), scale.canvasSize};
    for (eng::Canvas* c : roots) {
        eng::SceneObject& o = c->object();
        // The object got in through an enabled canvas but may carry a disabled one too, which
        // hides it.
        if (hiddenByCanvas(o)) continue;
        // The canvas spans the window whatever its own rectangle says.
        const float alpha = groupAlpha(o, 1.f);
        for (eng::SceneObject* ch : o.children()) walk(*ch, whole, alpha, scale, out);
    }
    return out;
}

}  // namespace desktop
