// The desktop's one binding table and the controls over it: every in-level
// action bound once, valid key and pad names, a bound key pressing the
// scene's own button only when a player could, Escape closing what is open
// before it pauses, and Tab, arrows and Return working a menu without a mouse.
#include "app/desktop/bindings.h"
#include "app/desktop/controls.h"
#include "app/desktop/widget_tree.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/media/input.h"
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace eng;

namespace {

std::vector<std::string>& pressed() {
    static std::vector<std::string> p;
    return p;
}

class BindingProbe : public Component {
    ENG_COMPONENT(BindingProbe)
public:
    void Hit(std::string who) { pressed().push_back(who); }
    static void bind(ClassBuilder<BindingProbe>& b) { b.op("Hit", &BindingProbe::Hit); }
};
ENG_REGISTER(BindingProbe)

TEST(DesktopBindings, EveryLevelActionBoundOnceWithRealNames) {
    std::map<std::string, std::string> keyOwner, padOwner;
    for (const desktop::Binding& b : desktop::bindings()) {
        for (const std::string& k : b.keys) {
            EXPECT_TRUE(input::isKeyName(k)) << k;
            EXPECT_TRUE(keyOwner.emplace(k, b.action).second) << k << " is bound twice";
        }
        for (const std::string& p : b.pad) EXPECT_TRUE(padOwner.emplace(p, b.action).second) << p << " is bound twice";
    }
    for (const char* action : {"StartEngine", "Horn", "IndicatorLeft", "IndicatorRight", "Lights", "Door", "GearUp",
                               "GearDown", "Camera", "Back", "Next", "Press"}) {
        const desktop::Binding* b = desktop::binding(action);
        ASSERT_NE(b, nullptr) << action;
        EXPECT_FALSE(b->keys.empty() && b->pad.empty()) << action << " has neither a key nor a pad button";
    }
    EXPECT_EQ(desktop::bindingForKey("Escape")->action, "Back");
    EXPECT_EQ(desktop::bindingForPad("Start")->action, "Back");
    // The arrows and WASD drive: no binding takes them.
    for (const char* k : {"Up", "Down", "Left", "Right", "W", "A", "S", "D"}) EXPECT_EQ(desktop::bindingForKey(k), nullptr) << k;
}

TEST(DesktopBindings, TheReadmeListsTheTable) {
    std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    EXPECT_NE(readme.str().find(desktop::bindingsTable()), std::string::npos)
        << "README.md should carry this table:\n" << desktop::bindingsTable();
}

class DesktopControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        input::reset();
        log::clearMemory();
        pressed().clear();
        std::string err;
        auto def = parseScene(R"({ "scene": "S", "objects": [
          { "name": "Probe", "components": [ { "type": "BindingProbe" } ] },
          { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
            { "name": "RigCanvas", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                     "sizeDelta": [0, 0] } ], "children": [
              )" + button("StartEngine", 0, -400) + "," + button("Pause", 800, 400) + "," + horn() + R"( ] },
            { "name": "PausePanel", "active": false, "components": [ { "type": "RectTransform", "sizeDelta": [1900, 1000] },
                                                                    { "type": "Image", "color": [0, 0, 0, 0.9] } ],
              "children": [ )" + button("Resume", 0, 100) + "," + button("Home", 0, -100) + R"( ] },
            { "name": "StatementPanel", "active": false, "components": [ { "type": "RectTransform",
                                                                          "sizeDelta": [900, 500] },
                                                                        { "type": "Image", "color": [0, 0, 0, 0.9] } ],
              "children": [ )" + button("Ok", 0, -100) + R"( ] } ] } ] })",
                              "controls.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def));
        engine().frame(1.f / 60);
    }
    void TearDown() override { engine().reset(); }

    static std::string button(const std::string& name, int x, int y) {
        return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform", "anchoredPosition": [)" +
               std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [240, 100] }, { "type": "Image" },
                 { "type": "Button", "onClick": [ { "target": "Probe", "component": "BindingProbe", "op": "Hit",
                                                    "arg": ")" + name + R"(" } ] } ] })";
    }
    // A horn: a button that does nothing on a click and holds while pressed.
    static std::string horn() {
        auto hit = [](const char* what) {
            return std::string(R"({ "target": "Probe", "component": "BindingProbe", "op": "Hit", "arg": ")") + what +
                   R"(" })";
        };
        return R"({ "name": "Horn0", "components": [ { "type": "RectTransform", "anchoredPosition": [-500, 300],
                 "sizeDelta": [240, 100] }, { "type": "Image" }, { "type": "Button" },
                 { "type": "PointerTrigger", "onPointerDown": [ )" + hit("horn down") + R"( ],
                   "onPointerUp": [ )" + hit("horn up") + R"( ] } ] })";
    }
    std::vector<desktop::Widget> widgets() const {
        return desktop::collectWidgets(desktop::CanvasScale(Vec2(1280.f, 720.f), desktop::kBannerStrip));
    }
    void press(std::vector<std::string> keys) { controls.apply(keys, widgets()); }

    desktop::Controls controls;
};

