// The rate-us panel, the rotating cross-promotion, the mode list's entrance
// animation and the components that have no behaviour.
#include "frontend/cross_promotion.h"
#include "frontend/menu_widgets.h"
#include "frontend/rate_us_panel.h"
#include "frontend_fixture.h"
#include "platform/ui/animator.h"
#include "state/keys.h"

namespace {

// Builds one scene that serves every test of the fixture. Both arguments are pasted in unchanged,
// so each must be the text of a whole JSON array, "[]" included. RateUs, Promo and ModeList start
// inactive: a test activates the one it needs, and that moment starts the behaviour it measures.
std::string widgetsJson(const std::string& promoImages, const std::string& promoLinks) {
    std::string stars, starPaths;
    // Fills two lists in step: the star objects and the paths by which "Btns" refers to them. The
    // comma goes before every entry but the first, because JSON allows none after the last; k = 1
    // adds ,"RateUs/Star1" to the paths.
    for (int k = 0; k < 5; ++k) {
        stars += std::string(k ? "," : "") + R"({"name": "Star)" + std::to_string(k) +
                 R"(", "components": [{"type": "Button"}], "children": [{"name": "Lit", "active": false}]})";
        starPaths += std::string(k ? "," : "") + "\"RateUs/Star" + std::to_string(k) + "\"";
    }
    return R"({"scene": "MainMenu", "objects": [
        {"name": "RateUs", "active": false, "components": [{"type": "rateUsPanel", "Btns": [)" + starPaths + R"(],
            "rate_UsPanel": "RateUs", "now": "RateUs/Now", "rateUsUrl": "https://example.com/store/busgame"}],
         "children": [)" + stars + R"(, {"name": "Now", "components": [{"type": "Button"}]}]},
        {"name": "Promo", "active": false, "components": [{"type": "Image"}, {"type": "CrossPromotion",
            "sourceImage": "Promo", "promoImages": )" + promoImages + R"(, "promoLinks": )" + promoLinks + R"(,
            "delay": 2}]},
        {"name": "ModeList", "active": false, "components": [{"type": "Animator", "states": ["Idle", "ModeSelection"]},
                                                             {"type": "ScrollAnim"}]},
        {"name": "Transitions", "components": [{"type": "ShowAdaptiveAd"}, {"type": "RectangleGridTransition"},
            {"type": "DoubleWipeTransition"}, {"type": "DiagonalRectangleGridTransition", "startDelay": 0.5}]}]})";
}

constexpr const char* kThreeImages = R"(["game_a", "game_b", "game_c"])";
constexpr const char* kThreeLinks = R"(["https://example.com/a", "https://example.com/b", "https://example.com/c"])";

class Widgets : public test::FrontendTest {
protected:
    void load(const std::string& images = kThreeImages, const std::string& links = kThreeLinks) {
        loadScene(widgetsJson(images, links));
    }
    // One character per star in index order, so a single comparison shows both how many are lit
    // and that they are lit from the left: choice 2 must read "***..".
    std::string litStars() {
        std::string s;
        for (int k = 0; k < 5; ++k) s += active("RateUs/Star" + std::to_string(k) + "/Lit") ? '*' : '.';
        return s;
    }
    bool nowInteractable() { return obj("RateUs/Now")->getComponent<eng::Button>()->interactable; }
    rateUsPanel& rate() { return *obj("RateUs")->getComponent<rateUsPanel>(); }
    CrossPromotion& promo() { return *obj("Promo")->getComponent<CrossPromotion>(); }
    std::string picture() {
        auto* i = obj("Promo")->getComponent<eng::Image>();
        return i->sprite ? i->sprite->name : "<none>";
    }
};

TEST_F(Widgets, TheStarsLightUpToTheChoiceAndOnlyFourOrFiveAllowRating) {
    load();
    obj("RateUs")->setActive(true);
    EXPECT_FALSE(nowInteractable());
    // The choice counts from zero, so 3 means four stars and is the first to enable the button.
    // The rows run on one open panel without a reset; the last one follows five lit stars and so
    // proves that a lower choice also puts stars out and disables the button again.
    const std::tuple<int, const char*, bool> cases[] = {
        {0, "*....", false}, {1, "**...", false}, {2, "***..", false}, {3, "****.", true}, {4, "*****", true},
        {1, "**...", false}};
    for (const auto& [k, stars, now] : cases) {
        SCOPED_TRACE(k);
        // Called by operation name with a wrapped value, which covers the lookup and the argument
        // conversion as well as the method itself.
        eng::callOperation(rate(), "RateUsBtns", eng::Value(k));
        EXPECT_EQ(litStars(), stars);
        EXPECT_EQ(nowInteractable(), now);
    }
    rate().RateUsBtns(4);
    // Opened again: the button is off again, the stars stay as last shown.
    obj("RateUs")->setActive(false);
    obj("RateUs")->setActive(true);
    EXPECT_FALSE(nowInteractable());
    EXPECT_EQ(litStars(), "*****");
}

