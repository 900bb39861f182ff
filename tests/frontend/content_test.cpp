// The shipped splash and menu scenes: what the components rely on the scene for.
#include "app/runner/app.h"
#include "frontend/menu_manager_handler.h"
#include "frontend/splash_loading.h"
#include "frontend/splash_scene.h"
#include "frontend/weather_mark.h"
#include "state/handover.h"
#include "frontend_fixture.h"

#include <functional>
#include <map>
#include <set>

namespace {

using eng::SceneObject;

// Loads the shipped Splash and MainMenu scenes from the content folder and checks that they are
// wired the way the components expect. A test loads a scene, finds its main component by type,
// then reads that component's fields or walks the object tree for button bindings. Most checks
// read the scene as loaded; the weather test also runs frames and calls an operation, since the
// marks change at run time. The content folder has to be set before a load, which the fixture does
// after the base set-up.
class ShippedScenes : public test::FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        eng::paths::setContentDir(BUSGAME_CONTENT_DIR);
    }

    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper.
    // The calling test goes on, so it still needs its own null check on what it looks up after
    // loading.
    void load(const std::string& name) {
        ASSERT_TRUE(eng::engine().loadSceneNow(name)) << eng::engine().lastLoadError();
    }

    // Every object of the scene, active or not.
    std::vector<SceneObject*> allObjects() {
        std::vector<SceneObject*> out;
        // The lambda calls itself through the named std::function it captures by reference, so the
        // variable must exist before the body runs. A parent is added before its children, depth
        // first.
        std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
            out.push_back(o);
            for (SceneObject* c : o->children()) walk(c);
        };
        for (SceneObject* r : eng::engine().sceneRoots()) walk(r);
        return out;
    }

    // The fixed arguments of every button binding to a MenuManagerHandler operation.
    std::multiset<std::string> menuArguments(const std::string& op) {
        // A multiset keeps duplicates, so a second button that passes the same argument makes the
        // comparison fail, where a set would hide it.
        std::multiset<std::string> args;
        for (SceneObject* o : allObjects()) {
            auto* b = o->getComponent<eng::Button>();
            if (!b) continue;
            for (const auto& binding : b->onClick.bindings) {
                if (binding.component == "MenuManagerHandler" && binding.op == op) args.insert(binding.arg.asString());
            }
        }
        return args;
    }

    static bool webAddress(const std::string& url) {
        // rfind with position 0 can match only at the very start, so an address with the scheme
        // further in is refused, and so is an empty string.
        return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    }
};

TEST_F(ShippedScenes, SplashLoadsTheMenuBehindAFillingBar) {
    load("Splash");
    auto* splash = eng::engine().findObjectOfType<SplashScene>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->loadWithRoutine) << "the player should see the bar fill";
    EXPECT_GT(splash->loadingTime, 0.f);
    EXPECT_TRUE(webAddress(splash->privacyPolicyUrl)) << splash->privacyPolicyUrl;
    // Stops the test here if a reference is unset, because the lines below dereference them.
    ASSERT_TRUE(splash->fillImage && splash->LoadingPercentage && splash->PrivacyPanel && splash->LoadingPanel);
    // The bar must span 0 to 100 for a percentage to fill it from end to end: 50 then stands at
    // the middle.
    EXPECT_EQ(splash->fillImage->minValue(), 0.f);
    EXPECT_EQ(splash->fillImage->maxValue(), 100.f);
    // Being inside the panel, the percentage text is hidden and shown together with it.
    EXPECT_TRUE(splash->LoadingPercentage->object().isDescendantOf(&*splash->LoadingPanel));
    std::string err;
    ASSERT_TRUE(app::readBuildList(err)) << err;
    // Guards the two index reads below; a shorter list would be read past its end.
    ASSERT_GE(eng::engine().buildList().size(), 2u);
    EXPECT_EQ(eng::engine().buildList()[0], "Splash");
    EXPECT_EQ(eng::engine().buildList()[1], "MainMenu") << "the splash loads the next build index";

    // Records that at least one SplashLoading was found; without it the loop would pass on a scene
    // that has none.
    bool picture = false;
    for (SceneObject* o : allObjects()) {
        if (auto* l = o->getComponent<SplashLoading>()) {
            picture = true;
            EXPECT_FALSE(l->renders.empty());
            EXPECT_TRUE(l->sourceImg);
        }
    }
    EXPECT_TRUE(picture);
}

