#include "platform/ui/animator.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>

namespace eng {

ENG_REGISTER(Animator)

void Animator::bind(ClassBuilder<Animator>& b) {
    b.field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .op("Play", &Animator::playOperation);
}

void Animator::play(std::string_view state) {
    if (!states.empty() && std::find(states.begin(), states.end(), state) == states.end()) {
        log::warning("Animator on \"" + object().path() + "\": no state named \"" + std::string(state) + "\"");
        return;
    }
    current_ = std::string(state);
    stateTime_ = 0.f;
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

void Animator::update() { stateTime_ += engine().deltaTime(); }

}  // namespace eng
