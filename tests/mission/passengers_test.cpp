// Passengers on a small route-level scene: the boarding count, conversations
// and angry lines on the level controller, the start of a level with and
// without an intro, and the figures walking to the bus and away from it.
#include "mission/game_manager.h"
#include "mission/level_passengers.h"
#include "mission/passenger_behavior.h"
#include "mission/bus_paths.h"
#include "platform/ui/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/path_follower.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene_file.h"
#include "state/handover.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Stands in for the bus's trigger component while the build has none: the
// passengers only read its list of paths, by name.
class StandInCollisionScript : public eng::Component {
public:
    // The function-local static makes the definition run once, on the first call, so the type is
    // unknown to the registry until SetUp calls this. The name given here is the one the scene's
    // "type" entry has to use.
    static const eng::ClassInfo& staticClass() {
        static const eng::ClassInfo& info = eng::Registry::define<StandInCollisionScript>("CollisionScript");
        return info;
    }
    const eng::ClassInfo& classInfo() const override { return staticClass(); }
    std::vector<eng::Ref<eng::PathContainer>> Paths;
    // The field name has to match the "Paths" key of Bus0 in the scene and the name the path
    // lookup asks for. A changed spelling would leave the figures without their paths.
    static void bind(eng::ClassBuilder<StandInCollisionScript>& b) {
        b.field("Paths", &StandInCollisionScript::Paths);
    }
};

// Level 0 has two figures at its stop and no intro; level 1 has an intro;
// level 2 marks an intro but has none. The bus carries the figures' paths:
// 4 m from beside the bus to its door.
constexpr const char* kScene = R"({"scene": "GamePlay", "objects": [
  {"name": "GM", "rotation": [0, 90, 0], "components": [{"type": "GameManager",
     "Player": "Bus0", "Buses": ["Bus0", "Bus1"],
     "LevelsCity": ["L0", "L1", "L2"], "PlayerPos": ["Start", "Start", "Start"],
     "FirstCheckpoint": ["Start", "Start", "Start"], "CityObjectives": ["o0", "o1", "o2"],
     "StatementPanel": "Canvas/Statement", "ObjectiveText": "Canvas/Statement/Text", "LoadingPanel": "Canvas/Loading",
     "HitSpeak": "Canvas/HitSpeak",
     "SpeakText": ["s0", "s1", "s2", "s3", "s4"],
     "PassengerTalk": ["q0", "q1", "q2", "q3", "q4", "q5", "q6"],
     "Talk": ["a0", "a1", "a2", "a3", "a4", "a5", "a6"],
     "PassengerOnboardImg": "Canvas/Onboard", "PassengerText": "Canvas/Onboard/Count"}]},
  {"name": "Bus0", "active": false, "components": [{"type": "CollisionScript", "Paths": ["Bus0/Path0", "Bus0/Path1"]}],
   "children": [
     {"name": "Path0", "components": [{"type": "PathContainer", "curved": false, "points": [[4, 0, 0], [0, 0, 0]]}]},
     {"name": "Path1", "components": [{"type": "PathContainer", "curved": false, "points": [[4, 0, 2], [0, 0, 0]]}]}]},
  {"name": "Bus1", "active": false},
  {"name": "Start", "position": [10, 0, 0]},
  {"name": "L0", "active": false, "components": [{"type": "LevelPassengers", "passengers": ["L0/Stop/P0", "L0/Stop/P1"]}],
   "children": [{"name": "Stop", "children": [
     {"name": "P0", "position": [14, 0, 0], "components": [{"type": "PassengerBehavior", "PassengerNumber": 0},
        {"type": "Animator", "defaultState": "Idle"}, {"type": "PathFollower", "enabled": false, "speed": 2}]},
     {"name": "P1", "position": [14, 0, 2], "components": [{"type": "PassengerBehavior", "PassengerNumber": 1, "delaytime": 2},
        {"type": "Animator", "defaultState": "Idle"}, {"type": "PathFollower", "enabled": false, "speed": 2}]}]}]},
  {"name": "L1", "active": false,
   "components": [{"type": "LevelPassengers", "isLevelStartCutScene": true, "startCutSenceObject": "L1/Intro"}],
   "children": [{"name": "Intro", "active": false}]},
  {"name": "L2", "active": false, "components": [{"type": "LevelPassengers", "isLevelStartCutScene": true}]},
  {"name": "Canvas", "children": [
     {"name": "Statement", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
     {"name": "Loading"},
     {"name": "HitSpeak", "active": false, "components": [{"type": "Text"}]},
     {"name": "Onboard", "active": false, "children": [
        {"name": "Badge", "components": [{"type": "Text", "text": "20+"}]},
        {"name": "Count", "components": [{"type": "Text"}]}]}]}]})";

