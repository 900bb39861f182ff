// The chase's best score across a restart of the game: two runs of the real
// game on one data folder, the second script going on where the first ended.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int play(const std::string& dataDir, const std::string& script) {
    const std::string cmd = std::string("\"") + BUSGAME_BINARY + "\" --headless --data-dir \"" + dataDir +
                            "\" --script \"" + BUSGAME_SOURCE_DIR + "/tests/scenarios/" + script + "\" > \"" +
                            dataDir + "/" + std::to_string(script.size()) + ".out\" 2>&1";
    return std::system(cmd.c_str());
}

TEST(ChaseRestartScenario, TheBestScoreOfARunIsShownAfterTheGameStartsAgain) {
    test::TempDir dir("chase-restart");
    ASSERT_EQ(play(dir.path(), "chase_run_ends.txt"), 0);
    EXPECT_EQ(play(dir.path(), "chase/best_score_after_restart.txt"), 0);
}

}  // namespace

namespace {

// The committed chase scene is what its tool writes.
TEST(ChaseSceneContent, TheSceneFileIsWhatTheToolWrites) {
    test::TempDir dir("chase-scene");
    const std::string cmd = std::string("python3 \"") + BUSGAME_SOURCE_DIR + "/tools/make_chase_scene.py\" --check \"" +
                            dir.path() + "\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
