// The analytics reporter against the real analytics record: event names, log
// lines, the ".." rule, and failures that stay inside the reporter.
#include "services/firebase_manager.h"

#include "platform/system/analytics.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace analytics = eng::analytics;

// Returns whole lines in the order they were logged, so a comparison with a one-element vector
// also fails on a duplicate or an unexpected extra line. It reads everything since the last
// clearMemory, which is why the loops below clear first.
std::vector<std::string> linesAt(eng::LogLevel level) {
    std::vector<std::string> out;
    for (const eng::LogLine& l : eng::log::lines()) {
        if (l.level == level) out.push_back(l.text);
    }
    return out;
}

// Names in the order of the record. Comparing the complete list, not searching it, lets the tests
// notice an event sent twice.
std::vector<std::string> eventNames() {
    std::vector<std::string> out;
    for (const analytics::Event& e : analytics::events()) out.push_back(e.name);
    return out;
}

class Reporter : public ::testing::Test {
protected:
    // The record file lies under the state folder, so the folder is redirected before anything is
    // sent. The engine is left alone here; ReporterInGame sets it up for the tests that need a
    // scene.
    void SetUp() override {
        previousState_ = eng::paths::stateDir();
        eng::paths::setStateDir(dir_.file("state"));
        analytics::reset();
        eng::log::clearMemory();
    }
    void TearDown() override {
        analytics::reset();
        eng::paths::setStateDir(previousState_);
    }

    test::TempDir dir_{"reporter"};
    std::string previousState_;
};

// One reporter method with what it must leave behind: `event` and `success` are complete texts,
// while `errorLiteral` is just the start of the error line, to which the reporter adds the message
// of the exception.
struct Case {
    const char* method;
    std::function<void()> call;
    std::string event;
    std::string success;
    std::string errorLiteral;
};

