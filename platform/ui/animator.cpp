/*
 * Runs named states on one object. Entering a state resets its clock; each update advances that
 * clock, applies the scale swings and turns listed for the state, then invokes the events the
 * clock has just passed. The entry count ties the two together, since update compares it after
 * each event to notice that a binding entered a state.
 */
#include "platform/ui/animator.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(Animator)

void Animator::bind(ClassBuilder<Animator>& b) {
    b.field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .field("events", &Animator::events)
        .field("scales", &Animator::scales)
        .field("turns", &Animator::turns)
        .op("Play", &Animator::playOperation);
}

void Animator::play(std::string_view state) {
    if (!states.empty() && std::find(states.begin(), states.end(), state) == states.end()) {
        log::warning("Animator on \"" + object().path() + "\": no state named \"" + std::string(state) + "\"");
        return;
    }
    current_ = std::string(state);
    stateTime_ = 0.f;
    // Turns blend from this rotation, so it is taken at entry; read later, it would already
    // contain part of the turn.
    turnFrom_ = object().transform.localRotation();
    // Re-entering the same state counts too, which comparing names in update would miss.
    ++plays_;
}

void Animator::setBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        bools_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::onEnable() {
    if (!defaultState.empty()) play(defaultState);
}

void AnimationEvent::bind(RecordBuilder<AnimationEvent>& b) {
    b.field("state", &AnimationEvent::state).field("time", &AnimationEvent::time).field("onEvent", &AnimationEvent::onEvent);
}

void AnimationScale::bind(RecordBuilder<AnimationScale>& b) {
    b.field("state", &AnimationScale::state)
        .field("period", &AnimationScale::period)
        .field("from", &AnimationScale::from)
        .field("to", &AnimationScale::to);
}

void AnimationTurn::bind(RecordBuilder<AnimationTurn>& b) {
    b.field("state", &AnimationTurn::state).field("seconds", &AnimationTurn::seconds).field("to", &AnimationTurn::to);
}

void Animator::update() {
    const float before = stateTime_;
    stateTime_ += engine().deltaTime();
    for (const AnimationScale& s : scales) {
        if (s.state != current_ || s.period <= 0.f) continue;
        const float phase = std::fmod(stateTime_, s.period) / s.period;
        // With period 2, from 1 and to 1.2, the scale is 1.1 at 0.5 s, 1.2 at 1 s and 1 again at 2
        // s.
        const float k = 0.5f - 0.5f * std::cos(phase * 6.2831853f);
        object().transform.setLocalScale(Vec3(s.from + (s.to - s.from) * k));
    }
    for (const AnimationTurn& t : turns) {
        if (t.state != current_) continue;
        // Zero or negative seconds jump straight to the target; otherwise k * k has covered a
        // quarter of the turn at half time.
        const float k = t.seconds > 0.f ? std::min(1.f, stateTime_ / t.seconds) : 1.f;
        object().transform.setLocalRotation(glm::slerp(turnFrom_, fromEuler(t.to), k * k));
    }
    if (events.empty()) return;
    // An event's binding may play another state: the events of the state that was playing stop there.
    const std::string state = current_;
    const int plays = plays_;
    // Copied because a binding may change the events list during the loop.
    const std::vector<AnimationEvent> due = events;
    for (const AnimationEvent& e : due) {
        if (e.state != state) continue;
        // An event at 1.0 runs in the frame going from 0.9 to 1.0, not in the next. The strict
        // comparison would drop events at time 0, so the second clause lets them in.
        const bool passed = (e.time > before || (before == 0.f && e.time <= 0.f)) && e.time <= stateTime_;
        if (!passed) continue;
        e.onEvent.invoke();
        if (plays_ != plays || !isActiveAndEnabled()) return;
    }
}

}  // namespace eng
