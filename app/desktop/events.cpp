/*
 * Turns SDL events into calls on eng::input. handle() takes one event at a time and passes it to
 * the window, key, mouse or gamepad code; endOfEvents() then publishes the mouse movement summed
 * up over the frame. Keys and mouse buttons that went down for the game stay in held sets, so
 * their release reaches it even when the UI has taken over since, and so that they can all be let
 * go when the window goes away. Names of presses and releases gather in two lists until
 * takePressed() and takeReleased() empty them.
 */
#include "app/desktop/events.h"

#include "app/desktop/bindings.h"
#include "platform/system/ads.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

// Mouse movement in points to the axes' units, as a desktop engine's mouse sensitivity does.
constexpr float kMouseAxisPerPoint = 0.1f;
// Stick values below this read as centred.
constexpr float kStickDeadZone = 0.15f;
// A trigger counts as pressed past half way.
constexpr float kTriggerPressed = 0.5f;

// SDL counts the middle button before the right one, the game's input the other way round. The
// side buttons give -1, which mouseButton() drops.
int buttonIndex(Uint8 sdl) {
    switch (sdl) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The clamp is for -32768, which would come out just below -1. Inside the dead zone the result is
// exactly 0, which driveAxisValue() relies on to tell a centred control. Nothing is rescaled
// outside it: raw 4915 gives 0, raw 4916 gives about 0.15.
float stickValue(Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    return std::fabs(v) < kStickDeadZone ? 0.f : v;
}

}  // namespace

// The result points to static text, so it stays valid. The range checks work because SDL's codes
// for letters, digits and F1 to F12 each run in sequence. Several keys may share a name, as the
// digit row and the keypad do.
const char* keyName(SDL_Keycode key) {
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const functions[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    if (key >= SDLK_a && key <= SDLK_z) return letters[key - SDLK_a];
    if (key >= SDLK_0 && key <= SDLK_9) return digits[key - SDLK_0];
    // SDL puts keypad 0 after keypad 9, so the range starts at 1, hence the + 1, and 0 has its own
    // line.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return digits[key - SDLK_KP_1 + 1];
    if (key == SDLK_KP_0) return "0";
    if (key >= SDLK_F1 && key <= SDLK_F12) return functions[key - SDLK_F1];
    switch (key) {
        case SDLK_SPACE: return "Space";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_AC_BACK: return "Escape";
        case SDLK_RETURN: return "Return";
        case SDLK_KP_ENTER: return "Return";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_TAB: return "Tab";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_LSHIFT: return "LeftShift";
        case SDLK_RSHIFT: return "RightShift";
        case SDLK_LCTRL: return "LeftControl";
        case SDLK_RCTRL: return "RightControl";
        case SDLK_LALT: return "LeftAlt";
        case SDLK_RALT: return "RightAlt";
        case SDLK_DELETE: return "Delete";
        case SDLK_INSERT: return "Insert";
        case SDLK_HOME: return "Home";
        case SDLK_END: return "End";
        case SDLK_PAGEUP: return "PageUp";
        case SDLK_PAGEDOWN: return "PageDown";
        default: return nullptr;
    }
}

// Buttons are named by where they sit, not by their letter. A button without a name here, such as
// the guide button, is ignored by controller().
const char* gamepadButtonName(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return "South";
        case SDL_CONTROLLER_BUTTON_B: return "East";
        case SDL_CONTROLLER_BUTTON_X: return "West";
        case SDL_CONTROLLER_BUTTON_Y: return "North";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RightShoulder";
        case SDL_CONTROLLER_BUTTON_START: return "Start";
        case SDL_CONTROLLER_BUTTON_BACK: return "Select";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RightStick";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "DpadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "DpadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "DpadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "DpadRight";
        default: return nullptr;
    }
}

// Keeps the height because SDL measures y from the top and the game from the bottom: each mouse
// position is flipped with it. A size of 0 is raised to 1, so that neither the input nor the ads
// get an empty screen.
void EventPump::resized(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    windowHeight_ = height;
    eng::input::setScreen(width, height);
    // The simulated ad network sizes full-width banners from the screen in dp; one dp is one point here.
    eng::ads::settings().screenWidth = width;
    eng::ads::settings().screenHeight = height;
}

bool EventPump::handle(const SDL_Event& e, Ownership ui) {
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            window(e.window);
            break;
        case SDL_KEYDOWN: key(e.key, true, ui); break;
        case SDL_KEYUP: key(e.key, false, ui); break;
        case SDL_MOUSEMOTION: {
            const float x = static_cast<float>(e.motion.x);
            // In a window 720 points high, SDL's y of 100 becomes 620.
            const float y = static_cast<float>(windowHeight_ - e.motion.y);
            eng::input::mouseMove(x, y);
            // While the left button is held, the first finger follows the mouse: its touch is sent
            // again at the new place.
            if (fingerDown_) eng::input::touchDown(x, y, 0);
            // One frame may bring several motion events, so they are added up; y is subtracted as
            // SDL's grows downwards.
            mouseDx_ += static_cast<float>(e.motion.xrel);
            mouseDy_ -= static_cast<float>(e.motion.yrel);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: mouseButton(e.button, true, ui); break;
        case SDL_MOUSEBUTTONUP: mouseButton(e.button, false, ui); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: controller(e); break;
        default: break;
    }
    return true;
}

