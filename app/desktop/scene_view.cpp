#include "app/desktop/scene_view.h"

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/line_renderer.h"
#include "platform/media/material.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/particle_system.h"
#include "platform/media/texture.h"
#include "platform/media/static_batching.h"
#include "platform/media/texture_library.h"
#include "platform/media/zone_marker.h"
#include "platform/physics/physics.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace desktop {
namespace {

using eng::Bounds;
using eng::Color;
using eng::Mat4;
using eng::Vec3;

// How tall the beacon over a stop stands, so that it shows over the houses from far away.
constexpr float kBeaconHeight = 30.f;

const std::shared_ptr<const eng::Mesh>& unitCube() {
    static const std::shared_ptr<const eng::Mesh> cube = eng::meshes::find("box");
    return cube;
}

struct Culler {
    const eng::Camera* camera = nullptr;
    Mat4 viewProjection{1.f};
    Vec3 eye{0.f};

    bool draws(const eng::SceneObject& o, const Bounds& b) const {
        if (!camera) return true;
        const int layer = o.layer;
        if (layer < 0 || layer > 31) return false;
        if ((static_cast<unsigned>(camera->cullingMask) & (1u << static_cast<unsigned>(layer))) == 0) return false;
        // The distance to the nearest point of the bounds: a long road or a ground box reaching past the camera
        // stays however far its centre is.
        const Vec3 nearest = glm::clamp(eye, b.min, b.max);
        if (glm::length(nearest - eye) > camera->cullDistance(layer)) return false;
        return inView(viewProjection, b);
    }
};

bool isWhite(Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

// The colour, texture and texture placement of a mesh renderer's object.
void surface(const eng::MeshRenderer& r, const eng::SceneObject& o, const eng::Mesh& mesh, Drawable& box) {
    box.texture = mesh.texture;
    if (const auto m = r.sharedMaterial()) {
        box.color = m->color();
        // A material of its own colour paints the surface plainly (a dirt track, a painted body).
        if (!isWhite(box.color)) box.texture.clear();
        // A material that names its own picture never shows the mesh's default one.
        if (m->mainTexture()) box.texture.clear();
        if (const auto t = m->mainTexture(); t && eng::textures::defined(t->name)) {
            box.texture = t->name;
            box.uvScale = m->mainTextureScale();
            box.uvOffset = m->mainTextureOffset();
        }
    } else if (!isWhite(mesh.color) || !mesh.texture.empty()) {
        box.color = mesh.color;
    } else {
        box.color = greyFor(o.tag, o.layer);
    }
    if (mesh.vRepeatMetres > 0.f) {
        const float length = glm::length(Vec3(box.model[2]));
        box.uvScale.y *= length / mesh.vRepeatMetres;
    }
}

void addMarker(const eng::SceneObject& o, const Mat4& zone, Color c, const Culler& cull, std::vector<Drawable>& out) {
    Drawable b;
    b.model = zone;
    b.mesh = unitCube();
    b.color = Color(c.r, c.g, c.b, 0.35f);
    b.translucent = true;
    b.castShadows = false;
    b.bounds = b.mesh->bounds.transformed(b.model);
    if (cull.draws(o, b.bounds)) out.push_back(b);
    // A column of light standing on the zone's middle, seen from afar.
    const Vec3 centre(zone[3]);
    Drawable beacon;
    beacon.model = glm::translate(Mat4(1.f), Vec3(centre.x, b.bounds.min.y + kBeaconHeight * 0.5f, centre.z)) *
                   glm::scale(Mat4(1.f), Vec3(1.2f, kBeaconHeight, 1.2f));
    beacon.mesh = eng::meshes::find("cylinder");
    beacon.color = Color(c.r, c.g, c.b, 0.45f);
    beacon.translucent = true;
    beacon.castShadows = false;
    beacon.bounds = beacon.mesh->bounds.transformed(beacon.model);
    if (cull.draws(o, beacon.bounds)) out.push_back(beacon);
}

// A line renderer's line as flat strips, one per leg, lying along its points at its widths and colours.
void addLine(const eng::LineRenderer& line, const Mat4& world, const Culler& cull, std::vector<Drawable>& out) {
    std::vector<Vec3> points;
    for (const Vec3& p : line.positions) points.push_back(line.useWorldSpace ? p : Vec3(world * eng::Vec4(p, 1.f)));
    if (line.loop && points.size() > 2) points.push_back(points.front());
    float total = 0.f;
    for (size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    float along = 0.f;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec3 a = points[i - 1], b = points[i];
        const float length = glm::length(b - a);
        if (length < 1e-3f) continue;
        const float t = total > 0.f ? (along + length * 0.5f) / total : 0.f;
        along += length;
        const float width = glm::mix(line.startWidth, line.endWidth, t);
        const Vec3 z = (b - a) / length;
        Vec3 x = glm::cross(eng::kUp, z);
        x = glm::length(x) < 1e-4f ? eng::kRight : glm::normalize(x);
        const Vec3 y = glm::cross(z, x);
        Drawable box;
        // Each strip runs half a width on past its ends, so the legs meet without gaps at the corners.
        box.model = Mat4(eng::Vec4(x * width, 0.f), eng::Vec4(y * 0.05f, 0.f), eng::Vec4(z * (length + width * 0.5f), 0.f),
                         eng::Vec4((a + b) * 0.5f, 1.f));
        box.mesh = unitCube();
        box.color = glm::mix(line.startColor, line.endColor, t);
        box.translucent = box.color.a < 0.999f;
        box.castShadows = false;
        box.bounds = box.mesh->bounds.transformed(box.model);
        if (cull.draws(line.object(), box.bounds)) out.push_back(std::move(box));
    }
}

// Whether the body this object moves with (its own or an ancestor's) has a mesh drawn anywhere under it.
bool drawnBody(const eng::SceneObject& o) {
    const eng::SceneObject* body = &o;
    while (body && !body->getComponent<eng::Rigidbody>()) body = body->parent();
    if (!body) return false;
    for (const eng::MeshRenderer* r : body->getComponentsInChildren<eng::MeshRenderer>()) {
        if (r->enabled() && !r->mesh.empty()) return true;
    }
    return false;
}

void collect(const eng::SceneObject& o, const Culler& cull, std::vector<Drawable>& out) {
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    const eng::MeshRenderer* renderer = nullptr;
    for (const eng::MeshRenderer* r : o.getComponents<eng::MeshRenderer>()) {
        if (r->enabled()) {
            renderer = r;
            break;
        }
    }
    // A renderer merged by static batching is drawn with its batch.
    if (renderer && eng::render::batchOf(*renderer)) {
        for (const eng::SceneObject* ch : o.children()) collect(*ch, cull, out);
        return;
    }
    const Mat4 world = o.transform.localToWorld();
    auto colliderBox = [&](const eng::BoxCollider& c) {
        return world * glm::translate(Mat4(1.f), c.center()) * glm::scale(Mat4(1.f), c.size());
    };
    if (renderer) {
        std::shared_ptr<const eng::Mesh> mesh =
            renderer->mesh.empty() ? unitCube() : eng::meshes::find(renderer->mesh);
        if (!mesh) mesh = unitCube();
        Drawable b;
        b.model = world;
        // "box" is the shape of the object's own box: a house is its collider's size without a scaled object.
        if (renderer->mesh == "box") {
            for (const eng::BoxCollider* c : o.getComponents<eng::BoxCollider>()) {
                if (c->enabled() && !c->isTrigger()) {
                    b.model = colliderBox(*c);
                    break;
                }
            }
        }
        b.mesh = mesh;
        b.castShadows = renderer->castShadows;
        surface(*renderer, o, *mesh, b);
        if (renderer->mesh == "box" && o.tag == "Environment" && !renderer->sharedMaterial()) {
            const Vec3 size(glm::length(Vec3(b.model[0])), glm::length(Vec3(b.model[1])), glm::length(Vec3(b.model[2])));
            b.texture = "building";
            b.color = Color(1.f);
            b.uvScale = eng::Vec2(std::max(1.f, std::round(std::max(size.x, size.z) / 4.f)),
                                  std::max(1.f, std::round(size.y / 3.f)));
        }
        b.bounds = mesh->bounds.transformed(b.model);
        if (cull.draws(o, b.bounds)) out.push_back(std::move(b));
    } else {
        // What has no mesh of its own still shows its boxes: props, the bus while it has no model; the route's
        // zones show as markers, and zones a player is not meant to see stay unseen. A solid box of a body that
        // is drawn by meshes of its own (a bus with its model) is left to them: drawn, it would stick out of the
        // model and flicker through its panels.
        const bool bodyDrawn = drawnBody(o);
        const eng::ZoneMarker* zone = o.getComponent<eng::ZoneMarker>();
        if (zone && !zone->enabled()) zone = nullptr;
        for (const eng::BoxCollider* c : o.getComponents<eng::BoxCollider>()) {
            if (!c->enabled()) continue;
            if (bodyDrawn && !c->isTrigger()) continue;
            const Mat4 model = colliderBox(*c);
            if (c->isTrigger() && zone) {
                if (zone->hidden) continue;
                if (zone->color.a > 0.f) {
                    addMarker(o, model, zone->color, cull, out);
                    continue;
                }
            }
            Drawable b;
            b.model = model;
            b.mesh = unitCube();
            b.color = greyFor(o.tag, o.layer);
            if (c->isTrigger()) {
                b.color.a = 0.3f;
                b.translucent = true;
                b.castShadows = false;
            }
            b.bounds = b.mesh->bounds.transformed(model);
            if (cull.draws(o, b.bounds)) out.push_back(std::move(b));
        }
    }
    for (const eng::LineRenderer* l : o.getComponents<eng::LineRenderer>()) {
        if (l->enabled()) addLine(*l, world, cull, out);
    }
    for (const eng::SceneObject* ch : o.children()) collect(*ch, cull, out);
}

}  // namespace

eng::Camera* viewCamera() {
    // Every active camera draws the whole window, lowest depth first, so the one seen is the last to draw: the
    // highest depth, and of equal depths the later in the scene. That is how the game switches views: it turns a
    // camera on (the cabin's, a cutscene's, the drone's) and off again, whatever the camera's tag.
    const auto all = eng::Camera::allCameras();
    return all.empty() ? nullptr : all.back();
}

bool inView(const Mat4& viewProjection, const Bounds& b) {
    if (b.empty) return false;
    // Against each of the six planes of the view volume (rows of the matrix: clip = M * p, -w <= x, y, z <= w):
    // outside when every corner is on the outer side of one plane.
    const Mat4 m = glm::transpose(viewProjection);
    const std::array<eng::Vec4, 6> planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                             m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const eng::Vec4& p : planes) {
        // The corner farthest along the plane's normal.
        const Vec3 far(p.x >= 0.f ? b.max.x : b.min.x, p.y >= 0.f ? b.max.y : b.min.y, p.z >= 0.f ? b.max.z : b.min.z);
        if (glm::dot(Vec3(p), far) + p.w < 0.f) return false;
    }
    return true;
}

