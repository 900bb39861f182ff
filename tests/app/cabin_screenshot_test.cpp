// The cabin view in a real window on a virtual X display (when xvfb-run is installed): after "Cabin" the window
// draws the level from the cabin camera, not the chase camera behind the bus.
#include "support/desktop_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The red double-decker's paint as light and shade leave it.
bool busRed(unsigned char r, unsigned char g, unsigned char b) { return r > 90 && r > 2 * g + 20 && r > 2 * b + 20; }

// Runs the cabin script, or the part of it before the view is switched, and returns the picture.
test::Picture shoot(const std::string& dir, bool cabin) {
    std::ifstream in(std::string(BUSGAME_TEST_DATA) + "/cabin/window_cabin.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    if (!cabin) script = script.substr(0, script.find("press Canvas/RigCanvas/DashBoardOn"));
    const std::string path = dir + (cabin ? "/cabin.txt" : "/outside.txt");
    std::ofstream(path) << script;
    const std::string shot = dir + (cabin ? "/cabin.bmp" : "/outside.bmp");
    const test::ShellRun r = test::runShell(test::kOnVirtualDisplay + BUSGAME_BINARY + " --data-dir " + dir +
                                            (cabin ? "/cabin" : "/outside") + " --window-script " + path +
                                            " --desktop-frames 20 --screenshot " + shot);
    EXPECT_EQ(r.code, 0) << r.out;
    test::Picture image;
    std::string why;
    EXPECT_TRUE(test::loadPicture(shot, image, why)) << why;
    return image;
}

TEST(CabinScreenshot, TheCabinButtonShowsTheRoadFromTheDriversSeat) {
    if (!test::haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = ::testing::TempDir() + "/cabin_shot_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const test::Picture outside = shoot(dir, false);
    const test::Picture cabin = shoot(dir, true);
    ASSERT_GT(outside.w, 0);
    ASSERT_GT(cabin.w, 0);
    // Behind the bus, its red roof and tail fill the middle of the picture; from the driver's seat the middle is
    // the road ahead through the windscreen, and the bottom of the picture is the dark dashboard.
    const double redOutside = outside.share(0.42, 0.3, 0.58, 0.85, busRed);
    const double redCabin = cabin.share(0.42, 0.3, 0.58, 0.85, busRed);
    const auto dark = [](unsigned char r, unsigned char g, unsigned char b) { return r + g + b < 120; };
    const double dashOutside = outside.share(0.05, 0.66, 0.3, 0.78, dark);
    const double dashCabin = cabin.share(0.05, 0.66, 0.3, 0.78, dark);
    std::printf("cabin screenshot: bus red in the middle %.2f outside, %.2f in the cabin; dark dashboard %.2f / %.2f\n",
                redOutside, redCabin, dashOutside, dashCabin);
    EXPECT_GT(redOutside, 0.15) << "the chase view shows the bus";
    EXPECT_LT(redCabin, 0.06) << "the cabin view does not look at the bus from behind (a gauge ring is red)";
    // The bus's own body and driver are hidden in the cabin view, so the dark there is the wheel and the gauges.
    EXPECT_GT(dashCabin, dashOutside + 0.1) << "the cabin view shows the dashboard across the bottom";
    std::filesystem::remove_all(dir);
}

}  // namespace
