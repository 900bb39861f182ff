// Every binding of the desktop table pressed in a city level of the game's own scene, by each of its keys and pad
// controls, and what the game then did: the light on, the door open, the left indicator (not the right) blinking,
// the pause panel up. A key wired to the wrong button or the wrong switch fails here.
#include "app/desktop/bindings.h"
#include "app/desktop/controls.h"
#include "app/desktop/events.h"
#include "app/desktop/widget_tree.h"
#include "mission/game_manager.h"
#include "platform/core/engine.h"
#include "platform/media/audio.h"
#include "platform/media/input.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/button.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using desktop::Action;

// A test calls startLevel first, which fills gm and bus for the level just loaded, then sends
// inputs through controls and reads the outcome from those two pointers. Both point into the
// loaded scene, so they hold only until the next startLevel.
class DesktopBindingEffects : public test::ContentFixture {
protected:
    DesktopBindingEffects() : ContentFixture("binding-effects") {}

    // A fresh city level 0 with its first card read; the engine running unless `engineOff`.
    void startLevel(bool engineOff) {
        // The resets come before the load, so that no held key, changed binding or old highlight
        // from the previous input carries into the new level. The mode and level index must be set
        // before loadSceneNow, because the scene is started from them.
        eng::engine().reset();
        eng::input::reset();
        desktop::resetBindings();
        controls = desktop::Controls();
        // This is a static flag that belongs to no level, so it is set on every start; the gear
        // checks count on the manual gearbox.
        eng::VehiclePackage::automaticGear = false;
        handover::Modename = "CityMode";
        handover::LevelIndex = 0;
        ASSERT_TRUE(eng::engine().loadSceneNow("GamePlay")) << eng::engine().lastLoadError();
        frames(3);
        clickIfThere("Canvas/StatementPanel/Ok");
        if (!engineOff) clickIfThere("Canvas/startEnginePanel/Start");
        frames(3);
        // Fetched only after the load and the first frames, since each start brings a new
        // GameManager and a new bus.
        gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        bus = gm->Player ? gm->Player->getComponent<eng::CarController>() : nullptr;
        ASSERT_NE(bus, nullptr);
    }
    static void clickIfThere(const char* path) {
        // A missing object, an object without a Button and a button that can't be pressed are all
        // passed over quietly, so startLevel needn't know which cards are open.
        if (eng::SceneObject* o = eng::engine().find(path)) {
            if (auto* b = o->getComponent<eng::Button>(); b && b->canInteract()) b->click();
        }
    }
    static void frames(int n) {
        // The step is fixed, so waits are the same on every machine: frames(3) is 0.05 s of game
        // time and frames(40) about 0.67 s.
        for (int i = 0; i < n; ++i) eng::engine().frame(1.f / 60.f);
    }
    static std::vector<desktop::Widget> widgets() {
        // Collected afresh on each call, because a press can open or close a panel and an older
        // list would still show the buttons as they were.
        return desktop::collectWidgets(desktop::CanvasScale(eng::Vec2(1280.f, 720.f), desktop::kBannerStrip));
    }
    // Down for a frame and up again, as a quick press of a key or a pad button.
    void tap(const std::string& input) {
        // The frame between apply and release lets the game see the input held; the one after it
        // lets the result show before the caller checks.
        controls.apply({input}, widgets());
        frames(1);
        controls.release({input});
        frames(1);
    }
    // An empty reference counts as not active, so a check on an unset panel fails rather than
    // crashes.
    static bool active(const eng::ObjRef& o) { return o && o->activeInHierarchy(); }

    desktop::Controls controls;
    GameManager* gm = nullptr;
    eng::CarController* bus = nullptr;
};

// What each button action does in the level, as the game shows it.
struct Effect {
    Action action;
    bool engineOff;  // the level as it starts, before the engine runs
    // The level's objects come in as arguments, not captures, because every input is tried in a
    // new level with a new manager and bus.
    std::function<bool(GameManager&, eng::CarController&)> done;
    bool toggles;  // a second press undoes it
};

