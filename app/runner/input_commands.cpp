// Runner commands that act as the player's hands: keys, touches, axes and the screen.
#include "app/runner/script_support.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_trigger.h"
#include "platform/media/input.h"

#include <cstdlib>

namespace runner {
namespace {

// The widget the finger went down on, while it is down there.
eng::ObjRef g_uiTouch;
// Where the finger is now (a slide moves it), and the trigger it holds down.
eng::ObjRef g_liftedOn;
// A handle and not a plain pointer, because frames may run between "touch down" and "touch up"; it
// is tested for null before use.
eng::Ref<eng::PointerTrigger> g_trigger;
// Kept apart from g_uiTouch because that handle can come back null while the finger is still down.
// The touch still belongs to the interface then, and lifting it must not reach the game's touches.
bool g_onWidget = false;

// Quoted words are never numbers here, which is also how "touch down" tells a path made of digits
// from a coordinate.
bool number(const Token& t, double& out) { return !t.quoted && Runner::parseNumber(t.text, out); }

// The commands are added as a side effect of initialising this constant; the runners below rely on
// the forms their checkers let through.
const bool kRegistered = [] {
    addCommand("key", {[](const std::vector<Token>& a, std::string& err) {
                           if (a.size() != 2 || (a[0].text != "down" && a[0].text != "up" && a[0].text != "tap")) {
                               // The verb is checked before the key, so a wrong verb gives the
                               // usage message even when the key is unknown too.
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
                               // The frame before this line lets the game see the key held;
                               // without it the press and the release would fall together between
                               // two frames.
                               eng::input::keyUp(a[1].text);
                           }
                           if (a[0].text == "up") eng::input::keyUp(a[1].text);
                           return true;
                       },
                       "down|up|tap KEY", "keyboard (Escape is the back key); tap holds the key for one frame"});
    addCommand("screen", {[](const std::vector<Token>& a, std::string& err) {
                              long long w = 0, h = 0;
                              // The limits given to parseInt keep both sizes positive and well
                              // within int, so the runner can use plain atoi.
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
                             // A lone number after "down" is refused as half a coordinate pair:
                             // "touch down 100" gets the usage message, while a quoted "100" is
                             // taken as a path.
                             const bool onObject = a.size() == 2 && a[0].text == "down" && !number(a[1], x);
                             const bool up = a.size() == 1 && a[0].text == "up";
                             if (!down && !onObject && !up) err = "usage: touch down X Y | touch down PATH | touch up";
                             if (onObject) needPath(a[1], err);
                         },
                         [](Runner& r, const std::vector<Token>& a, std::string& err) {
                             if (a[0].text == "down") {
                                 float x = 0.f, y = 0.f;
                                 if (a.size() == 2) {
                                     // On an object: where a finger touching it lands, whatever lies on top there.
                                     eng::SceneObject* o = r.resolve(a[1].text, err);
                                     eng::Vec2 at{0.f};
                                     // o is tested before it is dereferenced, and whichever step
                                     // fails has its own message in err. No touch state has
                                     // changed yet, so a failed "down" leaves a finger that is
                                     // already down as it was.
                                     if (!o || !touchPointOf(*o, at, err)) return false;
                                     x = at.x;
                                     y = at.y;
                                 } else {
                                     x = std::strtof(a[1].text.c_str(), nullptr);
                                     y = std::strtof(a[2].text.c_str(), nullptr);
                                 }
                                 // Has to come before the new lookup: otherwise sliding from one
                                 // widget to another would press the second, and sliding off the
                                 // interface would start a touch in the game.
                                 if (g_onWidget) {
                                     // Down again while down: the finger slides, and the widget it pressed keeps it.
                                     g_liftedOn = eng::ObjRef(widgetUnderFinger(x, y));
                                     return true;
                                 }
                                 // A finger on a widget is the interface's: the game's touches do not see it.
                                 if (eng::SceneObject* w = widgetUnderFinger(x, y)) {
                                     g_uiTouch = eng::ObjRef(w);
                                     // Starts out equal to the pressed widget, so a "down"
                                     // followed straight by "up" counts as lifted where it went
                                     // down.
                                     g_liftedOn = g_uiTouch;
                                     g_onWidget = true;
                                     eng::PointerTrigger* t = eng::PointerTrigger::forTouchOn(*w);
                                     // The trigger is kept only when pointerDown() returned true,
                                     // so one that refused the press gets no pointerUp() later.
                                     g_trigger = t && t->pointerDown() ? eng::Ref<eng::PointerTrigger>(t)
                                                                       : eng::Ref<eng::PointerTrigger>();
                                 } else {
                                     g_onWidget = false;
                                     // Reached only when no widget lies under the finger, so the
                                     // touch goes to the game.
                                     eng::input::touchDown(x, y);
                                 }
                             } else if (g_onWidget) {
                                 g_onWidget = false;
                                 // The trigger is let go wherever the finger was lifted, even
                                 // after sliding away; only the button's click below depends on
                                 // the place.
                                 if (eng::PointerTrigger* t = g_trigger.get()) t->pointerUp();
                                 g_trigger = eng::Ref<eng::PointerTrigger>();
                                 // Lifted on the widget it went down on (or inside it): a tap on the button there.
                                 for (eng::SceneObject* o = g_uiTouch.get(); o; o = o->parent()) {
                                     // The widget on top may be a label inside a button, so the
                                     // search climbs from it to the nearest Button among itself
                                     // and its parents.
                                     if (auto* b = o->getComponent<eng::Button>()) {
                                         eng::SceneObject* lifted = g_liftedOn.get();
                                         // Pressing a label and sliding to the bare part of its
                                         // button still clicks, as lifted is then the button
                                         // itself. Sliding to another widget outside it, or to
                                         // empty space where lifted is null, does not.
                                         if (lifted && (lifted == o || lifted->isDescendantOf(o))) b->click();
                                         // Stops at the nearest button even when it was not
                                         // clicked, so an outer button around it never gets the
                                         // tap.
                                         break;
                                     }
                                 }
                                 // Cleared only after the loop, which reads both handles.
                                 g_uiTouch = eng::ObjRef();
                                 g_liftedOn = eng::ObjRef();
                             } else {
                                 // The finger went down outside the interface, so its lift belongs
                                 // to the game as well.
                                 eng::input::touchUp();
                             }
                             return true;
                         },
                         "down X Y | down PATH | up",
                         "one finger, in pixels; on a widget it is the interface's: it presses a press-and-release trigger until "
                         "it lifts, and lifted on the button it went down on, it taps it; down again while down slides it"});
    addCommand("axis", {[](const std::vector<Token>& a, std::string& err) {
                            double v;
                            // Only the form is checked here; whether the axis exists is known when
                            // the command runs, from the result of setAxis.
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
