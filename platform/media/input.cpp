/*
 * Gathers keys, mouse, touches, gamepads, axes and tilt as they are fed, and turns them into state
 * the game reads frame by frame. Button and touch changes wait in a queue, while positions, axes,
 * tilt and pad connections overwrite a device copy. Once a frame beginFrame takes that copy, plays
 * the queue over it and then moves the key travels on, so fed input shows only after the next
 * beginFrame. Screen size, cursor lock and axis key bindings take effect at once. Everything lives
 * in one InputService, which registers itself with the engine on first use.
 */
#include "platform/media/input.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <set>

namespace eng::input {

namespace {

constexpr int kMouseButtons = 3;
constexpr int kSticks = 2;
constexpr int kMaxPads = 8;

// A key's code is its position here: "A" is 0, "0" is 26, "Space" is 48. The size is written out,
// so a new name needs it raised too; a size larger than the list would leave null names that
// indexOf cannot read.
constexpr std::array<const char*, 69> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "F1", "F2", "F3", "F4", "F5",
    "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Space", "Escape", "Return", "Backspace", "Tab", "Up", "Down",
    "Left", "Right", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "Delete",
    "Insert", "Home", "End", "PageUp", "PageDown"};

constexpr std::array<const char*, 16> kPadButtonNames = {
    "South", "East", "West", "North", "LeftShoulder", "RightShoulder", "LeftTrigger", "RightTrigger",
    "Start", "Select", "LeftStick", "RightStick", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

constexpr size_t kKeyCount = kKeyNames.size();
constexpr size_t kPadButtonCount = kPadButtonNames.size();

// Folds ASCII letters only, whatever the locale, so names match in any case.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

using NameIndex = std::map<std::string, int, std::less<>>;

// Maps each lower-cased name to its position in the array, so "space" finds 48 in the key table.
template <size_t N>
NameIndex indexOf(const std::array<const char*, N>& names) {
    NameIndex m;
    for (size_t i = 0; i < N; ++i) m[lower(names[i])] = static_cast<int>(i);
    return m;
}

// Gives -1 for an unknown name. Callers must test for it before using the code as an index, since
// a bitset's [] does not check its range.
int lookup(const NameIndex& index, std::string_view name) {
    auto it = index.find(lower(name));
    return it == index.end() ? -1 : it->second;
}

int keyCode(std::string_view name) {
    static const NameIndex index = indexOf(kKeyNames);
    return lookup(index, name);
}

int padButton(std::string_view name) {
    static const NameIndex index = indexOf(kPadButtonNames);
    return lookup(index, name);
}

// The order must match the names in axisCode, whose position is cast to this type. Count is no
// axis; it sizes the axis arrays.
enum class Axis { Horizontal, Vertical, MouseX, MouseY, Count };

// Unlike key and button names, axis names must match exactly, case and space included: "mouse x"
// gives -1.
int axisCode(std::string_view name) {
    static const std::array<const char*, 4> names = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) return static_cast<int>(i);
    }
    return -1;
}

enum class EventKind { KeyDown, KeyUp, TouchDown, TouchUp, MouseDown, MouseUp, PadDown, PadUp };

// A queued change, with its code already checked by the feeding function for keys and buttons,
// because latch indexes with it directly. Only TouchDown uses the position.
struct Event {
    EventKind kind;
    int code = 0;  // key, finger, mouse button or pad button
    int slot = 0;  // gamepad slot
    Vec2 position{0.f};
};

// Held lasts until the button goes up, while pressed and released last one frame. A button that
// goes down and up within one batch ends with pressed and released set and held clear, so a quick
// tap is still seen.
template <size_t N>
struct Buttons {
    std::bitset<N> held, pressed, released;
    void newFrame() {
        pressed.reset();
        released.reset();
    }
    void down(size_t i) {
        // A repeated down for a button already held must not count as a new press.
        if (held[i]) return;
        held[i] = true;
        pressed[i] = true;
    }
    void up(size_t i) {
        if (!held[i]) return;
        held[i] = false;
        released[i] = true;
    }
};

// The fed side of a gamepad slot, changed as soon as a pad connects, disconnects or moves a stick;
// latch copies it to the PadFrame of the same slot.
struct PadDevice {
    bool connected = false;
    unsigned serial = 0;  // which connection this is
    std::string name;
    std::array<Vec2, kSticks> sticks{};
};

