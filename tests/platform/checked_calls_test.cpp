// Delayed calls named by method, callbacks that outlive their target,
// runtime-state fields and empty handles.
#include "platform/core/callback.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace eng {
namespace {

// Fixture component for the tests below. bind registers Ping as an operation and state as a
// read-only field, but leaves out NotAnOperation, which has the same signature as Ping, so a test
// can hand invoke a method that differs only in not being registered.
class Caller : public Component {
    ENG_COMPONENT(Caller)
public:
    int pings = 0;
    int state = 0;  // runtime state
    void Ping() { ++pings; }
    void NotAnOperation() {}
    void Add(int n) { pings += n; }
    static void bind(ClassBuilder<Caller>& b) {
        b.field("pings", &Caller::pings).field("state", &Caller::state).readOnly().op("Ping", &Caller::Ping);
    }
};
ENG_REGISTER(Caller)

class CheckedCalls : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        log::clearMemory();
    }
    void TearDown() override { engine().reset(); }
    // Returns null when the text does not parse or the engine refuses the scene. Only a parse
    // failure also fails the test, so a caller may expect a refusal by checking for null.
    Caller* load(const std::string& json = R"({"objects": [{"name": "C", "components": [{"type": "Caller"}]}]})") {
        std::string err;
        auto def = parseScene(json, "fixture.json", err);
        EXPECT_TRUE(def) << err;
        if (!def || !engine().loadSceneFromDef(def)) return nullptr;
        return engine().roots().back()->getComponent<Caller>();
    }
    static void seconds(float s) {
        // Half is added before the cut to int, so a product that lands just under a whole number
        // keeps its last frame: 1.05 s makes 63 frames, not 62.
        for (int i = 0; i < static_cast<int>(s * 60.f + 0.5f); ++i) engine().frame(1.f / 60.f);
    }
};

TEST_F(CheckedCalls, AMethodNamesItsRegisteredOperationForEveryDelayedCallKind) {
    Caller* c = load();
    ASSERT_TRUE(c);
    c->invoke(&Caller::Ping, 0.5f);
    EXPECT_TRUE(c->isInvoking(&Caller::Ping));
    EXPECT_TRUE(c->isInvoking("Ping")) << "the call is the same one data would name";
    seconds(0.6f);
    EXPECT_EQ(c->pings, 1);

    // A call started by its data name is cancelled by its method, and the reverse.
    c->invokeRepeating("Ping", 0.f, 0.25f);
    c->cancelInvoke(&Caller::Ping);
    EXPECT_FALSE(c->isInvoking("Ping"));
    c->invokeRepeating(&Caller::Ping, 0.f, 0.25f);
    seconds(1.05f);
    c->cancelInvoke("Ping");
    // One ping from the single call above, then five from the repeating one at 0, 0.25, 0.5, 0.75
    // and 1 s; the next would fall at 1.25 s, after the 63 frames.
    EXPECT_EQ(c->pings, 1 + 5);
    EXPECT_FALSE(c->isInvoking(&Caller::Ping));
}

TEST_F(CheckedCalls, AMethodThatIsNotAnOperationIsAnErrorLineAndNothingIsScheduled) {
    Caller* c = load();
    ASSERT_TRUE(c);
    c->invoke(&Caller::NotAnOperation, 1.f);
    EXPECT_EQ(log::count(LogLevel::Error, "Caller: a delayed call names a method that is not registered"), 1);
    EXPECT_FALSE(c->isInvoking(&Caller::NotAnOperation));
    EXPECT_EQ(engine().pendingCallCount(), 0u);
}

TEST_F(CheckedCalls, ACallbackRunsOnlyWhileItsTargetLives) {
    Caller* c = load();
    ASSERT_TRUE(c);
    std::function<void()> ping = whileAlive(c, &Caller::Ping, "the ping was dropped");
    std::function<void(int)> add = whileAlive(c, [](Caller& target, int n) { target.Add(n); });
    ping();
    add(10);
    EXPECT_EQ(c->pings, 11);

    engine().destroy(&c->object());
    // destroy takes effect at the end of a frame, so a frame must pass before the callbacks find
    // their target gone. From here on c must not be read.
    seconds(0.1f);
    ping();
    add(10);
    EXPECT_EQ(log::count(LogLevel::Warning, "the ping was dropped"), 1);
    EXPECT_EQ(log::count(LogLevel::Warning, ""), 1) << "a callback without a warning is dropped silently";
}

TEST_F(CheckedCalls, RuntimeStateCannotBeSetByASceneButReadsAndSetsFromCode) {
    // The text parses, or load would fail the test itself; the refusal comes from
    // loadSceneFromDef, which leaves its reason in lastLoadError.
    EXPECT_FALSE(load(R"({"objects": [{"name": "C", "components": [{"type": "Caller", "state": 3}]}]})"));
    EXPECT_NE(engine().lastLoadError().find("fixture.json: object \"C\", component Caller, field state: runtime state"),
              std::string::npos)
        << engine().lastLoadError();

    Caller* c = load();
    ASSERT_TRUE(c);
    c->state = 4;
    EXPECT_EQ(c->classInfo().field("state")->get(c).asNumber(), 4);
}

#ifndef NDEBUG
TEST(EmptyHandleDeathTest, DereferencingAnEmptyHandleStopsWithTheTypeName) {
    Ref<Caller> empty;
    // EXPECT_DEATH runs the statement in a child process, so the stop does not end the test run.
    // The .* allows for however the compiler spells the unnamed namespace in the type name.
    EXPECT_DEATH((void)empty->pings, "an empty handle to eng::.*Caller was dereferenced");
}
#endif

}  // namespace
}  // namespace eng
