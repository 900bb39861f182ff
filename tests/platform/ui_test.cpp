/*
 * Drives the UI components from code and compares what they report with what was expected. Most
 * interaction tests load a small JSON scene into the global engine, look components up by slash
 * path, act on them, then read the list behind calls(), to which the probe's operations append one
 * string per call, so order and arguments are checked together. Smaller tests build a single
 * object directly and read its state. Engine, input, log and call list are shared by the whole
 * process, so the fixture resets them before each test, and tests that loop over scenes reset the
 * engine again for each case.
 */
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace eng;

namespace {

// The list is created on first use and handed out by reference, so the probe's methods, listeners
// in the tests and the fixture all append to and clear the same one.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Default stream formatting drops trailing zeros: 0.5f gives "0.5" and 80.f gives "80".
// std::to_string would give "0.500000", which the expected strings do not use.
std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Stands in for a game component that buttons and sliders call into.
class UiProbe : public Component {
    ENG_COMPONENT(UiProbe)
public:
    void Ping() { calls().push_back("Ping"); }
    void Take(int n) { calls().push_back("Take " + std::to_string(n)); }
    void Level(float v) { calls().push_back("Level " + num(v)); }
    void Say(std::string s) { calls().push_back("Say " + s); }
    void Flag(bool on) { calls().push_back(std::string("Flag ") + (on ? "on" : "off")); }
    // The names given here are what a scene writes under "op", and the parameter type of each
    // method decides which "arg" fits: Take accepts 3 but refuses "x" and 1.5. Renaming one means
    // changing the scene strings in the tests too.
    static void bind(ClassBuilder<UiProbe>& b) {
        b.op("Ping", &UiProbe::Ping)
            .op("Take", &UiProbe::Take)
            .op("Level", &UiProbe::Level)
            .op("Say", &UiProbe::Say)
            .op("Flag", &UiProbe::Flag);
    }
};
ENG_REGISTER(UiProbe)

// Loads scene JSON as the game's loader does; false when the loader refused it.
bool load(const std::string& json) {
    std::string err;
    auto def = parseScene(json, "ui_test.json", err);
    // The two ways to fail differ. Text that does not parse marks the test as failed, while a
    // scene that parses but is refused below just returns false, which lets a test expect the
    // refusal.
    if (!def) {
        ADD_FAILURE() << err;
        return false;
    }
    return engine().loadSceneFromDef(def);
}

// An object by path from the scene's roots, active or not.
SceneObject* at(std::string_view path) {
    // "Canvas/Panel/Play" splits into the root "Canvas" and the rest "Panel/Play". With no slash
    // the position is npos, and substr(0, npos) takes the whole path as the root's name.
    const size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    for (SceneObject* r : engine().sceneRoots()) {
        // The first root with the right name decides the result; a later root of the same name is
        // not searched, so scenes here need distinct root names.
        if (r->name != root) continue;
        // The npos test has to come first: npos + 1 wraps to 0, so a bare root name would
        // otherwise be searched for among its own children.
        return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    }
    return nullptr;
}

// Gives null when no object has that path. The lambdas in the case tables dereference the result
// unchecked, so their paths must match the scene they run on.
template <class T>
T* comp(std::string_view path) {
    SceneObject* o = at(path);
    return o ? o->getComponent<T>() : nullptr;
}

// A menu: a probe to call into and a button inside a canvas and a panel group.
std::string menuScene(const std::string& onClick) {
    // onClick is pasted in as raw JSON, so it must be a complete array; "[]" means no bindings.
    // Bindings reach the probe by the object name "Menu".
    return R"({ "scene": "Ui", "objects": [
      { "name": "Menu", "components": [ { "type": "UiProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Panel", "components": [ { "type": "CanvasGroup" } ], "children": [
          { "name": "Play", "components": [ { "type": "Button", "onClick": )" +
           onClick + R"( } ] } ] } ] } ] })";
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        input::reset();
        log::clearMemory();
        calls().clear();
    }
    // Listeners added by a test capture its locals by reference, and those are gone once the body
    // has returned, so nothing may be clicked after this point.
    void TearDown() override { engine().reset(); }
};

// ---- buttons ----

TEST_F(UiTest, ClickRunsSceneBindingsInOrderThenCodeListeners) {
    // One binding for each kind of argument: none, integer, fraction, string and boolean. The
    // values must arrive converted to the parameter type of the probe's method.
    ASSERT_TRUE(load(menuScene(R"([
        { "target": "Menu", "component": "UiProbe", "op": "Ping" },
        { "target": "Menu", "component": "UiProbe", "op": "Take", "arg": 3 },
        { "target": "Menu", "component": "UiProbe", "op": "Level", "arg": 0.5 },
        { "target": "Menu", "component": "UiProbe", "op": "Say", "arg": "hi" },
        { "target": "Menu", "component": "UiProbe", "op": "Flag", "arg": true } ])")));
    Button* play = comp<Button>("Canvas/Panel/Play");
    ASSERT_NE(play, nullptr);
    // Added after the load and expected last in the list, behind the five bindings from the scene.
    play->addListener([] { calls().push_back("code"); });

    EXPECT_TRUE(play->click());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Ping", "Take 3", "Level 0.5", "Say hi", "Flag on", "code"}));
}

TEST_F(UiTest, BadBindingFailsTheLoadNamingComponentAndOperation) {
    // binding is a single JSON object without the array brackets, which the loop adds. mentions
    // holds pieces of text that must all turn up in the load error, so the wording around them is
    // free to change.
    struct Case {
        const char* what;
        const char* binding;
        std::vector<const char*> mentions;
    };
    // The first case also asks for the path of the button that owns the binding, which tells a
    // scene author where to look. The last one leaves out "op" by misspelling it, and the error
    // must quote the unknown key.
    const Case cases[] = {
        {"unknown operation", R"({ "target": "Menu", "component": "UiProbe", "op": "PlayBtn" })",
         {"UiProbe", "PlayBtn", "Canvas/Panel/Play"}},
        {"unknown component", R"({ "target": "Menu", "component": "MenuHandler", "op": "Ping" })",
         {"MenuHandler", "Ping"}},
        {"target lacks the component", R"({ "target": "Canvas", "component": "UiProbe", "op": "Ping" })",
         {"UiProbe", "Ping", "Canvas"}},
        {"missing target object", R"({ "target": "Nowhere", "component": "UiProbe", "op": "Ping" })",
         {"UiProbe", "Ping", "Nowhere"}},
        {"argument missing", R"({ "target": "Menu", "component": "UiProbe", "op": "Take" })", {"UiProbe", "Take"}},
        {"argument of the wrong kind", R"({ "target": "Menu", "component": "UiProbe", "op": "Take", "arg": "x" })",
         {"UiProbe", "Take"}},
        {"fraction for an int", R"({ "target": "Menu", "component": "UiProbe", "op": "Take", "arg": 1.5 })",
         {"UiProbe", "Take"}},
        {"argument for an operation without one",
         R"({ "target": "Menu", "component": "UiProbe", "op": "Ping", "arg": 1 })", {"UiProbe", "Ping"}},
        {"misspelt key", R"({ "target": "Menu", "component": "UiProbe", "operation": "Ping" })", {"operation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().reset();
        // Gives the refused load a scene to leave in place. Without it there would be no earlier
        // name to compare with at the end of the loop.
        ASSERT_TRUE(load(R"({ "scene": "Before", "objects": [ { "name": "Old" } ] })"));
        // The refusal has to come from loading, not parsing: a parse error would go through
        // ADD_FAILURE in load() and fail the test even though false was expected.
        EXPECT_FALSE(load(menuScene(std::string("[") + c.binding + "]")));
        for (const char* m : c.mentions) EXPECT_NE(engine().lastLoadError().find(m), std::string::npos)
            << engine().lastLoadError() << " does not mention " << m;
        // A refused scene must not replace the running one, not even in part by taking over its
        // name.
        EXPECT_EQ(engine().activeSceneName(), "Before");
    }
}

TEST_F(UiTest, OnlyAReachableInteractableButtonClicks) {
    // arrange runs after the scene is loaded and finds its objects by path at that moment. A
    // captured pointer would be stale, because each case loads a new scene.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool clicks;
    };
    const Case cases[] = {
        {"as loaded", [] {}, true},
        {"not interactable", [] { comp<Button>("Canvas/Panel/Play")->interactable = false; }, false},
        {"object inactive", [] { at("Canvas/Panel/Play")->setActive(false); }, false},
        {"parent inactive", [] { at("Canvas/Panel")->setActive(false); }, false},
        {"component disabled", [] { comp<Button>("Canvas/Panel/Play")->setEnabled(false); }, false},
        {"group not interactable", [] { comp<CanvasGroup>("Canvas/Panel")->interactable = false; }, false},
        {"group disabled does not lock",
         [] {
             // The group stays locked and is then disabled, so a click that gets through shows
             // that a disabled group has no say at all.
             comp<CanvasGroup>("Canvas/Panel")->interactable = false;
             comp<CanvasGroup>("Canvas/Panel")->setEnabled(false);
         },
         true},
        {"group lets clicks through", [] { comp<CanvasGroup>("Canvas/Panel")->blocksRaycasts = false; }, false},
        {"canvas disabled", [] { comp<Canvas>("Canvas")->setEnabled(false); }, false},
        {"inner group ignores the locked one above",
         [] {
             comp<CanvasGroup>("Canvas/Panel")->interactable = false;
             // This group sits on the button itself, nearer than the locked one on the panel. With
             // ignoreParentGroups set, the groups above it no longer count.
             auto* g = at("Canvas/Panel/Play")->addComponent<CanvasGroup>();
             g->ignoreParentGroups = true;
         },
         true},
        {"transparent group still clicks", [] { comp<CanvasGroup>("Canvas/Panel")->setAlpha(0.f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().reset();
        // The fixture clears the list once per test, not per case, so a Ping from an earlier case
        // would spoil the count below.
        calls().clear();
        ASSERT_TRUE(load(menuScene(R"([ { "target": "Menu", "component": "UiProbe", "op": "Ping" } ])")));
        c.arrange();
        // The lookup also finds inactive objects, which is why it still works after a case has
        // switched the button or its panel off.
        Button* play = comp<Button>("Canvas/Panel/Play");
        int code = 0;
        play->addListener([&] { ++code; });
        // A refused click must run neither the scene binding nor the code listener, so both counts
        // go to 0 together. canInteract has to give the same answer as the click.
        EXPECT_EQ(play->click(), c.clicks);
        EXPECT_EQ(play->canInteract(), c.clicks);
        EXPECT_EQ(calls().size(), c.clicks ? 1u : 0u);
        EXPECT_EQ(code, c.clicks ? 1 : 0);
    }
}

TEST_F(UiTest, RemoveAllListenersKeepsSceneBindings) {
    ASSERT_TRUE(load(menuScene(R"([ { "target": "Menu", "component": "UiProbe", "op": "Ping" } ])")));
    Button* play = comp<Button>("Canvas/Panel/Play");
    int first = 0, second = 0;
    play->addListener([&] { ++first; });
    // The returned id identifies this one listener, so it can be taken off while the first stays
    // wired.
    const int id = play->addListener([&] { ++second; });

    play->onClick.removeListener(id);
    EXPECT_TRUE(play->click());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // Rebinding as menus do: clear, then add one handler; it must not double up.
    play->removeAllListeners();
    // first stays at 1 after the next click because its listener was cleared, and second goes from
    // 0 to 1, not 2. The two Pings show that clearing leaves the scene's own binding alone.
    play->addListener([&] { ++second; });
    EXPECT_TRUE(play->click());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Ping", "Ping"}));
}

TEST_F(UiTest, HandlerThatRewiresTheButtonDuringAClickIsSafe) {
    ASSERT_TRUE(load(menuScene("[]")));
    Button* play = comp<Button>("Canvas/Panel/Play");
    int later = 0;
    play->addListener([&] {
        calls().push_back("rewire");
        // This drops the handler that is running, yet the loop after it still reads play and later
        // through its captures. The click must therefore keep the running handler alive until it
        // returns.
        play->removeAllListeners();
        // Fifty additions are enough to make a growing array move its elements, which would upset
        // a click that walked the live list.
        for (int i = 0; i < 50; ++i) play->addListener([&] { ++later; });
    });
    // Already removed by the first handler when its turn comes, but still expected to run in that
    // same click.
    play->addListener([] { calls().push_back("second"); });

    EXPECT_TRUE(play->click());
    // The click runs what was wired when it began.
    EXPECT_EQ(calls(), (std::vector<std::string>{"rewire", "second"}));
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(play->click());
    EXPECT_EQ(later, 50);
}

TEST_F(UiTest, BindingToADestroyedComponentLogsAndTheRestStillRun) {
    // The button here is a root object with no canvas above it, and it can still be clicked. The
    // binding to the object that goes away comes first, so the one after it proves that the click
    // carries on.
    ASSERT_TRUE(load(R"({ "scene": "Ui", "objects": [
      { "name": "Gone", "components": [ { "type": "UiProbe" } ] },
      { "name": "Menu", "components": [ { "type": "UiProbe" } ] },
      { "name": "Play", "components": [ { "type": "Button", "onClick": [
          { "target": "Gone", "component": "UiProbe", "op": "Ping" },
          { "target": "Menu", "component": "UiProbe", "op": "Say", "arg": "still" } ] } ] } ] })"));
    engine().destroy(at("Gone"));
    // Steps one frame between the destroy and the click, so that a removal left for the end of the
    // frame has been carried out.
    engine().frame(1.f / 60);

    // The click counts as done although one of its bindings had no component left to call; that
    // one shows up as a single error in the log.
    EXPECT_TRUE(comp<Button>("Play")->click());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Say still"}));
    EXPECT_EQ(log::count(LogLevel::Error, "UiProbe.Ping"), 1);
}

TEST_F(UiTest, ClickOperationReachesTheButtonThroughTheRegistry) {
    ASSERT_TRUE(load(menuScene(R"([ { "target": "Menu", "component": "UiProbe", "op": "Ping" } ])")));
    Button* play = comp<Button>("Canvas/Panel/Play");
    EXPECT_TRUE(callOperation(*play, "Click"));
    play->interactable = false;
    // Still true although the button is locked: the result says that the operation was found and
    // called, not that the click went through. The refusal shows as one warning and no second
    // Ping.
    EXPECT_TRUE(callOperation(*play, "Click"));
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(log::count(LogLevel::Warning, "cannot be clicked"), 1);
}

// ---- press and release ----

// A horn: a button that runs one binding when a finger goes down on it and another when it comes up, inside a
// canvas group, with a label on it; a panel that a press reaches through its own button.
std::string hornScene() {
    // A full press of the horn makes three calls, two on the way down and one on the way up, and
    // the tests count on that. The horn's button has no onClick, so its part is to allow or refuse
    // the press. Pad has a trigger but no button of its own; Close inside it has a button and
    // Picture has neither.
    return R"({ "scene": "Ui", "objects": [
      { "name": "Menu", "components": [ { "type": "UiProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Panel", "components": [ { "type": "CanvasGroup" } ], "children": [
          { "name": "Horn", "components": [ { "type": "Image" }, { "type": "Button" },
            { "type": "PointerTrigger",
              "onPointerDown": [ { "target": "Menu", "component": "UiProbe", "op": "Take", "arg": 1 },
                                 { "target": "Menu", "component": "UiProbe", "op": "Ping" } ],
              "onPointerUp": [ { "target": "Menu", "component": "UiProbe", "op": "Say", "arg": "up" } ] } ],
            "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "Horn" } ] } ] } ] },
        { "name": "Pad", "components": [ { "type": "Image" },
            { "type": "PointerTrigger", "onPointerDown": [ { "target": "Menu", "component": "UiProbe", "op": "Ping" } ] } ],
          "children": [ { "name": "Close", "components": [ { "type": "Image" }, { "type": "Button" } ] },
                        { "name": "Picture", "components": [ { "type": "Image" } ] } ] } ] } ] })";
}

TEST_F(UiTest, PointerTriggerRunsDownWhenPressedAndUpOnceWhenLetGoEvenAfterItLocked) {
    ASSERT_TRUE(load(hornScene()));
    PointerTrigger* horn = comp<PointerTrigger>("Canvas/Panel/Horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_TRUE(horn->pointerDown());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Take 1", "Ping"}));
    EXPECT_TRUE(horn->held());
    EXPECT_FALSE(horn->pointerDown()) << "a second finger on a held trigger presses nothing";
    // The press locks its own button (as a horn locks the horns) and the panel goes: the release still arrives.
    comp<Button>("Canvas/Panel/Horn")->interactable = false;
    at("Canvas/Panel")->setActive(false);
    // The release does not ask the button or the panel again; having been pressed is enough. The
    // second call finds nothing held and runs nothing, so "Say up" appears once.
    horn->pointerUp();
    horn->pointerUp();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Take 1", "Ping", "Say up"}));
    EXPECT_FALSE(horn->held());
    // The scene's operations reach it as a binding would.
    at("Canvas/Panel")->setActive(true);
    // The button has to be unlocked and the panel shown again first, or the new press would be
    // refused like any other.
    comp<Button>("Canvas/Panel/Horn")->interactable = true;
    EXPECT_TRUE(callOperation(*horn, "PointerDown"));
    EXPECT_TRUE(callOperation(*horn, "PointerUp"));
    // Three calls from the first press and release plus the same three from this one. The refused
    // second finger added none.
    EXPECT_EQ(calls().size(), 6u);
}

TEST_F(UiTest, PointerTriggerTakesNoPressThatItsButtonOrGroupOrCanvasRefuses) {
    // presses is the expected answer of both canPress and pointerDown, and it also decides how
    // many calls the probe should see.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool presses;
    };
    const Case cases[] = {
        {"as loaded", [] {}, true},
        {"button not interactable", [] { comp<Button>("Canvas/Panel/Horn")->interactable = false; }, false},
        {"button disabled: only the trigger counts",
         [] {
             // The button is left locked before it is disabled, so the press shows that a disabled
             // button no longer speaks for the trigger beside it.
             comp<Button>("Canvas/Panel/Horn")->interactable = false;
             comp<Button>("Canvas/Panel/Horn")->setEnabled(false);
         },
         true},
        {"group not interactable", [] { comp<CanvasGroup>("Canvas/Panel")->interactable = false; }, false},
        {"group lets touches through", [] { comp<CanvasGroup>("Canvas/Panel")->blocksRaycasts = false; }, false},
        {"canvas disabled", [] { comp<Canvas>("Canvas")->setEnabled(false); }, false},
        {"object inactive", [] { at("Canvas/Panel/Horn")->setActive(false); }, false},
        {"trigger disabled", [] { comp<PointerTrigger>("Canvas/Panel/Horn")->setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().reset();
        calls().clear();
        ASSERT_TRUE(load(hornScene()));
        c.arrange();
        PointerTrigger* horn = comp<PointerTrigger>("Canvas/Panel/Horn");
        // Asked before the press, while nothing is held, so the answer depends on what the case
        // arranged alone.
        EXPECT_EQ(horn->canPress(), c.presses);
        EXPECT_EQ(horn->pointerDown(), c.presses);
        // Called in refused cases too: 3 calls when pressed (Take, Ping, Say), 0 when not, since a
        // release needs a press before it.
        horn->pointerUp();
        EXPECT_EQ(calls().size(), c.presses ? 3u : 0u) << "a refused press has no release either";
    }
}

TEST_F(UiTest, ATouchGoesToTheNearestTriggerUnlessAControlOnTheWayTakesIt) {
    ASSERT_TRUE(load(hornScene()));
    PointerTrigger* horn = comp<PointerTrigger>("Canvas/Panel/Horn");
    PointerTrigger* pad = comp<PointerTrigger>("Canvas/Pad");
    // The search goes from the touched object up through its parents. The label has no trigger or
    // control, so its parent, the horn, answers.
    EXPECT_EQ(PointerTrigger::forTouchOn(*at("Canvas/Panel/Horn/Label")), horn) << "the label is part of the horn";
    EXPECT_EQ(PointerTrigger::forTouchOn(*at("Canvas/Panel/Horn")), horn) << "its own button does not stand in the way";
    EXPECT_EQ(PointerTrigger::forTouchOn(*at("Canvas/Pad/Picture")), pad);
    // Close has a button but no trigger, and that ends the search there; going on would have
    // reached the pad.
    EXPECT_EQ(PointerTrigger::forTouchOn(*at("Canvas/Pad/Close")), nullptr) << "a button inside takes its own touches";
    // The panel has no trigger on it or above it, and the horn below it is not considered.
    EXPECT_EQ(PointerTrigger::forTouchOn(*at("Canvas/Panel")), nullptr);
}

// ---- texts and images ----

TEST_F(UiTest, PlainTextStripsTheGamesMarkup) {
    // Only well-formed tags of known kinds are removed. A stray bracket, an unknown tag, "<size=>"
    // with no value and a tag that is not closed all stay as typed, so ordinary text containing
    // "<" survives.
    const std::pair<const char*, const char*> cases[] = {
        {"<size=35>42%</size>", "42%"},
        {"<b>Bold</b> and <i>slanted</i>", "Bold and slanted"},
        {"<color=#FF0000>red</color> <size=20><b>x</b></size>", "red x"},
        {"a < b > c", "a < b > c"},
        {"<unknown>tag</unknown>", "<unknown>tag</unknown>"},
        {"<size=>empty", "<size=>empty"},
        {"unclosed <size=3", "unclosed <size=3"},
        {"", ""},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(stripTextMarkup(raw), shown) << raw;

    SceneObject* o = engine().createObject("Label");
    Text* t = o->addComponent<Text>();
    // Stripping happens when plainText is read and the stored text keeps its tags. With richText
    // off the tags count as ordinary characters and come through unchanged.
    t->text = "<size=35>7%</size>";
    EXPECT_EQ(t->plainText(), "7%");
    EXPECT_EQ(t->text, "<size=35>7%</size>");
    t->richText = false;
    EXPECT_EQ(t->plainText(), "<size=35>7%</size>");
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    SceneObject* o = engine().createObject("Bar");
    Image* img = o->addComponent<Image>();
    // Pairs of the value given and the value kept: -0.5 is raised to 0, 1.7 lowered to 1, and
    // values inside the range pass unchanged.
    const std::pair<float, float> cases[] = {{-0.5f, 0.f}, {0.25f, 0.25f}, {1.f, 1.f}, {1.7f, 1.f}};
    for (const auto& [given, kept] : cases) {
        img->setFillAmount(given);
        EXPECT_FLOAT_EQ(img->fillAmount(), kept) << given;
    }
    img->setFillAmount(0.4f);
    // NaN compares false with both bounds, so a plain clamp could let it through. It is refused
    // and the earlier 0.4 kept. The single warning also shows that the clamped values above were
    // not reported.
    img->setFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.4f);
    EXPECT_EQ(log::count(LogLevel::Warning, "fill amount"), 1);
}

TEST_F(UiTest, ImageFieldsLoadFromTheSceneClampedAndByName) {
    // The fillAmount of 3 goes through the same limit as the setter and ends as 1. The colour has
    // three parts, so its alpha falls back to 1.
    ASSERT_TRUE(load(R"({ "objects": [ { "name": "Gauge", "components": [ { "type": "Image",
        "sprite": "fuel", "imageType": "filled", "fillMethod": "horizontal", "fillAmount": 3, "color": [1, 0, 0] } ] } ] })"));
    Image* img = comp<Image>("Gauge");
    ASSERT_NE(img, nullptr);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.f);
    EXPECT_EQ(img->fillMethod, FillMethod::Horizontal);
    ASSERT_NE(img->sprite, nullptr);
    // Compares pointers: asking for the same name again must give the same sprite, not a second
    // copy.
    EXPECT_EQ(img->sprite, asset<Sprite>("fuel"));
    EXPECT_EQ(img->color, Color(1, 0, 0, 1));

    EXPECT_FALSE(load(R"({ "objects": [ { "name": "G", "components": [ { "type": "Image", "fillMethod": "diagonal" } ] } ] })"));
    EXPECT_NE(engine().lastLoadError().find("fillMethod"), std::string::npos);
    // The error has to list the accepted names as well as the field, so an author can pick a valid
    // one; "radial360" in quotes stands for that list.
    EXPECT_NE(engine().lastLoadError().find("\"radial360\""), std::string::npos) << engine().lastLoadError();
}

// ---- sliders and toggles ----

TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    SceneObject* o = engine().createObject("Volume");
    Slider* s = o->addComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged.addListener([&](float v) { seen.push_back(v); });

    // A new slider runs from 0 to 1. Four calls give three notifications: 0.3 is reported once, 7
    // is cut to 1 and -2 raised to 0. Listeners get the clamped value.
    s->setValue(0.3f);
    s->setValue(0.3f);
    s->setValue(7.f);
    s->setValue(-2.f);
    EXPECT_EQ(seen, (std::vector<float>{0.3f, 1.f, 0.f}));

    // The upper bound must be raised first, or 41.6 would be cut to 1. It then rounds to 42, and
    // 42 of 100 gives a normalized value of 0.42.
    s->setMaxValue(100.f);
    s->setWholeNumbers(true);
    s->setValue(41.6f);
    EXPECT_FLOAT_EQ(s->value(), 42.f);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.42f);
    s->setMaxValue(10.f);  // the bound pulls the value in and says so
    EXPECT_FLOAT_EQ(s->value(), 10.f);
    EXPECT_FLOAT_EQ(seen.back(), 10.f);

    const size_t before = seen.size();
    // Changes the value but adds nothing to seen, for code that must set a slider without setting
    // off its own handlers.
    s->setValueWithoutNotify(3.f);
    EXPECT_FLOAT_EQ(s->value(), 3.f);
    EXPECT_EQ(seen.size(), before);
}

TEST_F(UiTest, SliderFromTheSceneLoadsQuietlyAndPassesItsValueToBindings) {
    // value comes before its bounds in the JSON, yet 50 must survive, so it may not be clamped
    // against the default maximum of 1 on the way in. A binding without "arg" is given the
    // slider's value, while one with "arg" keeps its fixed number.
    ASSERT_TRUE(load(R"({ "objects": [
      { "name": "Settings", "components": [ { "type": "UiProbe" } ] },
      { "name": "Loading", "components": [ { "type": "Slider", "value": 50, "maxValue": 100, "minValue": 10,
          "onValueChanged": [
            { "target": "Settings", "component": "UiProbe", "op": "Level" },
            { "target": "Settings", "component": "UiProbe", "op": "Ping" },
            { "target": "Settings", "component": "UiProbe", "op": "Level", "arg": 2 } ] } ] } ] })"));
    Slider* s = comp<Slider>("Loading");
    EXPECT_FLOAT_EQ(s->value(), 50.f);
    EXPECT_FLOAT_EQ(s->maxValue(), 100.f);
    EXPECT_TRUE(calls().empty()) << "loading the scene must not fire change handlers";

    // drag takes a value in the slider's own units, not a fraction of its length. Level gets 80,
    // Ping takes nothing and the last binding still gets its 2.
    EXPECT_TRUE(s->drag(80.f));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Level 80", "Ping", "Level 2"}));

    calls().clear();
    s->interactable = false;
    // A locked slider refuses the drag and keeps 80. This matters for drags; nothing here says
    // that setValue is refused as well.
    EXPECT_FALSE(s->drag(20.f));
    EXPECT_FLOAT_EQ(s->value(), 80.f);
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, ToggleClickFlipsAndPassesItsState) {
    ASSERT_TRUE(load(R"({ "objects": [
      { "name": "Cabin", "components": [ { "type": "UiProbe" } ] },
      { "name": "Seatbelt", "components": [ { "type": "Toggle", "isOn": true, "onValueChanged": [
            { "target": "Cabin", "component": "UiProbe", "op": "Flag" } ] } ] } ] })"));
    Toggle* t = comp<Toggle>("Seatbelt");
    // Starting switched on is part of loading and not a change, so Flag has not been called yet.
    // The two clicks then go off and on again, each passing the new state.
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(t->click());
    EXPECT_TRUE(t->click());
    t->setIsOn(true);  // no change, no call
    EXPECT_EQ(calls(), (std::vector<std::string>{"Flag off", "Flag on"}));
}