// Keys that move an axis as a stick's travel: a held key pushes the travel out at kTravelOut per second, a let-go
// one lets it spring back at kTravelBack, and the axis reads the travel squared (with its sign), as a stick's
// response curve gives fine control near the centre. A short tap steers a little; a held key reaches full lock
// in half a second.
constexpr float kTravelOut = 2.f;
constexpr float kTravelBack = 4.f;

struct KeyTravel {
    std::vector<int> negative, positive;  // key codes
    float travel = 0.f;                   // -1..1
    // Opposite keys held together cancel to 0, and several keys on one side count once.
    float target(const std::bitset<kKeyCount>& held) const {
        auto any = [&](const std::vector<int>& keys) {
            return std::any_of(keys.begin(), keys.end(), [&](int k) { return held[static_cast<size_t>(k)]; });
        };
        return (any(positive) ? 1.f : 0.f) - (any(negative) ? 1.f : 0.f);
    }
    // Moves the travel one frame towards the held keys without overshooting. With dt 0.1 a key
    // held from rest gives 0.2, 0.4 and so on to 1 after five frames; let go at 1, it falls to
    // 0.6, 0.2 and then 0.
    void advance(const std::bitset<kKeyCount>& held, float dt) {
        const float want = target(held);
        // Turning the other way starts from the centre, as a stick let go and pushed the other way does.
        if (want * travel < 0.f) travel = 0.f;
        // The faster rate applies when the target is no farther out than the travel, which is the
        // way back to the centre.
        const float rate = std::fabs(want) > std::fabs(travel) ? kTravelOut : kTravelBack;
        travel = want > travel ? std::min(want, travel + rate * dt) : std::max(want, travel - rate * dt);
    }
    // Multiplying by the absolute value keeps the sign: a travel of -0.5 reads -0.25.
    float value() const { return travel * std::fabs(travel); }
};

// The keys of one named axis: held keys read at once (the pedals) or as a stick's travel (steering).
struct AxisKeys {
    std::vector<int> negative, positive;
    bool ramped = false;
};

struct PadFrame {
    bool connected = false;
    unsigned serial = 0;
    std::string name;
    std::array<Vec2, kSticks> sticks{};
    Buttons<kPadButtonCount> buttons;
};

class InputService : public EngineService {
public:
    // Fed state, applied at the next frame.
    std::vector<Event> queue;
    // These hold only the latest fed value, so several moves between two frames leave just the
    // last. They are not cleared by the latch: an axis keeps its value until it is set again.
    Vec2 deviceMouse{0.f};
    std::array<float, static_cast<size_t>(Axis::Count)> deviceAxes{};
    Vec3 deviceTilt{0.f, 0.f, -1.f};
    std::array<PadDevice, kMaxPads> devicePads{};
    // Counts up on each connect and disconnect, so a pad replaced between two frames differs from
    // the one before it even in the same slot.
    unsigned padSerial = 0;

    // This frame's state.
    Buttons<kKeyCount> keys;
    Buttons<kMouseButtons> mouse;
    Vec2 mousePos{0.f};
    std::vector<Touch> touchList;
    std::array<float, static_cast<size_t>(Axis::Count)> axes{};
    Vec3 tilt{0.f, 0.f, -1.f};
    std::array<PadFrame, kMaxPads> pads{};

    int width = 1920;
    bool cursorLocked = false;
    int height = 1080;
    // Unknown names that axis() has already logged, so that a read repeated every frame reports
    // once.
    std::set<std::string, std::less<>> reportedAxes;
    std::array<AxisKeys, 2> axisKeys = defaultAxisKeys();  // Horizontal, Vertical
    std::vector<KeyTravel> travels;                        // advanced every frame; found by their keys
    long advancedFrame = -1;                               // the frame whose latch advanced them last

    // The codes go in unchecked, so each name here must be in kKeyNames; a -1 would later index
    // outside the held bits.
    static std::array<AxisKeys, 2> defaultAxisKeys() {
        auto codes = [](std::initializer_list<const char*> names) {
            std::vector<int> out;
            for (const char* n : names) out.push_back(keyCode(n));
            return out;
        };
        return {AxisKeys{codes({"Left", "A"}), codes({"Right", "D"}), true},
                AxisKeys{codes({"Down", "S"}), codes({"Up", "W"}), false}};
    }

