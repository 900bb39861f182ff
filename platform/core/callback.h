// Callbacks that outlive their caller: an ad answer, a tween's end or a
// worker's result may arrive after the component that asked is destroyed.
#pragma once

#include "platform/core/handle.h"
#include "platform/core/log.h"

#include <functional>
#include <string>
#include <utility>

namespace eng {

// Wraps `f` so that it runs, given the target and the callback's own
// arguments, only while `target` lives; `f` may be a member function
// pointer. When the target is gone the call is dropped, with `droppedWarning`
// logged if one is given. A null target means the call is always dropped.
template <class C, class F>
auto whileAlive(C* target, F f, std::string droppedWarning = {}) {
    return [ref = Ref<C>(target), f = std::move(f), w = std::move(droppedWarning)](auto&&... args) mutable {
        if (C* t = ref.get()) {
            std::invoke(f, *t, std::forward<decltype(args)>(args)...);
        } else if (!w.empty()) {
            log::warning(w);
        }
    };
}

}  // namespace eng
