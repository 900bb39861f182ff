#pragma once

#include "platform/media/render_settings.h"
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

// The one set of render settings of the running game. A scene load puts back
// the defaults unless the new scene carries a SceneRenderSettings.
RenderSettings& renderSettings();

// A scene's own fog, sky and ambient light, applied when it loads (its
// fields are those of RenderSettings).
class SceneRenderSettings : public Component, public RenderSettings {
    ENG_COMPONENT(SceneRenderSettings)
public:
    void awake() override;

    static void bind(ClassBuilder<SceneRenderSettings>& b);
};

}  // namespace eng