TEST_F(DesktopBindingEffects, EveryButtonBindingDoesWhatItSaysByEachOfItsKeysAndPadButtons) {
    // The two indicators are told apart by exact mode, 2 for left and 1 for right, so swapped keys
    // fail both rows. The gear rows start from 1: up must give exactly 2, down anything below 1.
    const std::vector<Effect> effects = {
        {Action::StartEngine, true, [](GameManager&, eng::CarController& b) { return b.engineRunning(); }, false},
        {Action::IndicatorLeft, false, [](GameManager&, eng::CarController& b) { return b.indicatorMode == 2; }, true},
        {Action::IndicatorRight, false, [](GameManager&, eng::CarController& b) { return b.indicatorMode == 1; }, true},
        {Action::Lights, false, [](GameManager& g, eng::CarController&) { return g.headLightisOn; }, true},
        {Action::Door, false, [](GameManager& g, eng::CarController&) { return g.doorisOn; }, true},
        {Action::GearUp, false, [](GameManager&, eng::CarController& b) { return b.gear() == 2; }, false},
        {Action::GearDown, false, [](GameManager&, eng::CarController& b) { return b.gear() < 1; }, false},
        {Action::Camera, false, [](GameManager& g, eng::CarController&) { return active(g.Dashboard); }, false},
        {Action::Fuel, false, [](GameManager& g, eng::CarController&) { return active(g.FuelPanel); }, false},
        {Action::Back, false, [](GameManager& g, eng::CarController&) { return active(g.PausePanel); }, true},
    };
    std::set<Action> covered;
    for (const Effect& e : effects) {
        const desktop::Binding b = desktop::binding(e.action);  // a copy: each level start resets the table
        covered.insert(e.action);
        // Keys are passed by their plain names and pad controls with "pad:" in front, so a pad's
        // DpadDown goes in as "pad:DpadDown".
        std::vector<std::string> inputs = b.keys;
        for (const std::string& p : b.pad) inputs.push_back("pad:" + p);
        for (const std::string& input : inputs) {
            SCOPED_TRACE(b.action + " by " + input);
            startLevel(e.engineOff);
            if (e.action == Action::GearUp || e.action == Action::GearDown) {
                ASSERT_EQ(bus->gear(), 1) << "the manual gearbox starts in first: both ways have a gear to go to";
            }
            // Without this check a state that was already on would let a dead key pass.
            ASSERT_FALSE(e.done(*gm, *bus)) << "already so before the press";
            tap(input);
            EXPECT_TRUE(e.done(*gm, *bus));
            if (e.toggles) {
                tap(input);
                EXPECT_FALSE(e.done(*gm, *bus)) << "a second press undoes it";
            }
        }
    }
    for (const desktop::Binding& b : desktop::bindings()) {
        // A new binding that presses a scene button or acts on the bus must get a row above. One
        // with no buttons but onBus set counts 0 + 1 = 1 and is required; a menu binding with
        // neither counts 0 and is skipped. The horn has its own test.
        if (!b.isAxis() && !b.keys.empty() && b.buttons.size() + (b.onBus ? 1 : 0) > 0 && b.id != Action::Horn) {
            EXPECT_TRUE(covered.count(b.id)) << b.action << " has no effect checked here";
        }
    }
}

TEST_F(DesktopBindingEffects, TheHornSoundsWhileItsKeyOrPadButtonIsHeld) {
    const desktop::Binding b = desktop::binding(Action::Horn);
    std::vector<std::string> inputs = b.keys;
    for (const std::string& p : b.pad) inputs.push_back("pad:" + p);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        startLevel(false);
        ASSERT_FALSE(gm->Horns.empty());
        eng::AudioSource* horn = gm->Horns[0].get();
        ASSERT_NE(horn, nullptr);
        // Not tap, which would let go after one frame: the horn has to be heard still playing
        // after ten frames of holding.
        controls.apply({input}, widgets());
        frames(10);
        EXPECT_TRUE(horn->isPlaying());
        controls.release({input});
        frames(1);
        EXPECT_FALSE(horn->isPlaying());
    }
}

