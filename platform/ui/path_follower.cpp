/*
 * Turns a list of points into a path measured by distance, and walks objects along it. The
 * container samples its points into a polyline with running lengths, cached until the points or
 * the curve flag change, and answers queries by distance from that table. The follower keeps one
 * distance and a state: update advances the distance, handles the path's ends, and place turns the
 * distance into a world position and heading. Distances are in the container's local units, and
 * its transform is applied last.
 */
#include "platform/ui/path_follower.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(PathContainer)
ENG_REGISTER(PathFollower)

namespace {

// Samples per leg of a curved path: enough that walking speed stays even.
constexpr int kSamplesPerLeg = 16;

// A Catmull-Rom curve through p1 and p2, with p0 and p3 shaping the ends.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    // At t = 0 this gives p1 and at t = 1 it gives p2, so neighbouring legs meet exactly at the
    // shared point.
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
}

}  // namespace

// ---- container ----

void PathContainer::bind(ClassBuilder<PathContainer>& b) {
    b.field("points", &PathContainer::points).field("curved", &PathContainer::curved);
}

void PathContainer::rebuild() const {
    // Every query comes through here, so edits to the public fields are noticed by comparison with
    // the cached copies. After a rebuild samples_ and lengths_ hold at least one entry, which the
    // calls to back() and front() rely on.
    if (!samples_.empty() && cachedPoints_ == points && cachedCurved_ == curved) return;
    cachedPoints_ = points;
    cachedCurved_ = curved;
    samples_.clear();
    lengths_.clear();
    const size_t n = points.size();
    if (n == 0) {
        samples_.push_back(Vec3(0.f));
    } else if (!curved || n < 3) {
        samples_ = points;
    } else {
        for (size_t i = 0; i + 1 < n; ++i) {
            // The first and last legs have no outer neighbour, so their own end point stands in
            // for it.
            const Vec3 p0 = points[i == 0 ? 0 : i - 1];
            const Vec3 p3 = points[std::min(n - 1, i + 2)];
            // Each leg leaves out its end, which is the next leg's first sample; the last point is
            // added after the loop. Three points give 2 * 16 + 1 = 33 samples.
            for (int s = 0; s < kSamplesPerLeg; ++s) {
                samples_.push_back(catmullRom(p0, points[i], points[i + 1], p3,
                                              static_cast<float>(s) / static_cast<float>(kSamplesPerLeg)));
            }
        }
        samples_.push_back(points.back());
    }
    lengths_.resize(samples_.size());
    float total = 0.f;
    for (size_t i = 0; i < samples_.size(); ++i) {
        if (i > 0) total += glm::length(samples_[i] - samples_[i - 1]);
        lengths_[i] = total;
    }
}

float PathContainer::length() const {
    rebuild();
    return lengths_.back();
}

Vec3 PathContainer::localAt(float distance) const {
    rebuild();
    const float total = lengths_.back();
    // A distance that is not finite counts as the start of the path.
    const float d = std::clamp(std::isfinite(distance) ? distance : 0.f, 0.f, total);
    // Finds the first sample lying beyond d. With lengths 0, 2, 5 and d = 3 that is index 2, so t
    // = (3 - 2) / 3 and the point lies a third of the way along the second leg. At d = 5 nothing
    // lies beyond, and the last sample is returned.
    auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
    if (it == lengths_.end()) return samples_.back();
    const size_t i = static_cast<size_t>(it - lengths_.begin());
    if (i == 0) return samples_.front();
    const float leg = lengths_[i] - lengths_[i - 1];
    const float t = leg > 0.f ? (d - lengths_[i - 1]) / leg : 0.f;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * t;
}

Vec3 PathContainer::worldPoint(int i) const {
    if (i < 0 || i >= pointCount()) return transform().position();
    return transform().transformPoint(points[static_cast<size_t>(i)]);
}

Vec3 PathContainer::pointAt(float distance) const { return transform().transformPoint(localAt(distance)); }

