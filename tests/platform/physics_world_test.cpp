/*
 * Drives PhysicsWorld through its public calls with GoogleTest and checks bodies, triggers, ray
 * and sphere queries, compound bodies, layer filtering, contact events, repeatability and
 * character movement. The fixture owns one world plus two growing event lists. Its run() steps the
 * world at a fixed 0.02 s and copies out the events after each step, since the world reports just
 * the latest step's. Tests that loop over cases build a local PhysicsWorld per case, so that no
 * bodies, settings or contacts carry over. Expected values are mostly worked out by hand from the
 * shapes, speeds and step length, so changing a size or duration usually means recomputing the
 * bounds beside it.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace eng {
namespace {

// Seconds per step, so 50 steps make one second. Many bounds below count on it, such as 10 N on 2
// kg for one step giving 10 / 2 * 0.02 = 0.1 m/s.
constexpr float kStep = 0.02f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// GoogleTest constructs a new fixture object for each test, so the world and both event lists
// start out empty every time.
class PhysicsWorldTest : public ::testing::Test {
protected:
    // The log's memory lives outside the fixture and would otherwise carry warnings from an
    // earlier test into the counts made by log::count.
    void SetUp() override { log::clearMemory(); }

    // Advances the fixture's world, not a local one, and gathers events as it goes. A test that
    // calls world.step() itself gets nothing in the lists unless it also calls collect().
    void run(float seconds) {
        // Rounding to the nearest step matters because 0.02 has no exact float form: a quotient
        // such as 0.2 / 0.02 may land just under 10, and plain truncation would then lose a step.
        int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) {
            world.step(kStep);
            collect();
        }
    }
    // Appends without clearing, so the lists hold the whole history since the test began or last
    // called clear(). Calling it twice for one step would count the same events twice.
    void collect() {
        for (const TriggerEvent& e : world.events().triggers) triggers.push_back(e);
        for (const CollisionEvent& e : world.events().collisions) collisions.push_back(e);
    }

    // A static floor whose top is at y = 0.
    ColliderId floor(int layer = 0, std::uint64_t user = 900) {
        // With no body passed to createCollider the collider is static and its offset is a world
        // position. The centre at y = -0.5 plus the half height of 0.5 puts the top at 0, which is
        // why a unit box comes to rest with its centre at 0.5.
        ColliderDesc d;
        d.halfExtents = {50.0f, 0.5f, 50.0f};
        d.offset = {0.0f, -0.5f, 0.0f};
        d.layer = layer;
        d.userValue = user;
        return world.createCollider(d);
    }

    // Makes a dynamic body with one cube collider. The collider's user value is ten times the
    // body's, so user 5 gives body 5 and collider 50, and a test can tell which of the two an
    // event reports.
    BodyId box(glm::vec3 at, float mass = 1.0f, std::uint64_t user = 1, int layer = 0, float half = 0.5f) {
        BodyDesc b;
        b.position = at;
        b.mass = mass;
        b.userValue = user;
        BodyId id = world.createBody(b);
        ColliderDesc c;
        c.halfExtents = glm::vec3(half);
        c.layer = layer;
        c.userValue = user * 10;
        world.createCollider(c, id);
        return id;
    }

    // A bodiless trigger cube, so `at` is its world centre and `half` its reach along each axis.
    ColliderId staticTrigger(glm::vec3 at, float half, std::uint64_t user) {
        ColliderDesc d;
        d.halfExtents = glm::vec3(half);
        d.offset = at;
        d.trigger = true;
        d.userValue = user;
        return world.createCollider(d);
    }

    // Counts the gathered entries or exits by the user value of the visiting collider, not of its
    // body or of the trigger. Each comparison adds 0 or 1.
    int triggerCount(bool entered, std::uint64_t otherUser) const {
        int n = 0;
        for (const TriggerEvent& e : triggers) n += (e.entered == entered && e.other.colliderUser == otherUser);
        return n;
    }
    int collisionCount(ContactPhase phase) const {
        int n = 0;
        for (const CollisionEvent& e : collisions) n += e.phase == phase;
        return n;
    }

    PhysicsWorld world;
    // History filled by collect(). References into either list are invalidated by clear() and can
    // be by a further run(), since push_back may reallocate.
    std::vector<TriggerEvent> triggers;
    std::vector<CollisionEvent> collisions;
};

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsWorldTest, BodyFallsUnderGravityAndRestsOnTheFloor) {
    // The same fall must come out alike whether a step is solved whole or in three substeps, and
    // splitting it must not multiply the Entered event.
    for (int substeps : {1, 3}) {
        PhysicsSettings settings;
        settings.substeps = substeps;
        PhysicsWorld w(settings);
        ColliderDesc ground;
        ground.halfExtents = {50.0f, 0.5f, 50.0f};
        ground.offset.y = -0.5f;
        w.createCollider(ground);
        BodyDesc d;
        d.position = {0.0f, 5.0f, 0.0f};
        BodyId b = w.createBody(d);
        w.createCollider(ColliderDesc{}, b);
        int entered = 0;
        // 25 steps are 0.5 s: speed reaches about 4.9 m/s and the drop is about 1.2 m, so the body
        // is still well above the floor. No contact can start here, which is why this loop need
        // not look at the events.
        for (int i = 0; i < 25; ++i) w.step(kStep);
        EXPECT_NEAR(w.velocity(b).y, -9.81f * 0.5f, 0.05f) << substeps;
        EXPECT_LT(w.position(b).y, 5.0f - 1.0f) << substeps;
        // Three more seconds cover the rest of the 4.5 m fall, which takes about 0.96 s in total,
        // and leave time to settle. Summing over the steps shows that a resting contact does not
        // report Entered again.
        for (int i = 0; i < 150; ++i) {
            w.step(kStep);
            for (const CollisionEvent& e : w.events().collisions) entered += e.phase == ContactPhase::Entered;
        }
        EXPECT_NEAR(w.position(b).y, 0.5f, 0.02f) << substeps;
        EXPECT_NEAR(glm::length(w.velocity(b)), 0.0f, 0.05f) << substeps;
        EXPECT_EQ(entered, 1) << substeps;
    }
}

// Velocity is divided by (1 + drag * step) once per step. With drag 100 the divisor is 3, so 20
// m/s becomes 6.67 after one step and 0.74 after three. The divisor is at least 1 for non-negative
// drag, so even a huge drag cannot reverse the motion.
TEST_F(PhysicsWorldTest, DragScalesVelocityEveryStep) {
    struct Case {
        float drag;
        int steps;
    };
    for (Case c : {Case{0.0f, 10}, Case{1.0f, 10}, Case{100.0f, 1}, Case{100.0f, 3}}) {
        PhysicsWorld w;
        BodyDesc d;
        // Gravity is off and the body has no collider, so drag is the one thing that changes the
        // velocity.
        d.useGravity = false;
        d.drag = c.drag;
        d.angularDrag = 0.0f;
        BodyId b = w.createBody(d);
        w.setVelocity(b, {20.0f, 0.0f, 0.0f});
        for (int i = 0; i < c.steps; ++i) w.step(kStep);
        float expected = 20.0f * std::pow(1.0f / (1.0f + c.drag * kStep), static_cast<float>(c.steps));
        EXPECT_NEAR(w.velocity(b).x, expected, 1e-3f * 20.0f) << "drag " << c.drag << " steps " << c.steps;
    }
}

TEST_F(PhysicsWorldTest, DragOfHundredHoldsAHeavyBodyWithinASecond) {
    floor();
    BodyId bus = box({0.0f, 0.5f, 0.0f}, 12000.0f, 1, 0, 0.5f);
    // Lets the body settle on the floor first, so that the speed set next is the only motion left
    // to stop.
    run(0.2f);
    world.setVelocity(bus, {15.0f, 0.0f, 0.0f});
    world.setDrag(bus, 100.0f);
    run(1.0f);
    EXPECT_LT(glm::length(world.velocity(bus)), 0.01f);
    float x = world.position(bus).x;
    // Drag 100 leaves a third of the speed per step, so the slide is a short geometric sum: 15 *
    // 0.02 = 0.3 m per step at full speed, adding up to 0.15 m if damping comes before the move
    // and 0.45 m if it comes after. Both fit the bound.
    EXPECT_LT(x, 0.5f);  // 15 m/s held to well under a metre
    // A second later the body must be where it was: drag has to hold it, not let it creep.
    run(1.0f);
    EXPECT_NEAR(world.position(bus).x, x, 1e-3f);
}

TEST_F(PhysicsWorldTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float mass;
        float input;
        float expectedDv;
    };
    // Each mode appears with two masses to show which ones divide by it. For an input of 10 and
    // mass 2, Force gives 0.1, Acceleration 0.2, Impulse 5 and VelocityChange 10. With mass 50,
    // Force and Impulse shrink 25-fold while the other two stay put.
    const Case cases[] = {
        {ForceMode::Force, 2.0f, 10.0f, 10.0f / 2.0f * kStep},
        {ForceMode::Acceleration, 2.0f, 10.0f, 10.0f * kStep},
        {ForceMode::Impulse, 2.0f, 10.0f, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 2.0f, 10.0f, 10.0f},
        {ForceMode::Force, 50.0f, 10.0f, 10.0f / 50.0f * kStep},
        {ForceMode::Acceleration, 50.0f, 10.0f, 10.0f * kStep},
        {ForceMode::Impulse, 50.0f, 10.0f, 10.0f / 50.0f},
        {ForceMode::VelocityChange, 50.0f, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        BodyDesc d;
        d.mass = c.mass;
        d.useGravity = false;
        BodyId b = w.createBody(d);
        ColliderDesc s;
        w.createCollider(s, b);
        w.addForce(b, {c.input, 0.0f, 0.0f}, c.mode);
        w.step(kStep);
        EXPECT_NEAR(w.velocity(b).x, c.expectedDv, 1e-4f) << "mode " << static_cast<int>(c.mode) << " mass " << c.mass;
        // Continuous modes last one step; nothing is added afterwards.
        w.step(kStep);
        EXPECT_NEAR(w.velocity(b).x, c.expectedDv, 1e-4f) << "second step, mode " << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsWorldTest, TorqueModesTurnTheBody) {
    // Runs one torque for one step in a world of its own and returns the spin about y. Angular
    // drag is zero because the expected values include no damping.
    auto spin = [](ForceMode mode, float input) {
        PhysicsWorld w;
        BodyDesc d;
        d.mass = 3.0f;
        d.useGravity = false;
        d.angularDrag = 0.0f;
        BodyId b = w.createBody(d);
        ColliderDesc s;
        w.createCollider(s, b);
        w.addTorque(b, {0.0f, input, 0.0f}, mode);
        w.step(kStep);
        return w.angularVelocity(b).y;
    };
    EXPECT_NEAR(spin(ForceMode::VelocityChange, 2.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(spin(ForceMode::Acceleration, 2.0f), 2.0f * kStep, 1e-5f);
    // A torque held for one step equals its impulse over that step, whatever the inertia.
    float fromTorque = spin(ForceMode::Force, 5.0f);
    EXPECT_GT(fromTorque, 0.0f);
    // Torque 5 held for 0.02 s equals an angular impulse of 0.1. Comparing the two results with
    // each other avoids having to know the box's inertia.
    EXPECT_NEAR(spin(ForceMode::Impulse, 5.0f * kStep), fromTorque, 1e-5f);
}

TEST_F(PhysicsWorldTest, ForceAtAnOffsetPointAlsoTurns) {
    BodyDesc d;
    d.useGravity = false;
    BodyId b = world.createBody(d);
    world.createCollider(ColliderDesc{}, b);
    // The force comes first and the world point second. The torque is arm times force, (1,0,0) x
    // (0,0,1) = (0,-1,0), hence the negative spin about y. Both velocities are read without a step
    // in between, so an impulse has to act at once.
    world.addForceAtPosition(b, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    EXPECT_NEAR(world.velocity(b).z, 1.0f, 1e-5f);
    EXPECT_LT(world.angularVelocity(b).y, -0.1f);  // x-arm pushed along +z turns about -y
}

TEST_F(PhysicsWorldTest, NonFiniteInputIsRefusedWithAWarningAndTheStateKept) {
    // The lambdas capture nothing, which is what lets them convert to plain function pointers and
    // sit in a constant table.
    struct Case {
        const char* name;
        void (*apply)(PhysicsWorld&, BodyId);
    };
    const Case cases[] = {
        {"velocity", [](PhysicsWorld& w, BodyId b) { w.setVelocity(b, {kNaN, 0.0f, 0.0f}); }},
        {"angular velocity", [](PhysicsWorld& w, BodyId b) { w.setAngularVelocity(b, {0.0f, kInf, 0.0f}); }},
        {"position", [](PhysicsWorld& w, BodyId b) { w.setPosition(b, {0.0f, kInf, 0.0f}); }},
        {"rotation", [](PhysicsWorld& w, BodyId b) { w.setRotation(b, glm::quat(kNaN, 0.0f, 0.0f, 0.0f)); }},
        {"force", [](PhysicsWorld& w, BodyId b) { w.addForce(b, {kNaN, 0.0f, 0.0f}); }},
        {"impulse", [](PhysicsWorld& w, BodyId b) { w.addForce(b, {0.0f, -kInf, 0.0f}, ForceMode::Impulse); }},
        {"torque", [](PhysicsWorld& w, BodyId b) { w.addTorque(b, {0.0f, 0.0f, kNaN}, ForceMode::VelocityChange); }},
        {"force at point",
         [](PhysicsWorld& w, BodyId b) { w.addForceAtPosition(b, {1.0f, 0.0f, 0.0f}, {kNaN, 0.0f, 0.0f}); }},
        {"drag", [](PhysicsWorld& w, BodyId b) { w.setDrag(b, kNaN); }},
        {"mass", [](PhysicsWorld& w, BodyId b) { w.setMass(b, kInf); }},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        BodyDesc d;
        d.useGravity = false;
        d.position = {1.0f, 2.0f, 3.0f};
        BodyId b = w.createBody(d);
        w.createCollider(ColliderDesc{}, b);
        w.setVelocity(b, {0.5f, 0.0f, 0.0f});
        // Creating and setting up the body comes before this, so the count of one belongs to the
        // bad call alone.
        log::clearMemory();
        c.apply(w, b);
        EXPECT_EQ(log::count(LogLevel::Warning, "refused"), 1) << c.name;
        // Stepping after the refusal matters: a bad value stored but not yet used would spread
        // into the position here. The kept velocity of 0.5 must move x by exactly one step, from 1
        // to 1.01. EXPECT_NEAR fails on NaN, so these checks also catch non-finite results.
        w.step(kStep);
        glm::vec3 p = w.position(b);
        EXPECT_NEAR(p.x, 1.0f + 0.5f * kStep, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, 2.0f, 1e-6f) << c.name;
        EXPECT_NEAR(p.z, 3.0f, 1e-6f) << c.name;
        EXPECT_NEAR(w.velocity(b).x, 0.5f, 1e-6f) << c.name;
        EXPECT_TRUE(std::isfinite(w.rotation(b).w)) << c.name;
        EXPECT_NEAR(glm::length(w.angularVelocity(b)), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(w.mass(b), 1.0f, 1e-6f) << c.name;
        EXPECT_NEAR(w.drag(b), 0.0f, 1e-6f) << c.name;
    }
}

// An empty id is the failure result of both create calls. Each refused call must also log one
// warning, and the total is checked at the end.
TEST_F(PhysicsWorldTest, BadCreationValuesGiveEmptyIdsWithAWarning) {
    BodyDesc massless;
    massless.mass = 0.0f;
    EXPECT_TRUE(world.createBody(massless).empty());
    BodyDesc nowhere;
    nowhere.position.x = kNaN;
    EXPECT_TRUE(world.createBody(nowhere).empty());

    ColliderDesc flat;
    flat.halfExtents = {1.0f, 0.0f, 1.0f};
    EXPECT_TRUE(world.createCollider(flat).empty());
    ColliderDesc badLayer;
    badLayer.layer = 32;
    EXPECT_TRUE(world.createCollider(badLayer).empty());
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow indices 0 to 2, so 3 points past the end.
    mesh->indices = {0, 1, 3};
    ColliderDesc badMesh;
    badMesh.shape = ShapeKind::Mesh;
    badMesh.mesh = mesh;
    EXPECT_TRUE(world.createCollider(badMesh).empty());
    // badMesh shares this mesh through its pointer, so repairing the indices here repairs badMesh
    // as well. From now on the mesh itself is valid and only the kind of body decides.
    mesh->indices = {0, 1, 2};
    BodyDesc dynamic;
    BodyId body = world.createBody(dynamic);
    EXPECT_TRUE(world.createCollider(badMesh, body).empty()) << "a mesh on a dynamic body";
    // The same descriptor is accepted without a body, which shows that the refusal above came from
    // the dynamic body and not from the mesh.
    EXPECT_FALSE(world.createCollider(badMesh).empty());
    // Two bodies, the flat box, the bad layer, the bad index and the mesh on a dynamic body make
    // six. The valid body and the static mesh must add none.
    EXPECT_EQ(log::count(LogLevel::Warning, "refused"), 6);
}

TEST_F(PhysicsWorldTest, StaleHandlesReadAsGone) {
    BodyId first = box({0.0f, 0.0f, 0.0f});
    world.destroyBody(first);
    BodyId second = box({5.0f, 0.0f, 0.0f}, 1.0f, 2);
    EXPECT_EQ(first.index, second.index);  // the slot is reused...
    EXPECT_FALSE(world.contains(first));   // ...but the old handle does not reach the new body
    EXPECT_TRUE(world.contains(second));
    // Reading through a stale handle gives 0, not the new body's value of 2, and writing through
    // it below must leave the new body in place.
    EXPECT_EQ(world.userValue(first), 0u);
    world.setPosition(first, {100.0f, 0.0f, 0.0f});
    EXPECT_NEAR(world.position(second).x, 5.0f, 1e-6f);
}

TEST_F(PhysicsWorldTest, GravityOffKinematicAndFrozenRotation) {
    BodyDesc floating;
    floating.useGravity = false;
    floating.position = {0.0f, 3.0f, 0.0f};
    BodyId a = world.createBody(floating);
    world.createCollider(ColliderDesc{}, a);
    BodyId k = box({4.0f, 3.0f, 0.0f});
    world.setKinematic(k, true);
    BodyDesc frozen;
    frozen.useGravity = false;
    frozen.position = {8.0f, 3.0f, 0.0f};
    // True locks an axis. The torque asks for 5 rad/s about all three axes, and only y may keep
    // it. The bound of 4 further down leaves room for some loss through angular damping.
    frozen.freezeRotation = {true, false, true};
    BodyId f = world.createBody(frozen);
    world.createCollider(ColliderDesc{}, f);
    world.addTorque(f, {5.0f, 5.0f, 5.0f}, ForceMode::VelocityChange);
    run(1.0f);
    EXPECT_NEAR(world.position(a).y, 3.0f, 1e-5f);
    EXPECT_NEAR(world.position(k).y, 3.0f, 1e-5f);
    EXPECT_NEAR(world.angularVelocity(f).x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.angularVelocity(f).z, 0.0f, 1e-6f);
    EXPECT_GT(world.angularVelocity(f).y, 4.0f);

    // Both switches must take effect on live bodies. Half a second of falling covers about 1.25 m,
    // which takes each from y = 3 to below 2.
    world.setKinematic(k, false);
    world.setUseGravity(a, true);
    run(0.5f);
    EXPECT_LT(world.position(a).y, 2.0f);
    EXPECT_LT(world.position(k).y, 2.0f);
}

// ---------------------------------------------------------------- triggers

TEST_F(PhysicsWorldTest, TriggerReportsOneEntryPerVisitAndOneExitPerLeaving) {
    staticTrigger({0.0f, 0.0f, 0.0f}, 1.0f, 500);
    BodyDesc d;
    d.useGravity = false;
    d.position = {5.0f, 0.0f, 0.0f};
    d.userValue = 7;
    BodyId b = world.createBody(d);
    ColliderDesc c;
    c.radius = 0.3f;
    c.shape = ShapeKind::Sphere;
    c.userValue = 70;
    world.createCollider(c, b);

    run(0.2f);
    EXPECT_TRUE(triggers.empty());
    // The trigger reaches 1 m from the origin and the sphere's radius is 0.3, so they overlap
    // while |x| is under 1.3. The teleports to 0 and 0.5 are inside and the one to 5 is outside.
    world.setPosition(b, {0.0f, 0.0f, 0.0f});  // in
    run(0.5f);                                   // hold
    EXPECT_EQ(triggerCount(true, 70), 1);
    EXPECT_EQ(triggerCount(false, 70), 0);
    world.setPosition(b, {5.0f, 0.0f, 0.0f});  // out
    run(0.5f);
    EXPECT_EQ(triggerCount(false, 70), 1);
    world.setPosition(b, {0.5f, 0.0f, 0.0f});  // in again
    run(0.5f);
    EXPECT_EQ(triggerCount(true, 70), 2);
    EXPECT_EQ(triggerCount(false, 70), 1);
    ASSERT_FALSE(triggers.empty());
    // This reference points into the list and must not be used after the clear() below.
    const TriggerEvent& e = triggers.front();
    EXPECT_EQ(e.trigger.colliderUser, 500u);
    EXPECT_TRUE(e.trigger.body.empty());
    EXPECT_EQ(e.other.bodyUser, 7u);
    EXPECT_EQ(e.other.body, b);

    // Driving straight through gives one entry and one exit as well.
    triggers.clear();
    // The body was left inside at x = 0.5, so this jump causes an exit of its own. It then covers
    // 12 m at 8 m/s, or 0.16 m per step, spending about 16 steps inside, so the passage cannot
    // fall between two steps.
    world.setPosition(b, {-4.0f, 0.0f, 0.0f});
    world.setVelocity(b, {8.0f, 0.0f, 0.0f});
    run(1.5f);
    EXPECT_EQ(triggerCount(true, 70), 1);
    EXPECT_EQ(triggerCount(false, 70), 2);  // the leap out of the trigger, then the drive-through
}

// A visitor that vanishes can no longer be seen to move out, so the exit has to come from the
// change itself. The loop covers disabling and destroying on both sides, and destroying the
// visitor's body.
TEST_F(PhysicsWorldTest, RemovingEitherSideWhileInsideReportsLeft) {
    enum class Change { DisableOther, DestroyOther, DisableTrigger, DestroyTrigger, DestroyOtherBody };
    for (Change change : {Change::DisableOther, Change::DestroyOther, Change::DisableTrigger, Change::DestroyTrigger,
                          Change::DestroyOtherBody}) {
        PhysicsWorld w;
        ColliderDesc t;
        t.halfExtents = glm::vec3(2.0f);
        t.trigger = true;
        t.userValue = 500;
        ColliderId trigger = w.createCollider(t);
        BodyDesc d;
        d.useGravity = false;
        d.userValue = 7;
        BodyId b = w.createBody(d);
        ColliderDesc c;
        c.userValue = 70;
        ColliderId inside = w.createCollider(c, b);
        std::vector<TriggerEvent> seen;
        // Gathers from the local world. The fixture's run() would step the wrong one.
        auto stepAndCollect = [&](int n) {
            for (int i = 0; i < n; ++i) {
                w.step(kStep);
                seen.insert(seen.end(), w.events().triggers.begin(), w.events().triggers.end());
            }
        };
        stepAndCollect(3);
        // One entry in three steps confirms the pair was overlapping before the change. Without it
        // a later exit would prove nothing.
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_TRUE(seen[0].entered);
        switch (change) {
            case Change::DisableOther: w.setColliderEnabled(inside, false); break;
            case Change::DestroyOther: w.destroyCollider(inside); break;
            case Change::DisableTrigger: w.setColliderEnabled(trigger, false); break;
            case Change::DestroyTrigger: w.destroyCollider(trigger); break;
            // Destroying a body leaves its colliders behind as static ones, and triggers ignore
            // static colliders, so this counts as leaving although the shape stays in place.
            case Change::DestroyOtherBody: w.destroyBody(b); break;
        }
        // Five steps instead of one, so that a repeated exit would show up as a third event.
        stepAndCollect(5);
        ASSERT_EQ(seen.size(), 2u) << static_cast<int>(change);
        EXPECT_FALSE(seen[1].entered);
        // The exit still carries all the user values, even when the collider or body they came
        // from has been destroyed.
        EXPECT_EQ(seen[1].trigger.colliderUser, 500u);
        EXPECT_EQ(seen[1].other.colliderUser, 70u);
        EXPECT_EQ(seen[1].other.bodyUser, 7u);
        // Turning the collider back on while it is still inside counts as a new visit. Only this
        // change can be undone by a single call on the visitor.
        if (change == Change::DisableOther) {
            w.setColliderEnabled(inside, true);
            stepAndCollect(3);
            ASSERT_EQ(seen.size(), 3u);
            EXPECT_TRUE(seen[2].entered);
        }
    }
}

TEST_F(PhysicsWorldTest, TriggersIgnoreStaticCollidersAndOtherTriggersAndTheirOwnBody) {
    floor();
    staticTrigger({0.0f, 0.0f, 0.0f}, 1.0f, 500);  // overlaps the static floor
    staticTrigger({0.5f, 0.0f, 0.0f}, 1.0f, 501);  // and the other trigger
    BodyDesc d;
    d.useGravity = false;
    // Far from both static triggers, which end at x = 1.5. The body's own trigger, 2 m to each
    // side, reaches down to the floor's top at y = 0, so it meets just its own box and a static
    // collider.
    d.position = {20.0f, 2.0f, 0.0f};
    BodyId b = world.createBody(d);
    world.createCollider(ColliderDesc{}, b);
    ColliderDesc own;
    own.trigger = true;
    own.halfExtents = glm::vec3(2.0f);
    own.userValue = 502;
    world.createCollider(own, b);  // overlaps its own body's box
    run(0.5f);
    EXPECT_TRUE(triggers.empty());
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsWorldTest, DefaultQueriesSkipTheIgnoreRaycastLayer) {
    // Default colliders are boxes with 0.5 m half extents, so the near one's face is at z = 2.5
    // and the far one's at 5.5. The far descriptor is copied from the near one and must have its
    // layer set back to 0.
    ColliderDesc near;
    near.offset = {0.0f, 0.0f, 3.0f};
    near.layer = kIgnoreRaycastLayer;
    near.userValue = 2;
    world.createCollider(near);
    ColliderDesc far = near;
    far.offset.z = 6.0f;
    far.layer = 0;
    far.userValue = 1;
    world.createCollider(far);

    // An infinite length is accepted as "no limit", unlike the infinities refused elsewhere. The
    // normal faces back along the ray.
    auto hit = world.raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, kInf);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 1u);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    QueryOptions all;
    all.layerMask = kAllLayers;
    // The direction has length 2 here: callers need not normalise it.
    hit = world.raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 100.0f, all);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 2u);

    // A sphere cast measures how far the centre travels, so contact comes one radius early, at 5.5
    // - 0.25 = 5.25.
    auto sphere = world.sphereCast({0.0f, 0.0f, 0.0f}, 0.25f, {0.0f, 0.0f, 1.0f}, 100.0f);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->collider.colliderUser, 1u);
    EXPECT_NEAR(sphere->distance, 5.25f, 2e-2f);

    EXPECT_FALSE(world.raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 5.0f));  // too short
    EXPECT_FALSE(world.raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, kInf));

    std::vector<RayHit> every = world.raycastAll({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, all);
    // With every layer included both boxes are returned, the nearer one first.
    ASSERT_EQ(every.size(), 2u);
    EXPECT_EQ(every[0].collider.colliderUser, 2u);
    EXPECT_EQ(every[1].collider.colliderUser, 1u);
}

TEST_F(PhysicsWorldTest, IgnoreTriggersSkipsTriggers) {
    staticTrigger({0.0f, 0.0f, 3.0f}, 0.5f, 3);
    ColliderDesc wall;
    wall.offset = {0.0f, 0.0f, 6.0f};
    wall.userValue = 1;
    world.createCollider(wall);
    QueryOptions solidOnly;
    // Triggers are hit by default. The option has to be passed to each query that wants solid
    // colliders alone.
    solidOnly.ignoreTriggers = true;

    auto hit = world.raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 3u);
    hit = world.raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, solidOnly);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 1u);
    auto sphere = world.sphereCast({0.0f, 0.0f, 0.0f}, 0.2f, {0.0f, 0.0f, 1.0f}, 100.0f, solidOnly);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->collider.colliderUser, 1u);
    EXPECT_EQ(world.raycastAll({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, solidOnly).size(), 1u);
}

TEST_F(PhysicsWorldTest, QueriesSeeBodiesWhereTheLastStepLeftThem) {
    BodyDesc d;
    d.useGravity = false;
    d.userValue = 4;
    BodyId b = world.createBody(d);
    world.createCollider(ColliderDesc{}, b);
    world.setVelocity(b, {0.0f, 0.0f, 10.0f});
    run(1.0f);  // now about z = 10
    // The body moved 10 m from the origin, so a ray dropped at z = 10 finds it only if queries
    // follow moved bodies. From y = 5 to the top at 0.5 is 4.5 m.
    auto hit = world.raycast({0.0f, 5.0f, 10.0f}, {0.0f, -1.0f, 0.0f}, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.bodyUser, 4u);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsWorldTest, ARayIgnoresWhatItStartsIn) {
    ColliderDesc small;
    small.userValue = 1;
    world.createCollider(small);
    ColliderDesc road;  // large boxes are where Bullet's own answer differs
    road.halfExtents = {500.0f, 0.5f, 500.0f};
    road.offset = {0.0f, -20.0f, 0.0f};
    road.userValue = 2;
    world.createCollider(road);
    ColliderDesc ahead;
    ahead.offset = {0.0f, 0.0f, 5.0f};
    ahead.userValue = 3;
    world.createCollider(ahead);
    ColliderDesc far = ahead;
    // Embedded in the road at its mid height, so the second ray starts inside the road and must
    // still find this box ahead of it.
    far.offset = {3.0f, -20.0f, 5.0f};
    far.userValue = 4;
    world.createCollider(far);
    QueryOptions all;
    all.layerMask = kAllLayers;
    auto hit = world.raycast({0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 1.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 3u);
    hit = world.raycast({3.0f, -20.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 4u);
    // A single hit means the list form leaves out the collider the ray starts in, just as the
    // nearest-hit form does.
    EXPECT_EQ(world.raycastAll({3.0f, -20.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, all).size(), 1u);
}

TEST_F(PhysicsWorldTest, RaysOnALargeBoxLandOnItsFace) {
    ColliderDesc road;
    road.halfExtents = {500.0f, 0.5f, 500.0f};
    road.offset.y = -0.5f;
    world.createCollider(road);
    for (int i = 0; i < 50; ++i) {
        // Moves the start in x, y and z together to sample many spots on the 1000 m box. The rays
        // go straight down to y = 0, so the distance must equal the starting height, at most 1.28
        // m here.
        glm::vec3 from(-3.0f + 0.13f * static_cast<float>(i), 0.3f + 0.02f * static_cast<float>(i), 0.7f * static_cast<float>(i));
        auto hit = world.raycast(from, {0.0f, -1.0f, 0.0f}, 5.0f);
        ASSERT_TRUE(hit) << i;
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f) << i;
        EXPECT_NEAR(hit->distance, from.y, 1e-3f) << i;
    }
}

// A wheel's ray meets boxes and spheres by an exact test; it must find what the
// general convex ray finds, as near, with the same normal.
TEST_F(PhysicsWorldTest, WheelRaysFindWhatTheConvexRayFinds) {
    struct Shape {
        ShapeKind kind;
        glm::vec3 size;  // half extents of a box; x is the radius of a sphere or capsule
        glm::vec3 at;
        glm::vec3 turnDegrees = glm::vec3(0.0f);
        bool onBody = false;  // a child of one dynamic body, with the other shapes so marked
    };
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
        glm::vec3 from;
        glm::vec3 direction;
        float length;
        // Also the index into ids below, which holds because exactly one collider is created per
        // shape, in the same order.
        int expectedShape;  // index in shapes, -1 for a miss
        // A negative value means that no closed-form distance is given, and the comparison with
        // the convex ray is then the only distance check.
        float exactDistance = -1.0f;  // m, where it is known; the exact test must land on it
        float convexTolerance = 1e-3f;  // m; Bullet's convex ray is less sure at grazing angles
    };
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    // Some distances are worked out by hand. For the first sphere the ray passes sqrt(0.0125) from
    // the centre, so it meets the surface sqrt(0.25 - 0.0125) = 0.487 above centre height, and 2 -
    // 0.487 = 1.513. On the long box the ray must drop 0.3 at slope 0.05, which takes 6 m in x and
    // 6 * sqrt(1.0025) along the ray. On the sphere's side it runs 0.9 off centre, giving 3 -
    // sqrt(0.19) = 2.564, while 1.01 off centre misses the unit sphere.
    const Case cases[] = {
        {"a box from above", {{ShapeKind::Box, {2.0f, 0.5f, 2.0f}, {0.0f, -0.5f, 0.0f}}}, {0.3f, 2.0f, 0.2f}, down, 5.0f, 0,
         2.0f},
        {"a sphere", {{ShapeKind::Sphere, {0.5f, 0, 0}, {0.0f, 1.0f, 0.0f}}}, {0.1f, 3.0f, 0.05f}, down, 5.0f, 0,
         2.0f - std::sqrt(0.25f - 0.0125f)},
        {"a turned box", {{ShapeKind::Box, {1.0f, 0.5f, 1.5f}, {0.0f, 0.0f, 0.0f}, {15.0f, 40.0f, 25.0f}}},
         {0.2f, 4.0f, 0.1f}, down, 8.0f, 0},
        {"a box seen from the side", {{ShapeKind::Box, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}}},
         {-6.0f, 0.3f, 0.2f}, {1.0f, 0.0f, 0.0f}, 10.0f, 0},
        {"past a box", {{ShapeKind::Box, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}}, {1.5f, 3.0f, 0.0f}, down, 5.0f, -1},
        {"short of a box", {{ShapeKind::Box, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}}, {0.0f, 3.0f, 0.0f}, down, 1.5f, -1},
        {"from inside a box", {{ShapeKind::Box, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}}, {0.2f, 0.1f, 0.0f}, down, 5.0f, -1},
        {"from inside a sphere", {{ShapeKind::Sphere, {1.0f, 0, 0}, {0.0f, 0.0f, 0.0f}}}, {0.2f, 0.1f, 0.0f}, down, 5.0f, -1},
        {"grazing a long box's top", {{ShapeKind::Box, {10.0f, 0.5f, 10.0f}, {0.0f, -0.5f, 0.0f}}},
         {-5.0f, 0.3f, 0.0f}, {1.0f, -0.05f, 0.0f}, 10.0f, 0, 6.0f * std::sqrt(1.0f + 0.05f * 0.05f)},
        {"grazing a sphere's side", {{ShapeKind::Sphere, {1.0f, 0, 0}, {0.0f, 0.0f, 0.0f}}}, {-3.0f, 0.9f, 0.0f},
         {1.0f, 0.0f, 0.0f}, 6.0f, 0, 3.0f - std::sqrt(1.0f - 0.81f), 5e-3f},
        {"past a sphere's side", {{ShapeKind::Sphere, {1.0f, 0, 0}, {0.0f, 0.0f, 0.0f}}}, {-3.0f, 1.01f, 0.0f},
         {1.0f, 0.0f, 0.0f}, 6.0f, -1},
        {"the nearer of a ball on a road",
         {{ShapeKind::Box, {10.0f, 0.5f, 10.0f}, {0.0f, -0.5f, 0.0f}}, {ShapeKind::Sphere, {0.4f, 0, 0}, {0.0f, 0.4f, 0.0f}}},
         {0.1f, 3.0f, 0.0f}, down, 5.0f, 1},
        {"one box of a body made of two",
         {{ShapeKind::Box, {0.4f, 0.4f, 0.4f}, {-1.0f, 1.0f, 0.0f}, glm::vec3(0.0f), true},
          {ShapeKind::Box, {0.4f, 0.4f, 0.4f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, true}},
         {1.1f, 3.0f, 0.0f}, down, 5.0f, 1},
        {"a capsule, met by the convex test", {{ShapeKind::Capsule, {0.5f, 0, 0}, {0.0f, 1.0f, 0.0f}}},
         {0.1f, 4.0f, 0.0f}, down, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        // Stays empty until the first shape marked onBody, which creates the body. Later marked
        // shapes join that one, giving a compound with several children.
        BodyId body;
        std::vector<ColliderId> ids;
        for (const Shape& sh : c.shapes) {
            ColliderDesc d;
            d.shape = sh.kind;
            // Size and radius are both filled in whatever the kind. Spheres carry zeros in two
            // half extents and are still accepted, although a box with a zero extent would be
            // refused.
            d.halfExtents = sh.size;
            d.radius = sh.size.x;
            // glm builds the quaternion from Euler angles in radians, so the table's degrees need
            // converting.
            d.rotation = glm::quat(glm::radians(sh.turnDegrees));
            d.offset = sh.at;
            if (sh.onBody) {
                if (body.empty()) {
                    BodyDesc b;
                    b.useGravity = false;
                    body = w.createBody(b);
                }
                ids.push_back(w.createCollider(d, body));
            } else {
                ids.push_back(w.createCollider(d));
            }
            ASSERT_FALSE(ids.back().empty());
        }
        const auto convex = w.raycast(c.from, c.direction, c.length);
        const auto exact = w.wheelRaycast(c.from, c.direction, c.length);
        // Both rays are asserted to hit or miss as expected before either result is dereferenced.
        // Once these pass, checking `exact` alone is enough to skip the misses.
        ASSERT_EQ(convex.has_value(), c.expectedShape >= 0);
        ASSERT_EQ(exact.has_value(), c.expectedShape >= 0);
        if (!exact) continue;
        EXPECT_EQ(exact->collider.collider, ids[static_cast<std::size_t>(c.expectedShape)]);
        EXPECT_EQ(convex->collider.collider, exact->collider.collider);
        EXPECT_NEAR(exact->distance, convex->distance, c.convexTolerance);
        if (c.exactDistance >= 0.0f) {
            EXPECT_NEAR(exact->distance, c.exactDistance, 1e-5f);
        }
        // For unit normals, a dot product above 0.9995 means they differ by less than about 1.8
        // degrees.
        EXPECT_GT(glm::dot(exact->normal, convex->normal), 0.9995f);
        EXPECT_NEAR(glm::length(exact->normal), 1.0f, 1e-5f);
        // The distance is in metres along the unit direction. The grazing case's direction is
        // slightly longer than 1, so it is normalised here before it is scaled.
        EXPECT_LT(glm::distance(exact->point, c.from + glm::normalize(c.direction) * exact->distance), 1e-4f);
    }
}

TEST_F(PhysicsWorldTest, WheelRaysOnBoxesAndSpheresLandExactlyOnTheSurface) {
    // Where the answer is known to the millimetre: the top of a long road, the top of a ball.
    ColliderDesc road;
    road.halfExtents = {500.0f, 0.5f, 500.0f};
    road.offset.y = -0.5f;
    world.createCollider(road);
    ColliderDesc ball;
    ball.shape = ShapeKind::Sphere;
    ball.radius = 0.5f;
    ball.offset = {40.0f, 0.5f, 0.0f};
    world.createCollider(ball);
    for (int i = 0; i < 30; ++i) {
        // Starts run from x = -300 to 280. The one at x = 40, the ball's x, has z = 119, so none
        // of these rays touches the ball.
        const glm::vec3 from(-300.0f + 20.0f * static_cast<float>(i), 0.3f + 0.05f * static_cast<float>(i), 7.0f * static_cast<float>(i));
        auto hit = world.wheelRaycast(from, {0.0f, -1.0f, 0.0f}, 5.0f);
        ASSERT_TRUE(hit) << i;
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-6f) << i;
    }
    // The ball rests on the road with its top at y = 1, so the ray must stop there and not go on
    // to the road.
    auto top = world.wheelRaycast({40.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5.0f);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->point.y, 1.0f, 1e-5f);
}

TEST_F(PhysicsWorldTest, ASphereCastIgnoresWhatItStartsIn) {
    ColliderDesc around;
    around.halfExtents = glm::vec3(1.0f);
    around.userValue = 1;
    world.createCollider(around);
    ColliderDesc ahead;
    ahead.offset = {0.0f, 0.0f, 5.0f};
    ahead.userValue = 2;
    world.createCollider(ahead);
    // The sphere starts wholly inside the first cube, 0.3 against 1.0, and has to pass out through
    // it to reach the second.
    auto hit = world.sphereCast({0.0f, 0.0f, 0.0f}, 0.3f, {0.0f, 0.0f, 1.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 2u);
}

// ---------------------------------------------------------------- compound bodies

TEST_F(PhysicsWorldTest, ChildColliderReportsItsOwnUserValueAndItsBodys) {
    floor();
    BodyDesc d;
    d.position = {0.0f, 3.0f, 0.0f};
    d.userValue = 40;
    // The bumper reaches 1.3 m below the body's centre and the hull only 0.5 m, so the bumper
    // touches first and the body comes to rest near y = 1.3.
    BodyId bus = world.createBody(d);
    ColliderDesc hull;
    hull.halfExtents = {1.0f, 0.5f, 2.0f};
    hull.userValue = 41;
    world.createCollider(hull, bus);
    ColliderDesc bumper;  // a child object's collider hanging below the hull
    bumper.halfExtents = {0.3f, 0.3f, 0.3f};
    bumper.offset = {0.0f, -1.0f, 1.5f};
    bumper.userValue = 42;
    world.createCollider(bumper, bus);
    // The bumper sits 1.5 m forward of the centre, so a body free to turn would tip over it and
    // bring the hull down too.
    world.setFreezeRotation(bus, {true, true, true});  // stand on the bumper alone

    run(2.0f);
    // Points into the collisions list, so no further run() or clear() may come before its last
    // use.
    const CollisionEvent* first = nullptr;
    for (const CollisionEvent& e : collisions) {
        if (e.phase == ContactPhase::Entered) {
            first = &e;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    // Which side of an event is a and which is b is not something to rely on, so the bus is picked
    // out by its body's user value.
    const ColliderRef& busSide = first->a.bodyUser == 40 ? first->a : first->b;
    const ColliderRef& floorSide = first->a.bodyUser == 40 ? first->b : first->a;
    EXPECT_EQ(busSide.colliderUser, 42u);  // the bumper lands first
    EXPECT_EQ(busSide.body, bus);
    EXPECT_EQ(floorSide.colliderUser, 900u);
    // A collider without a body reports 0 as its body's user value.
    EXPECT_EQ(floorSide.bodyUser, 0u);

    // From above at z = 1.5 the hull, which extends to z = 2, covers the bumper.
    auto hit = world.raycast({0.0f, 10.0f, 1.5f}, {0.0f, -1.0f, 0.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 41u);
    EXPECT_EQ(hit->collider.bodyUser, 40u);
    // Level with the bumper's centre, about y = 0.3, the ray runs beneath the hull's underside at
    // about 0.8 and meets the bumper's front.
    hit = world.raycast({0.0f, world.position(bus).y - 1.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 42u);
    EXPECT_EQ(hit->collider.bodyUser, 40u);
}

TEST_F(PhysicsWorldTest, TriggerOnAMovingBodyNamesItsBody) {
    ColliderDesc wall;
    wall.offset = {0.0f, 0.0f, 10.0f};
    wall.halfExtents = {5.0f, 5.0f, 0.5f};
    wall.userValue = 1;
    world.createCollider(wall);
    BodyDesc d;
    d.useGravity = false;
    d.userValue = 60;
    BodyId b = world.createBody(d);
    world.createCollider(ColliderDesc{}, b);
    ColliderDesc sensor;
    sensor.trigger = true;
    sensor.offset = {0.0f, 0.0f, 3.0f};
    sensor.halfExtents = glm::vec3(0.5f);
    sensor.userValue = 61;
    world.createCollider(sensor, b);
    world.setVelocity(b, {0.0f, 0.0f, 5.0f});
    // The sensor's front is at z = 3.5 and the wall's face at 9.5, so they meet after 6 m, or 1.2
    // s. By 1.5 s the body has gone 7.5 m and its own front is at 8, still short of the wall.
    // Static colliders do count for a trigger that is on a moving body.
    run(1.5f);
    ASSERT_FALSE(triggers.empty());
    EXPECT_TRUE(triggers[0].entered);
    EXPECT_EQ(triggers[0].trigger.colliderUser, 61u);
    EXPECT_EQ(triggers[0].trigger.bodyUser, 60u);
    EXPECT_EQ(triggers[0].other.colliderUser, 1u);
    // The sensor reached the wall before the body did.
    EXPECT_LT(world.position(b).z, 9.0f);
}

TEST_F(PhysicsWorldTest, DestroyingABodyLeavesItsCollidersStaticWhereTheyWere) {
    BodyDesc d;
    d.position = {2.0f, 0.0f, 0.0f};
    d.useGravity = false;
    BodyId b = world.createBody(d);
    ColliderDesc c;
    c.offset = {0.0f, 0.0f, 4.0f};
    c.userValue = 9;
    ColliderId col = world.createCollider(c, b);
    world.destroyBody(b);
    // No step runs between destroyBody and these checks, so the collider must be free of its body,
    // and visible to queries at (2, 0, 4), straight away.
    EXPECT_TRUE(world.contains(col));
    EXPECT_TRUE(world.colliderBody(col).empty());
    auto hit = world.raycast({2.0f, 5.0f, 4.0f}, {0.0f, -1.0f, 0.0f}, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 9u);
    EXPECT_EQ(hit->collider.bodyUser, 0u);
}

TEST_F(PhysicsWorldTest, AStaticColliderAttachedToABodyMovesWithIt) {
    ColliderDesc sign;  // placed before its object got a rigid body
    sign.offset = {0.0f, 5.0f, 0.0f};
    sign.userValue = 12;
    ColliderId c = world.createCollider(sign);
    BodyDesc d;
    d.position = {0.0f, 5.0f, 0.0f};
    d.userValue = 13;
    BodyId b = world.createBody(d);
    // Once attached, the offset is relative to the body, so zero puts the sign at the body's
    // centre. The quaternion is the identity, with w first.
    world.attachCollider(c, b, {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(world.colliderBody(c), b);
    run(0.5f);
    float y = world.colliderPosition(c).y;
    // Half a second of falling is about 1.25 m, from 5 to about 3.75.
    EXPECT_LT(y, 4.0f);
    auto hit = world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.colliderUser, 12u);
    EXPECT_EQ(hit->collider.bodyUser, 13u);
    // An empty body id detaches the collider and makes it static. The offset is a world position
    // again, so passing the current y keeps it where it was.
    world.attachCollider(c, {}, {0.0f, y, 0.0f}, glm::quat(1, 0, 0, 0));
    run(0.5f);
    EXPECT_FLOAT_EQ(world.colliderPosition(c).y, y);
    EXPECT_TRUE(world.colliderBody(c).empty());
}

// ---------------------------------------------------------------- collision matrix and events

TEST_F(PhysicsWorldTest, MovingAColliderToAnIgnoredLayerEndsItsContacts) {
    floor(8);
    // On layer 0, so the pair switched off below does not concern this box until its collider
    // changes layer.
    BodyId b = box({0.0f, 0.6f, 0.0f}, 1.0f, 5);
    run(0.5f);
    ASSERT_EQ(collisionCount(ContactPhase::Entered), 1);
    world.ignoreLayerCollision(8, 9);
    // The box's own collider moves to layer 9 and drops through.
    std::vector<ColliderId> mine;
    // box() returns just the body's id, so the collider's id is taken from the recorded contacts.
    // This has to happen before the list is cleared.
    for (const CollisionEvent& e : collisions) mine.push_back(e.a.bodyUser == 5 ? e.a.collider : e.b.collider);
    ASSERT_FALSE(mine.empty());
    world.setColliderLayer(mine.front(), 9);
    collisions.clear();
    run(0.5f);
    // The contact must end by the layer change itself, since the box is still touching the floor
    // at that moment.
    EXPECT_EQ(collisionCount(ContactPhase::Exited), 1);
    EXPECT_LT(world.position(b).y, -0.2f);
}

TEST_F(PhysicsWorldTest, CollisionMatrixStopsAPair) {
    floor(8);
    world.ignoreLayerCollision(8, 9);
    // Set as (8, 9) and read as (9, 8): the order of the two layers does not matter. Layer 8 still
    // collides with itself.
    EXPECT_FALSE(world.layersCollide(9, 8));
    EXPECT_TRUE(world.layersCollide(8, 8));
    BodyId ghost = box({0.0f, 2.0f, 0.0f}, 1.0f, 1, 9);
    BodyId solid = box({3.0f, 2.0f, 0.0f}, 1.0f, 2, 0);
    run(1.5f);
    // A free fall of 1.5 s is about 11 m, so the ghost ends far below the floor while the box on
    // layer 0 stops on it.
    EXPECT_LT(world.position(ghost).y, -2.0f);
    EXPECT_NEAR(world.position(solid).y, 0.5f, 0.02f);
    for (const CollisionEvent& e : collisions) {
        EXPECT_NE(e.a.bodyUser, 1u);
        EXPECT_NE(e.b.bodyUser, 1u);
    }
    // Turning the pair back on lets the next body land.
    world.ignoreLayerCollision(8, 9, false);
    BodyId lands = box({-3.0f, 2.0f, 0.0f}, 1.0f, 3, 9);
    run(1.5f);
    EXPECT_NEAR(world.position(lands).y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, CollisionMatrixAppliesPerChildCollider) {
    floor(8);
    world.ignoreLayerCollision(8, 9);
    BodyDesc d;
    d.position = {0.0f, 3.0f, 0.0f};
    BodyId b = world.createBody(d);
    ColliderDesc low;  // on a layer that passes through the floor
    low.halfExtents = glm::vec3(0.5f);
    low.offset = {0.0f, -1.0f, 0.0f};
    low.layer = 9;
    world.createCollider(low, b);
    ColliderDesc high;
    high.halfExtents = glm::vec3(0.5f);
    high.offset = {1.5f, 0.0f, 0.0f};
    world.createCollider(high, b);
    // The supporting child is 1.5 m to one side, so without this the body would tip over instead
    // of settling level.
    world.setFreezeRotation(b, {true, true, true});
    run(2.0f);
    // Filtering goes by collider, not by body. If the lower child collided, it would hold the body
    // at y = 1.5 instead.
    EXPECT_NEAR(world.position(b).y, 0.5f, 0.03f);  // resting on the higher child
}

TEST_F(PhysicsWorldTest, CollisionEnteredStayedAndExited) {
    floor();
    BodyId b = box({0.0f, 2.0f, 0.0f}, 1.0f, 5);
    run(1.0f);
    ASSERT_EQ(collisionCount(ContactPhase::Entered), 1);
    const CollisionEvent& hit = collisions.front();
    // The box may be either side, and both the relative velocity and the normal are given from a's
    // side, so their signs flip when the box is b.
    const bool boxIsA = hit.a.bodyUser == 5;
    // 1.5 m of fall: about 5.4 m/s at impact.
    float approach = boxIsA ? hit.relativeVelocity.y : -hit.relativeVelocity.y;
    EXPECT_NEAR(approach, -std::sqrt(2.0f * 9.81f * 1.5f), 0.3f);
    ASSERT_FALSE(hit.contacts.empty());
    float up = boxIsA ? hit.contacts[0].normal.y : -hit.contacts[0].normal.y;
    EXPECT_GT(up, 0.9f);  // from the floor towards the box
    // The fall of 1.5 m uses about 0.55 s of the second, which leaves about 22 steps in contact. A
    // greater drop height or a shorter run would break this bound.
    EXPECT_GT(collisionCount(ContactPhase::Stay), 20);
    EXPECT_EQ(collisionCount(ContactPhase::Exited), 0);

    world.setPosition(b, {0.0f, 3.0f, 0.0f});
    // An upward speed keeps the box clear of the floor for the whole run, so that one Exited and
    // no Stay can follow the jump.
    world.setVelocity(b, {0.0f, 5.0f, 0.0f});
    collisions.clear();
    run(0.1f);
    EXPECT_EQ(collisionCount(ContactPhase::Exited), 1);
    EXPECT_EQ(collisionCount(ContactPhase::Stay), 0);
}

TEST_F(PhysicsWorldTest, SameInputsGiveBitIdenticalPositions) {
    // Builds and runs the same scene from nothing in a new world, so any dependence on leftover
    // state, addresses or iteration order could show up as a difference between the two calls.
    auto simulate = [](std::vector<float>& out) {
        PhysicsWorld w;
        ColliderDesc ground;
        ground.halfExtents = {20.0f, 0.5f, 20.0f};
        ground.offset.y = -0.5f;
        w.createCollider(ground);
        std::vector<BodyId> bodies;
        for (int i = 0; i < 40; ++i) {
            BodyDesc d;
            // Staggered columns of alternating boxes and spheres, each turned a little more than
            // the last, fall onto one another and produce many contacts, where small differences
            // would grow.
            d.position = {0.3f * static_cast<float>(i % 5), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 3)};
            d.rotation = glm::angleAxis(0.1f * static_cast<float>(i), glm::normalize(glm::vec3(1, 2, 3)));
            BodyId b = w.createBody(d);
            ColliderDesc c;
            c.shape = i % 2 ? ShapeKind::Sphere : ShapeKind::Box;
            c.radius = 0.4f;
            c.halfExtents = glm::vec3(0.4f);
            w.createCollider(c, b);
            bodies.push_back(b);
        }
        for (int s = 0; s < 500; ++s) {
            // The push comes at a fixed step, so that outside input is part of what has to repeat.
            if (s == 100) w.addForce(bodies[3], {50.0f, 0.0f, 0.0f}, ForceMode::Impulse);
            w.step(kStep);
        }
        for (BodyId b : bodies) {
            glm::vec3 p = w.position(b);
            glm::quat q = w.rotation(b);
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    };
    std::vector<float> first, second;
    simulate(first);
    simulate(second);
    ASSERT_EQ(first.size(), second.size());
    // Compares raw bits with no tolerance over 40 bodies of 7 floats. The size check above keeps
    // memcmp within both arrays.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// ---------------------------------------------------------------- character controller

class CharacterTest : public PhysicsWorldTest {
protected:
    // The position is the centre, so with a height of 1.8 a character standing on y = 0 is at y =
    // 0.9. The value 77 is what triggers report as the visiting collider's user value.
    CharacterId walker(glm::vec3 at) {
        CharacterDesc d;
        d.position = at;
        d.radius = 0.4f;
        d.height = 1.8f;
        d.userValue = 77;
        return world.createCharacter(d);
    }
    void wall(glm::vec3 centre, glm::vec3 half) {
        ColliderDesc d;
        d.offset = centre;
        d.halfExtents = half;
        world.createCollider(d);
    }
};

TEST_F(CharacterTest, FallsOntoTheGroundAndStandsThere) {
    floor();
    CharacterId c = walker({0.0f, 4.0f, 0.0f});
    EXPECT_FALSE(world.isGrounded(c));
    // No moveCharacter call is needed for falling: step() applies gravity to the character. After
    // 0.3 s it should be near -2.9 m/s.
    run(0.3f);
    EXPECT_LT(world.characterVerticalSpeed(c), -2.0f);
    run(1.5f);
    EXPECT_TRUE(world.isGrounded(c));
    EXPECT_NEAR(world.characterPosition(c).y, 0.9f, 0.05f);
    // Landing resets the fall speed to zero, so it does not build up while the character stands.
    EXPECT_FLOAT_EQ(world.characterVerticalSpeed(c), 0.0f);
}

TEST_F(CharacterTest, SlidesAlongAWallInsteadOfStopping) {
    floor();
    wall({0.0f, 1.0f, 3.0f}, {10.0f, 1.0f, 0.5f});  // its face at z = 2.5
    CharacterId c = walker({0.0f, 0.92f, 0.0f});
    run(0.2f);
    unsigned hits = 0;
    for (int i = 0; i < 50; ++i) {
        // The hit flags of all the moves are combined, because the early moves have not reached
        // the wall yet.
        hits |= world.moveCharacter(c, {0.05f, 0.0f, 0.1f});  // diagonally into the wall
        world.step(kStep);
    }
    glm::vec3 p = world.characterPosition(c);
    EXPECT_TRUE(hits & kHitSides);
    // The centre must stay one radius, 0.4 m, from the face, so z can reach about 2.1. Unhindered
    // it would have gone 5 m. In x the full 50 * 0.05 = 2.5 m should remain.
    EXPECT_LT(p.z, 2.5f - 0.4f + 1e-3f);  // never into the wall
    EXPECT_GT(p.z, 2.0f);                 // but right up to it
    EXPECT_GT(p.x, 2.4f);                 // and along it
    EXPECT_TRUE(world.isGrounded(c));
}

TEST_F(CharacterTest, ClimbsALowStepButNotAHighOne) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    // Which rises can be climbed is decided by the descriptor's default step limit, which must lie
    // between these two heights.
    for (Case k : {Case{0.2f, true}, Case{0.6f, false}}) {
        PhysicsWorld w;
        ColliderDesc ground;
        ground.halfExtents = {20.0f, 0.5f, 20.0f};
        ground.offset.y = -0.5f;
        w.createCollider(ground);
        ColliderDesc step;
        step.halfExtents = {5.0f, k.stepHeight / 2.0f, 5.0f};
        step.offset = {0.0f, k.stepHeight / 2.0f, 7.0f};  // its edge at z = 2
        w.createCollider(step);
        CharacterDesc d;
        // Size is left at the defaults, and the bounds below count on a radius of 0.4 and a
        // standing centre height of 0.9.
        d.position = {0.0f, 0.92f, 0.0f};
        CharacterId c = w.createCharacter(d);
        // Settles the character on the ground before it walks.
        for (int i = 0; i < 20; ++i) w.step(kStep);
        // 60 moves of 0.1 m would cover 6 m. Past the low edge at z = 2 the centre rises by the
        // step's 0.2 to about 1.1, while the high one stops it at z = 1.6.
        for (int i = 0; i < 60; ++i) {
            w.moveCharacter(c, {0.0f, 0.0f, 0.1f});
            w.step(kStep);
        }
        glm::vec3 p = w.characterPosition(c);
        if (k.climbs) {
            EXPECT_GT(p.z, 4.0f) << k.stepHeight;
            EXPECT_NEAR(p.y, 0.9f + k.stepHeight, 0.06f) << k.stepHeight;
        } else {
            EXPECT_LT(p.z, 2.0f - 0.4f + 1e-3f) << k.stepHeight;
            EXPECT_NEAR(p.y, 0.9f, 0.06f) << k.stepHeight;
        }
        EXPECT_TRUE(w.isGrounded(c)) << k.stepHeight;
    }
}

TEST_F(CharacterTest, WalkingOffALedgeFallsAndTriggersSeeTheCharacter) {
    ColliderDesc ledge;
    ledge.halfExtents = {1.0f, 0.5f, 1.0f};
    ledge.offset = {0.0f, 2.5f, 0.0f};  // top at y = 3
    world.createCollider(ledge);
    floor();
    // Spans z from 2.5 to 5.5 and y up to 2.5, so the character comes into it as it drops from the
    // ledge and ends inside it.
    staticTrigger({0.0f, 1.0f, 4.0f}, 1.5f, 300);
    CharacterId c = walker({0.0f, 3.92f, 0.0f});
    run(0.2f);
    ASSERT_TRUE(world.isGrounded(c));
    // The move is a displacement for one step, so it is repeated before each step: 40 * 0.1 = 4 m,
    // well past the ledge's edge at z = 1. run() cannot be used here, so collect() is called by
    // hand to keep the trigger events.
    for (int i = 0; i < 40; ++i) {
        world.moveCharacter(c, {0.0f, 0.0f, 0.1f});
        world.step(kStep);
        collect();
    }
    run(1.0f);
    EXPECT_TRUE(world.isGrounded(c));
    EXPECT_NEAR(world.characterPosition(c).y, 0.9f, 0.05f);
    // Asserted, not just expected, because triggers[0] is read next and needs at least one event.
    ASSERT_GE(triggerCount(true, 77), 1);
    EXPECT_EQ(triggers[0].trigger.colliderUser, 300u);
    // A character also has a body id, and this is the one a trigger names as its visitor.
    EXPECT_EQ(triggers[0].other.body, world.characterBody(c));
}

}  // namespace
}  // namespace eng
