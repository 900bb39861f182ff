// The read-outs' own rules: which arrow a bearing gets, and what each kind of
// stop asks of the driver. The read-outs over a real level are in the
// scenario driving_read_outs.
#include "mission/drive_hud.h"

#include <gtest/gtest.h>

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
