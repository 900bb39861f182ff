#include "app/desktop/bindings.h"

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace desktop {

const std::vector<Binding>& bindings() {
    static const std::vector<Binding> table = {
        {"StartEngine", "start the engine", {"I"}, {"North"}, {"startEnginePanel/Start", "RigCanvas/StartEngine"}},
        {"Horn", "sound the horn", {"H"}, {"LeftStick"}, {"RigCanvas/Horn0", "RigCanvas/Horn1", "RigCanvas/Horn2"}},
        {"IndicatorLeft", "left indicator on and off", {"Q"}, {"DpadLeft"}, {"RigCanvas/IndicatorLeft"}},
        {"IndicatorRight", "right indicator on and off", {"E"}, {"DpadRight"}, {"RigCanvas/IndicatorRight"}},
        {"Lights", "head lights on and off", {"L"}, {"DpadUp"}, {"RigCanvas/HeadLight"}},
        {"Door", "open and close the door", {"O"}, {"West"}, {"RigCanvas/Door"}},
        {"GearUp", "gear up", {"G", "PageUp"}, {"RightShoulder"}, {"RigCanvas/GearUp", "Gear/Up"}},
        {"GearDown", "gear down (to reverse)", {"R", "PageDown"}, {"LeftShoulder"}, {"RigCanvas/GearDown", "Gear/Down"}},
        // A parking level's camera key looks from above instead (its gear panel shows only there).
        {"Camera", "cabin or outside view; from above in a parking level", {"C"}, {"RightStick"},
         {"Gear/TopView", "RigCanvas/DashBoardOn", "RigCanvas/DashBoardOff"}},
        {"Fuel", "open the fuel panel", {"F"}, {}, {"RigCanvas/Fuelbtn"}},
        // Back closes what is open (a panel's Resume, Close or Back), else pauses the level.
        {"Back", "pause, back, close",
         {"Escape"},
         {"Start", "East"},
         {"PausePanel/Resume", "FuelPanel/Close", "ControlSchemes/Close", "RateUSPanel/Later", "BusSelectionPanel/Back",
          "ModePanel/Back", "LevelSelectionCity/Back", "CustomizationPanel/Back", "SettingsPanel/Back",
          "MissionsPanel/Back", "ProfilePanel/Back", "RigCanvas/Pause"}},
        // In the menus the arrows and the d-pad also move the highlight.
        {"Next", "highlight the next button", {"Tab"}, {"DpadDown"}, {}},
        {"Previous", "highlight the previous button (Shift+Tab)", {}, {}, {}},
        {"Press", "press the highlighted button", {"Return", "Space"}, {"South"}, {}},
    };
    return table;
}

namespace {

const Binding* findBy(std::string_view name, bool pad) {
    for (const Binding& b : bindings()) {
        const auto& list = pad ? b.pad : b.keys;
        if (std::find(list.begin(), list.end(), name) != list.end()) return &b;
    }
    return nullptr;
}

bool endsWith(const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
           (path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/');
}

eng::Button* usableButton(const Widget& w) {
    for (eng::Button* b : w.object->getComponents<eng::Button>()) {
        if (b->enabled() && b->canInteract() && eng::ui::pointerReaches(*w.object)) return b;
    }
    return nullptr;
}

}  // namespace

const Binding* bindingForKey(std::string_view key) { return findBy(key, false); }
const Binding* bindingForPad(std::string_view button) { return findBy(button, true); }

const Binding* binding(std::string_view action) {
    for (const Binding& b : bindings()) {
        if (b.action == action) return &b;
    }
    return nullptr;
}

bool onTop(const Widget& w, const std::vector<Widget>& widgets) {
    const eng::Vec2 middle = (w.rect.min + w.rect.max) * 0.5f;
    if (w.alpha <= 0.01f || w.rect.size().x < 1.f || w.rect.size().y < 1.f) return false;
    bool after = false;
    for (const Widget& other : widgets) {
        if (&other == &w) {
            after = true;
            continue;
        }
        if (!after || !other.rect.contains(middle) || other.object->isDescendantOf(w.object)) continue;
        // A button or a picture drawn over the middle takes the touch, as a panel over a menu does.
        if (usableButton(other)) return false;
        for (const eng::Image* im : other.object->getComponents<eng::Image>()) {
            if (im->enabled() && im->color.a * other.alpha > 0.01f && eng::ui::pointerReaches(*other.object)) return false;
        }
    }
    return true;
}

eng::Button* pressable(const Binding& b, const std::vector<Widget>& widgets) {
    for (const std::string& tail : b.buttons) {
        for (const Widget& w : widgets) {
            if (!endsWith(w.object->path(), tail)) continue;
            eng::Button* button = usableButton(w);
            if (button && onTop(w, widgets)) return button;
        }
    }
    return nullptr;
}

std::vector<eng::Button*> pressableButtons(const std::vector<Widget>& widgets) {
    std::vector<const Widget*> found;
    for (const Widget& w : widgets) {
        if (usableButton(w) && onTop(w, widgets)) found.push_back(&w);
    }
    std::stable_sort(found.begin(), found.end(), [](const Widget* a, const Widget* b) {
        // Rows within a few pixels of each other read as one row.
        if (std::abs(a->rect.min.y - b->rect.min.y) > 8.f) return a->rect.min.y < b->rect.min.y;
        return a->rect.min.x < b->rect.min.x;
    });
    std::vector<eng::Button*> out;
    for (const Widget* w : found) out.push_back(usableButton(*w));
    return out;
}

std::string bindingsTable() {
    std::string out = "| action | keys | gamepad |\n|---|---|---|\n";
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
        return s.empty() ? std::string("-") : s;
    };
    for (const Binding& b : bindings()) out += "| " + b.what + " | " + join(b.keys) + " | " + join(b.pad) + " |\n";
    return out;
}

}  // namespace desktop