namespace {

float speckHash(int i, int salt) {
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    h = (h ^ (h >> 15)) * 2246822519u;
    return static_cast<float>((h ^ (h >> 13)) & 0xFFFFu) / 65535.f;
}

// Snow and rain: each speck has its own place in a box of the system's size that repeats across the world, so
// specks stay where they are as the eye moves on and new ones come in at the far side; each falls at the system's
// speed and starts again at the top.
void addWeather(const eng::ParticleSystem& ps, Vec3 eye, std::size_t slot, std::vector<Drawable>& out) {
    static std::vector<std::shared_ptr<eng::Mesh>> meshes;
    while (meshes.size() <= slot) meshes.push_back(std::make_shared<eng::Mesh>());
    eng::Mesh& m = *meshes[slot];
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.colors.clear();
    m.indices.clear();
    const float area = std::max(ps.areaSize, 1.f), half = area * 0.5f;
    const float t = static_cast<float>(eng::engine().time());
    const float w = ps.startSize * 0.5f, h = ps.startSize * std::max(ps.stretch, 1.f) * 0.5f;
    const int count = std::min(ps.maxParticles, 4000);
    for (int i = 0; i < count; ++i) {
        auto wrap = [&](float base, float around) {
            return around + (base - around) - area * std::round((base - around) / area);
        };
        const float drift = std::sin(t * 0.7f + static_cast<float>(i)) * 0.4f * (ps.stretch > 1.f ? 0.f : 1.f);
        const Vec3 p(wrap(speckHash(i, 1) * area + drift, eye.x),
                     eye.y + half - std::fmod(speckHash(i, 3) * area + t * ps.fallSpeed, area),
                     wrap(speckHash(i, 2) * area, eye.z));
        // Two crossed quads, so that a speck shows from every side.
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        const Vec3 corners[8] = {p + Vec3(-w, -h, 0), p + Vec3(-w, h, 0), p + Vec3(w, h, 0), p + Vec3(w, -h, 0),
                                 p + Vec3(0, -h, -w), p + Vec3(0, h, -w), p + Vec3(0, h, w), p + Vec3(0, -h, w)};
        for (int k = 0; k < 8; ++k) {
            m.positions.push_back(corners[k]);
            m.normals.push_back(eng::kUp);
            m.uvs.emplace_back(0.f);
            m.colors.emplace_back(1.f);
        }
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u, 4u, 5u, 6u, 4u, 6u, 7u}) m.indices.push_back(base + k);
    }
    m.changed();
    if (m.indices.empty()) return;
    Drawable b;
    b.mesh = meshes[slot];
    b.color = ps.startColor;
    b.translucent = true;
    b.castShadows = false;
    b.bounds = m.bounds;
    out.push_back(std::move(b));
}

