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

}  // namespace eng