// To be called every frame, also when the mouse did not move: only then do the axes go back to 0.
// Two moves of 3 and 5 points to the right in one frame give "Mouse X" 0.8.
void EventPump::endOfEvents() {
    eng::input::setAxis("Mouse X", mouseDx_ * kMouseAxisPerPoint);
    eng::input::setAxis("Mouse Y", mouseDy_ * kMouseAxisPerPoint);
    mouseDx_ = mouseDy_ = 0.f;
}

// Events that change neither size, focus nor the minimised state return before updatePause().
void EventPump::window(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: resized(w.data1, w.data2); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        // A minimised window can come back maximised straight away, so this ends the minimised
        // state too.
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        default: return;
    }
    updatePause();
}

// Minimising a window can bring two events, the lost focus and the minimising. Only the one that
// changes the combined state gets past the comparison, so the game is told once; it resumes when
// the window has the focus and is no longer minimised.
void EventPump::updatePause() {
    const bool paused = !focused_ || minimised_;
    if (paused == paused_) return;
    paused_ = paused;
    // Keys let go while the window is away never arrive as key-ups.
    if (paused) releaseHeld();
    eng::log::info(paused ? "desktop: the window went to the background" : "desktop: the window is back");
    eng::engine().applicationPause(paused);
}

void EventPump::key(const SDL_KeyboardEvent& k, bool down, Ownership ui) {
    // SDL repeats the key-down while a key is held; the game gets the first one.
    if (k.repeat) return;
    // The window's own key, as on every Linux desktop: it is the window's, never the game's or a text field's.
    if (k.keysym.sym == SDLK_F11) {
        // Flips instead of setting, so two presses before takeFullScreenToggle() cancel out.
        if (down) fullScreenToggled_ = !fullScreenToggled_;
        return;
    }
    const char* name = keyName(k.keysym.sym);
    if (!name) return;
    if (down) {
        // A key typed into a text field does not enter keysHeld_, so its key-up finds nothing to
        // erase and is dropped as well.
        if (ui.keyboard) return;
        const bool shifted = (k.keysym.mod & KMOD_SHIFT) != 0;
        // Tab alone has a form with Shift, for the binding table. keysHeld_ keeps the plain "Tab",
        // so the key-up matches even if Shift was let go first.
        pressed_.push_back(shifted && std::string(name) == "Tab" ? std::string("Shift+Tab") : std::string(name));
        // When another key with the same name is already held, insert() fails and the game gets no
        // second keyDown.
        if (keysHeld_.insert(name).second) eng::input::keyDown(name);
    } else if (keysHeld_.erase(name)) {
        // A key that went down for the game comes up for it too, whoever has the keyboard now.
        eng::input::keyUp(name);
        released_.emplace_back(name);
    }
}

void EventPump::mouseButton(const SDL_MouseButtonEvent& b, bool down, Ownership ui) {
    const int button = buttonIndex(b.button);
    if (button < 0) return;
    const float x = static_cast<float>(b.x);
    const float y = static_cast<float>(windowHeight_ - b.y);
    if (down) {
        // A press on a widget is not recorded as held, so its release will not reach the game
        // either.
        if (ui.pointer || buttonsHeld_.count(button)) return;
        buttonsHeld_.insert(button);
        // The position goes first, so that the press is read where the click happened even if no
        // motion event came before it.
        eng::input::mouseMove(x, y);
        eng::input::mouseDown(button);
        if (button == 0) {
            // A phone game reads its touches; the left button is the first finger.
            eng::input::touchDown(x, y, 0);
            fingerDown_ = true;
        }
    } else if (buttonsHeld_.erase(button)) {
        // The UI is not asked here: a drag that began in the game and ends over a widget still has
        // to end for the game.
        eng::input::mouseUp(button);
        if (button == 0 && fingerDown_) {
            eng::input::touchUp(0);
            fingerDown_ = false;
        }
    }
}

