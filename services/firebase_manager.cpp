/*
 * Turns gameplay moments such as level starts, menu visits and vehicle choices into named
 * analytics events, each with a matching log line. The public methods hold only the fixed text of
 * their event and pass it to reportOne, reportModeLevel or reportFixed. The first two clean the
 * caller's arguments with withoutDoubleDots, and all three end in report, which joins the parts,
 * sends the event and logs the outcome. No state is kept between calls, so the methods may be
 * called in any order.
 */
#include "services/firebase_manager.h"

#include "platform/system/analytics.h"
#include "platform/core/log.h"

#include <exception>
#include <initializer_list>
#include <string>

namespace {

// Each pair of full stops, read left to right, becomes one underscore: "..." gives "_.".
std::string withoutDoubleDots(std::string_view text) {
    // A single full stop passes through unchanged: "1.2" stays "1.2", while "1..2" becomes "1_2"
    // and "...." becomes "__".
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bounds test must come before text[i + 1] is read; it also lets a full stop at the
        // very end be copied as it is.
        if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') {
            out += '_';
            // Steps over the second full stop of the pair, so it cannot also count as the first of
            // another pair.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Adds no separators, so underscores, colons and spaces must already be in the parts.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}

// Runs inside report's catch handlers, and both functions are noexcept, so an exception leaving
// here would end the program. Building the text can itself throw, which is why joined is inside
// the try too.
void logFailure(std::string_view logName, std::string_view why) noexcept {
    // If even the error line cannot be written there is nobody left to tell.
    try {
        eng::log::error(joined({"Analytics: Error in ", logName, why}));
    } catch (...) {
    }
}

// Sends the event and writes the success line "Analytics: <logName><details>"; whatever goes wrong on the way is
// one error line, "Analytics: Error in <errorName><what went wrong>", so gameplay never sees an analytics failure.
void report(std::initializer_list<std::string_view> eventParts, std::string_view logName,
            std::initializer_list<std::string_view> details, std::string_view errorName) noexcept {
    try {
        // The event goes first, so the success line is written only after logEvent has returned
        // without throwing. If writing that line then throws, an error line follows although the
        // event was already sent.
        eng::analytics::logEvent(joined(eventParts));
        std::string line = joined({"Analytics: ", logName});
        for (std::string_view d : details) line += d;
        eng::log::info(line);
    } catch (const std::exception& e) {
        logFailure(errorName, e.what());
    } catch (...) {
        logFailure(errorName, "unknown exception");
    }
}

// A fixed event: its name, and the name its log lines give it.
void reportFixed(std::string_view event, std::string_view logName) { report({event}, logName, {}, logName); }

// "<prefix><argument>", the argument also at the end of the success line.
void reportOne(std::string_view prefix, std::string_view logName, std::string_view argument) {
    // Kept in a local because report receives only views, which must stay valid until it returns.
    const std::string arg = withoutDoubleDots(argument);
    // LevelPause("1..2") sends "level_pause_1_2" and logs "Analytics: LevelPauseAnalytics :1_2".
    report({prefix, arg}, logName, {arg}, logName);
}

// The mode-and-level events share the select-mode prefix and the select-mode log name.
void reportModeLevel(std::string_view modeIndex, std::string_view levelIndex, std::string_view eventMiddle,
                     std::string_view logMiddle, std::string_view errorName) {
    const std::string mode = withoutDoubleDots(modeIndex);
    const std::string level = withoutDoubleDots(levelIndex);
    // ModeLevelStart("2", "5") sends "select_mode_2_level_start_5" and logs "Analytics:
    // SelectModeAnalytics:2SelectedLevelAnalytics:5". The error name appears only in the failure
    // line.
    report({"select_mode_", mode, eventMiddle, level}, "SelectModeAnalytics:", {mode, logMiddle, level}, errorName);
}

}  // namespace

void FirebaseManager::LevelPause(std::string_view Level) { reportOne("level_pause_", "LevelPauseAnalytics :", Level); }

void FirebaseManager::LevelResume(std::string_view Level) {
    reportOne("level_resume_", "LevelResumeAnalytics :", Level);
}

void FirebaseManager::LevelRestart(std::string_view Level) {
    reportOne("level_restart_", "LevelRestartAnalytics :", Level);
}

void FirebaseManager::LevelHome(std::string_view Level) { reportOne("level_home_", "LevelHomeAnalytics", Level); }

void FirebaseManager::LevelComplete(std::string_view Level) {
    reportOne("level_complete_", "LevelCompleteAnalytics :", Level);
}

void FirebaseManager::LevelFail(std::string_view Level) { reportOne("leve_fail_", "LevelFailAnalytics :", Level); }

void FirebaseManager::LevelStart(std::string_view Level) { reportOne("level_start_", "LevelStartAnalytics :", Level); }

void FirebaseManager::LevelSelect(std::string_view Level) {
    reportOne("level_select_", "LevelSelectAnalytics :", Level);
}

void FirebaseManager::LevelNext(std::string_view Level) { reportOne("level_next_", "LevelNextAnalytics :", Level); }

void FirebaseManager::SelectVehicle(std::string_view VehicleIndex) {
    reportOne("select_vehicle_", "SelectVehicleAnalytics:", VehicleIndex);
}

// Uses the same prefix and log name as the mode-and-level events, so "2" sends "select_mode_2",
// which is also how ModeLevelStart's event for mode 2 begins.
void FirebaseManager::SelectMode(std::string_view modeIndex) {
    reportOne("select_mode_", "SelectModeAnalytics:", modeIndex);
}

void FirebaseManager::SelecWeather(std::string_view weatherIndex) {
    reportOne("select_weather_", "SelectWeatherAnalytics:", weatherIndex);
}

void FirebaseManager::ModeLevelStart(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_start_", "SelectedLevelAnalytics:", "SelectMode&LevelAnalytics:");
}

void FirebaseManager::ModeLevelSelect(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_select_", "SelectLevelAnalytics:", "SelectMode&LevelAnalytics:");
}

// For mode "1" and level "4" the success line reads "Analytics:
// SelectModeAnalytics:1LevelPauseAnalytics :4", while a failure is logged under
// "ModeLevelPauseAnalytics :" without either index.
void FirebaseManager::ModeLevelPause(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_pause_", "LevelPauseAnalytics :", "ModeLevelPauseAnalytics :");
}

void FirebaseManager::ModeLevelComplete(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_complete_", "LevelCompleteAnalytics :",
                    "ModeLevelCompleteAnalytics :");
}

void FirebaseManager::ModeLevelFail(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_leve_fail_", "LevelFailAnalytics :", "ModeLevelFailAnalytics :");
}

// With no argument to add, the success line is just "Analytics: SplashSceneAnalytics:", and the
// same name opens the failure text.
void FirebaseManager::Splash() { reportFixed("splash_scene", "SplashSceneAnalytics:"); }

void FirebaseManager::MainMenu() { reportFixed("main_menu", "MainMenuAnalytics:"); }

// Fixed names are sent exactly as written, capitals included, and do not pass through
// withoutDoubleDots.
void FirebaseManager::Exit() { reportFixed("Exit", "ExitAnalytics:"); }

void FirebaseManager::Setting() { reportFixed("Setting", "SettingAnalytics:"); }

void FirebaseManager::DefaultSetting() { reportFixed("DefaultSetting", "DefaultSettingAnalytics:"); }
