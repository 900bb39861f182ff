/*
 * Holds the desktop controls as a table of Binding rows and resolves them to actions and to
 * buttons in the scene. The built-in table and the live one are separate copies; loadBindings()
 * edits a copy of the live table entry by entry and then swaps it in, and applyDriveKeys() passes
 * the axis keys to the input layer, which does not read the table itself. Key and pad lookups
 * search the live rows, while pressable() and pressableButtons() judge a widget list supplied by
 * the caller. Pointers to rows do not survive a load or a reset, since both replace the rows.
 */
#include "app/desktop/bindings.h"

#include "platform/core/engine.h"
#include "platform/core/file_open.h"
#include "platform/core/log.h"
#include "platform/media/input.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

namespace desktop {

namespace {

// Mode 2 is the left side, 1 the right and 0 neither. Pressing the same side again switches it
// off, while pressing left during right goes straight from 1 to 2.
void toggleLeft(eng::CarController& bus) { bus.SetIndicator(bus.indicatorMode == 2 ? 0 : 2); }
void toggleRight(eng::CarController& bus) { bus.SetIndicator(bus.indicatorMode == 1 ? 0 : 1); }
void startEngine(eng::CarController& bus) { bus.StartEngine(); }
void gearUp(eng::CarController& bus) { bus.GearUp(); }
void gearDown(eng::CarController& bus) { bus.ShiftDown(); }

using Names = std::vector<std::string>;

// The values are matched to Binding's members by position, so the order here must follow the
// struct. The empty axis name is what makes isAxis() false for a button action.
Binding row(Action id, std::string name, std::string what, Names keys, Names pad, Names buttons,
            void (*onBus)(eng::CarController&) = nullptr) {
    return {std::move(name), std::move(what), std::move(keys), std::move(pad), std::move(buttons), {}, "", onBus, id};
}

// The positive keys go into `keys` and the negative ones into `keysNegative`; the non-empty axis
// name makes isAxis() true. Axis rows have neither scene buttons nor a bus function.
Binding axisRow(Action id, std::string name, std::string what, std::string axis, Names negative, Names positive,
                Names pad) {
    return {std::move(name),
            std::move(what),
            std::move(positive),
            std::move(pad),
            {},
            std::move(negative),
            std::move(axis),
            nullptr,
            id};
}

// Builds one row for each Action, which binding(Action) relies on. Row order is also the order of
// the README table. Within a row the scene buttons are listed by priority, because pressable()
// returns the first usable one: Back names the pause button last, so an open panel is closed
// before the level is paused.
std::vector<Binding> makeDefaults() {
    using A = Action;
    return {
        row(A::StartEngine, "StartEngine", "start the engine", {"I"}, {"North"},
            {"startEnginePanel/Start", "RigCanvas/StartEngine"}, startEngine),
        row(A::Horn, "Horn", "sound the horn", {"H"}, {"LeftStick"},
            {"RigCanvas/Horn0", "RigCanvas/Horn1", "RigCanvas/Horn2"}),
        // The levels draw no indicator switch: the keys work the bus's own.
        row(A::IndicatorLeft, "IndicatorLeft", "left indicator on and off", {"Q"}, {"DpadLeft"}, {}, toggleLeft),
        row(A::IndicatorRight, "IndicatorRight", "right indicator on and off", {"E"}, {"DpadRight"}, {}, toggleRight),
        row(A::Lights, "Lights", "head lights on and off", {"L"}, {"DpadUp"}, {"RigCanvas/HeadLight"}),
        row(A::Door, "Door", "open and close the door", {"O"}, {"West"}, {"RigCanvas/Door"}),
        row(A::GearUp, "GearUp", "gear up", {"G", "PageUp"}, {"RightShoulder"}, {"Gear/Up"}, gearUp),
        row(A::GearDown, "GearDown", "gear down (to reverse)", {"R", "PageDown"}, {"LeftShoulder"}, {"Gear/Down"},
            gearDown),
        // A parking level's camera key looks from above instead (its gear panel shows only there).
        row(A::Camera, "Camera", "cabin or outside view; from above in a parking level", {"C"}, {"RightStick"},
            {"Gear/TopView", "RigCanvas/DashBoardOn", "RigCanvas/DashBoardOff"}),
        row(A::Fuel, "Fuel", "open the fuel panel", {"F"}, {}, {"RigCanvas/Fuelbtn"}),
        // Back closes what is open (a panel's Resume, Close or Back), else pauses the level.
        row(A::Back, "Back", "pause, back, close", {"Escape"}, {"Start", "East"},
            {"PausePanel/Resume", "FuelPanel/Close", "ControlSchemes/Close", "RateUSPanel/Later",
             "BusSelectionPanel/Back", "ModePanel/Back", "LevelSelectionCity/Back", "CustomizationPanel/Back",
             "SettingsPanel/Back", "MissionsPanel/Back", "ProfilePanel/Back", "RigCanvas/Pause"}),
        // In the menus the drive keys and the d-pad also move the highlight.
        row(A::Next, "Next", "highlight the next button", {"Tab"}, {"DpadDown"}, {}),
        row(A::Previous, "Previous", "highlight the previous button (Shift+Tab)", {}, {}, {}),
        row(A::Press, "Press", "press the highlighted button", {"Return", "Space"}, {"South"}, {}),
        axisRow(A::Steer, "Steer", "steer left / right", "Horizontal", {"Left", "A"}, {"Right", "D"}, {"LeftX"}),
        axisRow(A::Drive, "Drive", "brake and back up / drive", "Vertical", {"Down", "S"}, {"Up", "W"},
                {"Triggers", "LeftY"}),
    };
}

// The live table, built on first use. Assigning to it frees the old rows, so a Binding pointer or
// reference taken earlier must not be kept across a change.
std::vector<Binding>& current() {
    static std::vector<Binding> table = makeDefaults();
    return table;
}

}  // namespace

// A copy that no remap touches, so bindingsTable() documents the defaults whatever the player has
// loaded.
const std::vector<Binding>& defaultBindings() {
    static const std::vector<Binding> table = makeDefaults();
    return table;
}

const std::vector<Binding>& bindings() { return current(); }

const std::vector<std::string>& padAxisNames() {
    static const std::vector<std::string> names = {"LeftX", "LeftY", "RightX", "RightY", "Triggers"};
    return names;
}

void resetBindings() {
    current() = makeDefaults();
    applyDriveKeys();
}

// Must run after any change to the axis rows: the input layer keeps using the keys it was last
// given.
void applyDriveKeys() {
    for (const Binding& b : bindings()) {
        if (b.isAxis()) eng::input::setAxisKeys(b.axis, b.keysNegative, b.keys);
    }
}

namespace {

// The largest bindings text accepted, 65536 bytes; a file of exactly that size still loads.
constexpr std::uintmax_t kMostBindingsBytes = 64 * 1024;

// Axis and button actions draw on different sets of names: "LeftX" is valid for Steer but not for
// Horn, and "South" the other way round only if the input layer knows it as a button.
bool isPadName(const Binding& b, const std::string& name) {
    if (b.isAxis()) return std::find(padAxisNames().begin(), padAxisNames().end(), name) != padAxisNames().end();
    return eng::input::isGamepadButtonName(name);
}

// The names of one list of an entry; a message when it is not a list of names the game knows.
std::optional<std::string> readNames(const nlohmann::json& entry, const char* field, const Binding& b, bool pad,
                                     std::vector<std::string>& out) {
    auto it = entry.find(field);
    // A field left out keeps the row's present list, whereas an empty list clears it and leaves
    // the action without such a control.
    if (it == entry.end()) return std::nullopt;
    if (!it->is_array()) return std::string(field) + " is not a list";
    // The list is emptied before the new names are checked, so on a problem it may be half filled.
    // The caller passes lists of a scratch row that it then drops.
    out.clear();
    for (const nlohmann::json& n : *it) {
        if (!n.is_string()) return std::string(field) + " holds something that is not a name";
        const std::string name = n.get<std::string>();
        if (pad ? !isPadName(b, name) : !eng::input::isKeyName(name)) {
            return std::string("\"") + name + "\" is no " + (pad ? "gamepad control" : "key") + " the game knows";
        }
        out.push_back(name);
    }
    return std::nullopt;
}

// Who else holds a key or pad control in the table; nullptr when nobody.
const Binding* holder(const std::vector<Binding>& table, const Binding& self, const std::string& name, bool pad) {
    for (const Binding& other : table) {
        if (other.id == self.id) continue;
        if (pad) {
            // Pad names clash only between rows of the same kind, as buttons and axes are named
            // apart. Keys below are compared with every other row and both axis directions: "A"
            // belongs to Steer's negative side, so Horn cannot take it.
            if (other.isAxis() == self.isAxis() &&
                std::find(other.pad.begin(), other.pad.end(), name) != other.pad.end()) {
                return &other;
            }
            continue;
        }
        for (const auto* list : {&other.keys, &other.keysNegative}) {
            if (std::find(list->begin(), list->end(), name) != list->end()) return &other;
        }
    }
    return nullptr;
}

// Applies one entry completely or not at all. The changes go into a copy of the row, which
// replaces the original only after each name is known and free. For Horn with keys ["L"], the name
// passes readNames(), then holder() finds it in the Lights row and the entry is refused with Horn
// unchanged.
std::optional<std::string> applyEntry(const std::string& name, const nlohmann::json& entry,
                                      std::vector<Binding>& table) {
    auto it = std::find_if(table.begin(), table.end(), [&](const Binding& b) { return b.action == name; });
    if (it == table.end()) return "no action is called \"" + name + "\"";
    if (!entry.is_object()) return "the entry is not an object";
    Binding changed = *it;
    for (const auto& [field, pad, list] :
         {std::tuple{"keys", false, &changed.keys}, std::tuple{"pad", true, &changed.pad},
          std::tuple{"keysNegative", false, &changed.keysNegative}}) {
        if (!changed.isAxis() && std::string(field) == "keysNegative" && entry.contains(field)) {
            return std::string("keysNegative belongs to an axis");
        }
        if (auto problem = readNames(entry, field, changed, pad, *list)) return problem;
    }
    // Checks the lists of the whole resulting row, including those the entry did not mention.
    for (const auto& [pad, list] :
         {std::pair{false, &changed.keys}, std::pair{false, &changed.keysNegative}, std::pair{true, &changed.pad}}) {
        for (const std::string& n : *list) {
            if (const Binding* other = holder(table, changed, n, pad))
                return "\"" + n + "\" is " + other->action + "'s";
        }
    }
    *it = std::move(changed);
    return std::nullopt;
}

}  // namespace

std::vector<std::string> loadBindings(const std::string& path) {
    std::vector<std::string> problems;
    std::error_code ec;
    // With nothing at the path it returns here, before applyDriveKeys(). exists() follows links
    // and reports a dangling one as absent, so the second test sends that case on to the open
    // instead of treating it as no file.
    if (!std::filesystem::exists(path, ec) && !std::filesystem::is_symlink(path, ec)) return problems;
    // Through the checked open: a FIFO or a device in its place is refused, not waited on or read whole.
    std::string unreadable;
    const std::optional<std::string> text = eng::files::readAll(path, eng::files::Kind::Bindings, unreadable);
    if (!text) {
        problems.push_back(unreadable + "; the default bindings stand");
    } else if (text->size() > kMostBindingsBytes) {
        problems.push_back(path + ": larger than " + std::to_string(kMostBindingsBytes) +
                           " bytes; the default bindings stand");
    } else if (text->find('\0') != std::string::npos) {
        // The parser would take a NUL for the end of the document.
        problems.push_back(path + ": bytes after the end of the JSON document; the default bindings stand");
    } else {
        // With exceptions switched off, a syntax error comes back as a discarded value, tested on
        // the next line.
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problems.push_back(path + ": not a JSON object of actions; the default bindings stand");
        } else {
            // Entries are applied in turn to one working copy, so each is checked against the
            // changes before it. The JSON object yields its names in sorted order, not in file
            // order: a key given up by Door is free by the time Horn asks for it, but not the
            // reverse.
            std::vector<Binding> table = current();
            for (const auto& [name, entry] : doc.items()) {
                if (auto problem = applyEntry(name, entry, table))
                    problems.push_back(path + ": " + name + ": " + *problem + "; ignored");
            }
            current() = std::move(table);
        }
    }
    for (const std::string& p : problems) eng::log::warning("bindings: " + p);
    // Also runs when problems were found, since the valid entries may have changed the axis keys.
    applyDriveKeys();
    return problems;
}

