// Runner commands of the action-based input and the gamepads:
//   action press NAME | action release NAME | action tap NAME | action value NAME X Y
//   gamepad connect ["NAME"] | gamepad remove [SLOT]
//   expect gamepads OP N | expect action NAME enabled|disabled|pressed|released
#include "app/runner/runner.h"
#include "app/runner/script_support.h"
#include "platform/media/input.h"
#include "platform/media/input_actions.h"

#include <cstdlib>
#include <string>

namespace runner {
namespace {

// Refuses a quoted word even when it holds digits, so quotes always mean text to these commands.
bool number(const Token& t, double& out) { return !t.quoted && Runner::parseNumber(t.text, out); }

// Slots connected by the script, so that `gamepad remove` without a slot takes the last one.
std::vector<int>& connected() {
    // Filled by "gamepad connect" in the order of connecting and thinned by "gamepad remove", so
    // back() is the latest one still connected by the script.
    static std::vector<int> slots;
    return slots;
}

// Running this initialiser registers the commands. "action" is added twice, once as a command and
// once, with the final true, as something "expect" can ask; the two have separate checkers and
// runners.
const bool kRegistered = [] {
    addCommand("action", {[](const std::vector<Token>& a, std::string& err) {
                              const char* usage = "usage: action press|release|tap NAME, or action value NAME X Y";
                              // Only there for number() to write into; the runner reads the words
                              // again.
                              double x, y;
                              if (a.size() == 2 && (a[0].text == "press" || a[0].text == "release" || a[0].text == "tap")) {
                                  return;
                              }
                              // "value" needs its two numbers, so "action value NAME" alone falls
                              // through to the usage message.
                              if (a.size() == 4 && a[0].text == "value" && number(a[2], x) && number(a[3], y)) return;
                              err = usage;
                          },
                          [](Runner& r, const std::vector<Token>& a, std::string&) {
                              // Both accepted forms have at least two words, so a[1] exists.
                              const std::string& name = a[1].text;
                              if (a[0].text == "value") {
                                  eng::input_actions::simulate(name, {std::strtof(a[2].text.c_str(), nullptr),
                                                                      std::strtof(a[3].text.c_str(), nullptr)});
                              } else if (a[0].text == "release") {
                                  // Press, release and value all go through simulate: release is
                                  // the zero vector and press is (1, 0). A release therefore also
                                  // ends what an earlier "value" set.
                                  eng::input_actions::simulate(name, eng::Vec2(0.f));
                              } else {
                                  eng::input_actions::simulate(name, eng::Vec2(1.f, 0.f));
                                  if (a[0].text == "tap") {
                                      // Held for one frame, as a quick press is.
                                      r.frames(1);
                                      // The frame run in between is what makes the tap visible:
                                      // simulated input counts at the next frame, so without it
                                      // the zero would replace the press before a frame had seen
                                      // it.
                                      eng::input_actions::simulate(name, eng::Vec2(0.f));
                                  }
                              }
                              return true;
                          },
                          "press|release|tap NAME, or value NAME X Y",
                          "actuates an input action as one more control bound to it (at the next frame)"});
    addCommand("gamepad", {[](const std::vector<Token>& a, std::string& err) {
                               double slot;
                               const bool connect = !a.empty() && a[0].text == "connect" && a.size() <= 2;
                               // The slot is optional, but when given it must be an unquoted
                               // number; its value is read again by the runner.
                               const bool remove = !a.empty() && a[0].text == "remove" &&
                                                   (a.size() == 1 || (a.size() == 2 && number(a[1], slot)));
                               if (!connect && !remove) err = "usage: gamepad connect [\"NAME\"] | gamepad remove [SLOT]";
                           },
                           [](Runner&, const std::vector<Token>& a, std::string& err) {
                               if (a[0].text == "connect") {
                                   // A name may follow, quoted or not; otherwise the gamepad is
                                   // called "Gamepad". A negative result means that no slot was
                                   // free, and nothing is then remembered.
                                   const int slot = eng::input::connectGamepad(a.size() == 2 ? a[1].text : "Gamepad");
                                   if (slot < 0) {
                                       err = "no free gamepad slot";
                                       return false;
                                   }
                                   connected().push_back(slot);
                                   return true;
                               }
                               // The slot comes from the first source that has one: the word in
                               // the script, the last gamepad the script connected, then the last
                               // one the input system lists. If two connects got slots 0 and 1, a
                               // plain "gamepad remove" takes 1 and the next takes 0.
                               int slot = -1;
                               if (a.size() == 2) {
                                   slot = std::atoi(a[1].text.c_str());
                               } else if (!connected().empty()) {
                                   slot = connected().back();
                               } else if (!eng::input::gamepads().empty()) {
                                   slot = eng::input::gamepads().back().slot;
                               }
                               // Catches both the case where no source had a slot and a negative
                               // number written in the script.
                               if (slot < 0) {
                                   err = "no gamepad to remove";
                                   return false;
                               }
                               // Forgets the slot however it was chosen, so that a later "remove"
                               // without a slot does not pick one already gone. For a gamepad the
                               // script did not connect this erases nothing.
                               std::erase(connected(), slot);
                               eng::input::disconnectGamepad(slot);
                               return true;
                           },
                           "connect [\"NAME\"] | remove [SLOT]",
                           "connects a simulated gamepad, or removes one (the last the script connected)"});
    addCommand("gamepads",
               {[](const std::vector<Token>& a, std::string& err) {
                    double n;
                    if (a.size() != 2 || !isOrderOp(a[0].text) || !number(a[1], n)) err = "usage: expect gamepads OP N";
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    // Asks the action system for its own count and not the list above, which knows
                    // only the script's gamepads.
                    const int n = eng::input_actions::connectedGamepads();
                    // Filled in whether or not the comparison holds, so the actual count can be
                    // reported.
                    got = std::to_string(n) + " gamepads";
                    return compareExactly(n, a[0].text, std::strtod(a[1].text.c_str(), nullptr));
                },
                "OP N", "the number of connected gamepads"},
               true);
    addCommand("action",
               {[](const std::vector<Token>& a, std::string& err) {
                    // The state word is settled here, which lets the runner treat anything other
                    // than "enabled" or "disabled" as a question about being pressed.
                    if (a.size() != 2 || (a[1].text != "enabled" && a[1].text != "disabled" && a[1].text != "pressed" &&
                                          a[1].text != "released")) {
                        err = "usage: expect action NAME enabled|disabled|pressed|released";
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    const auto action = eng::input_actions::action(a[0].text);
                    const std::string& want = a[1].text;
                    // The wanted word picks which of the two states to ask about, and got receives
                    // the actual one. Wanting "pressed" of an action that is not pressed gives
                    // "released", and the comparison at the end fails.
                    if (want == "enabled" || want == "disabled") {
                        got = action->enabled() ? "enabled" : "disabled";
                    } else {
                        got = action->isPressed() ? "pressed" : "released";
                    }
                    return got == want;
                },
                "NAME enabled|disabled|pressed|released", "an input action's state"},
               true);
    return true;
}();

}  // namespace
}  // namespace runner