// ---- text fields ----

TEST_F(UiTest, ContentTypesFilterWhatIsTyped) {
    // limit counts characters, and 0 means no limit. typed and kept are UTF-8, with bytes outside
    // ASCII written as escapes.
    struct Case {
        ContentType type;
        const char* typed;
        int limit;
        const char* kept;
    };
    // The limit applies to what is left after filtering: "1x2x3x4" with 2 keeps "12". It counts
    // characters, so two from "h\xC3\xA9llo" are three bytes. Name trims leading spaces, folds
    // repeats and capitalises each word, but a trailing space stays because more may be typed. The
    // last literal is split so that the "b" of "byte" is not read as part of the hex escape.
    const Case cases[] = {
        {ContentType::Standard, "Any thing, 12!", 0, "Any thing, 12!"},
        {ContentType::Standard, "two\nlines", 0, "twolines"},
        {ContentType::IntegerNumber, "12a-3", 0, "123"},
        {ContentType::IntegerNumber, "-42", 0, "-42"},
        {ContentType::IntegerNumber, "--4", 0, "-4"},
        {ContentType::DecimalNumber, "-3.1.4x", 0, "-3.14"},
        {ContentType::Pin, "12-34", 0, "1234"},
        {ContentType::Alphanumeric, "ab c_1\xC3\xA9", 0, "abc1"},
        {ContentType::Name, "  john  o''neil", 0, "John O'neil"},
        {ContentType::Name, "zo\xC3\xAB 9", 0, "Zo\xC3\xAB "},
        {ContentType::EmailAddress, "a b@c@d.com", 0, "ab@cd.com"},
        {ContentType::Standard, "abcdef", 3, "abc"},
        {ContentType::Standard, "h\xC3\xA9llo", 2, "h\xC3\xA9"},
        {ContentType::IntegerNumber, "1x2x3x4", 2, "12"},
        {ContentType::Standard, "bad\xFF" "byte", 0, "badbyte"},
    };
    for (const Case& c : cases) EXPECT_EQ(filterInput(c.typed, c.type, c.limit), c.kept) << c.typed;
}

