/*
 * Runs the splash screen's start sequence on a small scene built from JSON: the notice, the start
 * counter, the loading bar that leads to the menu, the delayed load, the changing picture and the
 * policy link. The tests load the scene, advance it by fixed frame steps and then read objects,
 * preferences and the active scene. Preferences survive a reload within a test, so loading again
 * stands for the next start of the app. The bar moves only once the notice is accepted, so its
 * tests either store the acceptance first or click the button.
 */
#include "frontend/splash_loading.h"
#include "frontend/splash_scene.h"
#include "frontend_fixture.h"
#include "platform/media/render.h"
#include "state/keys.h"

namespace {

// A splash with the notice over the loading panel; the next build index is the
// small scene "Next" of the test data.
std::string splashJson(const std::string& splashFields) {
    // The extra fields are pasted behind the last field of the component, so they must begin with
    // a comma, as in , "loadingTime": 3. The bar's range of 0 to 100 lets its value be read
    // directly as a percentage.
    return R"({"scene": "SplashFixture", "objects": [
        {"name": "Splash", "components": [{"type": "SplashScene",
            "PrivacyPanel": "Canvas/Privacy", "LoadingPanel": "Canvas/Loading",
            "LoadingPercentage": "Canvas/Loading/Label", "fillImage": "Canvas/Loading/Bar",
            "privacyPolicyUrl": "https://example.com/privacy" )" + splashFields + R"(}]},
        {"name": "Canvas", "children": [
            {"name": "Loading", "active": false, "children": [
                {"name": "Label", "components": [{"type": "Text", "text": "start"}]},
                {"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 100}]},
                {"name": "Picture", "components": [{"type": "Image", "sprite": "first"},
                    {"type": "SplashLoading", "sourceImg": "Canvas/Loading/Picture", "renders": ["first", "second"]}]}]},
            {"name": "Privacy", "children": [
                {"name": "Accept", "components": [{"type": "Button", "onClick": [
                    {"target": "Splash", "component": "SplashScene", "op": "Accept"}]}]}]}]}]})";
}

class Splash : public test::FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // The order matters: "Next" must follow the fixture, and the first name must equal the
        // scene name in the JSON, because the tests compare it with the active scene.
        eng::engine().setBuildList({"SplashFixture", "Next"});
    }

    // One start of the app: the splash loads and runs its first frame.
    void startSplash(const std::string& fields = "") {
        loadScene(splashJson(fields));
        // This frame already advances the loading timer, which is why the loading test starts
        // counting at 1.
        eng::engine().frame(1.f / 30.f);
    }

    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    void accept() { ASSERT_TRUE(obj("Canvas/Privacy/Accept")->getComponent<eng::Button>()->click()); }

    // Needs an image that has a sprite. The test of the empty list reads the pointer itself
    // instead.
    std::string picture() { return obj("Canvas/Loading/Picture")->getComponent<eng::Image>()->sprite->name; }
};

TEST_F(Splash, NoticeShowsOnEveryStartUntilAcceptedAndEveryStartCounts) {
    auto& prefs = eng::prefs();

    startSplash();
    EXPECT_TRUE(active("Canvas/Privacy"));
    EXPECT_TRUE(active("Canvas/Loading")) << "the loading panel is up behind the notice";
    EXPECT_EQ(prefs.getInt(keys::kLogin), 1);
    EXPECT_FALSE(prefs.hasKey(keys::kGameOpenFirstTime));
    EXPECT_EQ(eng::analytics::secondary::initialisedCount(), 1);

    // Quit before accepting and start again: asked again.
    startSplash();
    EXPECT_TRUE(active("Canvas/Privacy"));
    EXPECT_EQ(prefs.getInt(keys::kLogin), 2);
    EXPECT_FALSE(prefs.hasKey(keys::kGameOpenFirstTime));

    accept();
    EXPECT_FALSE(active("Canvas/Privacy"));
    EXPECT_TRUE(active("Canvas/Loading"));
    EXPECT_EQ(prefs.getInt(keys::kGameOpenFirstTime), 1);

    // Two starts came before, so the counter continues with 3 and 4. Accepting the notice does not
    // restart the count.
    for (int start = 3; start <= 4; ++start) {
        startSplash();
        EXPECT_FALSE(active("Canvas/Privacy")) << "start " << start;
        EXPECT_EQ(prefs.getInt(keys::kLogin), start);
    }
    EXPECT_EQ(eng::analytics::secondary::initialisedCount(), 4);

    // A start count at the largest int stays there rather than wrapping to a negative count.
    prefs.setInt(keys::kLogin, 2147483647);
    startSplash();
    EXPECT_EQ(prefs.getInt(keys::kLogin), 2147483647);
}

TEST_F(Splash, OnlyTheValueOneCountsAsAccepted) {
    // A non-zero value is not enough to hide the notice, so the check must compare with 1.
    eng::prefs().setInt(keys::kGameOpenFirstTime, 2);
    startSplash();
    EXPECT_TRUE(active("Canvas/Privacy"));
}

