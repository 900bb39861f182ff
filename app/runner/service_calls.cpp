// The static services a script can call as game code does:
// `call FirebaseManager LevelComplete "3"` sends what the game's own call
// would, whatever text it is given.
#include "app/runner/runner.h"
#include "services/firebase_manager.h"

#include <string_view>

namespace runner {
namespace {

using One = void (*)(std::string_view);
using Two = void (*)(std::string_view, std::string_view);
using None = void (*)();

// Adapts a function that takes one text to the common form, which receives a script's arguments as
// a vector. The callback reads a[0] without looking at the size, so the 1 beside it has to match
// what it reads. The view passed on points into that vector's string and is good only while the
// vector lives.
StaticOperation one(const char* name, One f) {
    return {name, 1, [f](const std::vector<std::string>& a) { f(a[0]); }};
}
// Script order is kept: arguments "a" and "b" arrive as f("a", "b"). As above, the count 2 covers
// both unchecked reads.
StaticOperation two(const char* name, Two f) {
    return {name, 2, [f](const std::vector<std::string>& a) { f(a[0], a[1]); }};
}
// The vector parameter stays unnamed because a count of 0 leaves nothing to read.
StaticOperation none(const char* name, None f) {
    return {name, 0, [f](const std::vector<std::string>&) { f(); }};
}

// Runs while the program initializes its statics. The language sets no order for that between
// source files, so this must not depend on another file's registration.
const bool kRegistered = [] {
    // Each string repeats the spelling of the function beside it, SelecWeather included.
    addStaticService("FirebaseManager",
                     {
                         one("LevelPause", &FirebaseManager::LevelPause),
                         one("LevelResume", &FirebaseManager::LevelResume),
                         one("LevelRestart", &FirebaseManager::LevelRestart),
                         one("LevelHome", &FirebaseManager::LevelHome),
                         one("LevelComplete", &FirebaseManager::LevelComplete),
                         one("LevelFail", &FirebaseManager::LevelFail),
                         one("LevelStart", &FirebaseManager::LevelStart),
                         one("LevelSelect", &FirebaseManager::LevelSelect),
                         one("LevelNext", &FirebaseManager::LevelNext),
                         one("SelectVehicle", &FirebaseManager::SelectVehicle),
                         one("SelectMode", &FirebaseManager::SelectMode),
                         one("SelecWeather", &FirebaseManager::SelecWeather),
                         two("ModeLevelStart", &FirebaseManager::ModeLevelStart),
                         two("ModeLevelSelect", &FirebaseManager::ModeLevelSelect),
                         two("ModeLevelPause", &FirebaseManager::ModeLevelPause),
                         two("ModeLevelComplete", &FirebaseManager::ModeLevelComplete),
                         two("ModeLevelFail", &FirebaseManager::ModeLevelFail),
                         none("Splash", &FirebaseManager::Splash),
                         none("MainMenu", &FirebaseManager::MainMenu),
                         none("Exit", &FirebaseManager::Exit),
                         none("Setting", &FirebaseManager::Setting),
                         none("DefaultSetting", &FirebaseManager::DefaultSetting),
                     });
    return true;
}();

}  // namespace
}  // namespace runner