    // Finds the travel of this pair of key lists, or starts one at 0. The lists must match in
    // order too, so {Left, A} and {A, Left} travel apart. The reference is good only until the
    // next call, as adding an entry can move the vector's storage.
    KeyTravel& travelOf(const std::vector<int>& negative, const std::vector<int>& positive) {
        for (KeyTravel& t : travels) {
            if (t.negative == negative && t.positive == positive) return t;
        }
        travels.push_back({negative, positive, 0.f});
        // One first read after this frame's latch (an action's) catches up with the frame, as if it had been there.
        if (advancedFrame == engine().frameCount()) travels.back().advance(keys.held, engine().deltaTime());
        return travels.back();
    }

    // An unramped axis needs no memory between frames, so a temporary KeyTravel serves just to
    // work out -1, 0 or 1 from the held keys.
    float keysValue(const AxisKeys& k) {
        if (k.ramped) return travelOf(k.negative, k.positive).value();
        return KeyTravel{k.negative, k.positive, 0.f}.target(keys.held);
    }

    void beginFrame() override {
        // Must come first, so that the travels below move by the keys held in this frame and not
        // the last one.
        latch();
        const float dt = engine().deltaTime();
        // The steering axis's travel is there from the first frame, whoever reads it first.
        const AxisKeys& steer = axisKeys[static_cast<size_t>(Axis::Horizontal)];
        travelOf(steer.negative, steer.positive);
        for (KeyTravel& t : travels) t.advance(keys.held, dt);
        // Set after the loop: until then travelOf leaves a new entry at 0 for the loop to advance.
        // Set earlier, a new steering travel would be advanced twice in its first frame.
        advancedFrame = engine().frameCount();
    }

    // Clears the one-frame marks, takes over the device values, then plays the queue in order. Pad
    // connections are copied before the events, so a button pressed on a pad connected since the
    // last frame is accepted.
    void latch() {
        keys.newFrame();
        mouse.newFrame();
        for (PadFrame& p : pads) p.buttons.newFrame();
        // An ended touch stays readable for one frame. It goes before the queue is played, so that
        // the same finger coming down again starts a new touch.
        std::erase_if(touchList, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
        for (Touch& t : touchList) {
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = Vec2(0.f);
        }
        mousePos = deviceMouse;
        axes = deviceAxes;
        tilt = deviceTilt;
        for (size_t i = 0; i < pads.size(); ++i) {
            // A new serial means another connection: the old pad's held buttons are dropped
            // without being reported as released.
            if (pads[i].serial != devicePads[i].serial) pads[i] = PadFrame{};
            pads[i].serial = devicePads[i].serial;
            pads[i].connected = devicePads[i].connected;
            pads[i].name = devicePads[i].name;
            pads[i].sticks = devicePads[i].sticks;
        }

        // A touch has one phase a frame: once a finger has lifted in this
        // batch (or lifts in the frame it began), its later changes wait a frame.
        std::vector<Event> later;
        // Fingers whose remaining events in this batch are put off. Holding back all of them, and
        // not just the lift, keeps each finger's events in order.
        std::set<int> waiting;
        for (const Event& e : queue) {
            const bool isTouch = e.kind == EventKind::TouchDown || e.kind == EventKind::TouchUp;
            if (isTouch && waiting.count(e.code)) {
                later.push_back(e);
                continue;
            }
            switch (e.kind) {
                case EventKind::KeyDown: keys.down(static_cast<size_t>(e.code)); break;
                case EventKind::KeyUp: keys.up(static_cast<size_t>(e.code)); break;
                case EventKind::MouseDown: mouse.down(static_cast<size_t>(e.code)); break;
                case EventKind::MouseUp: mouse.up(static_cast<size_t>(e.code)); break;
                case EventKind::PadDown:
                    if (pads[static_cast<size_t>(e.slot)].connected) {
                        pads[static_cast<size_t>(e.slot)].buttons.down(static_cast<size_t>(e.code));
                    }
                    break;
                case EventKind::PadUp:
                    if (pads[static_cast<size_t>(e.slot)].connected) {
                        pads[static_cast<size_t>(e.slot)].buttons.up(static_cast<size_t>(e.code));
                    }
                    break;
                case EventKind::TouchDown: {
                    auto it = std::find_if(touchList.begin(), touchList.end(),
                                           [&](const Touch& t) { return t.fingerId == e.code; });
                    if (it == touchList.end()) {
                        // A TouchDown for a finger not in the list begins a touch; for one already
                        // there it is a move.
                        touchList.push_back({e.code, e.position, Vec2(0.f), TouchPhase::Began});
                    } else if (it->position != e.position) {
                        // Adds up all moves of the frame: from x 10 to 15 and then 18, the delta
                        // is 8.
                        it->deltaPosition += e.position - it->position;
                        it->position = e.position;
                        // A touch that moves in its first frame still reads Began, or the game
                        // would miss its start.
                        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                    }
                    break;
                }
                case EventKind::TouchUp: {
                    auto it = std::find_if(touchList.begin(), touchList.end(),
                                           [&](const Touch& t) { return t.fingerId == e.code; });
                    // A lift of an unknown finger is ignored and holds nothing back.
                    if (it == touchList.end()) break;
                    waiting.insert(e.code);
                    if (it->phase == TouchPhase::Began) {
                        // The touch began in this frame, so the lift waits. The next latch makes
                        // the touch Stationary first, and the lift then ends it.
                        later.push_back(e);
                    } else {
                        it->phase = TouchPhase::Ended;
                    }
                    break;
                }
            }
        }
        // Replaces the played batch with the put-off events, which stay ahead of whatever is fed
        // next.
        queue = std::move(later);
    }
};

// The first call, from whichever function makes it, creates the service and registers it with the
// engine, which is what gets beginFrame called.
InputService& service() {
    // Never destroyed: the engine may still hold the pointer at exit.
    static InputService* s = [] {
        auto* p = new InputService();
        engine().addService(p, ServiceOrder::Input);
        return p;
    }();
    return *s;
}

bool validSlot(int slot) { return slot >= 0 && slot < kMaxPads; }

// An unknown key is logged on each call and reads as false.
bool keyState(std::string_view key, const std::bitset<kKeyCount>& bits) {
    const int k = keyCode(key);
    if (k < 0) {
        log::error("input: unknown key \"" + std::string(key) + "\"");
        return false;
    }
    return bits[static_cast<size_t>(k)];
}

bool mouseState(int button, const std::bitset<kMouseButtons>& bits) {
    return button >= 0 && button < kMouseButtons && bits[static_cast<size_t>(button)];
}

}  // namespace

