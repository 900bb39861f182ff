/*
 * Moves scene objects and component values over time, from eased shapes to callbacks. The
 * functions in `tween` add a TweenRecord to the one TweenService and hand back a handle that holds
 * just the record's id. Once per frame the service steps the list: it waits out the delay, reads
 * the start values, then calls the record's `apply` with eased and raw progress until the last
 * cycle is done. Ended records are first marked dead and removed later by a sweep, because user
 * callbacks may start or end tweens in the middle of a step. TweenAnimation builds such a tween
 * from its fields and controls it through its handle.
 */
#include "platform/ui/tween.h"

#include "platform/core/callback.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace eng {

ENG_REGISTER(TweenAnimation)

// ---- easing ----

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float bounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

// Clamps the progress but not the result, so the Back and Elastic curves can leave 0..1: InBack at
// 0.5 gives about -0.088. Whatever consumes the value must cope with that.
float easeValue(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float back = 1.70158f;
    constexpr float backInOut = back * 1.525f;
    constexpr float elastic = 2.f * kPi / 3.f;
    constexpr float elasticInOut = 2.f * kPi / 4.5f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine: return std::sin(t * kPi / 2.f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
        // The InOut shapes join two mirrored halves at 0.5. Here t = 0.25 gives 0.125 and t = 0.75
        // gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.f - std::pow(1.f - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8.f * std::pow(t, 4.f) : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
        case Ease::InQuint: return std::pow(t, 5.f);
        case Ease::OutQuint: return 1.f - std::pow(1.f - t, 5.f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.f * std::pow(t, 5.f) : 1.f - std::pow(-2.f * t + 2.f, 5.f) / 2.f;
        // The power is 2^-10, about 0.001, at t = 0, so the end is returned by hand to keep the
        // curve starting at exactly 0. OutExpo does the same at 1.
        case Ease::InExpo: return t <= 0.f ? 0.f : std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo: return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f || t >= 1.f) return t;
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - std::pow(-2.f * t + 2.f, 2.f)) + 1.f) / 2.f;
        case Ease::InBack: return (back + 1.f) * t * t * t - back * t * t;
        case Ease::OutBack: return 1.f + (back + 1.f) * std::pow(t - 1.f, 3.f) + back * std::pow(t - 1.f, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.f * t, 2.f) * ((backInOut + 1.f) * 2.f * t - backInOut)) / 2.f
                            : (std::pow(2.f * t - 2.f, 2.f) * ((backInOut + 1.f) * (t * 2.f - 2.f) + backInOut) + 2.f) /
                                  2.f;
        case Ease::InElastic:
            // Both ends are returned directly, as the decaying sine does not land on exactly 0 and
            // 1 there.
            if (t <= 0.f || t >= 1.f) return t;
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * elastic);
        case Ease::OutElastic:
            if (t <= 0.f || t >= 1.f) return t;
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * elastic) + 1.f;
        case Ease::InOutElastic:
            if (t <= 0.f || t >= 1.f) return t;
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * elasticInOut)) / 2.f
                            : std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * elasticInOut) / 2.f + 1.f;
        // The bounce-in is the bounce-out run backwards and flipped; InOutBounce squeezes one of
        // each into half the time and half the height.
        case Ease::InBounce: return 1.f - bounceOut(1.f - t);
        case Ease::OutBounce: return bounceOut(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - bounceOut(1.f - 2.f * t)) / 2.f : (1.f + bounceOut(2.f * t - 1.f)) / 2.f;
    }
    // Reached just for a value outside the enumerators, which then behaves as linear.
    return t;
}

// ---- the running tweens ----

namespace {

// One tween's settings, target and progress. The service owns it; other code should keep the id,
// not a pointer, since a sweep frees the record once it is dead.
struct TweenRecord {
    std::uint64_t id = 0;
    ObjRef object;             // the target, or the object of the target component
    Ref<Component> component;  // set when the target is a component
    // Tells a component that has gone from one that was never given, as `component` is empty in
    // both cases.
    bool onComponent = false;

    float duration = 0.f;
    float delay = 0.f;
    Ease ease = kDefaultEase;
    bool unscaled = false;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> startCallback;
    std::function<void()> completeCallback;

