// The engine semantics the game's timings rely on, as small fixture scenes.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/core/paths.h"
#include "platform/core/time.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace {

// The one event log that the recording components and services share. Entries stand in the order
// the hooks ran, so comparing the whole vector checks order as well as content. SetUp empties it
// before each test and take() empties it on each read.
std::vector<std::string> g_events;

void record(const Component& c, const std::string& what) { g_events.push_back(c.object().name + "." + what); }

// Records every hook it gets.
class Probe : public Component {
    ENG_COMPONENT(Probe)
public:
    int ticks = 0;
    bool deactivateSelfOnAwake = false;
    void awake() override { record(*this, "awake"); if (deactivateSelfOnAwake) object().setActive(false); }
    void onEnable() override { record(*this, "enable"); }
    void start() override { record(*this, "start"); }
    void update() override { ++ticks; record(*this, "update"); }
    void lateUpdate() override { record(*this, "late"); }
    void onDisable() override { record(*this, "disable"); }
    void onDestroy() override { record(*this, "destroy"); }
    void Ping() { record(*this, "Ping"); }
    void Tick() { record(*this, "Tick@" + std::to_string(engine().frameCount())); }
    // Registered with one int argument: callOperation can reach it with a value, while a delayed
    // call by name, which has no argument to give, is refused.
    void SetTicks(int n) { ticks = n; }
    static void bind(ClassBuilder<Probe>& b) {
        b.field("ticks", &Probe::ticks)
            .field("deactivateSelfOnAwake", &Probe::deactivateSelfOnAwake)
            .op("Ping", &Probe::Ping)
            .op("Tick", &Probe::Tick)
            .op("SetTicks", &Probe::SetTicks);
    }
};
ENG_REGISTER(Probe)

// Holds references for the handle and loader tests.
class Holder : public Component {
    ENG_COMPONENT(Holder)
public:
    // The type of the field decides what a name in the scene text turns into: given "Door", target
    // becomes the object and probe becomes the Probe on that object.
    ObjRef target;
    Ref<Probe> probe;
    std::vector<ObjRef> list;
    ObjectTemplate prefab;
    static void bind(ClassBuilder<Holder>& b) {
        b.field("target", &Holder::target).field("probe", &Holder::probe).field("list", &Holder::list).field("prefab", &Holder::prefab);
    }
};
ENG_REGISTER(Holder)

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine outlives each test, so it is reset first and the logs are cleared after it;
        // whatever the reset itself logs or records is then wiped as well.
        engine().reset();
        log::clearMemory();
        g_events.clear();
    }
    void TearDown() override { engine().reset(); }

    void load(const std::string& json) {
        std::string err;
        auto def = parseScene(json, "fixture.json", err);
        // A failed ASSERT returns from load only, not from the test that called it, so the test
        // goes on with whatever the engine holds at that point.
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    }
    // With the default step, 60 frames make one second of game time at time scale 1. The delays in
    // the tests are counted in frames on that basis.
    static void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) engine().frame(dt);
    }
    // Hands over the events since the last call and starts afresh. Calling it without using the
    // result throws away the events of a setup step, so that the next comparison holds only what
    // follows.
    static std::vector<std::string> take() {
        auto e = g_events;
        g_events.clear();
        return e;
    }
    static Probe* probe(const std::string& path) {
        SceneObject* o = nullptr;
        for (SceneObject* r : engine().roots()) {
            // rfind with position 0 tests for a prefix only. For "A/A1" and root "A" the rest
            // after the slash is "A1", which find looks up below the root. The whole-name case is
            // taken first, because substr from beyond the end would throw.
            if (path.rfind(r->name, 0) == 0) {
                o = path == r->name ? r : r->find(path.substr(r->name.size() + 1));
                if (o) break;
            }
        }
        return o ? o->getComponent<Probe>() : nullptr;
    }
};

// Three roots in three states: A runs with its child A1, B sits on an inactive object, and C is a
// disabled component on an active object. Tests reach them by index as roots 0, 1 and 2, so the
// order here matters.
constexpr const char* kTwoObjects = R"({"scene": "T", "objects": [
  {"name": "A", "components": [{"type": "Probe"}], "children": [
     {"name": "A1", "components": [{"type": "Probe"}]}]},
  {"name": "B", "active": false, "components": [{"type": "Probe"}]},
  {"name": "C", "components": [{"type": "Probe", "enabled": false}]}]})";

TEST_F(EngineTest, SceneLoadRunsCreatedAndEnabledForAllBeforeAnyStart) {
    load(kTwoObjects);
    // awake and enable come as a pair for each component, parent before child. The inactive B gets
    // neither, while the disabled C gets awake without enable.
    EXPECT_EQ(take(), (std::vector<std::string>{"A.awake", "A.enable", "A1.awake", "A1.enable", "C.awake"}));
    frames(1);
    // Each pass finishes before the next begins: both starts, then both updates, then both late
    // updates, with A ahead of its child in each.
    EXPECT_EQ(take(), (std::vector<std::string>{"A.start", "A1.start", "A.update", "A1.update", "A.late", "A1.late"}));
}

TEST_F(EngineTest, HookOrderAtActivationAndStartOnlyOnce) {
    load(kTwoObjects);
    frames(1);
    take();
    struct Case {
        const char* step;
        std::vector<std::string> expected;
    };
    // The list of roots holds inactive objects too, so B can be picked up by its index before it
    // is activated.
    SceneObject* b = engine().sceneRoots()[1];
    SceneObject* a = engine().sceneRoots()[0];
    Component* c = engine().sceneRoots()[2]->getComponent<Probe>();
    // The steps build on one another: each acts on the state the one before it left, so moving or
    // dropping a row changes what later rows must expect. The last row relies on C having been
    // enabled but not yet having seen a frame.
    const std::vector<std::pair<std::function<void()>, Case>> steps = {
        {[&] { b->setActive(true); }, {"activate B", {"B.awake", "B.enable"}}},
        {[&] { frames(1); }, {"frame", {"B.start", "A.update", "A1.update", "B.update", "A.late", "A1.late", "B.late"}}},
        {[&] { a->setActive(false); }, {"deactivate A", {"A.disable", "A1.disable"}}},
        {[&] { a->setActive(true); }, {"reactivate A (no second created or start)", {"A.enable", "A1.enable"}}},
        {[&] { c->setEnabled(true); }, {"enable C", {"C.enable"}}},
        {[&] { c->setEnabled(false); c->setEnabled(true); }, {"C off and on before its first frame", {"C.disable", "C.enable"}}},
        {[&] { b->setActive(false); frames(1); }, {"frame with B off: C starts once", {"B.disable", "C.start", "A.update", "A1.update", "C.update", "A.late", "A1.late", "C.late"}}},
    };
    for (const auto& [act, expect] : steps) {
        act();
        // take() empties the log, so each row is compared with its own events only.
        EXPECT_EQ(take(), expect.expected) << expect.step;
    }
}