// Every method once, with arguments that hold ".." where the method takes text.
const std::vector<Case>& everyMethod() {
    using F = FirebaseManager;
    // Built once and shared, so the returned reference stays valid for the whole run. The texts
    // are compared character by character, so spelling, spaces and colons count: LevelHome has no
    // separator before the level, LevelPause has " :" and SelectVehicle has ":" alone. A new
    // reporter method needs a row here, or neither the success loop nor the failure loop covers
    // it.
    static const std::vector<Case> cases = {
        {"LevelPause", [] { F::LevelPause("City..Pause3"); }, "level_pause_City_Pause3",
         "Analytics: LevelPauseAnalytics :City_Pause3", "Analytics: Error in LevelPauseAnalytics :"},
        {"LevelResume", [] { F::LevelResume("CityMode3"); }, "level_resume_CityMode3",
         "Analytics: LevelResumeAnalytics :CityMode3", "Analytics: Error in LevelResumeAnalytics :"},
        {"LevelRestart", [] { F::LevelRestart("Offroad..1"); }, "level_restart_Offroad_1",
         "Analytics: LevelRestartAnalytics :Offroad_1", "Analytics: Error in LevelRestartAnalytics :"},
        {"LevelHome", [] { F::LevelHome("CityMode4"); }, "level_home_CityMode4",
         "Analytics: LevelHomeAnalyticsCityMode4", "Analytics: Error in LevelHomeAnalytics"},
        {"LevelComplete", [] { F::LevelComplete("OffroadMode3"); }, "level_complete_OffroadMode3",
         "Analytics: LevelCompleteAnalytics :OffroadMode3", "Analytics: Error in LevelCompleteAnalytics :"},
        {"LevelFail", [] { F::LevelFail("CityMode_Fail7"); }, "leve_fail_CityMode_Fail7",
         "Analytics: LevelFailAnalytics :CityMode_Fail7", "Analytics: Error in LevelFailAnalytics :"},
        {"LevelStart", [] { F::LevelStart("a..b"); }, "level_start_a_b", "Analytics: LevelStartAnalytics :a_b",
         "Analytics: Error in LevelStartAnalytics :"},
        {"LevelSelect", [] { F::LevelSelect("Select_City_Level3"); }, "level_select_Select_City_Level3",
         "Analytics: LevelSelectAnalytics :Select_City_Level3", "Analytics: Error in LevelSelectAnalytics :"},
        {"LevelNext", [] { F::LevelNext("CityMode5"); }, "level_next_CityMode5",
         "Analytics: LevelNextAnalytics :CityMode5", "Analytics: Error in LevelNextAnalytics :"},
        {"SelectVehicle", [] { F::SelectVehicle("2"); }, "select_vehicle_2", "Analytics: SelectVehicleAnalytics:2",
         "Analytics: Error in SelectVehicleAnalytics:"},
        {"SelectMode", [] { F::SelectMode("BusVsCopsBusVsCops"); }, "select_mode_BusVsCopsBusVsCops",
         "Analytics: SelectModeAnalytics:BusVsCopsBusVsCops", "Analytics: Error in SelectModeAnalytics:"},
        {"SelecWeather", [] { F::SelecWeather("rain..y"); }, "select_weather_rain_y",
         "Analytics: SelectWeatherAnalytics:rain_y", "Analytics: Error in SelectWeatherAnalytics:"},
        {"ModeLevelStart", [] { F::ModeLevelStart("City", "2"); }, "select_mode_City_level_start_2",
         "Analytics: SelectModeAnalytics:CitySelectedLevelAnalytics:2",
         "Analytics: Error in SelectMode&LevelAnalytics:"},
        {"ModeLevelSelect", [] { F::ModeLevelSelect("Off..road", "1..0"); }, "select_mode_Off_road_level_select_1_0",
         "Analytics: SelectModeAnalytics:Off_roadSelectLevelAnalytics:1_0",
         "Analytics: Error in SelectMode&LevelAnalytics:"},
        {"ModeLevelPause", [] { F::ModeLevelPause("City", "4"); }, "select_mode_City_level_pause_4",
         "Analytics: SelectModeAnalytics:CityLevelPauseAnalytics :4", "Analytics: Error in ModeLevelPauseAnalytics :"},
        {"ModeLevelComplete", [] { F::ModeLevelComplete("City", "9"); }, "select_mode_City_level_complete_9",
         "Analytics: SelectModeAnalytics:CityLevelCompleteAnalytics :9",
         "Analytics: Error in ModeLevelCompleteAnalytics :"},
        {"ModeLevelFail", [] { F::ModeLevelFail("Offroad", "0"); }, "select_mode_Offroad_leve_fail_0",
         "Analytics: SelectModeAnalytics:OffroadLevelFailAnalytics :0", "Analytics: Error in ModeLevelFailAnalytics :"},
        {"Splash", [] { F::Splash(); }, "splash_scene", "Analytics: SplashSceneAnalytics:",
         "Analytics: Error in SplashSceneAnalytics:"},
        {"MainMenu", [] { F::MainMenu(); }, "main_menu", "Analytics: MainMenuAnalytics:",
         "Analytics: Error in MainMenuAnalytics:"},
        {"Exit", [] { F::Exit(); }, "Exit", "Analytics: ExitAnalytics:", "Analytics: Error in ExitAnalytics:"},
        {"Setting", [] { F::Setting(); }, "Setting", "Analytics: SettingAnalytics:",
         "Analytics: Error in SettingAnalytics:"},
        {"DefaultSetting", [] { F::DefaultSetting(); }, "DefaultSetting", "Analytics: DefaultSettingAnalytics:",
         "Analytics: Error in DefaultSettingAnalytics:"},
    };
    return cases;
}

TEST_F(Reporter, EachMethodSendsItsEventAndWritesItsSuccessLine) {
    for (const Case& c : everyMethod()) {
        SCOPED_TRACE(c.method);
        // Both stores are emptied per case, because the checks below compare their full contents
        // and would otherwise see the events and lines of earlier rows.
        analytics::clear();
        eng::log::clearMemory();
        c.call();
        EXPECT_EQ(eventNames(), std::vector<std::string>{c.event});
        EXPECT_EQ(linesAt(eng::LogLevel::Info), std::vector<std::string>{c.success});
        EXPECT_TRUE(linesAt(eng::LogLevel::Error).empty());
    }
}

TEST_F(Reporter, EventsReachTheRecordFileAsTheyWereSent) {
    FirebaseManager::LevelComplete("CityMode3");
    FirebaseManager::LevelFail("OffroadMode_Fail3");
    // Reads the file back while the test is still running, so both events must have reached the
    // disk by the time their calls returned, without a flush or shutdown.
    std::ifstream in(analytics::recordPath());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    // The quotes belong to the searched text, so the name has to stand in the line as a complete
    // string; a longer name that merely begins this way would not match.
    EXPECT_NE(lines[0].find("\"level_complete_CityMode3\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"leve_fail_OffroadMode_Fail3\""), std::string::npos) << lines[1];
}

