// busgame: the desktop game and the headless runner.
#include "app/desktop/desktop.h"
#include "platform/core/file_open.h"
#include "app/desktop/module.h"
#include "app/runner/app.h"
#include "app/runner/runner.h"
#include "frontend/bus_selection_handler.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/system/shared_library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// The folders are looked up when the text is printed, so the help shows the ones in effect for
// this run.
void usage(std::ostream& out) {
    out << "usage: busgame [options]\n"
           "Options that take a value take it as --option value or --option=value.\n"
           "  --headless          run without a window (scripted input, no sound)\n"
           "  --script FILE       play a scenario script (- for standard input); implies --headless\n"
           "  --data-dir DIR      keep the saved game in DIR (headless default: a fresh temporary folder);\n"
           "                      one running game at a time plays a saved game\n"
           "  --seed N            seed the random generator\n"
           "  --step SECONDS      headless frame step (default 1/60)\n"
           "  --fullscreen        play full screen (F11 turns it on and off; the choice is saved)\n"
           "  --windowed          play in a window\n"
           "  --size WxH          the window's size in points, such as 1600x900 (saved when the game ends)\n"
           "  --desktop-frames N  in the window: play N frames, then quit\n"
           "  --screenshot FILE   in the window: save the last frame as a BMP picture, and in FILE.txt where\n"
           "                      its buttons and texts are\n"
           "  --play-test DIR     in the window: a bot plays city and parking level 0 through the window's\n"
           "                      events and keeps screenshots in DIR (exit code 3 when it fails)\n"
           "  --play-plan NAME    with --play-test: play off-road level 0 (offroad), city level 1 and its\n"
           "                      flight (flying), slalom level 1 (slalom) or a chase with a revive (chase)\n"
           "  --window-script FILE  in the window: play a scenario script first, then go on in the window\n"
           "  --frame-bench N     in the window: after the window script, play N frames uncapped and print the\n"
           "                      CPU milliseconds a frame (whole process) and the frames a second, then quit\n"
           "  --developer-keys    the garage's developer keys: N deletes the saved game, P adds 10000 cash\n"
           "  -v, --version       print the version\n"
           "  -h, --help          print this help\n"
           "\n"
           "Without a display (no DISPLAY or Wayland socket, or SDL's offscreen or dummy video driver) the game\n"
           "plays its headless demo, which prints what a player would see.\n"
           "\n"
           "Folders (the environment variables override them):\n"
           "  BUSGAME_CONTENT     the game's content (scenes, game data); now "
        << eng::paths::contentDir()
        << "\n"
           "  BUSGAME_DATA        the built read-only data (the scenery packs in AssetBundles/); now "
        << eng::paths::readOnlyDataDir()
        << "\n"
           "  XDG_DATA_HOME       the saved game goes in $XDG_DATA_HOME/busgame (default ~/.local/share/busgame)\n"
           "  XDG_STATE_HOME      the log goes in $XDG_STATE_HOME/busgame (default ~/.local/state/busgame)\n"
           "                      (a relative path in an XDG variable is ignored)\n";
}

// Reads WxH; false for anything else or a size no window can have.
bool parseSize(const std::string& v, int& w, int& h) {
    // Splits at the first x; a second one, as in 1600x900x2, lands in the height and fails the
    // digit check. On false, w and h may already have been written, so the caller must not use
    // them.
    const size_t x = v.find('x');
    if (x == std::string::npos) return false;
    auto number = [](const std::string& t, int& out) {
        // Five digits at most keeps std::stoi from throwing on a number too large for an int;
        // signs and spaces are refused as well.
        if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(t);
        return true;
    };
    return number(v.substr(0, x), w) && number(v.substr(x + 1), h) && w >= 320 && h >= 240 && w <= 16384 && h <= 16384;
}

// The built-in demo script, shipped with the content.
std::string demoPath() { return eng::paths::contentDir() + "/demo/first_game.txt"; }

// mkdtemp() replaces the six X's in the string itself and creates the folder, so the returned name
// is unique to this run. The result is empty when no folder could be made.
std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

