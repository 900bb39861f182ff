// Tweens on the engine's frame loop: easing, clocks, delays, loops, the
// transform and UI kinds, cancellation, lost targets and the scene's tween
// animation component.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

// A component with a value to tween, as a chase bus's speed is.
class TweenTestCar : public Component {
    ENG_COMPONENT(TweenTestCar)
public:
    float speed = 0.f;
    int count = 0;
    void Count() { ++count; }
    // Makes Count callable by name, which the completion binding in the last test's scene uses.
    static void bind(ClassBuilder<TweenTestCar>& b) { b.op("Count", &TweenTestCar::Count); }
};
ENG_REGISTER(TweenTestCar)

constexpr float kStep = 1.f / 60.f;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}
// Whole frames only: 0.15 seconds becomes 9 of them. The tolerances in the tests allow for the
// rounding.
void seconds(float s) { frames(static_cast<int>(std::lround(s / kStep))); }

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        tween::reset();
        log::clearMemory();
    }
    // The tweens go first, so none is left holding an object that the engine reset is about to
    // destroy.
    void TearDown() override {
        tween::reset();
        engine().reset();
    }
    static TweenTestCar* car(float speed) {
        SceneObject* o = engine().createObject("Car");
        auto* c = o->addComponent<TweenTestCar>();
        c->speed = speed;
        return c;
    }
    // The component is passed as the target as well as captured, which ties the tween to it:
    // killing by target finds the tween. The captured pointer is raw, so the tween must not
    // outlive the component.
    static TweenHandle speedTo(TweenTestCar* c, float to, float duration) {
        return tween::to(
            *c, [c] { return c->speed; }, [c](float v) { c->speed = v; }, to, duration);
    }
};

TEST_F(TweenTest, EveryEasingStartsAtZeroAndEndsAtOne) {
    // Relies on the easings being numbered from 0 without gaps and on InOutBounce being the last;
    // one added after it would not be covered.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(easeValue(e, 0.f), 0.f, 1e-5f) << FieldTraits<Ease>::name(e);
        EXPECT_NEAR(easeValue(e, 1.f), 1.f, 1e-5f) << FieldTraits<Ease>::name(e);
    }
    // Expected values at half time: the quadratic ease-in gives 0.5 * 0.5 = 0.25 and its ease-out
    // 1 - 0.25 = 0.75, while the cubic pair gives 0.125 and 0.875. Symmetric easings pass through
    // 0.5.
    const struct {
        Ease ease;
        float half;
    } halves[] = {{Ease::Linear, 0.5f}, {Ease::InQuad, 0.25f}, {Ease::OutQuad, 0.75f}, {Ease::InOutQuad, 0.5f},
                  {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f}, {Ease::InOutSine, 0.5f}};
    for (const auto& h : halves) EXPECT_NEAR(easeValue(h.ease, 0.5f), h.half, 1e-5f) << FieldTraits<Ease>::name(h.ease);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, AValueTweenFollowsTheDefaultEasingOnTheGameClockAndCompletesOnce) {
    TweenTestCar* c = car(20.f);
    int completed = 0;
    speedTo(c, 0.f, 5.f).onComplete([&] { ++completed; });
    seconds(2.5f);
    // The library's default easing: three quarters of the way at half time.
    EXPECT_NEAR(c->speed, 5.f, 0.05f);
    engine().timeScale = 0.f;
    seconds(10.f);
    EXPECT_NEAR(c->speed, 5.f, 0.05f) << "a paused game holds the tween";
    engine().timeScale = 1.f;
    // The time spent paused does not count, so the tween stands at 4.9 of its 5 seconds here and
    // ends within the next 0.2.
    seconds(2.4f);
    EXPECT_EQ(completed, 0);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(c->speed, 0.f);
    EXPECT_EQ(completed, 1);
    seconds(1.f);
    EXPECT_EQ(completed, 1);
    // A completed tween is removed, not kept in a finished state.
    EXPECT_EQ(tween::runningCount(), 0);
}

