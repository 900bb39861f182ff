// Rendering state: textures, materials, renderers, lights, cameras, lines,
// trails, particle systems, the scene's fog and sky, quality levels, the
// target frame rate, the device's memory size and static batching.
//
// Headless nothing is drawn; all of it is kept so that tests and the runner
// can read what the player would see.
#pragma once

#include "platform/media/texture.h"
#include "platform/media/sprite.h"
#include "platform/media/material.h"
#include "platform/media/renderer.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/sprite_renderer.h"
#include "platform/media/light.h"
#include "platform/media/camera.h"
#include "platform/media/line_renderer.h"
#include "platform/media/trail_renderer.h"
#include "platform/media/particle_system.h"
#include "platform/media/render_settings.h"
#include "platform/media/scene_render_settings.h"
#include "platform/media/static_batching.h"
#include "platform/media/zone_marker.h"
#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace quality {

// The quality levels by name, lowest first (default: Very Low, Low, Medium, High, Very High, Ultra).
const std::vector<std::string>& names();
// Replaces the list; the level is kept within it.
void setNames(std::vector<std::string> names);
int level();
// False with an error line when `level` is not in the list.
bool setLevel(int level);

}  // namespace quality

namespace application {

// Frames per second the game asks for; -1 lets the platform choose (the default).
int targetFrameRate();
void setTargetFrameRate(int fps);

}  // namespace application

namespace device {

// The device's memory in megabytes (a setting, 4096 unless set).
int memoryMB();
void setMemoryMB(int mb);

}  // namespace device

namespace render {

// Combines the static meshes under `root` into one batch per material (static_batching.h) and records the root.
void combineStatic(SceneObject* root);
// The roots combined so far, as object paths, oldest first.
const std::vector<std::string>& staticBatchRoots();
// Render settings, quality, frame rate, memory size and batching back to their defaults.
void reset();

}  // namespace render
}  // namespace eng
