/*
 * Drives a simulated bus straight through the physics world, with no scene or engine around it,
 * and then exercises the gearbox alone. BusRig builds a world with ground, chassis, hull and
 * wheels, lets it settle, and gives the tests the Vehicle. A test sets throttle, brake and
 * steering, which hold until they are set again, steps the world and reads back speed, gear, fuel
 * and wheel state. The Drivetrain tests need no world: they pass a speed in metres per second to
 * update() and look at the force and the gear. Each rig has its own world, but the log memory is
 * shared, so tests that count refusals clear it first.
 */
#include "platform/physics/vehicle_dynamics.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace eng {
namespace {

// 50 steps make a second. The bit-identical test depends on the step being the same in each run.
constexpr float kStep = 0.02f;

// A bus-sized chassis on four wheels, rear-wheel drive, on a flat static ground.
struct BusRig {
    // The constructor returns with a second already simulated, so tests begin with a bus at rest
    // on its springs and any fall from the starting height is over.
    explicit BusRig(float torque = 1500.0f, bool emptyTankStops = false) {
        ColliderDesc ground;
        ground.halfExtents = {500.0f, 0.5f, 500.0f};
        // Extents here are halves, so the ground is 1 m thick, and lowering it by 0.5 puts its top
        // at y = 0.
        ground.offset.y = -0.5f;
        ground.userValue = 1;
        world.createCollider(ground);

        BodyDesc chassis;
        chassis.mass = 10000.0f;
        chassis.position = {0.0f, 0.6f, 0.0f};
        chassis.userValue = 100;
        body = world.createBody(chassis);
        ColliderDesc hull;
        hull.halfExtents = {1.25f, 1.4f, 5.5f};
        // The hull's underside is 2.0 - 1.4 = 0.6 m above the chassis origin, which keeps it off
        // the road so that the wheels carry the bus.
        hull.offset = {0.0f, 2.0f, 0.0f};
        world.createCollider(hull, body);

        VehicleSettings s;
        // The loop order fixes the wheel numbers: 0 and 1 are the front pair, 2 and 3 the rear,
        // with the -X side first in each. The steering test reads wheels 0 and 2 on that basis.
        for (float z : {3.8f, -3.2f}) {
            for (float x : {-1.05f, 1.05f}) {
                WheelSettings w;
                w.position = {x, 0.4f, z};
                w.radius = 0.5f;
                // The sign of z decides the axle's job: the front at 3.8 steers and the rear at
                // -3.2 drives.
                w.steer = z > 0.0f;
                w.drive = z < 0.0f;
                s.wheels.push_back(w);
            }
        }
        s.drivetrain.maxEngineTorque = torque;
        s.drivetrain.emptyTankStopsDrive = emptyTankStops;
        id = world.createVehicle(body, s);
        // The world keeps the vehicle and this pointer only refers to it, so it must not be used
        // once the vehicle or its body has been destroyed.
        bus = world.vehicle(id);
        run(1.0f);  // settle on the springs
    }
    // Rounding to the nearest step keeps a quotient just below a whole number from losing one.
    void run(float seconds) {
        int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) world.step(kStep);
    }

    PhysicsWorld world;
    BodyId body;
    VehicleId id;
    Vehicle* bus = nullptr;
};

TEST(VehicleTest, RestsOnItsWheelsWithTheHullClearOfTheGround) {
    BusRig rig;
    ASSERT_NE(rig.bus, nullptr);
    EXPECT_EQ(rig.bus->chassis(), rig.body);
    EXPECT_NEAR(rig.bus->speedKmh(), 0.0f, 0.2f);
    for (int i = 0; i < rig.bus->wheelCount(); ++i) {
        WheelState w = rig.bus->wheel(i);
        EXPECT_TRUE(w.grounded) << i;
        EXPECT_NEAR(w.position.y, 0.5f, 0.05f) << i;  // the wheel centre one radius above the road
        // A length above 0.1 shows that the spring still has travel left and is not pressed flat
        // under the 10 t.
        EXPECT_GT(w.suspensionLength, 0.1f) << i;
    }
    float y = rig.world.position(rig.body).y;
    EXPECT_GT(y + 2.0f - 1.4f, 0.3f);  // hull bottom above the road
    rig.run(1.0f);
    // A second more must not change the height by over 1 cm, so the bus has come to rest and is
    // not still sinking or bouncing.
    EXPECT_NEAR(rig.world.position(rig.body).y, y, 0.01f);
}