// ---- reading ----

bool keyHeld(std::string_view key) { return keyState(key, service().keys.held); }
bool keyPressed(std::string_view key) { return keyState(key, service().keys.pressed); }
bool keyReleased(std::string_view key) { return keyState(key, service().keys.released); }
bool anyKeyHeld() { return service().keys.held.any(); }
bool anyKeyPressed() { return service().keys.pressed.any(); }

// Includes fingers lifted in this frame, whose phase is Ended.
int touchCount() { return static_cast<int>(service().touchList.size()); }
// This is the live list, not a copy: the next latch changes it.
const std::vector<Touch>& touches() { return service().touchList; }

Touch touch(int index) {
    const auto& list = service().touchList;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        log::error("input: no touch " + std::to_string(index) + " (" + std::to_string(list.size()) + " on the screen)");
        return {};
    }
    return list[static_cast<size_t>(index)];
}

Vec2 mousePosition() { return service().mousePos; }
bool mouseHeld(int button) { return mouseState(button, service().mouse.held); }
bool mousePressed(int button) { return mouseState(button, service().mouse.pressed); }
bool mouseReleased(int button) { return mouseState(button, service().mouse.released); }

// Adds the fed value and the keys for Horizontal and Vertical, then clamps: a stick at 0.6 with
// the key fully out reads 1, not 1.6. The mouse axes take no keys and have no bounds.
float axis(std::string_view name) {
    InputService& s = service();
    const int a = axisCode(name);
    if (a < 0) {
        if (s.reportedAxes.insert(std::string(name)).second) {
            log::error("input: unknown axis \"" + std::string(name) + "\"");
        }
        return 0.f;
    }
    float v = s.axes[static_cast<size_t>(a)];
    if (a == static_cast<int>(Axis::Horizontal) || a == static_cast<int>(Axis::Vertical)) {
        v += s.keysValue(s.axisKeys[static_cast<size_t>(a)]);
        return std::clamp(v, -1.f, 1.f);
    }
    return v;
}

// Keeps a separate travel for this pair of keys, created on the first read and then advanced every
// frame until reset.
float steerKeys(std::string_view negative, std::string_view positive) {
    const int n = keyCode(negative), p = keyCode(positive);
    if (n < 0 || p < 0) {
        log::error("input: unknown steering keys \"" + std::string(negative) + "\", \"" + std::string(positive) + "\"");
        return 0.f;
    }
    return service().travelOf({n}, {p}).value();
}