TEST_F(Reporter, EveryPairOfFullStopsBecomesOneUnderscoreInNameAndLine) {
    // Pairs are replaced in one pass from the left without overlap. For "a.....b" the first two
    // pairs give "__" and the fifth full stop is left over, hence "a__.b". An underscore already
    // in the text is kept, so "_.." becomes "__".
    const struct {
        const char* argument;
        const char* replaced;
    } cases[] = {
        {"a.b", "a.b"},        // a single full stop stays
        {"a..b", "a_b"},
        {"a...b", "a_.b"},     // pairs are taken from the left
        {"a....b", "a__b"},
        {"a.....b", "a__.b"},
        {"..x..", "_x_"},
        {"..", "_"},
        {".", "."},
        {"", ""},
        {"_..", "__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        analytics::clear();
        eng::log::clearMemory();
        FirebaseManager::LevelComplete(c.argument);
        // Uses the argument for mode and level alike, to show that both parameters go through the
        // replacement. With "a...b" the name becomes "select_mode_a_.b_level_start_a_.b".
        FirebaseManager::ModeLevelStart(c.argument, c.argument);
        const std::string r = c.replaced;
        EXPECT_EQ(eventNames(), (std::vector<std::string>{"level_complete_" + r, "select_mode_" + r + "_level_start_" + r}));
        // The log line carries the replaced text as well, not the caller's original, so a log and
        // the record can be matched by level name.
        EXPECT_EQ(linesAt(eng::LogLevel::Info),
                  (std::vector<std::string>{"Analytics: LevelCompleteAnalytics :" + r,
                                            "Analytics: SelectModeAnalytics:" + r + "SelectedLevelAnalytics:" + r}));
    }
}

TEST_F(Reporter, AThrowingServiceLeavesOneErrorLineAndNothingElse) {
    // Stays on for the whole loop, so every reporter method has to catch the exception by itself;
    // one without its own handler would fail at EXPECT_NO_THROW.
    analytics::setFailSends(true);
    for (const Case& c : everyMethod()) {
        SCOPED_TRACE(c.method);
        eng::log::clearMemory();
        EXPECT_NO_THROW(c.call());
        EXPECT_EQ(linesAt(eng::LogLevel::Error),
                  std::vector<std::string>{c.errorLiteral + "analytics send failed: service unreachable"});
        EXPECT_TRUE(linesAt(eng::LogLevel::Info).empty()) << "no success line after a failed send";
        // The record is not cleared inside this loop, so a zero here also covers the rows before:
        // nothing has been stored since SetUp.
        EXPECT_EQ(analytics::eventCount(), 0u);
    }

    // Nothing is retried once the service is back: only the new event arrives.
    analytics::setFailSends(false);
    // An exact list with one name: had the failed sends been queued, their events would show up
    // here before or after this one.
    FirebaseManager::MainMenu();
    EXPECT_EQ(eventNames(), std::vector<std::string>{"main_menu"});
}

TEST_F(Reporter, ARecordThatCannotBeWrittenIsReportedLikeAnyFailedSend) {
    // The temporary stream closes at the end of the statement, so a regular file exists when the
    // next line names a folder beneath it. No folder can be created there, which makes the write
    // fail without setFailSends.
    std::ofstream(dir_.file("plain-file")) << "x";
    eng::paths::setStateDir(dir_.file("plain-file") + "/state");
    EXPECT_NO_THROW(FirebaseManager::LevelComplete("CityMode1"));
    const std::vector<std::string> errors = linesAt(eng::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the message is left open because it
    // depends on the temporary path.
    EXPECT_EQ(errors[0].rfind("Analytics: Error in LevelCompleteAnalytics :analytics send failed: cannot create", 0), 0u)
        << errors[0];
}

// Reports from a delayed call and from a button handler, as gameplay does,
// and counts how far each handler got.
class LevelEnd : public eng::Component {
    ENG_COMPONENT(LevelEnd)
public:
    int completedCalls = 0;
    int pausedCalls = 0;
    // The counter is raised after the report, so an exception that escaped the reporter would skip
    // it. That makes completedCalls a measure of handlers finished, not of handlers started;
    // PauseButton works the same way.
    void Completed() {
        FirebaseManager::LevelComplete("CityMode3");
        ++completedCalls;
    }
    void PauseButton() {
        FirebaseManager::LevelPause("CityModePause3");
        ++pausedCalls;
    }
    // These names are used as text elsewhere: "Completed" by invoke in the tests and "PauseButton"
    // by the onClick entry of the scene. Renaming one means changing both places.
    static void bind(eng::ClassBuilder<LevelEnd>& b) {
        b.op("Completed", &LevelEnd::Completed).op("PauseButton", &LevelEnd::PauseButton);
    }
};
ENG_REGISTER(LevelEnd)

class ReporterInGame : public Reporter {
protected:
    // The base runs first, so that the state folder is redirected and the log is empty before the
    // engine starts. Core services go in after the engine reset and before the scene is loaded. A
    // failed ASSERT here ends SetUp, and googletest then skips the test body, so the tests may use
    // level_ and pause_ unchecked.
    void SetUp() override {
        Reporter::SetUp();
        eng::engine().reset();
        eng::installCoreServices();
        std::string err;
        auto def = eng::parseScene(R"({ "scene": "Level", "objects": [
          { "name": "Level", "components": [ { "type": "LevelEnd" } ] },
          { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
            { "name": "Pause", "components": [ { "type": "Button",
                "onClick": [ { "target": "Level", "component": "LevelEnd", "op": "PauseButton" } ] } ] } ] } ] })",
                                   "level.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        level_ = eng::engine().findObjectOfType<LevelEnd>();
        pause_ = eng::engine().findObjectOfType<eng::Button>();
        ASSERT_TRUE(level_ && pause_);
    }
    void TearDown() override {
        // The scene goes before the base restores the state folder, so no component is left that
        // could report into the real one. From here on level_ and pause_ must not be used.
        eng::engine().reset();
        Reporter::TearDown();
    }
    // Steps of a tenth of a second: frames(12) moves an unscaled game clock by about 1.2 seconds.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(0.1f);
    }

    LevelEnd* level_ = nullptr;
    eng::Button* pause_ = nullptr;
};

