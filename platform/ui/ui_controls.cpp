// Sliders and toggles.
#include "platform/core/log.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(Slider)
ENG_REGISTER(Toggle)

// ---- slider ----

float Slider::clampValue(float v) const {
    // Bounds given the wrong way round still bound the value.
    float lo = std::min(min_, max_);
    float hi = std::max(min_, max_);
    // Whole numbers pull the bounds inward: 0.5 to 3.7 becomes 1 to 3. With no whole number
    // between them, as in 0.2 to 0.8, both bounds become 1; hi must not fall below lo, which
    // std::clamp requires.
    if (whole_) {
        lo = std::ceil(lo);
        hi = std::max(lo, std::floor(hi));
        v = std::round(v);
    }
    return std::clamp(v, lo, hi);
}

// Common end of the setters: the value is checked, bounded and stored here, and notify alone
// decides whether a change runs the handlers.
void Slider::apply(float v, bool notify) {
    if (!std::isfinite(v)) {
        log::warning("Slider on \"" + object().path() + "\": value that is not a number refused");
        return;
    }
    const float next = clampValue(v);
    // Compared after clamping: dragging to 12 on a 0 to 10 slider already at 10 runs no handler.
    if (next == value_) return;
    // Stored first, so a handler that reads the slider sees the new value, and one that sets the
    // same value again stops at the test above.
    value_ = next;
    if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { apply(v, true); }
void Slider::setValueWithoutNotify(float v) { apply(v, false); }

void Slider::setMinValue(float v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    apply(value_, true);
}

void Slider::setMaxValue(float v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    // The old value is put through the new bound: 8 becomes 5 when the maximum drops from 10 to 5,
    // and the handlers hear of it.
    apply(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    apply(value_, true);
}

void Slider::setMinQuiet(float v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    apply(value_, false);
}

void Slider::setMaxQuiet(float v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    apply(value_, false);
}

void Slider::setWholeQuiet(bool on) {
    whole_ = on;
    apply(value_, false);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, the value 7.5 gives
    // 0.25.
    if (max_ == min_) return 0.f;
    return (value_ - min_) / (max_ - min_);
}

void Slider::setNormalizedValue(float t) { setValue(min_ + (max_ - min_) * std::clamp(t, 0.f, 1.f)); }

bool Slider::drag(float v) {
    if (!canInteract()) return false;
    setValue(v);
    return true;
}

void Slider::dragOperation(float v) {
    if (!drag(v)) log::warning("Slider on \"" + object().path() + "\" cannot be moved now");
}

void Slider::bind(ClassBuilder<Slider>& b) {
    // Loading a scene sets values quietly: no handler runs before the scene is up.
    b.base<Selectable>()
        .property("minValue", &Slider::minValue, &Slider::setMinQuiet)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxQuiet)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeQuiet)
        .property("value", &Slider::value, &Slider::setValueWithoutNotify)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("SetValue", &Slider::setValue)
        .op("Drag", &Slider::dragOperation);
}

// ---- toggle ----

void Toggle::setIsOn(bool on) {
    // Asking for the present state runs no handler, which also ends loops between handlers.
    if (on == on_) return;
    on_ = on;
    onValueChanged.invoke(on_);
}

bool Toggle::click() {
    if (!canInteract()) return false;
    setIsOn(!on_);
    return true;
}

void Toggle::clickOperation() {
    if (!click()) log::warning("Toggle on \"" + object().path() + "\" cannot be clicked now");
}

void Toggle::bind(ClassBuilder<Toggle>& b) {
    b.base<Selectable>()
        .property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify)
        .field("onValueChanged", &Toggle::onValueChanged)
        .op("SetIsOn", &Toggle::setIsOn)
        .op("Click", &Toggle::clickOperation);
}

}  // namespace eng
