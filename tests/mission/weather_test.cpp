// The weather of a level: which names and modes apply one, what each weather
// switches, and the fog colour read from HTML notation.
#include "mission/weather_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/media/scene_render_settings.h"
#include "state/handover.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kWeatherScene = R"({"scene": "GamePlay", "objects": [
  {"name": "Weather", "components": [{"type": "WeatherSystem",
     "Daylight": "Day", "RainLight": "RainLight", "sunSetLight": "SunsetLight", "SnowLight": "SnowLight",
     "RainParticles": "Rain", "snowParticles": "Snow", "rainingFogHexColor": "#334455",
     "Day": "sky_day", "Rain": "sky_rain", "sunSet": "sky_sunset", "snow": "sky_snow"}]},
  {"name": "Day"}, {"name": "RainLight", "active": false}, {"name": "SunsetLight", "active": false},
  {"name": "SnowLight", "active": false}, {"name": "Rain", "active": false}, {"name": "Snow", "active": false}]})";

class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::engine().reset();
        eng::log::clearMemory();
        handover::resetAll();
    }
    void TearDown() override {
        eng::engine().reset();
        handover::resetAll();
    }
    static WeatherSystem* start(const std::string& mode, const std::string& weather) {
        handover::Modename = mode;
        handover::weathername = weather;
        std::string err;
        auto def = eng::parseScene(kWeatherScene, "GamePlay", err);
        EXPECT_TRUE(def) << err;
        EXPECT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        eng::engine().frame(1.f / 60.f);
        return WeatherSystem::instance.get();
    }
    // Which of Day, RainLight, SunsetLight, SnowLight, Rain, Snow are on, as a string of 0 and 1.
    static std::string rig() {
        std::string s;
        for (const char* n : {"Day", "RainLight", "SunsetLight", "SnowLight", "Rain", "Snow"}) {
            for (eng::SceneObject* r : eng::engine().roots()) {
                if (r->name == n) s += r->activeSelf() ? '1' : '0';
            }
        }
        return s;
    }
    static std::string sky() {
        const auto& m = eng::renderSettings().skybox;
        return m ? m->name : "";
    }
};

TEST_F(WeatherTest, TheMenusWeatherNameAppliesItsWeatherInMissionModesOnly) {
    const struct {
        const char* mode;
        const char* weather;
        const char* rig;  // Day, RainLight, SunsetLight, SnowLight, Rain, Snow
        const char* sky;  // "" for the scene's own
    } cases[] = {
        {"CityMode", "sunny", "100000", "sky_day"},
        {"CityMode", "raining", "010010", "sky_rain"},
        {"ParkingMode", "sunset", "001000", "sky_sunset"},
        {"OffroadMode", "Snow", "000101", "sky_snow"},
        {"CityMode", "snow", "100000", ""},        // lower case names no weather
        {"CityMode", "Sunny", "100000", ""},
        {"LotParkingMode", "Snow", "100000", ""},  // the lot keeps its own
        {"BusVsCops", "raining", "100000", ""},
    };
    for (const auto& c : cases) {
        eng::renderSettings() = eng::RenderSettings{};
        ASSERT_NE(start(c.mode, c.weather), nullptr);
        EXPECT_EQ(rig(), c.rig) << c.mode << " " << c.weather;
        EXPECT_EQ(sky(), c.sky) << c.mode << " " << c.weather;
    }
    EXPECT_EQ(eng::log::lines().size(), 0u) << "an unknown name writes nothing";
}

TEST_F(WeatherTest, SnowToSunnySwitchesTheSnowOffAndTheDayOn) {
    WeatherSystem* w = start("CityMode", "Snow");
    EXPECT_EQ(rig(), "000101");
    w->SunnyWeatherSet();
    EXPECT_EQ(rig(), "100000");
    EXPECT_EQ(sky(), "sky_day");
}

TEST_F(WeatherTest, FogColoursComeFromHtmlNotationAndABadOneKeepsTheFog) {
    WeatherSystem* w = start("CityMode", "sunny");
    const eng::Color grey = eng::renderSettings().fogColor;
    EXPECT_NEAR(grey.r, 128.f / 255.f, 1e-4f);
    w->RainingWeatherSet();
    EXPECT_NEAR(eng::renderSettings().fogColor.g, 0x44 / 255.f, 1e-4f);
    w->SunSetWeatherSet();
    EXPECT_NEAR(eng::renderSettings().fogColor.r, 0xB2 / 255.f, 1e-4f);
    EXPECT_NEAR(eng::renderSettings().fogColor.b, 0x3F / 255.f, 1e-4f);

    const eng::Color before = eng::renderSettings().fogColor;
    w->sunSetFogHexColor = "#12345G";
    w->SunSetWeatherSet();
    EXPECT_EQ(eng::renderSettings().fogColor, before) << "not black fog";
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "#12345G"), 1);
}

TEST(HtmlColor, ParsesTheUsualForms) {
    const struct {
        const char* text;
        bool ok;
        eng::Color c;
    } cases[] = {
        {"#808080", true, {128 / 255.f, 128 / 255.f, 128 / 255.f, 1.f}},
        {"#f80", true, {1.f, 136 / 255.f, 0.f, 1.f}},
        {"#F808", true, {1.f, 136 / 255.f, 0.f, 136 / 255.f}},
        {"#11223344", true, {17 / 255.f, 34 / 255.f, 51 / 255.f, 68 / 255.f}},
        {"red", true, {1.f, 0.f, 0.f, 1.f}},
        {"Grey", true, {0.502f, 0.502f, 0.502f, 1.f}},
        {"", false, {}},
        {"#", false, {}},
        {"#12345", false, {}},
        {"808080", false, {}},
        {"#xyzxyz", false, {}},
        {"reddish", false, {}},
    };
    for (const auto& c : cases) {
        auto got = weather::parseHtmlColor(c.text);
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR((*got)[i], c.c[i], 1e-3f) << c.text << " " << i;
    }
}

}  // namespace