    // Reads the start values; then `apply` puts the target at eased progress `e`
    // (raw progress `p`, for the shapes that keep their own timing).
    std::function<void()> begin;
    std::function<void(float e, float p)> apply;

    bool started = false;
    bool paused = false;
    // Ended, but perhaps still in the list; `find` already treats it as gone.
    bool dead = false;
    double waited = 0.0;   // seconds of delay so far
    double elapsed = 0.0;  // seconds since the delay ended

    // Must hold before `begin` or `apply` runs, because the closures of the transform, anchor and
    // fade tweens dereference their target without a check.
    bool targetAlive() const { return object && (!onComponent || component); }
    bool endless() const { return loops < 0; }
};

// Owns the running tweens and steps them at the start of the frame. Removal goes through `sweep`,
// so a record reached during a step stays in memory until that step is over.
class TweenService : public EngineService {
public:
    static TweenService& get() {
        // Never destroyed: the engine keeps the pointer until exit.
        static TweenService* s = [] {
            // Registration sits in the static's initializer, so the service joins the engine on
            // first use and just once.
            auto* p = new TweenService();
            engine().addService(p, ServiceOrder::Animation);
            return p;
        }();
        return *s;
    }

    // Held by pointer so that a record keeps its address when a callback adds tweens and the
    // vector reallocates.
    std::vector<std::unique_ptr<TweenRecord>> tweens;
    // Starts at 1 because `find` takes id 0 as no tween. Ids are not reused, not even after
    // `reset`, so an old handle cannot reach a newer tween.
    std::uint64_t nextId = 1;
    bool stepping = false;

    TweenRecord* find(std::uint64_t id) {
        if (id == 0) return nullptr;
        for (auto& t : tweens) {
            if (t->id == id) return t->dead ? nullptr : t.get();
        }
        return nullptr;
    }

    // The returned reference is for filling in the record straight away. A negative or non-finite
    // duration becomes 0, which makes a tween with finite loops jump to its end on the first
    // advance after its delay.
    TweenRecord& add(SceneObject& object, Component* component, float duration) {
        auto r = std::make_unique<TweenRecord>();
        r->id = nextId++;
        r->object = ObjRef(&object);
        if (component) {
            r->component = Ref<Component>(component);
            r->onComponent = true;
        }
        r->duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
        tweens.push_back(std::move(r));
        return *tweens.back();
    }

    void beginFrame() override { step(engine().deltaTime(), engine().unscaledDeltaTime()); }
    // Tweens of the scene that went away are gone with it.
    void sceneLoaded() override {
        for (auto& t : tweens) {
            if (!t->targetAlive()) t->dead = true;
        }
        sweep();
    }

    void step(float scaledDt, float realDt) {
        stepping = true;
        // Tweens made by callbacks during this walk start moving next frame.
        const size_t n = tweens.size();
        for (size_t i = 0; i < n; ++i) {
            // Looked up by index each time, since a callback in an earlier pass may have grown and
            // moved the vector's storage.
            TweenRecord* t = tweens[i].get();
            if (t->dead || t->paused) continue;
            if (!t->targetAlive()) {
                t->dead = true;
                continue;
            }
            advance(*t, t->unscaled ? realDt : scaledDt);
        }
        stepping = false;
        sweep();
    }

    // Moves one tween on by dt seconds. Time left over from the delay counts as play time: with a
    // delay of 0.5, 0.4 already waited and a dt of 0.2, the tween starts with 0.1 elapsed.
    void advance(TweenRecord& t, double dt) {
        if (!t.started) {
            t.waited += dt;
            if (t.waited < t.delay) return;
            dt = t.waited - t.delay;
            startNow(t);
            // Start code can kill the tween or destroy its target, so both are checked again
            // before anything is applied.
            if (t.dead || !t.targetAlive()) return;
        }
        t.elapsed += dt;
        const double total = t.endless() ? -1.0 : static_cast<double>(t.duration) * t.loops;
        // Tested before the cycle is worked out; otherwise the exact end would count as the start
        // of a further cycle and snap a Restart tween back. Three loops of 0.5 seconds end at 1.5,
        // and the small margin absorbs rounding in the summed frame times.
        if (!t.endless() && t.elapsed + 1e-9 >= total) {
            finish(t);
            return;
        }
        if (t.duration <= 0.f) return;  // an endless tween of no length stands at its start
        const double cycles = t.elapsed / t.duration;
        const long cycle = static_cast<long>(std::floor(cycles));
        const float within = static_cast<float>(cycles - static_cast<double>(cycle));
        // Odd cycles of a ping-pong run backwards. With a duration of 2 and 2.5 elapsed, cycles is
        // 1.25, so cycle is 1, within is 0.25 and p is 0.75. The ease is taken of the reversed p,
        // so the way back retraces the curve of the way out.
        const bool backwards = t.loopType == LoopType::PingPong && cycle % 2 == 1;
        const float p = backwards ? 1.f - within : within;
        t.apply(easeValue(t.ease, p), p);
    }