TEST_F(UiTest, SubmitFiltersSetsTheTextAndEndsTheEdit) {
    // Text from the scene is filtered like typed text: "3x1" becomes "31", which just fits the
    // limit of 2.
    ASSERT_TRUE(load(R"({ "objects": [
      { "name": "Profile", "components": [ { "type": "UiProbe" } ] },
      { "name": "Age", "components": [ { "type": "InputField", "contentType": "integerNumber", "text": "3x1",
          "characterLimit": 2, "onEndEdit": [ { "target": "Profile", "component": "UiProbe", "op": "Say" } ] } ] } ] })"));
    InputField* age = comp<InputField>("Age");
    EXPECT_EQ(age->text(), "31");
    std::vector<std::string> ended;
    age->onEndEdit.addListener([&](std::string s) { ended.push_back(s); });

    // "4a27" loses its letter to give "427", then the limit cuts it to "42". The binding and the
    // listener both get this final text, not what was typed.
    EXPECT_TRUE(age->submit("4a27"));
    EXPECT_EQ(age->text(), "42");
    EXPECT_EQ(calls(), (std::vector<std::string>{"Say 42"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"42"}));

    age->object().setActive(false);
    // An inactive field refuses the whole submit: the text stays at "42" and no end of edit is
    // reported.
    EXPECT_FALSE(age->submit("55"));
    EXPECT_EQ(age->text(), "42");
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(UiTest, ChangingTheContentTypeRefiltersTheText) {
    SceneObject* o = engine().createObject("Name");
    InputField* f = o->addComponent<InputField>();
    f->setText("R2-D2 unit");
    // Filtering changes the stored text itself, so going back to Standard does not bring "R2-D2
    // unit" back. The limit of 1 then cuts "22" to "2".
    f->setContentType(ContentType::Pin);
    EXPECT_EQ(f->text(), "22");
    f->setContentType(ContentType::Standard);
    f->setCharacterLimit(1);
    EXPECT_EQ(f->text(), "2");
}