TEST_F(DesktopControlsTest, AKeyPressesTheScenesButtonOnlyWhenAPlayerCould) {
    press({"I"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"StartEngine"}));
    // Escape pauses; with the pause panel up it resumes, and the panel covers the start button meanwhile.
    press({"Escape"});
    EXPECT_EQ(pressed().back(), "Pause");
    engine().find("Canvas")->find("PausePanel")->setActive(true);
    press({"Escape", "I"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"StartEngine", "Pause", "Resume"}))
        << "Back closes the panel first; the start button under the panel takes no key";
    engine().find("Canvas")->find("RigCanvas/StartEngine")->getComponent<Button>()->interactable = false;
    engine().find("Canvas")->find("PausePanel")->setActive(false);
    press({"I"});
    EXPECT_EQ(pressed().size(), 3u) << "a button that cannot be pressed is not pressed by its key";
}

TEST_F(DesktopControlsTest, TheHornKeyHoldsTheHornUntilItComesUp) {
    press({"H"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"horn down"}));
    // Its own press may lock it; the key coming up still lets it go, once.
    engine().find("Canvas")->find("RigCanvas/Horn0")->getComponent<Button>()->interactable = false;
    controls.release({"O", "H"});
    controls.release({"H"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"horn down", "horn up"}));
    press({"H"});
    EXPECT_EQ(pressed().size(), 2u) << "a locked horn takes no key";
    engine().find("Canvas")->find("RigCanvas/Horn0")->getComponent<Button>()->interactable = true;
    // The gamepad's horn button holds it the same way, apart from the key.
    press({"pad:LeftStick", "H"});
    controls.release({"pad:LeftStick"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"horn down", "horn up", "horn down", "horn up"}))
        << "a second hold on a horn already down presses nothing";
}

TEST_F(DesktopControlsTest, TabArrowsAndReturnWorkAMenuWithoutAMouse) {
    engine().find("Canvas")->find("PausePanel")->setActive(true);
    EXPECT_FALSE(controls.highlight(widgets()));
    press({"Tab"});
    ASSERT_TRUE(controls.highlight(widgets()));
    press({"Return"});
    EXPECT_EQ(pressed().back(), "Resume") << "reading order: Resume above Home; the covered buttons are skipped";
    press({"Down", "Return"});
    EXPECT_EQ(pressed().back(), "Home");
    press({"pad:DpadDown", "pad:South"});
    EXPECT_EQ(pressed().back(), "Resume") << "the highlight wraps round";
    press({"Shift+Tab", "Space"});
    EXPECT_EQ(pressed().back(), "Home");
}

// A card with one button answers Return at once; the first Tab goes to the card in front and never to the pause
// button; a highlight left on the rig goes away when the player drives, so that Space presses nothing.
TEST_F(DesktopControlsTest, ReturnAndTabGoToTheCardInFront) {
    engine().find("Canvas")->find("StatementPanel")->setActive(true);
    EXPECT_FALSE(controls.highlight(widgets()));
    press({"Return"});
    ASSERT_FALSE(pressed().empty());
    EXPECT_EQ(pressed().back(), "Ok") << "the only button of the card, without a Tab first";
    engine().find("Canvas")->find("StatementPanel")->setActive(false);

    pressed().clear();
    press({"Return"});
    EXPECT_TRUE(pressed().empty()) << "with several buttons and no highlight, Return presses nothing";
    press({"Tab", "Return"});
    ASSERT_FALSE(pressed().empty());
    EXPECT_NE(pressed().back(), "Pause") << "the first Tab of a level does not land on its pause button";
}

}  // namespace