TEST_F(TweenTest, AnUnscaledTweenRunsWhileTheGameIsPaused) {
    TweenTestCar* scaled = car(0.f);
    TweenTestCar* real = car(0.f);
    speedTo(scaled, 1.f, 1.f).ease(Ease::Linear);
    speedTo(real, 1.f, 1.f).ease(Ease::Linear).unscaledTime();
    // With a time scale of 0 the game clock gets no time, while the unscaled tween still advances
    // by the real frame step.
    engine().timeScale = 0.f;
    seconds(0.5f);
    EXPECT_FLOAT_EQ(scaled->speed, 0.f);
    EXPECT_NEAR(real->speed, 0.5f, 0.02f);
}

TEST_F(TweenTest, TheStartValueIsReadWhenTheDelayIsOver) {
    TweenTestCar* c = car(10.f);
    int started = 0;
    speedTo(c, 0.f, 1.f).ease(Ease::Linear).delay(1.f).onStart([&] { ++started; });
    seconds(0.5f);
    EXPECT_EQ(started, 0);
    EXPECT_FLOAT_EQ(c->speed, 10.f);
    c->speed = 4.f;  // changed during the delay
    // The clock is now at 1.5: one second of delay and half of the tween. Halfway from 4 to 0 is
    // 2; had the start value been read at the call, it would be 5.
    seconds(1.f);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(c->speed, 2.f, 0.05f) << "halfway from the value at the start, not at the call";
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    // One pass lasts 0.3 seconds, and the loop count is a number of passes, so going out and back
    // takes two. An even ping-pong count ends at the start scale of 1, and an odd one ends at 1.1.
    const struct {
        int loops;
        LoopType type;
        std::vector<std::pair<float, float>> samples;  // seconds, scale x
        float endAfter;                                // seconds; < 0: never
        float endScale;
    } cases[] = {
        // The pulse of a menu button: out to 1.1 and back, without end.
        {-1, LoopType::PingPong, {{0.15f, 1.05f}, {0.3f, 1.1f}, {0.45f, 1.05f}, {0.6f, 1.f}, {0.75f, 1.05f}}, -1.f, 0},
        {2, LoopType::PingPong, {{0.15f, 1.05f}, {0.45f, 1.05f}}, 0.6f, 1.f},
        {3, LoopType::PingPong, {{0.75f, 1.05f}}, 0.9f, 1.1f},
        {2, LoopType::Restart, {{0.15f, 1.05f}, {0.45f, 1.05f}}, 0.6f, 1.1f},
    };
    for (const auto& c : cases) {
        // The cases share one engine, so each begins without the button and the tweens of the one
        // before.
        tween::reset();
        engine().reset();
        SceneObject* button = engine().createObject("Play");
        int completed = 0;
        tween::scale(*button, Vec3(1.1f, 1.1f, 0.f), 0.3f)
            .ease(Ease::Linear)
            .loops(c.loops, c.type)
            .onComplete([&] { ++completed; });
        float at = 0.f;
        for (const auto& [time, scale] : c.samples) {
            // Sample times count from the start of the tween, so only the difference to the
            // previous sample is run.
            seconds(time - at);
            at = time;
            EXPECT_NEAR(button->transform.localScale().x, scale, 0.01f) << c.loops << " loops at " << time;
        }
        if (c.endAfter < 0.f) {
            // 30 seconds is a hundred passes, enough to show that -1 does not end.
            seconds(30.f);
            EXPECT_TRUE(tween::isTweening(*button));
            EXPECT_EQ(completed, 0);
        } else {
            // Three frames beyond the computed end absorb the rounding to whole frames.
            seconds(c.endAfter - at + 0.05f);
            EXPECT_EQ(completed, 1) << c.loops << " loops";
            EXPECT_FLOAT_EQ(button->transform.localScale().x, c.endScale);
        }
    }
}