// Opens the desktop front end and plays in its window; nothing, with the reason, when the module or the window
// cannot be had. The module stays loaded until the process ends.
std::optional<int> runDesktop(const app::Options& o, const desktop::Settings& window, std::string& whyNot) {
    std::error_code ec;
    // The program's real location, whatever the working directory or a link used to start it; the
    // current folder stands in if the link cannot be read.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path bin = ec ? std::filesystem::path(".") : self.parent_path();
    // Beside the program in its build tree; installed, in <prefix>/lib/busgame/.
    std::string file = bin / kDesktopModuleFile;
    // The copy beside the program wins when both exist. For /usr/bin/busgame the installed one is
    // looked for in /usr/lib/busgame/.
    if (const std::filesystem::path installed = bin.parent_path() / "lib" / "busgame" / kDesktopModuleFile;
        !std::filesystem::exists(file, ec) && std::filesystem::exists(installed, ec)) {
        file = installed;
    }
    eng::SharedLibrary module;
    DesktopEntry entry = nullptr;
    if (!module.open(file, whyNot) || !module.bind(kDesktopEntryName, entry, whyNot)) return std::nullopt;
    int code = 0;
    // The return value tells whether the window could be had; the game's own exit code comes back
    // through `code`. Keeping them apart lets main() fall back to the demo only when nothing was
    // played.
    if (!entry(o, window, whyNot, code)) return std::nullopt;
    return code;
}

}  // namespace

