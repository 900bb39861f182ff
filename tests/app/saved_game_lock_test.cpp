// One running game per saved game: a second game started on the same data folder says that the game is running
// and exits; another data folder, or a lock left by a game that has ended, does not stop it.
#include "app/runner/app.h"
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ";

std::string freshDir(const std::string& what) {
    const std::string dir = ::testing::TempDir() + "/lock_" + what + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(SavedGameLock, ASecondGameOnTheSameSavedGameSaysSoAndExits) {
    const std::string held = freshDir("held");
    const std::string other = freshDir("other");
    // A child holds the saved game as a running game does, until the test lets it go.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        std::string err;
        const char ok = app::lockSavedGame(held, err) ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char c = 0;
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    const std::string bin = BUSGAME_BINARY;
    const std::string script = std::string(BUSGAME_SOURCE_DIR) + "/tests/scenarios/start_up.txt";
    const struct {
        const char* what;
        std::string command;
        bool refused;
    } cases[] = {
        {"the desktop game", kNoDisplay + bin + " --data-dir " + held, true},
        {"the desktop game, --data-dir=", kNoDisplay + bin + " --data-dir=" + held, true},
        {"a headless script", bin + " --headless --script " + script + " --data-dir " + held, true},
        {"another saved game", bin + " --headless --script " + script + " --data-dir " + other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ShellRun r = test::runShell(c.command);
        if (c.refused) {
            EXPECT_EQ(r.code, 1) << r.out;
            EXPECT_NE(r.out.find("already running on the saved game in " + held), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("(process " + std::to_string(holder) + ")"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("another --data-dir"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("busgame demo"), std::string::npos) << "nothing of the game ran";
        } else {
            EXPECT_EQ(r.code, 0) << r.out;
        }
    }

    // The first game ends: its lock file stays behind with its number in it, and stops nobody.
    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(held + "/busgame.lock"));
    const test::ShellRun after = test::runShell(bin + " --headless --script " + script + " --data-dir " + held);
    EXPECT_EQ(after.code, 0) << after.out;
    std::filesystem::remove_all(held);
    std::filesystem::remove_all(other);
}

}  // namespace