TEST(VehicleTest, FullThrottleSpeedsUpThroughTheGears) {
    BusRig rig;
    rig.bus->setThrottle(1.0f);
    float last = 0.0f;
    for (int second = 1; second <= 8; ++second) {
        rig.run(1.0f);
        float now = rig.bus->forwardSpeedKmh();
        // Each second has to gain more than 1 km/h, so a shift may interrupt the pull but must not
        // cost the bus its progress.
        EXPECT_GT(now, last + 1.0f) << "second " << second;
        last = now;
    }
    EXPECT_GT(last, 30.0f);
    EXPECT_GE(rig.bus->gear(), 3);
    EXPECT_GT(rig.bus->engineRpm(), 800.0f);
    // The total speed matches the forward speed when there is almost no sideways or vertical
    // motion.
    EXPECT_NEAR(rig.bus->speedKmh(), last, 1.0f);
    EXPECT_NEAR(rig.world.position(rig.body).x, 0.0f, 0.5f);  // straight ahead
    EXPECT_GT(rig.world.position(rig.body).z, 20.0f);         // along +Z
}

TEST(VehicleTest, FullBrakeStopsAndHoldsTheBus) {
    BusRig rig;
    rig.bus->setThrottle(1.0f);
    rig.run(6.0f);
    ASSERT_GT(rig.bus->forwardSpeedKmh(), 30.0f);
    rig.bus->setThrottle(0.0f);
    rig.bus->setBrake(1.0f);
    rig.run(4.0f);
    EXPECT_LT(rig.bus->speedKmh(), 0.5f);
    float z = rig.world.position(rig.body).z;
    // Being slow at one moment is not enough; over two more seconds the braked bus may creep at
    // most 5 cm.
    rig.run(2.0f);
    EXPECT_NEAR(rig.world.position(rig.body).z, z, 0.05f);
}

TEST(VehicleTest, BrakeWinsOverThrottle) {
    BusRig rig;
    rig.bus->setThrottle(1.0f);
    rig.bus->setBrake(1.0f);
    rig.run(3.0f);
    EXPECT_LT(rig.bus->speedKmh(), 0.5f);
}

TEST(VehicleTest, MoreTorquePullsHarder) {
    // Each call builds its own rig, so both torques start from the same settled state.
    auto speedAfter = [](float torque, float seconds) {
        BusRig rig(torque);
        rig.bus->setThrottle(1.0f);
        rig.run(seconds);
        return rig.bus->forwardSpeedKmh();
    };
    float weak = speedAfter(1500.0f, 4.0f);
    float strong = speedAfter(2500.0f, 4.0f);
    EXPECT_GT(strong, weak * 1.2f) << weak << " vs " << strong;

    // Changing the torque on the road (a speed pad) takes effect from then on.
    BusRig rig(1500.0f);
    rig.bus->setThrottle(1.0f);
    rig.bus->setMaxEngineTorque(2500.0f);
    EXPECT_FLOAT_EQ(rig.bus->maxEngineTorque(), 2500.0f);
    rig.run(4.0f);
    // Torque set on a finished vehicle must give the same result, within 1 percent, as torque
    // given in the settings.
    EXPECT_NEAR(rig.bus->forwardSpeedKmh(), strong, 0.01f * strong);
}

