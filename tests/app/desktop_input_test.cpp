// The desktop window's events as the game reads them: key names, axes, the
// mouse as the first finger, what the UI keeps for itself, and the trips to
// the background when the window loses focus or is minimised.
#include "app/desktop/events.h"
#include "app/desktop/frame_gate.h"
#include "platform/media/audio.h"
#include "platform/system/ads.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace eng;
using desktop::EventPump;

namespace {

// The list lives inside the function, so it is built on first use and the component below and the
// tests share one copy. It outlasts a test, which is why SetUp empties it.
std::vector<std::string>& heard() {
    static std::vector<std::string> h;
    return h;
}

// Writes each pause and resume it is told of into heard(), in order. Registering it lets a scene's
// JSON create one by the type name "DesktopPauseProbe", as the focus test does.
class DesktopPauseProbe : public Component {
    ENG_COMPONENT(DesktopPauseProbe)
public:
    void onApplicationPause(bool paused) override { heard().push_back(paused ? "pause" : "resume"); }
};
ENG_REGISTER(DesktopPauseProbe)

SDL_Event keyEvent(SDL_Keycode key, bool down) {
    // Zeroing the event leaves key.repeat at 0, so a key-down built here counts as a fresh press;
    // the F11 test sets repeat itself where it wants an auto-repeat.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

// x and y are SDL's window coordinates, counted from the top-left corner with y growing downwards;
// the tests expect the game's y to be the window height minus this one.
SDL_Event mouseEvent(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// data1 and data2 stay 0, so a test of a size change must fill them in before handing the event
// over.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// One game step of a sixtieth of a second. Tests that read held keys, axes or touches call it
// after feeding the pump, so the input is taken into a frame first.
void frame() { engine().frame(1.f / 60.f); }

// Who owns the input while an event is handled: the first flag gives the pointer to the UI, the
// second the keyboard. Passing it with each event lets a test change the owner between a press and
// its release.
constexpr EventPump::Ownership kGame{false, false};
constexpr EventPump::Ownership kUiPointer{true, false};
constexpr EventPump::Ownership kUiKeyboard{false, true};

// The engine, input, log and ads state is global, so it is reset around each test. The pump is a
// member and gtest builds a new fixture for each test, so no held key or lost focus carries over.
class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        input::reset();
        log::clearMemory();
        heard().clear();
        // The height must be known before a mouse event arrives, because y is flipped with it: in
        // this 720-high window a click at y 700 becomes 720 - 700 = 20.
        pump.resized(1280, 720);
    }
    void TearDown() override {
        input::reset();
        // A change of window size also reaches the ads settings, so they are put back along with
        // the input.
        ads::reset();
        engine().reset();
    }
    EventPump pump;
};

TEST(DesktopKeys, KeysMapToTheGamesNames) {
    const struct {
        SDL_Keycode key;
        const char* name;
    } cases[] = {
        {SDLK_w, "W"}, {SDLK_a, "A"}, {SDLK_s, "S"}, {SDLK_d, "D"}, {SDLK_LEFT, "Left"}, {SDLK_UP, "Up"},
        {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "Escape"}, {SDLK_RETURN, "Return"}, {SDLK_KP_ENTER, "Return"},
        {SDLK_7, "7"}, {SDLK_KP_7, "7"}, {SDLK_KP_0, "0"}, {SDLK_F12, "F12"}, {SDLK_LSHIFT, "LeftShift"},
        {SDLK_RCTRL, "RightControl"}, {SDLK_PAGEDOWN, "PageDown"}, {SDLK_CAPSLOCK, nullptr}, {SDLK_KP_PLUS, nullptr},
    };
    for (const auto& c : cases) {
        const char* got = desktop::keyName(c.key);
        // A row with a null name is a key the game has no name for, and keyName must answer null
        // for it.
        if (!c.name) {
            EXPECT_EQ(got, nullptr) << SDL_GetKeyName(c.key);
        } else {
            ASSERT_NE(got, nullptr) << c.name;
            EXPECT_STREQ(got, c.name);
        }
    }
}

TEST(DesktopKeys, EveryKeyTheGameNamesCanBePressedAndNoOther) {
    std::set<std::string> reached;
    auto visit = [&](SDL_Keycode k) {
        if (const char* n = desktop::keyName(k)) {
            EXPECT_TRUE(input::isKeyName(n)) << n;
            reached.insert(n);
        }
    };
    // Two sweeps are needed because SDL numbers its keys in two ways: keys that type a character
    // use its code, below 128, while keys such as F1 or the arrows are their scancode with a high
    // bit set. Keys sharing a name, such as 7 and keypad 7, fall together in the set.
    for (SDL_Keycode k = 0; k < 128; ++k) visit(k);
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) visit(SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(s)));
    std::set<std::string> documented = {"Space", "Escape", "Return", "Backspace", "Tab", "Up", "Down", "Left",
                                        "Right", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
                                        "RightAlt", "Delete", "Insert", "Home", "End", "PageUp", "PageDown"};
    for (char c = 'A'; c <= 'Z'; ++c) documented.insert(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c) documented.insert(std::string(1, c));
    for (int f = 1; f <= 12; ++f) documented.insert("F" + std::to_string(f));
    // Equality checks both directions: a documented name no key gives fails, and so does a name
    // outside the list. F11 belongs here because keyName does name it, though the pump keeps it
    // for full screen.
    EXPECT_EQ(reached, documented);
}

