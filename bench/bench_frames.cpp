// The desktop frame bench: each mode's scene played in a real window (on a virtual X display when there is no
// display) for a fixed number of uncapped frames, at 1280x720 and 1920x1080, with the main menu as the same run's
// baseline. Prints the median CPU milliseconds a frame of the whole game process (every thread, the GL driver's
// too) and the median frames a second over the rounds, and each mode's cost against the menu's.
//
//   bench_frames [--rounds N] [--frames N] [--sizes 1280x720,1920x1080] [--modes menu,city,...] [BINARY...]
//
// With two or more programs (a build before a change and one after, say) the rounds take turns between them, so
// that every program sees the same load on a shared machine, and the later ones are compared with the first.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Mode {
    const char* name;
    const char* script;  // played in the window before its measured frames
};

// Every scene set moving the way a player sees it: the levels driven by the autopilot, the garage's bus shown.
const Mode kModes[] = {
    {"menu", "pref int ProfileOpenFristTime 1\nstart MainMenu\nframes 30\n"},
    {"offroad",
     "pref int ProfileOpenFristTime 1\nstatic Modename \"OffroadMode\"\nstatic LevelIndex 0\npref int OffroadLevel 0\n"
     "start OffroadGameplay\nframes 30\npress Canvas/StatementPanel/Ok\nautopilot on\nwait 6\n"},
    {"city",
     "pref int ProfileOpenFristTime 1\nstatic Modename \"CityMode\"\nstatic LevelIndex 0\npref int CityLevel 0\n"
     "start GamePlay\nframes 30\npress Canvas/StatementPanel/Ok\nautopilot on\nwait 6\n"},
    {"chase",
     "pref int ProfileOpenFristTime 1\nseed 11\nstart BusVsCops\nframes 5\npress MainMenuCanvas/Play\n"
     "autopilot on\nwait 8\n"},
    {"garage",
     "pref int ProfileOpenFristTime 1\nstart MainMenu\nframes 70\ncall @MenuManagerHandler PlayClick\n"
     "wait 3.5\ncall @BusSelectionHandler SelectTruck 4\nframes 30\n"},
    {"slalom", "pref int ProfileOpenFristTime 1\nstart SlalomLevel1\nframes 1\nautopilot on\nwait 4\n"},
};

