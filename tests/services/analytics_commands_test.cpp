// The runner's `event` check over the real reporter and analytics record.
#include "app/runner/runner.h"
#include "platform/system/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "services/firebase_manager.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

namespace analytics = eng::analytics;

// What a script calls into to make the game report something.
class EventSender : public eng::Component {
    ENG_COMPONENT(EventSender)
public:
    // Carries the level from CompleteLater to CompleteNow, since the delayed call is given only a
    // name and a delay. A second CompleteLater before the first has fired would overwrite it.
    std::string later;
    void Complete(std::string level) { FirebaseManager::LevelComplete(level); }
    void Fail(std::string level) { FirebaseManager::LevelFail(level); }
    void CompleteLater(std::string level) {
        later = level;
        // The target is named as text, so a rename of CompleteNow must change this string and the
        // one in bind together.
        invoke("CompleteNow", 1.f);
    }
    void CompleteNow() { FirebaseManager::LevelComplete(later); }
    static void bind(eng::ClassBuilder<EventSender>& b) {
        b.op("Complete", &EventSender::Complete)
            .op("Fail", &EventSender::Fail)
            .op("CompleteLater", &EventSender::CompleteLater)
            .op("CompleteNow", &EventSender::CompleteNow);
    }
};
ENG_REGISTER(EventSender)

class EventCheck : public ::testing::Test {
protected:
    // The old state folder is read before it is replaced, so that TearDown can put it back. The
    // sender object is created last because the engine reset before it empties the scene.
    void SetUp() override {
        previousState_ = eng::paths::stateDir();
        eng::paths::setStateDir(dir_.file("state"));
        analytics::reset();
        eng::engine().reset();
        eng::engine().createObject("Sender")->addComponent<EventSender>();
    }
    void TearDown() override {
        eng::engine().reset();
        analytics::reset();
        // Restored here, while dir_ still exists: members are destroyed after TearDown, and the
        // global path must not go on naming a removed folder.
        eng::paths::setStateDir(previousState_);
    }

    struct Result {
        int code;
        std::string out;
    };
    // Plays the script in a runner of its own and returns its exit code with whatever it wrote.
    // The name given here is the prefix of the messages the tests expect, as in "events.txt:5: ".
    static Result run(const std::string& script) {
        std::ostringstream out;
        runner::Runner r(out);
        const int code = r.run(script, "events.txt");
        return {code, out.str()};
    }

    test::TempDir dir_{"event-check"};
    std::string previousState_;
};

TEST_F(EventCheck, HoldsOnlyForAnEventOfThatNameSinceThePreviousCheckThatHeld) {
    const Result r = run(R"(expect event "level_complete_CityMode3"
call @EventSender Complete "CityMode3"
call @EventSender Fail "CityMode_Fail3"
expect event "level_complete_CityMode3"
expect event "leve_fail_CityMode_Fail3"
call @EventSender Complete "CityMode3"
expect event "level_complete_CityMode"
expect event "level_complete_CityMode3"
expect event "level_complete_CityMode3"
call @EventSender CompleteLater "City..Mode4"
expect event "level_complete_City_Mode4"
until event "level_complete_City_Mode4" within 2
)");
    EXPECT_EQ(r.code, 1);
    // Line 1: nothing sent yet. Line 5: the check on line 4 read past the fail event.
    // Line 7: names match whole, not by prefix. Line 9: line 8 took the only one.
    // Line 11: the delayed event has not been sent yet.
    const std::string expected =
        "events.txt:1: expected event \"level_complete_CityMode3\" got no such event among 0 new events\n"
        "events.txt:5: expected event \"leve_fail_CityMode_Fail3\" got no such event among 0 new events\n"
        "events.txt:7: expected event \"level_complete_CityMode\" got no such event among 1 new events: "
        "level_complete_CityMode3\n"
        "events.txt:9: expected event \"level_complete_CityMode3\" got no such event among 0 new events\n"
        "events.txt:11: expected event \"level_complete_City_Mode4\" got no such event among 0 new events\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(EventCheck, AnEventThatFailedToSendIsNotSeen) {
    analytics::setFailSends(true);
    const Result r = run(R"(call @EventSender Complete "CityMode2"
expect log contains "Analytics: Error in LevelCompleteAnalytics :"
expect event "level_complete_CityMode2"
)");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "events.txt:3: expected event \"level_complete_CityMode2\" got no such event among 0 new events\n");
}

TEST_F(EventCheck, AScriptWithAMalformedCheckIsRefusedBeforeItRuns) {
    // In turn: a name without quotes, no name, two names, and a wait without a name. The valid
    // call put before each would send an event if the script were started.
    for (const char* line : {"expect event level_complete_CityMode3", "expect event",
                             "expect event \"a\" \"b\"", "until event within 3"}) {
        SCOPED_TRACE(line);
        const Result r = run(std::string("call @EventSender Complete \"CityMode3\"\n") + line + "\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.out.find("events.txt:2: "), std::string::npos) << r.out;
        EXPECT_EQ(analytics::eventCount(), 0u) << "nothing runs from a refused script";
    }
}

}  // namespace
