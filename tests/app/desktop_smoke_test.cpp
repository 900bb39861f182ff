// The desktop game as a player starts it: a real window on a virtual X
// display (when xvfb-run is installed) that draws the first screen, and the
// way the program behaves when no window can open.
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using test::haveXvfbRun;
using test::runShell;
using Result = test::ShellRun;

// The process id keeps test programs running side by side apart, the counter keeps calls within
// one program apart. Whatever an earlier process with the same id left behind is removed first.
std::string freshDir(const char* what) {
    static int counter = 0;
    const std::string dir = ::testing::TempDir() + "/desktop_" + what + "_" + std::to_string(getpid()) + "_" +
                            std::to_string(++counter);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// No display at all: SDL may only try X11, which has nowhere to connect.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ";

TEST(DesktopSmoke, WindowDrawsTheFirstScreenAndSavesIt) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = freshDir("smoke");
    const std::string shot = dir + "/frame.bmp";
    const Result r =
        runShell(test::kOnVirtualDisplay + BUSGAME_BINARY + " --data-dir " + dir + "/data --desktop-frames 120" +
                 " --screenshot " + shot);
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_TRUE(std::filesystem::exists(shot)) << r.out;

    test::Picture image;
    std::string why;
    ASSERT_TRUE(test::loadPicture(shot, image, why)) << why;
    EXPECT_EQ(image.w, 1280);
    EXPECT_EQ(image.h, 720);
    std::set<unsigned> colours;
    for (int y = 0; y < image.h; y += 2) {
        for (int x = 0; x < image.w; x += 2) {
            const unsigned char* p = image.at(x, y);
            colours.insert((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
        }
    }
    // The splash's background, its buttons and its anti-aliased words: far more than one flat colour.
    EXPECT_GT(colours.size(), 8u);
    std::filesystem::remove_all(dir);
}

TEST(DesktopSmoke, WithoutADisplayThePlainGamePlaysTheHeadlessDemo) {
    // SDL falls back on its offscreen or dummy driver where it finds no display: a window there is seen by nobody.
    const struct {
        const char* what;
        std::string env;
    } cases[] = {
        {"no display, X11 only", kNoDisplay},
        {"no display, SDL's own choice of driver", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "},
        {"a Wayland socket that is not there",
         "env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=busgame-no-such-socket XDG_RUNTIME_DIR=/tmp "},
        {"SDL's offscreen driver", "SDL_VIDEODRIVER=offscreen "},
        {"SDL's dummy driver", "SDL_VIDEODRIVER=dummy "},
    };
    // The saved game the window would have used: a folder of the test's own, so that a game being played on this
    // machine does not hold it.
    const std::string saves = freshDir("saves");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runShell(c.env + "XDG_DATA_HOME=" + saves + " timeout 300 " + BUSGAME_BINARY);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("cannot open the window"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("playing the headless demo"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("busgame demo"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("city level 3 is now playable"), std::string::npos) << "the demo plays to its end";
        EXPECT_EQ(r.out.find("the window is open"), std::string::npos) << r.out;
    }
    std::filesystem::remove_all(saves);
}

// The window, its sound, speech and the network transport are opened by the program when it needs them: the
// program itself names none of their libraries, so a headless run does not load them.
TEST(DesktopSmoke, TheProgramLinksNoWindowSpeechOrNetworkLibrary) {
    const Result r = runShell(std::string("ldd ") + BUSGAME_BINARY);
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_NE(r.out.find("libsqlite3"), std::string::npos) << "ldd lists the program's libraries: " << r.out;
    for (const char* library : {"libSDL2", "libGL", "libOpenGL", "libespeak-ng", "libcurl", "libasound", "libX11"}) {
        EXPECT_EQ(r.out.find(library), std::string::npos) << library << " in\n" << r.out;
    }
    const std::filesystem::path module = std::filesystem::path(BUSGAME_BINARY).parent_path() / "busgame-desktop.so";
    EXPECT_TRUE(std::filesystem::exists(module)) << "the window comes with the program: " << module;
}

TEST(DesktopSmoke, WindowOptionsFailClearlyWhereNoWindowCanServeThem) {
    const std::string bin = BUSGAME_BINARY;
    const std::string dir = freshDir("options");
    // The exit code tells the two kinds of failure apart: 1 when the window was wanted and could
    // not open, 2 when the options themselves are malformed or contradict each other. The script
    // run gets an empty standard input so that it cannot wait for typing.
    const struct {
        const char* what;
        std::string command;
        int code;
        const char* says;
    } cases[] = {
        {"frames without a display", kNoDisplay + bin + " --desktop-frames 5 --data-dir " + dir, 1,
         "cannot open the window"},
        {"a screenshot without a display", kNoDisplay + bin + " --screenshot " + dir + "/x.bmp --data-dir " + dir, 1,
         "cannot open the window"},
        {"a screenshot of a headless run", bin + " --headless --screenshot " + dir + "/x.bmp", 2, "need the window"},
        {"frames of a script run", bin + " --script - --desktop-frames 5 < /dev/null", 2, "need the window"},
        {"no frames", bin + " --desktop-frames 0", 2, "bad frame count"},
        {"frames that are not a number", bin + " --desktop-frames many", 2, "bad frame count"},
        {"a screenshot without a file", bin + " --screenshot", 2, "--screenshot needs a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runShell(c.command);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("busgame demo"), std::string::npos) << "no demo stands in for the window";
    }
    // No file may be left behind by a run that failed, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.bmp"));
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The window's size and full screen: given on the command line, kept in the saved game, taken from there by the
// next start. The virtual display is larger than any window here, so a full-screen picture is the display's size.
TEST(DesktopWindow, SizeAndFullScreenAreSavedAndTheCommandLineWins) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = freshDir("window");
    const struct {
        const char* args;
        int w, h;
    } runs[] = {
        {"", 1280, 720},               // a first start: the default window
        {"--size 800x600", 800, 600},  // --size
        {"", 800, 600},                // remembered
        {"--fullscreen", 1600, 900},   // full screen takes the display
        {"", 1600, 900},               // remembered
        {"--windowed", 800, 600},      // back to the window's last size
        {"--size=1024x640 --fullscreen", 1600, 900},
        {"--windowed", 1024, 640},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.args);
        const std::string shot = dir + "/frame.bmp";
        std::filesystem::remove(shot);
        const Result run = runShell("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1600x900x24' " +
                                    std::string(BUSGAME_BINARY) + " --data-dir " + dir + "/data --desktop-frames 5 " +
                                    r.args + " --screenshot " + shot);
        ASSERT_EQ(run.code, 0) << run.out;
        test::Picture image;
        std::string why;
        ASSERT_TRUE(test::loadPicture(shot, image, why)) << why;
        EXPECT_EQ(image.w, r.w);
        EXPECT_EQ(image.h, r.h);
    }
    std::filesystem::remove_all(dir);
}

TEST(DesktopOptions, ValuesComeAfterASpaceOrAnEqualsSign) {
    const std::string bin = BUSGAME_BINARY;
    const struct {
        const char* what;
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"-v", "-v", 0, "busgame 0."},
        {"--version", "--version", 0, "busgame 0."},
        {"-h", "-h", 0, "--fullscreen"},
        {"help names the folders' variables", "--help", 0, "BUSGAME_CONTENT"},
        {"help names the data variable", "--help", 0, "BUSGAME_DATA"},
        {"--seed=7", "--headless --seed=7 --script=- < /dev/null", 0, ""},
        {"--seed 7", "--headless --seed 7 --script - < /dev/null", 0, ""},
        {"--seed=", "--headless --seed= --script - < /dev/null", 2, "bad seed"},
        {"a flag with a value", "--headless=yes", 2, "--headless takes no value"},
        {"--size without x", "--size 1280 --desktop-frames 1", 2, "bad size 1280"},
        {"--size too small", "--size=100x80 --desktop-frames 1", 2, "bad size 100x80"},
        {"--size not a number", "--size 12ax400", 2, "bad size"},
        {"--size with nothing", "--size", 2, "--size needs a size"},
        {"--data-dir=", "--data-dir= --headless", 2, "--data-dir needs a folder"},
        {"an unknown option", "--fulscreen", 2, "unknown option --fulscreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runShell(bin + " " + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
