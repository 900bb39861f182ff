/*
 * Drives the polled input state through whole frames and reads it back for keys, touches, axes,
 * tilt, mouse and gamepads. Calls such as keyDown or setAxis only queue a change; the next engine
 * frame applies it and works out what was pressed or released, and those edges last for that one
 * frame. A test therefore changes input, steps a frame and then reads. The state is global, so the
 * fixture resets it before and after each test, and it clears the log memory because several tests
 * count the errors reported there.
 */
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

constexpr float kStep = 1.f / 60;

void frame() { engine().frame(kStep); }

// Reads the back key in its per-frame update, as the chase menus do.
class BackKeyProbe : public Component {
    ENG_COMPONENT(BackKeyProbe)
public:
    // Frame numbers at which update() saw the press. A press seen twice, or missed, shows up as an
    // extra or absent entry.
    std::vector<long> pressedFrames;
    void update() override {
        if (input::keyPressed("Escape")) pressedFrames.push_back(engine().frameCount());
    }
};
ENG_REGISTER(BackKeyProbe)

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        input::reset();
        log::clearMemory();
    }
    void TearDown() override {
        input::reset();
        engine().reset();
    }
};

// The three answers about a key taken together, so that one comparison also catches a flag that
// should have been off.
struct KeyState {
    bool held, pressed, released;
    bool operator==(const KeyState&) const = default;
};

KeyState key(const char* name) { return {input::keyHeld(name), input::keyPressed(name), input::keyReleased(name)}; }

TEST_F(InputTest, KeyIsPressedOnlyInTheFrameItWentDown) {
    input::keyDown("Space");
    EXPECT_EQ(key("Space"), (KeyState{false, false, false})) << "changes wait for the next frame";
    frame();
    EXPECT_EQ(key("Space"), (KeyState{true, true, false}));
    frame();
    EXPECT_EQ(key("Space"), (KeyState{true, false, false}));
    // Key repeat from the system arrives as further keyDown calls. Held stays true and pressed
    // stays false.
    input::keyDown("Space");  // a repeat while held is no new press
    frame();
    EXPECT_EQ(key("Space"), (KeyState{true, false, false}));
    input::keyUp("Space");
    frame();
    EXPECT_EQ(key("Space"), (KeyState{false, false, true}));
    frame();
    EXPECT_EQ(key("Space"), (KeyState{false, false, false}));
}

// Both changes fall between the same two frames, so the key is never seen as held. The edges are
// still kept, or a quick tap would be lost at a low frame rate.
TEST_F(InputTest, KeyTappedBetweenTwoFramesIsBothPressedAndReleased) {
    input::keyDown("Escape");
    input::keyUp("Escape");
    frame();
    EXPECT_EQ(key("Escape"), (KeyState{false, true, true}));
    frame();
    EXPECT_EQ(key("Escape"), (KeyState{false, false, false}));
}

TEST_F(InputTest, ComponentsSeeAPressInExactlyOneUpdate) {
    auto* probe = engine().createObject("Menu")->addComponent<BackKeyProbe>();
    frame();
    input::keyDown("Escape");
    frame();
    // Taken right after the frame that applied the press, so it equals the number the probe
    // recorded during that frame's update.
    const long downFrame = engine().frameCount();
    frame();
    input::keyUp("Escape");
    frame();
    // The second press is a tap within one frame, spelled in two different cases. Both spellings
    // must reach the same key, and the tap must give the probe exactly one more entry.
    input::keyDown("escape");
    input::keyUp("ESCAPE");
    frame();
    EXPECT_EQ(probe->pressedFrames, (std::vector<long>{downFrame, engine().frameCount()}));
}

TEST_F(InputTest, UnknownKeyNamesAreRefused) {
    EXPECT_TRUE(input::isKeyName("escape"));
    EXPECT_TRUE(input::isKeyName("F12"));
    EXPECT_FALSE(input::isKeyName("Esc"));
    EXPECT_FALSE(input::keyDown("Esc"));
    // Asking about an unknown name is reported as an error too, just as setting one is, and the
    // answer is simply false.
    EXPECT_FALSE(input::keyHeld("UpArrow"));
    EXPECT_EQ(log::count(LogLevel::Error, "\"Esc\""), 1);
    EXPECT_EQ(log::count(LogLevel::Error, "\"UpArrow\""), 1);
    frame();
    EXPECT_FALSE(input::anyKeyPressed());
}

