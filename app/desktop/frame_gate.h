// The frame loop's clock: it hands the engine the real time since the last
// frame the game ran, and nothing while the app is in the background (the
// window lost focus or is minimised), so that game time stands still there
// and the first frame back does not make up for the time away.
#pragma once

#include <optional>

namespace desktop {

class FrameGate {
public:
    explicit FrameGate(float firstDelta) : firstDelta_(firstDelta) {}

    // `now` in real seconds. The delta for the engine's frame, or nothing while `background`.
    std::optional<float> next(double now, bool background) {
        if (background) {
            running_ = false;
            return std::nullopt;
        }
        const double since = now - last_;
        last_ = now;
        if (!running_) {
            running_ = true;
            return firstDelta_;
        }
        return static_cast<float>(since > 0.0 ? since : 0.0);
    }

private:
    float firstDelta_;
    double last_ = 0.0;
    bool running_ = false;
};

}  // namespace desktop
