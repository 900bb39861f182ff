/*
 * Exercises the analytics calls through their visible effects: the JSON lines in the record file,
 * the events kept in memory, and the continuations posted to the main thread. The fixture gives a
 * test its own temporary state folder and a clock driven by now_, so record contents and times are
 * predictable. Tests log events, then compare the file read back from recordPath() with events(),
 * eventCount() or eventsSince(). The analytics settings are process-wide, so setup resets them,
 * and the dependency tests must wait for workers before draining the main queue.
 */
#include "platform/system/analytics.h"
#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/core/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace analytics = eng::analytics;
namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, so a missing record shows up as a wrong line
// count in the caller. A last line without a newline still counts.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // that ends in them; afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "busgame-analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Read before the override below, or TearDown would restore the temporary path.
        previousState_ = eng::paths::stateDir();
        eng::paths::setStateDir(dir_ + "/state");
        analytics::reset();
        // The clock reads now_ at the time of the call, so a test sets the time of the next event
        // by assigning now_ first. It holds a pointer to this fixture and must not be called once
        // the fixture is gone.
        analytics::setClock([this] { return now_; });
        // Workers go first because they can still post to the main queue; draining before they
        // finish could leave an old continuation to run inside this test.
        eng::waitForWorkers();
        eng::drainMainThreadQueue();
        eng::log::clearMemory();
    }
    void TearDown() override {
        analytics::reset();
        // Restored before the folder is deleted, so the process isn't left pointing at a state
        // path that no longer exists.
        eng::paths::setStateDir(previousState_);
        fs::remove_all(dir_);
    }

    std::string dir_;
    std::string previousState_;
    double now_ = 0.0;
};

TEST_F(Analytics, EachEventIsOneJsonLineWithItsNameAndGameTime) {
    struct Case {
        std::string name;
        double time;
    };
    const std::vector<Case> cases = {
        {"level_complete_CityMode3", 12.5},
        {"quote\"and\\backslash", 13.0},
        {"tab\tand\nnewline", 14.25},
        {"caf\xc3\xa9", 15.0},  // UTF-8 passes through
        {"", 16.0},
    };
    for (const Case& c : cases) {
        now_ = c.time;
        analytics::logEvent(c.name);
    }

    const std::vector<std::string> lines = readLines(analytics::recordPath());
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const nlohmann::json j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j.at("event").get<std::string>(), cases[i].name);
        EXPECT_DOUBLE_EQ(j.at("time").get<double>(), cases[i].time);
    }
    // Parsing back would accept any key order or spacing; this comparison pins the exact bytes,
    // including the escapes and 13.0 keeping its decimal.
    EXPECT_EQ(lines[1], R"({"event":"quote\"and\\backslash","time":13.0})");
}

TEST_F(Analytics, ANameThatIsNotValidUtf8StillMakesAReadableLine) {
    // The byte 0xff can't occur in valid UTF-8, and the JSON library's default dump throws on it.
    // Only the line's readability is checked, not what replaces the byte.
    analytics::logEvent("bad\xff");
    const std::vector<std::string> lines = readLines(analytics::recordPath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(nlohmann::json::accept(lines[0]));
}

TEST_F(Analytics, TheRecordIsAppendedAcrossRunsAndTheMemoryKeepsNameAndTime) {
    analytics::logEvent("splash_scene");
    analytics::clear();  // a new run keeps the file, starts an empty memory
    now_ = 4.0;
    analytics::logEvent("main_menu");

    EXPECT_EQ(readLines(analytics::recordPath()).size(), 2u);
    const std::vector<analytics::Event> kept = analytics::events();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "main_menu");
    EXPECT_DOUBLE_EQ(kept[0].time, 4.0);
}

TEST_F(Analytics, ACursorSeesOnlyTheEventsAfterIt) {
    analytics::logEvent("select_mode_CityModeCityMode");
    const std::size_t cursor = analytics::eventCount();
    EXPECT_TRUE(analytics::eventsSince(cursor).empty());

    analytics::logEvent("level_select_Select_City_Level3");
    analytics::logEvent("level_pause_CityModePause3");
    const std::vector<analytics::Event> newer = analytics::eventsSince(cursor);
    ASSERT_EQ(newer.size(), 2u);
    EXPECT_EQ(newer[0].name, "level_select_Select_City_Level3");
    EXPECT_EQ(newer[1].name, "level_pause_CityModePause3");
    // The count is 3 here and the cursor 1, so this asks from position 11: a cursor past the end
    // yields nothing rather than an error.
    EXPECT_TRUE(analytics::eventsSince(cursor + 10).empty());

    analytics::clear();
    EXPECT_EQ(analytics::eventCount(), 0u);
    EXPECT_TRUE(analytics::eventsSince(0).empty());
}

TEST_F(Analytics, AFailingSendThrowsAndKeepsNothing) {
    analytics::logEvent("before");
    analytics::setFailSends(true);
    EXPECT_THROW(analytics::logEvent("lost"), std::runtime_error);
    analytics::setFailSends(false);
    analytics::logEvent("after");

    const std::vector<analytics::Event> kept = analytics::events();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "before");
    EXPECT_EQ(kept[1].name, "after");
    // Two lines for three calls: the failed send must leave no trace in the file either, so that
    // file and memory agree.
    EXPECT_EQ(readLines(analytics::recordPath()).size(), 2u);
}

