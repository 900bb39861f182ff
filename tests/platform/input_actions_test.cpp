// Action-based input: phases of button and value actions over keys, gamepad
// buttons, sticks and simulated controls, enabling and disabling, and the
// count of connected gamepads.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/input.h"
#include "platform/media/input_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Advances the engine one step of a sixtieth of a second. Input set by a test reaches the actions
// only through this call, so nearly every expectation about phases follows one.
void frame() { engine().frame(1.f / 60); }

// Every phase an action reported, in order, as letters: s started, p performed, c canceled.
struct Recorder {
    // One letter per report, so "spc" is a full press and release. It is never cleared during a
    // test, and later expectations include everything reported before.
    std::string phases;
    // The value carried by each report, at the same index as its letter in phases.
    std::vector<Vec2> values;
    // The listeners capture this, so a recorder must stay at the address where it was built for as
    // long as its action can report.
    explicit Recorder(InputAction& a) {
        a.onStarted([this](const InputActionContext& c) { add('s', c); });
        a.onPerformed([this](const InputActionContext& c) { add('p', c); });
        a.onCanceled([this](const InputActionContext& c) { add('c', c); });
    }
    void add(char p, const InputActionContext& c) {
        phases += p;
        values.push_back(c.value);
    }
};

class InputActionsTest : public ::testing::Test {
protected:
    // Input and action state is global to the process, so it is reset on both sides of a test and
    // no binding, held key or pad leaks into the next one.
    void SetUp() override {
        engine().reset();
        input::reset();
        input_actions::reset();
        log::clearMemory();
    }
    void TearDown() override {
        input_actions::reset();
        input::reset();
        engine().reset();
    }
};

}  // namespace

// Two controls share one action, and the action counts as actuated while either is down. Only the
// first press and the last release are reported.
TEST_F(InputActionsTest, AButtonStartsAndPerformsInTheFrameOfThePressAndCancelsOnRelease) {
    input_actions::define("Jump", InputActionType::Button, {"Keyboard/Space", "Gamepad/South"});
    auto jump = input_actions::action("Jump");
    Recorder r(*jump);
    jump->enable();
    input::keyDown("Space");
    EXPECT_EQ(r.phases, "") << "a press takes effect at the next frame";
    frame();
    EXPECT_EQ(r.phases, "sp");
    EXPECT_TRUE(jump->wasPressedThisFrame());
    // In the frame of the press the phase still reads Started, although performed has already been
    // reported. It moves on to Performed one frame later.
    EXPECT_EQ(jump->phase(), InputActionPhase::Started);
    frame();
    EXPECT_EQ(r.phases, "sp") << "holding is no new press";
    EXPECT_EQ(jump->phase(), InputActionPhase::Performed);
    // A connection also takes effect at a frame, so one is run before the pad's button is pressed.
    const int pad = input::connectGamepad("pad");
    frame();
    input::gamepadButtonDown(pad, "South");
    frame();
    EXPECT_EQ(r.phases, "sp") << "a second control of an actuated action adds nothing";
    input::keyUp("Space");
    frame();
    EXPECT_EQ(r.phases, "sp") << "the gamepad still holds it";
    input::gamepadButtonUp(pad, "South");
    frame();
    EXPECT_EQ(r.phases, "spc");
    EXPECT_EQ(jump->phase(), InputActionPhase::Waiting);
}

// Enabling does not turn a key that is already down into a press. The key has to be seen up at a
// frame and then go down again.
TEST_F(InputActionsTest, ADisabledActionHearsNothingAndAControlHeldWhenEnabledMustBeLetGoFirst) {
    input_actions::define("Fire", InputActionType::Button, {"Keyboard/F"});
    auto fire = input_actions::action("Fire");
    Recorder r(*fire);
    input::keyDown("F");
    frame();
    EXPECT_EQ(r.phases, "") << "disabled";
    EXPECT_EQ(fire->phase(), InputActionPhase::Disabled);
    fire->enable();
    frame();
    frame();
    EXPECT_EQ(r.phases, "") << "held since before it was enabled";
    input::keyUp("F");
    frame();
    input::keyDown("F");
    frame();
    EXPECT_EQ(r.phases, "sp");
    // The cancel is reported inside disable() itself, with no frame in between, and the later key
    // release adds no second one.
    fire->disable();
    EXPECT_EQ(r.phases, "spc") << "disabling an actuated action cancels it";
    input::keyUp("F");
    frame();
    EXPECT_EQ(r.phases, "spc");
}

