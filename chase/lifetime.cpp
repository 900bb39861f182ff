/*
 * Adds up frame time and destroys the owning object once its age reaches the limit; the pending
 * check avoids asking twice.
 */
#include "chase/lifetime.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace chase {

ENG_REGISTER(Lifetime)

void Lifetime::update() {
    _age += eng::time::deltaTime();
    if (_age >= seconds && !object().pendingDestroy()) eng::engine().destroy(&object());
}

void Lifetime::bind(eng::ClassBuilder<Lifetime>& b) { b.field("seconds", &Lifetime::seconds).field("_age", &Lifetime::_age); }

}  // namespace chase