TEST_F(ShippedScenes, MenuGridsHaveTenButtonsPickingTheirOwnLevel) {
    load("MainMenu");
    auto* menu = eng::engine().findObjectOfType<MenuManagerHandler>();
    ASSERT_NE(menu, nullptr);
    // The table holds references to the menu's own vectors, so the scene must stay loaded while it
    // is used. The children number is a minimum, not an exact count.
    const struct {
        const char* name;
        const std::vector<eng::ObjRef>& buttons;
        int children;
    } grids[] = {{"CityLevels", menu->CityLevels, 7}, {"OffroadLevels", menu->OffroadLevels, 7},
                 {"ParkingLevels", menu->ParkingLevels, 3}};
    // Shared by the three grids, so a button listed in two different grids fails as well as one
    // listed twice in the same grid.
    std::set<const SceneObject*> seen;
    for (const auto& g : grids) {
        ASSERT_EQ(g.buttons.size(), 10u) << g.name;
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(std::string(g.name) + "[" + std::to_string(k) + "]");
            SceneObject* b = g.buttons[static_cast<size_t>(k)].get();
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(seen.insert(b).second) << "a button in two places";
            EXPECT_GE(b->childCount(), g.children);
            auto* button = b->getComponent<eng::Button>();
            ASSERT_NE(button, nullptr);
            // Counts the SelectLevel bindings so that a button with none, or with two, fails. The
            // argument is the button's zero-based place in its own grid: the third button of each
            // grid must pass 2, not a number that runs on across grids.
            int picks = 0;
            for (const auto& binding : button->onClick.bindings) {
                if (binding.op != "SelectLevel") continue;
                ++picks;
                EXPECT_EQ(binding.arg.asNumber(), k);
            }
            EXPECT_EQ(picks, 1);
        }
    }
}

TEST_F(ShippedScenes, MenuButtonsPassTheNamesTheGameCompares) {
    load("MainMenu");
    // The comparison ignores the order of buttons in the scene but not letter case: "Snow" has a
    // capital while the other weathers do not.
    EXPECT_EQ(menuArguments("SelectMode"),
              (std::multiset<std::string>{"CityMode", "OffroadMode", "ParkingMode", "LotParkingMode", "BusVsCops"}));
    EXPECT_EQ(menuArguments("SelectWeather"), (std::multiset<std::string>{"sunny", "raining", "sunset", "Snow"}));

    auto* menu = eng::engine().findObjectOfType<MenuManagerHandler>();
    ASSERT_NE(menu, nullptr);
    // Goes over pointers to the strings, which avoids copying them and lets a failure print the
    // address at fault.
    for (const std::string* url : {&menu->privacyPolicyUrl, &menu->moreGamesUrl, &menu->rateUsUrl, &menu->truckPromotionUrl}) {
        EXPECT_TRUE(webAddress(*url)) << *url;
    }
    EXPECT_GE(menu->Cash.size(), 1u);
    for (const auto& label : menu->Cash) EXPECT_TRUE(label);
    for (const eng::ObjRef* r : {&menu->MainMenuPanel, &menu->BusSelectionpanel, &menu->LevelSelectionCity,
                                 &menu->LoadingPanel, &menu->adNotAvailable, &menu->AdLoading, &menu->FirstADLoading,
                                 &menu->CameraMain, &menu->campos2, &menu->busMainMenu, &menu->envMainMenu}) {
        EXPECT_TRUE(*r);
    }
}

// What the menu's grid tells a player: the weather picked shows as picked (also when the menu comes back with it),
// the mode that leads to the slalom says so, and the off-road grid shows off-road pictures, not the city's.
TEST_F(ShippedScenes, MenuGridShowsWhatWasPickedAndWhereEachButtonLeads) {
    // Set before the load, as it would be when the player returns from a level, so the menu has to
    // pick it up by itself.
    handover::weathername = "Snow";
    load("MainMenu");
    // The weather marks are read after the level panel is switched on and one frame has run, which
    // gives the components on it a chance to update.
    eng::engine().find("Canvas")->find("LevelSelectionCity")->setActive(true);
    eng::engine().frame(0.02f);
    // Looks a button up by object name, which differs from the argument passed to the menu:
    // SelectWeather("raining") marks the object named "Rain". Child 0 is the mark. A missing
    // button is reported as a failure, since the false returned would satisfy an EXPECT_FALSE.
    const auto marked = [&](const char* weather) {
        for (SceneObject* o : allObjects()) {
            if (o->name == weather && o->getComponent<WeatherMark>() && o->childCount() > 0)
                return o->child(0)->activeSelf();
        }
        ADD_FAILURE() << "no weather button " << weather;
        return false;
    };
    EXPECT_TRUE(marked("Snow")) << "the weather handed over before the menu came back";
    EXPECT_FALSE(marked("Sunny"));
    auto* menu = eng::engine().findObjectOfType<MenuManagerHandler>();
    ASSERT_NE(menu, nullptr);
    menu->SelectWeather("raining");
    eng::engine().frame(0.02f);
    EXPECT_TRUE(marked("Rain"));
    EXPECT_FALSE(marked("Snow")) << "one weather marked at a time";
    // The handover value lives outside the scene, so it is put back by hand instead of being left
    // as "raining".
    handover::weathername = "sunny";

    for (SceneObject* o : allObjects()) {
        auto* b = o->getComponent<eng::Button>();
        auto* label = o->getComponent<eng::Text>();
        if (!b || !label) continue;
        for (const auto& binding : b->onClick.bindings) {
            if (binding.op == "SelectMode" && binding.arg.asString() == "LotParkingMode") {
                EXPECT_EQ(label->text, "Slalom") << "the lot-parking mode leads to the slalom levels";
            }
        }
    }
    for (const eng::ObjRef& level : menu->OffroadLevels) {
        ASSERT_TRUE(level);
        // Child 1 is read next, so at least two children are required.
        ASSERT_GT(level->childCount(), 1);
        auto* picture = level->child(1)->getComponent<eng::Image>();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->sprite);
        EXPECT_EQ(picture->sprite->name, "offroad_thumbnail") << level->path();
    }
}

}  // namespace
