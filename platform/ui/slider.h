#pragma once

#include "platform/ui/selectable.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// A value between a minimum and a maximum, moved by the player.
class Slider : public Selectable {
    ENG_COMPONENT(Slider)
public:
    SceneEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds with whole numbers); notifies when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // The bounds re-clamp the value (notifying when it changed).
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    // 0 at the minimum, 1 at the maximum.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // The player drags it to `v`: false (and no change) unless it can be operated now.
    bool drag(float v);

    static void bind(ClassBuilder<Slider>& b);

private:
    float clampValue(float v) const;
    void apply(float v, bool notify);
    void setMinQuiet(float v);
    void setMaxQuiet(float v);
    void setWholeQuiet(bool on);
    void dragOperation(float v);
    float min_ = 0.f;
    float max_ = 1.f;
    float value_ = 0.f;
    bool whole_ = false;
};

}  // namespace eng
