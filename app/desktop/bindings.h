// One table of what the desktop player's keys and gamepad buttons do in a
// level and in the menus. An in-level action presses the scene's own button
// for it (the one a phone player would touch), so the game hears exactly what
// it hears from a finger; the README lists this table.
#pragma once

#include "app/desktop/widget_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Button;
}

namespace desktop {

struct Binding {
    std::string action;                // "StartEngine"
    std::string what;                  // what it does, for the README and the help
    std::vector<std::string> keys;     // the game's key names
    std::vector<std::string> pad;      // the game's gamepad button names
    std::vector<std::string> buttons;  // scene buttons it presses, by the end of their object path; first usable wins
};

// The whole table, in the order the README lists it.
const std::vector<Binding>& bindings();
// The binding of a key or a gamepad button; nullptr when none.
const Binding* bindingForKey(std::string_view key);
const Binding* bindingForPad(std::string_view button);
const Binding* binding(std::string_view action);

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