TEST_F(EngineTest, CreatedRunsForDisabledComponentAndStartWaitsForEnable) {
    load(R"({"objects": [{"name": "D", "components": [{"type": "Probe", "enabled": false}]}]})");
    frames(3);
    EXPECT_EQ(take(), (std::vector<std::string>{"D.awake"}));
    // enable is recorded during this call, but start waits for the next frame, where it comes just
    // ahead of the first update.
    probe("D")->setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"D.enable", "D.start", "D.update", "D.late"}));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadEmpty) {
    load(kTwoObjects);
    frames(1);
    SceneObject* a = engine().sceneRoots()[0];
    // One handle to the object and one to a component on its child, to show that destroying a root
    // empties handles into the whole subtree and not only those to the root.
    ObjRef ra(a);
    Ref<Probe> child(a->child(0)->getComponent<Probe>());
    engine().destroy(a);
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    // Drops the events so far, so that ev below holds only the frame in which the destruction
    // takes effect.
    take();
    frames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(child);
    EXPECT_EQ(child.get(), nullptr);
    const auto ev = take();
    // A is already marked for destruction, so its update does not run in a frame after the call... it does run in the
    // frame of the call, then disable and destroy hooks follow for the subtree.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "A.disable"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "A1.destroy"), ev.end());
    EXPECT_EQ(engine().find("A"), nullptr);
}

// Finding by name and paths take the first root in creation order, so the
// roots keep that order through removals (many at once, enough to close up
// the gaps they leave), reparenting and dontDestroyOnLoad.
TEST_F(EngineTest, RootsKeepCreationOrderThroughRemovalsReparentingAndPersistence) {
    auto names = [](const std::vector<SceneObject*>& v) {
        std::vector<std::string> out;
        for (SceneObject* o : v) out.push_back(o->name);
        return out;
    };
    std::vector<SceneObject*> made;
    for (int i = 0; i < 200; ++i) made.push_back(engine().createObject("r" + std::to_string(i)));
    std::vector<std::string> expected;
    // Every fifth root stays, r0, r5 and so on to r195: 40 of 200. The other 160 go in a single
    // frame and leave a gap of four between neighbours, while the order of the rest must not
    // change.
    for (int i = 0; i < 200; ++i) {
        if (i % 5 == 0) {
            expected.push_back(made[static_cast<size_t>(i)]->name);
        } else {
            engine().destroy(made[static_cast<size_t>(i)]);
        }
    }
    // The destroyed roots leave the list at the end of this frame, not at the destroy calls.
    frames(1);
    EXPECT_EQ(names(engine().sceneRoots()), expected);

    // A root that becomes a child leaves the list; back at the top it goes to the end.
    SceneObject* r5 = engine().find("r5");
    SceneObject* r10 = engine().find("r10");
    ASSERT_TRUE(r5 && r10);
    // Reparenting takes effect at once: the list is one shorter and the path through r10 works
    // without a frame in between.
    r5->setParent(r10);
    EXPECT_EQ(engine().sceneRoots().size(), expected.size() - 1);
    EXPECT_EQ(engine().find("r10/r5"), r5);
    r5->setParent(nullptr);
    expected.erase(std::find(expected.begin(), expected.end(), "r5"));
    expected.push_back("r5");
    EXPECT_EQ(names(engine().sceneRoots()), expected);

    // Two roots of one name: the earlier one is found, and once it goes, the later one.
    SceneObject* twin = engine().createObject("r0");
    EXPECT_EQ(engine().find("r0"), made[0]);
    engine().destroy(made[0]);
    frames(1);
    EXPECT_EQ(engine().find("r0"), twin);
    // The first entry is the destroyed r0. Its twin was created after r5 had moved to the end, so
    // it now closes the list behind r5.
    expected.erase(expected.begin());
    expected.push_back("r0");
    EXPECT_EQ(names(engine().sceneRoots()), expected);

    // Persistent roots come after the scene's and keep their own order.
    SceneObject* r15 = engine().find("r15");
    // r15 is marked before r10, against their creation order, so the expected list shows that
    // persistent roots stand in the order they were marked.
    engine().dontDestroyOnLoad(r15);
    engine().dontDestroyOnLoad(r10);
    expected.erase(std::find(expected.begin(), expected.end(), "r15"));
    expected.erase(std::find(expected.begin(), expected.end(), "r10"));
    EXPECT_EQ(names(engine().sceneRoots()), expected);
    EXPECT_EQ(names(engine().persistentRoots()), (std::vector<std::string>{"r15", "r10"}));
    std::vector<std::string> all = expected;
    all.push_back("r15");
    all.push_back("r10");
    EXPECT_EQ(names(engine().roots()), all);

    // A scene load clears the scene's roots and keeps the persistent ones, in order.
    load(R"({"objects": [{"name": "X"}, {"name": "Y"}]})");
    EXPECT_EQ(names(engine().roots()), (std::vector<std::string>{"X", "Y", "r15", "r10"}));
    engine().destroy(r15);
    frames(1);
    EXPECT_EQ(names(engine().roots()), (std::vector<std::string>{"X", "Y", "r10"}));
    EXPECT_EQ(engine().find("r10"), r10);
}

TEST_F(EngineTest, StaleHandleStaysEmptyWhenTheSlotIsReused) {
    SceneObject* o = engine().createObject("first");
    ObjRef r(o);
    engine().destroy(o);
    frames(1);
    // Created only after the frame has removed the first object, so its slot is free to be taken
    // again. The old handle must still read empty and not point to the newcomer.
    SceneObject* again = engine().createObject("second");
    EXPECT_FALSE(r);
    EXPECT_TRUE(ObjRef(again));
}

TEST_F(EngineTest, FindingSkipsInactiveByTagAndTypeButPathsWalkTheHierarchy) {
    load(R"({"objects": [
      {"name": "Root", "children": [
         {"name": "Off", "active": false, "tag": "Player", "components": [{"type": "Probe"}], "children": [{"name": "Deep"}]},
         {"name": "On", "tag": "Player"}]}]})");
    // Off comes first in the hierarchy and carries the same tag, so getting On shows that the
    // inactive object was passed over. The only Probe sits on Off, which is why the search by type
    // below finds nothing.
    SceneObject* found = engine().findWithTag("Player");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "On");
    EXPECT_EQ(engine().findAllWithTag("Player").size(), 1u);
    EXPECT_EQ(engine().findObjectOfType<Probe>(), nullptr);
    SceneObject* root = engine().find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->find("Off/Deep"), nullptr) << "child paths reach inactive objects";
    EXPECT_EQ(root->child(1)->name, "On");
    // An index past the last child gives null and one error line, so a caller has to check the
    // result.
    EXPECT_EQ(root->child(5), nullptr);
    EXPECT_EQ(log::count(LogLevel::Error, "child index 5"), 1);
}

TEST_F(EngineTest, DelayedCallsRunOnTheScaledClockAndFreezeAtTimeScaleZero) {
    load(R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    Probe* p = probe("P");
    frames(1);
    take();
    // The clock starts here, after the first frame. The one second is reached by game time alone:
    // 30 frames, then 600 frozen ones that add nothing, then 29 and 2 more.
    p->invoke("Ping", 1.0f);
    EXPECT_TRUE(p->isInvoking("Ping"));
    frames(30);  // 0.5 s
    engine().timeScale = 0.f;
    frames(600);  // 10 s of real time, no game time
    EXPECT_TRUE(p->isInvoking("Ping"));
    for (const auto& e : take()) EXPECT_NE(e, "P.Ping");
    engine().timeScale = 1.f;
    // 30 and 29 frames make 59/60 s, just short of the delay. The two after them make 61/60 s,
    // which steps over the exact second where rounding could tip the result either way.
    frames(29);
    for (const auto& e : take()) EXPECT_NE(e, "P.Ping");
    frames(2);
    const auto ev = take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "P.Ping"), 1);
    EXPECT_FALSE(p->isInvoking("Ping"));
}

