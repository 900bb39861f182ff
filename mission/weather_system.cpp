/*
 * Gives a level one of four weather looks: a skybox, a set of lights and particles, and a fog
 * colour. At start the look is chosen from the mode and weather names in the handover state, and
 * the same setters are bound as operations for later changes. Each setter goes through apply,
 * which reads the fog text with parseHtmlColor. The shared `instance` is set in awake and released
 * in onDestroy.
 */
#include "mission/weather_system.h"

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/media/scene_render_settings.h"
#include "state/handover.h"

#include <array>
#include <cctype>
#include <utility>

ENG_REGISTER(WeatherSystem)

void WeatherSystem::bind(eng::ClassBuilder<WeatherSystem>& b) {
    b.field("SunnyFogHexColor", &WeatherSystem::SunnyFogHexColor)
        .field("rainingFogHexColor", &WeatherSystem::rainingFogHexColor)
        .field("sunSetFogHexColor", &WeatherSystem::sunSetFogHexColor)
        .field("Day", &WeatherSystem::Day)
        .field("Rain", &WeatherSystem::Rain)
        .field("sunSet", &WeatherSystem::sunSet)
        .field("snow", &WeatherSystem::snow)
        .field("Daylight", &WeatherSystem::Daylight)
        .field("RainLight", &WeatherSystem::RainLight)
        .field("sunSetLight", &WeatherSystem::sunSetLight)
        .field("SnowLight", &WeatherSystem::SnowLight)
        .field("RainParticles", &WeatherSystem::RainParticles)
        .field("snowParticles", &WeatherSystem::snowParticles)
        .op("SunnyWeatherSet", &WeatherSystem::SunnyWeatherSet)
        .op("RainingWeatherSet", &WeatherSystem::RainingWeatherSet)
        .op("SunSetWeatherSet", &WeatherSystem::SunSetWeatherSet)
        .op("SnowWeatherSet", &WeatherSystem::SnowWeatherSet);
}

void WeatherSystem::awake() { instance = eng::Ref<WeatherSystem>(this); }

void WeatherSystem::onDestroy() {
    // Cleared only while it still refers to this object, so that destroying an older system does
    // not drop a newer one that has registered since.
    if (instance.get() == this) instance.reset();
}

void WeatherSystem::start() {
    const std::string& mode = handover::Modename;
    // In any other mode the scene keeps the look it was built with, as it does for a weather name
    // not matched below.
    if (mode != "CityMode" && mode != "ParkingMode" && mode != "OffroadMode") return;
    // Case matters: the menu writes these exact names.
    const std::string& w = handover::weathername;
    if (w == "sunny") {
        SunnyWeatherSet();
    } else if (w == "raining") {
        RainingWeatherSet();
    } else if (w == "sunset") {
        SunSetWeatherSet();
    } else if (w == "Snow") {
        SnowWeatherSet();
    }
}

// The flags fill Rig by position, so their order must follow its members. Rain, for example, sets
// the second and fifth: its light and its particles.
void WeatherSystem::SunnyWeatherSet() { apply(Day, {true, false, false, false, false, false}, SunnyFogHexColor); }
void WeatherSystem::RainingWeatherSet() { apply(Rain, {false, true, false, false, true, false}, rainingFogHexColor); }
void WeatherSystem::SunSetWeatherSet() { apply(sunSet, {false, false, true, false, false, false}, sunSetFogHexColor); }
// Snow shares the sunny fog colour, so a change to SunnyFogHexColor shows in both.
void WeatherSystem::SnowWeatherSet() { apply(snow, {false, false, false, true, false, true}, SunnyFogHexColor); }

void WeatherSystem::apply(const std::shared_ptr<eng::Material>& sky, Rig rig, const std::string& fog) {
    eng::renderSettings().skybox = sky;
    const std::pair<const eng::ObjRef*, bool> switches[] = {
        {&Daylight, rig.day},           {&RainLight, rig.rain},
        {&sunSetLight, rig.sunset},     {&SnowLight, rig.snow},
        {&RainParticles, rig.rainParticles}, {&snowParticles, rig.snowParticles},
    };
    // Objects are switched off as well as on, so nothing of the previous weather stays lit or
    // falling. A reference left empty is skipped.
    for (const auto& [o, on] : switches) {
        if (*o) (*o)->setActive(on);
    }
    // A colour that does not parse keeps the scene's fog rather than turning it black.
    if (auto c = weather::parseHtmlColor(fog)) {
        eng::renderSettings().fogColor = *c;
    } else {
        eng::log::warning("WeatherSystem: fog colour \"" + fog + "\" is not an HTML colour; the fog keeps its colour");
    }
}

namespace weather {
namespace {

struct NamedColor {
    const char* name;
    float r, g, b;
};
// Names must be lower case, since only the input is lowered before comparing. The size must match
// the entries: a spare one would hold a null name, which cannot be turned into a string_view.
constexpr std::array<NamedColor, 22> kNames{{
    {"red", 1, 0, 0},          {"cyan", 0, 1, 1},         {"blue", 0, 0, 1},
    {"darkblue", 0, 0, 0.627f}, {"lightblue", 0.678f, 0.847f, 0.902f},
    {"purple", 0.502f, 0, 0.502f}, {"yellow", 1, 1, 0},   {"lime", 0, 1, 0},
    {"fuchsia", 1, 0, 1},      {"white", 1, 1, 1},        {"silver", 0.753f, 0.753f, 0.753f},
    {"grey", 0.502f, 0.502f, 0.502f}, {"gray", 0.502f, 0.502f, 0.502f}, {"black", 0, 0, 0},
    {"orange", 1, 0.647f, 0},  {"brown", 0.647f, 0.165f, 0.165f}, {"maroon", 0.502f, 0, 0},
    {"green", 0, 0.502f, 0},   {"olive", 0.502f, 0.502f, 0}, {"navy", 0, 0, 0.502f},
    {"teal", 0, 0.502f, 0.502f}, {"magenta", 1, 0, 1},
}};

}  // namespace

// Takes a colour name in any case, or '#' with 3, 4, 6 or 8 hex digits. Anything else, an empty
// text included, gives nullopt, so the caller can tell a bad text from black.
std::optional<eng::Color> parseHtmlColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] != '#') {
        for (const NamedColor& n : kNames) {
            std::string_view name = n.name;
            if (name.size() != text.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i) {
                // The cast matters because tolower is undefined for negative values, which a plain
                // char may hold.
                same = std::tolower(static_cast<unsigned char>(text[i])) == name[i];
            }
            if (same) return eng::Color(n.r, n.g, n.b, 1.f);
        }
        return std::nullopt;
    }
    std::string_view hex = text.substr(1);
    const std::size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    // Alpha starts at 1, so the forms with 3 or 6 digits come out opaque.
    std::array<float, 4> rgba{0.f, 0.f, 0.f, 1.f};
    const std::size_t per = n <= 4 ? 1 : 2;
    // One round for each channel. For "#FF8800", n is 6 and per is 2, giving three rounds; the
    // second reads "88", which is 8 * 16 + 8 = 136, or about 0.533.
    for (std::size_t i = 0; i < n / per; ++i) {
        int v = 0;
        for (std::size_t k = 0; k < per; ++k) {
            const int d = eng::hexDigit(hex[i * per + k]);
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        if (per == 1) v = v * 17;  // "#F80" is "#FF8800"
        rgba[i] = static_cast<float>(v) / 255.f;
    }
    return eng::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace weather
