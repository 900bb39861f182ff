// The forward renderer of the desktop window (OpenGL 3.3 core): meshes from
// the mesh library with their colours and generated textures, a sky gradient,
// a grass ground, hemisphere and sun light with the sun's shadows, fog, and
// see-through markers last. Needs a current GL context.
#pragma once

#include "app/desktop/scene_view.h"

#include <map>
#include <string>
#include <unordered_map>

namespace eng {
struct RenderSettings;
struct Mesh;
}

namespace desktop {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and makes the shadow map; false with `err` when GL refuses.
    bool init(std::string& err);
    // Clears the frame buffer (`width` x `height` pixels) and draws the world.
    void draw(const View& view, const std::vector<Box>& boxes, const Sun& sun, const eng::RenderSettings& settings,
              int width, int height);

    // Whether the sun casts shadows (the quality setting); on unless switched off.
    void setShadows(bool on) { shadows_ = on; }
    bool shadows() const { return shadows_; }

    // Meshes uploaded so far (each once, again when it changes).
    int meshesUploaded() const { return static_cast<int>(meshes_.size()); }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        unsigned long long version = 0;
    };
    const GpuMesh& upload(const eng::Mesh& m);
    unsigned texture(const std::string& name);
    void release();

    unsigned program_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
    unsigned skyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    unsigned white_ = 0;
    bool shadows_ = true;
    std::unordered_map<const eng::Mesh*, GpuMesh> meshes_;
    std::map<std::string, unsigned, std::less<>> textures_;
};

}  // namespace desktop
