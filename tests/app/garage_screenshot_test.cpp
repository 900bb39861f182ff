// The garage in a real window on a virtual X display (when xvfb-run is
// installed): the shown bus is in the middle of the picture, and it is lit.
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The red double-decker's paint as light and shade leave it: clearly red, neither black nor washed out.
bool busRed(const unsigned char* p) { return p[0] > 90 && p[0] > 2 * p[1] + 20 && p[0] > 2 * p[2] + 20; }

TEST(GarageScreenshot, TheShownBusIsInViewAndLit) {
    if (!test::haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = ::testing::TempDir() + "/garage_shot_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shot = dir + "/garage.bmp";
    const test::ShellRun r = test::runShell(test::kOnVirtualDisplay + BUSGAME_BINARY + " --data-dir " + dir +
                                            "/data --window-script " + BUSGAME_TEST_DATA +
                                            "/garage/window_garage.txt --desktop-frames 30 --screenshot " + shot);
    ASSERT_EQ(r.code, 0) << r.out;

    test::Picture image;
    std::string why;
    ASSERT_TRUE(test::loadPicture(shot, image, why)) << why;

    long red = 0, sumX = 0, sumY = 0, brightness = 0, all = 0, sunlit = 0;
    for (int y = 0; y < image.h; y += 2) {
        for (int x = 0; x < image.w; x += 2) {
            const unsigned char* p = image.at(x, y);
            ++all;
            if (!busRed(p)) continue;
            ++red;
            sumX += x;
            sumY += y;
            brightness += p[0];
            if (p[0] > 150) ++sunlit;
        }
    }
    const int w = image.w, h = image.h;
    // In view: a good part of the picture is the bus's paint, and it is round the middle.
    ASSERT_GT(red, all / 80) << "the bus covers " << red << " of " << all << " sampled pixels";
    const double cx = static_cast<double>(sumX) / static_cast<double>(red) / w;
    const double cy = static_cast<double>(sumY) / static_cast<double>(red) / h;
    EXPECT_GT(cx, 0.3);
    EXPECT_LT(cx, 0.7);
    EXPECT_GT(cy, 0.25);
    EXPECT_LT(cy, 0.75);
    // Lit: the paint shows bright where the sun falls on it, not as a shape in the dark.
    EXPECT_GT(brightness / red, 110) << "mean red of the paint";
    std::printf("garage screenshot: paint %ld of %ld samples, mean red %ld, %ld in full light\n", red, all,
                brightness / red, sunlit);
    EXPECT_GT(sunlit, red / 4) << "paint in full light: " << sunlit << " of " << red;
    std::filesystem::remove_all(dir);
}

}  // namespace