// Reads the options, then tries the window unless the run is headless, and falls through to
// playing a script without one. The exit code is 2 for bad options, an unreadable script or a
// failed app::init(), 1 when the saved game cannot be locked or a required window cannot be
// opened, and otherwise what the window or the script run returned.
int main(int argc, char** argv) {
    app::Options o;
    desktop::Settings window;
    bool tempData = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --option=value is --option value.
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign: --seed=7 becomes --seed with the value 7, and a later =
        // stays in the value. Single-dash options are left whole, so -v=1 is an unknown option.
        if (a.rfind("--", 0) == 0) {
            if (const size_t eq = a.find('='); eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                a.resize(eq);
            }
        }
        bool valueTaken = false;
        // Fetches the current option's value. An inline value leaves `i` alone; otherwise the next
        // argument is consumed, even if it looks like an option itself. A missing value ends the
        // program here, so callers need no error path.
        auto next = [&](const char* what) -> std::string {
            valueTaken = true;
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) {
                std::cerr << "busgame: " << a << " needs " << what << '\n';
                std::exit(2);
            }
            return argv[++i];
        };
        // Help and version act as soon as they are met, so later arguments are not looked at,
        // while a bad option before them still ends the run first.
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            std::cout << '\n' << runner::helpText();
            return 0;
        } else if (a == "--version" || a == "-v") {
            std::cout << "busgame " << BUSGAME_VERSION << '\n';
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            o.script = next("a file");
            o.headless = true;
        } else if (a == "--data-dir") {
            o.dataDir = next("a folder");
            // Further down an empty dataDir means that no folder was given, so an empty value must
            // not get through.
            if (o.dataDir.empty()) {
                std::cerr << "busgame: --data-dir needs a folder\n";
                return 2;
            }
        } else if (a == "--seed") {
            const std::string v = next("a number");
            char* end = nullptr;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull() accepts a minus sign and wraps the number round, hence the check for it.
            // The `*end` test refuses trailing text such as 12a.
            if (v.empty() || !end || *end || v[0] == '-') {
                std::cerr << "busgame: bad seed " << v << '\n';
                return 2;
            }
            // Records that a seed was given, since the number alone cannot show it: 0 is a valid
            // seed too.
            o.seedSet = true;
        } else if (a == "--step") {
            const std::string v = next("seconds");
            char* end = nullptr;
            o.step = std::strtof(v.c_str(), &end);
            // Written as a negated comparison so that "nan", which strtof() accepts, is refused
            // along with zero and negative steps.
            if (v.empty() || !end || *end || !(o.step > 0.f)) {
                std::cerr << "busgame: bad step " << v << '\n';
                return 2;
            }
        } else if (a == "--fullscreen" || a == "--windowed") {
            // The last of the two on the command line wins.
            window.fullScreen = a == "--fullscreen";
        } else if (a == "--size") {
            const std::string v = next("a size such as 1600x900");
            int w = 0, h = 0;
            if (!parseSize(v, w, h)) {
                std::cerr << "busgame: bad size " << v << " (WIDTHxHEIGHT, from 320x240 up, such as 1600x900)\n";
                return 2;
            }
            window.size = std::make_pair(w, h);
        } else if (a == "--desktop-frames") {
            const std::string v = next("a number");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // The upper limit makes the cast to int below lossless, and also catches numbers too
            // large for a long, which strtol() returns as the largest long.
            if (v.empty() || !end || *end || n <= 0 || n > 100000000) {
                std::cerr << "busgame: bad frame count " << v << '\n';
                return 2;
            }
            window.frames = static_cast<int>(n);
        } else if (a == "--screenshot") {
            window.screenshot = next("a file");
        } else if (a == "--play-test") {
            window.playTest = next("a folder");
        } else if (a == "--play-plan") {
            window.playPlan = next("offroad, flying, slalom or chase");
        } else if (a == "--window-script") {
            window.script = next("a file");
        } else if (a == "--frame-bench") {
            const std::string v = next("a number");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || !end || *end || n <= 0 || n > 1000000) {
                std::cerr << "busgame: bad frame count " << v << '\n';
                return 2;
            }
            window.benchFrames = static_cast<int>(n);
        } else if (a == "--developer-keys") {
            // Off unless asked for: on a desktop every player has a keyboard, and N wipes the saved game.
            BusSelectionHandler::developerKeys = true;
        } else {
            std::cerr << "busgame: unknown option " << argv[i] << '\n';
            usage(std::cerr);
            return 2;
        }
        // Checked after the option has been handled, because only then is it known whether it
        // asked for its value: --headless=1 ends here.
        if (inlineValue && !valueTaken) {
            std::cerr << "busgame: " << a << " takes no value\n";
            return 2;
        }
    }
    // These options make sense only with a window, so for them the headless demo is no substitute.
    const bool windowOnly =
        window.frames > 0 || !window.screenshot.empty() || !window.script.empty() || window.benchFrames > 0;
    // Tested after the loop so that the order of the options does not matter; --script has set
    // headless as well by now.
    if (o.headless && windowOnly) {
        std::cerr << "busgame: --desktop-frames, --screenshot and --window-script need the window; leave out --headless and --script\n";
        return 2;
    }
    if (!o.headless) {
        // Before the window opens: a second game on the same saved game says so and goes.
        std::string err;
        // Without --data-dir the window plays the player's regular saved game, unlike a headless
        // run, which gets a temporary folder further down.
        if (!app::lockSavedGame(o.dataDir.empty() ? eng::paths::dataDir() : o.dataDir, err)) {
            std::cerr << "busgame: " << err << '\n';
            return 1;
        }
        std::string whyNot;
        // A result means the window was opened and played, and its code ends the program. No
        // result means it never came up, with the reason in whyNot.
        if (const auto code = runDesktop(o, window, whyNot)) return *code;
        // A run that asked for frames or a picture of the window cannot be answered by the headless demo.
        if (windowOnly) {
            std::cerr << "busgame: cannot open the window (" << whyNot << ")\n";
            return 1;
        }
        std::cerr << "busgame: cannot open the window (" << whyNot << "); playing the headless demo\n";
        // From here the run goes on as if --headless had been given. Without --data-dir, dataDir
        // is still empty, so the demo plays in a temporary folder and not on the player's saved
        // game.
        o.headless = true;
    }
    std::string text;
    std::string name;
    // Reached with --headless alone or after the window failed; both play the built-in demo.
    if (o.script.empty()) o.script = demoPath();
    {
        std::stringstream ss;
        if (o.script == "-") {
            // Standard input is read to its end before anything is played, so a script typed or
            // piped in must be closed first.
            ss << std::cin.rdbuf();
        } else {
            std::error_code ec;
            // Gives a folder its own message. The error code overload keeps a path that cannot be
            // examined from throwing here; the read below then reports it.
            if (std::filesystem::is_directory(o.script, ec)) {
                std::cerr << "busgame: " << o.script << " is a folder, not a script\n";
                return 2;
            }
            std::string problem;
            const std::optional<std::string> read = eng::files::readAll(o.script, eng::files::Kind::Script, problem);
            if (!read) {
                std::cerr << "busgame: cannot read " << problem << '\n';
                return 2;
            }
            ss << *read;
        }
        text = ss.str();
        name = o.script;
    }
    // Done after the script has been read, so a wrong script name leaves no temporary folder
    // behind. tempData marks the folder as made here: one named with --data-dir is never deleted
    // at the end.
    if (o.dataDir.empty()) {
        o.dataDir = makeTempDir();
        tempData = true;
        o.scratchData = true;
    }
    // The folder is settled by now and must be locked before app::init() starts the game on it.
    if (std::string err; !app::lockSavedGame(o.dataDir, err)) {
        std::cerr << "busgame: " << err << '\n';
        return 1;
    }
    if (!app::init(o)) return 2;

    runner::Runner r(std::cout);
    r.setStep(o.step);
    // The script's result is kept across the shutdown and the cleanup and becomes the exit code.
    // The name goes along with the text, and is "-" for standard input.
    const int code = r.run(text, name);
    app::shutdown();
    // The folder goes only after app::shutdown() has returned, so whatever the app does while
    // closing still finds it. A failed removal is ignored and leaves the exit code as the script
    // set it.
    if (tempData) {
        std::error_code ec;
        std::filesystem::remove_all(o.dataDir, ec);
    }
    return code;
}