TEST(DesktopKeys, GamepadButtonsMapToTheGamesNames) {
    std::set<std::string> reached;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        if (const char* n = desktop::gamepadButtonName(b)) reached.insert(n);
    }
    EXPECT_EQ(reached, (std::set<std::string>{"South", "East", "West", "North", "LeftShoulder", "RightShoulder",
                                              "Start", "Select", "LeftStick", "RightStick", "DpadUp", "DpadDown",
                                              "DpadLeft", "DpadRight"}))
        << "the triggers come from their axes";
    // The set above shows only which names can be reached, not which button gives which, so one
    // pairing is checked by itself.
    EXPECT_STREQ(desktop::gamepadButtonName(SDL_CONTROLLER_BUTTON_A), "South");
}

TEST_F(DesktopInputTest, ArrowsAndWasdDriveTheAxes) {
    pump.handle(keyEvent(SDLK_LEFT, true), kGame);
    pump.handle(keyEvent(SDLK_w, true), kGame);
    frame();
    EXPECT_TRUE(input::keyHeld("Left"));
    // After a single frame the steering has only begun to move, so just its sign is checked, while
    // the vertical axis is already at its full 1.
    EXPECT_LT(input::axis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(input::axis("Vertical"), 1.f);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FLOAT_EQ(input::axis("Horizontal"), -1.f) << "half a second's hold is full lock";
    pump.handle(keyEvent(SDLK_LEFT, false), kGame);
    pump.handle(keyEvent(SDLK_w, false), kGame);
    // Twenty frames, a third of a second, are enough for the steering to run back from -1 to
    // exactly 0.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FLOAT_EQ(input::axis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(input::axis("Vertical"), 0.f);
}

TEST_F(DesktopInputTest, TypingIntoAFieldKeepsKeysFromTheGameButNeverStrandsOne) {
    pump.handle(keyEvent(SDLK_a, true), kUiKeyboard);
    frame();
    EXPECT_FALSE(input::keyHeld("A")) << "typed into the field";
    pump.handle(keyEvent(SDLK_a, false), kUiKeyboard);

    pump.handle(keyEvent(SDLK_d, true), kGame);
    frame();
    EXPECT_TRUE(input::keyHeld("D"));
    // The game saw this key go down, so its key-up must get through whoever owns the keyboard now;
    // otherwise D would stay held and keep steering.
    pump.handle(keyEvent(SDLK_d, false), kUiKeyboard);  // the field took the keyboard meanwhile
    frame();
    EXPECT_FALSE(input::keyHeld("D"));
    EXPECT_FLOAT_EQ(input::axis("Horizontal"), 0.f);
}

TEST_F(DesktopInputTest, MouseOffTheUiIsTheMouseAndTheFirstFinger) {
    pump.handle(mouseEvent(100, 700, true), kGame);
    frame();
    EXPECT_TRUE(input::mouseHeld(0));
    ASSERT_EQ(input::touchCount(), 1);
    EXPECT_EQ(input::touch(0).position, Vec2(100.f, 20.f)) << "the game counts from the bottom-left corner";
    EXPECT_EQ(input::mousePosition(), Vec2(100.f, 20.f));
    // The release reaches the game even when the pointer has moved onto a widget since.
    pump.handle(mouseEvent(640, 360, false), kUiPointer);
    frame();
    EXPECT_FALSE(input::mouseHeld(0));
    EXPECT_TRUE(input::mouseReleased(0));
    // The release is reported in the frame that takes it in; the finger is counted as gone after
    // one more.
    frame();
    EXPECT_EQ(input::touchCount(), 0);
}

TEST_F(DesktopInputTest, ClickOnTheUiDoesNotReachTheGame) {
    pump.handle(mouseEvent(640, 360, true), kUiPointer);
    frame();
    EXPECT_FALSE(input::mouseHeld(0));
    EXPECT_FALSE(input::mousePressed(0));
    EXPECT_EQ(input::touchCount(), 0);
    // The game owns the pointer by now, yet the release is still held back: what counts is whether
    // the press was passed on, not who owns the pointer at the release.
    pump.handle(mouseEvent(640, 360, false), kGame);
    frame();
    EXPECT_FALSE(input::mouseReleased(0)) << "no release for a press the game never saw";
}

TEST_F(DesktopInputTest, MouseMovementBecomesTheMouseAxesForOneFrame) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 700;
    move.motion.y = 300;
    move.motion.xrel = 30;
    move.motion.yrel = -10;  // up the screen
    pump.handle(move, kGame);
    // Closes the batch of events and must come after the last handle and before the frame. Thirty
    // pixels to the right read as 3, a tenth per pixel, and -10 in SDL's downward y reads as +1,
    // up.
    pump.endOfEvents();
    frame();
    EXPECT_FLOAT_EQ(input::axis("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(input::axis("Mouse Y"), 1.f);
    EXPECT_EQ(input::mousePosition(), Vec2(700.f, 420.f));
    // A batch with no movement in it brings the axis back to 0; without this call the last
    // movement would not be replaced.
    pump.endOfEvents();
    frame();
    EXPECT_FLOAT_EQ(input::axis("Mouse X"), 0.f);
}

TEST_F(DesktopInputTest, WindowSizeIsTheScreenSize) {
    SDL_Event e = windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    e.window.data1 = 1600;
    e.window.data2 = 900;
    pump.handle(e, kGame);
    EXPECT_EQ(input::screenWidth(), 1600);
    EXPECT_EQ(input::screenHeight(), 900);
    EXPECT_EQ(ads::settings().screenWidth, 1600);
    // Shows that the flip uses the new height: 900 - 890 = 10, where the old 720 would give -170.
    pump.handle(mouseEvent(10, 890, true), kGame);
    frame();
    EXPECT_EQ(input::mousePosition(), Vec2(10.f, 10.f));
}

TEST_F(DesktopInputTest, FocusLossAndMinimisingSendTheAppToTheBackgroundOnce) {
    std::string err;
    // The pause reaches components of the loaded scene, so the probe needs a scene to stand in.
    auto def = parseScene(R"({ "scene": "S", "objects": [ { "name": "P", "components": [
                                { "type": "DesktopPauseProbe" } ] } ] })",
                          "pause.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def));
    // Each row holds the whole history heard so far, so a repeated call shows as an extra entry.
    // Lost focus and being minimised count separately: the app is paused while either holds and
    // resumes when both are over.
    const struct {
        Uint8 event;
        std::vector<std::string> heard;
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, {"pause"}},
        {SDL_WINDOWEVENT_MINIMIZED, {"pause"}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, {"pause"}},  // still minimised
        {SDL_WINDOWEVENT_RESTORED, {"pause", "resume"}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, {"pause", "resume"}},
        {SDL_WINDOWEVENT_MINIMIZED, {"pause", "resume", "pause"}},
        {SDL_WINDOWEVENT_RESTORED, {"pause", "resume", "pause", "resume"}},
    };
    // No frame runs between the steps: the components are told while the event is being handled,
    // as no frame would come to do it in the background.
    for (const auto& s : steps) {
        pump.handle(windowEvent(s.event), kGame);
        EXPECT_EQ(heard(), s.heard) << "after window event " << int(s.event);
    }
}

