// The engine's private state, shared by its source files.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/hook_list.h"
#include "platform/core/scene_file.h"

#include <future>
#include <queue>
#include <typeindex>
#include <unordered_map>

namespace eng {

namespace detail {

// One entry of a timer heap: a delayed call or a waiting routine.
struct TimerEntry {
    double due;
    std::uint64_t seq;
    std::uint32_t index;
    std::uint32_t generation;
    std::uint32_t serial;  // routines: which wait of the routine this is
    bool routine;
    long minFrame;
    bool operator>(const TimerEntry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

using TimerHeap = std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<TimerEntry>>;

struct DelayedCall {
    SlotId owner;
    const OperationInfo* op = nullptr;
    double repeat = -1.0;
    std::uint32_t generation = 1;
    bool live = false;
};

struct RoutineWaitRef {
    std::uint32_t index;
    std::uint32_t generation;
    std::uint32_t serial;
    long minFrame;
};

struct ConditionWait {
    RoutineWaitRef ref;
    std::function<bool()> condition;
};

// One hook's lists, one per type, in the order each type got its first live entry (since it last had none), so that
// the types of a freshly loaded scene run in the order the scene enabled them.
struct HookOrder {
    explicit HookOrder(std::int32_t Component::*s) : slot(s) {}

    std::int32_t Component::*slot;  // a component's index into its type's list for this hook
    std::vector<HookList*> lists;
    std::vector<HookList*> withHoles;

    void join(HookList& l, Component& c) {
        c.*slot = static_cast<std::int32_t>(l.items.size());
        l.append(&c);
        if (l.live++ == 0) {
            l.orderSlot = static_cast<std::int32_t>(lists.size());
            lists.push_back(&l);
        }
    }
    void leave(HookList& l, Component& c) {
        l.empty(static_cast<size_t>(c.*slot));
        c.*slot = -1;
        if (!l.holes) {
            l.holes = true;
            withHoles.push_back(&l);
        }
        if (--l.live == 0) {
            lists[static_cast<size_t>(l.orderSlot)] = nullptr;
            l.orderSlot = -1;
        }
    }
    // One pass of the hook: the lists and entries present when it begins, minus those that leave meanwhile.
    void run() {
        const size_t n = lists.size();
        for (size_t i = 0; i < n; ++i) {
            if (HookList* l = lists[i]) l->limit = l->items.size();
        }
        for (size_t i = 0; i < n; ++i) {
            if (HookList* l = lists[i]) l->run(*l, l->limit);
        }
    }
    // Closes up the empty entries; only between passes.
    void compact() {
        if (withHoles.empty()) return;
        for (HookList* l : withHoles) {
            size_t w = 0;
            for (Component* c : l->items) {
                if (!c) continue;
                c->*slot = static_cast<std::int32_t>(w);
                l->items[w++] = c;
            }
            l->items.resize(w);
            l->findRuns();
            l->holes = false;
        }
        withHoles.clear();
        size_t w = 0;
        for (HookList* l : lists) {
            if (!l) continue;
            l->orderSlot = static_cast<std::int32_t>(w);
            lists[w++] = l;
        }
        lists.resize(w);
    }
    // Components on the lists.
    size_t count() const {
        size_t n = 0;
        for (const HookList* l : lists) n += l ? l->live : 0;
        return n;
    }
};

// The hook lists of one component type.
struct TypeHookLists {
    HookList update, fixedUpdate, lateUpdate;
    std::uint16_t number = 0;  // what its components keep to find it (from 1)
};

}  // namespace detail

using namespace detail;

struct RoutineRecord {
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    SlotId owner;
    std::string name;
    std::uint32_t index = 0;
    std::uint32_t generation = 1;
    std::uint32_t serial = 0;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
};

struct Engine::Impl {
    // Root objects in the order they became roots (finding and paths go by it).
    // Removing one leaves a hole that is closed up later, so that removal is
    // constant time; the holes are squeezed out once they are half the list.
    class RootList {
    public:
        void add(SceneObject* o) {
            o->rootSlot_ = slots_.size();
            slots_.push_back(o);
        }
        // False when o is not in this list.
        bool remove(SceneObject* o) {
            const size_t i = o->rootSlot_;
            if (i >= slots_.size() || slots_[i] != o) return false;
            slots_[i] = nullptr;
            o->rootSlot_ = static_cast<size_t>(-1);
            ++holes_;
            if (holes_ >= 32 && holes_ * 2 >= slots_.size()) compact();
            return true;
        }
        std::vector<SceneObject*> live() const {
            std::vector<SceneObject*> out;
            out.reserve(slots_.size() - holes_);
            for (SceneObject* o : slots_) {
                if (o) out.push_back(o);
            }
            return out;
        }
        void appendTo(std::vector<SceneObject*>& out) const {
            for (SceneObject* o : slots_) {
                if (o) out.push_back(o);
            }
        }
        size_t size() const { return slots_.size() - holes_; }
        void clear() {
            for (SceneObject* o : slots_) {
                if (o) o->rootSlot_ = static_cast<size_t>(-1);
            }
            slots_.clear();
            holes_ = 0;
        }

    private:
        void compact() {
            size_t w = 0;
            for (SceneObject* o : slots_) {
                if (!o) continue;
                o->rootSlot_ = w;
                slots_[w++] = o;
            }
            slots_.resize(w);
            holes_ = 0;
        }

        std::vector<SceneObject*> slots_;
        size_t holes_ = 0;
    };

    RootList sceneRoots;
    RootList persistentRoots;
    int sceneCounter = 1;
    int activeSceneId = 1;

    HookOrder updates{&Component::updateSlot_};
    HookOrder fixedUpdates{&Component::fixedSlot_};
    HookOrder lateUpdates{&Component::lateSlot_};
    // Keyed by the registered type; a class that derives from a registered type without registering itself has
    // lists of its own that call its hooks through the virtual table.
    std::unordered_map<const ClassInfo*, std::unique_ptr<TypeHookLists>> hookLists;
    std::unordered_map<std::type_index, std::unique_ptr<TypeHookLists>> unregisteredHookLists;
    std::vector<TypeHookLists*> hookListsByNumber;  // [number - 1]
    std::vector<SlotId> pendingStart;

    std::vector<SlotId> destroyObjects;
    std::vector<SlotId> destroyComponents;

    std::vector<DelayedCall> calls;
    std::vector<std::uint32_t> freeCalls;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> callsByOwner;  // component slot -> calls
    size_t liveCalls = 0;

    std::vector<std::unique_ptr<RoutineRecord>> routines;
    std::vector<std::uint32_t> freeRoutines;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> routinesByOwner;
    size_t liveRoutines = 0;

    TimerHeap gameHeap, realHeap;
    std::uint64_t seq = 0;
    std::vector<RoutineWaitRef> nextFrameWaits, endOfFrameWaits;
    std::vector<ConditionWait> conditionWaits;

    std::vector<EngineService*> services;     // in running order
    std::vector<ServiceOrder> serviceOrders;  // each one's place, beside it
    double physicsAccumulator = 0.0;

    // A pending scene change, applied at the end of the frame.
    bool loadPending = false;
    std::string loadName;
    std::shared_ptr<const SceneDef> loadDef;
    // An asynchronous load and the read of its file, which runs on a thread of its own from the request on.
    struct AsyncLoad {
        std::shared_ptr<SceneLoadOperation> op;
        std::future<SceneFileRead> read;
    };
    std::vector<AsyncLoad> asyncLoads;
};

}  // namespace eng
