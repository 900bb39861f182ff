// busgame: the desktop game and the headless runner.
#include "app/desktop/desktop.h"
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
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

void usage(std::ostream& out) {
    out << "usage: busgame [options]\n"
           "  --headless          run without a window (scripted input, no sound)\n"
           "  --script FILE       play a scenario script (- for standard input); implies --headless\n"
           "  --data-dir DIR      keep the saved game in DIR (headless default: a fresh temporary folder)\n"
           "  --seed N            seed the random generator\n"
           "  --step SECONDS      headless frame step (default 1/60)\n"
           "  --desktop-frames N  in the window: play N frames, then quit\n"
           "  --screenshot FILE   in the window: save the last frame as a BMP picture\n"
           "  --play-test DIR     in the window: a bot plays city and parking level 0 through the window's\n"
           "                      events and keeps screenshots in DIR (exit code 3 when it fails)\n"
           "  --window-script FILE  in the window: play a scenario script first, then go on in the window\n"
           "  --window-size WxH   in the window: open it this many points wide and high\n"
           "  --frame-bench N     in the window: after the window script, play N frames uncapped and print the\n"
           "                      CPU milliseconds a frame (whole process) and the frames a second, then quit\n"
           "  --developer-keys    the garage's developer keys: N deletes the saved game, P adds 10000 cash\n"
           "  --version           print the version\n"
           "  --help              print this help\n";
}

// The built-in demo script, shipped with the content.
std::string demoPath() { return eng::paths::contentDir() + "/demo/first_game.txt"; }

std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

// Opens the desktop front end and plays in its window; nothing, with the reason, when the module or the window
// cannot be had. The module stays loaded until the process ends.
std::optional<int> runDesktop(const app::Options& o, const desktop::Settings& window, std::string& whyNot) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string file = (ec ? std::filesystem::path(".") : self.parent_path()) / kDesktopModuleFile;
    eng::SharedLibrary module;
    DesktopEntry entry = nullptr;
    if (!module.open(file, whyNot) || !module.bind(kDesktopEntryName, entry, whyNot)) return std::nullopt;
    int code = 0;
    if (!entry(o, window, whyNot, code)) return std::nullopt;
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options o;
    desktop::Settings window;
    bool tempData = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "busgame: " << a << " needs " << what << '\n';
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            std::cout << '\n' << runner::helpText();
            return 0;
        } else if (a == "--version") {
            std::cout << "busgame " << BUSGAME_VERSION << '\n';
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            o.script = next("a file");
            o.headless = true;
        } else if (a == "--data-dir") {
            o.dataDir = next("a folder");
        } else if (a == "--seed") {
            const char* v = next("a number");
            char* end = nullptr;
            o.seed = std::strtoull(v, &end, 10);
            if (!end || *end) {
                std::cerr << "busgame: bad seed " << v << '\n';
                return 2;
            }
            o.seedSet = true;
        } else if (a == "--step") {
            const char* v = next("seconds");
            char* end = nullptr;
            o.step = std::strtof(v, &end);
            if (!end || *end || !(o.step > 0.f)) {
                std::cerr << "busgame: bad step " << v << '\n';
                return 2;
            }
        } else if (a == "--desktop-frames") {
            const char* v = next("a number");
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (!end || *end || n <= 0 || n > 100000000) {
                std::cerr << "busgame: bad frame count " << v << '\n';
                return 2;
            }
            window.frames = static_cast<int>(n);
        } else if (a == "--screenshot") {
            window.screenshot = next("a file");
        } else if (a == "--play-test") {
            window.playTest = next("a folder");
        } else if (a == "--window-script") {
            window.script = next("a file");
        } else if (a == "--window-size") {
            const char* v = next("a size such as 1920x1080");
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
                std::cerr << "busgame: bad window size " << v << '\n';
                return 2;
            }
            window.width = w;
            window.height = h;
        } else if (a == "--frame-bench") {
            const char* v = next("a number");
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (!end || *end || n <= 0 || n > 1000000) {
                std::cerr << "busgame: bad frame count " << v << '\n';
                return 2;
            }
            window.benchFrames = static_cast<int>(n);
        } else if (a == "--developer-keys") {
            // Off unless asked for: on a desktop every player has a keyboard, and N wipes the saved game.
            BusSelectionHandler::developerKeys = true;
        } else {
            std::cerr << "busgame: unknown option " << a << '\n';
            usage(std::cerr);
            return 2;
        }
    }
    const bool windowOnly = window.frames > 0 || !window.screenshot.empty() || !window.script.empty() ||
                            window.benchFrames > 0 || window.width > 0;
    if (o.headless && windowOnly) {
        std::cerr << "busgame: --desktop-frames, --screenshot and --window-script need the window; leave out --headless and --script\n";
        return 2;
    }
    if (!o.headless) {
        std::string whyNot;
        if (const auto code = runDesktop(o, window, whyNot)) return *code;
        // A run that asked for frames or a picture of the window cannot be answered by the headless demo.
        if (windowOnly) {
            std::cerr << "busgame: cannot open the window (" << whyNot << ")\n";
            return 1;
        }
        std::cerr << "busgame: cannot open the window (" << whyNot << "); playing the headless demo\n";
        o.headless = true;
    }
    std::string text;
    std::string name;
    if (o.script.empty()) o.script = demoPath();
    {
        std::stringstream ss;
        if (o.script == "-") {
            ss << std::cin.rdbuf();
        } else {
            std::error_code ec;
            if (std::filesystem::is_directory(o.script, ec)) {
                std::cerr << "busgame: " << o.script << " is a folder, not a script\n";
                return 2;
            }
            std::ifstream in(o.script);
            if (in) ss << in.rdbuf();
            if (!in || in.bad()) {
                std::cerr << "busgame: cannot read " << o.script << '\n';
                return 2;
            }
        }
        text = ss.str();
        name = o.script;
    }
    if (o.dataDir.empty()) {
        o.dataDir = makeTempDir();
        tempData = true;
        o.scratchData = true;
    }
    if (!app::init(o)) return 2;

    runner::Runner r(std::cout);
    r.setStep(o.step);
    const int code = r.run(text, name);
    app::shutdown();
    if (tempData) {
        std::error_code ec;
        std::filesystem::remove_all(o.dataDir, ec);
    }
    return code;
}
