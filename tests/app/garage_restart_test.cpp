// The garage's purchase and paint outlive the game: the scenario that buys and
// paints bus 1, then a second run of the game on the same data folder.
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The game with these arguments.
test::ShellRun runBusgame(const std::string& args) { return test::runShell(std::string(BUSGAME_BINARY) + " " + args); }

TEST(GarageRestart, BoughtAndPaintedBusIsStillThereAfterARestart) {
    const std::string dir = ::testing::TempDir() + "/garage_restart_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    const std::string scenarios = std::string(BUSGAME_SOURCE_DIR) + "/tests/scenarios/";
    const test::ShellRun first = runBusgame("--headless --data-dir " + dir + " --script " + scenarios + "garage_buy_paint_play.txt");
    ASSERT_EQ(first.code, 0) << first.out;
    const test::ShellRun second =
        runBusgame("--headless --data-dir " + dir + " --script " + scenarios + "after_restart/garage_bus_kept.txt");
    EXPECT_EQ(second.code, 0) << second.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
