/*
 * Holds the engine's rendering state as plain data: materials, renderers, lights, cameras, lines,
 * trails, and process-wide settings for fog, quality, frame rate and memory. The components keep
 * their own values and expose them through bind. The free functions near the end read and write
 * one shared RenderBackend, which also listens for scene loads. A scene's SceneRenderSettings
 * copies its values there in awake, and the load hook then decides whether they stay or give way
 * to defaults. render::reset puts that shared state back to its starting values.
 */
#include "platform/media/render.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/static_batching.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(Renderer)
ENG_REGISTER(MeshRenderer)
ENG_REGISTER(SpriteRenderer)
ENG_REGISTER(Light)
ENG_REGISTER(Camera)
ENG_REGISTER(LineRenderer)
ENG_REGISTER(TrailRenderer)
ENG_REGISTER(SceneRenderSettings)
ENG_REGISTER(ZoneMarker)

namespace {

// A static inside a function is built on first use, so the list is ready whenever RenderBackend's
// member initialisers ask for it. Its size also sets the starting level: six names give level 5,
// "Ultra".
const std::vector<std::string>& defaultQualityNames() {
    static const std::vector<std::string> names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return names;
}

// The process-wide rendering state, and the scene-load hook that puts a
// scene's own render settings in place.
class RenderBackend : public EngineService {
public:
    // The first call creates the backend and registers it as a service, so the scene-load hook
    // takes part only from then on.
    static RenderBackend& get() {
        // Never destroyed: the engine may still hold the pointer at exit.
        static RenderBackend* b = [] {
            auto* p = new RenderBackend();
            engine().addService(p, ServiceOrder::Rendering);
            return p;
        }();
        return *b;
    }

    RenderSettings settings;
    int settingsScene = -1;  // scene whose SceneRenderSettings applied last
    std::vector<std::string> qualityNames = defaultQualityNames();
    int qualityLevel = static_cast<int>(defaultQualityNames().size()) - 1;
    int targetFrameRate = -1;
    int memoryMB = 4096;
    std::vector<std::string> batchRoots;

    void sceneLoaded() override {
        // Fog and sky belong to a scene: a scene without its own gets the defaults back.
        const std::vector<SceneObject*> roots = engine().sceneRoots();
        const int scene = roots.empty() ? 0 : roots.front()->sceneId();
        // Settings stay only if awake of a SceneRenderSettings recorded this same scene id, so
        // awake has to run before this hook. Id 0, also used when there are no roots, always
        // brings the defaults back.
        if (scene == 0 || scene != settingsScene) settings = RenderSettings{};
    }
};

}  // namespace

// ---- materials ----

Material::Material() { vectors_["_Color"] = Color(1.f); }

void Material::setVector(std::string_view property, Vec4 v) { vectors_[std::string(property)] = v; }

// Reading an unset property gives zero and adds no entry, so hasProperty is not changed by a read.
Vec4 Material::getVector(std::string_view property) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? Vec4(0.f) : it->second;
}

void Material::setFloat(std::string_view property, float f) { floats_[std::string(property)] = f; }

float Material::getFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.f : it->second;
}

void Material::setTexture(std::string_view property, std::shared_ptr<Texture> t) {
    // Texture, offset and scale share one entry per property. Only the texture is replaced here,
    // so an offset or scale set earlier stays in force.
    textures_[std::string(property)].texture = std::move(t);
}

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::setTextureOffset(std::string_view property, Vec2 o) { textures_[std::string(property)].offset = o; }

Vec2 Material::getTextureOffset(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vec2(0.f) : it->second.offset;
}

void Material::setTextureScale(std::string_view property, Vec2 s) { textures_[std::string(property)].scale = s; }

Vec2 Material::getTextureScale(std::string_view property) const {
    auto it = textures_.find(property);
    // An unset scale reads as 1, not 0, so the texture is neither stretched nor collapsed.
    return it == textures_.end() ? Vec2(1.f) : it->second.scale;
}

bool Material::hasProperty(std::string_view property) const {
    // Setting just an offset or scale creates a texture entry, so the property then counts as
    // present even with a null texture.
    return vectors_.count(property) || floats_.count(property) || textures_.count(property);
}

// ---- renderers ----

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }

// materials_ and own_ run in parallel, one flag per slot, and must change together. Only the first
// slot is replaced; its flag goes back to false, so the next material() call copies the new
// material instead of changing the shared one.
void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        own_.push_back(false);
        return;
    }
    materials_.front() = std::move(m);
    own_.front() = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials_ = std::move(list);
    own_.assign(materials_.size(), false);
}

