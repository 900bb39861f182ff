#pragma once

#include "platform/media/material.h"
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

}  // namespace eng
