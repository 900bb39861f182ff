// Spline paths: a path container of points, and followers that walk along one
// at a steady speed (follow, pause, resume, reverse, start again).
#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <vector>

namespace eng {

// A path through points given in its object's own space, so that it moves and
// turns with the object (a path on a bus goes wherever the bus goes).
class PathContainer : public Component {
    ENG_COMPONENT(PathContainer)
public:
    // Points in walking order, relative to the object.
    std::vector<Vec3> points;
    // A smooth curve through the points; false: straight legs between them.
    bool curved = true;

    int pointCount() const { return static_cast<int>(points.size()); }
    // Point i in world space.
    Vec3 worldPoint(int i) const;
    // Length along the path, in the object's own units (metres when it is not scaled).
    float length() const;
    // The world point at a distance from the start, clamped to the path.
    Vec3 pointAt(float distance) const;
    // The world direction of travel at a distance from the start (unit length; zero when the path has no length).
    Vec3 directionAt(float distance) const;

    static void bind(ClassBuilder<PathContainer>& b);

private:
    Vec3 localAt(float distance) const;
    void rebuild() const;
    // Cumulative lengths of the sampled curve; rebuilt when the points change.
    mutable std::vector<Vec3> cachedPoints_;
    mutable bool cachedCurved_ = true;
    mutable std::vector<Vec3> samples_;
    mutable std::vector<float> lengths_;
};

enum class PathLoop { Once, Loop, PingPong };
ENG_ENUM_NAMES(PathLoop, {PathLoop::Once, "once"}, {PathLoop::Loop, "loop"}, {PathLoop::PingPong, "pingPong"})

// Moves its object along a path container on the game clock. The first time
// it is enabled with a path it starts at the path's start (its end when
// reversed); enabling it again later only lets it go on.
class PathFollower : public Component {
    ENG_COMPONENT(PathFollower)
public:
    Ref<PathContainer> path;
    float speed = 1.5f;  // path units (metres) per second
    // Walks from the path's end towards its start.
    bool reverse = false;
    PathLoop loopType = PathLoop::Once;
    // Turns the object to face the way it walks.
    bool orientToPath = true;
    // Runs each time it reaches the end of a walk that does not loop.
    SceneEvent<> onPathEnd;

    // Another path: an enabled follower starts over on it at once, a disabled one when next enabled.
    void setPath(Ref<PathContainer> p);
    // Puts the object at the start of the walk (the path's end when reversed) and walks.
    void startMovement();
    void pause();
    void resume();
    // Stops where it is; only startMovement walks again.
    void stop();

    bool moving() const { return state_ == State::Moving; }
    bool paused() const { return state_ == State::Paused; }
    // Reached the end of a walk that does not loop.
    bool finished() const { return state_ == State::Finished; }
    // Distance from the path's start, in path units.
    float distance() const { return distance_; }

    void onEnable() override;
    void update() override;

    static void bind(ClassBuilder<PathFollower>& b);

private:
    enum class State { Idle, Moving, Paused, Stopped, Finished };
    void place();
    State state_ = State::Idle;
    float distance_ = 0.f;
};

}  // namespace eng