TEST_F(TweenTest, MovesRotationsAndScalesReachTheirTargets) {
    SceneObject* parent = engine().createObject("Parent");
    parent->transform.setLocalPosition(Vec3(100.f, 0.f, 0.f));
    SceneObject* box = engine().createObject("Box");
    // With false the box keeps its local position and so jumps to the parent's place, world x 100.
    // That is where the world-space move begins.
    box->setParent(parent, false);
    tween::move(*box, Vec3(0.f, 0.f, 10.f), 1.f).ease(Ease::Linear);
    seconds(0.5f);
    EXPECT_NEAR(glm::distance(box->transform.position(), Vec3(50.f, 0.f, 5.f)), 0.f, 0.01f) << "world position";
    seconds(0.6f);
    EXPECT_NEAR(glm::distance(box->transform.position(), Vec3(0.f, 0.f, 10.f)), 0.f, 1e-4f);
    // The target is in world space, so the local x comes out as 0 - 100 = -100 under the parent.
    EXPECT_NEAR(glm::distance(box->transform.localPosition(), Vec3(-100.f, 0.f, 10.f)), 0.f, 1e-4f);

    // The pick-up turns to a heading of 180 the shortest way: from 350 through 0, never through 270.
    SceneObject* pickup = engine().createObject("Pickup");
    pickup->transform.setEulerAngles(Vec3(0.f, 150.f, 0.f));
    tween::rotate(*pickup, Vec3(0.f, 180.f, 0.f), 1.f).ease(Ease::Linear);
    seconds(0.5f);
    // Halfway from 150 to 180.
    EXPECT_NEAR(pickup->transform.eulerAngles().y, 165.f, 0.2f);
    SceneObject* wheel = engine().createObject("Wheel");
    wheel->transform.setEulerAngles(Vec3(0.f, 350.f, 0.f));
    tween::rotate(*wheel, Vec3(0.f, 10.f, 0.f), 1.f).ease(Ease::Linear);
    seconds(0.5f);
    const float yaw = wheel->transform.eulerAngles().y;
    // From 350 to 10 the short way is 20 degrees, and its middle is 0. Rounding may put the angle
    // just above 0 or just below 360, so both sides are accepted. The long way would pass 180
    // here.
    EXPECT_TRUE(yaw < 0.3f || yaw > 359.7f) << yaw;
    seconds(0.6f);
    EXPECT_NEAR(wheel->transform.eulerAngles().y, 10.f, 0.05f);

    tween::scale(*box, Vec3(2.f, 3.f, 4.f), 0.5f);
    seconds(0.6f);
    // Compared exactly, because a finished tween must leave the target value itself and not one
    // close to it.
    EXPECT_EQ(box->transform.localScale(), Vec3(2.f, 3.f, 4.f));
}

TEST_F(TweenTest, AJumpHopsAboveTheLineAndLandsOnItsTarget) {
    SceneObject* pickup = engine().createObject("Fuel");
    pickup->transform.setLocalPosition(Vec3(5.f, 1.f, 0.f));
    bool started = false;
    // The arguments after the target are the height of a hop, the number of hops and the duration.
    tween::jump(*pickup, Vec3(5.f, 3.f, 0.f), 1.f, 1, 1.f)
        .ease(Ease::Linear)
        .onStart([&] {
            started = true;
            // Starts a tween from within the callback of another. One changes the position and the
            // other the scale, so they run side by side on the same object.
            tween::punchScale(*pickup, Vec3(1.2f), 1.f, 0, 0.f);
        })
        .onComplete([pickup] { pickup->setActive(false); });
    frames(1);
    EXPECT_TRUE(started) << "the punch starts with the jump";
    // With the frame above this makes 30, half of the one-second jump.
    frames(29);
    // Halfway up the line (2) plus the top of the hop (1).
    EXPECT_NEAR(pickup->transform.position().y, 3.f, 0.02f);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(pickup->transform.position().y, 3.f);
    EXPECT_FALSE(pickup->activeSelf()) << "the completed jump hides the pick-up";

    SceneObject* ball = engine().createObject("Ball");
    // Two hops in one second take half a second each, so the first is at its top, height 2, at
    // 0.25 and back on the line at 0.5. The line is flat, since start and target are both at 0.
    tween::jump(*ball, Vec3(0.f), 2.f, 2, 1.f).ease(Ease::Linear);
    seconds(0.25f);
    EXPECT_NEAR(ball->transform.position().y, 2.f, 0.02f) << "two hops: the first peaks at a quarter";
    seconds(0.25f);
    EXPECT_NEAR(ball->transform.position().y, 0.f, 0.02f);
}

