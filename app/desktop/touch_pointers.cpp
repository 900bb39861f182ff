#include "app/desktop/touch_pointers.h"

#include "platform/core/object.h"
#include "platform/media/input.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/ui.h"
#include "platform/ui/pointer_trigger.h"

#include <set>

namespace desktop {
namespace {

// The pedal or steering arrow under a finger: the topmost one whose rectangle holds the point (a label or a picture
// drawn over it does not take the finger from it).
eng::DrivingControl* pedalAt(const std::vector<Widget>& widgets, eng::Vec2 at) {
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (!it->rect.contains(at) || !eng::ui::pointerReaches(*it->object)) continue;
        eng::DrivingControl* c = it->object->getComponent<eng::DrivingControl>();
        if (c && c->enabled() && c->role != eng::DrivingControlRole::Wheel) return c;
    }
    return nullptr;
}

}  // namespace

bool TouchPointers::handle(const SDL_Event& e, const std::vector<Widget>& widgets, eng::Vec2 windowSize, bool adUp) {
    // The mouse SDL makes of the first finger: on a pedal or an arrow it holds it here until the finger lifts
    // (the widgets would take the mouse as a click).
    if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) &&
        (e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) {
        if (e.type == SDL_MOUSEBUTTONDOWN && !adUp) {
            const eng::Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (eng::DrivingControl* pedal = pedalAt(widgets, at)) {
                pedal->Press();
                mousePedal_ = eng::Ref<eng::DrivingControl>(pedal);
                return true;
            }
        }
        if (!mousePedal_.get()) return false;
        if (e.type == SDL_MOUSEBUTTONUP) {
            mousePedal_.get()->Release();
            mousePedal_ = eng::Ref<eng::DrivingControl>();
        }
        return true;
    }
    if (e.type != SDL_FINGERDOWN && e.type != SDL_FINGERMOTION && e.type != SDL_FINGERUP) return false;
    const SDL_FingerID id = e.tfinger.fingerId;
    // As SDL does: the first finger down while none is the mouse becomes the mouse until it lifts.
    if (e.type == SDL_FINGERDOWN && !mouseFinger_) {
        mouseFinger_ = id;
        return true;
    }
    if (mouseFinger_ && *mouseFinger_ == id) {
        if (e.type == SDL_FINGERUP) mouseFinger_.reset();
        return true;
    }
    const eng::Vec2 at(e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y);
    // The game's touches count pixels from the bottom-left corner.
    const eng::Vec2 gameAt(at.x, windowSize.y - at.y);
    if (e.type == SDL_FINGERUP) {
        lift(id);
        return true;
    }
    if (e.type == SDL_FINGERMOTION) {
        const auto it = fingers_.find(id);
        if (it != fingers_.end() && !it->second.trigger.get() && !it->second.pedal.get())
            eng::input::touchDown(gameAt.x, gameAt.y, it->second.slot);
        return true;
    }
    if (fingers_.count(id)) return true;
    std::set<int> used;
    for (const auto& [other, f] : fingers_) used.insert(f.slot);
    Finger f;
    while (used.count(++f.slot)) {}
    eng::SceneObject* hit = adUp ? nullptr : eng::ui::widgetAt(widgets, at);
    if (hit) {
        if (eng::DrivingControl* pedal = pedalAt(widgets, at)) {
            pedal->Press();
            f.pedal = eng::Ref<eng::DrivingControl>(pedal);
        }
        eng::PointerTrigger* t = f.pedal.get() ? nullptr : eng::PointerTrigger::forTouchOn(*hit);
        // A finger on any other widget presses nothing: taps on buttons are the first finger's.
        if (t && !t->held() && t->pointerDown()) f.trigger = eng::Ref<eng::PointerTrigger>(t);
    } else if (!adUp) {
        eng::input::touchDown(gameAt.x, gameAt.y, f.slot);
    }
    fingers_.emplace(id, f);
    return true;
}

void TouchPointers::lift(SDL_FingerID id) {
    const auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    if (eng::PointerTrigger* t = it->second.trigger.get()) {
        t->pointerUp();
    } else if (eng::DrivingControl* c = it->second.pedal.get()) {
        c->Release();
    } else {
        eng::input::touchUp(it->second.slot);
    }
    fingers_.erase(it);
}

void TouchPointers::releaseAll() {
    if (eng::DrivingControl* c = mousePedal_.get()) c->Release();
    mousePedal_ = eng::Ref<eng::DrivingControl>();
    while (!fingers_.empty()) lift(fingers_.begin()->first);
}

}  // namespace desktop