TEST(VehicleTest, WithTheEngineStoppedThrottleDoesNothing) {
    BusRig rig;
    rig.bus->stopEngine();
    rig.bus->setThrottle(1.0f);
    rig.run(3.0f);
    EXPECT_FALSE(rig.bus->engineRunning());
    EXPECT_LT(rig.bus->speedKmh(), 0.2f);
    EXPECT_FLOAT_EQ(rig.bus->engineRpm(), 0.0f);
    // A pressed throttle uses no fuel while the engine is off.
    EXPECT_FLOAT_EQ(rig.bus->fuel(), 1.0f);
    rig.bus->startEngine();
    // The throttle was never released, so the bus pulls away as soon as the engine runs.
    rig.run(3.0f);
    EXPECT_GT(rig.bus->forwardSpeedKmh(), 5.0f);
}

TEST(VehicleTest, StoppingTheEngineAndDragOfHundredHoldTheBus) {
    BusRig rig;
    rig.bus->setThrottle(1.0f);
    rig.run(6.0f);
    ASSERT_GT(rig.bus->speedKmh(), 30.0f);
    rig.bus->stopEngine();
    rig.bus->setThrottle(0.0f);
    // The brake stays untouched: with the drive gone, the drag has to stop the bus within a
    // second.
    rig.world.setDrag(rig.body, 100.0f);
    rig.run(1.0f);
    EXPECT_LT(rig.bus->speedKmh(), 0.5f);
    rig.world.setDrag(rig.body, 0.0f);
    rig.bus->startEngine();
    rig.bus->setThrottle(1.0f);
    rig.run(2.0f);
    EXPECT_GT(rig.bus->forwardSpeedKmh(), 5.0f);
}

TEST(VehicleTest, TopSpeedCapsTheDrive) {
    BusRig rig(2500.0f);
    rig.bus->setTopSpeedKmh(30.0f);
    rig.bus->setThrottle(1.0f);
    rig.run(15.0f);
    EXPECT_LT(rig.bus->forwardSpeedKmh(), 30.5f);
    // The lower bound matters as much as the cap, since a bus that hardly moved would also stay
    // below 30.5.
    EXPECT_GT(rig.bus->forwardSpeedKmh(), 26.0f);
}

TEST(VehicleTest, ReverseBacksUpAndOnlyEngagesNearStandstill) {
    BusRig rig;
    ASSERT_TRUE(rig.bus->selectGear(-1));
    rig.bus->setThrottle(1.0f);
    rig.run(3.0f);
    EXPECT_LT(rig.bus->forwardSpeedKmh(), -5.0f);
    rig.run(10.0f);
    EXPECT_GT(rig.bus->forwardSpeedKmh(), -20.5f);  // reverse top speed
    // Going from reverse to first means changing direction, which is refused until the bus has
    // nearly stopped. The same call succeeds after three seconds of braking.
    EXPECT_FALSE(rig.bus->selectGear(1)) << "first at 20 km/h backwards";
    rig.bus->setThrottle(0.0f);
    rig.bus->setBrake(1.0f);
    rig.run(3.0f);
    EXPECT_TRUE(rig.bus->selectGear(1));
    rig.bus->setBrake(0.0f);
    rig.bus->setThrottle(1.0f);
    rig.run(4.0f);
    EXPECT_GT(rig.bus->forwardSpeedKmh(), 10.0f);
    EXPECT_FALSE(rig.bus->selectGear(-1)) << "reverse while rolling forward";
}

TEST(VehicleTest, SteeringTurnsTowardsPlusX) {
    BusRig rig;
    rig.bus->setThrottle(0.6f);
    rig.bus->setSteer(1.0f);
    rig.run(1.0f);
    WheelState front = rig.bus->wheel(0);
    WheelState rear = rig.bus->wheel(2);
    // The rig sets no steering angle, so 35 degrees is the default at full steering, and one
    // second is enough for the wheels to reach it.
    EXPECT_NEAR(front.steerRadians, glm::radians(35.0f), 1e-4f);
    EXPECT_FLOAT_EQ(rear.steerRadians, 0.0f);
    rig.run(4.0f);
    EXPECT_GT(rig.world.position(rig.body).x, 2.0f);
    EXPECT_GT(rig.bus->wheel(2).spinRadians, 1.0f);  // rolling forward
}