TEST_F(TweenTest, APunchSwingsOutAndComesBackToWhereItWas) {
    // Without vibrato the scale makes a single swing out and back. With vibrato, an elasticity of
    // 1 lets it swing past the start to the other side, and 0 keeps it on the side of the punch.
    const struct {
        int vibrato;
        float elasticity;
        bool goesBelowStart;
    } cases[] = {{0, 0.f, false}, {10, 1.f, true}, {10, 0.f, false}};
    for (const auto& c : cases) {
        tween::reset();
        SceneObject* o = engine().createObject("Pickup");
        // Both begin beyond the values expected, so the first frame replaces them.
        float lowest = 10.f;
        float highest = 0.f;
        tween::punchScale(*o, Vec3(1.2f), 1.f, c.vibrato, c.elasticity);
        // 70 frames go past the one-second punch, so the resting scale at the end is seen as well.
        // The frame with index 29 is the thirtieth, at half time, where the scale is 1 + 1.2 =
        // 2.2.
        for (int i = 0; i < 70; ++i) {
            frames(1);
            lowest = std::min(lowest, o->transform.localScale().x);
            highest = std::max(highest, o->transform.localScale().x);
            if (c.vibrato == 0 && i == 29) {
                EXPECT_NEAR(o->transform.localScale().x, 2.2f, 0.01f) << "full punch at half";
            }
        }
        EXPECT_NEAR(highest, 2.2f, 0.05f) << "vibrato " << c.vibrato;
        // The limit is a little below 1, so rounding around the start scale does not count as a
        // swing below it.
        EXPECT_EQ(lowest < 0.999f, c.goesBelowStart) << "vibrato " << c.vibrato << " elasticity " << c.elasticity;
        EXPECT_EQ(o->transform.localScale(), Vec3(1.f)) << "ends where it began";
    }
}

TEST_F(TweenTest, UiTweensMoveTheAnchoredPositionAndFadeTheAlpha) {
    SceneObject* panel = engine().createObject("Panel");
    auto* rect = panel->addComponent<RectTransform>();
    auto* group = panel->addComponent<CanvasGroup>();
    rect->anchoredPosition = Vec2(0.f, -300.f);
    group->setAlpha(0.f);
    tween::anchorPos(*rect, Vec2(0.f, 0.f), 0.2f).ease(Ease::Linear);
    tween::fade(*group, 1.f, 0.2f).ease(Ease::Linear).delay(0.1f);
    // 6 frames are 0.1 seconds: half of the move, from -300 to -150, and the whole delay of the
    // fade. After 12 frames the move is done and the fade is half through, and it ends at frame
    // 18.
    frames(6);
    EXPECT_NEAR(rect->anchoredPosition.y, -150.f, 1.f);
    EXPECT_NEAR(group->alpha(), 0.f, 1e-4f) << "still in its delay";
    frames(6);
    EXPECT_NEAR(rect->anchoredPosition.y, 0.f, 1e-4f);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
    frames(7);
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
}

