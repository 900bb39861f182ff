// The cost of starting the game headless: the program is started as a process (as a player's or a script's run
// is) and timed until it exits. "FirstSplashFrame" plays the splash scene's first frame and quits, with the
// saved game in a fresh temporary folder as a headless run keeps it; "Version" only loads the program and prints
// its version, which is the floor under every start; "ToFirstSplashFrame" stops the clock when that first frame
// has been played, leaving the shutdown out. BUSGAME_BENCH_BINARY=PATH times another build instead.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string binary() {
    const char* other = std::getenv("BUSGAME_BENCH_BINARY");
    return other && *other ? other : BUSGAME_BINARY;
}

// Starts the program with `args`, its standard output going to `out` (thrown away when -1) and its errors thrown
// away; the child's id, or 0 when it could not start.
pid_t start(const std::vector<std::string>& args, int out) {
    std::string program = binary();
    std::vector<std::string> copies = args;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (out < 0) {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&files, out, 1);
    }
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int rc = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? child : 0;
}

// Waits for `child`; true when it exited with 0.
bool exitedWell(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the program with `args`, its output thrown away; false when it could not start or did not exit with 0.
bool runOnce(const std::vector<std::string>& args) {
    const pid_t child = start(args, -1);
    return child != 0 && exitedWell(child);
}

void timeStarts(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        if (!runOnce(args)) {
            state.SkipWithError(("the game did not run: " + binary()).c_str());
            break;
        }
    }
}

void BM_StartHeadless_FirstSplashFrame(benchmark::State& state) {
    const std::string script = (std::filesystem::temp_directory_path() / "busgame-bench-first-frame.txt").string();
    std::ofstream(script) << "start\nexpect scene Splash\nframes 1\n";
    timeStarts(state, {"--headless", "--script", script});
    std::filesystem::remove(script);
}
BENCHMARK(BM_StartHeadless_FirstSplashFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Launch to the end of the splash scene's first frame, without the shutdown: the script says a line after that
// frame and the clock stops when the line comes through the pipe; the exit is waited for outside the clock.
void BM_StartHeadless_ToFirstSplashFrame(benchmark::State& state) {
    const std::string script = (std::filesystem::temp_directory_path() / "busgame-bench-to-first-frame.txt").string();
    std::ofstream(script) << "start\nexpect scene Splash\nframes 1\nsay \"first frame\"\n";
    const std::vector<std::string> args = {"--headless", "--script", script};
    for (auto _ : state) {
        int fds[2];
        // Close-on-exec, so that the child keeps only the write end, as its output.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t child = start(args, fds[1]);
        close(fds[1]);
        std::string got;
        char buf[256];
        ssize_t n = 0;
        while (child != 0 && got.find("first frame\n") == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0) {
            got.append(buf, static_cast<size_t>(n));
        }
        const auto t1 = std::chrono::steady_clock::now();
        close(fds[0]);
        if (child == 0 || !exitedWell(child) || got.find("first frame\n") == std::string::npos) {
            state.SkipWithError(("the game did not run: " + binary()).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::filesystem::remove(script);
}
BENCHMARK(BM_StartHeadless_ToFirstSplashFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_StartHeadless_Version(benchmark::State& state) { timeStarts(state, {"--version"}); }
BENCHMARK(BM_StartHeadless_Version)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
