// The widget tree as the desktop window shows it: where each widget lands,
// what draws on top, and what the player's mouse does to buttons, sliders,
// toggles and text fields. Dear ImGui runs without a window: frames are built
// with a made-up mouse and never rendered.
#include "app/core_services.h"
#include "app/desktop/ads_overlay.h"
#include "app/runner/autopilot.h"
#include "app/runner/runner.h"
#include "support/content_fixture.h"
#include "app/desktop/widget_drawer.h"
#include "app/desktop/widget_tree.h"
#include "platform/system/ads.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/physics/vehicle.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/ui/ui.h"

using desktop::CanvasRect;

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Keeps the record outside the scene: probe components go away when a scene is replaced or the
// engine is reset, while this list stays until someone clears it. The fixture clears it before a
// test, and tables that run several scenes in one test clear it again for each row.
std::vector<std::string>& hits() {
    static std::vector<std::string> h;
    return h;
}

// What the buttons of the fixture scenes call.
class DesktopProbe : public Component {
    ENG_COMPONENT(DesktopProbe)
public:
    // Gets its argument from the binding's "arg" field, so the order of entries in hits() is the
    // order in which the handlers ran.
    void Hit(std::string who) { hits().push_back(who); }
    // Takes the whole menu away and puts a new widget in, as a screen change does.
    void Swap() {
        // Records the call before touching the tree, so a test sees that the handler was reached
        // even if the changes below go wrong.
        hits().push_back("swap");
        // Switches off the panel that holds the button being clicked, so the tree changes while
        // the drawer is still dealing with that click.
        engine().find("Canvas/Panel")->setActive(false);
        SceneObject* fresh = engine().createObject("Fresh");
        fresh->setParent(engine().find("Canvas"));
        fresh->addComponent<RectTransform>();
        fresh->addComponent<Image>();
    }
    // The names given here are the ones the scene JSON uses in "op"; a renamed operation has to be
    // renamed in hit() and in the Swap binding of the rebuild test as well.
    static void bind(ClassBuilder<DesktopProbe>& b) { b.op("Hit", &DesktopProbe::Hit).op("Swap", &DesktopProbe::Swap); }
};
ENG_REGISTER(DesktopProbe)