TEST_F(TweenTest, KillingATargetEndsItsTweensAndLeavesTheOthers) {
    SceneObject* a = engine().createObject("A");
    auto* group = a->addComponent<CanvasGroup>();
    auto* speedo = a->addComponent<TweenTestCar>();
    SceneObject* b = engine().createObject("B");
    int completed = 0;
    // Four tweens in all: on A one belongs to the object and one to each of its two components,
    // and B has one of its own.
    tween::move(*a, Vec3(10.f), 1.f);
    tween::fade(*group, 0.f, 1.f);
    speedTo(speedo, 10.f, 1.f).onComplete([&] { ++completed; });
    tween::move(*b, Vec3(10.f), 1.f);
    seconds(0.2f);

    EXPECT_EQ(tween::kill(*group), 1) << "a component: only its own tween";
    EXPECT_EQ(tween::runningCount(), 3);
    EXPECT_EQ(tween::kill(*a), 2) << "an object: its own and its components' tweens";
    EXPECT_EQ(completed, 0) << "a killed tween does not complete";
    const Vec3 stoppedAt = a->transform.position();
    seconds(0.3f);
    EXPECT_EQ(a->transform.position(), stoppedAt);
    EXPECT_TRUE(tween::isTweening(*b));
    EXPECT_FALSE(tween::isTweening(*a));

    // Killing with completion puts the target at its end and runs the callback.
    speedTo(speedo, 10.f, 1.f).onComplete([&] { ++completed; });
    // Runs one frame first, so the tween is under way when it is killed. Completing it then has to
    // cover nearly the whole distance at once.
    frames(1);
    EXPECT_EQ(tween::kill(*speedo, true), 1);
    EXPECT_FLOAT_EQ(speedo->speed, 10.f);
    EXPECT_EQ(completed, 1);

    tween::scale(*a, Vec3(2.f), 1.f);
    // The two are the scale on A and the move on B, which has run for only about half of its
    // second.
    EXPECT_EQ(tween::killAll(), 2);
    EXPECT_EQ(tween::runningCount(), 0);
}

TEST_F(TweenTest, AHandleEndsPausesAndResumesItsOwnTween) {
    SceneObject* o = engine().createObject("Box");
    TweenHandle h = tween::moveLocal(*o, Vec3(1.f, 0.f, 0.f), 1.f).ease(Ease::Linear);
    // A copy refers to the same tween, so a pause or a kill through one handle shows in the other.
    TweenHandle copy = h;
    seconds(0.25f);
    h.pause();
    EXPECT_TRUE(copy.active());
    EXPECT_FALSE(copy.isPlaying());
    // Longer than the 0.75 seconds left, so a tween that ignored the pause would have reached 1.
    seconds(1.f);
    EXPECT_NEAR(o->transform.localPosition().x, 0.25f, 0.02f);
    copy.play();
    seconds(0.25f);
    EXPECT_NEAR(o->transform.localPosition().x, 0.5f, 0.02f);
    h.kill();
    EXPECT_FALSE(copy.active());
    copy.ease(Ease::InQuad).delay(2.f).kill(true);  // an ended tween ignores everything
    // Killing with completion would have moved a live tween's box to 1.
    EXPECT_NEAR(o->transform.localPosition().x, 0.5f, 0.02f);
}

TEST_F(TweenTest, ATweenWhoseTargetIsGoneEndsQuietly) {
    TweenTestCar* c = car(0.f);
    SceneObject* box = engine().createObject("Box");
    int writes = 0;
    int completed = 0;
    // One counter serves both tweens, so a final 0 shows that neither completed. The first is tied
    // to a component and the second to an object, which covers both kinds of target.
    tween::value(*c, 0.f, 1.f, 1.f, [&](float) { ++writes; }).onComplete([&] { ++completed; });
    tween::move(*box, Vec3(3.f), 1.f).onComplete([&] { ++completed; });
    seconds(0.2f);
    engine().destroy(&c->object());
    engine().destroy(box);
    frames(1);  // destruction takes effect at the end of the frame
    // Taken after the frame in which the destruction happened, since the tween may still write
    // during that frame.
    const int before = writes;
    seconds(2.f);
    EXPECT_EQ(writes, before) << "nothing writes into a destroyed component";
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tween::runningCount(), 0);

    // A scene load ends the tweens of the scene it replaces.
    SceneObject* old = engine().createObject("Old");
    // Lasts 5 seconds and no frame follows, so only the scene load can be what ends it.
    tween::move(*old, Vec3(1.f), 5.f);
    std::string err;
    ASSERT_TRUE(engine().loadSceneFromDef(parseScene(R"({"objects": [{"name": "New"}]})", "tween_test.json", err)));
    EXPECT_EQ(tween::runningCount(), 0);
}