// ---- layout ----

TEST_F(UiTest, RectSizeFollowsAnchorsUpToTheScreen) {
    // The outermost rectangle has no parent and takes the screen as its reference, so the screen
    // size must be set before the sizes are read.
    input::setScreen(1280, 720);
    ASSERT_TRUE(load(R"({ "objects": [ { "name": "Canvas", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ], "children": [
        { "name": "Bar", "components": [
          { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [-40, 80] } ], "children": [
          { "name": "Icon", "components": [ { "type": "RectTransform", "sizeDelta": [32, 32] } ] } ] } ] } ] })"));
    EXPECT_EQ(comp<RectTransform>("Canvas")->rectSize(), Vec2(1280, 720));
    // Size is the anchor span times the parent's size plus sizeDelta. Across, 1 * 1280 - 40 =
    // 1240; down, both anchors are at 1, so the span is 0 and the height is just 80.
    EXPECT_EQ(comp<RectTransform>("Canvas/Bar")->rectSize(), Vec2(1240, 80));
    // No anchors are given, and the result is sizeDelta alone, so the default anchors span nothing
    // and the bar's size does not matter.
    EXPECT_EQ(comp<RectTransform>("Canvas/Bar/Icon")->rectSize(), Vec2(32, 32));
}

}  // namespace