// One frame is about 0.017 s, so the checks placed 0.05 s before and after an expected change
// leave three frames of room on each side.
constexpr float kStep = 1.f / 60.f;

class PassengersTest : public test::GameFixture {
protected:
    PassengersTest() : GameFixture("passengers") {}

    void SetUp() override {
        GameFixture::SetUp();
        // Must happen before a scene is loaded, since kScene names this type. The lookup first
        // keeps a component already registered under the name in place, and keeps later tests from
        // defining it a second time.
        if (!eng::Registry::find("CollisionScript")) StandInCollisionScript::staticClass();
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The time scale sits on the engine that the tests share, so it goes back to 1 here; a
        // leftover value would change the pace of the next test.
        eng::engine().timeScale = 1.f;
    }

    // The mode and level index are set before the load because the level controller picks its
    // level from them when it starts. The single frame lets that start happen before the instance
    // is read. The returned pointer belongs to the loaded scene, so it has to be fetched again
    // after another load.
    GameManager* start(int level, const char* scene = kScene) {
        handover::Modename = "CityMode";
        handover::LevelIndex = level;
        loadScene(scene, "GamePlay");
        frames(1);
        return GameManager::Instance.get();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(kStep);
    }
    // Runs frames until `t` seconds of game time have passed since `from` (game time).
    static void until(double from, double t) {
        while (eng::engine().time() - from < t - 1e-6) frames(1);
    }
    // Finds an object by its slash-separated path: the part before the first slash is compared
    // with the root names and the rest is looked up below that root. "Canvas/Onboard/Count" gives
    // the root "Canvas" and then "Onboard/Count". An unknown root gives nullptr.
    static eng::SceneObject* object(const std::string& path) {
        for (eng::SceneObject* r : eng::engine().sceneRoots()) {
            const std::string first = path.substr(0, path.find('/'));
            if (r->name != first) continue;
            // A path without a slash is the root itself and has to return here, because cutting
            // after the missing slash would start beyond the end of the string and throw.
            return path == first ? r : r->find(path.substr(first.size() + 1));
        }
        return nullptr;
    }
    // Looks at the whole chain of parents, so an object that is active itself still counts as
    // hidden under an inactive parent. A path that finds nothing reads as inactive too.
    static bool active(const std::string& path) {
        eng::SceneObject* o = object(path);
        return o && o->activeInHierarchy();
    }
    // The path must lead to an object with a Text component; neither step is checked for null. It
    // reads the stored string, so it works on hidden objects as well.
    static std::string text(const std::string& path) { return object(path)->getComponent<eng::Text>()->text; }
};