void collectWeather(const eng::SceneObject& o, Vec3 eye, std::size_t& slot, std::vector<Drawable>& out) {
    if (!o.activeInHierarchy()) return;
    for (const eng::ParticleSystem* ps : o.getComponents<eng::ParticleSystem>()) {
        if (ps->enabled() && ps->aroundViewer && ps->isPlaying()) addWeather(*ps, eye, slot++, out);
    }
    for (const eng::SceneObject* ch : o.children()) collectWeather(*ch, eye, slot, out);
}

}  // namespace

std::vector<Drawable> collectBoxes(const eng::Camera* camera, float aspect, float farClipScale) {
    Culler cull;
    cull.camera = camera;
    if (camera) {
        const View v = makeView(camera, {}, aspect, farClipScale);
        cull.viewProjection = v.projection * v.view;
        cull.eye = v.eye;
    }
    std::vector<Drawable> out;
    for (const eng::SceneObject* root : eng::engine().roots()) collect(*root, cull, out);
    if (camera) {
        std::size_t slot = 0;
        for (const eng::SceneObject* root : eng::engine().roots()) collectWeather(*root, cull.eye, slot, out);
    }
    // Static batches: one draw of a shared world-space mesh per material.
    for (const auto& batch : eng::render::staticBatches()) {
        const eng::SceneObject* root = batch->root.get();
        if (!root || !root->activeInHierarchy() || batch->mesh->indices.empty()) continue;
        Drawable b;
        b.mesh = batch->mesh;
        b.texture = batch->mesh->texture;
        b.color = Color(1.f);
        if (batch->material) {
            b.color = batch->material->color();
            if (const auto t = batch->material->mainTexture(); t && eng::textures::defined(t->name)) {
                b.texture = t->name;
                b.uvScale = batch->material->mainTextureScale();
                b.uvOffset = batch->material->mainTextureOffset();
            }
        }
        b.bounds = batch->mesh->bounds;
        if (cull.draws(*root, b.bounds)) out.push_back(std::move(b));
    }
    return out;
}

