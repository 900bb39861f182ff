// The forward renderer of the desktop window (OpenGL 3.3 core): meshes from
// the mesh library with their colours and generated textures, a sky gradient,
// a grass ground, hemisphere and sun light with the sun's shadows, fog, and
// see-through markers last. Needs a current GL context.
#pragma once

#include "app/desktop/scene_view.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
struct RenderSettings;
struct Mesh;
}

namespace desktop {

// The square of the world the sun's shadow map covers: the part of the camera's view near enough for shadows,
// where something casts one. Nothing (`any` false) when nothing there casts a shadow.
struct ShadowFit {
    bool any = false;
    eng::Mat4 lightSpace{1.f};  // world to the map's clip space
    float reach = 0.f;          // half the side of the square, metres
};
ShadowFit fitShadow(const View& view, const Sun& sun, const std::vector<Drawable>& boxes);

// The order opaque things are drawn in, front to back so that what lies behind is rejected by its depth before
// it is shaded: things of one mesh and surface together (one instanced draw), those runs by their nearest member,
// and each run's members nearest first. Returns the runs as [begin, end) into `order` (indices into `boxes`).
struct DrawRun {
    std::size_t begin = 0, end = 0;
};
std::vector<DrawRun> frontToBack(const std::vector<Drawable>& boxes, eng::Vec3 eye, std::vector<std::size_t>& order);

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and makes the shadow map; false with `err` when GL refuses.
    bool init(std::string& err);
    // Clears the frame buffer (`width` x `height` pixels) and draws the world.
    void draw(const View& view, const std::vector<Drawable>& boxes, const Sun& sun, const eng::RenderSettings& settings,
              int width, int height);

    // Whether the sun casts shadows (the quality setting); on unless switched off. Without them the shadow
    // map is neither cleared nor drawn.
    void setShadows(bool on) { shadows_ = on; }
    bool shadows() const { return shadows_; }
    // The share of the window's width and height the world is drawn at (the quality setting), then stretched to
    // the window; 1 draws straight into the window.
    void setRenderScale(float scale) { renderScale_ = scale; }

    // What the last frame cost: draw calls of the world and of the shadow casters.
    struct Stats {
        int worldDraws = 0, casterDraws = 0, casters = 0;
        bool shadowPass = false;
    };
    const Stats& stats() const { return stats_; }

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
    // The off-screen frame the world is drawn into below full scale, made (again) for `w` x `h`.
    bool sizeScaledFrame(int w, int h);
    // Points the mesh's per-instance attributes at instance `first` of the frame's instance buffer.
    void bindInstances(const GpuMesh& g, std::size_t first);

    unsigned program_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
    unsigned skyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    unsigned white_ = 0;
    unsigned instanceVbo_ = 0;
    unsigned scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
    int scaledWidth_ = 0, scaledHeight_ = 0;
    float renderScale_ = 1.f;
    bool shadows_ = true;
    Stats stats_;
    std::unordered_map<const eng::Mesh*, GpuMesh> meshes_;
    std::map<std::string, unsigned, std::less<>> textures_;
};

}  // namespace desktop
