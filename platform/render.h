// Rendering state: textures, materials, renderers, lights, cameras, lines,
// trails, particle systems, the scene's fog and sky, quality levels, the
// target frame rate, the device's memory size and static batching.
//
// Headless nothing is drawn; all of it is kept so that tests and the runner
// can read what the player would see.
#pragma once

#include "platform/assets.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/registry.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A picture on a material (a named asset).
struct Texture : AssetBase {
    int width = 0;  // pixels
    int height = 0;
};

// A picture for UI images and sprite renderers (a named asset).
struct Sprite : AssetBase {
    Vec2 size{0.f};  // pixels
};

// Surface properties shared by every renderer that uses it (a named asset):
// colours and vectors, floats and textures by property name. "_Color" is the
// main colour and "_MainTex" the main texture.
struct Material : AssetBase {
    Material();

    Color color() const { return getColor("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureOffset() const { return getTextureOffset("_MainTex"); }
    void setMainTextureOffset(Vec2 o) { setTextureOffset("_MainTex", o); }
    Vec2 mainTextureScale() const { return getTextureScale("_MainTex"); }
    void setMainTextureScale(Vec2 s) { setTextureScale("_MainTex", s); }

    // Colours and vectors share one set of properties; a missing one reads (0, 0, 0, 0).
    void setColor(std::string_view property, Color c) { setVector(property, c); }
    Color getColor(std::string_view property) const { return getVector(property); }
    void setVector(std::string_view property, Vec4 v);
    Vec4 getVector(std::string_view property) const;
    // A missing float reads 0.
    void setFloat(std::string_view property, float f);
    float getFloat(std::string_view property) const;
    // A missing texture reads empty, with offset (0, 0) and scale (1, 1).
    void setTexture(std::string_view property, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> getTexture(std::string_view property) const;
    void setTextureOffset(std::string_view property, Vec2 o);
    Vec2 getTextureOffset(std::string_view property) const;
    void setTextureScale(std::string_view property, Vec2 s);
    Vec2 getTextureScale(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    // An instance made by a renderer names the shared material it was copied from.
    std::string instanceOf;

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vec2 offset{0.f};
        Vec2 scale{1.f};
    };
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

// Draws its object with a list of materials.
class Renderer : public Component {
    ENG_COMPONENT(Renderer)
public:
    // The materials as assigned (after material() or materials(), the renderer's own copies).
    std::shared_ptr<Material> sharedMaterial() const;
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> list);

    // The renderer's own copy of its first material, copied from the shared
    // one on first use; changing it leaves the shared material and other
    // renderers alone. A renderer with no material gets a plain white one.
    std::shared_ptr<Material> material();
    // Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& materials();

    static void bind(ClassBuilder<Renderer>& b);

private:
    std::shared_ptr<Material> ownCopy(size_t slot);
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;  // slot holds this renderer's copy
};

// A renderer of a mesh.
class MeshRenderer : public Renderer {
    ENG_COMPONENT(MeshRenderer)
public:
    std::string mesh;  // the mesh's content name
    bool castShadows = true;
    bool receiveShadows = true;

    static void bind(ClassBuilder<MeshRenderer>& b);
};

// A renderer of a flat picture in the world.
class SpriteRenderer : public Renderer {
    ENG_COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1.f};

    static void bind(ClassBuilder<SpriteRenderer>& b);
};

enum class LightType { Directional, Point, Spot };
ENG_ENUM_NAMES(LightType, {LightType::Directional, "directional"}, {LightType::Point, "point"},
               {LightType::Spot, "spot"})

enum class LightShadows { None, Hard, Soft };
ENG_ENUM_NAMES(LightShadows, {LightShadows::None, "none"}, {LightShadows::Hard, "hard"}, {LightShadows::Soft, "soft"})

// A light source.
class Light : public Component {
    ENG_COMPONENT(Light)
public:
    LightType lightType = LightType::Point;  // "type" names the component in scene files
    Color color{1.f};
    float intensity = 1.f;
    float range = 10.f;      // metres (point and spot lights)
    float spotAngle = 30.f;  // degrees
    LightShadows shadows = LightShadows::None;

    static void bind(ClassBuilder<Light>& b);
};

// A view of the world. Per-layer cull distances hide objects of a layer
// beyond a distance; 0 means the far clip plane.
class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;      // cameras with higher depth draw later
    int cullingMask = -1;   // layers drawn, one bit per layer
    std::array<float, 32> layerCullDistances{};

    // The distance beyond which objects of `layer` are not drawn.
    float cullDistance(int layer) const;
    // Whether an object of `layer` at `distance` metres from the camera is drawn.
    bool draws(int layer, float distance) const;

    // The first active and enabled camera on an object tagged "MainCamera", or nullptr.
    static Camera* main();
    // Active and enabled cameras, by depth.
    static std::vector<Camera*> allCameras();

    static void bind(ClassBuilder<Camera>& b);
};

// A line through points.
class LineRenderer : public Renderer {
    ENG_COMPONENT(LineRenderer)
public:
    std::vector<Vec3> positions;
    float startWidth = 1.f;
    float endWidth = 1.f;
    Color startColor{1.f};
    Color endColor{1.f};
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with points at the origin, or cuts.
    void setPositionCount(int n);
    // Sets point i; an error line when out of range.
    void setPosition(int i, Vec3 p);
    void setWidth(float w) { startWidth = endWidth = w; }
    void setColor(Color c) { startColor = endColor = c; }

