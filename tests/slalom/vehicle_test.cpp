// The arcade vehicle: its ground probe, the forces of each physics step, the
// input sources, and the feedback of its sound, front wheel and trail.
#include "slalom/vehicle_engine_audio_effect.h"
#include "slalom_fixture.h"

using namespace slalomtest;

namespace {

// An input source with a fixed value, for the order of sources.
class FixedInput : public VehicleInputSource {
    ENG_COMPONENT(FixedInput)
public:
    // Zero counts as no input, so a source left at this value lets an earlier one through.
    eng::Vec2 value{0.f};
    eng::Vec2 GetInput() override { return value; }
    // Naming the base is what makes this a VehicleInputSource to the engine as well, so that it
    // can be gathered with the vehicle's other sources.
    static void bind(eng::ClassBuilder<FixedInput>& b) { b.base<VehicleInputSource>(); }
};
ENG_REGISTER(FixedInput)

float yawRate(const eng::Rigidbody& b) { return glm::dot(b.angularVelocity(), eng::kUp); }

}  // namespace

TEST_F(SlalomTest, TheGroundProbeMeetsTheGroundButNotWhatIgnoresRaycastsOrLiesBelowItsReach) {
    load();
    frames(5);
    EXPECT_TRUE(vehicle->IsGrounded());
    // Moving the ground to layer 2 leaves it solid but hides it from the probe; the frame that
    // follows lets the probe run again.
    find("Ground")->layer = 2;
    frames(1);
    EXPECT_FALSE(vehicle->IsGrounded()) << "layer 2 is not ground";
    // Put back, so that height alone explains the second miss: from 3 up, a ray of 0.25 falls far
    // short.
    find("Ground")->layer = 0;
    body->teleport({0.f, 3.f, 0.f}, eng::Quat(1.f, 0.f, 0.f, 0.f));
    frames(1);
    EXPECT_FALSE(vehicle->IsGrounded()) << "the ray is only 0.25 long";
}

// The level has no pick-ups and a 60 s limit, so it cannot end during the test. With the identity
// rotation x is sideways and z is forward.
TEST_F(SlalomTest, InTheAirItNeitherSteersNorAcceleratesNorLosesSidewaysSpeedAndFallsHard) {
    load({0.f, 60.f, 0});
    body->teleport({0.f, 40.f, 0.f}, eng::Quat(1.f, 0.f, 0.f, 0.f));
    body->setVelocity({5.f, 0.f, 0.f});  // sideways
    hands->OnMove({1.f, 1.f});
    frames(1);
    // Taken after one frame in the air, so that only the ten frames that follow are measured.
    const float vy0 = body->velocity().y;
    frames(10);
    EXPECT_FALSE(vehicle->IsGrounded());
    EXPECT_NEAR(body->velocity().x, 5.f, 0.01f) << "no grip in the air";
    EXPECT_NEAR(body->velocity().z, 0.f, 0.01f) << "no thrust in the air";
    EXPECT_NEAR(yawRate(*body), 0.f, 1e-4f) << "no steering in the air";
    // 50 x 10 x 0.02 gives 10 units per second more downward speed. The scene turns the body's own
    // gravity off, so this fall comes from the vehicle.
    EXPECT_NEAR(body->velocity().y - vy0, -50.f * 10 * kStep, 0.5f) << "falls with fallGravity";
}

TEST_F(SlalomTest, OnTheGroundThrustDrivesForwardAndGripTakesTheSidewaysSpeed) {
    load({0.f, 60.f, 0});
    frames(5);
    body->setVelocity({4.f, 0.f, 0.f});
    frames(1);
    EXPECT_NEAR(body->velocity().x, 0.f, 0.2f) << "grip 1 removes the sideways speed in one step";
    // The value stays in force until the next OnMove(), so the thrust acts through the whole run.
    hands->OnMove({0.f, 1.f});
    run(1.f);
    EXPECT_GT(vehicle->ForwardSpeed(), 3.f);
    EXPECT_GT(vehicle->NormalizedForwardSpeed(), 0.f);
    hands->OnMove({0.f, -1.f});
    // Longer than the acceleration before it, as the vehicle must first lose its forward speed and
    // then pick up speed backwards.
    run(3.f);
    EXPECT_LT(vehicle->ForwardSpeed(), -0.1f) << "negative input reverses";
    EXPECT_LT(vehicle->NormalizedForwardSpeed(), 0.f);
}