TEST_F(ReporterInGame, TheCallerKeepsRunningWhenTheServiceThrows) {
    analytics::setFailSends(true);
    // Two calls of the same op are pending at once, due at 0.5 and 1.0 seconds. The first one
    // fails to send, and the second must still run; 12 frames reach past both.
    level_->invoke("Completed", 0.5f);
    level_->invoke("Completed", 1.0f);
    frames(12);
    ASSERT_TRUE(pause_->click());

    EXPECT_EQ(level_->completedCalls, 2) << "both delayed calls ran to their end";
    EXPECT_EQ(level_->pausedCalls, 1) << "the click handler ran to its end";
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "Analytics: Error in LevelCompleteAnalytics :"), 2);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "Analytics: Error in LevelPauseAnalytics :"), 1);
    // The count without a text covers errors from any source. Two failed completions and one
    // failed pause make 3, so a fourth line would mean that the engine had reported something too.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 3) << "one line per failed send, nothing from the engine";
}

TEST_F(ReporterInGame, EventsCarryTheGameTimeTheyWereSentAt) {
    level_->invoke("Completed", 1.0f);
    // 15 frames bring the clock to about 1.5 seconds, so the call due at 1.0 has run and clearly
    // lies before the click that follows.
    frames(15);
    eng::engine().timeScale = 0.f;  // a pause stops the game clock, not the reporter
    frames(5);
    ASSERT_TRUE(pause_->click());

    const std::vector<analytics::Event> sent = analytics::events();
    ASSERT_EQ(sent.size(), 2u);
    // A delayed call can run only on a frame, so it may be up to one step of 0.1 away from its due
    // time; the 1e-6 absorbs rounding in the summed steps.
    EXPECT_NEAR(sent[0].time, 1.0, 0.1 + 1e-6);
    // Exact equality works because the clock stands still: the five frames at scale 0 add nothing,
    // and no frame runs between the click and this check.
    EXPECT_DOUBLE_EQ(sent[1].time, eng::engine().time());
    EXPECT_GT(sent[1].time, sent[0].time);
}

}  // namespace