Vec3 PathContainer::directionAt(float distance) const {
    const float total = length();
    if (total <= 0.f) return Vec3(0.f);
    const float step = std::min(0.05f, total / 2.f);
    // The direction is measured between two points 2 * step apart, and near an end that window
    // slides inwards instead of shrinking. On a path of length 10, distance 10 compares the points
    // at 9.9 and 10.
    const float a = std::clamp(distance - step, 0.f, total - 2.f * step);
    const Vec3 d = pointAt(a + 2.f * step) - pointAt(a);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : Vec3(0.f);
}

// ---- follower ----

void PathFollower::bind(ClassBuilder<PathFollower>& b) {
    b.field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("reverse", &PathFollower::reverse)
        .field("loopType", &PathFollower::loopType)
        .field("orientToPath", &PathFollower::orientToPath)
        .field("onPathEnd", &PathFollower::onPathEnd)
        .op("StartMovement", &PathFollower::startMovement)
        .op("Pause", &PathFollower::pause)
        .op("Resume", &PathFollower::resume)
        .op("Stop", &PathFollower::stop);
}

void PathFollower::setPath(Ref<PathContainer> p) {
    path = p;
    // Back to Idle, so that onEnable starts a disabled follower on the new path.
    state_ = State::Idle;
    distance_ = 0.f;
    if (path && isActiveAndEnabled()) startMovement();
}

void PathFollower::onEnable() {
    // Any state but Idle is left alone: a paused, stopped or finished walk does not restart when
    // the object is enabled again.
    if (state_ == State::Idle && path) startMovement();
}

void PathFollower::startMovement() {
    PathContainer* p = path.get();
    if (!p) {
        log::warning("PathFollower on \"" + object().path() + "\": no path to follow");
        return;
    }
    distance_ = reverse ? p->length() : 0.f;
    state_ = State::Moving;
    place();
}

void PathFollower::pause() {
    if (state_ == State::Moving) state_ = State::Paused;
}

void PathFollower::resume() {
    if (state_ == State::Paused) state_ = State::Moving;
}

void PathFollower::stop() {
    if (state_ == State::Moving || state_ == State::Paused) state_ = State::Stopped;
}

void PathFollower::update() {
    PathContainer* p = path.get();
    if (state_ != State::Moving || !p) return;
    const float total = p->length();
    distance_ += (reverse ? -1.f : 1.f) * speed * engine().deltaTime();
    const bool pastEnd = reverse ? distance_ <= 0.f : distance_ >= total;
    if (pastEnd) {
        const float over = reverse ? -distance_ : distance_ - total;
        if (loopType == PathLoop::Loop && total > 0.f) {
            // The overshoot carries over, so no movement is lost at the seam: with length 10,
            // reaching 10.5 continues at 0.5, and in reverse -0.5 continues at 9.5.
            distance_ = reverse ? total - std::fmod(over, total) : std::fmod(over, total);
        } else if (loopType == PathLoop::PingPong && total > 0.f) {
            // Flipped before the distance is worked out, so the overshoot is spent walking back:
            // 10.5 on a length of 10 becomes 9.5. The public field itself changes, and place then
            // faces the new way.
            reverse = !reverse;
            distance_ = reverse ? total - std::fmod(over, total) : std::fmod(over, total);
        } else {
            distance_ = reverse ? 0.f : total;
            // State and position are settled before the event runs, so a binding may call
            // startMovement; the return keeps this update from touching the new walk.
            state_ = State::Finished;
            place();
            onPathEnd.invoke();
            return;
        }
    }
    place();
}

void PathFollower::place() {
    const PathContainer* p = path.get();
    if (!p) return;
    Transform& t = transform();
    const Vec3 at = p->pointAt(distance_);
    t.setPosition(at);
    if (!orientToPath) return;
    const Vec3 dir = p->directionAt(distance_) * (reverse ? -1.f : 1.f);
    // Straight up or down gives no heading to face.
    if (glm::length(dir) > 1e-4f && std::abs(glm::dot(dir, kUp)) < 0.999f) t.lookAt(at + dir);
}

}  // namespace eng
