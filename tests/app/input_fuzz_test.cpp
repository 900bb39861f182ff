// No input can leave a level unanswering: for a few thousand frames every key of the binding table, every button
// a player could press, the pedals and steering arrows are pressed in random order over city level 0, as the window
// feeds them (the key to the game and to the binding table, a full-screen ad taking the input while it is up); every
// so often the player presses Escape alone, and within a few presses the pause panel is up.
#include "app/core_services.h"
#include "app/desktop/bindings.h"
#include "app/desktop/controls.h"
#include "app/desktop/widget_tree.h"
#include "app/runner/autopilot.h"
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/physics/vehicle.h"
#include "platform/system/ads.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_trigger.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace ads = eng::ads;
using eng::engine;

constexpr float kFrame = 1.f / 60.f;

constexpr const char* kLevel = R"(static Modename "CityMode"
static LevelIndex 0
load GamePlay
until inactive Canvas/ResourcesLoadPanel within 30
)";

class InputFuzzTest : public test::ContentFixture {
protected:
    InputFuzzTest() : ContentFixture("input-fuzz") {}
    void SetUp() override {
        ads::reset();
        ContentFixture::SetUp();
        eng::installCoreServices();
    }
    void TearDown() override {
        runner::Autopilot::get().setEnabled(false);
        ContentFixture::TearDown();
        ads::reset();
    }

    int run(const std::string& script) {
        runner::Runner r(out);
        return r.run(script, "fuzz.txt");
    }
    std::vector<desktop::Widget> widgets() const {
        return desktop::collectWidgets(desktop::CanvasScale(eng::Vec2(1280.f, 720.f), desktop::kBannerStrip));
    }
    void frame() { engine().frame(kFrame); }

    // A key as the window gives it: to the game's input and to the binding table, up again the next frame. While a
    // full-screen ad is up only Escape does anything: it closes the ad.
    void key(const std::string& name) {
        note(name);
        if (ads::showing()) {
            if (name == "Escape") ads::closeShowing();
            frame();
            return;
        }
        eng::input::keyDown(name);
        controls.apply({name}, widgets());
        frame();
        eng::input::keyUp(name);
        controls.release({name});
    }
    void note(const std::string& what) {
        recent.push_back(what);
        if (recent.size() > 40) recent.pop_front();
    }
    std::string history() const {
        std::string s;
        for (const std::string& r : recent) s += r + "; ";
        return s;
    }
    bool paused() const {
        const eng::SceneObject* p = engine().find("Canvas/PausePanel");
        return p && p->activeInHierarchy();
    }
    // The level ended or was left (complete, failed, home): the fuzzing starts again on a fresh level.
    bool over() const {
        if (engine().activeSceneName() != "GamePlay") return true;
        for (const char* panel : {"Canvas/CompletePanel", "Canvas/FailPanel", "Canvas/congratulatoinspanel"}) {
            const eng::SceneObject* p = engine().find(panel);
            if (p && p->activeInHierarchy()) return true;
        }
        return false;
    }

    std::ostringstream out;
    desktop::Controls controls;
    std::deque<std::string> recent;
};