// Gives the slot a private copy the first time and returns that same copy afterwards. The slot
// must exist. A shared "Paint" becomes "Paint (Instance)" with instanceOf "Paint"; if that copy is
// shared with another renderer and copied again, instanceOf remains "Paint", so the source can
// still be told.
std::shared_ptr<Material> Renderer::ownCopy(size_t slot) {
    if (own_[slot]) return materials_[slot];
    std::shared_ptr<Material> copy;
    if (const std::shared_ptr<Material>& shared = materials_[slot]) {
        copy = std::make_shared<Material>(*shared);
        copy->instanceOf = shared->instanceOf.empty() ? shared->name : shared->instanceOf;
        copy->name = shared->name + " (Instance)";
    } else {
        copy = std::make_shared<Material>();
        copy->name = "Default (Instance)";
    }
    materials_[slot] = copy;
    own_[slot] = true;
    return copy;
}

// Adds an empty slot when there is none, so the result is never null: ownCopy fills a null slot
// with a default material.
std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty()) {
        materials_.push_back(nullptr);
        own_.push_back(false);
    }
    return ownCopy(0);
}

// Every slot is turned into a private copy, even if the caller only reads. An empty list stays
// empty, unlike with material().
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) ownCopy(i);
    return materials_;
}

void Renderer::bind(ClassBuilder<Renderer>& b) {
    // A list set through this property counts as shared in every slot.
    b.property("materials", &Renderer::sharedMaterials, &Renderer::setSharedMaterials);
}

void MeshRenderer::bind(ClassBuilder<MeshRenderer>& b) {
    b.base<Renderer>()
        .field("mesh", &MeshRenderer::mesh)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
}

void SpriteRenderer::bind(ClassBuilder<SpriteRenderer>& b) {
    b.base<Renderer>().field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color);
}

// ---- lights and cameras ----

void Light::bind(ClassBuilder<Light>& b) {
    b.field("lightType", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);
}

// A layer's entry can only shorten the view. With a far plane of 1000, an entry of 200 gives 200
// and one of 5000 gives 1000; an entry of 0 or less, or a layer beyond the list, gives the far
// plane.
float Camera::cullDistance(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layerCullDistances.size())) return farClipPlane;
    const float d = layerCullDistances[static_cast<size_t>(layer)];
    return d > 0.f ? std::min(d, farClipPlane) : farClipPlane;
}

// The mask has one bit per layer: a mask of 5 draws layers 0 and 2. The range test comes first
// because shifting a 32-bit value by a negative count or by 32 and more is undefined. Both
// distance limits are inclusive.
bool Camera::draws(int layer, float distance) const {
    if (layer < 0 || layer > 31) return false;
    if ((static_cast<unsigned>(cullingMask) & (1u << static_cast<unsigned>(layer))) == 0) return false;
    return distance >= nearClipPlane && distance <= cullDistance(layer);
}

// Tagged objects may be switched off or have no camera, so the search goes on to the first usable
// one. The result is null if there is none.
Camera* Camera::main() {
    for (SceneObject* o : engine().findAllWithTag("MainCamera")) {
        for (Camera* c : o->getComponents<Camera>()) {
            if (c->isActiveAndEnabled()) return c;
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : engine().findObjectsOfType<Camera>()) {
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    // Lower depth comes first. The stable sort keeps cameras of equal depth in the order the
    // engine found them, so their order does not change from the sorting itself.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::bind(ClassBuilder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("layerCullDistances", &Camera::layerCullDistances);
}

// ---- lines and trails ----

void LineRenderer::setPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n)), Vec3(0.f)); }

// Never grows the line: setPositionCount must make room first, and an index outside it is logged
// and ignored.
void LineRenderer::setPosition(int i, Vec3 p) {
    if (i < 0 || i >= positionCount()) {
        log::error("LineRenderer on \"" + object().path() + "\": no point " + std::to_string(i) + " (" +
                   std::to_string(positionCount()) + " points)");
        return;
    }
    positions[static_cast<size_t>(i)] = p;
}

void LineRenderer::bind(ClassBuilder<LineRenderer>& b) {
    b.base<Renderer>()
        .field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop);
}

Vec3 TrailRenderer::position(int i) const {
    // Unlike LineRenderer's setter this is silent: a bad index gives the origin.
    if (i < 0 || i >= positionCount()) return Vec3(0.f);
    return points_[static_cast<size_t>(i)].position;
}

void TrailRenderer::onEnable() {
    // A trail switched back on starts where the object is, not where it was.
    points_.clear();
}

void TrailRenderer::lateUpdate() {
    const double now = engine().time();
    // Points age out before the emitting test, so a trail that no longer emits still fades. With a
    // time of 2, a point born at 10 goes once the clock reaches 12. New points are added at the
    // back, so the list stays oldest first.
    std::erase_if(points_, [&](const Point& p) { return now - p.born >= time; });
    if (!emitting) return;
    const Vec3 here = transform().position();
    // Distance is measured from the last stored point, not from the last frame, so slow movement
    // adds up until it earns a point. The empty test must come first, as back() needs an element.
    if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance) {
        points_.push_back({here, now});
    }
}

