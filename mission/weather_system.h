// The weather of a mission level: sky, light rigs, rain and snow and the fog
// colour of one of four weathers, chosen in the menu and changed during the
// level by the cabin's weather buttons.
#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/media/material.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class WeatherSystem : public eng::Component {
    ENG_COMPONENT(WeatherSystem)
public:
    // The scene's weather, set when the component is created.
    inline static eng::Ref<WeatherSystem> instance;

    // Fog colours in HTML notation ("#RRGGBB", "#RGB", with or without alpha, or a colour name).
    std::string SunnyFogHexColor = "#808080";  // sunny and snow
    std::string rainingFogHexColor = "#808080";
    std::string sunSetFogHexColor = "#B26F3F";
    // Sky materials.
    std::shared_ptr<eng::Material> Day, Rain, sunSet, snow;
    // Light rigs.
    eng::ObjRef Daylight, RainLight, sunSetLight, SnowLight;
    eng::ObjRef RainParticles, snowParticles;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void SunnyWeatherSet();
    void RainingWeatherSet();
    void SunSetWeatherSet();
    void SnowWeatherSet();

    static void bind(eng::ClassBuilder<WeatherSystem>& b);

private:
    struct Rig {
        bool day, rain, sunset, snow, rainParticles, snowParticles;
    };
    void apply(const std::shared_ptr<eng::Material>& sky, Rig rig, const std::string& fog);
};

namespace weather {

// An HTML colour ("#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the usual names); nothing when it does not
// parse. Missing alpha is opaque.
std::optional<eng::Color> parseHtmlColor(std::string_view text);

}  // namespace weather
