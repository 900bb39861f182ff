// The game's analytics reporter: one static method per event family, fire and
// forget. Each builds an event name from a fixed prefix and the caller's text
// (every ".." in an argument becomes "_"), sends it without parameters through
// platform/system/analytics.h and writes one info line. A failing send is written as one
// error line and never reaches the caller. Main thread only.
#pragma once

#include <string_view>

class FirebaseManager {
public:
    FirebaseManager() = delete;

    // ---- one argument: event "<prefix><argument>" ----
    static void LevelPause(std::string_view Level);     // level_pause_
    static void LevelResume(std::string_view Level);    // level_resume_
    static void LevelRestart(std::string_view Level);   // level_restart_
    static void LevelHome(std::string_view Level);      // level_home_
    static void LevelComplete(std::string_view Level);  // level_complete_
    static void LevelFail(std::string_view Level);      // leve_fail_ (sic: the name the event has always had)
    static void LevelStart(std::string_view Level);     // level_start_
    static void LevelSelect(std::string_view Level);    // level_select_
    static void LevelNext(std::string_view Level);      // level_next_
    static void SelectVehicle(std::string_view VehicleIndex);  // select_vehicle_
    static void SelectMode(std::string_view modeIndex);        // select_mode_
    static void SelecWeather(std::string_view weatherIndex);   // select_weather_

    // ---- two arguments: event "select_mode_<modeIndex><middle><levelIndex>" ----
    static void ModeLevelStart(std::string_view modeIndex, std::string_view levelIndex);     // _level_start_
    static void ModeLevelSelect(std::string_view modeIndex, std::string_view levelIndex);    // _level_select_
    static void ModeLevelPause(std::string_view modeIndex, std::string_view levelIndex);     // _level_pause_
    static void ModeLevelComplete(std::string_view modeIndex, std::string_view levelIndex);  // _level_complete_
    static void ModeLevelFail(std::string_view modeIndex, std::string_view levelIndex);      // _leve_fail_

    // ---- fixed events ----
    static void Splash();          // splash_scene
    static void MainMenu();        // main_menu
    static void Exit();            // Exit
    static void Setting();         // Setting
    static void DefaultSetting();  // DefaultSetting
};
