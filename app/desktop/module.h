// The desktop front end as the busgame program reaches it: a module of its own (busgame-desktop.so, beside the
// program) that the program opens only when it is to show a window, so that a headless run loads none of SDL2,
// OpenGL and the libraries they bring. The module has one entry, looked up by name.
#pragma once

#include <string>

namespace app {
struct Options;
}
namespace desktop {
struct Settings;
}

// The module's file name, and the name of its entry.
inline constexpr const char* kDesktopModuleFile = "busgame-desktop.so";
inline constexpr const char* kDesktopEntryName = "busgame_desktop_run";

// Runs desktop::run. True with `code` set when the window ran; false with the reason in `whyNot` when it could
// not open (nothing of the game has started then).
using DesktopEntry = bool (*)(const app::Options& options, const desktop::Settings& settings, std::string& whyNot,
                              int& code);

extern "C" bool busgame_desktop_run(const app::Options& options, const desktop::Settings& settings,
                                    std::string& whyNot, int& code);
