// Ids that go stale: a slot index plus the generation of its use, so an id kept after its slot was freed (and
// perhaps reused) names nothing instead of the slot's next occupant.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live slot
    bool operator==(const SlotId&) const = default;
};

// Hands out slot indices, the most recently freed first, each with the generation of its use: the n-th use of a
// slot has generation n (0 skipped when it wraps). What the slots hold lives in the owner's own table, indexed by
// `index`; the pool only says which ids are live.
class IdPool {
public:
    SlotId alloc() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        slots_[index].live = true;
        return {index, slots_[index].generation};
    }
    // Frees the slot of a live id; false (and nothing changed) for a stale, freed or made-up one.
    bool free(SlotId id) {
        if (!live(id)) return false;
        Slot& s = slots_[id.index];
        s.live = false;
        if (++s.generation == 0) s.generation = 1;
        free_.push_back(id.index);
        return true;
    }
    bool live(SlotId id) const {
        if (id.generation == 0 || id.index >= slots_.size()) return false;
        const Slot& s = slots_[id.index];
        return s.live && s.generation == id.generation;
    }
    // Every index handed out so far is below this.
    std::uint32_t size() const { return static_cast<std::uint32_t>(slots_.size()); }

private:
    struct Slot {
        std::uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace eng
