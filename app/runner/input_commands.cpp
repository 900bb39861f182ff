// Runner commands that act as the player's hands: keys, touches, axes and the screen.
#include "app/runner/runner.h"
#include "platform/media/input.h"

#include <cstdlib>

namespace runner {
namespace {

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
                                 eng::input::touchDown(std::strtof(a[1].text.c_str(), nullptr),
                                                       std::strtof(a[2].text.c_str(), nullptr));
                             } else {
                                 eng::input::touchUp();
                             }
                             return true;
                         },
                         "down X Y | up", "one finger, in pixels"});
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
