// SDL events into the game: keys, mouse (also as the first finger), gamepads,
// the window size, and the app going to the background when the window loses
// focus or is minimised.
#pragma once

#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// The game's name for an SDL key ("A", "Escape", "LeftShift"...); nullptr for a key the game has no name for.
const char* keyName(SDL_Keycode key);
// The game's name for a gamepad button ("South", "DpadUp"...); nullptr for one it has no name for.
const char* gamepadButtonName(int sdlButton);

struct Binding;

// One gamepad's axes now: sticks -1..1 with y up, triggers 0..1, each past its dead zone.
struct PadAxes {
    float leftX = 0.f, leftY = 0.f, rightX = 0.f, rightY = 0.f, leftTrigger = 0.f, rightTrigger = 0.f;
};
// What a drive axis of the binding table reads from a gamepad's axes.
float driveAxisValue(const Binding& b, const PadAxes& pad);

// Feeds one window's events to platform/media/input.h and the engine's app pause.
class EventPump {
public:
    // Whether the UI owns the pointer (a widget under it, or an overlay) and the keyboard (a text field
    // being edited); such input does not reach the game.
    struct Ownership {
        bool pointer = false;
        bool keyboard = false;
    };

    // The window's size in points, at start (later changes arrive as events).
    void resized(int width, int height);
    // Handles one event; false when the player closes the window.
    bool handle(const SDL_Event& e, Ownership ui);
    // After the frame's events: the mouse movement since the last call becomes the "Mouse X" and "Mouse Y" axes.
    void endOfEvents();

    // Whether the game is in the background now (the window has no focus or is minimised).
    bool paused() const { return paused_; }

    // Releases every key, button and finger the game still holds, and closes the gamepads.
    void releaseAll();

    // Keys and gamepad buttons that went down since the last call ("Tab", "Shift+Tab", "pad:South"...), for the
    // binding table; keys typed into a text field are not among them.
    std::vector<std::string> takePressed();
    // Keys and gamepad buttons that came up since the last call, named as they went down without the Shift
    // ("H", "pad:LeftStick"); also those let go because the window went to the background.
    std::vector<std::string> takeReleased();

    // Whether F11 asked, an odd number of times since the last call, for full screen to be turned on or off.
    bool takeFullScreenToggle() { return std::exchange(fullScreenToggled_, false); }

private:
    void window(const SDL_WindowEvent& w);
    void updatePause();
    void releaseHeld();
    void key(const SDL_KeyboardEvent& k, bool down, Ownership ui);
    void mouseButton(const SDL_MouseButtonEvent& b, bool down, Ownership ui);
    void controller(const SDL_Event& e);
    void trigger(int slot, int axis, bool held);
    void driveAxes(SDL_GameController* c);

    int windowHeight_ = 720;
    bool focused_ = true;
    bool minimised_ = false;
    bool paused_ = false;
    std::set<std::string> keysHeld_;
    std::set<int> buttonsHeld_;  // mouse buttons that went to the game
    bool fingerDown_ = false;
    std::map<SDL_JoystickID, std::pair<SDL_GameController*, int>> pads_;  // instance -> (controller, slot)
    std::map<std::pair<int, int>, bool> triggersHeld_;                     // (slot, axis) -> held as a button
    float mouseDx_ = 0.f, mouseDy_ = 0.f;                                   // points, y up
    std::vector<std::string> pressed_;
    std::vector<std::string> released_;
    bool fullScreenToggled_ = false;
};

}  // namespace desktop
