// Runner commands that act as the player's hands: keys, touches, axes and the screen.
#include "app/runner/script_support.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/media/input.h"

#include <cstdlib>

namespace runner {
namespace {

// The widget the finger went down on, while it is down there.
eng::ObjRef g_uiTouch;
bool g_onWidget = false;

bool number(const Token& t, double& out) { return !t.quoted && Runner::parseNumber(t.text, out); }

const bool kRegistered = [] {
    addCommand("key", {[](const std::vector<Token>& a, std::string& err) {
                           if (a.size() != 2 || (a[0].text != "down" && a[0].text != "up" && a[0].text != "tap")) {
                               err = "usage: key down|up|tap KEY";
                           } else if (!eng::input::isKeyName(a[1].text)) {
                               err = "unknown key \"" + a[1].text + "\"";
                           }
                       },
                       [](Runner& r, const std::vector<Token>& a, std::string&) {
                           if (a[0].text == "down" || a[0].text == "tap") eng::input::keyDown(a[1].text);
                           if (a[0].text == "tap") {
                               // Held for one frame, as a quick press is.
                               r.frames(1);
                               eng::input::keyUp(a[1].text);
                           }
                           if (a[0].text == "up") eng::input::keyUp(a[1].text);
                           return true;
                       },
                       "down|up|tap KEY", "keyboard (Escape is the back key); tap holds the key for one frame"});
    addCommand("screen", {[](const std::vector<Token>& a, std::string& err) {
                              long long w = 0, h = 0;
                              if (a.size() != 2 || a[0].quoted || a[1].quoted || !Runner::parseInt(a[0].text, 1, 100000, w) ||
                                  !Runner::parseInt(a[1].text, 1, 100000, h)) {
                                  err = "usage: screen W H (pixels)";
                              }
                          },
                          [](Runner&, const std::vector<Token>& a, std::string&) {
                              eng::input::setScreen(std::atoi(a[0].text.c_str()), std::atoi(a[1].text.c_str()));
                              return true;
                          },
                          "W H", "the screen size in pixels (default 1920 1080)"});
    addCommand("touch", {[](const std::vector<Token>& a, std::string& err) {
                             double x, y;
                             const bool down = a.size() == 3 && a[0].text == "down" && number(a[1], x) && number(a[2], y);
                             const bool up = a.size() == 1 && a[0].text == "up";
                             if (!down && !up) err = "usage: touch down X Y | touch up";
                         },
                         [](Runner&, const std::vector<Token>& a, std::string&) {
                             if (a[0].text == "down") {
                                 const float x = std::strtof(a[1].text.c_str(), nullptr);
                                 const float y = std::strtof(a[2].text.c_str(), nullptr);
                                 // A finger on a widget is the interface's: the game's touches do not see it.
                                 if (eng::SceneObject* w = widgetUnderFinger(x, y)) {
                                     g_uiTouch = eng::ObjRef(w);
                                     g_onWidget = true;
                                 } else {
                                     g_onWidget = false;
                                     eng::input::touchDown(x, y);
                                 }
                             } else if (g_onWidget) {
                                 // Lifted where it went down: a tap on the button it landed on (or inside).
                                 g_onWidget = false;
                                 for (eng::SceneObject* o = g_uiTouch.get(); o; o = o->parent()) {
                                     if (auto* b = o->getComponent<eng::Button>()) {
                                         b->click();
                                         break;
                                     }
                                 }
                                 g_uiTouch = eng::ObjRef();
                             } else {
                                 eng::input::touchUp();
                             }
                             return true;
                         },
                         "down X Y | up",
                         "one finger, in pixels; on a widget it is the interface's (lifted on a button, a tap on it)"});
    addCommand("axis", {[](const std::vector<Token>& a, std::string& err) {
                            double v;
                            if (a.size() != 2 || !number(a[1], v)) err = "usage: axis NAME VALUE";
                        },
                        [](Runner&, const std::vector<Token>& a, std::string& err) {
                            if (!eng::input::setAxis(a[0].text, std::strtof(a[1].text.c_str(), nullptr))) {
                                err = "no axis \"" + a[0].text + "\"";
                                return false;
                            }
                            return true;
                        },
                        "NAME VALUE", "an input axis (\"Horizontal\", \"Vertical\", \"Mouse X\", \"Mouse Y\")"});
    return true;
}();

}  // namespace
}  // namespace runner
