// Soak: plays mission levels one after another with the autopilot, as a long-playing player would, for a set
// time, and prints the process's resident memory as it goes. Long play should hold its memory flat.
//   bench/soak [MINUTES]      (default 2)
#include "app/runner/app.h"
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>

namespace {

double residentMB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1.0;
}

struct Level {
    const char* mode;
    const char* scene;
    int index;
};

}  // namespace

int main(int argc, char** argv) {
    // Usage: soak [MINUTES], default 2.
    double minutes = 2.0;
    if (argc > 1) {
        char* end = nullptr;
        minutes = std::strtod(argv[1], &end);
        if (end == argv[1] || *end != '\0' || !(minutes > 0.0)) {
            std::fprintf(stderr, "usage: soak [MINUTES]   (a positive number of minutes, default 2)\n");
            return 2;
        }
    }
    eng::log::setEcho(false);
    app::Options options;
    options.headless = true;
    options.dataDir = (std::filesystem::temp_directory_path() / ("busgame-soak-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(options.dataDir);
    if (!app::init(options)) return 2;
    std::ostringstream sink;
    runner::Runner r(sink);
    const Level levels[] = {{"CityMode", "GamePlay", 0},       {"OffroadMode", "OffroadGameplay", 0},
                            {"ParkingMode", "GamePlay", 0},    {"CityMode", "GamePlay", 1},
                            {"OffroadMode", "OffroadGameplay", 1}, {"ParkingMode", "GamePlay", 1}};
    const auto begin = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
    double firstMinute = -1.0, start = -1.0;
    int played = 0, failed = 0, quick = 0;
    double nextReport = 60.0;
    std::printf("soak: %.1f minutes of mission levels with the autopilot\n", minutes);
    while (elapsed() < minutes * 60.0) {
        const Level& l = levels[played % std::size(levels)];
        std::ostringstream script;
        script << "static Modename \"" << l.mode << "\"\nstatic LevelIndex " << l.index << "\n"
               << (played == 0 ? "start " : "load ") << l.scene << "\n"
               << "frames 5\nautopilot on\nuntil active @GameManager.CompletePanel within 900\nautopilot off\n";
        const auto framesBefore = eng::engine().frameCount();
        const int status = r.run(script.str(), "soak");
        const auto framesTaken = eng::engine().frameCount() - framesBefore;
        // Every level takes some seconds of game time to drive; one that ends at once did not really play.
        if (status == 0 && framesTaken < 60 * 10) {
            if (++quick <= 3) std::printf("soak: level %d (%s %d) ended after %ld frames:\n%s", played, l.mode, l.index,
                                         static_cast<long>(framesTaken), sink.str().c_str());
        }
        if (status != 0) {
            if (++failed <= 3) std::printf("soak: level %d did not complete:\n%s", played, sink.str().c_str());
        }
        ++played;
        eng::log::clearMemory();
        sink.str({});
        if (played == 1) start = residentMB();
        if (elapsed() >= nextReport) {
            const double mb = residentMB();
            if (firstMinute < 0) firstMinute = mb;
            std::printf("soak: %5.1f min  %3d levels  %7.1f MB resident\n", elapsed() / 60.0, played, mb);
            std::fflush(stdout);
            nextReport += 60.0;
        }
    }
    const double end = residentMB();
    app::shutdown();
    std::printf("soak: %d levels (%d not completed, %d ended too soon) in %.1f min\n", played, failed, quick,
                elapsed() / 60.0);
    std::printf("soak: resident memory after the first level %.1f MB, after the first minute %.1f MB, at the end "
                "%.1f MB (%+.1f%% since the first minute)\n",
                start, firstMinute, end, firstMinute > 0 ? 100.0 * (end - firstMinute) / firstMinute : 0.0);
    return failed == 0 && quick == 0 ? 0 : 1;
}
