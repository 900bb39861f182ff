// The slalom level controller: the start delay, the clock and the time bar,
// the win on the last pick-up, the loss at time-out, and that the first end
// is the only one.
#include "slalom/countdown.h"
#include "slalom_fixture.h"

using namespace slalomtest;

// Hundredths are cut off, not rounded: 9.999 s reads 09:99 and 0.004 s reads 00. 65.5 s is one
// minute, five seconds and fifty hundredths. Negative times read as zero.
TEST(CountdownText, TimesReadAsMinutesSecondsAndHundredths) {
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{10.f, "00:10:00"}, {9.999f, "00:09:99"}, {65.5f, "01:05:50"}, {0.f, "00:00:00"},
                 {0.004f, "00:00:00"}, {3599.99f, "59:59:99"}, {-2.f, "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(Countdown::format(c.seconds), c.shown) << c.seconds;
}

TEST_F(SlalomTest, TheClockWaitsForTheStartDelayThenCountsDownAsTheBarEmpties) {
    load({3.f, 10.f, 2});
    EXPECT_EQ(clock(), "00:10:00");
    EXPECT_FLOAT_EQ(fill(), 1.f);
    run(2.9f);
    EXPECT_EQ(clock(), "00:10:00") << "the label holds the limit through the start delay";
    EXPECT_FLOAT_EQ(fill(), 1.f);
    EXPECT_FALSE(gm->countdown->isRunning);
    // The 0.2 s carries the level over the end of the 3 s delay; the 5 s after it are half of the
    // ten-second limit, hence the half-full bar.
    run(0.2f + 5.f);
    EXPECT_TRUE(gm->countdown->isRunning);
    EXPECT_NEAR(gm->countdown->timeLeft, 5.f, 0.1f);
    EXPECT_NEAR(fill(), 0.5f, 0.02f) << "the bar empties linearly over the same ten seconds";
    // elapsedTime counts from the clock's start, so the start delay is not part of it.
    EXPECT_NEAR(gm->elapsedTime, 5.f, 0.1f);
}

// The player's time starts when the intro's words have gone: after the start delay and the intro's end, whichever
// comes later; a retry (the intro hidden) starts after the delay alone.
TEST_F(SlalomTest, TheClockWaitsForTheIntroToGo) {
    // The start is the later of the 3 s delay and the intro's end. Three lines last 3 x 2.5 = 7.5
    // s and hold the clock back; one line is gone at 2.5 s, so the delay decides. An intro that is
    // skipped or hidden leaves the delay alone.
    const struct {
        const char* what;
        int lines;
        bool retry;
        bool next;       // the player moves the intro on at 1 s, line by line
        float startsAt;  // seconds after the scene's start
    } cases[] = {
        {"three lines of 2.5 s", 3, false, false, 7.5f},
        {"one line, shorter than the delay", 1, false, false, 3.f},
        {"moved on by the player", 3, false, true, 3.f},
        {"retry", 3, true, false, 3.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set before load(), where DisableOnRetry hides the intro.
        GameManagerSlalom::IsRetry = c.retry;
        std::string lines;
        for (int i = 0; i < c.lines; ++i) {
            lines +=
                std::string(i ? ", " : "") + R"({"name": "L)" + std::to_string(i) +
                R"(", "active": false, "components": [{"type": "Text"}, {"type": "DialogueText", "text": "hello"}]})";
        }
        load({3.f, 10.f, 2}, R"(, {"name": "Intro", "components": [{"type": "Dialogue", "lineSeconds": 2.5},
                                  {"type": "DisableOnRetry"}], "children": [)" +
                                 lines + "]}");
        // scene() gives the controller no intro, so it is linked by hand here, one frame after the
        // start and well inside the 3 s delay.
        gm->introDialogue = eng::Ref<Dialogue>(find("Intro")->getComponent<Dialogue>());
        if (c.next) {
            run(1.f);
            // One call per line: the last of them moves past the final line and so ends the intro
            // at 1 s.
            for (int i = 0; i < c.lines; ++i) find("Intro")->getComponent<Dialogue>()->Next();
        }
        // Stops 0.1 s short of the expected start, taking off the second already run for a player
        // who moves on; the 0.2 s further down then crosses it.
        run(c.startsAt - (c.next ? 1.f : 0.f) - 0.1f);
        EXPECT_FALSE(gm->countdown->isRunning) << "still waiting just before " << c.startsAt << " s";
        EXPECT_EQ(clock(), "00:10:00");
        run(0.2f);
        EXPECT_TRUE(gm->countdown->isRunning) << "running just after " << c.startsAt << " s";
    }
}

