// Tweens: values, transforms and UI properties animated over time, with
// easing, a start delay, scaled or real time, loops, callbacks and
// cancellation; and TweenAnimation, a tween set up in the scene on an object.
//
//   eng::tween::scale(*button, eng::Vec3(1.1f, 1.1f, 0.f), 0.3f)
//       .ease(eng::Ease::OutQuad)
//       .loops(-1, eng::LoopType::PingPong);
//
// Every tween has a target: a scene object, or a component (on an object).
// When the target is destroyed the tween ends quietly, without its completion
// callback, so that nothing calls into a scene that is gone. Tweens advance at
// the start of each frame; one made during a frame first moves in the next.
// Start values are read when a tween starts, after its delay.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <cstdint>
#include <functional>

namespace eng {

class RectTransform;
class CanvasGroup;

// Easing curves: how a tween's progress follows its time.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
ENG_ENUM_NAMES(Ease, {Ease::Linear, "linear"}, {Ease::InSine, "inSine"}, {Ease::OutSine, "outSine"},
               {Ease::InOutSine, "inOutSine"}, {Ease::InQuad, "inQuad"}, {Ease::OutQuad, "outQuad"},
               {Ease::InOutQuad, "inOutQuad"}, {Ease::InCubic, "inCubic"}, {Ease::OutCubic, "outCubic"},
               {Ease::InOutCubic, "inOutCubic"}, {Ease::InQuart, "inQuart"}, {Ease::OutQuart, "outQuart"},
               {Ease::InOutQuart, "inOutQuart"}, {Ease::InQuint, "inQuint"}, {Ease::OutQuint, "outQuint"},
               {Ease::InOutQuint, "inOutQuint"}, {Ease::InExpo, "inExpo"}, {Ease::OutExpo, "outExpo"},
               {Ease::InOutExpo, "inOutExpo"}, {Ease::InCirc, "inCirc"}, {Ease::OutCirc, "outCirc"},
               {Ease::InOutCirc, "inOutCirc"}, {Ease::InBack, "inBack"}, {Ease::OutBack, "outBack"},
               {Ease::InOutBack, "inOutBack"}, {Ease::InElastic, "inElastic"}, {Ease::OutElastic, "outElastic"},
               {Ease::InOutElastic, "inOutElastic"}, {Ease::InBounce, "inBounce"}, {Ease::OutBounce, "outBounce"},
               {Ease::InOutBounce, "inOutBounce"})

// The easing a tween has unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve of an easing kind at `t` in 0..1: 0 at 0 and 1 at 1 (Back and
// Elastic overshoot in between).
float easeValue(Ease ease, float t);

// How a looping tween repeats: from its start each time, or back and forth.
enum class LoopType { Restart, PingPong };
ENG_ENUM_NAMES(LoopType, {LoopType::Restart, "restart"}, {LoopType::PingPong, "pingPong"})

// A started tween. Copies name the same tween. Once it has ended (completed,
// killed, or its target gone) every call does nothing and active() is false.
// The settings take effect when the tween starts, so set them right after
// making it.
class TweenHandle {
public:
    TweenHandle() = default;

    bool active() const;
    // Running and not paused (its delay counts as running).
    bool isPlaying() const;

    TweenHandle& ease(Ease e);
    // Seconds before it starts.
    TweenHandle& delay(float seconds);
    // Runs on real time, so a time scale of 0 does not stop it.
    TweenHandle& unscaledTime(bool on = true);
    // Cycles in all (-1: without end); ping-pong plays every second cycle backwards.
    TweenHandle& loops(int count, LoopType type = LoopType::Restart);
    // Called once, when the delay is over and the start values are read.
    TweenHandle& onStart(std::function<void()> f);
    // Called once, after the last cycle (never for endless loops, killed tweens or lost targets).
    TweenHandle& onComplete(std::function<void()> f);

    void pause();
    void play();
    // Ends it; with `complete` it is first put at its end and its completion callback runs.
    void kill(bool complete = false);

