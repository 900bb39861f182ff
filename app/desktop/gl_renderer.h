// The forward renderer of the desktop window (OpenGL 3.3 core): lit boxes, a
// ground grid, fog, the sky as the clear colour. Needs a current GL context.
#pragma once

#include "app/desktop/scene_view.h"

#include <string>

namespace eng {
struct RenderSettings;
}

namespace desktop {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shader and uploads the cube and the grid; false with `err` when GL refuses.
    bool init(std::string& err);
    // Clears the frame buffer (`width` x `height` pixels) and draws the world.
    void draw(const View& view, const std::vector<Box>& boxes, const Sun& sun, const eng::RenderSettings& settings,
              int width, int height);

private:
    void release();
    unsigned program_ = 0;
    unsigned cubeVao_ = 0, cubeVbo_ = 0, cubeIbo_ = 0;
    unsigned gridVao_ = 0, gridVbo_ = 0;
    int gridVertices_ = 0;
};

}  // namespace desktop