struct Sample {
    double cpuMs = 0, fps = 0;
};

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');) {
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// One window run; false with what it printed when it did not report its frames.
bool runOnce(const std::string& binary, const std::string& size, const Mode& mode, int frames, const std::string& dir,
             Sample& out, std::string& why) {
    static int serial = 0;
    const std::string run = dir + "/run" + std::to_string(++serial);
    std::filesystem::create_directories(run);
    std::ofstream(run + "/window.txt") << mode.script;
    const char* display = std::getenv("DISPLAY");
    const std::string screen = "'-screen 0 " + size + "x24'";
    const std::string prefix = display && *display ? std::string() : "xvfb-run -a -s " + screen + " ";
    const std::string command = prefix + binary + " --data-dir " + run + "/data --window-script " + run +
                                "/window.txt --size " + size + " --frame-bench " + std::to_string(frames) + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        why = "could not start " + command;
        return false;
    }
    std::string printed;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) printed += buf.data();
    const int status = pclose(p);
    std::filesystem::remove_all(run);
    const size_t at = printed.find("frame-bench:");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = printed.substr(printed.size() > 2000 ? printed.size() - 2000 : 0);
        return false;
    }
    int n = 0, w = 0, h = 0;
    if (std::sscanf(printed.c_str() + at, "frame-bench: %d frames at %dx%d, %lf ms CPU a frame, %lf fps", &n, &w, &h,
                    &out.cpuMs, &out.fps) != 5) {
        why = "unreadable report: " + printed.substr(at, 200);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, frames = 150;
    std::vector<std::string> sizes = {"1280x720", "1920x1080"};
    std::vector<std::string> modes;
    for (const Mode& m : kModes) modes.emplace_back(m.name);
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "bench_frames: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--rounds") {
            rounds = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--frames") {
            frames = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--sizes") {
            sizes = split(next());
        } else if (a == "--modes") {
            modes = split(next());
        } else if (a.rfind("--benchmark_", 0) == 0) {
            // Google Benchmark's options, as a loop over every bench passes them: not ours, left alone.
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "bench_frames: unknown option " << a << '\n';
            return 2;
        } else {
            binaries.push_back(a);
        }
    }
    if (binaries.empty()) binaries.emplace_back(BUSGAME_BINARY);
    // The menu always runs: it is every other mode's baseline.
    if (std::find(modes.begin(), modes.end(), "menu") == modes.end()) modes.insert(modes.begin(), "menu");
    std::vector<const Mode*> chosen;
    for (const std::string& name : modes) {
        const auto it =
            std::find_if(std::begin(kModes), std::end(kModes), [&](const Mode& m) { return name == m.name; });
        if (it == std::end(kModes)) {
            std::cerr << "bench_frames: no mode " << name << '\n';
            return 2;
        }
        chosen.push_back(&*it);
    }
    char tmpl[] = "/tmp/bench_frames-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::cerr << "bench_frames: no temporary folder\n";
        return 2;
    }
    const std::string dir = tmpl;

    std::printf("bench_frames: %d rounds of %d frames; load average at start %s\n", rounds, frames,
                loadAverage().c_str());
    // samples[binary][size][mode]
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<Sample>>>> samples;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const std::string& size : sizes) {
            for (const Mode* m : chosen) {
                for (const std::string& b : binaries) {
                    Sample s;
                    std::string why;
                    if (!runOnce(b, size, *m, frames, dir, s, why)) {
                        std::fprintf(stderr, "bench_frames: %s %s %s failed:\n%s\n", b.c_str(), size.c_str(), m->name,
                                     why.c_str());
                        ++failures;
                        continue;
                    }
                    samples[b][size][m->name].push_back(s);
                    std::fprintf(stderr, "  round %d %s %-8s %-40s %8.2f ms %7.2f fps\n", r + 1, size.c_str(), m->name,
                                 b.c_str(), s.cpuMs, s.fps);
                }
            }
        }
    }
    std::filesystem::remove_all(dir);
    std::printf("load average at end %s\n", loadAverage().c_str());
    for (const std::string& b : binaries) {
        std::printf("\n%s\n%-10s %-8s %12s %9s %12s\n", b.c_str(), "size", "mode", "CPU ms/frame", "fps",
                    "CPU vs menu");
        for (const std::string& size : sizes) {
            auto cpuOf = [&](const std::string& bin, const std::string& mode) {
                std::vector<double> v;
                for (const Sample& s : samples[bin][size][mode]) v.push_back(s.cpuMs);
                return median(v);
            };
            const double menu = cpuOf(b, "menu");
            for (const Mode* m : chosen) {
                std::vector<double> fps;
                for (const Sample& s : samples[b][size][m->name]) fps.push_back(s.fps);
                const double cpu = cpuOf(b, m->name);
                std::printf("%-10s %-8s %12.2f %9.2f %12.2f", size.c_str(), m->name, cpu, median(fps),
                            menu > 0 ? cpu / menu : 0.0);
                if (b != binaries.front()) {
                    const double first = cpuOf(binaries.front(), m->name);
                    std::vector<double> firstFps;
                    for (const Sample& s : samples[binaries.front()][size][m->name]) firstFps.push_back(s.fps);
                    const double f0 = median(firstFps);
                    std::printf("   against the first program: CPU %.2fx, fps %.2fx", first > 0 ? cpu / first : 0.0,
                                f0 > 0 ? median(fps) / f0 : 0.0);
                }
                std::printf("\n");
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