    std::uint64_t id() const { return id_; }

private:
    friend struct TweenAccess;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

namespace tween {

// A float from `from` to `to`, handed to `onValue` every frame; it lives as long as `owner`.
TweenHandle value(Component& owner, float from, float to, float duration, std::function<void(float)> onValue);
// A float from what `get` reads when the tween starts, to `to`, written through `set`.
TweenHandle to(Component& owner, std::function<float()> get, std::function<void(float)> set, float to,
               float duration);
// The world position to `to`.
TweenHandle move(SceneObject& target, Vec3 to, float duration);
// The position relative to the parent to `to`.
TweenHandle moveLocal(SceneObject& target, Vec3 to, float duration);
// The world rotation to Euler angles in degrees, the shortest way round.
TweenHandle rotate(SceneObject& target, Vec3 degrees, float duration);
// The rotation relative to the parent to Euler angles in degrees, the shortest way round.
TweenHandle rotateLocal(SceneObject& target, Vec3 degrees, float duration);
// The scale relative to the parent to `to`.
TweenHandle scale(SceneObject& target, Vec3 to, float duration);
// The world position to `to` in `jumps` hops that rise `power` metres above
// the straight line; the easing moves it along the line, the hops keep their shape.
TweenHandle jump(SceneObject& target, Vec3 to, float power, int jumps, float duration);
// The scale swings out by `punch` and back to where it was. `vibrato` is the
// number of extra swings (0: out and back once); `elasticity` 0..1 is how far
// each swing back goes past the start (0: never). Always linear in time.
TweenHandle punchScale(SceneObject& target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
// The same swing on the position relative to the parent.
TweenHandle punchPosition(SceneObject& target, Vec3 punch, float duration, int vibrato = 10,
                          float elasticity = 1.f);
// The same swing on the rotation relative to the parent, in Euler degrees.
TweenHandle punchRotation(SceneObject& target, Vec3 punchDegrees, float duration, int vibrato = 10,
                          float elasticity = 1.f);
// A UI rectangle's anchored position (pixels) to `to`.
TweenHandle anchorPos(RectTransform& target, Vec2 to, float duration);
// A canvas group's alpha to `to`.
TweenHandle fade(CanvasGroup& target, float to, float duration);

// Ends every tween on the object, those on its components included; returns how many.
int kill(const SceneObject& target, bool complete = false);
// Ends every tween on the component; returns how many.
int kill(const Component& target, bool complete = false);
// Ends every running tween; returns how many.
int killAll(bool complete = false);
// Whether a tween runs on the object or one of its components.
bool isTweening(const SceneObject& target);
// Tweens running now.
int runningCount();
// Drops every tween without callbacks (tests use it between cases).
void reset();

}  // namespace tween

// What a TweenAnimation animates.
enum class TweenKind {
    Move, LocalMove, Rotate, LocalRotate, Scale, Jump, PunchPosition, PunchRotation, PunchScale, AnchorPos, Fade,
};
ENG_ENUM_NAMES(TweenKind, {TweenKind::Move, "move"}, {TweenKind::LocalMove, "localMove"},
               {TweenKind::Rotate, "rotate"}, {TweenKind::LocalRotate, "localRotate"}, {TweenKind::Scale, "scale"},
               {TweenKind::Jump, "jump"}, {TweenKind::PunchPosition, "punchPosition"},
               {TweenKind::PunchRotation, "punchRotation"}, {TweenKind::PunchScale, "punchScale"},
               {TweenKind::AnchorPos, "anchorPos"}, {TweenKind::Fade, "fade"})

// A tween set up in the scene on its own object ("the animation attached to"
// an object), played on start or on request.
class TweenAnimation : public Component {
    ENG_COMPONENT(TweenAnimation)
public:
    TweenKind animationType = TweenKind::Move;
    // Target value: a position, Euler degrees, a scale, a punch, an anchored
    // position (x, y) or an alpha (x).
    Vec3 endValue{0.f};
    // endValue is added to the value at the start (moves, rotations, scales).
    bool relative = false;
    float duration = 1.f;  // seconds
    float delay = 0.f;     // seconds
    Ease easeType = kDefaultEase;
    int loops = 1;  // cycles in all, -1 without end
    LoopType loopType = LoopType::Restart;
    bool ignoreTimeScale = false;
    bool autoPlay = false;  // plays before the first frame
    int vibrato = 10;       // punches
    float elasticity = 1.f; // punches
    float jumpPower = 1.f;  // metres
    int numJumps = 1;
    // Runs when a play completes.
    SceneEvent<> onComplete;

    // Starts the tween from the object's current state; resumes it when
    // paused; does nothing while it runs.
    void play();
    // Ends a running tween where it is and starts again from the current state.
    void restart();
    void pause();
    // Ends the running tween where it is.
    void kill();
    bool isPlaying() const;
    // Plays since start.
    int playCount() const { return plays_; }

    // Plays every TweenAnimation on the object; a warning when it has none. Returns how many.
    static int playAll(SceneObject& o);

    void start() override;
    void onDestroy() override;

    static void bind(ClassBuilder<TweenAnimation>& b);

private:
    TweenHandle make();
    TweenHandle tween_;
    int plays_ = 0;
};

}  // namespace eng
