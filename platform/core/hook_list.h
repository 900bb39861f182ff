// The started components of one type that take part in one per-frame hook, and the loop that runs the hook over
// them. Shared by the engine, which keeps the lists, and the registry, which makes each type's loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Component;

namespace detail {

struct HookList;

// Runs one per-frame hook over entries [0, count) of a list.
using HookBatch = void (*)(HookList& list, std::size_t count);

// A stretch of a list whose components lie back to back in memory, from entry `first` on at `base`, each `step`
// bytes on from the one before (up or down: free slots are taken again last freed first).
struct HookRun {
    std::size_t first;
    unsigned char* base;
    std::ptrdiff_t step;
};

// The components in the order they joined (at their start, and again whenever they are enabled after it). Leaving
// empties the entry, and the end of the frame closes the gaps, so that a hook running over the list may disable or
// enable others. While the list has no gaps it also knows the stretches of entries that lie one after another in
// memory (components of a type made one after another do), and the type's loop walks those by address instead of
// loading every entry.
struct HookList {
    std::vector<Component*> items;
    std::vector<HookRun> runs;    // while `runsValid`: the stretches of `items`, in order, covering all of it
    std::size_t stride = 0;       // the distance between neighbours in memory; 0 keeps no stretches
    bool runsValid = false;       // false from a leave to the next closing up
    HookBatch run = nullptr;
    std::size_t live = 0;         // entries that are not empty
    std::size_t limit = 0;        // entries that the running pass visits
    std::int32_t orderSlot = -1;  // place in its hook's order while it has live entries
    bool holes = false;

    void setStride(std::size_t s) {
        stride = s;
        if (items.empty()) runsValid = s != 0;
    }
    void append(Component* c) {
        items.push_back(c);
        if (runsValid) extendRuns(items.size() - 1);
    }
    void empty(std::size_t index) {
        items[index] = nullptr;
        runsValid = false;
        runs.clear();
    }
    // After the gaps were closed up.
    void findRuns() {
        runs.clear();
        runsValid = stride != 0;
        if (!runsValid) return;
        for (std::size_t i = 0; i < items.size(); ++i) extendRuns(i);
    }

private:
    // Entry i joins the last stretch when it lies next to the entry before, in the stretch's direction.
    void extendRuns(std::size_t i) {
        unsigned char* at = reinterpret_cast<unsigned char*>(items[i]);
        if (!runs.empty()) {
            HookRun& last = runs.back();
            const std::ptrdiff_t gap = at - reinterpret_cast<unsigned char*>(items[i - 1]);
            const auto step = static_cast<std::ptrdiff_t>(stride);
            if (i - last.first == 1 && (gap == step || gap == -step)) {
                last.step = gap;
                return;
            }
            if (gap == last.step) return;
        }
        runs.push_back({i, at, static_cast<std::ptrdiff_t>(stride)});
    }
};

// One list's loop: `call(T&)` runs the hook; a registered type's loop names the type's own override, so that it is a
// direct call the compiler can inline (lists without stretches go entry by entry).
// The list is read through at every step because a hook may add to it (the entries it adds lie past `count`) or
// empty entries of it; once one is emptied the rest of the pass goes entry by entry.
template <class T, class Call>
void runHookList(HookList& l, std::size_t count, Call call) {
    std::size_t k = 0;
    if (l.runsValid) {
        for (std::size_t r = 0; k < count && l.runsValid; ++r) {
            const std::size_t end = r + 1 < l.runs.size() && l.runs[r + 1].first < count ? l.runs[r + 1].first : count;
            unsigned char* at = l.runs[r].base;
            const std::ptrdiff_t step = l.runs[r].step;
            for (; k < end; ++k, at += step) {
                if (!l.runsValid) break;
                call(*static_cast<T*>(reinterpret_cast<Component*>(at)));
            }
        }
    }
    for (; k < count; ++k) {
        if (Component* c = l.items[k]) call(*static_cast<T*>(c));
    }
}

}  // namespace detail
}  // namespace eng
