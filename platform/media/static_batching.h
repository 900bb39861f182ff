// Static batching: the static meshes under a root are merged, one batch per
// material, into shared world-space meshes, so that the renderer draws each
// batch with one call instead of one call per object. A merged renderer keeps
// its component (scene code may still read it) and points at its batch.
#pragma once

#include "platform/core/handle.h"
#include "platform/media/material.h"
#include "platform/media/mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class SceneObject;
class MeshRenderer;

// The merged static meshes of one material under one root.
struct StaticBatch {
    ObjRef root;                          // while it is gone or inactive the batch is not drawn
    std::string rootPath;
    std::shared_ptr<Material> material;   // empty: the meshes' own colour (baked into the vertices) and texture
    std::shared_ptr<Mesh> mesh;           // world space
    int renderers = 0;                    // how many renderers were merged into it
};

namespace render {

// The live batches (those whose root still exists), oldest first.
std::vector<std::shared_ptr<const StaticBatch>> staticBatches();
// The batch a renderer was merged into; nullptr when it is drawn on its own.
std::shared_ptr<const StaticBatch> batchOf(const MeshRenderer& r);
// The draw calls of the loaded scene's meshes: renderers drawn on their own plus the batches whose root is
// active (what a frame with every mesh in view costs).
int meshDrawCalls();

namespace detail {
// Merges the static meshes under `root`; run by combineStatic.
int mergeStatic(SceneObject& root);
void clearBatches();
}  // namespace detail

}  // namespace render
}  // namespace eng