TEST_F(InputTest, TouchGoesThroughItsPhases) {
    using P = input::TouchPhase;
    input::touchDown(100, 200);
    frame();
    ASSERT_EQ(input::touchCount(), 1);
    EXPECT_EQ(input::touch(0).phase, P::Began);
    EXPECT_EQ(input::touch(0).position, Vec2(100, 200));

    frame();
    EXPECT_EQ(input::touch(0).phase, P::Stationary);

    // A touchDown for a finger that is already down is a move. The x goes from 100 to 150, so the
    // delta is (50, 0).
    input::touchDown(150, 200);
    frame();
    EXPECT_EQ(input::touch(0).phase, P::Moved);
    EXPECT_EQ(input::touch(0).deltaPosition, Vec2(50, 0));

    input::touchUp();
    frame();
    ASSERT_EQ(input::touchCount(), 1) << "a lifted finger is still reported in the frame it lifted";
    EXPECT_EQ(input::touch(0).phase, P::Ended);

    frame();
    EXPECT_EQ(input::touchCount(), 0);
}

// Three changes to one finger arrive before a single frame, yet a frame shows only one phase of
// it. The changes are spread over three frames, Began, Ended and Began again, so that no tap is
// swallowed.
TEST_F(InputTest, QuickTapStillBeginsBeforeItEnds) {
    using P = input::TouchPhase;
    input::touchDown(10, 10);
    input::touchUp();
    input::touchDown(20, 20);  // the next tap of the same finger
    frame();
    ASSERT_EQ(input::touchCount(), 1);
    EXPECT_EQ(input::touch(0).phase, P::Began);
    frame();
    ASSERT_EQ(input::touchCount(), 1);
    EXPECT_EQ(input::touch(0).phase, P::Ended);
    frame();
    ASSERT_EQ(input::touchCount(), 1);
    EXPECT_EQ(input::touch(0).phase, P::Began);
    EXPECT_EQ(input::touch(0).position, Vec2(20, 20));
}

TEST_F(InputTest, FingersAreCountedSeparately) {
    input::touchDown(100, 100, 0);
    input::touchDown(1800, 100, 1);
    frame();
    EXPECT_EQ(input::touchCount(), 2);
    input::touchUp(0);
    frame();
    // The first frame after the lift still reports finger 0 as Ended; the second one drops it.
    frame();
    ASSERT_EQ(input::touchCount(), 1);
    // Indexes close up when a finger leaves, so finger 1 is now at index 0. Code that follows a
    // finger has to compare fingerId and not the index.
    EXPECT_EQ(input::touch(0).fingerId, 1);
    // An index out of range gives a default touch and logs an error, so finger id 0 here does not
    // mean that a finger is down.
    EXPECT_EQ(input::touch(5).fingerId, 0);
    EXPECT_EQ(log::count(LogLevel::Error, "no touch 5"), 1);
}

// Horizontal and Vertical stay within -1 and 1: a set value of 3 reads 1, and 0.5 with Right held
// also reads 1. The mouse axes are not limited, so 12.5 comes back whole, and the Up key leaves
// Mouse Y at -4.
TEST_F(InputTest, AxesCombineTheSetValueWithTheKeys) {
    struct Case {
        const char* axis;
        float set;
        const char* heldKey;
        float reads;
    };
    const Case cases[] = {
        {"Horizontal", 0.5f, nullptr, 0.5f},   {"Horizontal", 0.5f, "Right", 1.f}, {"Horizontal", 0.f, "A", -1.f},
        {"Horizontal", 3.f, nullptr, 1.f},     {"Vertical", -0.25f, nullptr, -0.25f}, {"Vertical", 0.f, "W", 1.f},
        {"Mouse X", 12.5f, nullptr, 12.5f},    {"Mouse Y", -4.f, "Up", -4.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + (c.heldKey ? std::string(" + ") + c.heldKey : ""));
        // The cases share one test body, so the key and axis left by the previous case have to be
        // cleared here.
        input::reset();
        input::setAxis(c.axis, c.set);
        if (c.heldKey) input::keyDown(c.heldKey);
        EXPECT_EQ(input::axis(c.axis), 0.f) << "changes wait for the next frame";
        // Long enough for a steering key's travel to reach its end.
        for (int i = 0; i < 40; ++i) frame();
        EXPECT_FLOAT_EQ(input::axis(c.axis), c.reads);
    }
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsReportedOnce) {
    EXPECT_FALSE(input::setAxis("Steer", 1.f));
    EXPECT_EQ(input::axis("Steer"), 0.f);
    EXPECT_EQ(input::axis("Steer"), 0.f);
    EXPECT_EQ(log::count(LogLevel::Error, "\"Steer\""), 2);  // one for the set, one for the reads
}

