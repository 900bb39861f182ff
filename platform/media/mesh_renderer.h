#pragma once

#include "platform/media/renderer.h"
#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct StaticBatch;
class SceneObject;
class MeshRenderer;
namespace render {
std::shared_ptr<const StaticBatch> batchOf(const MeshRenderer& r);
namespace detail {
int mergeStatic(SceneObject& root);
}
}  // namespace render

// A renderer of a mesh.
class MeshRenderer : public Renderer {
    ENG_COMPONENT(MeshRenderer)
public:
    std::string mesh;  // the mesh's content name
    bool castShadows = true;
    bool receiveShadows = true;

    static void bind(ClassBuilder<MeshRenderer>& b);

private:
    friend int render::detail::mergeStatic(SceneObject& root);
    friend std::shared_ptr<const StaticBatch> render::batchOf(const MeshRenderer& r);
    std::weak_ptr<StaticBatch> staticBatch_;  // set when static batching merged this renderer
};

}  // namespace eng
