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
#include <sys/stat.h>

#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The probe in the scene and the tests share this one list. It outlives engine resets, so SetUp
// empties it before each controls test.
std::vector<std::string>& pressed() {
    static std::vector<std::string> p;
    return p;
}

// Stands in for the game's own handlers: a scene button's onClick names this component and its
// "Hit" op, and the argument, the button's name, ends up in pressed(). The order of the list is
// the order of the presses.
class BindingProbe : public Component {
    ENG_COMPONENT(BindingProbe)
public:
    void Hit(std::string who) { pressed().push_back(who); }
    static void bind(ClassBuilder<BindingProbe>& b) { b.op("Hit", &BindingProbe::Hit); }
};
ENG_REGISTER(BindingProbe)

TEST(DesktopBindings, EveryActionBoundOnceWithRealNames) {
    // Each map goes from a control to the action that owns it. emplace reports false in its second
    // value when the name is already there, so a control listed twice within one action fails too.
    std::map<std::string, std::string> keyOwner, padOwner;
    for (const desktop::Binding& b : desktop::bindings()) {
        // Both directions of an axis go into the same map, so one key can't push an axis both
        // ways.
        for (const auto* keys : {&b.keys, &b.keysNegative}) {
            for (const std::string& k : *keys) {
                EXPECT_TRUE(input::isKeyName(k)) << k;
                EXPECT_TRUE(keyOwner.emplace(k, b.action).second) << k << " is bound twice";
            }
        }
        for (const std::string& p : b.pad) {
            const auto& axes = desktop::padAxisNames();
            // The pad list of an axis holds stick and trigger axes, while that of any other action
            // holds buttons; a name of the wrong kind fails even if the pad has it.
            EXPECT_TRUE(b.isAxis() ? std::find(axes.begin(), axes.end(), p) != axes.end()
                                   : input::isGamepadButtonName(p))
                << p;
            EXPECT_TRUE(padOwner.emplace(p, b.action).second) << p << " is bound twice";
        }
        if (b.id != desktop::Action::Previous) {
            EXPECT_FALSE(b.keys.empty() && b.pad.empty()) << b.action << " has neither a key nor a pad control";
        }
        // Addresses are compared, not contents: both lookups, by id and by name, must hand out the
        // table's own entry rather than a copy.
        EXPECT_EQ(&desktop::binding(b.id), &b);
        EXPECT_EQ(desktop::binding(b.action), &b);
    }
    EXPECT_EQ(desktop::bindingForKey("Escape")->action, "Back");
    EXPECT_EQ(desktop::bindingForPad("Start")->action, "Back");
    // The drive keys move the axes: no button action takes them.
    for (const char* k : {"Up", "Down", "Left", "Right", "W", "A", "S", "D"}) EXPECT_EQ(desktop::bindingForKey(k), nullptr) << k;
}

// Every object path of the table is a button in the game's scenes; those of the level's rig in both levels.
TEST(DesktopBindings, EveryButtonTheTableNamesIsInTheScenesThatUseIt) {
    std::map<std::string, std::vector<std::string>> buttonsOf;  // scene -> its button paths
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BUSGAME_CONTENT_DIR) + "/scenes")) {
        std::ifstream in(entry.path());
        // With exceptions turned off, broken JSON comes back as a discarded value, and the next
        // line reports which scene file it was.
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(scene.is_discarded()) << entry.path();
        std::vector<std::string>& out = buttonsOf[entry.path().stem().string()];
        // Walks the object tree depth first and notes the full path of each object that has a
        // Button. It is a std::function so that it can call itself for the children.
        std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& list,
                                                                                  const std::string& prefix) {
            for (const nlohmann::json& o : list) {
                const std::string path = prefix + o.value("name", std::string());
                // A missing list reads as an empty one, so objects without components or children
                // need no special case.
                for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
                    if (c.value("type", std::string()) == "Button") out.push_back(path);
                }
                walk(o.value("children", nlohmann::json::array()), path + "/");
            }
        };
        walk(scene.value("objects", nlohmann::json::array()), "");
    }
    auto has = [&](const std::string& scene, const std::string& tail) {
        for (const std::string& p : buttonsOf[scene]) {
            // The tail must match whole path parts. "PausePanel/Resume" fits
            // "Canvas/PausePanel/Resume", as the character before the match, at 24 - 17 - 1 = 6,
            // is a slash. "Panel/Resume" doesn't, as the character before it is the "e" of
            // "Pause".
            if (p == tail || (p.size() > tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0 &&
                              p[p.size() - tail.size() - 1] == '/')) {
                return true;
            }
        }
        return false;
    };
    for (const desktop::Binding& b : desktop::bindings()) {
        for (const std::string& tail : b.buttons) {
            // rfind with position 0 only asks whether the text starts that way. Buttons of the rig
            // must exist in both level scenes, since the same key works in either; for the others
            // one scene is enough.
            const bool rig = tail.rfind("RigCanvas/", 0) == 0 || tail.rfind("Gear/", 0) == 0 ||
                             tail.rfind("startEnginePanel/", 0) == 0;
            if (rig) {
                for (const char* level : {"GamePlay", "OffroadGameplay"})
                    EXPECT_TRUE(has(level, tail)) << tail << " in " << level;
            } else {
                bool anywhere = false;
                for (const auto& [scene, list] : buttonsOf) anywhere |= has(scene, tail);
                EXPECT_TRUE(anywhere) << b.action << ": no scene has a button " << tail;
            }
        }
    }
}

