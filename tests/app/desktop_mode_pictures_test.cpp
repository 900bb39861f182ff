// Checks of the pictures the play test of each mode took while it played
// (off-road level 0 under way, city level 1's flight in the air, slalom level
// 1 under way and its end card, the chase from above), by regions of pixels
// and the layout report beside each: what a player should see there is there.
// Skipped unless that mode's play test ran first (ctest -L desktop).
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using test::Picture;

bool sky(int r, int g, int b) { return b > 150 && b > r + 25 && b >= g; }
bool grey(int r, int g, int b) { return std::abs(r - g) < 12 && std::abs(g - b) < 14 && r > 30 && r < 140; }
bool green(int r, int g, int b) { return g > r + 15 && g > b + 15; }
bool brown(int r, int g, int b) { return r > b + 20 && r >= g && g > b; }
bool white(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

class DesktopModePictures : public ::testing::TestWithParam<const char*> {
protected:
    // The picture `name` of this mode's play test, and its layout report.
    bool open(const std::string& name, Picture& pic, std::string& report) {
        const char* root = std::getenv("BUSGAME_PLAY_ROOT");
        if (!root) return false;
        const std::string base = std::string(root) + "/play_test_" + GetParam() + "/" + name;
        std::string why;
        EXPECT_TRUE(std::filesystem::exists(base + ".bmp")) << "the play test kept no picture " << base << ".bmp";
        if (!test::loadPicture(base + ".bmp", pic, why)) {
            ADD_FAILURE() << why;
            return false;
        }
        std::ifstream in(base + ".txt");
        report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
};

TEST_P(DesktopModePictures, WhatThePlayerSawLooksLikeTheMode) {
    if (!std::getenv("BUSGAME_PLAY_ROOT")) GTEST_SKIP() << "the play tests did not run (ctest -L desktop runs them)";
    const std::string mode = GetParam();
    Picture p;
    std::string report;
    ASSERT_TRUE(open(mode, p, report));
    if (mode == "offroad") {
        // Sky over the hills, green hills and trees on both sides, the dirt track ahead and under the bus.
        EXPECT_GT(p.share(0.3, 0.02, 0.7, 0.12, sky), 0.5);
        EXPECT_GT(p.share(0.0, 0.25, 0.5, 0.6, green), 0.3);
        EXPECT_GT(p.share(0.5, 0.25, 1.0, 0.6, green), 0.3);
        EXPECT_GT(p.share(0.2, 0.55, 0.8, 0.95, brown), 0.15);
    } else if (mode == "flying") {
        // High over the city: sky only at the top, roofs and streets below where a road view would have sky.
        EXPECT_GT(p.share(0.3, 0.0, 0.7, 0.1, sky), 0.5);
        EXPECT_LT(p.share(0.1, 0.3, 0.9, 0.8, sky), 0.3);
        EXPECT_GT(p.share(0.1, 0.3, 0.9, 0.8, grey), 0.1);
    } else if (mode == "slalom") {
        // The course under a clear sky, the white bus on the grey ground in the middle.
        EXPECT_GT(p.share(0.0, 0.2, 1.0, 0.26, sky), 0.6);
        EXPECT_GT(p.share(0.0, 0.4, 1.0, 0.95, grey), 0.6);
        EXPECT_GT(p.share(0.4, 0.4, 0.6, 0.65, white), 0.04);
        // Then the end card over the darkened course, with its ways on.
        Picture end;
        std::string endReport;
        ASSERT_TRUE(open("slalom_end", end, endReport));
        EXPECT_LT(end.share(0.0, 0.4, 1.0, 0.95, grey), 0.2) << "the course is dimmed under the card";
        for (const char* b : {"SuccessPanel/Retry", "SuccessPanel/Menu", "SuccessPanel/NextLevel"}) {
            EXPECT_NE(endReport.find(b), std::string::npos) << b;
        }
    } else if (mode == "chase") {
        // From above: grass and dirt roads, the white bus near the middle, no sky.
        EXPECT_GT(p.share(0.0, 0.3, 1.0, 1.0, green), 0.4);
        EXPECT_GT(p.share(0.0, 0.3, 1.0, 1.0, brown), 0.04);
        EXPECT_GT(p.share(0.3, 0.3, 0.7, 0.7, white), 0.02);
        EXPECT_LT(p.share(0.0, 0.1, 1.0, 1.0, sky), 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DesktopModePictures, ::testing::Values("offroad", "flying", "slalom", "chase"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
