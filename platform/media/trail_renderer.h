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

}  // namespace eng