void load(const std::string& json) {
    // The ASSERT lines leave only this function, not the test that called it. After a failed load
    // the test goes on with whatever scene the engine holds, so the first failure reported is the
    // one to read.
    std::string err;
    auto def = parseScene(json, "desktop_widgets.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
}

// A button binding that records `who`.
std::string hit(const std::string& who) {
    // Gives a JSON array with one binding, ready to stand after "onClick" or "onPointerDown". The
    // name is pasted in unescaped, so it must not hold quotes or backslashes.
    return R"([{ "target": "Probe", "component": "DesktopProbe", "op": "Hit", "arg": ")" + who + R"(" }])";
}

// A scene with a probe and one canvas holding `children` (JSON objects).
std::string canvasScene(const std::string& children, const std::string& canvasExtra = "") {
    // Both arguments are pasted into the JSON as they are: `children` is a comma-separated list
    // without a trailing comma, and `canvasExtra` has to begin with a comma because it follows the
    // RectTransform in the component list.
    return R"({ "scene": "Widgets", "objects": [
      { "name": "Probe", "components": [ { "type": "DesktopProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } )" + canvasExtra +
           R"( ], "children": [ )" + children + R"( ] } ] })";
}

// A widget object: its rectangle (centred by default) and extra components.
std::string widget(const std::string& name, const std::string& rect, const std::string& components,
                   const std::string& children = "") {
    // `rect` is a run of JSON fields placed after a comma inside the RectTransform, so it must not
    // be empty. Empty `components` or `children` drop their own comma or key, which keeps the
    // object valid JSON. Anchors that `rect` leaves out stay at their defaults, which centre the
    // widget on its parent.
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform", )" + rect + " }" +
           (components.empty() ? "" : ", " + components) + " ]" +
           (children.empty() ? "" : R"(, "children": [ )" + children + " ]") + " }";
}

// The tests write mouse positions as literal pixels, such as 640, 360 for the middle, so a
// different size here would move the widgets away from those points.
constexpr Vec2 kWindow{1280.f, 720.f};  // canvas units are 2/3 of a pixel here

// Dear ImGui with the game's fonts and a mouse the test moves.
class ImGuiHarness {
public:
    // Does the set-up that a window backend would otherwise do before the first frame: it makes
    // the context current, gives it a display size and gets the font atlas built.
    ImGuiHarness() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name Dear ImGui neither reads nor writes its settings file, so one run
        // cannot leave window state behind for the next.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWindow.x, kWindow.y);
        fonts.load();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels makes Dear ImGui build the font atlas, which NewFrame needs to
        // find ready. The pixels themselves are not used, since nothing is uploaded to a graphics
        // card.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    // The context goes in the destructor's body, and so before the `fonts` member is destroyed.
    ~ImGuiHarness() { ImGui::DestroyContext(context_); }

    template <class F>
    void frame(F&& body) {
        // A fixed step keeps the tests independent of the real clock, and Dear ImGui wants a time
        // above zero once the first frame is past.
        ImGui::GetIO().DeltaTime = 1.f / 60.f;
        ImGui::NewFrame();
        body();
        // Ends the frame and puts the draw lists together; it draws nothing by itself, so no
        // renderer is needed.
        ImGui::Render();
    }
    // Moves the mouse to a window point (pixels from the top-left) over two frames, so that hovering settles.
    template <class F>
    void hover(Vec2 at, F&& body) {
        // NewFrame looks for the window under the mouse among the windows that earlier frames
        // made, so the first frame here may only introduce a window and the second one finds it.
        // The position stays set for later frames, and so does a held button: called with the
        // button down, this is a drag.
        ImGui::GetIO().MousePos = ImVec2(at.x, at.y);
        frame(body);
        frame(body);
    }
    // A left click at a window point: hover, press, release.
    template <class F>
    void click(Vec2 at, F&& body) {
        // Runs `body` four times: twice to hover, once with the button down, once with it up.
        // Press and release need a frame of their own, because Dear ImGui sees the button's state
        // only when a frame starts, and a change made and undone between two frames would be lost.
        hover(at, body);
        ImGui::GetIO().MouseDown[0] = true;
        frame(body);
        ImGui::GetIO().MouseDown[0] = false;
        frame(body);
    }

    desktop::Fonts fonts;

private:
    ImGuiContext* context_ = nullptr;
};

// Members are built in the order they are declared and destroyed in reverse: `imgui` has to come
// before `drawer`, which takes its fonts, and the drawer then goes while the Dear ImGui context
// still exists.
class DesktopWidgetsTest : public ::testing::Test {
protected:
    // The engine, the input, the log memory and the hit list are shared by the whole process, so
    // what an earlier test left in them is dropped here.
    void SetUp() override {
        engine().reset();
        input::reset();
        log::clearMemory();
        hits().clear();
    }
    // DesktopAdsTest has no TearDown of its own, so the reset of the ads here is also what cleans
    // up after its tests.
    void TearDown() override {
        ads::reset();
        engine().reset();
    }

    ImGuiHarness imgui;
    desktop::WidgetDrawer drawer{imgui.fonts};
    // Built from the same size as the harness's display. If the two differed, widgets would be
    // placed for one window and the mouse moved in another.
    const desktop::CanvasScale scale{kWindow};
    // Has to run between NewFrame and Render, which is why tests pass it as the body of frame(),
    // hover() or click() and do not call it directly.
    void drawAll() { drawer.draw(scale); }
};


// ---- layout ----

TEST(DesktopLayout, CanvasKeepsTheReferenceResolutionInsideAnyWindow) {
    // The expected scale is the smaller of width / 1920 and height / 1080, and the canvas is the
    // window divided by that scale. For 1000 x 1000 the ratios are 0.521 and 0.926; the smaller
    // gives 1000 / 0.521 = 1920 units both ways, so the 1080 units of height fit with room to
    // spare.
    const struct {
        Vec2 window;
        float scale;
        Vec2 canvas;
    } cases[] = {
        {{1280.f, 720.f}, 2.f / 3.f, {1920.f, 1080.f}},
        {{1920.f, 1080.f}, 1.f, {1920.f, 1080.f}},
        {{2560.f, 1080.f}, 1.f, {2560.f, 1080.f}},           // wider: more room left and right
        {{1000.f, 1000.f}, 1000.f / 1920.f, {1920.f, 1920.f}},  // squarer: more room above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        const desktop::CanvasScale s(c.window);
        EXPECT_NEAR(s.scale, c.scale, 1e-5f);
        EXPECT_NEAR(s.canvasSize.x, c.canvas.x, 0.01f);
        EXPECT_NEAR(s.canvasSize.y, c.canvas.y, 0.01f);
    }
    const desktop::CanvasScale shut(Vec2(0.f));  // a minimised window reports no size
    // The canvas size comes from dividing by the scale, so a scale of zero would make it 0 / 0,
    // which is not a number and would spread to the place of all widgets.
    EXPECT_GT(shut.scale, 0.f);
    EXPECT_TRUE(std::isfinite(shut.canvasSize.x) && std::isfinite(shut.canvasSize.y));
}

TEST(DesktopLayout, RectangleFollowsAnchorsPivotPositionAndSizeDelta) {
    // The parent starts away from the origin, so a result that forgets to add the parent's corner
    // fails. The size is the anchors' share of the parent plus sizeDelta; the corner is the anchor
    // point plus the position less pivot times size. For the margin row: width 400 - 20 = 380,
    // left edge 100 + 200 - 190 = 110.
    const CanvasRect parent{{100.f, 50.f}, {400.f, 200.f}};
    const struct {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Vec2 min, size;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f}, {250.f, 100.f}, {100.f, 100.f}},
        {"centred and moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30.f, -40.f}, {100.f, 100.f}, {280.f, 60.f},
         {100.f, 100.f}},
        {"stretched", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}, {100.f, 50.f}, {400.f, 200.f}},
        {"stretched with a margin", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {-20.f, -10.f}, {110.f, 55.f},
         {380.f, 190.f}},
        {"bottom-left corner", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {10.f, 20.f}, {50.f, 30.f}, {110.f, 70.f},
         {50.f, 30.f}},
        {"top-right corner", {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-10.f, -20.f}, {50.f, 30.f}, {440.f, 200.f},
         {50.f, 30.f}},
        {"along the bottom edge", {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 120.f}, {700.f, 90.f}, {-50.f, 170.f},
         {700.f, 90.f}},
        {"stretched along the top", {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 80.f}, {100.f, 170.f},
         {400.f, 80.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These layout tests use no fixture, so the table clears the engine itself before a row
        // and once more after the last one.
        engine().reset();
        SceneObject* o = engine().createObject("Widget");
        RectTransform* rt = o->addComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.sizeDelta;
        // The parent's rectangle is handed in, so the object needs no canvas above it and the
        // arithmetic is tested alone.
        const CanvasRect r = desktop::placeRect(*rt, parent);
        EXPECT_NEAR(r.min.x, c.min.x, 1e-3f);
        EXPECT_NEAR(r.min.y, c.min.y, 1e-3f);
        EXPECT_NEAR(r.size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(r.size.y, c.size.y, 1e-3f);
    }
    engine().reset();
}

TEST(DesktopLayout, CanvasUnitsCountUpFromTheBottomAndPixelsDownFromTheTop) {
    const desktop::CanvasScale s(kWindow);
    // 108 canvas units are 72 pixels at a scale of 2/3, so a strip along the bottom runs from
    // pixel row 720 - 72 = 648 to 720. The canvas's lower edge becomes the larger pixel value.
    const desktop::ScreenRect bottomStrip = s.toScreen(CanvasRect{{0.f, 0.f}, {1920.f, 108.f}});
    EXPECT_NEAR(bottomStrip.min.x, 0.f, 1e-3f);
    EXPECT_NEAR(bottomStrip.min.y, 648.f, 1e-3f);
    EXPECT_NEAR(bottomStrip.max.x, 1280.f, 1e-3f);
    EXPECT_NEAR(bottomStrip.max.y, 720.f, 1e-3f);
}

// ---- the tree ----

TEST_F(DesktopWidgetsTest, WidgetsComeInDrawingOrderWithTheirPlacesAndFades) {
    // Front is listed before Back but has the higher sorting order, so the expected order can only
    // come out right if canvases are sorted and not taken as listed.
    load(R"({ "scene": "Order", "objects": [
      { "name": "Front", "components": [ { "type": "Canvas", "sortingOrder": 10 } ], "children": [
        { "name": "Dialog", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                               "pivot": [0, 0], "sizeDelta": [300, 150] } ] } ] },
      { "name": "Back", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Panel", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                              "sizeDelta": [0, 0] },
                                            { "type": "CanvasGroup", "alpha": 0.5 } ], "children": [
          { "name": "Row", "components": [ { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                              "pivot": [0.5, 1], "sizeDelta": [0, 100] },
                                            { "type": "CanvasGroup", "alpha": 0.5 } ], "children": [
            { "name": "Icon", "components": [ { "type": "RectTransform", "sizeDelta": [60, 60] } ] } ] },
          { "name": "Own", "components": [ { "type": "CanvasGroup", "alpha": 0.8, "ignoreParentGroups": true } ] },
          { "name": "Hidden", "active": false, "children": [ { "name": "UnderHidden" } ] },
          { "name": "Sub", "components": [ { "type": "Canvas", "enabled": false } ], "children": [
            { "name": "UnderDisabledCanvas" } ] } ] } ] },
      { "name": "Off", "components": [ { "type": "Canvas", "enabled": false } ], "children": [ { "name": "Gone" } ] }
    ] })");
    const std::vector<desktop::Widget> widgets = desktop::collectWidgets(scale);
    std::vector<std::string> names;
    for (const auto& w : widgets) names.push_back(w.object->name);
    // Parents come before their children, so a child draws over its parent. The canvas objects
    // themselves are not in the list, and an inactive object or disabled canvas takes its whole
    // subtree with it, as UnderHidden and UnderDisabledCanvas show.
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Row", "Icon", "Own", "Dialog"}))
        << "the higher sorting order draws last; hidden objects and disabled canvases draw nothing";

    // Returns a copy. An unknown name records a failure and gives an empty widget, so the
    // remaining checks still run instead of the test stopping on a bad access.
    auto find = [&](const char* name) {
        for (const auto& w : widgets) {
            if (w.object->name == name) return w;
        }
        ADD_FAILURE() << name;
        return desktop::Widget{};
    };
    EXPECT_FLOAT_EQ(find("Panel").alpha, 0.5f);
    // Icon has no group of its own: it gets Panel's 0.5 times Row's 0.5. Own sits under Panel too,
    // but ignoring the parent groups leaves it at 0.8 and not 0.4.
    EXPECT_FLOAT_EQ(find("Icon").alpha, 0.25f) << "groups multiply down the tree";
    EXPECT_FLOAT_EQ(find("Own").alpha, 0.8f) << "a group that ignores those above stands alone";
    // The row spans the top 100 units of the 1920 x 1080 canvas, the icon sits in its middle.
    const desktop::ScreenRect row = find("Row").rect;
    // The row is anchored to the top of the canvas, which is pixel row 0, and reaches down 100
    // units, or 66.7 pixels.
    EXPECT_NEAR(row.min.y, 0.f, 1e-3f);
    EXPECT_NEAR(row.max.y, 100.f * 2.f / 3.f, 1e-3f);
    const desktop::ScreenRect icon = find("Icon").rect;
    // With default anchors the icon is centred in the row and not in the window: its middle is 50
    // units, 33.3 pixels, below the top edge.
    EXPECT_NEAR((icon.min.x + icon.max.x) * 0.5f, 640.f, 1e-3f);
    EXPECT_NEAR((icon.min.y + icon.max.y) * 0.5f, 50.f * 2.f / 3.f, 1e-3f);
    EXPECT_NEAR(icon.size().x, 40.f, 1e-3f);
    // Pinned to the bottom-left corner of the window.
    const desktop::ScreenRect dialog = find("Dialog").rect;
    EXPECT_NEAR(dialog.min.x, 0.f, 1e-3f);
    // The bottom of the window is the largest y in pixels, so a widget pinned to the canvas's
    // lower edge has its max, not its min, at 720.
    EXPECT_NEAR(dialog.max.y, 720.f, 1e-3f);
    EXPECT_NEAR(dialog.size().x, 200.f, 1e-3f);
}