TEST_F(TweenTest, CallbacksMayStartAndEndTweensWhileTweensRun) {
    SceneObject* o = engine().createObject("Box");
    SceneObject* other = engine().createObject("Other");
    // Runs for a second, far beyond the 0.15 run below, so it can only have been ended by killAll.
    tween::move(*other, Vec3(5.f), 1.f);
    // A completion that starts the next tween on the same target, and a start that ends everything else.
    tween::moveLocal(*o, Vec3(1.f, 0.f, 0.f), 0.1f).ease(Ease::Linear).onComplete([o] {
        // Both callbacks change the set of tweens while it is being updated: one adds a tween, the
        // other removes them all, including the one whose start is being reported.
        tween::moveLocal(*o, Vec3(1.f, 2.f, 0.f), 0.1f).ease(Ease::Linear).onStart([] { tween::killAll(); });
    });
    seconds(0.15f);
    // The first tween ends after 6 of the 9 frames, and the second has the same x, so x stays 1
    // however far that one got.
    EXPECT_FLOAT_EQ(o->transform.localPosition().x, 1.f);
    EXPECT_EQ(tween::runningCount(), 0) << "the second tween's start ended every tween, itself included";
    EXPECT_FALSE(tween::isTweening(*other));
}

// ---- tween animation ----

TEST_F(TweenTest, ATweenAnimationPlaysWhenAskedAndAgainAfterItCompleted) {
    std::string err;
    // Door asks for auto-play and RigCamera does not, so loading starts only the door. The
    // completion names an object, a component and an operation registered in bind, and so reaches
    // from RigCamera to the counter on Plain.
    auto def = parseScene(R"({"objects": [
        {"name": "RigCamera", "position": [0, 4, -8], "components": [
           {"type": "TweenAnimation", "animationType": "punchPosition", "endValue": [0.5, 0.5, 0], "duration": 0.5,
            "vibrato": 6, "onComplete": [{"target": "Plain", "component": "TweenTestCar", "op": "Count"}]}]},
        {"name": "Door", "position": [1, 0, 0], "components": [
           {"type": "TweenAnimation", "animationType": "localMove", "relative": true, "endValue": [0, 0, 2],
            "duration": 0.2, "easeType": "linear", "autoPlay": true}]},
        {"name": "Plain", "components": [{"type": "TweenTestCar"}]}]})",
                          "tween_test.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    SceneObject* rig = engine().find("RigCamera");
    SceneObject* door = engine().find("Door");
    auto* anim = rig->getComponent<TweenAnimation>();
    seconds(0.3f);
    EXPECT_EQ(door->transform.localPosition(), Vec3(1.f, 0.f, 2.f)) << "auto-play, relative to where it stood";
    EXPECT_EQ(rig->transform.localPosition(), Vec3(0.f, 4.f, -8.f)) << "no play without a request";

    // The result is the number of animations started on the object; for one without any it is 0
    // and a warning is logged, as checked at the end.
    EXPECT_EQ(TweenAnimation::playAll(*rig), 1);
    seconds(0.1f);
    EXPECT_NE(rig->transform.localPosition(), Vec3(0.f, 4.f, -8.f));
    anim->play();  // while it runs: nothing starts over
    EXPECT_EQ(anim->playCount(), 1);
    seconds(0.5f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(engine().find("Plain")->getComponent<TweenTestCar>()->count, 1) << "the scene's completion binding ran";
    EXPECT_NEAR(glm::distance(rig->transform.localPosition(), Vec3(0.f, 4.f, -8.f)), 0.f, 1e-5f);
    anim->play();
    // Rises only when a play really starts: the request during the run left it at 1, and this one,
    // after completion, makes it 2.
    EXPECT_EQ(anim->playCount(), 2);
    EXPECT_TRUE(anim->isPlaying());

    EXPECT_EQ(TweenAnimation::playAll(*engine().find("Plain")), 0);
    EXPECT_EQ(log::count(LogLevel::Warning, "no tween animation"), 1);
}

}  // namespace
