// The selected state of a weather button in the level grid: its first child
// (the highlight) shows while the weather handed to the levels is this
// button's, also when the menu comes back after a level.
#pragma once

#include "platform/core/registry.h"

#include <string>

class WeatherMark : public eng::Component {
    ENG_COMPONENT(WeatherMark)
public:
    std::string weather;  // the name the button hands over ("sunny", "Snow", ...)

    void onEnable() override { update(); }
    void update() override;

    static void bind(eng::ClassBuilder<WeatherMark>& b);
};