// For a value action, started and performed come together when the value leaves zero, performed
// repeats on each change, and canceled comes on the return to zero.
TEST_F(InputActionsTest, AValueActionReportsEveryChangeAndCancelsAtRest) {
    input_actions::define("Move", InputActionType::Value, {"Keyboard/WASD", "Gamepad/LeftStick", "Gamepad/Dpad"});
    auto move = input_actions::action("Move");
    Recorder r(*move);
    move->enable();
    const int pad = input::connectGamepad("pad");
    input::setGamepadStick(pad, 0, {0.5f, 0.f});
    frame();
    EXPECT_EQ(r.phases, "sp");
    EXPECT_EQ(r.values.back(), Vec2(0.5f, 0.f));
    frame();
    EXPECT_EQ(r.phases, "sp") << "an unchanged value is not performed again";
    input::setGamepadStick(pad, 0, {0.5f, 0.5f});
    frame();
    EXPECT_EQ(r.phases, "spp");
    EXPECT_EQ(move->readValue(), Vec2(0.5f, 0.5f));
    input::setGamepadStick(pad, 0, {0.f, 0.f});
    frame();
    EXPECT_EQ(r.phases, "sppc");
    EXPECT_EQ(r.values.back(), Vec2(0.f)) << "the cancel carries the zero value";
    input::keyDown("A");
    input::keyDown("W");
    for (int i = 0; i < 40; ++i) frame();  // the steering key's travel reaches its end
    // A and W together would give (-1, 1), of length 1.414. Scaled to length 1, each part becomes
    // 0.7071.
    EXPECT_NEAR(move->readValue().x, -0.7071f, 1e-3f) << "a diagonal of keys is no faster than one key";
    EXPECT_NEAR(move->readValue().y, 0.7071f, 1e-3f);
    input::keyUp("A");
    input::keyUp("W");
    input::gamepadButtonDown(pad, "DpadDown");
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(move->readValue(), Vec2(0.f, -1.f));
}

// Reload is never defined here, so it has no bindings of its own. Looking it up by name still
// gives a usable action, which simulate() drives like a control from the next frame on.
TEST_F(InputActionsTest, ASimulatedControlActuatesAnActionAsOneMoreBinding) {
    auto reload = input_actions::action("Reload");
    Recorder r(*reload);
    reload->enable();
    input_actions::simulate("Reload", {1.f, 0.f});
    EXPECT_EQ(r.phases, "");
    frame();
    EXPECT_EQ(r.phases, "sp");
    EXPECT_TRUE(reload->isPressed());
    input_actions::simulate("Reload", {0.f, 0.f});
    frame();
    EXPECT_EQ(r.phases, "spc");
}

TEST_F(InputActionsTest, AListenerMayDisableItsActionAndRemoveListenersWhileItRuns) {
    input_actions::define("Go", InputActionType::Button, {"Keyboard/G"});
    auto go = input_actions::action("Go");
    int performed = 0;
    int id = 0;
    go->onStarted([&](const InputActionContext&) {
        // The id is captured by reference because this listener is registered before onPerformed
        // has returned one. By the time a press runs it, the variable holds the real id.
        go->removeListener(id);
        go->disable();
    });
    id = go->onPerformed([&](const InputActionContext&) { ++performed; });
    go->enable();
    input::keyDown("G");
    frame();
    EXPECT_EQ(performed, 0) << "disabled in its start, the press goes no further";
    EXPECT_FALSE(go->enabled());
}

// Device and key names are matched without regard to case, while an unknown control, an unknown
// device and an empty path are all refused.
TEST_F(InputActionsTest, BindingPathsAreCheckedAndTheSameNameIsTheSameAction) {
    const struct {
        const char* path;
        bool known;
    } cases[] = {{"Keyboard/Space", true}, {"keyboard/escape", true}, {"Keyboard/WASD", true},
                 {"Keyboard/Arrows", true}, {"Gamepad/South", true},  {"Gamepad/LeftStick", true},
                 {"Gamepad/Dpad", true},    {"Keyboard/Hyper", false}, {"Gamepad/Paddle", false},
                 {"Mouse/Left", false},     {"", false}};
    for (const auto& c : cases) EXPECT_EQ(input_actions::isBindingPath(c.path), c.known) << c.path;
    EXPECT_EQ(input_actions::action("Same"), input_actions::action("Same"));
}

// The two connections are counted only after a frame, and so is the departure of the first pad: 0,
// then 2, then 1.
TEST_F(InputActionsTest, TheGamepadCountFollowsConnectionsAtTheNextFrame) {
    EXPECT_EQ(input_actions::connectedGamepads(), 0);
    const int a = input::connectGamepad("one");
    input::connectGamepad("two");
    frame();
    EXPECT_EQ(input_actions::connectedGamepads(), 2);
    input::disconnectGamepad(a);
    frame();
    EXPECT_EQ(input_actions::connectedGamepads(), 1);
}
