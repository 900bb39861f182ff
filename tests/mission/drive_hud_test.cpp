// The read-outs' own rules: which arrow a bearing gets, and what each kind of
// stop asks of the driver. The read-outs over a real level are in the
// scenario driving_read_outs.
#include "mission/drive_hud.h"

#include "platform/core/math.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

TEST(DriveHud, ArrowsCoverEightSectorsAroundTheNose) {
    const std::vector<std::pair<float, std::string>> cases = {
        {0.f, "\u2191"},     {22.f, "\u2191"},    {-22.f, "\u2191"},  {23.f, "\u2197"},  {90.f, "\u2192"},
        {135.f, "\u2198"},   {180.f, "\u2193"},   {-180.f, "\u2193"}, {-90.f, "\u2190"}, {-45.f, "\u2196"},
        {-135.f, "\u2199"},  {359.f, "\u2191"},   {450.f, "\u2192"},  {-200.f, "\u2193"}, {-300.f, "\u2197"},
    };
    for (const auto& [degrees, arrow] : cases) EXPECT_EQ(DriveHud::arrowFor(degrees), arrow) << degrees;
}

TEST(DriveHud, EveryKindOfStopNamesItsOwnGoal) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PickUp", "Pick up the passengers"},      {"PickUp2", "Pick up the passengers"},
        {"Final", "Drive to the final stop"},      {"FuelStop", "Call at the fuel station"},
        {"WashStop2", "Call at the bus wash"},     {"Workshop", "Call at the workshop"},
        {"Point1", "Drive to the next stop"},      {"Bay", "Park in the marked bay"},
    };
    for (const auto& [name, goal] : cases) EXPECT_EQ(DriveHud::goalFor(name), goal) << name;
}

// A hairpin: 100 m north, 30 m east, 100 m south; the goal at the far end is 30 m from the start as the crow flies
// and 230 m as the bus drives.
const std::vector<eng::Vec3> kHairpin = {{0, 0, 0}, {0, 0, 100}, {30, 0, 100}, {30, 0, 0}};

TEST(DriveHud, TheGoalDistanceRunsAlongTheRoad) {
    const struct {
        eng::Vec3 at;
        float arc;
    } cases[] = {
        {{0, 0, 0}, 0.f},     {{2, 0, 40}, 40.f},   {{-3, 0, 100}, 100.f}, {{15, 0, 104}, 115.f},
        {{31, 0, 60}, 170.f}, {{30, 0, -5}, 230.f}, {{0, 0, -10}, 0.f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DriveHud::arcAlong(kHairpin, c.at), c.arc, 1e-3f) << c.at.x << ", " << c.at.z;
}

// A rounded hairpin as the levels' roads are made: 85 m north, a half circle of 15 m over the top in points every
// 10 degrees, 85 m back south.
std::vector<eng::Vec3> roundHairpin(float radius) {
    std::vector<eng::Vec3> pts = {{15.f - radius, 0.f, 0.f}};
    for (int a = 0; a <= 180; a += 10) {
        const float t = glm::radians(static_cast<float>(a));
        pts.push_back({15.f - radius * std::cos(t), 0.f, 85.f + radius * std::sin(t)});
    }
    pts.push_back({15.f + radius, 0.f, 0.f});
    return pts;
}

TEST(DriveHud, TheGoalDistanceChangesSmoothlyAsTheBusDrivesAHairpin) {
    const std::vector<eng::Vec3> road = roundHairpin(15.f);
    // The bus drives it 4 m inside the centre line, in steps of half a metre or less.
    const std::vector<eng::Vec3> drive = roundHairpin(11.f);
    float arc = -1.f, last = 0.f;
    bool first = true;
    for (std::size_t i = 0; i + 1 < drive.size(); ++i) {
        const float len = glm::length(drive[i + 1] - drive[i]);
        for (float d = 0.f; d < len; d += 0.5f) {
            arc = DriveHud::arcAlong(road, drive[i] + (drive[i + 1] - drive[i]) * (d / len), arc);
            if (!first) {
                EXPECT_GE(arc, last - 1e-3f) << "backwards at " << i << " + " << d;
                EXPECT_LE(arc - last, 1.5f) << "a jump at " << i << " + " << d;
            }
            first = false;
            last = arc;
        }
    }
    EXPECT_NEAR(last, 85.f * 2.f + 15.f * 3.14159f, 1.f);
    // Halfway between the legs, 15 m from both: the leg it came along.
    EXPECT_NEAR(DriveHud::arcAlong(road, {15.f, 0.f, 50.f}, 48.f), 50.f, 0.01f);
    EXPECT_NEAR(DriveHud::arcAlong(road, {15.f, 0.f, 50.f}, 165.f), 85.f + 15.f * 3.14159f + 35.f, 0.5f);
}
