// Whether a player's finger could press a widget: the widget on top at the
// centre of its rectangle, as the screen is laid out now, must be it or lie
// inside it. A full-screen cover that catches touches (a loading panel) takes
// every touch below it, as on a phone.
#include "app/runner/script_support.h"
#include "platform/core/object.h"
#include "platform/media/input.h"
#include "platform/ui/widget_layout.h"

namespace runner {

namespace {

eng::ui::CanvasScale screenScale() {
    return eng::ui::CanvasScale(eng::Vec2(static_cast<float>(eng::input::screenWidth()),
                                          static_cast<float>(eng::input::screenHeight())));
}

}  // namespace

bool fingerReaches(const eng::SceneObject& o, std::string& why) {
    const eng::ui::CanvasScale scale = screenScale();
    const std::vector<eng::ui::Widget> widgets = eng::ui::collectWidgets(scale);
    eng::Vec2 at{0.f};
    if (!eng::ui::touchPoint(widgets, o, scale, at)) {
        why = "\"" + o.path() + "\" is on no screen a finger can touch";
        return false;
    }
    eng::SceneObject* top = eng::ui::widgetAt(widgets, at);
    if (top && top != &o && !top->isDescendantOf(&o)) {
        why = "\"" + o.path() + "\" is covered by \"" + top->path() + "\"";
        return false;
    }
    return true;
}

bool touchPointOf(const eng::SceneObject& o, eng::Vec2& at, std::string& why) {
    const eng::ui::CanvasScale scale = screenScale();
    if (eng::ui::touchPoint(eng::ui::collectWidgets(scale), o, scale, at)) return true;
    why = "\"" + o.path() + "\" is on no screen a finger can touch";
    return false;
}

eng::SceneObject* widgetUnderFinger(float x, float y) {
    const eng::ui::CanvasScale scale = screenScale();
    return eng::ui::widgetAt(eng::ui::collectWidgets(scale), eng::Vec2(x, y));
}

}  // namespace runner
