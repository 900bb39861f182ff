// Pictures for the UI's named sprites, drawn from shapes: the game ships no
// image files, so avatars, flags, steering wheels, dashboards, locks, stars,
// the gift and the cross-promotion cards are painted here by name.
#pragma once

#include "platform/core/math.h"

#include <string_view>

struct ImDrawList;

namespace desktop::pictures {

// Paints the sprite `name` over the screen rectangle lo..hi (y down), tinted by `tint` where the kind takes a tint
// (swatches, highlights) and faded by `alpha`. False for a name that has no picture: the caller draws its colour.
bool draw(ImDrawList* list, eng::Vec2 lo, eng::Vec2 hi, std::string_view name, eng::Color tint, float alpha);

}  // namespace desktop::pictures