// Replaces both sides of the axis at once. Empty lists are accepted and leave the axis with no
// keys on that side.
bool setAxisKeys(std::string_view name, const std::vector<std::string>& negative,
                 const std::vector<std::string>& positive) {
    const int a = axisCode(name);
    if (a != static_cast<int>(Axis::Horizontal) && a != static_cast<int>(Axis::Vertical)) {
        log::error("input: axis \"" + std::string(name) + "\" takes no keys");
        return false;
    }
    // Filled in aside and stored only at the end, so an unknown key leaves the old bindings whole.
    AxisKeys keys;
    keys.ramped = a == static_cast<int>(Axis::Horizontal);
    for (auto [names, codes] : {std::pair{&negative, &keys.negative}, std::pair{&positive, &keys.positive}}) {
        for (const std::string& k : *names) {
            const int code = keyCode(k);
            if (code < 0) {
                log::error("input: unknown key \"" + k + "\" for axis \"" + std::string(name) + "\"");
                return false;
            }
            codes->push_back(code);
        }
    }
    service().axisKeys[static_cast<size_t>(a)] = std::move(keys);
    return true;
}

Vec3 acceleration() { return service().tilt; }

// Lists connected pads with their slot numbers, which may have gaps: with slot 0 empty, the first
// entry can be slot 1. Use the slot, not the position in the list, for the other gamepad calls.
std::vector<Gamepad> gamepads() {
    std::vector<Gamepad> out;
    const auto& pads = service().pads;
    for (size_t i = 0; i < pads.size(); ++i) {
        if (pads[i].connected) out.push_back({static_cast<int>(i), pads[i].name});
    }
    return out;
}

int gamepadCount() { return static_cast<int>(gamepads().size()); }

// A bad slot, an unknown button or an absent pad reads as false, with no log.
bool gamepadButtonHeld(int slot, std::string_view button) {
    const int b = padButton(button);
    if (!validSlot(slot) || b < 0) return false;
    const PadFrame& p = service().pads[static_cast<size_t>(slot)];
    return p.connected && p.buttons.held[static_cast<size_t>(b)];
}

bool gamepadButtonPressed(int slot, std::string_view button) {
    const int b = padButton(button);
    if (!validSlot(slot) || b < 0) return false;
    const PadFrame& p = service().pads[static_cast<size_t>(slot)];
    return p.connected && p.buttons.pressed[static_cast<size_t>(b)];
}

Vec2 gamepadStick(int slot, int stick) {
    if (!validSlot(slot) || stick < 0 || stick >= kSticks) return Vec2(0.f);
    const PadFrame& p = service().pads[static_cast<size_t>(slot)];
    return p.connected ? p.sticks[static_cast<size_t>(stick)] : Vec2(0.f);
}

int screenWidth() { return service().width; }
int screenHeight() { return service().height; }

// ---- feeding ----

bool isKeyName(std::string_view key) { return keyCode(key) >= 0; }
bool isGamepadButtonName(std::string_view button) { return padButton(button) >= 0; }

namespace {
// Checks the name now, so that latch can index by the code without a test.
bool queueKey(std::string_view key, EventKind kind) {
    const int k = keyCode(key);
    if (k < 0) {
        log::error("input: unknown key \"" + std::string(key) + "\"");
        return false;
    }
    service().queue.push_back({kind, k, 0, Vec2(0.f)});
    return true;
}
}  // namespace

bool keyDown(std::string_view key) { return queueKey(key, EventKind::KeyDown); }
bool keyUp(std::string_view key) { return queueKey(key, EventKind::KeyUp); }

// Also feeds moves: call it again with the same finger and a new position.
void touchDown(float x, float y, int finger) { service().queue.push_back({EventKind::TouchDown, finger, 0, {x, y}}); }
void touchUp(int finger) { service().queue.push_back({EventKind::TouchUp, finger, 0, Vec2(0.f)}); }

void mouseMove(float x, float y) { service().deviceMouse = {x, y}; }

void mouseDown(int button) {
    if (button < 0 || button >= kMouseButtons) {
        log::error("input: no mouse button " + std::to_string(button));
        return;
    }
    service().queue.push_back({EventKind::MouseDown, button, 0, Vec2(0.f)});
}

