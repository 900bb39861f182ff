// Scene bindings: events that the scene wires to registered operations of
// components by name (a button's click, a slider's change), checked when the
// scene loads, plus listeners added from code.
//
//   "onClick": [ { "target": "Menu", "component": "MenuManagerHandler", "op": "PlayBtn" },
//                { "target": "Menu/Levels", "component": "LevelGrid", "op": "Show", "arg": 3 } ]
//
// An entry without "arg" whose operation takes the event's own kind of value
// (a slider's float, a text field's string) receives that value.
#pragma once

#include "platform/core/registry.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

// One scene-wired call: an operation of a component on a target object.
struct OperationBinding {
    Ref<Component> target;
    std::string targetPath;  // as written in the scene, for messages
    std::string component;   // registered type name
    std::string op;
    Value arg;               // the fixed argument; null when there is none
    bool passesEventValue = false;

    // Calls the operation (with the event's value where the binding passes it
    // on); false with an error line when the target component is gone.
    bool call(const Value& eventValue = {}) const;
};

namespace detail {

// Reads one binding record and checks it against the registry and the target object.
bool readBinding(OperationBinding& out, const Value& v, ArgKind eventArg, FieldContext& ctx, std::string& err);
Value writeBinding(const OperationBinding& b);

template <class V>
constexpr ArgKind argKindOf() {
    using T = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<T, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<T, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return ArgKind::Float;
    else if constexpr (std::is_same_v<T, std::string>) return ArgKind::String;
    else static_assert(sizeof(T) == 0, "an event carries no value or one bool, int, float or string");
}

template <class... A>
constexpr ArgKind eventArgKind() {
    if constexpr (sizeof...(A) == 0) {
        return ArgKind::None;
    } else {
        return (argKindOf<A>(), ...);
    }
}

}  // namespace detail

// An event with no value or one value: the scene's bindings, then the
// listeners added from code, in the order they were added.
template <class... A>
class SceneEvent {
    static_assert(sizeof...(A) <= 1, "an event carries at most one value");

public:
    using Listener = std::function<void(A...)>;

    // Wired by the scene file (kept by removeAllListeners).
    std::vector<OperationBinding> bindings;

    // Adds a listener from code; returns its id for removeListener.
    int addListener(Listener f) {
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(f));
        return id;
    }
    void removeListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    // Removes the listeners added from code; the scene's bindings stay.
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Runs every binding, then every listener. Safe when a handler changes the
    // listeners or destroys the event's owner: it runs what was wired when it began.
    void invoke(A... a) const {
        const std::vector<OperationBinding> wired = bindings;
        std::vector<Listener> code;
        code.reserve(listeners_.size());
        for (const auto& l : listeners_) code.push_back(l.second);
        const Value value = eventValue(a...);
        for (const OperationBinding& b : wired) b.call(value);
        for (const Listener& f : code) {
            if (f) f(a...);
        }
    }

private:
    static Value eventValue() { return {}; }
    template <class T>
    static Value eventValue(const T& v) {
        return Value(v);
    }
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

// A scene event field is the list of its bindings; reading it keeps the code listeners.
template <class... A>
struct FieldTraits<SceneEvent<A...>> {
    static bool read(SceneEvent<A...>& out, const Value& v, FieldContext& ctx, std::string& err) {
        if (v.isNull()) {
            out.bindings.clear();
            return true;
        }
        if (!v.isList()) {
            err = "expected a list of bindings, got " + v.describe();
            return false;
        }
        std::vector<OperationBinding> wired(v.asList().size());
        for (size_t i = 0; i < wired.size(); ++i) {
            if (!detail::readBinding(wired[i], v.asList()[i], detail::eventArgKind<A...>(), ctx, err)) {
                err = "binding " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        out.bindings = std::move(wired);
        return true;
    }
    static Value write(const SceneEvent<A...>& in) {
        ValueList l;
        for (const OperationBinding& b : in.bindings) l.push_back(detail::writeBinding(b));
        return Value(std::move(l));
    }
};

}  // namespace eng