TEST_F(Analytics, ARecordThatCannotBeWrittenIsAFailedSendNotASilentLoss) {
    // The state folder would have to live inside a plain file.
    const std::string blocker = dir_ + "/not-a-folder";
    // The temporary stream closes at the end of this statement, so the plain file exists before
    // the state path is put beneath it.
    std::ofstream(blocker) << "x";
    eng::paths::setStateDir(blocker + "/state");

    EXPECT_THROW(analytics::logEvent("level_complete_CityMode1"), std::runtime_error);
    EXPECT_EQ(analytics::eventCount(), 0u);
}

TEST_F(Analytics, WithCollectionOffEventsAreDroppedWithoutError) {
    analytics::setCollectionEnabled(false);
    EXPECT_NO_THROW(analytics::logEvent("dropped"));
    analytics::setCollectionEnabled(true);
    analytics::logEvent("kept");

    const std::vector<analytics::Event> kept = analytics::events();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "kept");
    EXPECT_EQ(readLines(analytics::recordPath()).size(), 1u);
}

TEST_F(Analytics, TheDependencyCheckContinuesOnTheMainThreadOnlyWhenDrained) {
    struct Case {
        const char* label;
        analytics::DependencyStatus status;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"available", analytics::DependencyStatus::Available, ""},
        {"update required", analytics::DependencyStatus::UpdateRequired, ""},
        {"check throws", analytics::DependencyStatus::Available, "play services missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        analytics::setDependencyStatus(c.status);
        analytics::setDependencyCheckError(c.error);

        // The continuation captures these locals by reference, so it has to run before the loop
        // iteration ends; the drain below sees to that.
        int calls = 0;
        std::thread::id ranOn;
        analytics::DependencyResult got;
        analytics::checkAndFixDependencies([&](analytics::DependencyResult r) {
            ++calls;
            ranOn = std::this_thread::get_id();
            got = r;
        });
        eng::waitForWorkers();
        EXPECT_EQ(calls, 0) << "the continuation must not run on the worker";

        eng::drainMainThreadQueue();
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        if (c.error.empty()) {
            EXPECT_FALSE(got.error);
            EXPECT_EQ(got.status, c.status);
        } else {
            // Must stop the test here, since rethrowing a null exception_ptr is undefined
            // behaviour.
            ASSERT_TRUE(got.error);
            try {
                std::rethrow_exception(got.error);
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
    }
}

TEST_F(Analytics, TheDependencyCheckAnswersWithTheSettingsInForceWhenAsked) {
    analytics::setDependencyStatus(analytics::DependencyStatus::Unavailable);
    // Starts at a value other than the expected one, so a continuation that never runs fails the
    // test too.
    analytics::DependencyStatus got = analytics::DependencyStatus::Available;
    analytics::checkAndFixDependencies([&](analytics::DependencyResult r) { got = r.status; });
    analytics::setDependencyStatus(analytics::DependencyStatus::Available);
    eng::waitForWorkers();
    eng::drainMainThreadQueue();
    EXPECT_EQ(got, analytics::DependencyStatus::Unavailable);
}

TEST_F(Analytics, TheSecondServiceRecordsEachInitialisationWithOneInfoLine) {
    // Called here so that the counts below start from zero; the log count relies on SetUp having
    // cleared the log memory.
    analytics::secondary::reset();
    analytics::secondary::initialise();
    EXPECT_EQ(analytics::secondary::initialisedCount(), 1);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "Secondary analytics initialised"), 1);
    analytics::secondary::initialise();
    EXPECT_EQ(analytics::secondary::initialisedCount(), 2);
    EXPECT_EQ(analytics::eventCount(), 0u) << "it receives no events";
}

// The record is cut like the log: analytics.jsonl becomes .1, the older ones move up to .3 and the oldest goes;
// memory keeps the newest events, and a cursor taken before keeps counting across what it dropped.
TEST_F(Analytics, TheRecordIsCutAtItsSizeAndMemoryKeepsTheNewestEvents) {
    // A line such as event_9999 at time 0.0 takes about 34 bytes, so some 58 fit in 2000 bytes and
    // 10000 events force far more cuts than the three older files can hold.
    analytics::setRecordSizeLimitForTests(2000);
    const std::size_t cursor = analytics::eventCount();
    for (int i = 0; i < 10000; ++i) analytics::logEvent("event_" + std::to_string(i));
    // Raised again before the assertions, because a failing ASSERT returns at once and would leave
    // the tiny limit in force.
    analytics::setRecordSizeLimitForTests(4u << 20);
    const std::string record = analytics::recordPath();
    for (const char* suffix : {"", ".1", ".2", ".3"}) {
        ASSERT_TRUE(fs::exists(record + suffix)) << suffix;
        // The 100 bytes above the limit leave room for a line that crosses it.
        EXPECT_LE(fs::file_size(record + suffix), 2100u) << suffix;
    }
    EXPECT_FALSE(fs::exists(record + ".4"));
    EXPECT_NE(readLines(record).back().find("event_9999"), std::string::npos);

    const std::vector<analytics::Event> kept = analytics::events();
    EXPECT_LE(kept.size(), 4096u);
    // The lower bound allows old events to be dropped in blocks of up to 1024 instead of one by
    // one.
    EXPECT_GE(kept.size(), 3072u);
    EXPECT_EQ(kept.back().name, "event_9999");
    // The count covers everything logged since the reset, not just what memory holds, so it goes
    // up by 10000 although at most 4096 remain.
    EXPECT_EQ(analytics::eventCount(), cursor + 10000);
    const std::vector<analytics::Event> newest = analytics::eventsSince(cursor + 9990);
    ASSERT_EQ(newest.size(), 10u);
    EXPECT_EQ(newest.front().name, "event_9990");
}

}  // namespace
