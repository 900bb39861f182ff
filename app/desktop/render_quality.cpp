#include "app/desktop/render_quality.h"

#include <algorithm>
#include <iterator>

namespace desktop {

RenderQuality renderQuality(int level) {
    static constexpr RenderQuality kLevels[] = {
        {false, 0.4f, 2.f / 3.f},  // Very Low
        {false, 0.6f, 0.75f},      // Low (a stored low comes back here at a menu start)
        {true, 0.8f, 1.f},         // Medium
        {true, 1.f, 1.f},          // High
        {true, 1.f, 1.f},          // Very High
        {true, 1.f, 1.f},          // Ultra
    };
    constexpr int last = static_cast<int>(std::size(kLevels)) - 1;
    return kLevels[std::clamp(level, 0, last)];
}

}  // namespace desktop
