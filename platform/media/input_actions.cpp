/*
 * Turns device state into named actions with phases that listeners hear about. At the start of
 * each frame the service hands queued simulated values to their actions, then evaluates the
 * enabled ones. An evaluation reads each binding path from the latched input, keeps the strongest
 * reading per axis, and compares the result with the stored actuated state to decide which
 * listeners to call. Listeners may change actions and listener lists while they run, so both are
 * walked as copies and state is updated before each call.
 */
#include "platform/media/input_actions.h"

#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

namespace eng {

namespace {

// Compared with the length of the reading, so a stick at (0.3, 0.4), length 0.5, just counts as a
// press.
constexpr float kPressPoint = 0.5f;

constexpr std::array<const char*, 16> kPadButtons = {
    "South", "East", "West", "North", "LeftShoulder", "RightShoulder", "LeftTrigger", "RightTrigger",
    "Start", "Select", "LeftStick", "RightStick", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Expects text already in lower case and gives back the table's own spelling, "leftshoulder"
// becoming "LeftShoulder"; null when nothing matches.
const char* padButtonName(std::string_view lowered) {
    for (const char* b : kPadButtons) {
        if (lower(b) == lowered) return b;
    }
    return nullptr;
}

float keyValue(const char* key) { return input::keyHeld(key) ? 1.f : 0.f; }

Vec2 keyPair(const char* left, const char* right, const char* down, const char* up) {
    return {keyValue(right) - keyValue(left), keyValue(up) - keyValue(down)};
}

// Adds the strongest of two readings per axis, so that two controls held
// together read like the stronger one rather than their sum.
Vec2 strongest(Vec2 a, Vec2 b) {
    // Compares magnitudes but keeps the sign: 0.5 against -1 gives -1. On a tie the first reading
    // stays, so 1 against -1 gives 1.
    auto pick = [](float x, float y) { return std::fabs(y) > std::fabs(x) ? y : x; };
    return {pick(a.x, b.x), pick(a.y, b.y)};
}

// One binding's reading now: buttons give (0 or 1, 0), sticks and composites a vector.
bool readBinding(std::string_view path, Vec2& out) {
    const std::string p = lower(path);
    // Cleared before the path is examined, so an unknown path leaves zero as well as returning
    // false.
    out = Vec2(0.f);
    if (startsWith(p, "keyboard/")) {
        const std::string key = p.substr(9);
        // Sideways the four keys steer as the bus's steering keys do: as a stick's travel.
        if (key == "wasd") {
            out = Vec2(input::steerKeys("A", "D"), keyPair("A", "D", "S", "W").y);
            return true;
        }
        if (key == "arrows") {
            out = Vec2(input::steerKeys("Left", "Right"), keyPair("Left", "Right", "Down", "Up").y);
            return true;
        }
        if (!input::isKeyName(key)) return false;
        out = Vec2(input::keyHeld(key) ? 1.f : 0.f, 0.f);
        return true;
    }
    if (startsWith(p, "gamepad/")) {
        const std::string control = p.substr(8);
        // With no gamepad connected the loops below do nothing, and a valid path still returns
        // true with a zero reading.
        const std::vector<input::Gamepad> pads = input::gamepads();
        if (control == "leftstick" || control == "rightstick") {
            for (const input::Gamepad& g : pads) out = strongest(out, input::gamepadStick(g.slot, control == "leftstick" ? 0 : 1));
            return true;
        }
        if (control == "dpad") {
            for (const input::Gamepad& g : pads) {
                auto held = [&](const char* b) { return input::gamepadButtonHeld(g.slot, b) ? 1.f : 0.f; };
                out = strongest(out, Vec2(held("DpadRight") - held("DpadLeft"), held("DpadUp") - held("DpadDown")));
            }
            return true;
        }
        const char* button = padButtonName(control);
        if (!button) return false;
        for (const input::Gamepad& g : pads) {
            if (input::gamepadButtonHeld(g.slot, button)) out = Vec2(1.f, 0.f);
        }
        return true;
    }
    return false;
}

}  // namespace

// The feeding side's access to an action's simulated control.
struct InputActionFeed {
    static void set(InputAction& a, Vec2 v) { a.simulated_ = v; }
};

namespace {

// Evaluates the enabled actions at the start of every frame, after the devices are latched.
class ActionService : public EngineService {
public:
    std::vector<InputAction*> enabledActions;
    std::map<std::string, Vec2, std::less<>> pendingSimulated;

