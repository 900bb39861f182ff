// The garage's purchase and paint outlive the game: the scenario that buys and
// paints bus 1, then a second run of the game on the same data folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Result {
    int code = -1;
    std::string out;
};

Result runBusgame(const std::string& args) {
    Result r;
    FILE* p = popen((std::string(BUSGAME_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(GarageRestart, BoughtAndPaintedBusIsStillThereAfterARestart) {
    const std::string dir = ::testing::TempDir() + "/garage_restart_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    const std::string scenarios = std::string(BUSGAME_SOURCE_DIR) + "/tests/scenarios/";
    const Result first = runBusgame("--headless --data-dir " + dir + " --script " + scenarios + "garage_buy_paint_play.txt");
    ASSERT_EQ(first.code, 0) << first.out;
    const Result second =
        runBusgame("--headless --data-dir " + dir + " --script " + scenarios + "after_restart/garage_bus_kept.txt");
    EXPECT_EQ(second.code, 0) << second.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