// The binding table is shared by the whole test program, so it is put back to the defaults both
// before and after each test here.
class DesktopBindingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The last of these tests counts logged warnings, so the log must start empty.
        log::clearMemory();
        desktop::resetBindings();
    }
    void TearDown() override {
        desktop::resetBindings();
        // A test may end with a key still down, as the first one does with "Left"; the reset keeps
        // it from steering in a later test.
        input::reset();
    }
    std::vector<std::string> load(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // loadBindings opens the file.
        std::ofstream(file) << text;
        return desktop::loadBindings(file);
    }
    test::TempDir dir{"bindings-file"};
    // Must stay below dir: members are initialised in the order they are declared, and this one
    // uses the folder's path.
    std::string file = dir.path() + "/bindings.json";
};

TEST_F(DesktopBindingsFile, ThePlayersKeysReplaceTheDefaultsAndTheDriveKeysReachTheAxes) {
    // Three cases in one file: new lists replace the old ones, so Q is free; an empty list takes
    // the control away, so West can go to the indicator; a list left out, such as the door's keys,
    // stays as it was.
    const auto problems = load(R"({"IndicatorLeft": {"keys": ["Z"], "pad": ["West"]}, "Door": {"pad": []},
                                   "Steer": {"keys": ["K"], "keysNegative": ["J"], "pad": ["RightX"]}})");
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(desktop::bindingForKey("Z")->action, "IndicatorLeft");
    EXPECT_EQ(desktop::bindingForKey("Q"), nullptr);
    EXPECT_EQ(desktop::bindingForPad("West")->action, "IndicatorLeft") << "the door gave its pad button up";
    EXPECT_EQ(desktop::bindingForKey("O")->action, "Door") << "a list left out keeps its default";
    EXPECT_EQ(desktop::binding(desktop::Action::Steer).pad, std::vector<std::string>{"RightX"});
    engine().reset();
    input::reset();
    // Called after the file is loaded and the input reset, so that the axes get K and J from the
    // changed table.
    desktop::applyDriveKeys();
    input::keyDown("J");
    // 40 frames are about 0.67 s, enough for the axis to travel the whole way to -1.
    for (int i = 0; i < 40; ++i) engine().frame(1.f / 60);
    EXPECT_FLOAT_EQ(input::axis("Horizontal"), -1.f);
    input::keyUp("J");
    // J comes up as Left goes down. If the arrow still steered, the axis would stay at -1; as it
    // doesn't, the same 40 frames bring it back to zero.
    input::keyDown("Left");
    for (int i = 0; i < 40; ++i) engine().frame(1.f / 60);
    EXPECT_FLOAT_EQ(input::axis("Horizontal"), 0.f) << "the arrow no longer steers";
}