TEST_F(DesktopInputTest, WhatIsHeldLetsGoWhenTheWindowLosesFocus) {
    pump.handle(keyEvent(SDLK_UP, true), kGame);
    pump.handle(mouseEvent(200, 200, true), kGame);
    frame();
    ASSERT_TRUE(input::keyHeld("Up"));
    pump.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), kGame);
    frame();
    EXPECT_FALSE(input::keyHeld("Up")) << "its key-up goes to another window";
    EXPECT_FALSE(input::mouseHeld(0));
    EXPECT_FLOAT_EQ(input::axis("Vertical"), 0.f);
    // Back in focus, the key-up that does arrive changes nothing.
    pump.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), kGame);
    pump.handle(keyEvent(SDLK_UP, false), kGame);
    // The key was already let go when focus went, so this late key-up must not be reported as a
    // second release.
    frame();
    EXPECT_FALSE(input::keyReleased("Up"));
}

TEST_F(DesktopInputTest, KeysComeUpForTheBindingsOnceEvenWhenTheWindowLetsThemGo) {
    pump.handle(keyEvent(SDLK_h, true), kGame);
    pump.handle(keyEvent(SDLK_o, true), kGame);
    EXPECT_TRUE(pump.takeReleased().empty());
    pump.handle(keyEvent(SDLK_o, false), kGame);
    // Taking the list also empties it, so the later reads show only what came up since.
    EXPECT_EQ(pump.takeReleased(), (std::vector<std::string>{"O"}));
    // The horn's key still held when the window goes: it comes up then, and not again when the real key-up arrives.
    pump.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), kGame);
    EXPECT_EQ(pump.takeReleased(), (std::vector<std::string>{"H"}));
    pump.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), kGame);
    pump.handle(keyEvent(SDLK_h, false), kGame);
    EXPECT_TRUE(pump.takeReleased().empty());
}

