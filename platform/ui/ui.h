// UI widgets: rectangles, canvases, canvas groups, buttons, press-and-release
// triggers, texts, images,
// sliders, toggles and text fields. The widget tree is the scene's own
// objects; headless nothing is drawn and every widget's state stays readable.
//
// A player reaches a widget only when it is active and enabled, interactable
// (its own flag and every canvas group above it) and under no disabled canvas
// and no canvas group that lets clicks through. Code can still change any
// widget directly.
#pragma once

#include "platform/ui/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/selectable.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_trigger.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/input_field.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

namespace ui {

// Whether a pointer can reach the object: no disabled canvas above it and
// no enabled canvas group that lets clicks through.
bool pointerReaches(const SceneObject& o);

}  // namespace ui
}  // namespace eng
