/*
 * Merges the meshes of static renderers under a root into world-space batches and counts the draw
 * calls that remain. mergeStatic gathers the renderers, groups them, appends their vertices and
 * indices to the group's mesh and puts the finished batches in one shared list. That list keeps
 * the batches alive, while a renderer holds only a weak link, so a batch that is pruned or cleared
 * can vanish and leave its renderers free to be merged again.
 */
#include "platform/media/static_batching.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/media/mesh_renderer.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <map>
#include <tuple>

namespace eng::render {
namespace {

std::vector<std::shared_ptr<StaticBatch>>& batches() {
    static std::vector<std::shared_ptr<StaticBatch>> b;
    return b;
}

void prune() {
    auto& b = batches();
    std::erase_if(b, [](const std::shared_ptr<StaticBatch>& s) { return !s->root; });
}

// Without a material the pointer is null and the texture name separates the groups. With one the
// texture stays empty, so meshes naming different textures still share a batch.
struct Key {
    const Material* material;
    std::string texture;
    bool operator<(const Key& o) const { return std::tie(material, texture) < std::tie(o.material, o.texture); }
};

void gather(SceneObject& o, std::vector<MeshRenderer*>& out) {
    // An inactive object ends the walk for its whole subtree, while a non-static one is passed
    // over but its children are still visited.
    if (!o.activeSelf()) return;
    if (o.isStatic) {
        for (MeshRenderer* r : o.getComponents<MeshRenderer>()) {
            if (r->enabled()) out.push_back(r);
        }
    }
    for (SceneObject* c : o.children()) gather(*c, out);
}

}  // namespace

namespace detail {

// A second call on the same root leaves live batches as they are and puts newly found renderers
// into new ones. The result counts batches made, not renderers merged.
int mergeStatic(SceneObject& root) {
    prune();
    std::vector<MeshRenderer*> renderers;
    gather(root, renderers);
    std::map<Key, std::shared_ptr<StaticBatch>> made;
    for (MeshRenderer* r : renderers) {
        if (r->staticBatch_.lock()) continue;  // already in a batch
        const std::shared_ptr<const Mesh> mesh = meshes::find(r->mesh);
        if (!mesh || mesh->indices.empty()) continue;
        const std::shared_ptr<Material> material = r->sharedMaterial();
        const Key key{material.get(), material ? std::string() : mesh->texture};
        auto& batch = made[key];
        if (!batch) {
            batch = std::make_shared<StaticBatch>();
            batch->root = root.ref();
            batch->rootPath = root.path();
            batch->material = material;
            batch->mesh = std::make_shared<Mesh>();
            batch->mesh->name = "static batch " + std::to_string(batches().size() + made.size());
            batch->mesh->texture = key.texture;
        }
        Mesh& out = *batch->mesh;
        const SceneObject& o = r->object();
        const Mat4 model = o.transform.localToWorld();
        // The inverse transpose keeps normals perpendicular to their surface when the scale
        // differs between axes.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
        const Color tint = material ? Color(1.f) : mesh->color;
        // The scale along local z sets the repeats: a scale of 12 with vRepeatMetres 3 gives 4, so
        // v from 0 to 1 becomes 0 to 4.
        const float vScale = mesh->vRepeatMetres > 0.f ? glm::length(Vec3(model[2])) / mesh->vRepeatMetres : 1.f;
        // Taken before this mesh's vertices go in: with 24 already there, its index 5 becomes 29.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        const std::size_t n = mesh->positions.size();
        for (std::size_t i = 0; i < n; ++i) {
            out.positions.push_back(Vec3(model * Vec4(mesh->positions[i], 1.f)));
            const Vec3 nrm = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0.f, 1.f, 0.f);
            const Vec3 wn = normalMatrix * nrm;
            out.normals.push_back(glm::length(wn) > 0.f ? glm::normalize(wn) : Vec3(0.f, 1.f, 0.f));
            Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0.f);
            uv.y *= vScale;
            out.uvs.push_back(uv);
            out.colors.push_back((i < mesh->colors.size() ? mesh->colors[i] : Color(1.f)) * tint);
        }
        // A mirrored object (negative scale) turns its triangles over.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.f;
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            out.indices.push_back(base + mesh->indices[t]);
            out.indices.push_back(base + mesh->indices[mirrored ? t + 2 : t + 1]);
            out.indices.push_back(base + mesh->indices[mirrored ? t + 1 : t + 2]);
        }
        batch->renderers += 1;
        r->staticBatch_ = batch;
    }
    for (auto& [key, batch] : made) {
        batch->mesh->changed();
        batches().push_back(batch);
    }
    return static_cast<int>(made.size());
}

void clearBatches() { batches().clear(); }

}  // namespace detail

std::vector<std::shared_ptr<const StaticBatch>> staticBatches() {
    prune();
    return {batches().begin(), batches().end()};
}

std::shared_ptr<const StaticBatch> batchOf(const MeshRenderer& r) {
    auto b = r.staticBatch_.lock();
    // The link can outlive the root until the next prune, or longer while a caller holds the
    // batch.
    if (b && !b->root) return nullptr;
    return b;
}

int meshDrawCalls() {
    int calls = 0;
    for (const MeshRenderer* r : engine().findObjectsOfType<MeshRenderer>()) {
        if (r->isActiveAndEnabled() && !batchOf(*r)) ++calls;
    }
    for (const auto& b : staticBatches()) {
        if (b->root && b->root->activeInHierarchy()) ++calls;
    }
    return calls;
}

}  // namespace eng::render