namespace {

const Binding* findBy(std::string_view name, bool pad) {
    for (const Binding& b : bindings()) {
        // Axis rows are left out because their keys act through the input layer; a drive key such
        // as "W" gives nullptr here.
        if (b.isAxis()) continue;
        const auto& list = pad ? b.pad : b.keys;
        if (std::find(list.begin(), list.end(), name) != list.end()) return &b;
    }
    return nullptr;
}

// Matches whole path parts: the tail "RigCanvas/Door" fits "Level/RigCanvas/Door" but not
// "OldRigCanvas/Door". The equal-length test comes first, so the index of the character before the
// tail never goes below zero.
bool endsWith(const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
           (path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/');
}

// Gives the object's first button that is enabled, interactable and within the pointer's reach, or
// nullptr. Being covered by another widget is not considered here; onTop() does that.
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

const Binding& binding(Action action) {
    for (const Binding& b : bindings()) {
        if (b.id == action) return b;
    }
    // Every action has its row: the table is built from all of them and a remap changes rows, never drops one.
    return bindings().front();
}

// Relies on `widgets` being in drawing order, with later ones on top. `w` must be an element of
// that very list, because it is found by address; for a copy `after` would stay false and nothing
// could ever count as covering it.
bool onTop(const Widget& w, const std::vector<Widget>& widgets) {
    const eng::Vec2 middle = (w.rect.min + w.rect.max) * 0.5f;
    if (w.alpha <= 0.01f || w.rect.size().x < 1.f || w.rect.size().y < 1.f) return false;
    bool after = false;
    for (const Widget& other : widgets) {
        if (&other == &w) {
            after = true;
            continue;
        }
        // Widgets drawn before `w` lie under it, and its own descendants, such as a label or icon,
        // are part of it, so neither can cover it. Only the middle point matters: a panel over one
        // corner does not block the button.
        if (!after || !other.rect.contains(middle) || other.object->isDescendantOf(w.object)) continue;
        // A button or a picture drawn over the middle takes the touch, as a panel over a menu does.
        if (usableButton(other)) return false;
        for (const eng::Image* im : other.object->getComponents<eng::Image>()) {
            // The picture's own alpha is multiplied by the widget's, so 0.5 at a widget alpha of
            // 0.01 gives 0.005 and counts as invisible.
            if (im->enabled() && im->color.a * other.alpha > 0.01f && eng::ui::pointerReaches(*other.object)) return false;
        }
    }
    return true;
}

eng::Button* pressable(const Binding& b, const std::vector<Widget>& widgets) {
    // The names form the outer loop, so their order in the binding decides which button wins, not
    // the order of the widgets in the scene.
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
    // The pointers refer into `widgets`, and each one passed usableButton() above, so asking again
    // yields the button itself.
    for (const Widget* w : found) out.push_back(usableButton(*w));
    return out;
}

// Axis rows show the negative keys first, so Steer reads "Left, A / Right, D". An empty list
// becomes "-", as in both columns of Previous, which keeps the table cells filled.
std::string bindingsTable() {
    std::string out = "| action | keys | gamepad |\n|---|---|---|\n";
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
        return s.empty() ? std::string("-") : s;
    };
    for (const Binding& b : defaultBindings()) {
        const std::string keys = b.isAxis() ? join(b.keysNegative) + " / " + join(b.keys) : join(b.keys);
        out += "| " + b.what + " | " + keys + " | " + join(b.pad) + " |\n";
    }
    return out;
}

}  // namespace desktop