TEST(VehicleTest, FuelDrainsWithThrottleAndAnEmptyTankCanStopTheDrive) {
    BusRig rig(1500.0f, true);
    rig.run(2.0f);
    // Idling costs nothing: the tank is still full after the settling second and these two.
    EXPECT_FLOAT_EQ(rig.bus->fuel(), 1.0f);
    rig.bus->setThrottle(1.0f);
    rig.run(5.0f);
    // Full throttle for 5 s at 0.002 a second takes 0.01, leaving 0.99.
    EXPECT_NEAR(rig.bus->fuel(), 1.0f - 0.002f * 5.0f, 1e-4f);
    rig.bus->setThrottle(0.0f);
    rig.bus->setBrake(1.0f);
    rig.run(4.0f);
    rig.bus->setBrake(0.0f);
    // The bus was braked to a stop before the tank is emptied, so it has no speed left over and
    // the check below sees just what the engine does.
    rig.bus->setFuel(0.0f);
    rig.bus->setThrottle(1.0f);
    rig.run(3.0f);
    EXPECT_LT(rig.bus->speedKmh(), 0.5f);
    rig.bus->setFuel(1.0f);
    rig.run(3.0f);
    EXPECT_GT(rig.bus->forwardSpeedKmh(), 5.0f);
    rig.bus->setFuel(7.0f);
    // A level above full is clamped to 1 rather than refused.
    EXPECT_FLOAT_EQ(rig.bus->fuel(), 1.0f);

    // By default an empty tank only reads empty.
    BusRig plain;
    plain.bus->setFuel(0.0f);
    plain.bus->setThrottle(1.0f);
    plain.run(3.0f);
    EXPECT_GT(plain.bus->forwardSpeedKmh(), 5.0f);
    EXPECT_FLOAT_EQ(plain.bus->fuel(), 0.0f);
}

TEST(VehicleTest, InputsAreClampedAndNonFiniteOnesRefused) {
    BusRig rig;
    rig.bus->setThrottle(3.0f);
    rig.bus->setBrake(-1.0f);
    rig.bus->setSteer(-4.0f);
    EXPECT_FLOAT_EQ(rig.bus->throttle(), 1.0f);
    EXPECT_FLOAT_EQ(rig.bus->brake(), 0.0f);
    EXPECT_FLOAT_EQ(rig.bus->steer(), -1.0f);
    log::clearMemory();
    rig.bus->setThrottle(std::numeric_limits<float>::quiet_NaN());
    // Infinity is not clamped to the end of the range as -4 was; like NaN it is refused with a
    // warning, and the last good value stays.
    rig.bus->setSteer(std::numeric_limits<float>::infinity());
    rig.bus->setMaxEngineTorque(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log::count(LogLevel::Warning, "refused"), 3);
    EXPECT_FLOAT_EQ(rig.bus->throttle(), 1.0f);
    EXPECT_FLOAT_EQ(rig.bus->steer(), -1.0f);
    EXPECT_FLOAT_EQ(rig.bus->maxEngineTorque(), 1500.0f);
}

TEST(VehicleTest, ChassisMustBeADynamicBodyAndDrivesOneVehicle) {
    PhysicsWorld world;
    BodyDesc k;
    k.kind = BodyKind::Kinematic;
    BodyId kinematic = world.createBody(k);
    VehicleSettings s;
    s.wheels.resize(4);
    log::clearMemory();
    // An empty id is how a refusal is reported. A kinematic body is not moved by forces, so it
    // cannot be driven.
    EXPECT_TRUE(world.createVehicle(kinematic, s).empty());
    BodyId dynamic = world.createBody(BodyDesc{});
    VehicleId first = world.createVehicle(dynamic, s);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(world.createVehicle(dynamic, s).empty());
    EXPECT_EQ(log::count(LogLevel::Warning, "refused"), 2);
    world.destroyBody(dynamic);
    // Destroying the body takes its vehicle along, and the old id then finds nothing instead of
    // leading to a vehicle without a chassis.
    EXPECT_EQ(world.vehicle(first), nullptr);
}

