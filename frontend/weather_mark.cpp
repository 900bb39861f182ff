/*
 * Polls handover::weathername rather than being told of a change, and touches the highlight only
 * when its state has to flip.
 */
#include "frontend/weather_mark.h"

#include "platform/core/object.h"
#include "state/handover.h"

ENG_REGISTER(WeatherMark)

void WeatherMark::update() {
    if (object().childCount() == 0) return;
    eng::SceneObject* mark = object().child(0);
    const bool chosen = handover::weathername == weather;
    if (mark->activeSelf() != chosen) mark->setActive(chosen);
}

void WeatherMark::bind(eng::ClassBuilder<WeatherMark>& b) { b.field("weather", &WeatherMark::weather); }
