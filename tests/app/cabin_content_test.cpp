// The cabin of the game's own mission scenes, as a player meets it: the fuel button pulses when the fuel runs
// low, the dashboard view hides every bus's body and driver, and the control panel marks the chosen scheme.
#include "mission/game_manager.h"
#include "platform/media/mesh_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/text.h"
#include "state/handover.h"
#include "state/keys.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The scene to load and the mode name handed over to it; start sets the two separately, so a row
// has to pair them correctly.
struct Mode {
    const char* scene;
    const char* name;
};
constexpr Mode kModes[] = {{"GamePlay", "CityMode"}, {"OffroadGameplay", "OffroadMode"}};

class CabinContent : public test::ContentFixture {
protected:
    CabinContent() : ContentFixture("cabin-content") {}

    // Resets the engine first, so one test can call it once per mode. The hand-over values are set
    // before the load, as the menu would leave them for the scene.
    GameManager* start(const Mode& m) {
        eng::engine().reset();
        handover::Modename = m.name;
        handover::LevelIndex = 0;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers check the returned manager for null instead.
        EXPECT_TRUE(eng::engine().loadSceneNow(m.scene)) << eng::engine().lastLoadError();
        frames(0.1f);
        return GameManager::Instance.get();
    }
    static void frames(float seconds) {
        // The margin absorbs float rounding in the summed steps: 0.1 s gives five frames, never a
        // sixth because t came out just short of 0.1.
        for (float t = 0.f; t < seconds - 1e-4f; t += 0.02f) eng::engine().frame(0.02f);
    }
};

TEST_F(CabinContent, TheFuelButtonSwellsWhileTheFuelIsLowAndRestsWhenRefilled) {
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.scene);
        GameManager* gm = start(m);
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->Fuelbtn && gm->FuelIcon);
        eng::Animator* pulse = gm->Fuelbtn->getComponent<eng::Animator>();
        ASSERT_NE(pulse, nullptr) << "the fuel button has no animator";
        EXPECT_FALSE(pulse->enabled());
        // Set directly, which spares the test the drive that would burn the fuel; the frames that
        // follow have to notice it and switch the animator on.
        gm->FuelIcon->setFillAmount(0.15f);
        // Both start on the failing side of their checks, so they pass only if sampled scales move
        // them.
        float largest = 1.f, smallest = 10.f;
        // Fifty steps of 0.02 s watch one second of the pulse, sampling every frame so that a
        // short peak is not missed.
        for (int i = 0; i < 50; ++i) {
            frames(0.02f);
            largest = std::max(largest, gm->Fuelbtn->transform.localScale().x);
            smallest = std::min(smallest, gm->Fuelbtn->transform.localScale().x);
        }
        EXPECT_TRUE(pulse->enabled());
        // A pulse a player sees: it swells by a fifth or more and comes back, more than once a second.
        EXPECT_GT(largest, 1.2f);
        EXPECT_LT(smallest, 1.05f);
        gm->RewardFuel();
        frames(0.1f);
        EXPECT_FALSE(pulse->enabled());
        // Compared exactly: the button must return to its full resting scale, not stop wherever
        // the pulse was when the animator went off.
        EXPECT_EQ(gm->Fuelbtn->transform.localScale(), eng::Vec3(1.f));
        EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "has no animator"), 0);
    }
}

TEST_F(CabinContent, TheDashboardViewHidesTheBodyAndDriverOfEveryBus) {
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.scene);
        GameManager* gm = start(m);
        ASSERT_NE(gm, nullptr);
        ASSERT_FALSE(gm->Buses.empty());
        // The three lists are parallel, with index i standing for one bus, its driver and its
        // body. Equal sizes are required before one index is used on all of them.
        ASSERT_EQ(gm->Drivers.size(), gm->Buses.size());
        ASSERT_EQ(gm->BusBody.size(), gm->Buses.size());
        for (size_t i = 0; i < gm->Buses.size(); ++i) {
            SCOPED_TRACE("bus " + std::to_string(i));
            eng::SceneObject* bus = gm->Buses[i].get();
            eng::SceneObject* driver = gm->Drivers[i].get();
            eng::SceneObject* body = gm->BusBody[i].get();
            ASSERT_TRUE(bus && driver && body);
            // Direct parenthood catches a driver or body that is listed at another bus's index.
            EXPECT_EQ(driver->parent(), bus);
            EXPECT_EQ(body->parent(), bus);
        }
        // What the player's bus's look put there: its body meshes and its driver figures (the other buses build
        // theirs when they are first shown).
        const auto at = std::find(gm->Buses.begin(), gm->Buses.end(), gm->Player) - gm->Buses.begin();
        // When the player's bus is not in the list, find returns the end and at equals the size,
        // so this stops the test before the lookups below run past the lists.
        ASSERT_LT(static_cast<size_t>(at), gm->Buses.size());
        EXPECT_GE(gm->BusBody[static_cast<size_t>(at)]->getComponentsInChildren<eng::MeshRenderer>(true).size(), 3u);
        EXPECT_GE(gm->Drivers[static_cast<size_t>(at)]->getComponentsInChildren<eng::MeshRenderer>(true).size(), 1u);
        gm->DashbordON();
        for (size_t i = 0; i < gm->Buses.size(); ++i) {
            // activeSelf reads the object's own flag, so the answer does not depend on whether the
            // bus above it is active. That lets the loop judge the buses that are not in use too.
            EXPECT_FALSE(gm->Drivers[i]->activeSelf());
            EXPECT_FALSE(gm->BusBody[i]->activeSelf());
        }
        gm->DashbordOFF();
        for (size_t i = 0; i < gm->Buses.size(); ++i) {
            // Switching back has to restore every bus, not just the player's.
            EXPECT_TRUE(gm->Drivers[i]->activeSelf());
            EXPECT_TRUE(gm->BusBody[i]->activeSelf());
        }
    }
}

TEST_F(CabinContent, EachSchemeButtonsFirstChildIsItsMarkAndOnlyTheStoredSchemesShows) {
    struct Case {
        int stored;
        const char* marked;
    };
    // Pairs each stored number with the name of the button it selects. The buttons are matched by
    // name below, so their order in that loop does not matter.
    for (const Case c : {Case{0, "LeftRight"}, Case{1, "Steering"}, Case{2, "Tilt"}}) {
        SCOPED_TRACE(c.marked);
        // Stored before the load, so that the scene comes up with this scheme already chosen.
        eng::prefs().setInt(keys::kMobileController, c.stored);
        GameManager* gm = start(kModes[0]);
        ASSERT_NE(gm, nullptr);
        for (const eng::ObjRef* b : {&gm->LeftRight, &gm->Tilt, &gm->Steering}) {
            ASSERT_TRUE(*b);
            SCOPED_TRACE((*b)->name);
            // One child for the mark and at least one more, so that the loop over the remaining
            // children has something to check.
            ASSERT_GE((*b)->childCount(), 2);
            eng::SceneObject* mark = (*b)->child(0);
            EXPECT_EQ(mark->getComponent<eng::Text>(), nullptr) << "child 0 is a label, not the mark";
            // The right side is true for the chosen button alone, so this demands a visible mark
            // there and hidden marks on the other two.
            EXPECT_EQ(mark->activeSelf(), (*b)->name == c.marked);
            // The button's name stays readable whichever scheme is chosen.
            for (int k = 1; k < (*b)->childCount(); ++k) EXPECT_TRUE((*b)->child(k)->activeSelf());
        }
    }
}

}  // namespace
