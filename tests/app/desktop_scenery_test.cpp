// The packed scenery as a player sees it: city level 0 and off-road level 0
// opened straight in a window on a virtual display (a content folder whose
// build list starts with the level's scene), the last frame checked by region:
// not one flat colour, sky above, the road below, and buildings or hills and
// trees beside it.
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using test::Picture;

// Opens `scene` first in the window and returns the last of its frames. A non-empty `script` is played in the
// window first (to close the level's objective card, say).
bool shoot(const std::string& scene, Picture& pic, std::string& why, const std::string& script = "") {
    const std::string dir = ::testing::TempDir() + "/scenery_" + scene + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/content");
    for (const auto& e : std::filesystem::directory_iterator(std::string(BUSGAME_SOURCE_DIR) + "/content")) {
        if (e.path().filename() != "build.json") {
            std::filesystem::create_symlink(e.path(), dir + "/content/" + e.path().filename().string());
        }
    }
    std::ofstream(dir + "/content/build.json") << R"({"scenes": [")" << scene
                                               << R"(", "MainMenu", "Splash", "GamePlay", "OffroadGameplay"]})";
    const std::string shot = dir + "/frame.bmp";
    std::string scriptArg;
    if (!script.empty()) {
        std::ofstream(dir + "/window.txt") << script;
        scriptArg = " --window-script " + dir + "/window.txt";
    }
    const test::ShellRun r = test::runShell("BUSGAME_CONTENT=" + dir + "/content " + test::kOnVirtualDisplay +
                                            BUSGAME_BINARY + " --data-dir " + dir + "/data" + scriptArg +
                                            " --desktop-frames 200 --screenshot " + shot);
    if (r.code != 0 || r.out.find("ENV Asset Bundle instantiated") == std::string::npos) {
        why = r.out;
        return false;
    }
    return test::loadPicture(shot, pic, why);
}

bool sky(int r, int g, int b) { return b > 150 && b > r + 25 && b >= g; }
bool grey(int r, int g, int b) { return std::abs(r - g) < 12 && std::abs(g - b) < 14 && r > 30 && r < 140; }
bool green(int r, int g, int b) { return g > r + 15 && g > b + 15; }
bool brown(int r, int g, int b) { return r > b + 20 && r >= g && g > b; }

int distinctColours(const Picture& p) {
    std::set<int> seen;
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3 * 7) {
        seen.insert((p.rgb[i] >> 3) << 10 | (p.rgb[i + 1] >> 3) << 5 | (p.rgb[i + 2] >> 3));
    }
    return static_cast<int>(seen.size());
}

TEST(DesktopScenery, CityLevelShowsSkyRoadAndBuildings) {
    if (!test::haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    Picture p;
    std::string why;
    ASSERT_TRUE(shoot("GamePlay", p, why, "start GamePlay\nframes 30\npress Canvas/StatementPanel/Ok\n")) << why;
    EXPECT_GT(distinctColours(p), 100) << "not one flat colour";
    // Regions of a 16:9 frame from behind the bus: sky in the middle top, above the goal strip; road below the
    // horizon beside the bus, above the read-outs; facades (neither sky nor asphalt) on both sides.
    EXPECT_GT(p.share(0.42, 0.02, 0.58, 0.12, sky), 0.3);
    EXPECT_GT(p.share(0.3, 0.6, 0.7, 0.85, grey), 0.3);
    auto facade = [](int r, int g, int b) { return !sky(r, g, b) && !grey(r, g, b); };
    EXPECT_GT(p.share(0.0, 0.15, 0.3, 0.5, facade), 0.3);
    EXPECT_GT(p.share(0.7, 0.05, 0.85, 0.5, facade), 0.3);
}

TEST(DesktopScenery, OffroadLevelShowsSkyDirtRoadTerrainAndTrees) {
    if (!test::haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    Picture p;
    std::string why;
    // The objective card covers the track ahead until its Ok is pressed.
    ASSERT_TRUE(shoot("OffroadGameplay", p, why, "start OffroadGameplay\nframes 30\npress Canvas/StatementPanel/Ok\n")) << why;
    EXPECT_GT(distinctColours(p), 100);
    EXPECT_GT(p.share(0.3, 0.02, 0.7, 0.12, sky), 0.3);
    EXPECT_GT(p.share(0.0, 0.2, 1.0, 0.55, green), 0.08) << "hills and trees";
    EXPECT_GT(p.share(0.3, 0.45, 0.7, 0.65, brown), 0.03) << "the dirt road";
}

}  // namespace