    static void bind(ClassBuilder<LineRenderer>& b);
};

// A trail left behind a moving object: it keeps the points of the last
// `time` seconds while emitting.
class TrailRenderer : public Renderer {
    ENG_COMPONENT(TrailRenderer)
public:
    float time = 5.f;  // seconds a point lives
    bool emitting = true;
    float minVertexDistance = 0.1f;  // metres between points
    float startWidth = 1.f;
    float endWidth = 0.f;

    // Removes every point.
    void clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vec3 position(int i) const;

    void onEnable() override;
    void lateUpdate() override;

    static void bind(ClassBuilder<TrailRenderer>& b);

private:
    struct Point {
        Vec3 position;
        double born;
    };
    std::vector<Point> points_;
};

// A particle effect. play, stop and clear act on the particle systems below
// it too. A system that does not loop stops emitting after its duration and
// stops playing once its last particles are gone.
class ParticleSystem : public Component {
    ENG_COMPONENT(ParticleSystem)
public:
    float duration = 5.f;       // seconds of emission per cycle
    float startLifetime = 5.f;  // seconds each particle lives
    bool looping = true;
    bool playOnAwake = true;
    Color startColor{1.f};
    float simulationSpeed = 1.f;

    void play(bool withChildren = true);
    // Stops emitting; the particles already out live on unless `clearParticles`.
    void stop(bool withChildren = true, bool clearParticles = false);
    void pause(bool withChildren = true);
    // Removes the particles already out.
    void clear(bool withChildren = true);
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const;
    // Particles are out (or still coming).
    bool isAlive() const;
    // Seconds into the current cycle.
    float time() const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void bind(ClassBuilder<ParticleSystem>& b);

private:
    enum class State { Stopped, Playing, Paused };
    void playSelf();
    void stopSelf(bool clearParticles);
    void opPlay() { play(); }
    void opStop() { stop(); }
    void opClear() { clear(); }
    void opPause() { pause(); }
    State state_ = State::Stopped;
    bool emitting_ = false;
    double time_ = 0.0;
    double aliveUntil_ = 0.0;  // seconds of `time_` when the last particle dies
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
ENG_ENUM_NAMES(FogMode, {FogMode::Linear, "linear"}, {FogMode::Exponential, "exponential"},
               {FogMode::ExponentialSquared, "exponentialSquared"})

// The scene's fog, sky and ambient light.
struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
    std::shared_ptr<Material> skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};
};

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

namespace quality {

// The quality levels by name, lowest first (default: Very Low, Low, Medium, High, Very High, Ultra).
const std::vector<std::string>& names();
// Replaces the list; the level is kept within it.
void setNames(std::vector<std::string> names);
int level();
// False with an error line when `level` is not in the list.
bool setLevel(int level);

}  // namespace quality

namespace app {

// Frames per second the game asks for; -1 lets the platform choose (the default).
int targetFrameRate();
void setTargetFrameRate(int fps);

}  // namespace app

namespace device {

// The device's memory in megabytes (a setting, 4096 unless set).
int memoryMB();
void setMemoryMB(int mb);

}  // namespace device

namespace render {

// Combines the static meshes under `root` into batches (headless: records the root).
void combineStatic(SceneObject* root);
// The roots combined so far, as object paths, oldest first.
const std::vector<std::string>& staticBatchRoots();
// Render settings, quality, frame rate, memory size and batching back to their defaults.
void reset();

}  // namespace render
}  // namespace eng