// Steering is scaled by the signed forward speed, which is why a standing vehicle does not turn
// and a reversing one turns the other way.
TEST_F(SlalomTest, TheTurnRateGrowsWithSpeedUpToItsLimitAndReversingTurnsTheOtherWay) {
    load({0.f, 60.f, 0});
    frames(5);
    hands->OnMove({1.f, 0.f});
    frames(2);
    EXPECT_NEAR(yawRate(*body), 0.f, 1e-3f) << "at rest it cannot turn";
    // Full right: 1.5 x speed x 0.075 rad/s, held at 1.5 from about 13.3 on; backwards turns the other way.
    const struct {
        // At 5 the rate is 1.5 x 5 x 0.075 = 0.5625. At 13.4 the product is 1.5075, just over the
        // limit, so it is held at 1.5, and 25 gives no more than that.
        float speed;
        float rate;
    } cases[] = {{5.f, 0.5625f}, {10.f, 1.125f}, {13.4f, 1.5f}, {25.f, 1.5f}, {-5.f, -0.5625f}};
    for (const auto& c : cases) {
        // The row before has turned the car, so it is set straight again; otherwise a speed along
        // z would not be its forward speed.
        body->teleport({0.f, 0.1f, 0.f}, eng::Quat(1.f, 0.f, 0.f, 0.f));
        body->setVelocity({0.f, 0.f, c.speed});
        frames(1);
        EXPECT_NEAR(yawRate(*body), c.rate, 0.06f) << "forward speed " << c.speed;
    }
}

TEST_F(SlalomTest, AfterTheEndGravityAndGripStillActAndTheVehicleRollsOut) {
    load({0.f, 30.f, 1});
    frames(5);
    body->setVelocity({0.f, 0.f, 15.f});
    // Ends the level directly with the pick-up still lying there; from here on the input set below
    // must have no effect.
    gm->EndLevel(true);
    hands->OnMove({1.f, 1.f});
    frames(1);
    // Adds a sideways push after the end, for the grip to take away in the next step.
    body->setVelocity(body->velocity() + eng::Vec3(3.f, 0.f, 0.f));
    frames(1);
    // Measured along the vehicle's own right, since its heading need not be exactly along z.
    EXPECT_NEAR(glm::dot(body->velocity(), vehicle->transform().right()), 0.f, 0.3f) << "grip still acts";
    EXPECT_NEAR(yawRate(*body), 0.f, 0.05f) << "no steering once it cannot move";
    // With the drag of 2 set at the end, each 0.02 s step keeps about 96% of the speed, so 15
    // falls to under 0.01 in 4 s.
    run(4.f);
    EXPECT_LT(std::fabs(vehicle->ForwardSpeed()), 0.5f) << "the raised drag stops it";
    EXPECT_TRUE(vehicle->IsGrounded());
}

