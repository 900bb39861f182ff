// The settings and the profile survive a restart of the game: the two halves of one player's story run as two
// processes on one data folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

struct Result {
    int code;
    std::string out;
};

Result play(const std::string& script, const std::string& dataDir) {
    const std::string cmd = std::string(BUSGAME_BINARY) + " --script " + script + " --data-dir " + dataDir + " 2>&1";
    Result r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SettingsRestart, QualityVolumeAndProfileAreKeptAfterARestart) {
    test::TempDir data("settings-restart");
    const Result first = play(std::string(BUSGAME_SOURCE_DIR) + "/tests/scenarios/settings_and_profile.txt", data.path());
    ASSERT_EQ(first.code, 0) << first.out;
    const Result second =
        play(std::string(BUSGAME_TEST_DATA) + "/scenarios/settings_and_profile_after_restart.txt", data.path());
    EXPECT_EQ(second.code, 0) << second.out;
}

}  // namespace