void EventPump::controller(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For this event `which` is a device index; in the other controller events it is the
            // instance id, the key of pads_.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                eng::log::warning(std::string("desktop: a gamepad could not be opened: ") + SDL_GetError());
                return;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // A pad may be announced twice. Opening it again raised SDL's reference count, and
            // this close takes that back while the first handle stays open.
            if (pads_.count(id)) {
                SDL_GameControllerClose(c);
                return;
            }
            const char* name = SDL_GameControllerName(c);
            const int slot = eng::input::connectGamepad(name ? name : "gamepad");
            pads_[id] = {c, slot};
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) return;
            eng::input::disconnectGamepad(it->second.second);
            SDL_GameControllerClose(it->second.first);
            pads_.erase(it);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            const char* name = gamepadButtonName(e.cbutton.button);
            if (it == pads_.end() || !name) return;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                // The prefix keeps gamepad buttons apart from keys, as both share one list.
                pressed_.push_back(std::string("pad:") + name);
                eng::input::gamepadButtonDown(it->second.second, name);
            } else {
                released_.push_back(std::string("pad:") + name);
                eng::input::gamepadButtonUp(it->second.second, name);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) return;
            const int slot = it->second.second;
            SDL_GameController* c = it->second.first;
            const int axis = e.caxis.axis;
            if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                // Raw 16383 is still up, raw 16384 is pressed.
                trigger(slot, axis, static_cast<float>(e.caxis.value) / 32767.f > kTriggerPressed);
            } else {
                // SDL's stick y grows downwards; the game's grows upwards.
                const bool left = axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY;
                // An event carries one axis but the game takes a stick as a pair, so both are read
                // from the controller.
                const SDL_GameControllerAxis ax = left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
                const SDL_GameControllerAxis ay = left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
                eng::input::setGamepadStick(slot, left ? 0 : 1,
                                            eng::Vec2(stickValue(SDL_GameControllerGetAxis(c, ax)),
                                                      -stickValue(SDL_GameControllerGetAxis(c, ay))));
            }
            driveAxes(c);
            break;
        }
        default: break;
    }
}

// An axis sends many events on its way; only crossing the threshold makes a button press or
// release. A trigger seen for the first time starts as not held, and the slot in the key keeps two
// pads apart.
void EventPump::trigger(int slot, int axis, bool held) {
    bool& was = triggersHeld_[{slot, axis}];
    if (held == was) return;
    was = held;
    const char* name = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? "LeftTrigger" : "RightTrigger";
    if (held) {
        eng::input::gamepadButtonDown(slot, name);
    } else {
        eng::input::gamepadButtonUp(slot, name);
    }
}

namespace {

float padAxisValue(const std::string& name, const PadAxes& pad) {
    if (name == "LeftX") return pad.leftX;
    if (name == "LeftY") return pad.leftY;
    if (name == "RightX") return pad.rightX;
    if (name == "RightY") return pad.rightY;
    // Right 0.8 and left 0.3 give 0.5; both pulled equally cancel out and count as centred. An
    // unknown name gives 0 too, so the next control is tried.
    if (name == "Triggers") return pad.rightTrigger - pad.leftTrigger;
    return 0.f;
}

}  // namespace

float driveAxisValue(const Binding& b, const PadAxes& pad) {
    // The first of its controls that is off centre moves it: without the triggers, the left stick drives.
    for (const std::string& name : b.pad) {
        if (const float v = padAxisValue(name, pad); v != 0.f) return v;
    }
    return 0.f;
}

// Works out every axis binding again from the whole pad, not just from the axis that moved, since
// one binding may read several controls. Triggers go through the same dead zone as the sticks.
void EventPump::driveAxes(SDL_GameController* c) {
    auto read = [c](SDL_GameControllerAxis a) { return stickValue(SDL_GameControllerGetAxis(c, a)); };
    const PadAxes pad{read(SDL_CONTROLLER_AXIS_LEFTX),       -read(SDL_CONTROLLER_AXIS_LEFTY),
                      read(SDL_CONTROLLER_AXIS_RIGHTX),      -read(SDL_CONTROLLER_AXIS_RIGHTY),
                      read(SDL_CONTROLLER_AXIS_TRIGGERLEFT), read(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)};
    for (const Binding& b : bindings()) {
        if (b.isAxis()) eng::input::setAxis(b.axis, driveAxisValue(b, pad));
    }
}

// The swap hands over the names and leaves the list empty, so each press is reported once.
std::vector<std::string> EventPump::takePressed() {
    std::vector<std::string> out;
    out.swap(pressed_);
    return out;
}

std::vector<std::string> EventPump::takeReleased() {
    std::vector<std::string> out;
    out.swap(released_);
    return out;
}

// Keys also go to released_, so that the binding table learns of them. With the sets cleared, a
// late key-up or button-up finds nothing and is not sent twice. Gamepad buttons are not touched.
void EventPump::releaseHeld() {
    for (const std::string& k : keysHeld_) {
        eng::input::keyUp(k);
        released_.push_back(k);
    }
    keysHeld_.clear();
    for (int b : buttonsHeld_) eng::input::mouseUp(b);
    buttonsHeld_.clear();
    if (fingerDown_) eng::input::touchUp(0);
    fingerDown_ = false;
}

void EventPump::releaseAll() {
    releaseHeld();
    for (auto& [id, pad] : pads_) {
        eng::input::disconnectGamepad(pad.second);
        SDL_GameControllerClose(pad.first);
    }
    // The controllers are closed now, so their pointers must not stay in the map. The trigger
    // states go too, or a pad that gets the same slot later could start as held.
    pads_.clear();
    triggersHeld_.clear();
}

}  // namespace desktop