// Sources are asked from the last to the first, and the first enabled one with a non-zero input is
// used alone; inputs are not added up.
TEST_F(SlalomTest, TheLastEnabledSourceWithAnInputWins) {
    load({0.f, 30.f, 0});
    eng::SceneObject* a = eng::engine().createObject("A");
    eng::SceneObject* b = eng::engine().createObject("B");
    a->setParent(car);
    b->setParent(car);
    auto* first = a->addComponent<FixedInput>();
    auto* second = b->addComponent<FixedInput>();
    // The sources were gathered before A and B existed, so they have to be gathered again. The
    // three are then the car's player input, A and B.
    vehicle->inputManager.Initialize(*vehicle);
    ASSERT_EQ(vehicle->inputManager.inputSources.size(), 3u);
    const struct {
        eng::Vec2 player, first, second;
        bool secondEnabled;
        // Row by row: B wins; B is zero, so A does; B is disabled, so A does despite B's value;
        // both are zero, so the player's input gets through; nobody steers and the result is zero.
        eng::Vec2 wins;
    } cases[] = {
        {{0.3f, 0.f}, {0.5f, 0.5f}, {-1.f, 1.f}, true, {-1.f, 1.f}},
        {{0.3f, 0.f}, {0.5f, 0.5f}, {0.f, 0.f}, true, {0.5f, 0.5f}},
        {{0.3f, 0.f}, {0.5f, 0.5f}, {-1.f, 1.f}, false, {0.5f, 0.5f}},
        {{0.3f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, true, {0.3f, 0.f}},
        {{0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, true, {0.f, 0.f}},
    };
    for (const auto& c : cases) {
        hands->OnMove(c.player);
        first->value = c.first;
        second->value = c.second;
        second->setEnabled(c.secondEnabled);
        // The vehicle reads its sources during a frame, so the new values and the enabling show in
        // Input() only after one.
        frames(1);
        EXPECT_EQ(vehicle->Input(), c.wins);
    }
}

TEST_F(SlalomTest, TheMoveActionFeedsThePlayerInput) {
    load({0.f, 30.f, 0});
    // Defined after the scene has loaded; the player input set up with the action name "Move"
    // still has to pick it up.
    eng::input_actions::define("Move", eng::InputActionType::Value, {"Keyboard/WASD", "Gamepad/LeftStick"});
    eng::input::keyDown("W");
    eng::input::keyDown("D");
    frames(1);
    EXPECT_NEAR(hands->movementInput.y, 1.f, 1e-3f) << "the throttle key is full at once";
    EXPECT_GT(hands->movementInput.x, 0.f);
    EXPECT_LT(hands->movementInput.x, 0.05f) << "the steering key pushes out as a stick's travel";
    run(0.6f);
    // With both keys fully out the move is (1, 1), which is shortened to length 1: 1 / sqrt(2) =
    // 0.7071 on either axis.
    EXPECT_NEAR(hands->movementInput.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(hands->movementInput.y, 0.7071f, 1e-3f);
    eng::input::keyUp("W");
    eng::input::keyUp("D");
    // The steering needs this time to travel back to the centre, after which the move is exactly
    // zero.
    run(0.4f);
    EXPECT_EQ(hands->movementInput, eng::Vec2(0.f)) << "letting go cancels the move";
    const int pad = eng::input::connectGamepad("pad");
    // A stick position of this length, about 0.72, is below 1 and so comes through without being
    // shortened.
    eng::input::setGamepadStick(pad, 0, {-0.4f, 0.6f});
    frames(1);
    EXPECT_NEAR(hands->movementInput.x, -0.4f, 1e-4f);
    EXPECT_NEAR(hands->movementInput.y, 0.6f, 1e-4f);
}

TEST_F(SlalomTest, ItsSteeringKeysMoveAsTheBussDo) {
    load({0.f, 30.f, 0});
    eng::input_actions::define("Move", eng::InputActionType::Value, {"Keyboard/Arrows"});
    // A tap, a hold, a turn the other way and a let-go: frame by frame the vehicle's steering reads what the
    // bus's "Horizontal" reads.
    const struct {
        // A null name means that no key goes down, or none comes up, at this step. In the fourth
        // step both happen before the same frame, a direct change from left to right.
        const char* down;
        const char* up;
        float seconds;
    } steps[] = {{"Right", nullptr, 0.15f},
                 {nullptr, "Right", 0.3f},
                 {"Left", nullptr, 0.8f},
                 {"Right", "Left", 0.3f},
                 {nullptr, "Right", 0.5f}};
    // Keeps the largest steering seen, so that two readings that both stayed at zero could not
    // pass for agreement.
    float most = 0.f;
    for (const auto& s : steps) {
        if (s.down) eng::input::keyDown(s.down);
        if (s.up) eng::input::keyUp(s.up);
        for (int i = 0; i < static_cast<int>(std::lround(s.seconds / kStep)); ++i) {
            frames(1);
            EXPECT_FLOAT_EQ(hands->movementInput.x, eng::input::axis("Horizontal"))
                << "frame " << eng::engine().frameCount();
            most = std::max(most, std::fabs(hands->movementInput.x));
        }
    }
    // Exactly 1, because no key for the other axis is held and the move is therefore not
    // shortened.
    EXPECT_EQ(most, 1.f) << "a held key reaches full lock";
    EXPECT_EQ(hands->movementInput.x, 0.f);
}

TEST_F(SlalomTest, TheTrailDrawsOnlyOnTheGround) {
    load({0.f, 30.f, 0});
    auto* trail = find("Car/Trail")->getComponent<eng::TrailRenderer>();
    frames(3);
    EXPECT_TRUE(trail->emitting);
    body->teleport({0.f, 20.f, 0.f}, eng::Quat(1.f, 0.f, 0.f, 0.f));
    frames(2);
    EXPECT_FALSE(trail->emitting) << "no marks in the air";
    // A fall from 20 up at 50 per second squared takes about sqrt(2 x 20 / 50) = 0.9 s, so the car
    // is down before the further frames.
    run(1.f);
    frames(20);
    EXPECT_TRUE(vehicle->IsGrounded());
    EXPECT_TRUE(trail->emitting) << "marks again after landing";
}

TEST_F(SlalomTest, TheFrontWheelTurnsTowardsTheSteering) {
    load({0.f, 30.f, 0});
    eng::SceneObject* wheel = find("Car/Wheel");
    hands->OnMove({1.f, 0.f});
    run(2.f);
    // The wheel's rotation is in world space and includes the car's, so the car's yaw is taken off
    // to leave the steering angle.
    const float yaw = eng::toEuler(wheel->transform.rotation()).y - eng::toEuler(car->transform.rotation()).y;
    EXPECT_NEAR(std::remainder(yaw, 360.f), 30.f, 1.f);
    hands->OnMove({-0.5f, 0.f});
    run(2.f);
    const float back = eng::toEuler(wheel->transform.rotation()).y - eng::toEuler(car->transform.rotation()).y;
    // Half steering gives half of the 30 degrees, to the left. remainder() brings the difference
    // into -180 to 180, so that 345 reads as -15.
    EXPECT_NEAR(std::remainder(back, 360.f), -15.f, 1.f);
}

// Pitch runs from 0.25 at rest to 1.1 at about 41.7 and is held at both ends. A speed of 12.5 is
// about 0.3 of that range: 0.25 + 0.85 x 0.3 = 0.505. Reversing sounds like standing.
TEST_F(SlalomTest, TheEnginePitchFollowsTheSpeedAndFadesOutAtTheEnd) {
    load({0.f, 30.f, 1});
    auto* sound = car->getComponent<eng::AudioSource>();
    frames(3);
    EXPECT_FLOAT_EQ(sound->pitch(), 0.25f) << "standing";
    const struct {
        float speed;
        float pitch;
    } cases[] = {{-5.f, 0.25f}, {12.5f, 0.25f + 0.85f * 0.3f}, {41.7f, 1.1f}, {49.f, 1.1f}};
    for (const auto& c : cases) {
        body->teleport({0.f, 0.1f, 0.f}, eng::Quat(1.f, 0.f, 0.f, 0.f));
        body->setVelocity({0.f, 0.f, c.speed});
        eng::engine().frame(0.001f);  // no physics step: the speed stands as set
        EXPECT_NEAR(sound->pitch(), c.pitch, 0.02f) << c.speed;
    }
    EXPECT_FLOAT_EQ(sound->volume(), 1.f);
    // The one pick-up wins the level, which starts the fade: half the volume after 0.5 s, none
    // after 1.1 s.
    take(0);
    run(0.5f);
    EXPECT_NEAR(sound->volume(), 0.5f, 0.05f);
    run(0.6f);
    EXPECT_FLOAT_EQ(sound->volume(), 0.f) << "silent within a second";
}