void TrailRenderer::bind(ClassBuilder<TrailRenderer>& b) {
    b.base<Renderer>()
        .field("time", &TrailRenderer::time)
        .field("emitting", &TrailRenderer::emitting)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .op("Clear", &TrailRenderer::clear);
}

// ---- render settings ----

RenderSettings& renderSettings() { return RenderBackend::get().settings; }

// Copies just the RenderSettings part of the component, so later changes to the component do not
// reach the live settings. The scene id tells sceneLoaded to keep them.
void SceneRenderSettings::awake() {
    RenderBackend& b = RenderBackend::get();
    b.settings = static_cast<const RenderSettings&>(*this);
    b.settingsScene = object().sceneId();
}

void SceneRenderSettings::bind(ClassBuilder<SceneRenderSettings>& b) {
    using S = SceneRenderSettings;
    // The members are inherited, so &RenderSettings::fog points to a member of the base class. The
    // casts turn each into a member pointer of S, the class this builder is for.
    b.field("fog", static_cast<bool S::*>(&RenderSettings::fog))
        .field("fogColor", static_cast<Color S::*>(&RenderSettings::fogColor))
        .field("fogMode", static_cast<FogMode S::*>(&RenderSettings::fogMode))
        .field("fogDensity", static_cast<float S::*>(&RenderSettings::fogDensity))
        .field("fogStartDistance", static_cast<float S::*>(&RenderSettings::fogStartDistance))
        .field("fogEndDistance", static_cast<float S::*>(&RenderSettings::fogEndDistance))
        .field("skybox", static_cast<std::shared_ptr<Material> S::*>(&RenderSettings::skybox))
        .field("ambientLight", static_cast<Color S::*>(&RenderSettings::ambientLight));
}

// ---- quality, frame rate, memory, batching ----

namespace quality {

const std::vector<std::string>& names() { return RenderBackend::get().qualityNames; }

// An empty list is refused because it would push the level to -1. A shorter list pulls the level
// down: level 5 with three names becomes 2. A longer list leaves it alone.
void setNames(std::vector<std::string> list) {
    if (list.empty()) {
        log::error("quality: a list of quality levels needs at least one level");
        return;
    }
    RenderBackend& b = RenderBackend::get();
    b.qualityNames = std::move(list);
    b.qualityLevel = std::min(b.qualityLevel, static_cast<int>(b.qualityNames.size()) - 1);
}

int level() { return RenderBackend::get().qualityLevel; }

// A level out of range is logged and the current one kept, so qualityLevel remains a valid index
// into the names.
bool setLevel(int l) {
    RenderBackend& b = RenderBackend::get();
    if (l < 0 || l >= static_cast<int>(b.qualityNames.size())) {
        log::error("quality: no level " + std::to_string(l) + " (levels 0 to " +
                   std::to_string(b.qualityNames.size() - 1) + ")");
        return false;
    }
    b.qualityLevel = l;
    return true;
}

}  // namespace quality

namespace application {

int targetFrameRate() { return RenderBackend::get().targetFrameRate; }
// Zero and negative values are all stored as -1, the value held at start.
void setTargetFrameRate(int fps) { RenderBackend::get().targetFrameRate = fps > 0 ? fps : -1; }

}  // namespace application

namespace device {

int memoryMB() { return RenderBackend::get().memoryMB; }

void setMemoryMB(int mb) {
    // A refused size leaves the former value in place.
    if (mb <= 0) {
        log::error("device: memory size " + std::to_string(mb) + " MB refused");
        return;
    }
    RenderBackend::get().memoryMB = mb;
}

}  // namespace device

namespace render {

void combineStatic(SceneObject* root) {
    if (!root) {
        log::error("static batching: no root object");
        return;
    }
    // Keeps the path as text, not a pointer, so the list does not depend on the object living on.
    // Combining the same root again lists it again.
    RenderBackend::get().batchRoots.push_back(root->path());
    detail::mergeStatic(*root);
}

const std::vector<std::string>& staticBatchRoots() { return RenderBackend::get().batchRoots; }

// Repeats the starting values of RenderBackend's members, so a default changed there must be
// changed here too. The backend itself stays registered with the engine, and the merged batches
// are cleared along with their list of roots.
void reset() {
    RenderBackend& b = RenderBackend::get();
    b.settings = RenderSettings{};
    b.settingsScene = -1;
    b.qualityNames = defaultQualityNames();
    b.qualityLevel = static_cast<int>(b.qualityNames.size()) - 1;
    b.targetFrameRate = -1;
    b.memoryMB = 4096;
    b.batchRoots.clear();
    detail::clearBatches();
}

}  // namespace render
}  // namespace eng