    // `started` is set first so that a start callback that completes the tween does not make
    // `kill` run `begin` a second time. The start values are read before the callback, so changes
    // it makes to the target do not become the start.
    void startNow(TweenRecord& t) {
        t.started = true;
        if (t.begin) t.begin();
        if (t.startCallback) {
            auto f = t.startCallback;  // the callback may end the tween, and with it the function
            f();
        }
    }

    // The progress at which the tween ends: ping-pong with an even number of cycles ends where it began.
    static float endProgress(const TweenRecord& t) {
        // Two loops end at 0 and three at 1. An endless ping-pong that is completed by hand ends
        // at 1.
        if (t.loopType == LoopType::PingPong && !t.endless() && t.loops % 2 == 0) return 0.f;
        return 1.f;
    }

    // Puts the target at its end point without going through the ease. The record is marked dead
    // before the completion callback, so inside it the tween's own handle is already inactive.
    void finish(TweenRecord& t) {
        const float p = endProgress(t);
        t.apply(p, p);
        t.dead = true;
        if (t.completeCallback && t.targetAlive()) {
            auto f = std::move(t.completeCallback);
            f();
        }
    }

    // With `complete` the target jumps to its end and the completion callback runs; without it the
    // target stays where it is and no callback runs.
    void kill(TweenRecord& t, bool complete) {
        if (t.dead) return;
        if (complete && t.targetAlive()) {
            // A tween still in its delay has not read its start values, which `apply` needs. They
            // are read here, but the start callback is not called.
            if (!t.started) {
                t.started = true;
                if (t.begin) t.begin();
            }
            finish(t);
        }
        t.dead = true;
    }

    // Does nothing during a step, where erasing would shift the indices of the walk and free the
    // record being advanced; `step` sweeps once it is done.
    void sweep() {
        if (stepping) return;
        std::erase_if(tweens, [](const std::unique_ptr<TweenRecord>& t) { return t->dead; });
    }

    template <class Pred>
    int killWhere(Pred pred, bool complete) {
        // Completion callbacks may start or end tweens, so pick first, then end.
        std::vector<std::uint64_t> ids;
        // Ids are gathered, not pointers: if one completion callback ends another picked tween,
        // `find` returns null for it and it is not counted again.
        for (auto& t : tweens) {
            if (!t->dead && pred(*t)) ids.push_back(t->id);
        }
        int n = 0;
        for (std::uint64_t id : ids) {
            if (TweenRecord* t = find(id)) {
                kill(*t, complete);
                ++n;
            }
        }
        sweep();
        return n;
    }
};

TweenRecord* recordOf(std::uint64_t id) { return TweenService::get().find(id); }

// Does not clamp e, so an overshooting ease passes the target: from 0 to 10 at e = 1.1 gives 11.
Vec3 mix3(Vec3 a, Vec3 b, float e) { return a + (b - a) * e; }

// The swing of a punch at raw progress p: vibrato + 1 half-waves whose size
// falls off step by step; the swings back are scaled by the elasticity.
float punchShape(float p, int vibrato, float elasticity) {
    // For vibrato 3, elasticity 0.5 and p = 0.375 there are 4 lobes, x is 1.5 and k is 1: a
    // backward swing at its peak, of size 0.75, giving -0.5 * 0.75 * 1 = -0.375.
    const int lobes = std::max(0, vibrato) + 1;
    // Exactly 0 at both ends, so a punch leaves the target at the value it started from.
    if (p <= 0.f || p >= 1.f) return 0.f;
    const float x = p * static_cast<float>(lobes);
    // Rounding can bring x up to `lobes` when p is just under 1; the limit keeps k on the last
    // lobe, whose size is still above 0.
    const int k = std::min(lobes - 1, static_cast<int>(std::floor(x)));
    const float within = x - static_cast<float>(k);
    const float size = 1.f - static_cast<float>(k) / static_cast<float>(lobes);
    const float sign = k % 2 == 0 ? 1.f : -std::clamp(elasticity, 0.f, 1.f);
    return sign * size * std::sin(kPi * within);
}

}  // namespace

