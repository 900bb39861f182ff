// One table of what the desktop player's keys, gamepad buttons and gamepad
// axes do in a level and in the menus, the drive axes included. An in-level
// action presses the scene's own button for it (the one a phone player would
// touch), so the game hears exactly what it hears from a finger; where the
// scene has no button for it (the indicators), it works the bus's own switch.
// The player may remap it in bindings.json in the config folder; the README
// lists the defaults.
#pragma once

#include "app/desktop/widget_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Button;
class CarController;
}

namespace desktop {

enum class Action {
    StartEngine,
    Horn,
    IndicatorLeft,
    IndicatorRight,
    Lights,
    Door,
    GearUp,
    GearDown,
    Camera,
    Fuel,
    Back,
    Next,
    Previous,
    Press,
    Steer,  // an axis: "Horizontal"
    Drive,  // an axis: "Vertical"
};

struct Binding {
    std::string action;                // its name ("StartEngine"), as bindings.json and the log spell it
    std::string what;                  // what it does, for the README and the help
    std::vector<std::string> keys;     // the game's key names; an axis: the keys towards +1
    std::vector<std::string> pad;      // gamepad button names; an axis: gamepad axis names (padAxisNames())
    std::vector<std::string> buttons;  // scene buttons it presses, by the end of their object path; first usable wins
    std::vector<std::string> keysNegative{};       // an axis: the keys towards -1
    std::string axis{};                            // an axis: the game axis it moves; empty for a button action
    void (*onBus)(eng::CarController&) = nullptr;  // where no button of the scene can be pressed: the bus's switch
    Action id = Action::StartEngine;
    bool isAxis() const { return !axis.empty(); }
};

// The table now (the defaults with the player's bindings.json over them), in the order the README lists it.
const std::vector<Binding>& bindings();
// The built-in table.
const std::vector<Binding>& defaultBindings();
// The binding of a key or a gamepad button (button actions only); nullptr when none.
const Binding* bindingForKey(std::string_view key);
const Binding* bindingForPad(std::string_view button);
const Binding* binding(std::string_view action);
const Binding& binding(Action action);

// Gamepad axes an axis action may read: "LeftX", "LeftY", "RightX", "RightY", and "Triggers" (the right trigger
// less the left one).
const std::vector<std::string>& padAxisNames();

// Reads the player's bindings from a JSON object of action name -> {"keys": [...], "pad": [...],
// "keysNegative": [...]} (each list optional) over the defaults. A missing file leaves the defaults. An entry that
// names no action, a key or pad control the game does not know, or one another action keeps, is reported and
// ignored; the rest still apply. Returns the problems found, one line each.
std::vector<std::string> loadBindings(const std::string& path);
// Back to the built-in table.
void resetBindings();
// Gives the drive axes' keys to the input layer (at start and after loading).
void applyDriveKeys();

// The first of the binding's buttons that the player could press now: active, interactable, reachable by the
// pointer and on top at its middle among `widgets`; nullptr when none.
eng::Button* pressable(const Binding& b, const std::vector<Widget>& widgets);
// Every button the player could press now, in reading order (top to bottom, then left to right).
std::vector<eng::Button*> pressableButtons(const std::vector<Widget>& widgets);
// Whether a widget with a button is the topmost button at its own middle.
bool onTop(const Widget& w, const std::vector<Widget>& widgets);

// The README's table, one line per binding.
std::string bindingsTable();

}  // namespace desktop