TEST_F(DesktopBindingsFile, BadEntriesAreReportedAndIgnoredAndTheRestStillApply) {
    struct Case {
        const char* text;
        const char* reported;  // part of the one problem line
    };
    // Each text pairs one bad entry with a good one that gives the door P. That way a single load
    // shows three things: one problem is reported, the horn keeps H, and the rest of the file is
    // still applied.
    const Case cases[] = {
        {R"({"Jump": {"keys": ["J"]}, "Door": {"keys": ["P"]}})", "no action is called \"Jump\""},
        {R"({"Horn": {"keys": ["Hooter"]}, "Door": {"keys": ["P"]}})", "\"Hooter\" is no key"},
        {R"({"Horn": {"keys": ["Q"]}, "Door": {"keys": ["P"]}})", "\"Q\" is IndicatorLeft's"},
        {R"({"Horn": {"keys": "H"}, "Door": {"keys": ["P"]}})", "keys is not a list"},
        {R"({"Horn": {"pad": ["LeftX"]}, "Door": {"keys": ["P"]}})", "\"LeftX\" is no gamepad control"},
        {R"({"Horn": {"keysNegative": ["J"]}, "Door": {"keys": ["P"]}})", "keysNegative belongs to an axis"},
        {R"({"Horn": [1, 2], "Door": {"keys": ["P"]}})", "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, P would still be the door's from the case before, and a good entry that
        // was dropped would go unnoticed.
        desktop::resetBindings();
        const auto problems = load(c.text);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.reported), std::string::npos) << problems[0];
        EXPECT_EQ(desktop::bindingForKey("H")->action, "Horn") << "the bad entry changed nothing";
        EXPECT_EQ(desktop::bindingForKey("P")->action, "Door") << "the good one still applies";
    }
}

TEST_F(DesktopBindingsFile, AFileThatCannotBeUsedLeavesTheDefaults) {
    // The third text is valid JSON, an empty object after 70000 spaces, so only its length can be
    // the reason to refuse it.
    for (const std::string& text : {std::string("{ not json"), std::string("[1, 2]"), std::string(70000, ' ') + "{}"}) {
        desktop::resetBindings();
        const auto problems = load(text);
        ASSERT_EQ(problems.size(), 1u) << text.substr(0, 20);
        EXPECT_EQ(desktop::bindingForKey("Q")->action, "IndicatorLeft");
    }
    std::filesystem::remove(file);
    EXPECT_TRUE(desktop::loadBindings(file).empty()) << "no file, no complaint";
    // One warning for each of the three texts; the missing file adds none, because playing without
    // a bindings file is normal.
    EXPECT_EQ(log::count(LogLevel::Warning, "bindings:"), 3);
}

TEST(DesktopBindings, TheReadmeListsTheTable) {
    // The table has to appear in the README character for character. After a change to the
    // bindings, paste in the text that the failure message prints.
    std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    EXPECT_NE(readme.str().find(desktop::bindingsTable()), std::string::npos)
        << "README.md should carry this table:\n" << desktop::bindingsTable();
}

