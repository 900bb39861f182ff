// Where the widgets of the scene's canvases land in the window: the layout the
// runner's touches use too, under the names the desktop code knows it by.
#pragma once

#include "platform/ui/widget_layout.h"

namespace desktop {

using eng::ui::CanvasRect;
using eng::ui::CanvasScale;
using eng::ui::collectWidgets;
using eng::ui::kReferenceHeight;
using eng::ui::kReferenceWidth;
using eng::ui::placeRect;
using eng::ui::ScreenRect;
using eng::ui::Widget;

// The strip at the top of the window where the top banners sit (a 50-point banner and a small gap): the window's
// canvases start below it.
inline constexpr float kBannerStrip = 54.f;

}  // namespace desktop