// Before any tilt is set, acceleration reads (0, 0, -1). The new tilt is not visible until the
// frame, so all code running within one frame reads the same value.
TEST_F(InputTest, TiltAndMouseAreLatchedAtTheFrame) {
    EXPECT_EQ(input::acceleration(), Vec3(0, 0, -1));
    input::setTilt({0.3f, 0.f, -0.9f});
    input::mouseMove(640, 360);
    input::mouseDown(1);
    EXPECT_EQ(input::acceleration(), Vec3(0, 0, -1));
    frame();
    EXPECT_EQ(input::acceleration(), Vec3(0.3f, 0.f, -0.9f));
    EXPECT_EQ(input::mousePosition(), Vec2(640, 360));
    EXPECT_TRUE(input::mousePressed(1));
    EXPECT_FALSE(input::mousePressed(0));
    frame();
    EXPECT_TRUE(input::mouseHeld(1));
    EXPECT_FALSE(input::mousePressed(1));
}

TEST_F(InputTest, GamepadsConnectPressAndLeave) {
    const int a = input::connectGamepad("Pad A");
    const int b = input::connectGamepad("Pad B");
    EXPECT_EQ(input::gamepadCount(), 0) << "connections arrive with the next frame";
    frame();
    ASSERT_EQ(input::gamepadCount(), 2);
    EXPECT_EQ(input::gamepads()[1].name, "Pad B");

    input::gamepadButtonDown(b, "South");
    // Stick values are limited per axis: x is cut from 2 to 1 while y keeps its -0.5.
    input::setGamepadStick(b, 0, {2.f, -0.5f});
    frame();
    EXPECT_TRUE(input::gamepadButtonPressed(b, "south"));
    EXPECT_FALSE(input::gamepadButtonPressed(a, "South"));
    EXPECT_EQ(input::gamepadStick(b, 0), Vec2(1.f, -0.5f));
    frame();
    EXPECT_TRUE(input::gamepadButtonHeld(b, "South"));
    EXPECT_FALSE(input::gamepadButtonPressed(b, "South"));

    input::disconnectGamepad(b);
    frame();
    EXPECT_EQ(input::gamepadCount(), 1);
    EXPECT_FALSE(input::gamepadButtonHeld(b, "South"));

    input::connectGamepad("Pad B");
    // The press is queued for the same id right behind the connection, without a frame between
    // them, so that the slot has a button down when its pad leaves.
    input::gamepadButtonDown(b, "South");
    frame();
    // The pad leaves and another takes its slot before any frame runs. The id is handed out at
    // once, but the name and the cleared buttons show only after the frame.
    input::disconnectGamepad(b);
    EXPECT_EQ(input::connectGamepad("Pad C"), b) << "the freed slot is reused";
    frame();
    EXPECT_EQ(input::gamepads()[1].name, "Pad C");
    EXPECT_FALSE(input::gamepadButtonHeld(b, "South")) << "a new pad does not inherit the old one's buttons";
    EXPECT_FALSE(input::gamepadButtonDown(a, "Turbo"));
    EXPECT_EQ(log::count(LogLevel::Error, "\"Turbo\""), 1);
}

TEST_F(InputTest, ScreenSizeDefaultsToFullHd) {
    EXPECT_EQ(input::screenWidth(), 1920);
    EXPECT_EQ(input::screenHeight(), 1080);
    input::setScreen(800, 480);
    EXPECT_EQ(input::screenWidth(), 800);
    // A size with a zero side is refused with an error and the previous one stays. Unlike key and
    // touch changes, a valid size applies without waiting for a frame.
    input::setScreen(0, 480);
    EXPECT_EQ(input::screenWidth(), 800);
    EXPECT_EQ(log::count(LogLevel::Error, "screen size"), 1);
}

}  // namespace