// Runs the controls over a small scene built from text. The buttons do nothing but record their
// names through the probe, so a test opens and closes panels itself where the game would have done
// it.
class DesktopControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        input::reset();
        log::clearMemory();
        pressed().clear();
        std::string err;
        // The rig holds the buttons of play, and the two panels come after it as hidden siblings,
        // to be shown in front of it. PausePanel is 1900 by 1000, large enough to cover the rig's
        // buttons, and the tests rely on that to see covered buttons refused.
        auto def = parseScene(R"({ "scene": "S", "objects": [
          { "name": "Probe", "components": [ { "type": "BindingProbe" } ] },
          { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
            { "name": "RigCanvas", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                     "sizeDelta": [0, 0] } ], "children": [
              )" + button("StartEngine", 0, -400) +
                                  "," + button("Pause", 800, 400) + "," + horn() + R"( ] },
            { "name": "PausePanel", "active": false, "components": [ { "type": "RectTransform", "sizeDelta": [1900, 1000] },
                                                                    { "type": "Image", "color": [0, 0, 0, 0.9] } ],
              "children": [ )" + button("Resume", 0, 100) +
                                  "," + button("Home", 0, -100) + R"( ] },
            { "name": "StatementPanel", "active": false, "components": [ { "type": "RectTransform",
                                                                          "sizeDelta": [900, 500] },
                                                                        { "type": "Image", "color": [0, 0, 0, 0.9] } ],
              "children": [ )" + button("Ok", 0, -100) +
                                  R"( ] } ] } ] })",
                              "controls.json", err);
        ASSERT_TRUE(def) << err;
        // The checks on def come first, since a mistake in the text leaves nothing to load; err
        // then says what was wrong.
        ASSERT_TRUE(engine().loadSceneFromDef(def));
        engine().frame(1.f / 60);
    }
    void TearDown() override { engine().reset(); }

    // The name is used twice, as the object's name and as the argument of its click.
    // button("Pause", 800, 400) therefore gives a 240 by 100 button at that place which adds
    // "Pause" to pressed().
    static std::string button(const std::string& name, int x, int y) {
        return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform", "anchoredPosition": [)" +
               std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [240, 100] }, { "type": "Image" },
                 { "type": "Button", "onClick": [ { "target": "Probe", "component": "BindingProbe", "op": "Hit",
                                                    "arg": ")" + name + R"(" } ] } ] })";
    }
    // A horn: a button that does nothing on a click and holds while pressed.
    static std::string horn() {
        // Builds one call to the probe. The two calls sit on pointer down and pointer up, with no
        // onClick, so a hold and its end show up as two separate entries.
        auto hit = [](const char* what) {
            return std::string(R"({ "target": "Probe", "component": "BindingProbe", "op": "Hit", "arg": ")") + what +
                   R"(" })";
        };
        return R"({ "name": "Horn0", "components": [ { "type": "RectTransform", "anchoredPosition": [-500, 300],
                 "sizeDelta": [240, 100] }, { "type": "Image" }, { "type": "Button" },
                 { "type": "PointerTrigger", "onPointerDown": [ )" + hit("horn down") + R"( ],
                   "onPointerUp": [ )" + hit("horn up") + R"( ] } ] })";
    }
    // Reads the scene anew each time, so a panel shown or a button locked just before is already
    // taken into account by the next press.
    std::vector<desktop::Widget> widgets() const {
        return desktop::collectWidgets(desktop::CanvasScale(Vec2(1280.f, 720.f), desktop::kBannerStrip));
    }
    // Only sends the inputs down: it neither releases them nor runs a frame. Names given together
    // are handled in order against one widget list, so a panel opened between two inputs needs a
    // second call.
    void press(std::vector<std::string> keys) { controls.apply(keys, widgets()); }

    desktop::Controls controls;
};

TEST_F(DesktopControlsTest, AKeyPressesTheScenesButtonOnlyWhenAPlayerCould) {
    press({"I"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"StartEngine"}));
    // Escape pauses; with the pause panel up it resumes, and the panel covers the start button meanwhile.
    press({"Escape"});
    EXPECT_EQ(pressed().back(), "Pause");
    // Pressing Pause only recorded the name, so the panel is opened by hand.
    engine().find("Canvas")->find("PausePanel")->setActive(true);
    press({"Escape", "I"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"StartEngine", "Pause", "Resume"}))
        << "Back closes the panel first; the start button under the panel takes no key";
    engine().find("Canvas")->find("RigCanvas/StartEngine")->getComponent<Button>()->interactable = false;
    // With the panel gone, the cleared interactable flag is the only thing left that can stop I.
    engine().find("Canvas")->find("PausePanel")->setActive(false);
    press({"I"});
    EXPECT_EQ(pressed().size(), 3u) << "a button that cannot be pressed is not pressed by its key";
}