TEST_F(Splash, LoadingRoutineFillsTheBarAndActivatesTheMenuOnceTheTimerReachedItsLength) {
    eng::prefs().setInt(keys::kGameOpenFirstTime, 1);
    startSplash(R"(, "loadingTime": 3, "loadWithRoutine": true)");
    // One frame of 1/30 s out of 3 s is 1.11 percent. The label shows the whole number, 1, while
    // the bar keeps the fraction, 100/90.
    EXPECT_EQ(text("Canvas/Loading/Label"), "<size=35>1%</size>");
    EXPECT_NEAR(obj("Canvas/Loading/Bar")->getComponent<eng::Slider>()->value(), 100.f / 90.f, 1e-3);

    eng::Ref<SplashScene> splash(eng::engine().findObjectOfType<SplashScene>());
    float lastPercent = 0.f;
    int frames = 1;
    // The limit of 200 frames ends the loop should the menu never come up.
    while (eng::engine().activeSceneName() == "SplashFixture" && frames < 200) {
        ASSERT_TRUE(splash);
        // Timer and bar are read before the frame runs, because that frame may replace the scene
        // they belong to.
        const float before = splash->timer;
        const float percent = obj("Canvas/Loading/Bar")->getComponent<eng::Slider>()->value();
        EXPECT_GE(percent, lastPercent) << "the bar never goes back";
        lastPercent = percent;
        eng::engine().frame(1.f / 30.f);
        ++frames;
        const bool menuUp = eng::engine().activeSceneName() == "Next";
        // The menu comes up on the first frame after the timer reached the loading time, never earlier.
        EXPECT_EQ(menuUp, before >= 3.f) << "frame " << frames << ", timer " << before;
    }
    EXPECT_EQ(eng::engine().activeSceneName(), "Next");
    EXPECT_FLOAT_EQ(lastPercent, 100.f);
    // 3 s at 1/30 s takes 90 frames, and one more brings up the menu, giving 91. Adding 1/30
    // repeatedly in floating point can end just short of 3, which costs one further frame.
    EXPECT_GE(frames, 91);
    EXPECT_LE(frames, 92);
}

TEST_F(Splash, TheBarWaitsWhileTheNoticeIsUp) {
    startSplash(R"(, "loadingTime": 3, "loadWithRoutine": true)");
    // More than three times the loading time, so a timer running behind the notice would have
    // brought up the menu.
    run(10.0, 1.f / 30.f);
    EXPECT_EQ(eng::engine().activeSceneName(), "SplashFixture") << "nobody accepted the notice";
    EXPECT_EQ(text("Canvas/Loading/Label"), "start");
    accept();
    // 1 s of 3 s gives 33 percent, which shows that the timer began at the acceptance. The further
    // 2.2 s make 3.2 s and pass the end.
    run(1.0, 1.f / 30.f);
    EXPECT_EQ(text("Canvas/Loading/Label"), "<size=35>33%</size>");
    run(2.2, 1.f / 30.f);
    EXPECT_EQ(eng::engine().activeSceneName(), "Next");
}

TEST_F(Splash, DelayedLoadBringsTheMenuTwoSecondsLater) {
    eng::prefs().setInt(keys::kGameOpenFirstTime, 1);
    startSplash();
    ASSERT_TRUE(eng::callOperation(*eng::engine().findObjectOfType<SplashScene>(), "LoadScene"));
    // Stops short of the 2 s delay; the next run goes to about 2.4 s. The margins leave room for
    // steps of 0.1 s.
    run(1.9, 0.1f);
    EXPECT_EQ(eng::engine().activeSceneName(), "SplashFixture");
    run(0.5, 0.1f);
    EXPECT_EQ(eng::engine().activeSceneName(), "Next");
}

TEST_F(Splash, PictureCyclesEveryTwoSecondsStartingWithTheSecondSprite) {
    startSplash();  // the splash shows the loading panel, which enables the picture
    double shownAt = eng::engine().time();
    // Samples lie on both sides of the swaps at 2 and 4 s, then just behind those at 6 and 8 s.
    // After an odd number of swaps the second sprite shows, after an even number the first.
    const struct {
        double at;  // seconds since the panel was shown
        const char* shown;
    } steps[] = {{1.95, "first"}, {2.01, "second"}, {3.95, "second"}, {4.01, "first"}, {6.01, "second"}, {8.01, "first"}};
    for (const auto& s : steps) {
        // The target is measured from the moment of showing, so the overshoot of one step does not
        // add to the next.
        runUntil(shownAt + s.at, 0.05f);
        EXPECT_EQ(picture(), s.shown) << "at " << s.at << " s";
    }

    // Hidden, the picture stops; shown again, it starts over from the first swap.
    auto* loading = obj("Canvas/Loading/Picture")->getComponent<SplashLoading>();
    // Hiding the parent is enough: the picture's own object is not touched, yet its repeating call
    // must end.
    obj("Canvas/Loading")->setActive(false);
    EXPECT_FALSE(loading->isInvoking("SwapIt"));
    run(5.0, 0.05f);
    EXPECT_EQ(picture(), "first");
    obj("Canvas/Loading")->setActive(true);
    shownAt = eng::engine().time();
    // With the count back at 0, the next swap, 2 s from now, brings the second sprite again.
    EXPECT_EQ(loading->count, 0);
    runUntil(shownAt + 1.95, 0.05f);
    EXPECT_EQ(picture(), "first");
    runUntil(shownAt + 2.01, 0.05f);
    EXPECT_EQ(picture(), "second");
}

TEST_F(Splash, AnEmptyPictureListIsReportedNotRead) {
    loadScene(R"({"scene": "SplashFixture", "objects": [{"name": "Picture", "components": [
        {"type": "Image"}, {"type": "SplashLoading", "sourceImg": "Picture"}]}]})");
    run(2.0, 0.05f);
    // Exactly one report is expected over the whole run, not one for each frame.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "SplashLoading.renders"), 1);
    EXPECT_EQ(obj("Picture")->getComponent<eng::Image>()->sprite, nullptr);
}

TEST_F(Splash, PrivacyLinkOpensThePolicyAddress) {
    startSplash();
    ASSERT_TRUE(eng::callOperation(*eng::engine().findObjectOfType<SplashScene>(), "PrivacyPolicy"));
    // Comparing the whole list also proves that the page was opened only once.
    EXPECT_EQ(eng::browser::opened(), std::vector<std::string>{"https://example.com/privacy"});
}

}  // namespace