TEST(VehicleTest, AKinematicChassisSitsOutAndDrivesAgainWhenDynamic) {
    BusRig rig;
    rig.world.setKinematic(rig.body, true);
    rig.bus->setThrottle(1.0f);
    rig.run(1.0f);
    glm::vec3 p = rig.world.position(rig.body);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(rig.bus->speedKmh(), 0.01f);
    // The throttle is still at 1 from before, so the bus must drive off without being set up
    // again.
    rig.world.setKinematic(rig.body, false);
    rig.run(3.0f);
    EXPECT_GT(rig.bus->forwardSpeedKmh(), 5.0f);
}

TEST(VehicleTest, SameInputsGiveBitIdenticalDrivingAfterTenSeconds) {
    auto drive = [](std::vector<float>& out) {
        BusRig rig;
        // A few props in the way so contacts take part too.
        for (int i = 0; i < 6; ++i) {
            BodyDesc d;
            d.mass = 30.0f;
            // The props form a diagonal line across the road, from x = -2 at z = 25 to x = 2 at z
            // = 35.
            d.position = {-2.0f + 0.8f * static_cast<float>(i), 0.5f, 25.0f + 2.0f * static_cast<float>(i)};
            BodyId b = rig.world.createBody(d);
            ColliderDesc c;
            c.halfExtents = glm::vec3(0.4f);
            rig.world.createCollider(c, b);
        }
        for (int s = 0; s < 500; ++s) {
            // Time is computed from the step number, not summed up, so rounding does not build up
            // over the 500 steps.
            float t = static_cast<float>(s) * kStep;
            // Full throttle for 7 s, one second of coasting, then a brake of 0.7 for the last two,
            // with the steering swinging from side to side throughout.
            rig.bus->setThrottle(t < 7.0f ? 1.0f : 0.0f);
            rig.bus->setBrake(t >= 8.0f ? 0.7f : 0.0f);
            rig.bus->setSteer(0.6f * std::sin(t * 0.9f));
            rig.world.step(kStep);
        }
        glm::vec3 p = rig.world.position(rig.body);
        glm::quat q = rig.world.rotation(rig.body);
        glm::vec3 v = rig.world.velocity(rig.body);
        // Position comes first, so index 2 is z, which is used below to check that the bus drove.
        // With the four wheel spins added, 16 floats are compared.
        out = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, rig.bus->engineRpm(), rig.bus->fuel()};
        for (int i = 0; i < rig.bus->wheelCount(); ++i) out.push_back(rig.bus->wheel(i).spinRadians);
    };
    std::vector<float> first, second;
    drive(first);
    drive(second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_GT(std::abs(first[2]), 30.0f);  // it really drove
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// ---------------------------------------------------------------- drivetrain alone

TEST(DrivetrainTest, AutomaticShiftsUpWithSpeedAndDownWhenSlowing) {
    Drivetrain d;
    int gear = d.gear();
    EXPECT_EQ(gear, 1);
    // A gear is added when it differs from the last one seen, so a gearbox that hunted back and
    // forth would leave extra entries and fail the comparison.
    std::vector<int> seen{gear};
    for (float kmh = 0.0f; kmh <= 85.0f; kmh += 0.5f) {
        // Twenty updates are 0.4 s at each speed, which gives a shift time to finish before the
        // speed changes again. Dividing by 3.6 turns km/h into metres per second.
        for (int i = 0; i < 20; ++i) d.update(kmh / 3.6f, 1.0f, kStep);
        if (d.gear() != seen.back()) seen.push_back(d.gear());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    for (float kmh = 85.0f; kmh >= 5.0f; kmh -= 0.5f) {
        for (int i = 0; i < 20; ++i) d.update(kmh / 3.6f, 0.0f, kStep);
    }
    EXPECT_EQ(d.gear(), 1);
}

TEST(DrivetrainTest, ManualGearsStayWhereTheDriverPutsThem) {
    DrivetrainSettings s;
    s.automatic = false;
    Drivetrain d(s);
    for (int i = 0; i < 100; ++i) d.update(60.0f / 3.6f, 1.0f, kStep);
    EXPECT_EQ(d.gear(), 1);
    // First gear at 60 km/h is past the rev limit. A manual gearbox does not shift up to help; it
    // gives no force.
    EXPECT_FLOAT_EQ(d.update(60.0f / 3.6f, 1.0f, kStep).driveForce, 0.0f);  // over the rev limit
    EXPECT_TRUE(d.gearUp(60.0f / 3.6f));
    // The second step up is accepted while the first shift is still in progress.
    EXPECT_TRUE(d.gearUp(60.0f / 3.6f));
    EXPECT_EQ(d.gear(), 3);
    EXPECT_TRUE(d.shifting());
    EXPECT_FLOAT_EQ(d.update(60.0f / 3.6f, 1.0f, 0.1f).driveForce, 0.0f);  // no drive mid-shift
    // With the 0.1 s update above, these ten steps make 0.3 s since the shift, after which the
    // drive must be back.
    for (int i = 0; i < 10; ++i) d.update(60.0f / 3.6f, 1.0f, kStep);
    EXPECT_GT(d.update(60.0f / 3.6f, 1.0f, kStep).driveForce, 0.0f);
}

TEST(DrivetrainTest, GearLeverTable) {
    struct Case {
        bool automatic;
        int from;
        // The speed is signed, with negative meaning backwards, since the limits depend on the
        // direction of travel too.
        float kmh;
        bool up;
        bool accepted;
        int to;
    };
    const Case cases[] = {
        {true, 1, 0.0f, false, true, 0},     // drive -> neutral
        {true, 0, 0.0f, false, true, -1},    // neutral -> reverse at standstill
        {true, 0, 30.0f, false, false, 0},   // no reverse at speed
        {true, -1, 0.0f, false, false, -1},  // nothing below reverse
        {true, -1, 0.0f, true, true, 0},
        {true, 0, -20.0f, true, false, 0},   // no first while backing up fast
        {true, 3, 50.0f, true, false, 3},    // the automatic picks forward gears
        {false, 3, 50.0f, true, true, 4},
        {false, 5, 80.0f, true, false, 5},   // top gear
        {false, 2, 20.0f, false, true, 1},
        {false, 1, 3.0f, false, true, 0},
        {false, 0, 3.0f, false, true, -1},   // under the 5 km/h limit
    };
    for (const Case& c : cases) {
        DrivetrainSettings s;
        // Each case begins with a manual gearbox at standstill, which accepts any starting gear in
        // the table. The mode under test is set afterwards and must leave that gear in place.
        s.automatic = false;
        Drivetrain d(s);
        ASSERT_TRUE(d.selectGear(c.from, 0.0f));
        d.setAutomatic(c.automatic);
        float speed = c.kmh / 3.6f;
        bool accepted = c.up ? d.gearUp(speed) : d.gearDown(speed);
        EXPECT_EQ(accepted, c.accepted) << c.automatic << " " << c.from << (c.up ? " up" : " down") << " at " << c.kmh;
        EXPECT_EQ(d.gear(), c.to) << c.automatic << " " << c.from << (c.up ? " up" : " down") << " at " << c.kmh;
    }
}

TEST(DrivetrainTest, NeutralAndReverseForces) {
    Drivetrain d;
    ASSERT_TRUE(d.selectGear(0, 0.0f));
    EXPECT_FLOAT_EQ(d.update(0.0f, 1.0f, kStep).driveForce, 0.0f);
    // Nothing ties the engine to the wheels in neutral, so the revs rise although the speed passed
    // in is 0.
    EXPECT_GT(d.rpm(), 2000.0f);  // revving freely
    ASSERT_TRUE(d.selectGear(-1, 0.0f));
    // The throttle is still given as a positive value; the reverse gear turns the force negative.
    EXPECT_LT(d.update(0.0f, 1.0f, kStep).driveForce, 0.0f);
    // At 25 km/h backwards the force drops to zero and does not turn positive, so the gearbox
    // stops pushing but does not brake.
    EXPECT_FLOAT_EQ(d.update(-25.0f / 3.6f, 1.0f, kStep).driveForce, 0.0f);  // past the reverse top speed
}

}  // namespace
}  // namespace eng