TEST_F(DesktopControlsTest, TheHornKeyHoldsTheHornUntilItComesUp) {
    press({"H"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"horn down"}));
    // Its own press may lock it; the key coming up still lets it go, once.
    engine().find("Canvas")->find("RigCanvas/Horn0")->getComponent<Button>()->interactable = false;
    // O holds no horn, so its release is ignored. H lets the horn go even though the button is now
    // locked, and the second release of H finds nothing held and adds no entry.
    controls.release({"O", "H"});
    controls.release({"H"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"horn down", "horn up"}));
    press({"H"});
    EXPECT_EQ(pressed().size(), 2u) << "a locked horn takes no key";
    engine().find("Canvas")->find("RigCanvas/Horn0")->getComponent<Button>()->interactable = true;
    // The gamepad's horn button holds it the same way, apart from the key.
    press({"pad:LeftStick", "H"});
    // The pad took hold first, so H on the sounding horn added nothing, and letting the pad go
    // ends the hold. The two earlier entries plus one down and one up make four.
    controls.release({"pad:LeftStick"});
    EXPECT_EQ(pressed(), (std::vector<std::string>{"horn down", "horn up", "horn down", "horn up"}))
        << "a second hold on a horn already down presses nothing";
}

TEST_F(DesktopControlsTest, TabArrowsAndReturnWorkAMenuWithoutAMouse) {
    engine().find("Canvas")->find("PausePanel")->setActive(true);
    // A menu shows no highlight until a menu input asks for one, so mouse players don't see it.
    EXPECT_FALSE(controls.highlight(widgets()));
    press({"Tab"});
    ASSERT_TRUE(controls.highlight(widgets()));
    press({"Return"});
    EXPECT_EQ(pressed().back(), "Resume") << "reading order: Resume above Home; the covered buttons are skipped";
    // The highlight has stayed on Resume since the Tab. Down moves it to Home before Return is
    // handled, which works only because inputs of one call are taken in order.
    press({"Down", "Return"});
    EXPECT_EQ(pressed().back(), "Home");
    press({"pad:DpadDown", "pad:South"});
    EXPECT_EQ(pressed().back(), "Resume") << "the highlight wraps round";
    // Going back from Resume, the first button, wraps to Home, the last; Space then presses just
    // as Return does.
    press({"Shift+Tab", "Space"});
    EXPECT_EQ(pressed().back(), "Home");
}

// A card with one button answers Return at once; the first Tab goes to the card in front and never to the pause
// button; a highlight left on the rig goes away when the player drives, so that Space presses nothing.
TEST_F(DesktopControlsTest, ReturnAndTabGoToTheCardInFront) {
    engine().find("Canvas")->find("StatementPanel")->setActive(true);
    EXPECT_FALSE(controls.highlight(widgets()));
    // No highlight is set at this point: the card in front has a single button, so there is no
    // doubt about what Return means.
    press({"Return"});
    ASSERT_FALSE(pressed().empty());
    EXPECT_EQ(pressed().back(), "Ok") << "the only button of the card, without a Tab first";
    engine().find("Canvas")->find("StatementPanel")->setActive(false);

    // Emptied so that the next check sees only new presses. With the card hidden, the rig's
    // StartEngine, Pause and Horn0 are left, too many for Return to choose from.
    pressed().clear();
    press({"Return"});
    EXPECT_TRUE(pressed().empty()) << "with several buttons and no highlight, Return presses nothing";
    // The list must not be empty as well as not end in "Pause"; a Tab that landed nowhere would
    // otherwise pass.
    press({"Tab", "Return"});
    ASSERT_FALSE(pressed().empty());
    EXPECT_NE(pressed().back(), "Pause") << "the first Tab of a level does not land on its pause button";
}

// bindings.json goes through the checked open: a FIFO (which would block the start for ever), a device or a
// folder in its place is refused at once with a line naming it, and the defaults stand.
TEST(DesktopBindings, AFifoADeviceOrAFolderAsTheFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* what;
        // Puts the odd thing at the path where the bindings file is expected.
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the path is free when make creates its FIFO, link or
        // folder there.
        test::TempDir dir{"bindings-hostile"};
        const std::string file = dir.file("bindings.json");
        c.make(file);
        desktop::resetBindings();
        // The call has to come back by itself: reading on from /dev/zero would never reach an end,
        // so the kind of file must be found out before its contents are read.
        const std::vector<std::string> problems = desktop::loadBindings(file);
        ASSERT_EQ(problems.size(), 1u);
        // The player needs both parts of the message, which file was refused and why.
        EXPECT_NE(problems[0].find(file), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("not a regular file"), std::string::npos) << problems[0];
        // These tests have no fixture to tidy up after them, so the shared table is put back here.
        desktop::resetBindings();
    }
}

}  // namespace