View makeView(const eng::Camera* camera, const std::vector<Drawable>& boxes, float aspect, float farClipScale) {
    View v;
    if (!(aspect > 0.f) || !std::isfinite(aspect)) aspect = 16.f / 9.f;
    if (camera) {
        const eng::Transform& t = camera->transform();
        v.eye = t.position();
        v.forward = t.forward();
        v.view = glm::lookAtLH(v.eye, v.eye + t.forward(), t.up());
        const float nearPlane = std::max(camera->nearClipPlane, 0.01f);
        const float scale = std::isfinite(farClipScale) ? std::clamp(farClipScale, 0.05f, 1.f) : 1.f;
        const float farPlane = std::max(camera->farClipPlane * scale, nearPlane * 2.f);
        const float fov = std::clamp(camera->fieldOfView, 1.f, 179.f);
        v.projection = glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
        v.fromCamera = true;
        return v;
    }
    // The centre and reach of everything's bounds; an empty world is looked at from a few metres away.
    Bounds all;
    for (const Drawable& b : boxes)
        all.encapsulate(b.bounds.empty && b.mesh ? b.mesh->bounds.transformed(b.model) : b.bounds);
    const Vec3 centre = all.empty ? Vec3(0.f) : all.center();
    const float reach = std::clamp(all.empty ? 0.f : glm::length(all.size()) * 0.5f, 5.f, 400.f);
    v.eye = centre + Vec3(0.f, reach * 0.6f, -reach * 1.3f);
    v.forward = glm::normalize(centre - v.eye);
    v.view = glm::lookAtLH(v.eye, centre, eng::kUp);
    v.projection = glm::perspectiveLH_NO(glm::radians(60.f), aspect, 0.3f, reach * 6.f);
    return v;
}

Sun mainLight() {
    for (eng::Light* l : eng::engine().findObjectsOfType<eng::Light>()) {
        if (!l->isActiveAndEnabled() || l->lightType != eng::LightType::Directional) continue;
        Sun s;
        s.direction = glm::normalize(l->transform().forward());
        s.color = Vec3(l->color) * std::max(l->intensity, 0.f);
        return s;
    }
    Sun s;
    s.direction = glm::normalize(Vec3(0.4f, -1.f, 0.6f));
    return s;
}

Color greyFor(std::string_view tag, int layer) {
    // Roads read darker than what stands on them; other tags and layers get nearby greys so neighbours differ.
    if (tag == "Road") return Color(0.28f, 0.28f, 0.30f, 1.f);
    // The hash picks one of five greys from 0.50 to 0.74; it may differ between standard
    // libraries.
    const size_t h = std::hash<std::string_view>{}(tag) + static_cast<size_t>(layer) * 7u;
    const float g = 0.5f + 0.06f * static_cast<float>(h % 5);
    return Color(g, g, g, 1.f);
}

}  // namespace desktop