TEST_F(PassengersTest, TheBoardingBadgeCountsToFourOnItsTimesWhateverTheNumberOfFigures) {
    GameManager* gm = start(0);
    // A baseline, so that the checks below look at the difference and do not depend on what the
    // level's start left running.
    const size_t routinesBefore = eng::engine().runningRoutineCount();
    const double t0 = eng::engine().time();
    gm->PassengerBoarding();
    // The rows stand just before and after each change: shown with 1 at 1.0 s, then 2, 3 and 4 at
    // steps of 0.6 s (1.6, 2.2, 2.8), hidden at 3.1 s. They have to stay in rising order, because
    // the clock only moves forward.
    const struct {
        double at;
        bool shown;
        const char* badge;
        const char* count;
    } rows[] = {
        {0.95, false, "20+", ""},  {1.05, true, "20+", "1"}, {1.55, true, "20+", "1"}, {1.65, true, "40+", "2"},
        {2.15, true, "40+", "2"},  {2.25, true, "60+", "3"}, {2.75, true, "60+", "3"}, {2.85, true, "80+", "4"},
        {3.05, true, "80+", "4"},  {3.15, false, "80+", "4"}, {4.05, false, "80+", "4"},
    };
    for (const auto& r : rows) {
        until(t0, r.at);
        EXPECT_EQ(active("Canvas/Onboard"), r.shown) << "at " << r.at;
        EXPECT_EQ(text("Canvas/Onboard/Badge"), r.badge) << "at " << r.at;
        EXPECT_EQ(text("Canvas/Onboard/Count"), r.count) << "at " << r.at;
    }
    // The clock stands at the last row, 4.05 s: the badge has been hidden for almost a second, yet
    // the routine still counts as running.
    EXPECT_EQ(eng::engine().runningRoutineCount(), routinesBefore + 1) << "the routine runs until 4.1 s";
    until(t0, 4.15);
    EXPECT_EQ(eng::engine().runningRoutineCount(), routinesBefore);
}

TEST_F(PassengersTest, AConversationShowsTheLineAndItsAnswerOnItsTimes) {
    GameManager* gm = start(0);
    // A fixed seed makes the draw repeatable. The test does not depend on which line comes out, as
    // it builds the expected texts from the number drawn.
    eng::random::seed(7);
    const double t0 = eng::engine().time();
    gm->PassengerTalking();
    // No frame has run since the call, so the draw has to happen inside it and not after the first
    // wait. The same number picks the question and its answer.
    const int talk = gm->talk;
    ASSERT_GE(talk, 0);
    ASSERT_LT(talk, 7);
    const std::string question = "q" + std::to_string(talk);
    const std::string answer = "a" + std::to_string(talk);
    // The question shows from 1 s to 7 s and the answer from 10 s to 16 s. Hiding switches off the
    // object but leaves its text, which is why the question is still expected at 7.05 s and 9.95
    // s.
    const struct {
        double at;
        bool shown;
        std::string line;
    } rows[] = {
        {0.95, false, ""},     {1.05, true, question}, {6.95, true, question}, {7.05, false, question},
        {9.95, false, question}, {10.05, true, answer}, {15.95, true, answer}, {16.05, false, answer},
    };
    for (const auto& r : rows) {
        until(t0, r.at);
        EXPECT_EQ(active("Canvas/HitSpeak"), r.shown) << "at " << r.at;
        EXPECT_EQ(text("Canvas/HitSpeak"), r.line) << "at " << r.at;
    }
}

TEST_F(PassengersTest, ARideSchedulesFiveConversationsAndEveryPairOfLinesIsReached) {
    GameManager* gm = start(0);
    const double t0 = eng::engine().time();
    gm->PassengerTalkInBus();
    std::vector<double> questionsShown;
    bool was = false;
    // The fifth conversation starts at 100 s and its answer goes at 116 s, so running to 130 s
    // leaves time for an unwanted sixth question to show up.
    while (eng::engine().time() - t0 < 130.0) {
        frames(1);
        const bool shown = active("Canvas/HitSpeak");
        // Records the frame in which the line turns visible. Each conversation does that twice,
        // for question and answer, and the leading 'q' keeps the answers out of the count.
        if (shown && !was && text("Canvas/HitSpeak")[0] == 'q') questionsShown.push_back(eng::engine().time() - t0);
        was = shown;
    }
    const double expected[] = {6.0, 26.0, 51.0, 76.0, 101.0};  // each start plus the 1 s lead-in
    ASSERT_EQ(questionsShown.size(), 5u);
    // Visibility is sampled once a frame, so a time can come out a little late; two frames, about
    // 0.033 s, are allowed.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(questionsShown[i], expected[i], 2 * kStep) << i;

    // The draw reaches every conversation, and an answer always belongs to its line.
    std::set<int> drawn;
    // No frames run in this loop, so the conversations do not play out and the draw alone is
    // looked at. The seeds are fixed, which makes the set of drawn numbers the same on each run.
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        eng::random::seed(seed);
        gm->PassengerTalking();
        drawn.insert(gm->talk);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(PassengersTest, AnAngryLineIsOneOfFiveAndGoesAfterSixPointOneSeconds) {
    GameManager* gm = start(0);
    std::set<std::string> said;
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        eng::random::seed(seed);
        gm->PassengerAngryTexts();
        // Read straight after the call, so the line has to be set at once, without the 1 s lead-in
        // that a conversation has.
        said.insert(text("Canvas/HitSpeak"));
    }
    EXPECT_EQ(said, (std::set<std::string>{"s0", "s1", "s2", "s3", "s4"}));
    // The loop above made a hundred calls at the same game time. Starting over lets the check
    // below time a single call, and gm is taken again because it belonged to the earlier scene.
    eng::engine().reset();
    gm = start(0);
    const double t0 = eng::engine().time();
    gm->PassengerAngryTexts();
    EXPECT_TRUE(active("Canvas/HitSpeak"));
    until(t0, 6.05);
    EXPECT_TRUE(active("Canvas/HitSpeak"));
    until(t0, 6.15);
    EXPECT_FALSE(active("Canvas/HitSpeak"));
}