void mouseUp(int button) {
    if (button < 0 || button >= kMouseButtons) {
        log::error("input: no mouse button " + std::to_string(button));
        return;
    }
    service().queue.push_back({EventKind::MouseUp, button, 0, Vec2(0.f)});
}

bool setAxis(std::string_view name, float value) {
    const int a = axisCode(name);
    if (a < 0) {
        log::error("input: unknown axis \"" + std::string(name) + "\"");
        return false;
    }
    // std::clamp lets a NaN through, so it has to be refused before the value is stored.
    if (!std::isfinite(value)) {
        log::error("input: axis \"" + std::string(name) + "\" set to a value that is not a number");
        return false;
    }
    const bool bounded = a == static_cast<int>(Axis::Horizontal) || a == static_cast<int>(Axis::Vertical);
    service().deviceAxes[static_cast<size_t>(a)] = bounded ? std::clamp(value, -1.f, 1.f) : value;
    return true;
}

void setTilt(Vec3 a) { service().deviceTilt = a; }

// A refused size keeps the old one, so both sides stay above zero.
void setScreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::error("input: screen size " + std::to_string(width) + " x " + std::to_string(height) + " refused");
        return;
    }
    service().width = width;
    service().height = height;
}

// Takes the lowest free slot and returns it, or -1 when all are in use. Other pads keep their
// slots.
int connectGamepad(std::string name) {
    auto& pads = service().devicePads;
    for (size_t i = 0; i < pads.size(); ++i) {
        if (!pads[i].connected) {
            pads[i] = PadDevice{true, ++service().padSerial, std::move(name), {}};
            return static_cast<int>(i);
        }
    }
    log::error("input: no free gamepad slot");
    return -1;
}

void disconnectGamepad(int slot) {
    if (validSlot(slot)) service().devicePads[static_cast<size_t>(slot)] = PadDevice{false, ++service().padSerial, {}, {}};
}

namespace {
// Tests the fed connection, not the frame's, so buttons can be queued straight after
// connectGamepad without waiting for a frame.
bool queuePad(int slot, std::string_view button, EventKind kind) {
    const int b = padButton(button);
    if (!validSlot(slot) || !service().devicePads[static_cast<size_t>(slot)].connected) {
        log::error("input: no gamepad in slot " + std::to_string(slot));
        return false;
    }
    if (b < 0) {
        log::error("input: unknown gamepad button \"" + std::string(button) + "\"");
        return false;
    }
    service().queue.push_back({kind, b, slot, Vec2(0.f)});
    return true;
}
}  // namespace

bool gamepadButtonDown(int slot, std::string_view button) { return queuePad(slot, button, EventKind::PadDown); }
bool gamepadButtonUp(int slot, std::string_view button) { return queuePad(slot, button, EventKind::PadUp); }

void setGamepadStick(int slot, int stick, Vec2 value) {
    if (!validSlot(slot) || stick < 0 || stick >= kSticks) return;
    PadDevice& p = service().devicePads[static_cast<size_t>(slot)];
    // Clamps each component by itself: (2, -0.5) becomes (1, -0.5), and a corner such as (1, 1)
    // stays longer than 1.
    if (p.connected) p.sticks[static_cast<size_t>(stick)] = glm::clamp(value, Vec2(-1.f), Vec2(1.f));
}

// Puts the fed and the frame state back to their defaults together, so nothing fed earlier returns
// at the next latch. The service stays registered and padSerial keeps counting, so later
// connections still get new serials.
void reset() {
    InputService& s = service();
    s.queue.clear();
    s.deviceMouse = Vec2(0.f);
    s.deviceAxes = {};
    s.deviceTilt = {0.f, 0.f, -1.f};
    s.devicePads = {};
    s.keys = {};
    s.mouse = {};
    s.mousePos = Vec2(0.f);
    s.touchList.clear();
    s.axes = {};
    s.tilt = {0.f, 0.f, -1.f};
    s.pads = {};
    s.width = 1920;
    s.height = 1080;
    s.cursorLocked = false;
    s.reportedAxes.clear();
    s.axisKeys = InputService::defaultAxisKeys();
    s.travels.clear();
    s.advancedFrame = -1;
}

void setCursorLocked(bool locked) { service().cursorLocked = locked; }
bool cursorLocked() { return service().cursorLocked; }

}  // namespace eng::input
