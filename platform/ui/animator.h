// Animators: play named animation states on an object and keep its bool
// parameters. Only a state's scale swing or turn moves its object; the state last
// played, how long it has played and the parameters stay readable for tests
// and the runner.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A moment of an animation state whose bindings run when the state's playing passes it (an animation event).
struct AnimationEvent {
    static constexpr const char* kRecordName = "AnimationEvent";
    std::string state;
    float time = 0.f;  // seconds into the state
    SceneEvent<> onEvent;
    static void bind(RecordBuilder<AnimationEvent>& b);
};

// A state that swings its object's uniform local scale from `from` to `to` and back once every `period` seconds
// for as long as it plays (a button that pulses).
struct AnimationScale {
    static constexpr const char* kRecordName = "AnimationScale";
    std::string state;
    float period = 1.f;
    float from = 1.f;
    float to = 1.f;
    static void bind(RecordBuilder<AnimationScale>& b);
};

// A state that turns its object, from the rotation it had as the state began to the local Euler angles `to`
// (degrees), over `seconds`, quicker and quicker (a tree that falls), and holds it there.
struct AnimationTurn {
    static constexpr const char* kRecordName = "AnimationTurn";
    std::string state;
    float seconds = 1.f;
    Vec3 to{0.f};
    static void bind(RecordBuilder<AnimationTurn>& b);
};

// The animation controller of one object. Disabling it freezes its state;
// enabling it enters the default state again (when it has one).
class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    // The states its controller has; empty accepts any name.
    std::vector<std::string> states;
    // Entered each time the animator is enabled; empty: none.
    std::string defaultState;
    // Run as the current state's time passes them (each once per entry into its state).
    std::vector<AnimationEvent> events;
    // The states that move the object's scale while they play.
    std::vector<AnimationScale> scales;
    // The states that turn the object while they play.
    std::vector<AnimationTurn> turns;

    // Enters a state from its beginning. An unknown state is a warning and changes nothing.
    void play(std::string_view state);
    // The state entered last ("" before any).
    const std::string& currentState() const { return current_; }
    // States entered since creation, the default state's entries included.
    int playCount() const { return plays_; }
    // Seconds of game time in the current state while enabled.
    float stateTime() const { return stateTime_; }
    bool isInState(std::string_view state) const { return current_ == state; }

    // A missing parameter reads false.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    void onEnable() override;
    void update() override;

    static void bind(ClassBuilder<Animator>& b);

private:
    void playOperation(std::string state) { play(state); }
    std::string current_;
    Quat turnFrom_{1.f, 0.f, 0.f, 0.f};  // the local rotation as the current state began
    int plays_ = 0;
    float stateTime_ = 0.f;
    std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace eng