TEST_F(EngineTest, DelayedCallsKeepRunningWhileTheObjectIsInactiveAndEndWithTheComponent) {
    load(R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]}, {"name": "Q", "components": [{"type": "Probe"}]}]})");
    Probe* p = probe("P");
    Probe* q = probe("Q");
    p->invoke("Ping", 0.5f);
    q->invoke("Ping", 0.5f);
    // The two ways a component can stop running are set side by side: an inactive object keeps its
    // delayed call, a destroyed one loses it. Both calls are due at 0.5 s, well inside the 60
    // frames below.
    p->object().setActive(false);
    engine().destroy(&q->object());
    take();
    frames(60);
    const auto ev = take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "P.Ping"), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "Q.Ping"), 0);
    EXPECT_EQ(engine().pendingCallCount(), 0u);
}

TEST_F(EngineTest, RepeatingCallsAndCancelByName) {
    load(R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    Probe* p = probe("P");
    p->invokeRepeating("Ping", 0.f, 0.25f);
    // Due long after the test's two seconds, so it never runs. It is there to survive the cancel
    // by name and then to be removed by the cancel without a name.
    p->invoke("Tick", 10.f);
    // Pings fall at 0, 0.25, 0.5, 0.75 and 1 s, which makes five. The 61st frame makes sure that
    // the one at 1 s is in.
    frames(61);  // just over a second
    auto ev = take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "P.Ping"), 5);
    p->cancelInvoke("Ping");
    EXPECT_FALSE(p->isInvoking("Ping"));
    EXPECT_TRUE(p->isInvoking("Tick")) << "cancel by name leaves the others";
    frames(60);
    ev = take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "P.Ping"), 0);
    p->cancelInvoke();
    EXPECT_FALSE(p->isInvoking());
}

TEST_F(EngineTest, UnregisteredNamesAreErrorLinesNotCrashes) {
    load(R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    Probe* p = probe("P");
    p->invoke("NoSuchMethod", 1.f);
    p->invokeRepeating("AlsoMissing", 1.f, 1.f);
    p->invoke("SetTicks", 1.f);  // takes an argument: not callable by name
    EXPECT_EQ(log::count(LogLevel::Error, "Probe has no operation \"NoSuchMethod\""), 1);
    EXPECT_EQ(log::count(LogLevel::Error, "Probe has no operation \"AlsoMissing\""), 1);
    // Has to be counted before the callOperation lines below, because those log further errors
    // that contain SetTicks.
    EXPECT_EQ(log::count(LogLevel::Error, "SetTicks"), 1);
    EXPECT_FALSE(callOperation(*p, "Nope"));
    EXPECT_FALSE(callOperation(*p, "SetTicks", Value("seven")));
    // 3,000,000,000 is above 2,147,483,647, the largest 32-bit int, and must be refused, not
    // wrapped to some other number.
    EXPECT_FALSE(callOperation(*p, "SetTicks", Value(3000000000.0))) << "beyond an int's range";
    EXPECT_EQ(log::count(LogLevel::Error, "SetTicks takes an int (a whole number within an int's range)"), 2)
        << "the word and the number beyond an int";
    EXPECT_TRUE(callOperation(*p, "SetTicks", Value(7)));
    EXPECT_EQ(p->ticks, 7);
    // Two seconds, past each of the one-second delays above. AlsoMissing was to repeat, so it
    // would still be pending now if it had been scheduled.
    frames(120);
    EXPECT_EQ(engine().pendingCallCount(), 0u);
}

// ---- routines ----

class Runner : public Component {
    ENG_COMPONENT(Runner)
public:
    // Each routine appends its progress here, so a test can tell from the last entry how far a
    // routine has got and at which wait it stands.
    std::vector<std::string> steps;
    // Has to be set before untilDone is started, since a routine runs at once up to its first wait
    // and reads op there.
    std::shared_ptr<AsyncOperation> op;
    bool flag = false;

    Routine gameWait() {
        steps.push_back("begin");
        co_await WaitSeconds{1.f};
        steps.push_back("after 1 game s");
    }
    Routine realWait() {
        co_await WaitRealSeconds{1.f};
        steps.push_back("after 1 real s");
    }
    // Passes through three points: the start, the next frame, and the end of that same frame. The
    // last entry reads "not end" if the routine is resumed in any other phase.
    Routine frameWaits() {
        steps.push_back("f" + std::to_string(engine().frameCount()));
        co_await NextFrame{};
        steps.push_back("f" + std::to_string(engine().frameCount()));
        co_await EndOfFrame{};
        steps.push_back(engine().phase() == Engine::Phase::EndOfFrame ? "end" : "not end");
    }
    Routine untilDone() {
        co_await WaitUntilDone{op};
        steps.push_back("op done");
        // The lambda reads flag through this each time the condition is asked, so a test can
        // release the routine by setting the member later.
        co_await WaitUntil{[this] { return flag; }};
        steps.push_back("flag");
    }
    Routine inner() {
        steps.push_back("inner begin");
        co_await WaitSeconds{0.5f};
        steps.push_back("inner end");
    }
    // Awaiting another routine suspends this one through all of the inner waits; its own step is
    // added only after inner has returned.
    Routine outer() {
        co_await inner();
        steps.push_back("outer after inner");
    }
    // Has no end of its own, so if it stops, something outside stopped it. It adds one tick at the
    // start and one for each frame it is resumed in, which makes a resume after the stop visible
    // in steps.
    Routine forever() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame{};
        }
    }
    Routine stopsItself() {
        steps.push_back("before");
        // The name must match the one given to startRoutine. The stop does not cut the body off on
        // the spot: it runs on to the next co_await and is not resumed from there.
        stopRoutine("self");
        co_await NextFrame{};
        steps.push_back("after stop: must not run");
    }
};
ENG_REGISTER(Runner)

struct ManualOp : AsyncOperation {
    // Set by the test to choose the frame in which WaitUntilDone lets the routine go on.
    bool done = false;
    bool isDone() const override { return done; }
};

class RoutineTest : public EngineTest {
protected:
    Runner* runner = nullptr;
    void SetUp() override {
        // The base has to run first: its reset clears the engine, and would take the new object
        // with it if it came later. The engine owns the runner, so the pointer is good only until
        // the next reset or the destruction of the object.
        EngineTest::SetUp();
        SceneObject* o = engine().createObject("R");
        runner = o->addComponent<Runner>();
    }
};

