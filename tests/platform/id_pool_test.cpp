/*
 * Checks that an id pool recycles slots without letting an old id reach a slot's new occupant. Ids
 * pair a slot index with a generation; freeing ends the id, and the next allocation of that slot
 * raises the generation by one. Each test builds its own pool, so no state carries over between
 * them.
 */
#include "platform/core/id_pool.h"

#include <gtest/gtest.h>

#include <set>

namespace eng {
namespace {

TEST(IdPool, AFreedIdGoesStaleAndItsSlotComesBackWithTheNextGeneration) {
    IdPool pool;
    const SlotId a = pool.alloc(), b = pool.alloc();
    EXPECT_NE(a.index, b.index);
    EXPECT_TRUE(pool.live(a) && pool.live(b));
    EXPECT_FALSE(pool.live(SlotId{})) << "the empty id names nothing, even with slot 0 in use";
    ASSERT_TRUE(pool.free(a));
    EXPECT_FALSE(pool.live(a));
    EXPECT_TRUE(pool.live(b));
    const SlotId again = pool.alloc();
    EXPECT_EQ(again.index, a.index) << "a freed slot is used again before the pool grows";
    EXPECT_EQ(again.generation, a.generation + 1);
    EXPECT_FALSE(pool.live(a)) << "the old id does not name the slot's new occupant";
    EXPECT_TRUE(pool.live(again));
    // Three allocations but two slots: size counts slots ever created, not allocations.
    EXPECT_EQ(pool.size(), 2u);
}

TEST(IdPool, FreeingAStaleOrMadeUpIdChangesNothing) {
    IdPool pool;
    const SlotId a = pool.alloc();
    ASSERT_TRUE(pool.free(a));
    const struct {
        SlotId id;
        const char* what;
    } cases[] = {{a, "freed twice"},
                 {SlotId{}, "empty"},
                 {SlotId{7, 1}, "never handed out"},
                 {SlotId{a.index, a.generation + 5}, "a generation to come"}};
    // The pool's one slot is already free here, so no case may succeed or disturb the allocations
    // below.
    for (const auto& c : cases) EXPECT_FALSE(pool.free(c.id)) << c.what;
    // A double free that counted would hand the one slot to two owners.
    const SlotId x = pool.alloc(), y = pool.alloc();
    EXPECT_NE(x.index, y.index);
    EXPECT_TRUE(pool.live(x) && pool.live(y));
}

TEST(IdPool, ManyUsesKeepEveryLiveIdDistinct) {
    IdPool pool;
    std::vector<SlotId> live;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 3; ++i) live.push_back(pool.alloc());
        // Both lines must pick the same element, so the erase comes after the free while the
        // vector's size is unchanged.
        pool.free(live[static_cast<size_t>(round) % live.size()]);
        live.erase(live.begin() + static_cast<long>(static_cast<size_t>(round) % live.size()));
    }
    std::set<std::uint32_t> indices;
    for (const SlotId& id : live) {
        EXPECT_TRUE(pool.live(id));
        EXPECT_TRUE(indices.insert(id.index).second) << "slot " << id.index << " held twice";
    }
    // Most live at once: the last round's three new ones before it freed one.
    EXPECT_EQ(pool.size(), live.size() + 1) << "freed slots are reused; the pool grows only for more live ids";
}

}  // namespace
}  // namespace eng
