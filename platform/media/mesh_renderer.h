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

// A renderer of a mesh.
class MeshRenderer : public Renderer {
    ENG_COMPONENT(MeshRenderer)
public:
    std::string mesh;  // the mesh's content name
    bool castShadows = true;
    bool receiveShadows = true;

    static void bind(ClassBuilder<MeshRenderer>& b);
};

}  // namespace eng