// The win has to stop several things that run on their own: the countdown, the bar's emptying and
// the vehicle. The values noted at the win are compared again later.
TEST_F(SlalomTest, TakingTheLastPickUpWinsOnceAndStopsClockBarAndVehicle) {
    load({0.f, 10.f, 2});
    int complete = 0, fail = 0;
    gm->OnComplete().addListener([&] { ++complete; });
    gm->OnFail().addListener([&] { ++fail; });
    run(1.f);
    take(0);
    frames(1);
    EXPECT_FALSE(gm->isGameOver) << "one of two pick-ups";
    EXPECT_EQ(gm->collectableManager->collected, 1);
    take(1);
    frames(1);
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_EQ(complete, 1);
    EXPECT_FALSE(vehicle->CanMove);
    EXPECT_FLOAT_EQ(body->drag(), 2.f);
    EXPECT_FALSE(gm->countdown->isRunning);
    EXPECT_EQ(played("win"), 1);
    EXPECT_EQ(played("lose"), 0);
    const float barAtWin = fill();
    const float leftAtWin = gm->countdown->timeLeft;
    // Longer than the whole ten-second limit, so a clock or bar still running would reach its end
    // in this time and show itself as a loss.
    run(12.f);
    EXPECT_FLOAT_EQ(fill(), barAtWin) << "the bar freezes at the win";
    EXPECT_FLOAT_EQ(gm->countdown->timeLeft, leftAtWin) << "the clock no longer runs after the win";
    EXPECT_EQ(played("lose"), 0) << "no time-out after the win";
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(fail, 0);
}

TEST_F(SlalomTest, RunningOutOfTimeLosesAndALaterPickUpChangesNothing) {
    load({1.f, 2.f, 1});
    int complete = 0, fail = 0;
    gm->OnComplete().addListener([&] { ++complete; });
    gm->OnFail().addListener([&] { ++fail; });
    // Past the 1 s delay and the 2 s limit together, with 0.2 s to spare.
    run(3.2f);
    EXPECT_EQ(fail, 1);
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_EQ(clock(), "00:00:00");
    EXPECT_FLOAT_EQ(fill(), 0.f);
    EXPECT_EQ(played("lose"), 1);
    EXPECT_FALSE(vehicle->CanMove);
    // This is the level's single pick-up, so it would win the level if the end were not already
    // settled.
    take(0);
    run(1.f);
    EXPECT_EQ(complete, 0) << "the end is final for the scene";
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(played("win"), 0);
}

// Winning and losing share one end: whichever is handled first sets it, and the other must then
// raise no event.
TEST_F(SlalomTest, WinAndTimeOutInTheSameFrameCountOnlyTheFirstHandled) {
    load({0.f, 1.f, 1});
    int complete = 0, fail = 0;
    gm->OnComplete().addListener([&] { ++complete; });
    gm->OnFail().addListener([&] { ++fail; });
    // The pick-up is taken from the clock's own time-out: both outcomes arrive in one frame.
    gm->countdown->OnTimeOut.addListener([this] { take(0); });
    // The limit is 1 s, so the time-out, and with it the pick-up taken by the listener, falls
    // within this run.
    run(1.5f);
    EXPECT_EQ(complete + fail, 1);
    EXPECT_EQ(fail, 1) << "the time-out was handled first";
}

// With no pick-ups the count stands at 0 of 0 from the start. That equality must not count as a
// win; the level runs to its time-out.
TEST_F(SlalomTest, ALevelWithoutPickUpsCanOnlyBeLost) {
    load({0.f, 1.f, 0});
    int complete = 0, fail = 0;
    gm->OnComplete().addListener([&] { ++complete; });
    gm->OnFail().addListener([&] { ++fail; });
    EXPECT_EQ(gm->collectableManager->amount, 0);
    run(1.5f);
    EXPECT_EQ(complete, 0);
    EXPECT_EQ(fail, 1);
}

// Here the trigger itself is tried, where other tests call Collect() directly. The crate has a
// body and a collider but not the Player tag.
TEST_F(SlalomTest, APickUpIsTakenOnlyByThePlayerDrivingIntoIt) {
    load({0.f, 30.f, 2});
    auto* p0 = find("Pickups/P0")->getComponent<Collectable>();
    int refills = 0;
    // refill is a static hook and this lambda holds a reference to a local, so it is taken out
    // again at the end of the test.
    Collectable::refill = [&] { ++refills; };
    // Something else rolls through first: nothing happens.
    eng::SceneObject* crate = eng::engine().createObject("Crate");
    // Exactly the centre of P0, whose trigger has a radius of 2; gravity is switched off so that
    // the crate stays there.
    crate->transform.setPosition({40.f, 1.3f, 40.f});
    crate->addComponent<eng::Rigidbody>()->setUseGravity(false);
    crate->addComponent<eng::SphereCollider>();
    frames(3);
    EXPECT_FALSE(p0->collected);
    eng::engine().destroy(crate);
    // The car's capsule is 4.2 long along z, so from z = 38 its nose reaches about 40.1, inside
    // the trigger.
    body->teleport({40.f, 0.1f, 38.f}, eng::Quat(1.f, 0.f, 0.f, 0.f));
    frames(3);
    EXPECT_TRUE(p0->collected);
    EXPECT_EQ(gm->collectableManager->collected, 1);
    EXPECT_EQ(refills, 1);
    EXPECT_FALSE(p0->object().getComponent<eng::Collider>()->enabled()) << "fires once";
    run(1.2f);
    // The object outlives its taking for a moment to play the hop, which is over within 1.2 s.
    EXPECT_FALSE(p0->object().activeSelf()) << "gone after its hop";
    Collectable::refill = nullptr;
}

TEST_F(SlalomTest, AMissingEndClipOrAudioSourceOnlySkipsTheSound) {
    load({0.f, 1.f, 1});
    // Drops the clip before the time-out, so that the loss is handled with nothing to play; the
    // level must still end.
    gm->failSFX.reset();
    run(1.5f);
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_EQ(played("lose"), 0);
}