TEST_F(RoutineTest, EveryWaitKind) {
    runner->startRoutine(runner->gameWait());
    runner->startRoutine(runner->realWait());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    // 61 frames at time scale 0 are a little over a second for WaitRealSeconds, since the step
    // given to frame counts as real time, and nothing for WaitSeconds. The game second therefore
    // still has its full length to run when the scale goes back to 1.
    engine().timeScale = 0.f;
    frames(61);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin", "after 1 real s"})) << "real time runs at time scale 0";
    engine().timeScale = 1.f;
    frames(61);
    EXPECT_EQ(runner->steps.back(), "after 1 game s");

    runner->steps.clear();
    // Taken before the routine starts. The first step runs inside startRoutine and carries this
    // count; NextFrame and EndOfFrame are both met in frame f + 1, so a single frame is enough for
    // the rest.
    const long f = engine().frameCount();
    runner->startRoutine(runner->frameWaits());
    frames(1);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"f" + std::to_string(f), "f" + std::to_string(f + 1), "end"}));

    runner->steps.clear();
    auto op = std::make_shared<ManualOp>();
    runner->op = op;
    runner->startRoutine(runner->untilDone());
    frames(5);
    EXPECT_TRUE(runner->steps.empty());
    // Only the first of the two waits is released. flag is still false, so the routine must come
    // to rest again at the second one.
    op->done = true;
    frames(1);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"op done"}));
    runner->flag = true;
    frames(1);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"op done", "flag"}));
    // All four routines started in this test have run to their end, so none may be left in the
    // engine's count.
    EXPECT_EQ(engine().runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
    runner->startRoutine(runner->outer());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"inner begin"}));
    // 31 frames are about 0.517 s, just past the inner wait of 0.5 s.
    frames(31);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"inner begin", "inner end", "outer after inner"}));
    EXPECT_EQ(engine().runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, RoutinesStopOnEveryWayOut) {
    struct Case {
        const char* how;
        std::function<void(Runner*, RoutineHandle)> stop;
    };
    const std::vector<Case> cases = {
        {"by handle", [](Runner* r, RoutineHandle h) { r->stopRoutine(h); }},
        {"by name", [](Runner* r, RoutineHandle) { r->stopRoutine("loop"); }},
        {"all at once", [](Runner* r, RoutineHandle) { r->stopAllRoutines(); }},
        {"deactivating the object", [](Runner* r, RoutineHandle) { r->object().setActive(false); }},
        {"destroying the component", [](Runner* r, RoutineHandle) { engine().destroy(r); }},
        {"destroying the object", [](Runner* r, RoutineHandle) { engine().destroy(&r->object()); }},
    };
    for (const Case& c : cases) {
        // Each case begins with an empty engine. The fixture's own runner is gone after this
        // reset, so the loop uses only the r it makes itself.
        engine().reset();
        Runner* r = engine().createObject("R")->addComponent<Runner>();
        // Tells afterwards whether r still points to something: the last two cases destroy the
        // runner, and r must not be read then.
        Ref<Runner> alive(r);
        RoutineHandle h = r->startRoutine(r->forever(), "loop");
        frames(2);
        EXPECT_TRUE(h.running()) << c.how;
        // Read before the stop, as the number that must not grow in the cases where the runner
        // lives on.
        const size_t ticks = r->steps.size();
        c.stop(r, h);
        // The two destroying cases take effect at the end of this frame, so the handle and the
        // count can be checked only after it.
        frames(1);
        EXPECT_FALSE(h.running()) << c.how;
        EXPECT_EQ(engine().runningRoutineCount(), 0u) << c.how;
        if (alive) {
            frames(3);
            EXPECT_EQ(r->steps.size(), ticks) << c.how << ": a stopped routine never resumes";
        }
    }
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartingOnAnInactiveObjectIsAnError) {
    runner->startRoutine(runner->stopsItself(), "self");
    frames(3);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"before"}));
    EXPECT_EQ(engine().runningRoutineCount(), 0u);
    runner->object().setActive(false);
    // forever adds a tick as soon as it starts, yet on an inactive object it is not begun at all:
    // the caller gets a handle that is not running, and one error line.
    RoutineHandle h = runner->startRoutine(runner->forever());
    EXPECT_FALSE(h.running());
    EXPECT_EQ(log::count(LogLevel::Error, "not started: the object is inactive"), 1);
}

TEST_F(EngineTest, AComponentDestroyedSeveralTimesInAFrameGoesOnceAtItsEnd) {
    SceneObject* o = engine().createObject("P");
    Probe* p = o->addComponent<Probe>();
    Probe* other = o->addComponent<Probe>();
    frames(1);
    take();
    // p is asked for four times in all and other once, mixed. Both probes record under the
    // object's name, so exactly two P.destroy lines mean one for each; a request that counted
    // twice would add a third.
    for (int i = 0; i < 3; ++i) engine().destroy(p);
    engine().destroy(other);
    engine().destroy(p);
    EXPECT_EQ(o->getComponents<Probe>().size(), 2u) << "not before the end of the frame";
    frames(1);
    const auto ev = take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "P.destroy"), 2);
    EXPECT_EQ(o->getComponents<Probe>().size(), 0u);
    EXPECT_EQ(engine().find("P"), o);
}

// ---- scenes ----

TEST_F(EngineTest, SceneLoadCancelsTheOldScenesCallsAndRoutinesButSurvivorsKeepTheirs) {
    engine().setBuildList({"Old", "New"});
    load(R"({"scene": "Old", "objects": [{"name": "P", "components": [{"type": "Probe"}, {"type": "Runner"}]},
                                           {"name": "Keep", "components": [{"type": "Probe"}]}]})");
    Probe* p = probe("P");
    Probe* keep = probe("Keep");
    Runner* r = p->object().getComponent<Runner>();
    // Moves Keep out of the scene's roots. This is the one difference between the two pending
    // calls below, which are alike in delay and method.
    engine().dontDestroyOnLoad(&keep->object());
    p->invoke("Ping", 1.f);
    keep->invoke("Ping", 1.f);
    RoutineHandle h = r->startRoutine(r->forever());
    // After this load p and r point to things that are gone. The rest of the test speaks of P by
    // name and through h, which can still be asked.
    load(R"({"scene": "New", "objects": [{"name": "Fresh"}]})");
    EXPECT_EQ(engine().activeSceneName(), "New");
    EXPECT_FALSE(h.running());
    // Of the two calls set for one second, only Keep's is left. The 70 frames below are about 1.17
    // s, enough for it to run once.
    EXPECT_EQ(engine().pendingCallCount(), 1u);
    take();
    frames(70);
    const auto ev = take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "Keep.Ping"), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "P.Ping"), 0);
    EXPECT_NE(engine().find("Keep"), nullptr);
    EXPECT_EQ(engine().find("P"), nullptr);
}

