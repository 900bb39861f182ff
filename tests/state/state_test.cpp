/*
 * Pins down the texts and values on which the keys, the hand-over statics and the modes agree, and
 * what a list read does with a bad index. The hand-over statics outlive a single test, so a test
 * that reads or writes them resets them first and again at its end. The mode table is checked in
 * both directions, name to mode and mode to name, and its level keys must equal those from
 * levelKeyOf.
 */
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "state/handover.h"
#include "state/keys.h"
#include "state/mode.h"

#include <gtest/gtest.h>

TEST(Keys, ComposedKeysHaveNoSeparatorOrPadding) {
    const struct {
        std::string_view prefix;
        int index;
        const char* expected;
    } cases[] = {
        {keys::kOwnedBus, 3, "G3"},           {keys::kColorBuy, 0, "ColorBuy0"},
        {keys::kBodyColor, 11, "BodyColor11"}, {keys::kClaimed, 10, "Claimed10"},
        {keys::kFlag, 2, "Flag2"},             {keys::kUnlockBus, 8, "UnlockBus8"},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::key(c.prefix, c.index), c.expected);
    EXPECT_EQ(keys::unlockedLevel(3), "UnlockedLevels/Level3");
    EXPECT_EQ(keys::levelKeyOf("OffroadMode"), "OffroadLevel");
    // A mode without a level key gives an empty string, so callers can tell it from a real key.
    EXPECT_EQ(keys::levelKeyOf("BusVsCops"), "");
}

TEST(Handover, InitialValuesAndTypedSetByName) {
    handover::resetAll();
    eng::Value v;
    ASSERT_TRUE(handover::get("Modename", v));
    EXPECT_EQ(v.asString(), "CityMode");
    ASSERT_TRUE(handover::get("weathername", v));
    EXPECT_EQ(v.asString(), "sunny");
    EXPECT_TRUE(handover::set("LevelIndex", eng::Value(2)));
    EXPECT_EQ(handover::LevelIndex, 2);
    EXPECT_FALSE(handover::set("LevelIndex", eng::Value("two")));
    // A fraction is refused rather than cut to 2, which would pass the final check unnoticed.
    EXPECT_FALSE(handover::set("LevelIndex", eng::Value(2.5)));
    EXPECT_FALSE(handover::set("LevelIndex", eng::Value(3000000000.0))) << "beyond an int: refused, not wrapped";
    EXPECT_FALSE(handover::set("CheckTruck", eng::Value(-3000000000.0)));
    EXPECT_FALSE(handover::set("Modename", eng::Value(1)));
    EXPECT_FALSE(handover::set("NoSuchStatic", eng::Value(1)));
    EXPECT_EQ(handover::LevelIndex, 2);
    handover::resetAll();
}

TEST(BoundsCheckedReads, OutOfRangeIsAnErrorNamingTheListAndIndex) {
    // The count below is over recorded messages, so old ones must go for exactly 1 to hold.
    eng::log::clearMemory();
    std::vector<int> buses{10, 11, 12};
    ASSERT_NE(eng::at(buses, 2, "Buses"), nullptr);
    EXPECT_EQ(*eng::at(buses, 2, "Buses"), 12);
    // 3 is the first index past the end of three entries.
    for (long bad : {-1L, 3L, 1000000L}) {
        EXPECT_EQ(eng::at(buses, bad, "Buses"), nullptr);
        EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "index " + std::to_string(bad) + " is outside Buses (3 entries)"), 1);
    }
}

TEST(Modes, NamesParseToOneModeWithItsLevelKeyAndAnalyticsName) {
    struct Case {
        const char* name;
        Mode mode;
        const char* levelKey;
        const char* analytics;
    };
    for (const Case& c : {Case{"CityMode", Mode::City, "CityLevel", "CityMode"},
                          Case{"OffroadMode", Mode::Offroad, "OffroadLevel", "OffroadMode"},
                          Case{"ParkingMode", Mode::Parking, "ParkingLevel", ""},
                          Case{"LotParkingMode", Mode::LotParking, "", ""},
                          Case{"BusVsCops", Mode::BusVsCops, "", ""},
                          Case{"citymode", Mode::Unknown, "", ""},
                          Case{"", Mode::Unknown, "", ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modes::parse(c.name), c.mode);
        EXPECT_EQ(modes::info(c.mode).levelKey, c.levelKey);
        EXPECT_EQ(modes::info(c.mode).analyticsName, c.analytics);
        EXPECT_EQ(keys::levelKeyOf(c.name), c.levelKey);
        // Both citymode and the empty string parse to Unknown, so it has no single name to give
        // back.
        if (c.mode != Mode::Unknown) {
            EXPECT_EQ(modes::name(c.mode), c.name);
        }
    }
}

TEST(Modes, TheCurrentModeFollowsTheHandOverStatic) {
    handover::resetAll();
    EXPECT_EQ(modes::current(), Mode::City);
    // Written directly, without set(): current() must look at the static anew at each call.
    handover::Modename = "ParkingMode";
    EXPECT_EQ(modes::current(), Mode::Parking);
    handover::Modename = "NoSuchMode";
    EXPECT_EQ(modes::current(), Mode::Unknown);
    handover::resetAll();
    EXPECT_EQ(modes::current(), Mode::City);
}
