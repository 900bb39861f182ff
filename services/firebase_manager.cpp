#include "services/firebase_manager.h"

#include "platform/system/analytics.h"
#include "platform/core/log.h"

#include <exception>
#include <initializer_list>
#include <string>

namespace {

// Each pair of full stops, read left to right, becomes one underscore: "..." gives "_.".
std::string withoutDoubleDots(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') {
            out += '_';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}

void logFailure(std::string_view errorLiteral, std::string_view why) noexcept {
    // If even the error line cannot be written there is nobody left to tell.
    try {
        eng::log::error(joined({errorLiteral, why}));
    } catch (...) {
    }
}

// Sends the event and writes the success line; whatever goes wrong on the way is
// one error line, so gameplay never sees an analytics failure.
void report(std::initializer_list<std::string_view> eventParts, std::initializer_list<std::string_view> successParts,
            std::string_view errorLiteral) noexcept {
    try {
        eng::analytics::logEvent(joined(eventParts));
        eng::log::info(joined(successParts));
    } catch (const std::exception& e) {
        logFailure(errorLiteral, e.what());
    } catch (...) {
        logFailure(errorLiteral, "unknown exception");
    }
}

void reportOne(std::string_view prefix, std::string_view argument, std::string_view successLiteral,
               std::string_view errorLiteral) {
    const std::string arg = withoutDoubleDots(argument);
    report({prefix, arg}, {successLiteral, arg}, errorLiteral);
}

// The mode-and-level events share the select-mode prefix and success literal.
void reportModeLevel(std::string_view modeIndex, std::string_view levelIndex, std::string_view eventMiddle,
                     std::string_view logMiddle, std::string_view errorLiteral) {
    const std::string mode = withoutDoubleDots(modeIndex);
    const std::string level = withoutDoubleDots(levelIndex);
    report({"select_mode_", mode, eventMiddle, level}, {"Analytics: SelectModeAnalytics:", mode, logMiddle, level},
           errorLiteral);
}

}  // namespace

void FirebaseManager::LevelPause(std::string_view Level) {
    reportOne("level_pause_", Level, "Analytics: LevelPauseAnalytics :", "Analytics: Error in LevelPauseAnalytics :");
}

void FirebaseManager::LevelResume(std::string_view Level) {
    reportOne("level_resume_", Level, "Analytics: LevelResumeAnalytics :", "Analytics: Error in LevelResumeAnalytics :");
}

void FirebaseManager::LevelRestart(std::string_view Level) {
    reportOne("level_restart_", Level, "Analytics: LevelRestartAnalytics :",
              "Analytics: Error in LevelRestartAnalytics :");
}

void FirebaseManager::LevelHome(std::string_view Level) {
    reportOne("level_home_", Level, "Analytics: LevelHomeAnalytics", "Analytics: Error in LevelHomeAnalytics");
}

void FirebaseManager::LevelComplete(std::string_view Level) {
    reportOne("level_complete_", Level, "Analytics: LevelCompleteAnalytics :",
              "Analytics: Error in LevelCompleteAnalytics :");
}

void FirebaseManager::LevelFail(std::string_view Level) {
    reportOne("leve_fail_", Level, "Analytics: LevelFailAnalytics :", "Analytics: Error in LevelFailAnalytics :");
}

void FirebaseManager::LevelStart(std::string_view Level) {
    reportOne("level_start_", Level, "Analytics: LevelStartAnalytics :", "Analytics: Error in LevelStartAnalytics :");
}

void FirebaseManager::LevelSelect(std::string_view Level) {
    reportOne("level_select_", Level, "Analytics: LevelSelectAnalytics :", "Analytics: Error in LevelSelectAnalytics :");
}

void FirebaseManager::LevelNext(std::string_view Level) {
    reportOne("level_next_", Level, "Analytics: LevelNextAnalytics :", "Analytics: Error in LevelNextAnalytics :");
}

void FirebaseManager::SelectVehicle(std::string_view VehicleIndex) {
    reportOne("select_vehicle_", VehicleIndex, "Analytics: SelectVehicleAnalytics:",
              "Analytics: Error in SelectVehicleAnalytics:");
}

void FirebaseManager::SelectMode(std::string_view modeIndex) {
    reportOne("select_mode_", modeIndex, "Analytics: SelectModeAnalytics:", "Analytics: Error in SelectModeAnalytics:");
}

void FirebaseManager::SelecWeather(std::string_view weatherIndex) {
    reportOne("select_weather_", weatherIndex, "Analytics: SelectWeatherAnalytics:",
              "Analytics: Error in SelectWeatherAnalytics:");
}

void FirebaseManager::ModeLevelStart(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_start_", "SelectedLevelAnalytics:",
                    "Analytics: Error in SelectMode&LevelAnalytics:");
}

void FirebaseManager::ModeLevelSelect(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_select_", "SelectLevelAnalytics:",
                    "Analytics: Error in SelectMode&LevelAnalytics:");
}

void FirebaseManager::ModeLevelPause(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_pause_", "LevelPauseAnalytics :",
                    "Analytics: Error in ModeLevelPauseAnalytics :");
}

void FirebaseManager::ModeLevelComplete(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_level_complete_", "LevelCompleteAnalytics :",
                    "Analytics: Error in ModeLevelCompleteAnalytics :");
}

void FirebaseManager::ModeLevelFail(std::string_view modeIndex, std::string_view levelIndex) {
    reportModeLevel(modeIndex, levelIndex, "_leve_fail_", "LevelFailAnalytics :",
                    "Analytics: Error in ModeLevelFailAnalytics :");
}

void FirebaseManager::Splash() {
    report({"splash_scene"}, {"Analytics: SplashSceneAnalytics:"}, "Analytics: Error in SplashSceneAnalytics:");
}

void FirebaseManager::MainMenu() {
    report({"main_menu"}, {"Analytics: MainMenuAnalytics:"}, "Analytics: Error in MainMenuAnalytics:");
}

void FirebaseManager::Exit() { report({"Exit"}, {"Analytics: ExitAnalytics:"}, "Analytics: Error in ExitAnalytics:"); }

void FirebaseManager::Setting() {
    report({"Setting"}, {"Analytics: SettingAnalytics:"}, "Analytics: Error in SettingAnalytics:");
}

void FirebaseManager::DefaultSetting() {
    report({"DefaultSetting"}, {"Analytics: DefaultSettingAnalytics:"}, "Analytics: Error in DefaultSettingAnalytics:");
}