TEST_F(DesktopInputTest, F11TogglesFullScreenEvenWhileTypingAndNeverReachesTheGame) {
    EXPECT_FALSE(pump.takeFullScreenToggle());
    pump.handle(keyEvent(SDLK_F11, true), kUiKeyboard);
    pump.handle(keyEvent(SDLK_F11, false), kUiKeyboard);
    EXPECT_TRUE(pump.takeFullScreenToggle());
    EXPECT_FALSE(pump.takeFullScreenToggle()) << "one press, one toggle";
    // Twice before the frame looks: back where it was.
    pump.handle(keyEvent(SDLK_F11, true), kGame);
    SDL_Event held = keyEvent(SDLK_F11, true);
    held.key.repeat = 1;
    pump.handle(held, kGame);
    pump.handle(keyEvent(SDLK_F11, false), kGame);
    pump.handle(keyEvent(SDLK_F11, true), kGame);
    EXPECT_FALSE(pump.takeFullScreenToggle());
    EXPECT_TRUE(pump.takePressed().empty());
    EXPECT_TRUE(pump.takeReleased().empty());
}

TEST_F(DesktopInputTest, ClosingTheWindowEndsTheGame) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False from handle tells the window loop to stop; other events, Escape among them, return
    // true.
    EXPECT_FALSE(pump.handle(quit, kGame));
    EXPECT_FALSE(pump.handle(windowEvent(SDL_WINDOWEVENT_CLOSE), kGame));
    EXPECT_TRUE(pump.handle(keyEvent(SDLK_ESCAPE, true), kGame)) << "Escape is the back key, not quit";
}

}  // namespace

namespace {

// The window loop's own rule: in the background no frame runs, so game time, delayed calls and sounds stand
// still, nothing is heard, and the first frame back is a short one, not the whole time away.
TEST_F(DesktopInputTest, InTheBackgroundTheGameStandsStillAndComesBackWhereItWas) {
    std::string err;
    auto def = parseScene(R"({ "scene": "S", "objects": [ { "name": "Radio", "components": [
                                { "type": "AudioSource", "clip": "radio1", "loop": true } ] } ] })",
                          "background.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def));
    auto* radio = engine().find("Radio")->getComponent<AudioSource>();
    // The gate hands out a frame's time step, or nothing while the pump says the app is paused.
    desktop::FrameGate gate(1.f / 60);
    double now = 100.0;
    int framesRun = 0;
    // Stands in for the window loop. The clock moves on in every turn, whether or not a frame ran,
    // so 600 turns in the background are ten seconds of real time with no game time.
    auto loop = [&](int iterations) {
        for (int i = 0; i < iterations; ++i, now += 1.0 / 60) {
            if (const auto delta = gate.next(now, pump.paused())) {
                engine().frame(*delta);
                ++framesRun;
            }
        }
    };
    loop(60);
    const double gameTime = engine().time();
    const float played = radio->time();
    // Nothing here starts the radio: it plays once the scene is loaded, and sixty frames make
    // about a second, so half a second is a loose lower bound.
    ASSERT_GT(played, 0.5f);
    ASSERT_EQ(audio::voices().size(), 1u);

    pump.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), kGame);
    loop(600);  // ten seconds away
    EXPECT_EQ(framesRun, 60) << "no frame runs in the background";
    // Exact equality is right here, since without a frame nothing may add to the time at all.
    EXPECT_EQ(engine().time(), gameTime);
    EXPECT_EQ(radio->time(), played) << "the sound holds its place";

    pump.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), kGame);
    loop(1);
    // The step must be one sixtieth of a second, not the ten seconds that passed on the clock; the
    // tolerance only covers rounding.
    EXPECT_NEAR(engine().time() - gameTime, 1.0 / 60, 1e-6) << "the first frame back does not make up for the time away";
    EXPECT_TRUE(radio->isPlaying());
}

}  // namespace