TEST_F(EngineTest, LoadByNameOrIndexTakesEffectAtTheEndOfTheFrame) {
    const std::string dir = ::testing::TempDir() + "/scenes_by_name";
    // Loading by name or index reads a file, so the scenes are written to a scenes folder below a
    // temporary directory, which is then made the content directory.
    std::filesystem::create_directories(dir + "/scenes");
    for (const char* n : {"Zero", "One"}) {
        std::ofstream(dir + "/scenes/" + n + ".json") << R"({"scene": ")" << n << R"(", "objects": [{"name": ")" << n << R"(Root"}]})";
    }
    // The content directory is shared by the whole process, so the old one is kept and put back at
    // the end for the tests that follow.
    const std::string saved = paths::contentDir();
    paths::setContentDir(dir);
    engine().setBuildList({"Zero", "One"});
    // Says only that the request was accepted. The switch happens at the end of the next frame,
    // which is why the active scene is looked at both before and after it.
    EXPECT_TRUE(engine().loadScene(0));
    EXPECT_EQ(engine().activeSceneName(), "");
    frames(1);
    EXPECT_EQ(engine().activeSceneName(), "Zero");
    EXPECT_TRUE(engine().loadScene("One"));
    frames(1);
    EXPECT_EQ(engine().activeSceneBuildIndex(), 1);
    EXPECT_NE(engine().find("OneRoot"), nullptr);
    // Both requests are refused at once with false and leave the current scene as it is, so no
    // frame is needed to see the failure.
    EXPECT_FALSE(engine().loadScene("Missing"));
    EXPECT_FALSE(engine().loadScene(7));
    EXPECT_EQ(log::count(LogLevel::Error, "not in the build list"), 1);

    // Asynchronous: progress holds at 0.9 until activation is allowed.
    auto op = engine().loadSceneAsync("Zero");
    // Set before any frame runs, so that the load cannot complete first. Ten frames are far more
    // than the three a load takes otherwise, so it is the flag that holds it.
    op->allowSceneActivation = false;
    frames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine().activeSceneName(), "One");
    op->allowSceneActivation = true;
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine().activeSceneName(), "Zero");
    paths::setContentDir(saved);
}

// The file of an asynchronous load is read away from the frames; the steps a loading screen sees stay frame by
// frame: 0.5 after the frame that asked, 0.9 (or the error) after the next, the scene after the one after.
TEST_F(EngineTest, AsynchronousLoadStepsAndAFailedReadAreFrameByFrame) {
    const std::string dir = ::testing::TempDir() + "/scenes_async";
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/scenes/Big.json") << R"({"scene": "Big", "objects": [{"name": "BigRoot"}]})";
    // The text breaks off inside an object, so this file can be read but not parsed. Gone, in the
    // build list below, has no file at all; both kinds of failure must show the same steps.
    std::ofstream(dir + "/scenes/Broken.json") << R"({"scene": "Broken", "objects": [{"name": )";
    const std::string saved = paths::contentDir();
    paths::setContentDir(dir);
    // All three names are listed, so each request is accepted and the failures come from reading
    // or parsing the scene, not from an unknown name.
    engine().setBuildList({"Big", "Broken", "Gone"});
    struct Case {
        const char* scene;
        // Progress expected after the first and the second frame. A load that goes well rests at
        // 0.9 and is not done yet, while a failed one goes straight to 1 and is done.
        float afterOne, afterTwo;
        bool doneAfterTwo;
        const char* activeAfterThree;
    };
    // Big has to come first: the two failing cases expect the scene it loaded to be still active
    // after them.
    for (const Case& c : {Case{"Big", 0.5f, 0.9f, false, "Big"}, Case{"Broken", 0.5f, 1.f, true, "Big"},
                          Case{"Gone", 0.5f, 1.f, true, "Big"}}) {
        SCOPED_TRACE(c.scene);
        // The log is not cleared between the cases, so each one counts from its own starting
        // number.
        const int errors = log::count(LogLevel::Error, "");
        auto op = engine().loadSceneAsync(c.scene);
        frames(1);
        EXPECT_FLOAT_EQ(op->progress(), c.afterOne);
        EXPECT_FALSE(op->isDone());
        frames(1);
        EXPECT_FLOAT_EQ(op->progress(), c.afterTwo);
        EXPECT_EQ(op->isDone(), c.doneAfterTwo);
        EXPECT_EQ(log::count(LogLevel::Error, "") - errors, c.doneAfterTwo ? 1 : 0);
        frames(1);
        EXPECT_TRUE(op->isDone());
        EXPECT_EQ(engine().activeSceneName(), c.activeAfterThree);
    }
    EXPECT_NE(engine().lastLoadError().find("Gone"), std::string::npos);
    // A reset while a read is under way waits for it and drops the load.
    auto pending = engine().loadSceneAsync("Big");
    engine().reset();
    frames(3);
    EXPECT_FALSE(pending->isDone());
    EXPECT_EQ(engine().find("BigRoot"), nullptr);
    paths::setContentDir(saved);
}

TEST_F(EngineTest, NoPhysicsStepsWhileTimeScaleIsZeroAndFixedStepCount) {
    class Counter : public EngineService {
    public:
        int steps = 0;
        float lastDt = 0;
        void physicsStep(float dt) override {
            ++steps;
            lastDt = dt;
        }
    } counter;
    // The engine is given a pointer to a local object, so the service must be taken out again
    // before the test returns.
    engine().addService(&counter);
    // Frame and physics step are both 0.02 s here, so each frame makes one step and 50 frames make
    // 50.
    frames(50, 0.02f);
    EXPECT_EQ(counter.steps, 50);
    EXPECT_FLOAT_EQ(counter.lastDt, 0.02f);
    engine().timeScale = 0.f;
    frames(50, 0.02f);
    EXPECT_EQ(counter.steps, 50);
    // At half speed 50 frames of 0.02 s give 0.5 s of game time, which is 25 steps more: 75.
    engine().timeScale = 0.5f;
    frames(50, 0.02f);
    EXPECT_EQ(counter.steps, 75);
    engine().timeScale = 1.f;
    engine().frame(5.f);  // a long hitch is clamped to a third of a second
    // A third of a second holds 16.67 steps of 0.02 s, so 16 or 17 are run depending on the time
    // left over from before; the tolerance of 1 covers both.
    EXPECT_NEAR(counter.steps, 75 + 17, 1);
    engine().removeService(&counter);
}