TEST_F(InputFuzzTest, EscapeAlwaysReachesThePausePanel) {
    ASSERT_EQ(run(std::string("seed 5\nstart\nframes 30\n") + kLevel), 0) << out.str();
    std::vector<std::string> keys;
    for (const desktop::Binding& b : desktop::bindings()) keys.insert(keys.end(), b.keys.begin(), b.keys.end());
    for (const char* k : {"Up", "Down", "Left", "Right", "W", "A", "S", "D", "Shift+Tab"}) keys.emplace_back(k);

    std::mt19937 rng(20270104);
    const auto pick = [&rng](size_t n) {
        return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
    };
    int checks = 0, reloads = 0, frames = 0;
    while (frames < 4000) {
        if (over()) {
            ++reloads;
            recent.clear();
            ASSERT_EQ(run(kLevel), 0) << out.str();
            continue;
        }
        // A burst of random input, then Escape alone.
        for (int i = 0; i < 60 && !over(); ++i, ++frames) {
            const size_t what = pick(10);
            if (what < 5) {
                key(keys[pick(keys.size())]);
            } else if (what < 8) {
                const std::vector<eng::Button*> buttons = desktop::pressableButtons(widgets());
                if (buttons.empty() || ads::showing()) {
                    frame();
                    continue;
                }
                eng::Button* b = buttons[pick(buttons.size())];
                note("click " + b->object().path());
                if (eng::PointerTrigger* t = eng::PointerTrigger::forTouchOn(b->object()); t && t->pointerDown()) {
                    frame();
                    t->pointerUp();
                }
                b->click();
                frame();
            } else {
                const auto& pedals = eng::DrivingControl::active();
                if (!pedals.empty()) {
                    eng::DrivingControl* c = pedals[pick(pedals.size())];
                    note("pedal " + c->object().name);
                    if (c->pressed)
                        c->Release();
                    else
                        c->Press();
                }
                frame();
            }
        }
        if (over()) continue;
        for (eng::DrivingControl* c : eng::DrivingControl::active()) c->Release();
        // Escape, once a second for a few seconds (a loading cover or an ad may be up first): the pause panel.
        bool reached = paused();
        for (int tries = 0; tries < 8 && !reached && !over(); ++tries) {
            key("Escape");
            for (int f = 0; f < 60 && !paused(); ++f) frame();
            reached = paused();
        }
        if (over()) continue;
        ++checks;
        ASSERT_TRUE(reached) << "after " << frames << " frames Escape does not pause; last input: " << history();
        // Escape goes back to the level (after the ad the pause asked for, which an Escape closes).
        for (int tries = 0; tries < 8 && paused(); ++tries) {
            key("Escape");
            for (int f = 0; f < 60; ++f) frame();
        }
        EXPECT_FALSE(paused()) << "Escape resumes; last input: " << history();
    }
    std::printf("input fuzz: %d frames of random input, %d pause checks, %d fresh levels\n", frames, checks, reloads);
    EXPECT_GT(checks, 20) << "the level ended too often for the check to mean much";
}

}  // namespace

namespace {

// The first-run card holds the keyboard: its backdrop covers the menu, so Tab walks only the card's buttons and
// its Done lies clear of the menu's Play.
TEST_F(InputFuzzTest, TheFirstRunCardKeepsTabToItself) {
    ASSERT_EQ(run(R"(start
frames 1
press Canvas/PrivacyPanel/Accept
until scene MainMenu within 10
until inactive @MenuManagerHandler.FirstADLoading within 2
expect active Canvas/ProfileSetup/PlayerProfile
)"),
              0)
        << out.str();
    const std::vector<desktop::Widget> shown = widgets();
    const std::vector<eng::Button*> buttons = desktop::pressableButtons(shown);
    ASSERT_FALSE(buttons.empty());
    for (eng::Button* b : buttons) {
        EXPECT_EQ(b->object().path().rfind("Canvas/ProfileSetup/", 0), 0u) << b->object().path() << " behind the card";
    }
    const auto rectOf = [&](const std::string& path) {
        for (const desktop::Widget& w : shown) {
            if (w.object->path() == path) return w.rect;
        }
        ADD_FAILURE() << path;
        return desktop::ScreenRect{};
    };
    const desktop::ScreenRect done = rectOf("Canvas/ProfileSetup/PlayerProfile/Done");
    const desktop::ScreenRect play = rectOf("Canvas/MainMenuPanel/Play");
    EXPECT_TRUE(done.max.y <= play.min.y || done.min.y >= play.max.y || done.max.x <= play.min.x ||
                done.min.x >= play.max.x)
        << "Done lies over Play";
}

}  // namespace

namespace {

// In a level: Return answers the objective card's only button, a Tab highlight on the rig goes away as soon as
// the player drives, and Space then presses nothing (it used to press the highlighted pause button).
TEST_F(InputFuzzTest, DrivingTakesTheHighlightAwaySoSpacePressesNothing) {
    ASSERT_EQ(run(std::string("seed 5\nstart\nframes 30\n") + kLevel + "expect active Canvas/StatementPanel\n"), 0)
        << out.str();
    key("Return");
    EXPECT_FALSE(engine().find("Canvas/StatementPanel")) << "Return pressed the card's Ok";
    ASSERT_NE(desktop::Controls::drivenBus(), nullptr);
    key("Tab");
    ASSERT_TRUE(controls.highlight(widgets())) << "Tab highlights a rig button";
    key("Up");
    EXPECT_FALSE(controls.highlight(widgets())) << "driving takes the highlight away";
    key("Space");
    for (int f = 0; f < 10; ++f) frame();
    EXPECT_FALSE(paused()) << "Space pressed a button by the way";
}

}  // namespace