TEST_F(Widgets, RatingOpensTheStorePageRemembersItAndCloses) {
    load();
    obj("RateUs")->setActive(true);
    // No star has been chosen here, yet the page is expected to open: the four-star condition sits
    // on the button, not in this method.
    rate().RateUs();
    EXPECT_EQ(eng::browser::opened(), std::vector<std::string>{"https://example.com/store/busgame"});
    EXPECT_EQ(eng::prefs().getInt(keys::kRateUs), 1);
    EXPECT_FALSE(active("RateUs"));
}

TEST_F(Widgets, ThePromotionCyclesItsPicturesAndLinksTheOneShown) {
    load();
    obj("Promo")->setActive(true);
    EXPECT_EQ(picture(), "game_a");
    // With a delay of 2 the swaps fall at 2, 4 and 6 seconds. Each sample is taken 0.1 to one side
    // of a swap, so frame length does not decide the result; the third swap wraps round to the
    // first picture.
    const std::pair<double, const char*> steps[] = {{1.9, "game_a"}, {2.1, "game_b"}, {4.1, "game_c"}, {6.1, "game_a"}};
    for (const auto& [t, shown] : steps) {
        runUntil(t);
        EXPECT_EQ(picture(), shown) << "at " << t;
    }
    // The fourth swap, at 8 seconds, has brought game_b back, so the link must be the one with
    // index 1.
    runUntil(8.1);
    promo().GotoLink();
    EXPECT_EQ(eng::browser::opened(), std::vector<std::string>{"https://example.com/b"});

    // Shown again: back to the first picture with one swap routine.
    obj("Promo")->setActive(false);
    obj("Promo")->setActive(true);
    EXPECT_EQ(picture(), "game_a");
    // The clock keeps running while the object is hidden, so the times of the second showing are
    // measured from here.
    const double t0 = eng::engine().time();
    runUntil(t0 + 2.1);
    EXPECT_EQ(picture(), "game_b") << "a second routine would have moved two pictures on";
    runUntil(t0 + 4.1);
    EXPECT_EQ(picture(), "game_c");
}

TEST_F(Widgets, OneOrNoPicture) {
    load(R"(["only"])", R"(["https://example.com/only"])");
    obj("Promo")->setActive(true);
    // Long enough for five swaps at a delay of 2. A single picture must stay, and the routine
    // count of zero shows that no timer was left running for it.
    runUntil(10.0);
    EXPECT_EQ(picture(), "only");
    EXPECT_EQ(eng::engine().runningRoutineCount(), 0u);
    promo().GotoLink();
    EXPECT_EQ(eng::browser::opened(), std::vector<std::string>{"https://example.com/only"});

    // The second scene is loaded in the same test, so the list of opened pages still holds the one
    // entry from above. A size of 1 at the end therefore means that the empty promotion added
    // nothing.
    load("[]", "[]");
    obj("Promo")->setActive(true);
    runUntil(eng::engine().time() + 5.0);
    EXPECT_EQ(picture(), "<none>");
    promo().GotoLink();
    EXPECT_TRUE(eng::browser::opened().size() == 1) << "nothing to open";
}

TEST_F(Widgets, TheModeListPlaysItsEntranceOnceAndComesToRest) {
    load();
    obj("ModeList")->setActive(true);
    auto* animator = obj("ModeList")->getComponent<eng::Animator>();
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(animator->currentState(), "ModeSelection");
    // The two samples bracket the end of the entrance: the animator still runs at 4.0 seconds and
    // is disabled by 4.2. Its state name must survive the disabling.
    runUntil(4.0);
    EXPECT_TRUE(animator->enabled());
    runUntil(4.2);
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(animator->currentState(), "ModeSelection");
}

TEST_F(Widgets, TheTransitionsStartOperationsExistAndDoNothing) {
    load();
    eng::SceneObject* t = obj("Transitions");
    const std::pair<const char*, const char*> ops[] = {{"RectangleGridTransition", "RectangleGridStart"},
                                                       {"DoubleWipeTransition", "DoubleWipeStart"},
                                                       {"DiagonalRectangleGridTransition", "DiagonalRectangleGridStart"}};
    for (const auto& [type, op] : ops) {
        // Looked up by type name, as the scene refers to it. The assertion stops the test before a
        // null component could be dereferenced below.
        eng::Component* c = t->getComponent(type);
        ASSERT_TRUE(c) << type;
        EXPECT_TRUE(eng::callOperation(*c, op)) << op;
    }
    EXPECT_FLOAT_EQ(t->getComponent<DiagonalRectangleGridTransition>()->startDelay, 0.5f);
    // Counts errors from the scene load as well as from the three calls, so an unknown type or
    // field that logs an error would show up here too.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0);
}

}  // namespace