TEST_F(PassengersTest, ALevelWithoutAnIntroStartsAtOnceAndOneWithAnIntroWaitsForItsEnd) {
    const struct {
        int level;
        bool startsAtOnce;
        const char* intro;  // "" when the level has none
        int warnings;
    } cases[] = {
        {0, true, "", 0},
        {1, false, "L1/Intro", 0},
        {2, true, "", 1},  // an intro marked but missing would leave the level waiting for good
    };
    for (const auto& c : cases) {
        eng::engine().reset();
        eng::log::clearMemory();
        GameManager* gm = start(c.level);
        ASSERT_NE(gm, nullptr);
        // The class offers its instance under two spellings, and both have to lead to the same
        // object.
        EXPECT_EQ(LevelPassengers::Instance.get(), LevelPassengers::instance.get());
        EXPECT_EQ(LevelPassengers::Instance->name(), "L" + std::to_string(c.level));
        EXPECT_EQ(active("Bus0"), c.startsAtOnce) << "level " << c.level;
        EXPECT_EQ(active("Canvas/Statement"), c.startsAtOnce) << "level " << c.level;
        EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "an intro cutscene is marked but none is set"), c.warnings);
        // An empty string has the terminator as its first character, so levels without an intro
        // skip this block.
        if (*c.intro) {
            EXPECT_TRUE(active(c.intro));
            // 600 frames are 10 s of game time, long enough to show that the level does not start
            // by itself while the intro is up.
            frames(600);
            EXPECT_FALSE(active("Bus0")) << "the bus stays hidden while the intro plays";
            gm->StartLevel();  // the intro's end
            EXPECT_TRUE(active("Bus0"));
            EXPECT_FALSE(active(c.intro));
            // Level 1 takes the second entry of CityObjectives, "o1".
            EXPECT_EQ(text("Canvas/Statement/Text"), "o1");
        }
    }
}