// ---- the pointer ----

TEST_F(DesktopWidgetsTest, TheWidgetOnTopTakesTheClick) {
    // 300 x 120 units in the middle are 200 x 80 pixels, x 540 to 740 and y 320 to 400. The point
    // 640, 360 is inside and 60, 60 is well outside.
    const std::string play = R"("sizeDelta": [300, 120])";
    const struct {
        const char* what;
        std::string scene;
        Vec2 at;
        std::vector<std::string> hits;
        // Whether the interface claims the pointer, which is a separate question from whether a
        // handler ran: a curtain or a locked button yields no hit and yet keeps the mouse from the
        // game.
        bool overUi;
    } cases[] = {
        {"a lone button", canvasScene(widget("Play", play, R"({ "type": "Button", "onClick": )" + hit("play") + "}")),
         {640.f, 360.f}, {"play"}, true},
        {"empty space belongs to the game",
         canvasScene(widget("Play", play, R"({ "type": "Button", "onClick": )" + hit("play") + "}")),
         {60.f, 60.f}, {}, false},
        {"the later of two overlapping buttons",
         canvasScene(widget("Under", play, R"({ "type": "Button", "onClick": )" + hit("under") + "}") + "," +
                     widget("Over", play, R"({ "type": "Button", "onClick": )" + hit("over") + "}")),
         {640.f, 360.f}, {"over"}, true},
        {"a picture over a button blocks it",
         canvasScene(widget("Play", play, R"({ "type": "Button", "onClick": )" + hit("play") + "}") + "," +
                     widget("Curtain", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                            R"({ "type": "Image", "color": [0, 0, 0, 0.5] })")),
         {640.f, 360.f}, {}, true},
        {"a button's own label passes the click to it",
         canvasScene(widget("Play", play, R"({ "type": "Button", "onClick": )" + hit("play") + "}",
                            widget("Label", R"("sizeDelta": [200, 60])", R"({ "type": "Text", "text": "Play" })"))),
         {640.f, 360.f}, {"play"}, true},
        {"a button that cannot be pressed still covers the one below",
         canvasScene(widget("Under", play, R"({ "type": "Button", "onClick": )" + hit("under") + "}") + "," +
                     widget("Locked", play,
                            R"({ "type": "Button", "interactable": false, "onClick": )" + hit("locked") + "}")),
         {640.f, 360.f}, {}, true},
        {"a group that lets clicks through",
         canvasScene(widget("Play", play, R"({ "type": "Button", "onClick": )" + hit("play") + "}") + "," +
                     widget("Glass", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                            R"({ "type": "Image" }, { "type": "CanvasGroup", "blocksRaycasts": false })")),
         {640.f, 360.f}, {"play"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp ran once for the whole table, so without this a row would also see the hits of the
        // rows before it.
        hits().clear();
        load(c.scene);
        imgui.click(c.at, [&] { drawAll(); });
        EXPECT_EQ(hits(), c.hits);
        // Asks about the pointer after two more frames with the button up, so the answer is about
        // resting over the widget and not about the click just made.
        imgui.hover(c.at, [&] { drawAll(); });
        EXPECT_EQ(drawer.pointerOverUi(), c.overUi);
    }
}

TEST_F(DesktopWidgetsTest, AHornSoundsFromTheMousePressUntilItsReleaseWhereverThatIs) {
    // Button and PointerTrigger sit on the same object, so a release over it both ends the hold
    // and completes a click. The table expects "up" before "click" in that case.
    const std::string horn = R"({ "type": "Image" }, { "type": "Button", "onClick": )" + hit("click") +
                             R"( }, { "type": "PointerTrigger", "onPointerDown": )" + hit("down") +
                             R"(, "onPointerUp": )" + hit("up") + " }";
    const struct {
        const char* what;
        bool locked;
        Vec2 releaseAt;
        std::vector<std::string> hits;
    } cases[] = {
        {"released on it", false, {640.f, 360.f}, {"down", "up", "click"}},
        {"slid off and released elsewhere", false, {60.f, 60.f}, {"down", "up"}},
        {"locked", true, {640.f, 360.f}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hits().clear();
        load(canvasScene(widget("Horn", R"("sizeDelta": [300, 120])", horn)));
        // Only the Button is locked; the trigger has no switch of its own here, yet the locked row
        // expects silence from it too.
        engine().find("Canvas")->find("Horn")->getComponent<Button>()->interactable = !c.locked;
        imgui.hover({640.f, 360.f}, [&] { drawAll(); });
        ImGui::GetIO().MouseDown[0] = true;
        // Three frames with the button down must still give a single "down": the press is reported
        // when it happens, not again while it lasts.
        for (int i = 0; i < 3; ++i) imgui.frame([&] { drawAll(); });
        EXPECT_EQ(hits(), c.locked ? std::vector<std::string>{} : std::vector<std::string>{"down"})
            << "held down, it sounds from the press on";
        if (!c.locked) {
            EXPECT_TRUE(drawer.pointerOverUi()) << "the held mouse is the interface's";
        }
        // The button is still down during this move, so for the second row it is a slide off the
        // horn. The release then happens at 60, 60, and the horn must hear it there, or it would
        // go on sounding.
        imgui.hover(c.releaseAt, [&] { drawAll(); });
        ImGui::GetIO().MouseDown[0] = false;
        imgui.frame([&] { drawAll(); });
        imgui.frame([&] { drawAll(); });
        EXPECT_EQ(hits(), c.hits);
    }
}

// The mouse is a finger on the pedals and steering arrows: held down on one, it holds it for as long as it stays
// down there, and lets go as a lifted finger does.
TEST_F(DesktopWidgetsTest, APedalIsHeldForAsLongAsTheMouseHoldsIt) {
    // One row for each way a hold can end. `end` gets the harness and the drawing function because
    // most endings need a frame before the drawer can notice them.
    const struct {
        const char* what;
        std::function<void(ImGuiHarness&, const std::function<void()>&)> end;
    } cases[] = {
        {"mouse button up",
         [](ImGuiHarness& g, const std::function<void()>& draw) {
             // The new button state is only seen when the next frame starts, hence the frame that
             // follows.
             ImGui::GetIO().MouseDown[0] = false;
             g.frame(draw);
         }},
        {"pointer slid off",
         [](ImGuiHarness& g, const std::function<void()>& draw) {
             // Moves away with the button still held, so it is the position alone that has to free
             // the pedal.
             g.hover({60.f, 60.f}, draw);
         }},
        {"window lost the focus", [](ImGuiHarness&, const std::function<void()>&) {}},
        {"pedal hidden",
         [](ImGuiHarness& g, const std::function<void()>& draw) {
             // The object is made inactive, not destroyed, so the test's pointer to its control
             // stays good. The pedal is no longer drawn in the next frame, and the drawer has to
             // free it all the same.
             engine().find("Canvas/Gas")->setActive(false);
             g.frame(draw);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(canvasScene(widget("Gas", R"("sizeDelta": [300, 300])",
                                R"({ "type": "Image" }, { "type": "DrivingControl", "role": "throttle" })")));
        // Fetched again for each row, because the load above has replaced the scene that the
        // previous pointer belonged to.
        DrivingControl* gas = engine().find("Canvas/Gas")->getComponent<DrivingControl>();
        const std::function<void()> draw = [&] { drawAll(); };
        imgui.hover({640.f, 360.f}, draw);
        EXPECT_FALSE(gas->pressed) << "hovering is not pressing";
        ImGui::GetIO().MouseDown[0] = true;
        // Half a second at 60 frames a second. The ASSERT stops at the first frame in which the
        // pedal comes up, so the message names the moment the hold was lost.
        for (int i = 0; i < 30; ++i) {
            imgui.frame(draw);
            ASSERT_TRUE(gas->pressed) << "frame " << i << " of holding it";
        }
        EXPECT_TRUE(drawer.pointerOverUi()) << "the held mouse is the interface's, not the game's";
        // Done here because the rows' functions are not given the drawer. This row draws no frame
        // before the check below, so letGo() itself has to clear the pressed state.
        if (std::string(c.what) == "window lost the focus") drawer.letGo();
        c.end(imgui, draw);
        EXPECT_FALSE(gas->pressed);
        // In three of the rows the button is still down at this point. The frame lets Dear ImGui
        // see the release, so the next row begins by hovering and not by dragging.
        ImGui::GetIO().MouseDown[0] = false;
        imgui.frame(draw);
    }
}

TEST_F(DesktopWidgetsTest, HigherCanvasTakesTheClickWhereverItIsListed) {
    // Both buttons fill the same place and the popup is listed first. Within one canvas the later
    // widget would win; here the sorting order of 100 has to outweigh the listing. The scene is
    // written out because canvasScene() makes only one canvas.
    load(R"({ "scene": "Two", "objects": [
      { "name": "Probe", "components": [ { "type": "DesktopProbe" } ] },
      { "name": "Popup", "components": [ { "type": "Canvas", "sortingOrder": 100 } ], "children": [ )" +
         widget("Ok", R"("sizeDelta": [300, 120])", R"({ "type": "Button", "onClick": )" + hit("popup") + "}") + R"( ] },
      { "name": "Menu", "components": [ { "type": "Canvas" } ], "children": [ )" +
         widget("Play", R"("sizeDelta": [300, 120])", R"({ "type": "Button", "onClick": )" + hit("menu") + "}") +
         R"( ] } ] })");
    imgui.click({640.f, 360.f}, [&] { drawAll(); });
    EXPECT_EQ(hits(), (std::vector<std::string>{"popup"}));
}

TEST_F(DesktopWidgetsTest, ClickHandlersMayRebuildTheScreen) {
    // After is a second child of the panel and comes later than Next in drawing order, so when
    // Swap hides the panel there is still a widget behind the clicked one that has just become
    // inactive.
    load(canvasScene(widget("Panel", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])", "",
                            widget("Next", R"("sizeDelta": [300, 120])",
                                   R"({ "type": "Button", "onClick": [{ "target": "Probe", "component": "DesktopProbe", "op": "Swap" }] })") +
                                "," + widget("After", R"("anchoredPosition": [0, 300], "sizeDelta": [100, 100])",
                                             R"({ "type": "Image" })"))));
    imgui.click({640.f, 360.f}, [&] { drawAll(); });
    // Exactly one entry: the click runs its handler once, although the frame that handles it
    // changes the tree.
    EXPECT_EQ(hits(), (std::vector<std::string>{"swap"}));
    imgui.frame([&] { drawAll(); });
    std::vector<std::string> names;
    // Collects from the scene as it is now. Panel and its children are gone because the panel is
    // inactive, and the new object is found under the same canvas.
    for (const auto& w : desktop::collectWidgets(scale)) names.push_back(w.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Fresh"}));
}

// ---- controls ----

TEST_F(DesktopWidgetsTest, SliderFollowsTheMouseOnlyWhenItCanBeMoved) {
    // 900 units wide at the middle: 600 pixels from x 340 to 940.
    load(canvasScene(widget("Volume", R"("anchoredPosition": [0, 200], "sizeDelta": [900, 60])",
                            R"({ "type": "Slider", "minValue": 0, "maxValue": 100, "value": 10 })") +
                     "," +
                     widget("Loading", R"("anchoredPosition": [0, -200], "sizeDelta": [900, 60])",
                            R"({ "type": "Slider", "interactable": false, "minValue": 0, "maxValue": 100, "value": 10 })")));
    Slider* volume = engine().find("Canvas/Volume")->getComponent<Slider>();
    Slider* loading = engine().find("Canvas/Loading")->getComponent<Slider>();
    // One list serves both sliders: the volume's values go in as they are and the loading bar's
    // negated, so the sign tells which one spoke.
    std::vector<float> heard;
    volume->onValueChanged.addListener([&](float v) { heard.push_back(v); });
    loading->onValueChanged.addListener([&](float v) { heard.push_back(-v); });

    // The volume sits 200 units above the middle; pixels count downwards, so that is 360 - 133.3 =
    // 226.7. The loading bar is the same distance below.
    const float y = 360.f - 200.f * 2.f / 3.f;
    // Three quarters along the 600 pixels is x 790, which stands for about 75 on a range of 0 to
    // 100.
    imgui.click({340.f + 600.f * 0.75f, y}, [&] { drawAll(); });
    EXPECT_NEAR(volume->value(), 75.f, 4.f);
    ASSERT_FALSE(heard.empty());
    // The last value told to listeners has to be the one stored, so that a listener which saves it
    // does not lag behind what the slider shows.
    EXPECT_FLOAT_EQ(heard.back(), volume->value());

    imgui.click({340.f + 600.f * 0.75f, 360.f + 200.f * 2.f / 3.f}, [&] { drawAll(); });
    EXPECT_FLOAT_EQ(loading->value(), 10.f) << "a loading bar is shown, never moved by the player";
    // Fails as soon as the loading bar has notified anyone, since its values were stored negated.
    for (float v : heard) EXPECT_GT(v, 0.f);
}

TEST_F(DesktopWidgetsTest, ToggleFlipsOnClickUnlessLocked) {
    load(canvasScene(widget("Sound", R"("anchoredPosition": [0, 200], "sizeDelta": [400, 60])",
                            R"({ "type": "Toggle" }, { "type": "Text", "text": "Sound" })") +
                     "," +
                     widget("Locked", R"("anchoredPosition": [0, -200], "sizeDelta": [400, 60])",
                            R"({ "type": "Toggle", "interactable": false })")));
    Toggle* sound = engine().find("Canvas/Sound")->getComponent<Toggle>();
    Toggle* locked = engine().find("Canvas/Locked")->getComponent<Toggle>();
    // The box sits at the left end of the row: 400 units from x 506.7.
    const float left = 640.f - 200.f * 2.f / 3.f + 10.f;
    imgui.click({left, 360.f - 200.f * 2.f / 3.f}, [&] { drawAll(); });
    EXPECT_TRUE(sound->isOn());
    imgui.click({left, 360.f - 200.f * 2.f / 3.f}, [&] { drawAll(); });
    EXPECT_FALSE(sound->isOn());
    // The same click that flipped the first toggle lands on the locked one, which has to stay in
    // its starting state, off.
    imgui.click({left, 360.f + 200.f * 2.f / 3.f}, [&] { drawAll(); });
    EXPECT_FALSE(locked->isOn());
}

TEST_F(DesktopWidgetsTest, TextFieldSubmitsWhatWasTypedWhenEditingEnds) {
    load(canvasScene(widget("Name", R"("sizeDelta": [600, 90])", R"({ "type": "InputField" })")));
    InputField* name = engine().find("Canvas/Name")->getComponent<InputField>();
    // Five characters of "Driver Ada" are "Drive", so the result shows whether the limit held for
    // text that came through the window.
    name->setCharacterLimit(5);
    std::vector<std::string> ended;
    name->onEndEdit.addListener([&](std::string t) { ended.push_back(t); });

    imgui.click({640.f, 360.f}, [&] { drawAll(); });
    // The characters wait in Dear ImGui's input queue until the next frame reads them, so they go
    // in before the frame and after the click that gave the field the focus.
    ImGui::GetIO().AddInputCharactersUTF8("Driver Ada");
    imgui.frame([&] { drawAll(); });
    EXPECT_TRUE(ended.empty()) << "nothing is submitted while the player types";
    // While the edit lasts the typed text lives outside the component; the field's own text
    // changes only when the edit ends.
    EXPECT_EQ(name->text(), "");
    imgui.click({60.f, 60.f}, [&] { drawAll(); });  // clicking elsewhere ends the edit
    EXPECT_EQ(ended, (std::vector<std::string>{"Drive"})) << "the field's own limit applies";
    EXPECT_EQ(name->text(), "Drive");
}

// Typing a name and then clicking the next field keeps the name: the click that ends one edit starts the other
// in the same frame.
TEST_F(DesktopWidgetsTest, WhatWasTypedStaysWhenTheNextFieldIsClicked) {
    load(canvasScene(
        widget("Name", R"("anchoredPosition": [0, 150], "sizeDelta": [600, 90])", R"({ "type": "InputField" })") + "," +
        widget("Age", R"("anchoredPosition": [0, -150], "sizeDelta": [600, 90])", R"({ "type": "InputField" })")));
    InputField* name = engine().find("Canvas/Name")->getComponent<InputField>();
    InputField* age = engine().find("Canvas/Age")->getComponent<InputField>();
    // A starting text makes the outcome tell more: "OldAda" means typing continued the old name,
    // while "Ada" or "Old" would mean that one of the two was lost.
    name->setTextWithoutNotify("Old");
    const auto draw = [&] { drawAll(); };
    imgui.click({640.f, 260.f}, draw);  // the name field: 150 canvas units above the middle
    ImGui::GetIO().AddInputCharactersUTF8("Ada");
    imgui.frame(draw);
    // Goes straight from one field to the other with no click on empty space between, so the first
    // field's text has to be stored although another field takes over the focus.
    imgui.click({640.f, 460.f}, draw);  // the age field
    EXPECT_EQ(name->text(), "OldAda") << "the typed name is kept when the age field takes the click";
    ImGui::GetIO().AddInputCharactersUTF8("42");
    imgui.frame(draw);
    // Checked again once the age has been typed, to show that the characters for the second field
    // do not reach the first.
    EXPECT_EQ(name->text(), "OldAda");
    imgui.click({60.f, 60.f}, draw);
    EXPECT_EQ(age->text(), "42");
    EXPECT_EQ(name->text(), "OldAda");
}

// ---- ads ----

class DesktopAdsTest : public DesktopWidgetsTest {
protected:
    // The base class goes first, so the ads start from nothing on an engine that is already clean.
    void SetUp() override {
        DesktopWidgetsTest::SetUp();
        ads::reset();
    }
    // Loads and shows a rewarded ad at t = 1 s; returns it (the caller keeps it alive).
    std::shared_ptr<ads::RewardedAd> showRewarded(bool& rewarded) {
        std::shared_ptr<ads::RewardedAd> ad;
        // The ad arrives through the callback, which has run by the time pump() returns. pump()
        // takes the time in absolute seconds, so the tests set the clock themselves and need no
        // waiting.
        ads::RewardedAd::load("unit-r", {}, [&](std::shared_ptr<ads::RewardedAd> a, auto) { ad = std::move(a); });
        ads::pump(1.0);
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // nothing; the null check below does the protecting instead.
        EXPECT_TRUE(ad);
        // The reward callback keeps a reference to the caller's flag, so that variable has to
        // outlive the ad.
        if (ad) ad->show([&](const ads::Reward&) { rewarded = true; });
        // A second pump at the same second puts the ad on the screen without using up any of its
        // countdown.
        ads::pump(1.0);
        return ad;
    }
    desktop::AdsOverlay overlay{imgui.fonts};
    void drawAds() { overlay.draw(kWindow); }
};

TEST_F(DesktopAdsTest, RewardedAdCountsDownToItsReward) {
    bool rewarded = false;
    auto ad = showRewarded(rewarded);
    ASSERT_TRUE(overlay.fullScreen());
    std::string text = overlay.adText();
    EXPECT_NE(text.find("Test ad"), std::string::npos) << text;
    EXPECT_NE(text.find("rewarded"), std::string::npos) << text;
    EXPECT_NE(text.find("unit-r"), std::string::npos) << text;
    EXPECT_NE(text.find("Reward in 2 s"), std::string::npos) << text;  // earned 0.25 s before the 2 s end
    // The ad went up at 1 s and its reward is due 1.75 s later, at 2.75 s. At 1 s the rest, 1.75,
    // is shown rounded up as 2; at 2 s the rest is 0.75, shown as 1; at 2.8 s the reward is in,
    // and by 3.5 s the ad has passed its end at 3 s.
    ads::pump(2.0);
    EXPECT_NE(overlay.adText().find("Reward in 1 s"), std::string::npos) << overlay.adText();
    ads::pump(2.8);
    EXPECT_TRUE(rewarded);
    EXPECT_NE(overlay.adText().find("Reward earned"), std::string::npos) << overlay.adText();
    ads::pump(3.5);
    EXPECT_FALSE(overlay.fullScreen());
    EXPECT_EQ(overlay.adText(), "");
}

TEST_F(DesktopAdsTest, CloseButtonEndsTheAdBeforeItsReward) {
    bool rewarded = false;
    auto ad = showRewarded(rewarded);
    imgui.click({1200.f, 45.f}, [&] { drawAds(); });
    // Still true although the ad has just closed: the click that closes it belongs to the overlay
    // and not to the game below.
    EXPECT_TRUE(overlay.pointerOver());
    EXPECT_FALSE(overlay.fullScreen());
    // Well past 2.75 s, when the reward would have come had the ad stayed up.
    ads::pump(5.0);
    EXPECT_FALSE(rewarded) << "closed before the countdown ended";
    EXPECT_EQ(ads::countCalls(ads::AdKind::Rewarded, ads::Call::Closed), 1);
}

// A full-screen ad has the input while it is up: Escape closes it and nothing else, keys and clicks reach nothing
// under it, and releases pass so that what was held before is let go.
TEST_F(DesktopAdsTest, AFullScreenAdTakesTheInputWhileItIsUp) {
    // Starts from a zeroed event and fills in only the type and the key.
    const auto key = [](Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    };
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(overlay.takes(key(SDL_KEYDOWN, SDLK_ESCAPE))) << "no ad: Escape is the game's back key";
    EXPECT_FALSE(overlay.takes(click));

    bool rewarded = false;
    auto ad = showRewarded(rewarded);
    ASSERT_TRUE(overlay.fullScreen());
    // A true result means that the overlay has used the event up and the game should not get it.
    EXPECT_TRUE(overlay.takes(click));
    EXPECT_TRUE(overlay.takes(key(SDL_KEYDOWN, SDLK_f)));
    EXPECT_TRUE(overlay.fullScreen()) << "a key other than Escape leaves the ad up";
    // Were a release swallowed, a key pressed before the ad came up would stay held in the game
    // after it closes.
    EXPECT_FALSE(overlay.takes(key(SDL_KEYUP, SDLK_UP))) << "a key let go comes up for the game";
    EXPECT_TRUE(overlay.takes(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    // Closed by takes() itself, with no frame drawn in between. The closing is counted after the
    // pump that follows.
    EXPECT_FALSE(overlay.fullScreen()) << "Escape closes the ad";
    ads::pump(1.5);
    EXPECT_EQ(ads::countCalls(ads::AdKind::Rewarded, ads::Call::Closed), 1);
    EXPECT_FALSE(overlay.takes(key(SDL_KEYDOWN, SDLK_ESCAPE))) << "the next Escape is the game's again";
}

// The chase's revive offer as a player answers it with the mouse, on the shipped scene: Continue shows a rewarded
// ad, and its reward revives the bus into the same run; the next death of that run goes to the game over.
class DesktopChaseReviveTest : public test::ContentFixture {
protected:
    DesktopChaseReviveTest() : ContentFixture("desktop-revive") {}
    void SetUp() override {
        // The ads are cleared before the content fixture sets itself up, and the core services are
        // installed after it.
        ads::reset();
        ContentFixture::SetUp();
        eng::installCoreServices();
    }
    void TearDown() override {
        // The autopilot is one object for the whole process, so if a script left it on it would go
        // on into the tests that follow.
        runner::Autopilot::get().setEnabled(false);
        ContentFixture::TearDown();
        ads::reset();
    }
    // Makes a new runner for each script, but the game itself lives in the engine, so a second
    // script carries on where the first one stopped. Returns 0 on success, and what the scripts
    // print gathers in `out` for the failure messages.
    int run(const std::string& script) {
        runner::Runner r(out);
        return r.run(script, "revive.txt");
    }
    std::ostringstream out;
    ImGuiHarness imgui;
    desktop::WidgetDrawer drawer{imgui.fonts};
};

TEST_F(DesktopChaseReviveTest, ContinueShowsARewardedAdAndItsRewardRevivesTheRun) {
    // Plays up to the first death: the seed is set before the start, the chase is entered from its
    // menu, and the script waits at most 60 seconds for the run to end and then expects the revive
    // offer.
    ASSERT_EQ(run(R"(seed 11
start
frames 30
static Modename "BusVsCops"
load BusVsCops
frames 1
press MainMenuCanvas/Play
until field @GameManager_CarvsCops._isPlaying == false within 60
expect field @MenuManager._currentMenu == "ReviveMenu"
)"),
              0)
        << out.str();
    const desktop::CanvasScale scale(kWindow);
    Vec2 at;
    // The point to click is worked out from the widgets as laid out in this window, so the test
    // holds no pixel position that a change to the shipped scene would spoil.
    ASSERT_TRUE(
        eng::ui::touchPoint(desktop::collectWidgets(scale), *engine().find("ReviveCanvas/Continue"), scale, at));
    // A mouse click through the drawer, not the script's `press`, so the path a player takes is
    // the one tested.
    imgui.click(at, [&] { drawer.draw(scale); });
    ASSERT_EQ(run("wait 0.5\n"), 0) << out.str();
    EXPECT_TRUE(ads::showing().has_value()) << "Continue shows an ad";
    // The check before this does not stop the test, and reading an empty optional would be
    // undefined, so the value is tested again before it is used.
    if (ads::showing()) {
        EXPECT_EQ(ads::showing()->kind, ads::AdKind::Rewarded);
    }
    // No input is needed from here: the ad runs to its reward, the same run goes on, and its next
    // death has to lead to "Gameover" and not to a second offer.
    EXPECT_EQ(run(R"(until field @GameManager_CarvsCops._isPlaying == true within 20
expect field @MenuManager._currentMenu == "Gameplay"
expect active Buses/Bus0
until field @GameManager_CarvsCops._isPlaying == false within 60
expect field @MenuManager._currentMenu == "Gameover"
)"),
              0)
        << out.str();
}

TEST_F(DesktopAdsTest, InterstitialNamesItselfWithoutAReward) {
    std::shared_ptr<ads::InterstitialAd> ad;
    ads::InterstitialAd::load("unit-i", {}, [&](std::shared_ptr<ads::InterstitialAd> a, auto) { ad = std::move(a); });
    // The first pump delivers the loaded ad, the one after show() puts it on the screen.
    ads::pump(1.0);
    ASSERT_TRUE(ad);
    ad->show();
    ads::pump(1.0);
    const std::string text = overlay.adText();
    EXPECT_NE(text.find("interstitial, ad unit unit-i"), std::string::npos) << text;
    // The search is case-sensitive and covers the whole text, so neither a countdown nor the line
    // about an earned reward may appear for this kind of ad.
    EXPECT_EQ(text.find("Reward"), std::string::npos) << text;
}

TEST_F(DesktopAdsTest, VisibleBannerCoversItsSlot) {
    auto banner = ads::BannerView::create("unit-b", ads::AdSize::banner(), ads::AdPosition::Top);
    // The banner becomes visible once its load has been pumped; the test makes no separate call to
    // show it.
    banner->loadAd({});
    ads::pump(1.0);
    ASSERT_TRUE(banner->isVisible());
    // 320 x 50 points centred on the top edge: x 480..800, y 0..50.
    imgui.hover({640.f, 25.f}, [&] { drawAds(); });
    EXPECT_TRUE(overlay.pointerOver());
    imgui.hover({640.f, 300.f}, [&] { drawAds(); });
    EXPECT_FALSE(overlay.pointerOver());
    // Takes effect without another pump: the next frames drawn no longer claim the slot, though
    // the banner object still exists.
    banner->hide();
    imgui.hover({640.f, 25.f}, [&] { drawAds(); });
    EXPECT_FALSE(overlay.pointerOver()) << "a hidden banner leaves its slot to the game";
}

}  // namespace
