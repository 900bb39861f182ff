// Action-based input: named actions ("Move", "Reload") bound to keys, gamepad
// buttons and sticks, so that game code asks what the player means rather
// than which device moved.
//
// An action is a named asset: every scene field or piece of code that names
// "Reload" gets the same action. A scene's InputActionSettings gives the
// actions their kind and bindings. An action is disabled until enabled; while
// enabled it is evaluated once a frame, right after the devices are latched,
// and tells its listeners about its phases:
//
//   button:  started and performed in the frame a bound control goes past the
//            press point (0.5), canceled when none is held any more; a control
//            already held when the action is enabled must be let go first.
//   value:   started and performed when the 2-D value leaves (0, 0),
//            performed again whenever it changes, canceled when it is back at
//            (0, 0) (the listener gets the zero value).
//
// Binding paths (names match in any case):
//   "Keyboard/KEY"                 a key of platform/media/input.h ("Keyboard/Space")
//   "Keyboard/WASD", "Keyboard/Arrows"   four keys as a 2-D value
//   "Gamepad/BUTTON"               a button of any connected gamepad ("Gamepad/South")
//   "Gamepad/LeftStick", "Gamepad/RightStick"   a stick of any gamepad, 2-D
//   "Gamepad/Dpad"                 the four pad arrows as a 2-D value
// Headless and in tests, simulate() actuates an action directly, as one more
// control bound to it.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class InputActionType { Button, Value };
ENG_ENUM_NAMES(InputActionType, {InputActionType::Button, "button"}, {InputActionType::Value, "value"})

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

class InputAction;

// What a listener is told.
struct InputActionContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    Vec2 value{0.f};  // a button reads (1, 0) while actuated
};

class InputAction : public AssetBase {
public:
    using Listener = std::function<void(const InputActionContext&)>;

    InputActionType type = InputActionType::Button;
    std::vector<std::string> bindings;

    // Starts and stops the evaluation; disabling an actuated action cancels it first.
    void enable();
    void disable();
    bool enabled() const { return enabled_; }
    // Waiting, Started or Performed (actuated), Disabled.
    InputActionPhase phase() const;
    // Actuated now (a button past its press point, a value away from zero).
    bool isPressed() const { return actuated_; }
    // Started in this frame.
    bool wasPressedThisFrame() const;
    Vec2 readValue() const { return value_; }

    // Listeners of each phase; an id for removal. A listener may add or remove
    // listeners and enable or disable actions while it runs.
    int onStarted(Listener f) { return add(started_, std::move(f)); }
    int onPerformed(Listener f) { return add(performed_, std::move(f)); }
    int onCanceled(Listener f) { return add(canceled_, std::move(f)); }
    void removeListener(int id);
    void removeAllListeners();

    // Evaluates the bindings now (the input service calls it once a frame).
    void evaluate();

    // The bindings that name no known control (checked when they are set).
    std::vector<std::string> unknownBindings() const;

private:
    int add(std::vector<std::pair<int, Listener>>& list, Listener f);
    void notify(const std::vector<std::pair<int, Listener>>& list, InputActionPhase phase);
    Vec2 readControls() const;

    bool enabled_ = false;
    bool actuated_ = false;
    bool blocked_ = false;  // a button held when enabled waits for its release
    long startedFrame_ = -1;
    Vec2 value_{0.f};
    int nextId_ = 1;
    std::vector<std::pair<int, Listener>> started_, performed_, canceled_;

    Vec2 simulated_{0.f};
    friend struct InputActionFeed;
};

namespace input_actions {

// The action of that name (the same one for the whole run).
std::shared_ptr<InputAction> action(std::string_view name);
// Actions named so far, in name order.
std::vector<std::shared_ptr<InputAction>> all();

// Gives an action a kind and bindings (it keeps its listeners and enable state).
void define(std::string_view name, InputActionType type, std::vector<std::string> bindings);
// Whether a binding path names a control.
bool isBindingPath(std::string_view path);

// Actuates an action as a simulated control would: (1, 0) presses a button,
// (0, 0) lets go; a value action reads the vector. Takes effect at the next frame.
void simulate(std::string_view name, Vec2 value);
// Every simulated control back at rest; every action disabled, with no
// listeners and no bindings (tests use it).
void reset();

// The number of connected gamepads, as the game asks it.
int connectedGamepads();

}  // namespace input_actions

// One action's definition in a scene's InputActionSettings.
struct InputActionDef {
    static constexpr const char* kRecordName = "InputActionDef";
    std::string name;
    InputActionType type = InputActionType::Button;
    std::vector<std::string> bindings;
    static void bind(RecordBuilder<InputActionDef>& b) {
        b.field("name", &InputActionDef::name).field("type", &InputActionDef::type).field("bindings",
                                                                                          &InputActionDef::bindings);
    }
};

// A scene's action set: defines its actions when it is created, so that the
// components that name them find their bindings in place. An unknown binding
// path is an error line naming the action.
class InputActionSettings : public Component {
    ENG_COMPONENT(InputActionSettings)
public:
    std::vector<InputActionDef> actions;

    void awake() override;
    static void bind(ClassBuilder<InputActionSettings>& b);
};

}  // namespace eng