TEST_F(PassengersTest, FiguresWalkToTheDoorOneAfterAnotherAndAwayAtTheNextStop) {
    GameManager* gm = start(0);
    eng::SceneObject* p0 = object("L0/Stop/P0");
    eng::SceneObject* p1 = object("L0/Stop/P1");
    auto* f0 = p0->getComponent<eng::PathFollower>();
    auto* f1 = p1->getComponent<eng::PathFollower>();
    auto* a1 = p1->getComponent<eng::Animator>();
    // 110 frames are 1.83 s and the 20 that follow make 2.17 s, so the two checks lie on either
    // side of the 2 s mark.
    frames(110);
    EXPECT_FALSE(f0->path) << "the paths are handed out 2 s after the level starts";
    frames(20);
    ASSERT_TRUE(f0->path);
    EXPECT_EQ(f0->path->name(), "Path0");
    EXPECT_EQ(f1->path->name(), "Path1");
    EXPECT_FALSE(f0->enabled()) << "the figures wait at the stop";

    // The pick-up stop.
    double t0 = eng::engine().time();
    // Both figures get the call in the same frame. The gap between them comes from their own
    // delaytime: none for P0, 2 s for P1.
    for (const eng::ObjRef& p : LevelPassengers::Instance->passengers) p->getComponent<PassengerBehavior>()->StartMovement();
    frames(1);
    EXPECT_TRUE(f0->moving());
    EXPECT_EQ(p0->getComponent<eng::Animator>()->currentState(), "Walk");
    EXPECT_FALSE(f1->enabled()) << "the second figure leaves 2 s later";
    EXPECT_EQ(a1->currentState(), "Idle");
    until(t0, 2.05);
    EXPECT_TRUE(f1->moving());
    EXPECT_EQ(a1->currentState(), "Walk");
    // P1 walks from (4, 0, 2) to the bus's origin, the square root of 20 or 4.47 m. At speed 2
    // that takes 2.24 s, and with its 2 s delay it arrives at about 4.24 s.
    until(t0, 4.3);  // its path is 4.47 m long
    EXPECT_TRUE(f1->finished());
    EXPECT_NEAR(glm::distance(p1->transform.position(), gm->Player->transform.position()), 0.f, 1e-4f)
        << "at the door";

    // Into the bus, which drives on to the next stop.
    eng::SceneObject* bus = gm->Player.get();
    for (eng::SceneObject* p : {p0, p1}) {
        // As children of the bus the figures are carried along when it jumps to x = 300, so they
        // are at its door for the next stop.
        p->setParent(bus);
        p->setActive(false);
    }
    bus->transform.setPosition(eng::Vec3(300.f, 0.f, 0.f));
    for (eng::SceneObject* p : {p0, p1}) {
        // The walk away is ordered while the figure is still inactive and the activation comes
        // second, so StartReverse has to take effect in that order.
        p->getComponent<PassengerBehavior>()->StartReverse();
        p->setActive(true);
    }
    // The GM object is turned by 90 degrees about y in the scene, which gives the expected angle.
    EXPECT_NEAR(p0->transform.eulerAngles().y, 90.f, 0.01f) << "turned as the level controller's object";
    t0 = eng::engine().time();
    frames(30);
    // 30 frames are 0.5 s, and speed 2 makes that 1 m from the door at x = 300 towards the far end
    // of the path at x = 304. The tolerance of 0.05 m is about one and a half frames of walking.
    EXPECT_NEAR(glm::distance(p0->transform.position(), eng::Vec3(301.f, 0.f, 0.f)), 0.f, 0.05f) << "walking away";
    EXPECT_NEAR(glm::distance(p1->transform.position(), eng::Vec3(300.f, 0.f, 0.f)), 0.f, 1e-4f) << "waits its 2 s";
    until(t0, 13.95);
    EXPECT_TRUE(p0->activeSelf());
    until(t0, 14.05);
    EXPECT_FALSE(p0->activeSelf()) << "gone 14 s after it set off";
    EXPECT_TRUE(p1->activeSelf());
    // P1's 14 s count from the end of its 2 s wait, so it disappears at 16 s, two seconds after
    // P0.
    until(t0, 16.05);
    EXPECT_FALSE(p1->activeSelf());
}

TEST_F(PassengersTest, APathLookupSaysWhatIsMissing) {
    GameManager* gm = start(0);
    eng::log::clearMemory();
    EXPECT_EQ(passengers::busPath(*gm->Player, 1)->name(), "Path1");
    // The bus lists two paths, so index 5 gives nullptr and one error instead of a read past the
    // end.
    EXPECT_EQ(passengers::busPath(*gm->Player, 5), nullptr);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "index 5 is outside CollisionScript.Paths (2 entries)"), 1);
    // Bus1 has no components at all. This is logged as a warning, whereas a bad index or an
    // unknown list name counts as an error.
    EXPECT_EQ(passengers::busPath(*object("Bus1"), 0), nullptr);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "\"Bus1\" has no CollisionScript"), 1);
    EXPECT_EQ(passengers::listEntry(*gm->Player, "CollisionScript", "Wheels", 0), nullptr);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "has no list of references named Wheels"), 1);
}

}  // namespace