struct TweenAccess {
    static TweenHandle handle(std::uint64_t id) { return TweenHandle(id); }
};

namespace {

TweenHandle made(TweenRecord& r) { return TweenAccess::handle(r.id); }

}  // namespace

// ---- handle ----

bool TweenHandle::active() const { return recordOf(id_) != nullptr; }

// Also true while the tween waits out its delay; just pausing or ending makes it false.
bool TweenHandle::isPlaying() const {
    const TweenRecord* r = recordOf(id_);
    return r && !r->paused;
}

// Like the other setters, it does nothing once the tween has ended but still returns the handle,
// so a chain of calls keeps working. Changing the ease midway takes effect at the next advance and
// may make the target jump.
TweenHandle& TweenHandle::ease(Ease e) {
    if (TweenRecord* r = recordOf(id_)) r->ease = e;
    return *this;
}

TweenHandle& TweenHandle::delay(float seconds) {
    // Read only until the tween starts, so a later change has no effect.
    if (TweenRecord* r = recordOf(id_)) r->delay = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    return *this;
}

TweenHandle& TweenHandle::unscaledTime(bool on) {
    if (TweenRecord* r = recordOf(id_)) r->unscaled = on;
    return *this;
}

TweenHandle& TweenHandle::loops(int count, LoopType type) {
    if (TweenRecord* r = recordOf(id_)) {
        // Any negative count means endless, and 0 is raised to 1.
        r->loops = count < 0 ? -1 : std::max(1, count);
        r->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::onStart(std::function<void()> f) {
    if (TweenRecord* r = recordOf(id_)) r->startCallback = std::move(f);
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> f) {
    if (TweenRecord* r = recordOf(id_)) r->completeCallback = std::move(f);
    return *this;
}

void TweenHandle::pause() {
    if (TweenRecord* r = recordOf(id_)) r->paused = true;
}

void TweenHandle::play() {
    if (TweenRecord* r = recordOf(id_)) r->paused = false;
}

void TweenHandle::kill(bool complete) {
    TweenService& s = TweenService::get();
    if (TweenRecord* r = s.find(id_)) {
        s.kill(*r, complete);
        s.sweep();
    }
}

// ---- making tweens ----

namespace tween {

// Tied to `owner`: it ends without a completion call when that component goes away. Both ends are
// fixed here, so the record needs no `begin`.
TweenHandle value(Component& owner, float from, float to, float duration, std::function<void(float)> onValue) {
    TweenRecord& r = TweenService::get().add(owner.object(), &owner, duration);
    r.apply = [from, to, onValue = std::move(onValue)](float e, float) {
        if (onValue) onValue(from + (to - from) * e);
    };
    return made(r);
}

TweenHandle to(Component& owner, std::function<float()> get, std::function<void(float)> set, float to,
               float duration) {
    TweenRecord& r = TweenService::get().add(owner.object(), &owner, duration);
    // Shared because `begin` fills it and `apply` reads it, in two separate closures. `get` is
    // called when the delay ends, not now.
    auto from = std::make_shared<float>(0.f);
    r.begin = [from, get = std::move(get)] { *from = get ? get() : 0.f; };
    r.apply = [from, to, set = std::move(set)](float e, float) {
        if (set) set(*from + (to - *from) * e);
    };
    return made(r);
}

namespace {

// A tween of one transform property: `read` gives the start, `write` the eased value.
template <class V, class Read, class Mix, class Write>
TweenHandle transformTween(SceneObject& target, float duration, Read read, Mix mix, Write write) {
    // Common path of the transform tweens. No component is recorded, so the tween lives as long as
    // the object, and the start value is read when the delay ends.
    TweenRecord& r = TweenService::get().add(target, nullptr, duration);
    auto from = std::make_shared<V>();
    const ObjRef ref(&target);
    r.begin = [from, ref, read] { *from = read(*ref); };
    r.apply = [from, ref, mix, write](float e, float p) { write(*ref, mix(*from, e, p)); };
    return made(r);
}

}  // namespace

TweenHandle move(SceneObject& target, Vec3 to, float duration) {
    return transformTween<Vec3>(
        target, duration, [](SceneObject& o) { return o.transform.position(); },
        [to](Vec3 from, float e, float) { return mix3(from, to, e); },
        [](SceneObject& o, Vec3 v) { o.transform.setPosition(v); });
}

TweenHandle moveLocal(SceneObject& target, Vec3 to, float duration) {
    return transformTween<Vec3>(
        target, duration, [](SceneObject& o) { return o.transform.localPosition(); },
        [to](Vec3 from, float e, float) { return mix3(from, to, e); },
        [](SceneObject& o, Vec3 v) { o.transform.setLocalPosition(v); });
}

// The end is turned into a quaternion now, and slerp takes the shorter arc: from no rotation, 270
// degrees about an axis turns 90 the other way and 360 does not turn at all.
TweenHandle rotate(SceneObject& target, Vec3 degrees, float duration) {
    const Quat end = fromEuler(degrees);
    return transformTween<Quat>(
        target, duration, [](SceneObject& o) { return o.transform.rotation(); },
        [end](Quat from, float e, float) { return glm::normalize(glm::slerp(from, end, e)); },
        [](SceneObject& o, Quat q) { o.transform.setRotation(q); });
}

TweenHandle rotateLocal(SceneObject& target, Vec3 degrees, float duration) {
    const Quat end = fromEuler(degrees);
    return transformTween<Quat>(
        target, duration, [](SceneObject& o) { return o.transform.localRotation(); },
        [end](Quat from, float e, float) { return glm::normalize(glm::slerp(from, end, e)); },
        [](SceneObject& o, Quat q) { o.transform.setLocalRotation(q); });
}

TweenHandle scale(SceneObject& target, Vec3 to, float duration) {
    return transformTween<Vec3>(
        target, duration, [](SceneObject& o) { return o.transform.localScale(); },
        [to](Vec3 from, float e, float) { return mix3(from, to, e); },
        [](SceneObject& o, Vec3 v) { o.transform.setLocalScale(v); });
}

TweenHandle jump(SceneObject& target, Vec3 to, float power, int jumps, float duration) {
    const int hops = std::max(1, jumps);
    return transformTween<Vec3>(
        target, duration, [](SceneObject& o) { return o.transform.position(); },
        [to, power, hops](Vec3 from, float e, float p) {
            Vec3 v = mix3(from, to, e);
            // Each hop adds the parabola 4h(1 - h), which peaks at 1 halfway. With power 2 and 2
            // hops, p = 0.25 gives h = 0.5 and adds 2. The hops follow raw progress, so the ease
            // shapes the travel but not their rhythm.
            const float x = p * static_cast<float>(hops);
            const float h = x - std::floor(x);
            if (p > 0.f && p < 1.f) v.y += power * 4.f * h * (1.f - h);
            return v;
        },
        [](SceneObject& o, Vec3 v) { o.transform.setPosition(v); });
}

// The punches ignore the eased value, so setting an ease on them changes nothing.
TweenHandle punchScale(SceneObject& target, Vec3 punch, float duration, int vibrato, float elasticity) {
    return transformTween<Vec3>(
        target, duration, [](SceneObject& o) { return o.transform.localScale(); },
        [=](Vec3 from, float, float p) { return from + punch * punchShape(p, vibrato, elasticity); },
        [](SceneObject& o, Vec3 v) { o.transform.setLocalScale(v); });
}

TweenHandle punchPosition(SceneObject& target, Vec3 punch, float duration, int vibrato, float elasticity) {
    return transformTween<Vec3>(
        target, duration, [](SceneObject& o) { return o.transform.localPosition(); },
        [=](Vec3 from, float, float p) { return from + punch * punchShape(p, vibrato, elasticity); },
        [](SceneObject& o, Vec3 v) { o.transform.setLocalPosition(v); });
}

// The swing is multiplied on the right of the start rotation, so it turns about the object's own
// axes as they stood at the start.
TweenHandle punchRotation(SceneObject& target, Vec3 punchDegrees, float duration, int vibrato, float elasticity) {
    return transformTween<Quat>(
        target, duration, [](SceneObject& o) { return o.transform.localRotation(); },
        [=](Quat from, float, float p) { return from * fromEuler(punchDegrees * punchShape(p, vibrato, elasticity)); },
        [](SceneObject& o, Quat q) { o.transform.setLocalRotation(q); });
}

// Recorded against the component as well as its object, so either `kill` overload reaches it and
// it ends if the RectTransform is removed.
TweenHandle anchorPos(RectTransform& target, Vec2 to, float duration) {
    TweenRecord& r = TweenService::get().add(target.object(), &target, duration);
    auto from = std::make_shared<Vec2>(0.f);
    const Ref<RectTransform> ref(&target);
    r.begin = [from, ref] { *from = ref->anchoredPosition; };
    r.apply = [from, ref, to](float e, float) { ref->anchoredPosition = *from + (to - *from) * e; };
    return made(r);
}

TweenHandle fade(CanvasGroup& target, float to, float duration) {
    TweenRecord& r = TweenService::get().add(target.object(), &target, duration);
    auto from = std::make_shared<float>(0.f);
    const Ref<CanvasGroup> ref(&target);
    r.begin = [from, ref] { *from = ref->alpha(); };
    r.apply = [from, ref, to](float e, float) { ref->setAlpha(*from + (to - *from) * e); };
    return made(r);
}

// Also takes in tweens of the object's components, because their records name the object too. The
// overload below is limited to tweens made on that one component.
int kill(const SceneObject& target, bool complete) {
    const SlotId id = target.id();
    return TweenService::get().killWhere([id](const TweenRecord& t) { return t.object.id() == id; }, complete);
}

int kill(const Component& target, bool complete) {
    const SlotId id = target.id();
    return TweenService::get().killWhere(
        [id](const TweenRecord& t) { return t.onComponent && t.component.id() == id; }, complete);
}

int killAll(bool complete) {
    return TweenService::get().killWhere([](const TweenRecord&) { return true; }, complete);
}

// Paused and delayed tweens count; those whose target has gone do not, even before the next step
// removes them.
bool isTweening(const SceneObject& target) {
    for (const auto& t : TweenService::get().tweens) {
        if (!t->dead && t->targetAlive() && t->object.id() == target.id()) return true;
    }
    return false;
}

int runningCount() {
    int n = 0;
    for (const auto& t : TweenService::get().tweens) {
        if (!t->dead && t->targetAlive()) ++n;
    }
    return n;
}

// Drops the tweens where they stand, with no completion callbacks. Called during a step, it marks
// them dead and the removal waits for the end of that step.
void reset() {
    TweenService& s = TweenService::get();
    for (auto& t : s.tweens) t->dead = true;
    s.sweep();
}

}  // namespace tween

// ---- TweenAnimation ----

void TweenAnimation::bind(ClassBuilder<TweenAnimation>& b) {
    b.field("animationType", &TweenAnimation::animationType)
        .field("endValue", &TweenAnimation::endValue)
        .field("relative", &TweenAnimation::relative)
        .field("duration", &TweenAnimation::duration)
        .field("delay", &TweenAnimation::delay)
        .field("easeType", &TweenAnimation::easeType)
        .field("loops", &TweenAnimation::loops)
        .field("loopType", &TweenAnimation::loopType)
        .field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale)
        .field("autoPlay", &TweenAnimation::autoPlay)
        .field("vibrato", &TweenAnimation::vibrato)
        .field("elasticity", &TweenAnimation::elasticity)
        .field("jumpPower", &TweenAnimation::jumpPower)
        .field("numJumps", &TweenAnimation::numJumps)
        .field("onComplete", &TweenAnimation::onComplete)
        .op("Play", &TweenAnimation::play)
        .op("Restart", &TweenAnimation::restart)
        .op("Pause", &TweenAnimation::pause)
        .op("Kill", &TweenAnimation::kill);
}

void TweenAnimation::start() {
    if (autoPlay) play();
}

// The tween is tied to the object, or to its RectTransform or CanvasGroup, and not to this
// component, so it would play on if this component alone were removed.
void TweenAnimation::onDestroy() { tween_.kill(); }

bool TweenAnimation::isPlaying() const { return tween_.isPlaying(); }

// Resumes a tween that still exists, whether paused or running, and makes a new one otherwise.
// `plays_` counts the tweens made, not the resumes.
void TweenAnimation::play() {
    if (tween_.active()) {
        tween_.play();
        return;
    }
    tween_ = make();
    if (tween_.active()) ++plays_;
}

// The kill makes `play` build a new tween, which starts from where the old one left the object. A
// relative move therefore adds its offset to that place.
void TweenAnimation::restart() {
    tween_.kill();
    play();
}

void TweenAnimation::pause() { tween_.pause(); }

void TweenAnimation::kill() { tween_.kill(); }

// A relative end is worked out now, while the start is read after the delay: at x = 1 with an
// offset of 2 the end stays 3, even if the object moves meanwhile. The punches and Fade take no
// notice of `relative`.
TweenHandle TweenAnimation::make() {
    SceneObject& o = object();
    Transform& tr = o.transform;
    const Vec3 v = endValue;
    TweenHandle h;
    switch (animationType) {
        case TweenKind::Move: h = tween::move(o, relative ? tr.position() + v : v, duration); break;
        case TweenKind::LocalMove: h = tween::moveLocal(o, relative ? tr.localPosition() + v : v, duration); break;
        // The offset is added to the angles, but the turn still takes the shorter arc, so a
        // relative 360 about one axis ends where it began without turning.
        case TweenKind::Rotate: h = tween::rotate(o, relative ? tr.eulerAngles() + v : v, duration); break;
        case TweenKind::LocalRotate:
            h = tween::rotateLocal(o, relative ? tr.localEulerAngles() + v : v, duration);
            break;
        case TweenKind::Scale: h = tween::scale(o, relative ? tr.localScale() + v : v, duration); break;
        case TweenKind::Jump:
            h = tween::jump(o, relative ? tr.position() + v : v, jumpPower, numJumps, duration);
            break;
        case TweenKind::PunchPosition: h = tween::punchPosition(o, v, duration, vibrato, elasticity); break;
        case TweenKind::PunchRotation: h = tween::punchRotation(o, v, duration, vibrato, elasticity); break;
        case TweenKind::PunchScale: h = tween::punchScale(o, v, duration, vibrato, elasticity); break;
        case TweenKind::AnchorPos: {
            auto* rect = o.getComponent<RectTransform>();
            if (!rect) {
                log::warning("TweenAnimation on \"" + o.path() + "\": an anchored-position tween needs a RectTransform");
                // No tween is made, and `play` counts a run only when the handle it gets is
                // active.
                return {};
            }
            const Vec2 to(v.x, v.y);
            h = tween::anchorPos(*rect, relative ? rect->anchoredPosition + to : to, duration);
            break;
        }
        case TweenKind::Fade: {
            auto* group = o.getComponent<CanvasGroup>();
            // A missing CanvasGroup is added on demand and stays on the object after the fade.
            if (!group) group = o.addComponent<CanvasGroup>();
            h = tween::fade(*group, v.x, duration);
            break;
        }
    }
    // Set before the tween has been stepped, so the delay and time source apply from its first
    // frame. A `loops` field of 0 plays once, through the limit in TweenHandle::loops.
    h.ease(easeType).delay(delay).unscaledTime(ignoreTimeScale).loops(loops, loopType).onComplete(
        whileAlive(this, [](TweenAnimation& a) { a.onComplete.invoke(); }));
    return h;
}

// Returns how many components were found, including those already running and those that could not
// make a tween.
int TweenAnimation::playAll(SceneObject& o) {
    const std::vector<TweenAnimation*> all = o.getComponents<TweenAnimation>();
    if (all.empty()) log::warning("\"" + o.path() + "\" has no tween animation to play");
    for (TweenAnimation* a : all) a->play();
    return static_cast<int>(all.size());
}

}  // namespace eng
