// Soak: plays every mode one after another as a long-playing player would (mission levels and slalom levels with
// the autopilot, chase runs until the police catch the bus, and a round of the menus), for a set time, and prints
// the process's resident memory as it goes. Long play should hold its memory flat. Nothing here clears the
// in-memory log or analytics records: they must stay bounded on their own, as in normal play.
//   bench/soak [MINUTES]      (default 2)
#include "app/runner/app.h"
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <malloc.h>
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
#include <vector>

namespace {

double residentMB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1.0;
}

// The bytes the heap has handed out and not had back: flat while memory is only fragmented, growing when something
// is kept.
double heapInUseMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

struct Round {
    const char* name;
    std::string script;
    int minFrames;  // a round that takes fewer frames did not really play
};

std::string missionLevel(const char* mode, const char* scene, int index) {
    return std::string("static Modename \"") + mode + "\"\nstatic LevelIndex " + std::to_string(index) + "\nload " +
           scene + "\nframes 5\nautopilot on\nuntil active @GameManager.CompletePanel within 900\nautopilot off\n";
}

// The clock starts once the level's intro text is read (level 1 has the longest).
std::string slalomLevel(int level) {
    return "load SlalomLevel" + std::to_string(level) +
           "\nframes 1\nautopilot on\nuntil field @Countdown.isRunning == true within 20\n"
           "until field @GameManagerSlalom.isGameOver == true within 60\nautopilot off\n";
}

// The chase until the police catch the bus; the revive offer is declined.
const char* kChase =
    "load BusVsCops\nframes 1\npress MainMenuCanvas/Play\nautopilot on\n"
    "until field @GameManager_CarvsCops._isPlaying == false within 600\nautopilot off\n"
    "until field @MenuManager._currentMenu == \"ReviveMenu\" within 2\npress ReviveCanvas/Skip\n"
    "expect field @MenuManager._currentMenu == \"Gameover\"\n";

// A round of the menus: settings, the bus selection and the mode panel, and back.
const char* kMenus =
    "load MainMenu\nuntil inactive @MenuManagerHandler.FirstADLoading within 3\n"
    "press Canvas/MainMenuPanel/Settings\npress Canvas/SettingsPanel/High\npress Canvas/SettingsPanel/Medium\n"
    "press Canvas/SettingsPanel/Back\npress Canvas/MainMenuPanel/Play\nwait 3.1\n"
    "press Canvas/BusSelectionPanel/Selectors/B1\npress Canvas/BusSelectionPanel/Selectors/B0\n"
    "press Canvas/BusSelectionPanel/Select\nwait 1\n";

// A new player's first start: the privacy panel and the profile.
const char* kFirstStart =
    "start\nframes 1\npress Canvas/PrivacyPanel/Accept\nuntil scene MainMenu within 10\n"
    "until inactive @MenuManagerHandler.FirstADLoading within 3\npress Canvas/ProfileSetup/PlayerProfile/Done\n";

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
    const Round rounds[] = {
        {"city level 1", missionLevel("CityMode", "GamePlay", 0), 600},
        {"chase", kChase, 300},
        {"slalom level 1", slalomLevel(1), 300},
        {"menus", kMenus, 100},
        {"offroad level 1", missionLevel("OffroadMode", "OffroadGameplay", 0), 600},
        {"slalom level 2", slalomLevel(2), 300},
        {"parking level 1", missionLevel("ParkingMode", "GamePlay", 0), 600},
        {"chase", kChase, 300},
        {"city level 2", missionLevel("CityMode", "GamePlay", 1), 600},
        {"slalom level 3", slalomLevel(3), 300},
        {"menus", kMenus, 100},
        {"offroad level 2", missionLevel("OffroadMode", "OffroadGameplay", 1), 600},
        {"parking level 2", missionLevel("ParkingMode", "GamePlay", 1), 600},
    };
    const auto begin = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
    double firstMinute = -1.0, start = -1.0;
    int played = 0, failed = 0, quick = 0;
    std::vector<int> failures(std::size(rounds)), short_(std::size(rounds));
    double nextReport = 60.0;
    std::printf("soak: %.1f minutes of every mode (mission, chase, slalom, menus)\n", minutes);
    if (r.run(kFirstStart, "soak") != 0) {
        std::printf("soak: the first start did not reach the main menu:\n%s", sink.str().c_str());
        return 1;
    }
    sink.str({});
    while (elapsed() < minutes * 60.0) {
        const Round& round = rounds[played % std::size(rounds)];
        const auto framesBefore = eng::engine().frameCount();
        const int status = r.run(round.script, "soak");
        const auto framesTaken = eng::engine().frameCount() - framesBefore;
        // The first failure of each kind of round is shown; the rest are counted by kind.
        const std::size_t kind = static_cast<std::size_t>(played) % std::size(rounds);
        if (status == 0 && framesTaken < round.minFrames) {
            ++quick;
            if (++short_[kind] == 1)
                std::printf("soak: round %d (%s) ended after %ld frames:\n%s", played, round.name,
                            static_cast<long>(framesTaken), sink.str().c_str());
        }
        if (status != 0) {
            ++failed;
            if (++failures[kind] == 1)
                std::printf("soak: round %d (%s) did not complete:\n%s", played, round.name, sink.str().c_str());
        }
        ++played;
        sink.str({});
        if (played == 1) start = residentMB();
        // Measured at the end of a whole cycle, so that every figure is taken with the same scene loaded.
        if (elapsed() >= nextReport && kind + 1 == std::size(rounds)) {
            const double mb = residentMB();
            if (firstMinute < 0) firstMinute = mb;
            std::printf("soak: %5.1f min  %3d rounds  %7.1f MB resident  %7.1f MB heap in use\n", elapsed() / 60.0,
                        played, mb, heapInUseMB());
            std::fflush(stdout);
            nextReport += 60.0;
        }
    }
    const double end = residentMB();
    app::shutdown();
    std::printf("soak: %d rounds (%d not completed, %d ended too soon) in %.1f min\n", played, failed, quick,
                elapsed() / 60.0);
    for (std::size_t k = 0; k < std::size(rounds); ++k) {
        if (failures[k] || short_[k]) {
            std::printf("soak:   %s: %d not completed, %d too soon\n", rounds[k].name, failures[k], short_[k]);
        }
    }
    std::printf(
        "soak: resident memory after the first round %.1f MB, after the first minute %.1f MB, at the end "
        "%.1f MB (%+.1f%% since the first minute)\n",
        start, firstMinute, end, firstMinute > 0 ? 100.0 * (end - firstMinute) / firstMinute : 0.0);
    return failed == 0 && quick == 0 ? 0 : 1;
}