    void beginFrame() override {
        // Applied before the evaluation below so that a simulated value counts in this same frame.
        // Only the queue is emptied afterwards; the action keeps its value until another
        // simulate() or a reset.
        for (const auto& [name, v] : pendingSimulated) InputActionFeed::set(*input_actions::action(name), v);
        pendingSimulated.clear();
        // Copied: a listener may enable or disable actions.
        const std::vector<InputAction*> now = enabledActions;
        for (InputAction* a : now) {
            // Checked again because a listener called earlier in this loop may have disabled the
            // action. One enabled during the loop is not in the copy and is first evaluated next
            // frame.
            if (a->enabled()) a->evaluate();
        }
    }
};

ActionService& service() {
    // Created and registered with the engine on first use, then shared by every caller.
    static ActionService* s = [] {
        auto* p = new ActionService();
        engine().addService(p, ServiceOrder::InputActions);
        return p;
    }();
    return *s;
}

}  // namespace

void InputAction::enable() {
    // A second call must not list the action twice, or it would be evaluated twice a frame.
    if (enabled_) return;
    enabled_ = true;
    service().enabledActions.push_back(this);
    actuated_ = false;
    value_ = Vec2(0.f);
    // A button already held when the action comes on waits for its release; a value is taken as it stands.
    blocked_ = type == InputActionType::Button && glm::length(readControls()) >= kPressPoint;
}

void InputAction::disable() {
    if (!enabled_) return;
    if (actuated_) {
        // State is cleared before the listeners run, so they see a zero value, and a nested
        // disable() does not cancel again. The action still counts as enabled during the call, so
        // enable() from such a listener returns at once.
        actuated_ = false;
        value_ = Vec2(0.f);
        notify(canceled_, InputActionPhase::Canceled);
    }
    enabled_ = false;
    std::erase(service().enabledActions, this);
}

InputActionPhase InputAction::phase() const {
    if (!enabled_) return InputActionPhase::Disabled;
    if (!actuated_) return InputActionPhase::Waiting;
    // Started lasts for the whole frame of the start, even after the performed listeners have been
    // told.
    return startedFrame_ == engine().frameCount() ? InputActionPhase::Started : InputActionPhase::Performed;
}

bool InputAction::wasPressedThisFrame() const { return actuated_ && startedFrame_ == engine().frameCount(); }

void InputAction::removeListener(int id) {
    // Ids come from one counter shared by the three lists, so an id matches at most one entry.
    for (auto* list : {&started_, &performed_, &canceled_}) {
        std::erase_if(*list, [id](const auto& l) { return l.first == id; });
    }
}

void InputAction::removeAllListeners() {
    started_.clear();
    performed_.clear();
    canceled_.clear();
}

int InputAction::add(std::vector<std::pair<int, Listener>>& list, Listener f) {
    const int id = nextId_++;
    list.emplace_back(id, std::move(f));
    return id;
}

void InputAction::notify(const std::vector<std::pair<int, Listener>>& list, InputActionPhase phase) {
    // The copy keeps the loop valid when a listener edits the lists. A listener removed during the
    // pass is therefore still called this time, and one added waits for the next notification.
    std::vector<Listener> copy;
    copy.reserve(list.size());
    for (const auto& l : list) copy.push_back(l.second);
    const InputActionContext ctx{this, phase, value_};
    for (const Listener& f : copy) {
        // Calling an empty std::function would throw.
        if (f) f(ctx);
    }
}

Vec2 InputAction::readControls() const {
    Vec2 v = simulated_;
    for (const std::string& b : bindings) {
        Vec2 r;
        if (readBinding(b, r)) v = strongest(v, r);
    }
    // Keeps diagonals no longer than straight moves: (1, 1) has length 1.41 and becomes about
    // (0.71, 0.71). Shorter vectors keep their length.
    if (type == InputActionType::Value && glm::length(v) > 1.f) v = glm::normalize(v);
    return v;
}

void InputAction::evaluate() {
    const Vec2 v = readControls();
    if (type == InputActionType::Button) {
        const bool down = glm::length(v) >= kPressPoint;
        if (blocked_) {
            // The release only lifts the block and tells nobody; a press can start from the next
            // evaluation on.
            if (!down) blocked_ = false;
            return;
        }
        if (down && !actuated_) {
            actuated_ = true;
            value_ = Vec2(1.f, 0.f);
            startedFrame_ = engine().frameCount();
            notify(started_, InputActionPhase::Started);
            // A started listener may have disabled the action, which has then already been
            // cancelled, so performed must not follow.
            if (actuated_) notify(performed_, InputActionPhase::Performed);
        } else if (!down && actuated_) {
            actuated_ = false;
            value_ = Vec2(0.f);
            notify(canceled_, InputActionPhase::Canceled);
        }
        return;
    }
    // An exact test against zero with no dead zone: any nonzero reading actuates a value action.
    const bool moved = v != Vec2(0.f);
    if (moved && !actuated_) {
        actuated_ = true;
        value_ = v;
        startedFrame_ = engine().frameCount();
        notify(started_, InputActionPhase::Started);
        if (actuated_) notify(performed_, InputActionPhase::Performed);
    } else if (moved && v != value_) {
        value_ = v;
        notify(performed_, InputActionPhase::Performed);
    } else if (!moved && actuated_) {
        actuated_ = false;
        value_ = Vec2(0.f);
        notify(canceled_, InputActionPhase::Canceled);
    }
}

std::vector<std::string> InputAction::unknownBindings() const {
    std::vector<std::string> out;
    for (const std::string& b : bindings) {
        if (!input_actions::isBindingPath(b)) out.push_back(b);
    }
    return out;
}

namespace input_actions {

std::shared_ptr<InputAction> action(std::string_view name) { return asset<InputAction>(name); }

std::vector<std::shared_ptr<InputAction>> all() {
    std::vector<std::shared_ptr<InputAction>> out;
    for (const auto& [name, a] : detail::assetTable(typeid(InputAction).name())) {
        out.push_back(std::static_pointer_cast<InputAction>(a));
    }
    return out;
}

void define(std::string_view name, InputActionType type, std::vector<std::string> bindings) {
    const auto a = action(name);
    a->type = type;
    a->bindings = std::move(bindings);
}

// Accepts the same paths as readBinding() without reading a device; a new kind of path has to be
// added to both.
bool isBindingPath(std::string_view path) {
    const std::string p = lower(path);
    if (startsWith(p, "keyboard/")) {
        const std::string key = p.substr(9);
        return key == "wasd" || key == "arrows" || input::isKeyName(key);
    }
    if (startsWith(p, "gamepad/")) {
        const std::string c = p.substr(8);
        return c == "leftstick" || c == "rightstick" || c == "dpad" || padButtonName(c) != nullptr;
    }
    return false;
}

void simulate(std::string_view name, Vec2 value) {
    // NaN differs even from itself, so a value action holding it would report a change every
    // frame; normalizing an infinite vector would produce NaN too.
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
        log::error("input: action \"" + std::string(name) + "\" simulated with a value that is not a number");
        return;
    }
    // One entry per name: a second call before the next frame replaces the first, so (1, 0)
    // followed by (0, 0) gives no press.
    service().pendingSimulated[std::string(name)] = value;
}

void reset() {
    ActionService& s = service();
    // Otherwise a value queued earlier would reach its action at the next frame, after the reset.
    s.pendingSimulated.clear();
    for (const auto& a : all()) {
        // Listeners first: their owners may be gone, and disabling an actuated action would tell them.
        a->removeAllListeners();
        a->disable();
        InputActionFeed::set(*a, Vec2(0.f));
        a->bindings.clear();
        a->type = InputActionType::Button;
    }
}

int connectedGamepads() { return input::gamepadCount(); }

}  // namespace input_actions

void InputActionSettings::awake() {
    for (const InputActionDef& d : actions) {
        for (const std::string& b : d.bindings) {
            if (!input_actions::isBindingPath(b)) {
                log::error("input: action \"" + d.name + "\" on \"" + object().path() + "\" has an unknown binding \"" +
                           b + "\"");
            }
        }
        // Defined even when a binding was reported: reading skips unknown paths and the others
        // still work.
        input_actions::define(d.name, d.type, d.bindings);
    }
}

void InputActionSettings::bind(ClassBuilder<InputActionSettings>& b) { b.field("actions", &InputActionSettings::actions); }

ENG_REGISTER(InputActionSettings)

}  // namespace eng
