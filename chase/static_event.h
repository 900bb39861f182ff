// The chase components signal each other through process-wide events: a
// listener subscribes when its component is enabled and unsubscribes when it
// is disabled. An event with no listener is not raised at all.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace chase {

template <class... A>
class StaticEvent {
public:
    using Listener = std::function<void(A...)>;

    // Adds a listener; returns the id to unsubscribe with.
    int subscribe(Listener f) {
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(f));
        return id;
    }
    // Removes a listener; 0 and unknown ids do nothing.
    void unsubscribe(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    bool hasListeners() const { return !listeners_.empty(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Calls every listener subscribed when the raise began; returns false when there was none.
    bool raise(A... a) const {
        if (listeners_.empty()) return false;
        std::vector<Listener> now;
        now.reserve(listeners_.size());
        for (const auto& l : listeners_) now.push_back(l.second);
        for (const Listener& f : now) f(a...);
        return true;
    }
    // Forgets every listener (tests use it between cases).
    void clear() { listeners_.clear(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

// A subscription that a component holds between its enable and disable hooks.
template <class... A>
class Subscription {
public:
    void attach(StaticEvent<A...>& e, typename StaticEvent<A...>::Listener f) {
        detach();
        event_ = &e;
        id_ = e.subscribe(std::move(f));
    }
    void detach() {
        if (event_) event_->unsubscribe(id_);
        event_ = nullptr;
        id_ = 0;
    }
    bool attached() const { return event_ != nullptr; }

private:
    StaticEvent<A...>* event_ = nullptr;
    int id_ = 0;
};

}  // namespace chase