TEST_F(EngineTest, InstantiateCopiesATemplateWithItsOwnReferences) {
    load(R"({"templates": [{"name": "Bus", "components": [{"type": "Holder", "target": "Door", "probe": "Door"}],
                             "children": [{"name": "Door", "components": [{"type": "Probe"}]}]}],
             "objects": [{"name": "Spawner", "components": [{"type": "Holder", "prefab": "Bus"}]},
                         {"template": "Bus", "name": "Placed", "position": [1, 2, 3]}]})");
    SceneObject* placed = engine().find("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->transform.position(), Vec3(1, 2, 3));
    Holder* h = engine().find("Spawner")->getComponent<Holder>();
    // Clears what loading the scene recorded, Placed's own Door included, so that the next
    // comparison shows the copy's hooks alone.
    take();
    SceneObject* copy = engine().instantiate(h->prefab, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    // awake and enable have already run when instantiate returns, with no frame in between. Only
    // Door appears, because Holder has no hooks that record.
    EXPECT_EQ(take(), (std::vector<std::string>{"Door.awake", "Door.enable"}));
    Holder* ch = copy->getComponent<Holder>();
    EXPECT_EQ(ch->target.get(), copy->child(0)) << "a template's references point into its own copy";
    EXPECT_EQ(ch->probe.get(), copy->child(0)->getComponent<Probe>());
    // Placed came from the same template, so a reference resolved by name across the scene could
    // have ended at its Door instead.
    EXPECT_NE(ch->target.get(), placed->child(0));
}

TEST_F(EngineTest, TransformHierarchyKeepsWorldPose) {
    SceneObject* parent = engine().createObject("Parent");
    SceneObject* child = engine().createObject("Child");
    parent->transform.setLocalPosition({10, 0, 0});
    parent->transform.setEulerAngles({0, 90, 0});
    child->transform.setLocalPosition({0, 0, 5});
    // Without a second argument setParent keeps the world pose, so the child stays at (0, 0, 5)
    // although its parent is moved and turned.
    child->setParent(parent);
    EXPECT_NEAR(glm::distance(child->transform.position(), Vec3(0, 0, 5)), 0.f, 1e-4f);
    child->setParent(parent, false);
    // Detaching keeps the world pose, so the local position is (0, 0, 5) again. Attaching with
    // false then keeps that local value, and the parent's quarter turn about y carries it to (10,
    // 0, 0) + (5, 0, 0) = (15, 0, 0).
    child->setParent(nullptr);
    child->setParent(parent, false);
    EXPECT_NEAR(glm::distance(child->transform.position(), Vec3(10, 0, 0) + parent->transform.rotation() * Vec3(0, 0, 5)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(parent->transform.forward(), Vec3(1, 0, 0)), 0.f, 1e-5f);
}

// World values are cached; every change above an object must reach it, and only those.
TEST_F(EngineTest, CachedWorldPosesFollowEveryChangeAboveAndOnlyThose) {
    SceneObject* root = engine().createObject("Root");
    SceneObject* arm = engine().createObject("Arm");
    SceneObject* hand = engine().createObject("Hand");
    SceneObject* other = engine().createObject("Other");
    arm->setParent(root);
    hand->setParent(arm);
    hand->transform.setLocalPosition({0, 0, 2});
    EXPECT_EQ(hand->transform.position(), Vec3(0, 0, 2));

    struct Change {
        const char* what;
        std::function<void()> apply;
        Vec3 handAt;
    };
    // The changes add up, so the order of the rows matters. The hand's local (0, 0, 2) is first
    // shifted to (10, 0, 2), then turned to (2, 0, 0) from the root, giving 12, then doubled to 4,
    // giving 14. Moving the hand to (0, 1, 0) makes its offset (0 - 10, 1, 0) / 2 = (-5, 0.5, 0)
    // in the root's space, and that is its world position once the arm hangs under the unmoved
    // other.
    const Change changes[] = {
        {"the root moves", [&] { root->transform.setLocalPosition({10, 0, 0}); }, {10, 0, 2}},
        {"the arm turns", [&] { arm->transform.setLocalEulerAngles({0, 90, 0}); }, {12, 0, 0}},
        {"the root grows", [&] { root->transform.setLocalScale(Vec3(2.f)); }, {14, 0, 0}},
        {"the hand moves itself", [&] { hand->transform.setPosition({0, 1, 0}); }, {0, 1, 0}},
        {"the arm goes under another object", [&] { arm->setParent(other, false); }, {-5, 0.5f, 0}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const std::uint64_t handBefore = hand->transform.version();
        const std::uint64_t rootBefore = root->transform.version();
        // Without this read there might be no cached value yet, and a cache that failed to notice
        // the change could go unseen.
        hand->transform.position();  // fills the cache
        c.apply();
        EXPECT_NE(hand->transform.version(), handBefore);
        EXPECT_NEAR(glm::distance(hand->transform.position(), c.handAt), 0.f, 1e-4f);
        // A fresh walk through the parents agrees.
        Mat4 walked(1.f);
        for (const SceneObject* x = hand; x; x = x->parent()) {
            const Transform& t = x->transform;
            // Each level's translation, rotation and scale go on the left of what has been
            // gathered, since the walk climbs from the hand to the top. The last column,
            // walked[3], is then the hand's world position.
            walked = glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                     glm::scale(Mat4(1.f), t.localScale()) * walked;
        }
        EXPECT_NEAR(glm::distance(Vec3(walked[3]), hand->transform.position()), 0.f, 1e-4f);
        if (std::string(c.what) == "the hand moves itself") {
            EXPECT_EQ(root->transform.version(), rootBefore) << "a change below does not reach up";
        }
    }
    // Set again to what it already is, nothing has moved: what skips unmoved things by the version still skips.
    const std::uint64_t handBefore = hand->transform.version();
    const std::uint64_t rootBefore = root->transform.version();
    root->transform.setLocalPosition(root->transform.localPosition());
    root->transform.setLocalRotation(root->transform.localRotation());
    root->transform.setLocalScale(root->transform.localScale());
    EXPECT_EQ(root->transform.version(), rootBefore);
    EXPECT_EQ(hand->transform.version(), handBefore);
}

// ---- per-frame hooks of many types ----

// Takes one step on other components from inside its next update, to show what the rest of that frame runs.
class Stepper : public Component {
    ENG_COMPONENT(Stepper)
public:
    std::function<void()> duringUpdate;
    // Counted instead of recorded, so physics steps do not mix into the event lists that the tests
    // compare.
    int fixedSteps = 0;
    void onEnable() override { record(*this, "enable"); }
    void start() override { record(*this, "start"); }
    void update() override {
        record(*this, "update");
        // The step is taken out of the member before it is called, so it runs in one update only
        // and the next frame shows its after-effects without a repeat. An empty function tests
        // false and is skipped.
        if (auto step = std::exchange(duringUpdate, {})) step();
    }
    void fixedUpdate() override { ++fixedSteps; }
    void lateUpdate() override { record(*this, "late"); }
    void onDisable() override { record(*this, "disable"); }
    void onDestroy() override { record(*this, "destroy"); }
};
ENG_REGISTER(Stepper)

// Has an update only.
class Watcher : public Component {
    ENG_COMPONENT(Watcher)
public:
    void update() override { record(*this, "update"); }
};
ENG_REGISTER(Watcher)

// Registered, with its base's hooks.
class QuietStepper : public Stepper {
    ENG_COMPONENT(QuietStepper)
};
ENG_REGISTER(QuietStepper)

// Overrides its base's update but reports its base's registry entry as its own.
class LoudWatcher : public Watcher {
public:
    static const ClassInfo& staticClass() {
        // A function's static is set up on the first call only, so define runs once however often
        // the class is asked for.
        static const ClassInfo& info = Registry::define<LoudWatcher>("LoudWatcher");
        return info;
    }
    void update() override { record(*this, "loud update"); }
};

class HookPassTest : public EngineTest {
protected:
    // S1, W1, S2, W2: steppers and watchers made in turn, through their first frame.
    void SetUp() override {
        // Also called again by a test for each of its cases, so it starts by resetting the engine
        // through the base and emptying the two lists, whose pointers are dead after that reset.
        EngineTest::SetUp();
        steppers.clear();
        watchers.clear();
        // The two types are made in turn, so the order by creation, S1 W1 S2 W2, differs from the
        // order by type, S1 S2 W1 W2, and a test can tell which one the engine follows.
        for (const char* n : {"S1", "W1", "S2", "W2"}) {
            SceneObject* o = engine().createObject(n);
            if (n[0] == 'S') {
                steppers.push_back(o->addComponent<Stepper>());
            } else {
                watchers.push_back(o->addComponent<Watcher>());
            }
        }
        engine().timeScale = 0.f;  // no physics steps between the hooks looked at
        // Gets the starts over with, and take() then drops them, so a test begins with components
        // that are already running.
        frames(1);
        take();
    }

public:
    // Public because the case tables reach the lists through a HookPassTest&, and a class derived
    // from it, as each TEST_F is, may not use protected members through a reference to the base.
    std::vector<Stepper*> steppers;
    std::vector<Watcher*> watchers;
};

TEST_F(HookPassTest, TypesRunInTheOrderTheyJoinedAndEachTypeInTheOrderItsComponentsJoined) {
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"S1.update", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late"}));

    // A type that had nothing left to run joins again after the others, its components in their new order.
    steppers[0]->setEnabled(false);
    steppers[1]->setEnabled(false);
    steppers[1]->setEnabled(true);
    steppers[0]->setEnabled(true);
    take();
    frames(2);
    const std::vector<std::string> frame = {"W1.update", "W2.update", "S2.update", "S1.update", "S2.late", "S1.late"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(take(), twice) << "the order holds from frame to frame";
}

TEST_F(HookPassTest, ChangesMadeDuringAnUpdateShowInTheRestOfTheFrameAsTheEngineRulesSay) {
    struct Case {
        const char* step;
        std::function<void(HookPassTest&)> before;  // before the frame, not inside it
        // Called from S1's update, the first hook of the frame, so that all the remaining updates
        // and the late updates can show the effect.
        std::function<void(HookPassTest&)> duringS1;
        std::vector<std::string> thatFrame;
        std::vector<std::string> nextFrame;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, [](HookPassTest&) {},
         {"S1.update", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late"},
         {"S1.update", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late"}},
        {"disable a later one of the same type", {}, [](HookPassTest& t) { t.steppers[1]->setEnabled(false); },
         {"S1.update", "S2.disable", "W1.update", "W2.update", "S1.late"},
         {"S1.update", "W1.update", "W2.update", "S1.late"}},
        {"disable one of a type that runs later", {}, [](HookPassTest& t) { t.watchers[0]->setEnabled(false); },
         {"S1.update", "S2.update", "W2.update", "S1.late", "S2.late"},
         {"S1.update", "S2.update", "W2.update", "S1.late", "S2.late"}},
        {"deactivate every component of a type that runs later",
         {},
         [](HookPassTest& t) {
             // Watcher records nothing but update, so these switches leave no disable lines in the
             // expected events.
             for (Watcher* w : t.watchers) w->object().setActive(false);
         },
         {"S1.update", "S2.update", "S1.late", "S2.late"},
         {"S1.update", "S2.update", "S1.late", "S2.late"}},
        {"switch a later one off and on: its update waits, its late update does not", {},
         [](HookPassTest& t) {
             t.steppers[1]->setEnabled(false);
             t.steppers[1]->setEnabled(true);
         },
         {"S1.update", "S2.disable", "S2.enable", "W1.update", "W2.update", "S1.late", "S2.late"},
         {"S1.update", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late"}},
        {"switch one of a type that runs later off and on: it waits for the next frame, then runs last", {},
         [](HookPassTest& t) {
             // W1 leaves and rejoins behind W2, so the order stays changed in the next frame. S2,
             // in the case above, was already the last of its type, so the same move does not show
             // there.
             t.watchers[0]->setEnabled(false);
             t.watchers[0]->setEnabled(true);
         },
         {"S1.update", "S2.update", "W2.update", "S1.late", "S2.late"},
         {"S1.update", "S2.update", "W2.update", "W1.update", "S1.late", "S2.late"}},
        {"enable a started one", [](HookPassTest& t) { t.steppers[1]->setEnabled(false); },
         [](HookPassTest& t) { t.steppers[1]->setEnabled(true); },
         {"S1.update", "S2.enable", "W1.update", "W2.update", "S1.late", "S2.late"},
         {"S1.update", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late"}},
        {"add a component: it starts next frame", {},
         [](HookPassTest&) { engine().createObject("S3")->addComponent<Stepper>(); },
         {"S1.update", "S3.enable", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late"},
         {"S3.start", "S1.update", "S2.update", "S3.update", "W1.update", "W2.update", "S1.late", "S2.late", "S3.late"}},
        {"destroy a later one: it runs to the end of the frame", {},
         [](HookPassTest& t) { engine().destroy(&t.steppers[1]->object()); },
         {"S1.update", "S2.update", "W1.update", "W2.update", "S1.late", "S2.late", "S2.disable", "S2.destroy"},
         {"S1.update", "W1.update", "W2.update", "S1.late"}},
        {"disable itself", {}, [](HookPassTest& t) { t.steppers[0]->setEnabled(false); },
         {"S1.update", "S1.disable", "S2.update", "W1.update", "W2.update", "S2.late"},
         {"S2.update", "W1.update", "W2.update", "S2.late"}},
    };
    for (const Case& c : cases) {
        SetUp();
        // Most cases leave this empty, and calling an empty std::function would throw. What it
        // records is dropped by the take() after it, such as the S2.disable of the case that
        // enables a started one.
        if (c.before) c.before(*this);
        take();
        // c is captured by reference, which holds because the step is used up in the frame run
        // just below, while the case is still there.
        steppers[0]->duringUpdate = [this, &c] { c.duringS1(*this); };
        frames(1);
        EXPECT_EQ(take(), c.thatFrame) << c.step;
        frames(1);
        EXPECT_EQ(take(), c.nextFrame) << c.step << ", next frame";
    }
}

// Components of a type made one after another lie side by side and the type's loop walks them by address; the
// order must still be the order they joined, also once freed places are taken again (last freed first) and some
// rejoin, and one switched off in the middle of the walk must not run.
TEST_F(HookPassTest, ManyOfATypeRunInTheOrderTheyJoinedThroughFreedPlacesTakenAgain) {
    // Clears away the fixture's two steppers, leaving only the M ones of this type. The watchers
    // stay and are filtered out by name further down.
    for (Stepper* w : steppers) engine().destroy(&w->object());
    frames(1);
    std::vector<Stepper*> made;
    auto make = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The number in the name is the index in made. Destroyed entries are left in the
            // vector for that reason, and their pointers must not be followed.
            made.push_back(engine().createObject("M" + std::to_string(made.size()))->addComponent<Stepper>());
        }
    };
    make(40);
    frames(1);
    // Indices 0, 3, 6 up to 39: 14 of the 40. The 20 made next fill those 14 places and need 6
    // fresh ones, so order by address and order of joining come apart.
    for (size_t i = 0; i < made.size(); i += 3) engine().destroy(&made[i]->object());
    frames(1);
    make(20);  // into the freed places, the last freed first, then fresh ones
    frames(1);
    // Neither rising nor falling, and one of them from the second batch, so no order by index or
    // address could pass for the order of rejoining.
    for (size_t i : {4u, 1u, 50u}) {
        made[i]->setEnabled(false);
        made[i]->setEnabled(true);  // to the end of the order, in this order
    }
    std::vector<std::string> order;
    for (size_t i = 0; i < made.size(); ++i) {
        // The test for destroyed entries comes first, so made[i] is followed only for those still
        // alive. The three that rejoined are left out here and added at the end.
        if ((i >= 40 || i % 3 != 0) && i != 4 && i != 1 && i != 50) order.push_back(made[i]->name() + ".update");
    }
    for (size_t i : {4u, 1u, 50u}) order.push_back(made[i]->name() + ".update");
    // Runs one frame and keeps only the updates of the M objects. The watchers' updates and lines
    // such as enable, disable or late are dropped, so the result can be compared with order
    // directly.
    auto updatesOfAFrame = [&] {
        take();
        frames(1);
        std::vector<std::string> updates;
        for (const std::string& e : take()) {
            if (e.rfind("M", 0) == 0 && e.ends_with(".update")) updates.push_back(e);
        }
        return updates;
    };
    EXPECT_EQ(updatesOfAFrame(), order);

    // Switched off by an earlier one in the middle of the walk: the rest of the walk skips it, and only it.
    Stepper* victim = made[31];
    // M2 leads the order, since M0 was destroyed and M1 has moved to the end. M31 is still ahead
    // in the same walk when it is switched off, so it must be skipped even though the walk has
    // begun.
    made[2]->duringUpdate = [victim] { victim->setEnabled(false); };
    std::vector<std::string> without = order;
    std::erase(without, victim->name() + ".update");
    EXPECT_EQ(updatesOfAFrame(), without);
    EXPECT_EQ(updatesOfAFrame(), without);
}

TEST_F(EngineTest, OnlyStartedComponentsWhoseTypeOverridesAHookAreRunForIt) {
    engine().createObject("H")->addComponent<Holder>();
    engine().createObject("P")->addComponent<Probe>();
    engine().createObject("S")->addComponent<Stepper>();
    engine().createObject("W")->addComponent<Watcher>();
    engine().createObject("Q")->addComponent<QuietStepper>();
    engine().createObject("L")->addComponent<LoudWatcher>();
    engine().createObject("Off")->addComponent<Stepper>()->setEnabled(false);
    EXPECT_EQ(engine().hookCounts().update, 0u) << "none has started";
    // A step of 0.02 s gives one physics step in each frame, so the two frames of this test make
    // fixedSteps 2 below.
    frames(1, 0.02f);
    const Engine::HookCounts n = engine().hookCounts();
    // Probe, Stepper, Watcher, QuietStepper and LoudWatcher, one component each. The second
    // Stepper, on Off, was disabled before its first frame and never started, so it is not
    // counted.
    EXPECT_EQ(n.update, 5u) << "every type but the holder's";
    EXPECT_EQ(n.fixedUpdate, 2u) << "the steppers";
    EXPECT_EQ(n.lateUpdate, 3u) << "the probe and the steppers";
    take();
    frames(1, 0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"P.update", "S.update", "W.update", "Q.update", "L.loud update", "P.late",
                                                "S.late", "Q.late"}))
        << "a registered subclass runs its base's hooks; one that reports its base's entry still runs its own";
    EXPECT_EQ(engine().find("S")->getComponent<Stepper>()->fixedSteps, 2);
    EXPECT_EQ(engine().find("Q")->getComponent<Stepper>()->fixedSteps, 2);
}

// Records the phase each of its hooks runs in, with a routine that resumes every frame and a delayed call.
class PhaseProbe : public Component {
    ENG_COMPONENT(PhaseProbe)
public:
    void start() override { startRoutine(everyFrame()); }
    void fixedUpdate() override { g_events.push_back("fixed update"); }
    void update() override {
        g_events.push_back("update");
        // Schedules one call for each update, so a frame that is already under way shows one
        // delayed call next to the routine's one resume.
        invoke("Delayed", 0.f);
    }
    void lateUpdate() override { g_events.push_back("late update"); }
    // The text with a question mark stands for a call in the wrong phase. It is not among the
    // names the test looks for, so the expected entry would be missing and the comparison would
    // fail.
    void Delayed() { g_events.push_back(engine().phase() == Engine::Phase::Timers ? "delayed call" : "delayed call?"); }
    Routine everyFrame() {
        for (;;) {
            // The wait comes before the record, so the routine adds nothing when it is started and
            // one line for each frame it is resumed in.
            co_await NextFrame{};
            g_events.push_back(engine().phase() == Engine::Phase::Timers ? "routine" : "routine?");
        }
    }
    static void bind(ClassBuilder<PhaseProbe>& b) { b.op("Delayed", &PhaseProbe::Delayed); }
};
ENG_REGISTER(PhaseProbe)

// A service of one place in the order, recording its hooks under its name.
class PhaseService : public EngineService {
public:
    explicit PhaseService(std::string name) : name_(std::move(name)) {}
    void beginFrame() override { g_events.push_back(name_ + " begins"); }
    void physicsStep(float) override { g_events.push_back(name_ + " steps"); }
    void render() override { g_events.push_back(name_ + " renders"); }

private:
    std::string name_;
};

TEST_F(EngineTest, AFrameRunsItsPhasesInOrderAndTheServicesInTheirPlacesWhateverTheOrderTheyCameIn) {
    // Added last to first: the order they run in is their places', not their arrival's.
    PhaseService tools("tools"), render("renderer"), physics("physics"), input("input");
    const std::vector<std::pair<PhaseService*, ServiceOrder>> added = {{&tools, ServiceOrder::Tools},
                                                                       {&render, ServiceOrder::Rendering},
                                                                       {&physics, ServiceOrder::Physics},
                                                                       {&input, ServiceOrder::Input}};
    for (const auto& [s, order] : added) engine().addService(s, order);
    load(R"({"scene": "T", "objects": [{"name": "P", "components": [{"type": "PhaseProbe"}]}]})");
    frames(1, 0.02f);  // starts the probe, its routine and its delayed call
    take();
    // One step of 0.02 s, so that the physics hooks are expected once. The frame before it is
    // dropped, as it also holds the start of the probe and its routine.
    frames(1, 0.02f);
    const std::vector<std::string> frame = take();
    // The services are locals, so they are taken out before the test can return, and ahead of the
    // comparison.
    for (const auto& [s, order] : added) engine().removeService(s);
    // Keeps the events whose text is in names, in the order the frame recorded them and with
    // repeats. The order of names itself has no effect, so a hook that ran twice or in the wrong
    // place still shows.
    auto only = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> out;
        for (const std::string& e : frame) {
            for (const char* n : names) {
                if (e == n) out.push_back(e);
            }
        }
        return out;
    };
    // The phases of a frame, each service's hooks in its phase and in the services' order.
    EXPECT_EQ(only({"input begins", "physics begins", "renderer begins", "tools begins", "fixed update", "input steps",
                    "physics steps", "renderer steps", "tools steps", "update", "delayed call", "routine",
                    "late update", "input renders", "physics renders", "renderer renders", "tools renders"}),
              (std::vector<std::string>{"input begins", "physics begins", "renderer begins", "tools begins",
                                        "fixed update", "input steps", "physics steps", "renderer steps", "tools steps",
                                        "update", "delayed call", "routine", "late update", "input renders",
                                        "physics renders", "renderer renders", "tools renders"}))
        << ::testing::PrintToString(frame);
}

}  // namespace
}  // namespace eng
