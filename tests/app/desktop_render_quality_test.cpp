// What the quality setting changes in the desktop renderer: the sun's shadows and how far the camera sees.
#include "app/desktop/render_quality.h"
#include "app/desktop/scene_view.h"
#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/media/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Levels outside 0 to 4 must act as the nearest end: -3 expects the values of 0, and 5 and 9
// expect those of 4.
TEST(DesktopRenderQuality, EachLevelChoosesShadowsViewDistanceAndRenderScale) {
    struct Case {
        int level;
        bool shadows;
        // A factor on the camera's own far clip plane, not a distance in metres.
        float far;
        float scale;
    };
    // The settings panel applies 0 (low), 1 (low restored at start), 2 (medium) and 4 (high): medium and high
    // draw every pixel of the window.
    const Case cases[] = {{-3, false, 0.4f, 2.f / 3.f}, {0, false, 0.4f, 2.f / 3.f}, {1, false, 0.6f, 0.75f},
                          {2, true, 0.8f, 1.f},         {3, true, 1.f, 1.f},         {4, true, 1.f, 1.f},
                          {5, true, 1.f, 1.f},          {9, true, 1.f, 1.f}};
    for (const Case& c : cases) {
        // Every case fails on the same lines, so the trace names the level at fault.
        SCOPED_TRACE(c.level);
        const desktop::RenderQuality q = desktop::renderQuality(c.level);
        EXPECT_EQ(q.shadows, c.shadows);
        EXPECT_FLOAT_EQ(q.farClipScale, c.far);
        EXPECT_FLOAT_EQ(q.renderScale, c.scale);
    }
}

TEST(DesktopRenderQuality, ALowerQualityLeavesOutWhatLiesBeyondTheNearerFarClip) {
    // Clears whatever an earlier test left in the shared engine; a failed ASSERT returns before
    // the reset at the end.
    eng::engine().reset();
    std::string err;
    auto def = eng::parseScene(R"({ "scene": "World", "objects": [
      { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "farClipPlane": 200 } ] },
      { "name": "Near", "position": [0, 0, 50], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Middle", "position": [0, 0, 100], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Far", "position": [0, 0, 150], "components": [ { "type": "MeshRenderer" } ] } ] })",
                               "quality.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(eng::engine().loadSceneFromDef(def));
    const eng::Camera* cam = desktop::viewCamera();
    ASSERT_NE(cam, nullptr);
    // Pairs of level and boxes expected. With the far plane at 200, level 0 sees to 80 (only
    // Near), level 1 to 120 (Middle too), level 2 to 160 and level 4 to 200 (all three).
    const std::pair<int, size_t> cases[] = {{4, 3}, {2, 3}, {1, 2}, {0, 1}};
    for (const auto& [level, seen] : cases) {
        SCOPED_TRACE(level);
        const float scale = desktop::renderQuality(level).farClipScale;
        // All three boxes lie straight ahead on the view axis, so only distance can drop one, not
        // the frame's sides.
        EXPECT_EQ(desktop::collectBoxes(cam, 16.f / 9.f, scale).size(), seen);
    }
    eng::engine().reset();
}

}  // namespace