TEST_F(DesktopBindingEffects, TheMenuBindingsWalkAndPressThePausePanel) {
    startLevel(false);
    tap("Escape");
    ASSERT_TRUE(active(gm->PausePanel));
    eng::SceneObject* resume = eng::engine().find("Canvas/PausePanel/Resume");
    ASSERT_NE(resume, nullptr);
    // Two ways to move times three ways to press make six rounds. Each ends with the panel closed
    // by Resume, so the next round opens it again with Escape.
    for (const std::string& next : {std::string("Tab"), std::string("pad:DpadDown")}) {
        for (const std::string& press : {std::string("Return"), std::string("Space"), std::string("pad:South")}) {
            SCOPED_TRACE(next + " then " + press);
            if (!active(gm->PausePanel)) tap("Escape");
            ASSERT_TRUE(active(gm->PausePanel));
            // The highlight walks the panel's buttons until it reaches Resume.
            for (int i = 0; i < 8; ++i) {
                // Eight steps at most, so a highlight that never reaches Resume ends in a failed
                // check instead of an endless loop.
                tap(next);
                const auto rect = controls.highlight(widgets());
                ASSERT_TRUE(rect.has_value()) << "the highlight is on a button";
                bool onResume = false;
                // The highlight is given as a rectangle, not as a widget, so Resume is recognised
                // by its object and the same minimum corner.
                for (const desktop::Widget& w : widgets()) onResume |= w.object == resume && w.rect.min == rect->min;
                if (onResume) break;
            }
            tap(press);
            EXPECT_FALSE(active(gm->PausePanel)) << "Resume was pressed";
            EXPECT_EQ(eng::engine().timeScale, 1.f);
        }
    }
}

TEST_F(DesktopBindingEffects, TheDriveAxesFollowTheirKeysAndPadControls) {
    startLevel(false);
    for (Action a : {Action::Steer, Action::Drive}) {
        // A reference will do here, as no level start resets the table inside the loop.
        const desktop::Binding& b = desktop::binding(a);
        for (const auto& [keys, sign] : {std::pair{&b.keys, 1.f}, std::pair{&b.keysNegative, -1.f}}) {
            for (const std::string& k : *keys) {
                SCOPED_TRACE(b.action + " by " + k);
                eng::input::keyDown(k);
                // The axis is given 40 frames to reach its full value, and as many to come back to
                // zero, before it is compared.
                frames(40);
                EXPECT_FLOAT_EQ(eng::input::axis(b.axis), sign);
                eng::input::keyUp(k);
                frames(40);
                EXPECT_FLOAT_EQ(eng::input::axis(b.axis), 0.f);
            }
        }
    }
    // The pad: the left stick steers; the triggers drive and brake, and without them the stick drives.
    const desktop::PadAxes stickLeftAndUp{-0.5f, 0.7f, 0.f, 0.f, 0.f, 0.f};
    // The stick is still up at 0.7 while the brake is at 0.9. The expected -0.9 shows that the
    // trigger replaces the stick; adding the two would give -0.2.
    const desktop::PadAxes brakeTrigger{0.f, 0.7f, 0.f, 0.f, 0.9f, 0.f};
    EXPECT_FLOAT_EQ(desktop::driveAxisValue(desktop::binding(Action::Steer), stickLeftAndUp), -0.5f);
    EXPECT_FLOAT_EQ(desktop::driveAxisValue(desktop::binding(Action::Drive), stickLeftAndUp), 0.7f);
    EXPECT_FLOAT_EQ(desktop::driveAxisValue(desktop::binding(Action::Drive), brakeTrigger), -0.9f);
}

}  // namespace
