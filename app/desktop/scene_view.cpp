#include "app/desktop/scene_view.h"

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/media/render.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace desktop {
namespace {

using eng::Color;
using eng::Mat4;
using eng::Vec3;

bool cameraDraws(const eng::Camera* camera, const eng::SceneObject& o, const Mat4& model) {
    if (!camera) return true;
    const int layer = o.layer;
    if (layer < 0 || layer > 31) return false;
    if ((static_cast<unsigned>(camera->cullingMask) & (1u << static_cast<unsigned>(layer))) == 0) return false;
    // Only the far limit: a large ground box around the camera has its centre close by and must still show.
    const float distance = glm::length(Vec3(model[3]) - camera->transform().position());
    return distance <= camera->cullDistance(layer);
}

Color materialColor(const eng::Renderer& r, const eng::SceneObject& o) {
    if (const auto m = r.sharedMaterial()) return m->color();
    return greyFor(o.tag, o.layer);
}

void collect(const eng::SceneObject& o, const eng::Camera* camera, std::vector<Box>& out) {
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    const eng::MeshRenderer* mesh = nullptr;
    for (const eng::MeshRenderer* r : o.getComponents<eng::MeshRenderer>()) {
        if (r->enabled()) {
            mesh = r;
            break;
        }
    }
    if (mesh) {
        const Mat4 model = o.transform.localToWorld();
        if (cameraDraws(camera, o, model)) out.push_back({model, materialColor(*mesh, o), false});
    } else {
        // What has no mesh of its own still shows its boxes: props, zones, the bus while it has no model.
        for (const eng::BoxCollider* c : o.getComponents<eng::BoxCollider>()) {
            if (!c->enabled()) continue;
            const Mat4 model = o.transform.localToWorld() * glm::translate(Mat4(1.f), c->center()) *
                               glm::scale(Mat4(1.f), c->size());
            if (!cameraDraws(camera, o, model)) continue;
            Color color = greyFor(o.tag, o.layer);
            if (c->isTrigger()) color.a = 0.3f;
            out.push_back({model, color, c->isTrigger()});
        }
    }
    for (const eng::SceneObject* ch : o.children()) collect(*ch, camera, out);
}

}  // namespace

eng::Camera* viewCamera() {
    if (eng::Camera* c = eng::Camera::main()) return c;
    const auto all = eng::Camera::allCameras();
    return all.empty() ? nullptr : all.front();
}

std::vector<Box> collectBoxes(const eng::Camera* camera) {
    std::vector<Box> out;
    for (const eng::SceneObject* root : eng::engine().roots()) collect(*root, camera, out);
    return out;
}

View makeView(const eng::Camera* camera, const std::vector<Box>& boxes, float aspect) {
    View v;
    if (!(aspect > 0.f) || !std::isfinite(aspect)) aspect = 16.f / 9.f;
    if (camera) {
        const eng::Transform& t = camera->transform();
        v.eye = t.position();
        v.view = glm::lookAtLH(v.eye, v.eye + t.forward(), t.up());
        const float nearPlane = std::max(camera->nearClipPlane, 0.01f);
        const float farPlane = std::max(camera->farClipPlane, nearPlane * 2.f);
        const float fov = std::clamp(camera->fieldOfView, 1.f, 179.f);
        v.projection = glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
        v.fromCamera = true;
        return v;
    }
    // The centre and reach of the boxes' corners; an empty world is looked at from a few metres away.
    Vec3 lo(0.f), hi(0.f);
    bool any = false;
    for (const Box& b : boxes) {
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            const Vec3 p(b.model * eng::Vec4(corner, 1.f));
            lo = any ? glm::min(lo, p) : p;
            hi = any ? glm::max(hi, p) : p;
            any = true;
        }
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    const float reach = std::clamp(glm::length(hi - lo) * 0.5f, 5.f, 400.f);
    v.eye = centre + Vec3(0.f, reach * 0.6f, -reach * 1.3f);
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
    const size_t h = std::hash<std::string_view>{}(tag) + static_cast<size_t>(layer) * 7u;
    const float g = 0.5f + 0.06f * static_cast<float>(h % 5);
    return Color(g, g, g, 1.f);
}

}  // namespace desktop
