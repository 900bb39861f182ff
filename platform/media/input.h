// Player input: keys, touches, mouse, named axes, tilt and gamepads.
//
// What the game reads is latched at the start of each frame, so every
// component sees the same input for the whole frame, and "pressed" and
// "released" hold for exactly the frame in which the change arrived. The
// feeding side (the headless runner's script, later the desktop window)
// queues changes at any time; they take effect at the next frame.
//
// Key names: "A".."Z", "0".."9", "F1".."F12", "Space", "Escape" (the phone's
// back key), "Return", "Backspace", "Tab", "Up", "Down", "Left", "Right",
// "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
// "RightAlt", "Delete", "Insert", "Home", "End", "PageUp", "PageDown".
// Names match in any case.
#pragma once

#include "platform/core/math.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng::input {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One finger on the screen, positions in pixels from the bottom-left corner.
struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};
    Vec2 deltaPosition{0.f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// A connected gamepad as the game sees it this frame.
struct Gamepad {
    int slot = 0;
    std::string name;
};

// ---- what the game reads (this frame's latched state) ----

// Held down this frame.
bool keyHeld(std::string_view key);
// Went down in this frame (a key pressed and released between two frames counts as both).
bool keyPressed(std::string_view key);
// Came up in this frame.
bool keyReleased(std::string_view key);
bool anyKeyHeld();
bool anyKeyPressed();

// Fingers on the screen this frame, including those that ended in this frame.
int touchCount();
const std::vector<Touch>& touches();
// The touch at `index` (0..touchCount()-1); a default touch with an error line when out of range.
Touch touch(int index);

// Mouse position in pixels; buttons 0 left, 1 right, 2 middle.
Vec2 mousePosition();
bool mouseHeld(int button);
bool mousePressed(int button);
bool mouseReleased(int button);

// A named axis: "Horizontal" and "Vertical" (-1..1, the set value plus their
// keys: by default the arrows and WASD), "Mouse X" and "Mouse Y" (the set
// value). An unknown name reads 0 with one error line. Steering keys move
// "Horizontal" as a stick's travel, out over half a second and springing
// back faster, so that a short tap steers a little; the pedal keys of
// "Vertical" read at once.
float axis(std::string_view name);
// Two keys as one steering axis (-1..1), moving as "Horizontal"'s keys do.
float steerKeys(std::string_view negative, std::string_view positive);

// Acceleration of the device in g (x right, y up, z out of the screen); a
// phone lying flat reads (0, 0, -1).
Vec3 acceleration();

// Connected gamepads, lowest slot first.
std::vector<Gamepad> gamepads();
int gamepadCount();
// Buttons by name: "South", "East", "West", "North", "LeftShoulder",
// "RightShoulder", "LeftTrigger", "RightTrigger", "Start", "Select",
// "LeftStick", "RightStick", "DpadUp", "DpadDown", "DpadLeft", "DpadRight".
bool gamepadButtonHeld(int slot, std::string_view button);
bool gamepadButtonPressed(int slot, std::string_view button);
// Stick 0 is the left stick, 1 the right; each axis -1..1.
Vec2 gamepadStick(int slot, int stick);

// The mouse pointer held in the window and hidden, for a first-person view (the desktop backend reads it).
void setCursorLocked(bool locked);
bool cursorLocked();

// Screen size in pixels (default 1920 x 1080); changes apply at once.
int screenWidth();
int screenHeight();

// ---- feeding (the runner's script and the desktop backend) ----

// A key goes down or up; false with an error line for an unknown key name.
bool keyDown(std::string_view key);
bool keyUp(std::string_view key);
bool isKeyName(std::string_view key);
bool isGamepadButtonName(std::string_view button);

// A finger goes down (or moves, when it is already down) at a pixel position, or lifts.
void touchDown(float x, float y, int finger = 0);
void touchUp(int finger = 0);

void mouseMove(float x, float y);
void mouseDown(int button);
void mouseUp(int button);

// Sets a named axis (see axis()); false with an error line for an unknown name.
bool setAxis(std::string_view name, float value);
// The keys that move "Horizontal" or "Vertical" towards -1 and +1 (the player's bindings); false with an error
// line, and the keys left as they were, for another axis or an unknown key name.
bool setAxisKeys(std::string_view name, const std::vector<std::string>& negative,
                 const std::vector<std::string>& positive);
void setTilt(Vec3 acceleration);
void setScreen(int width, int height);

// Connects a gamepad; returns its slot (the lowest free one).
int connectGamepad(std::string name);
void disconnectGamepad(int slot);
// False with an error line for an unknown slot or button name.
bool gamepadButtonDown(int slot, std::string_view button);
bool gamepadButtonUp(int slot, std::string_view button);
void setGamepadStick(int slot, int stick, Vec2 value);

// Forgets every key, touch, axis, gamepad and queued change; axis keys back to the arrows and WASD; screen back
// to 1920 x 1080.
void reset();

}  // namespace eng::input
