// Rigid bodies, colliders, events and queries as the game sees them: fixture
// scenes loaded from JSON text and stepped through the engine's frames.
#include "platform/physics/physics.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace eng {
namespace {

// Loads small scenes from JSON text, steps them through engine frames and checks what bodies,
// colliders, hooks and queries report. The recorder components append each hook they hear to one
// shared list of strings, and count() tallies exact matches in it. The fixture clears that list
// and resets the engine, the log, the layer pairs and gravity, since all of them outlive a single
// test. A test calls load(), then run(), then inspects objects by path; tests that loop over cases
// call SetUp() again themselves to get a fresh world for each case.
std::vector<std::string> g_hooks;

// What a hook does to the scene when it hears of an entry.
enum class OnEnter { Nothing, DeactivateOther, DestroyOther, DeactivateSelf, DestroySelf, GiveOtherABody };

// Records the physics hooks it hears, as "object:hook:other object".
class HookRecorder : public Component {
    ENG_COMPONENT(HookRecorder)
public:
    // Holds the enum as a plain int because scenes give it as a number, so the order of OnEnter's
    // values matters: the cone scene writes 5 for GiveOtherABody.
    int action = 0;  // an OnEnter
    // Contacts and impulse are copies from the latest onCollisionEnter, kept so that a test can
    // read them after the step is over.
    std::vector<ContactPoint> lastContacts;
    Vec3 lastImpulse{0.f};

    void onTriggerEnter(Collider& other) override {
        // Noted before acting, because the action may deactivate or destroy either object and the
        // entry must be counted all the same.
        note("enter", other.object());
        act(other);
    }
    void onTriggerStay(Collider& other) override { note("stay", other.object()); }
    void onTriggerExit(Collider& other) override { note("exit", other.object()); }
    void onCollisionEnter(const Collision& c) override {
        note("hit", *c.gameObject);
        lastContacts = c.contacts;
        lastImpulse = c.impulse;
    }
    void onCollisionExit(const Collision& c) override { note("part", *c.gameObject); }

    static void bind(ClassBuilder<HookRecorder>& b) { b.field("action", &HookRecorder::action); }

private:
    void note(const char* hook, const SceneObject& other) {
        g_hooks.push_back(object().name + ":" + hook + ":" + other.name);
    }
    void act(Collider& other) {
        switch (static_cast<OnEnter>(action)) {
            case OnEnter::Nothing: break;
            case OnEnter::DeactivateOther: other.object().setActive(false); break;
            case OnEnter::DestroyOther: engine().destroy(&other.object()); break;
            case OnEnter::DeactivateSelf: object().setActive(false); break;
            // This destroys the object whose hook is still running, so nothing after it in act()
            // or its caller may touch a member.
            case OnEnter::DestroySelf: engine().destroy(&object()); break;
            case OnEnter::GiveOtherABody: {
                // As a prop knocked over by the bus: a body, a push, and no longer a trigger.
                auto* rb = other.object().addComponent<Rigidbody>();
                // The push comes right after the body is added, still inside the hook, so it only
                // works if the new body accepts forces at once.
                rb->addForce(Vec3(0.f, 0.f, 5.f), ForceMode::Impulse);
                other.setTrigger(false);
                break;
            }
        }
    }
};
ENG_REGISTER(HookRecorder)

// Counts the collision stays it hears, as "object:stay-contact:other object".
class StayListener : public Component {
    ENG_COMPONENT(StayListener)
public:
    // Kept out of HookRecorder on purpose: stay events are only made for colliders with a
    // listener, and the sleeping-pair test relies on a crate with just a HookRecorder getting
    // none.
    void onCollisionStay(const Collision& c) override {
        g_hooks.push_back(object().name + ":stay-contact:" + c.gameObject->name);
    }
};
ENG_REGISTER(StayListener)

int count(const std::string& entry) {
    // Compares whole entries, so "Gate:enter:Ball" and "Ball:enter:Gate" are counted apart, and
    // two recorders on one object add two equal entries.
    int n = 0;
    for (const std::string& h : g_hooks) n += h == entry ? 1 : 0;
    return n;
}

class PhysicsComponents : public ::testing::Test {
protected:
    // Also called by hand at the top of loops over cases, so it must clear everything an earlier
    // case could leave behind: scene, log, recorded hooks, ignored layer pairs and gravity.
    void SetUp() override {
        engine().reset();
        log::clearMemory();
        g_hooks.clear();
        Physics::resetLayerCollisions();
        Physics::setGravity(Vec3(0.f, -9.81f, 0.f));
    }
    void TearDown() override {
        engine().reset();
        Physics::resetLayerCollisions();
    }

    void load(const std::string& objects) {
        std::string err;
        // Callers pass the object entries alone, separated by commas; the brackets and the scene's
        // name are added here. A second load in the same test replaces the scene.
        auto def = parseScene(R"({"scene": "Fixture", "objects": [)" + objects + "]}", "fixture.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    }
    static void run(float seconds) {
        // Rounds to whole frames of 0.02 s: 0.1 s gives 5 frames. Tests that count events per step
        // depend on that number.
        const int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) engine().frame(0.02f);
    }
    static SceneObject* obj(const char* path) { return engine().find(path); }
    template <class T>
    static T* get(const char* path) {
        // A path that finds no object gives null, just as a missing component does, so a test can
        // assert on the pointer.
        SceneObject* o = obj(path);
        return o ? o->getComponent<T>() : nullptr;
    }
};

// A 40 m square ground whose top is at y = 0.
constexpr const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}, {"type": "HookRecorder"}]})";

TEST_F(PhysicsComponents, BodiesFallRestOrHoldAsTheirFlagsSay) {
    struct Case {
        const char* flags;
        float expectedY;
    };
    const Case cases[] = {
        {R"("useGravity": true, "isKinematic": false)", 0.5f},   // falls and rests on the ground
        {R"("useGravity": false, "isKinematic": false)", 5.f},   // floats
        {R"("useGravity": true, "isKinematic": true)", 5.f},     // moved only by code
    };
    for (const Case& c : cases) {
        // Resets the world between cases; otherwise the crate of the case before would still be
        // there under the same name.
        SetUp();
        load(std::string(kGround) + R"(, {"name": "Crate", "position": [0, 5, 0], "components": [
                 {"type": "Rigidbody", "mass": 20, )" + c.flags + R"(}, {"type": "BoxCollider"}]})");
        // The fall from 5 to 0.5 m takes just under 1 s, which leaves about 2 s to come to rest.
        // The default box is 1 m wide, so its centre rests at 0.5.
        run(3.f);
        EXPECT_NEAR(obj("Crate")->transform.position().y, c.expectedY, 0.05f) << c.flags;
        EXPECT_NEAR(get<Rigidbody>("Crate")->velocity().y, 0.f, 0.05f) << c.flags;
    }
}

TEST_F(PhysicsComponents, AKinematicBodyLetGoFallsFromWhereCodeLastPutIt) {
    load(std::string(kGround) + R"(, {"name": "Rock", "position": [0, 5, 0], "components": [
             {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}]})");
    run(0.5f);
    obj("Rock")->transform.setPosition(Vec3(3.f, 6.f, 0.f));
    // No step runs between the move and this call, so the switch to dynamic must itself take in
    // the new transform. Otherwise the rock would fall from x = 0.
    get<Rigidbody>("Rock")->setKinematic(false);
    run(2.f);
    EXPECT_NEAR(obj("Rock")->transform.position().x, 3.f, 1e-3f);
    EXPECT_NEAR(obj("Rock")->transform.position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponents, ValuesWrittenBeforeActivationReachTheBody) {
    load(R"({"name": "Puck", "active": false, "position": [0, 1, 0], "components": [
             {"type": "Rigidbody", "useGravity": false, "drag": 0, "velocity": [3, 0, 0]}, {"type": "SphereCollider"}]})");
    // Taken from the list of roots: the puck is the scene's only object and is still inactive
    // here.
    SceneObject* puck = engine().sceneRoots().front();
    ASSERT_FALSE(puck->getComponent<Rigidbody>()->hasBody());
    puck->setActive(true);
    ASSERT_TRUE(puck->getComponent<Rigidbody>()->hasBody());
    // With no drag and no gravity, the 3 m/s from the scene carries the puck 3 m in 1 s. It would
    // stay at 0 if the velocity set before the body existed were lost.
    run(1.f);
    EXPECT_NEAR(puck->transform.position().x, 3.f, 0.05f);
}

TEST_F(PhysicsComponents, ATriggerReportsEachEntryOnceAndEachExitOnceToBothSides) {
    load(R"({"name": "Gate", "position": [0, 1, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "HookRecorder"}]},
            {"name": "Ball", "position": [-4, 1, 0], "components": [
                {"type": "Rigidbody", "useGravity": false, "velocity": [4, 0, 0]}, {"type": "SphereCollider", "radius": 0.25},
                {"type": "HookRecorder"}]})");
    // The gate spans x from -1 to 1 and the ball's radius is 0.25, so at 4 m/s from x = -4 it
    // touches after about 0.7 s and is at the centre after 1 s.
    run(1.f);  // the ball reaches the gate and is inside
    EXPECT_EQ(count("Gate:enter:Ball"), 1);
    EXPECT_EQ(count("Ball:enter:Gate"), 1);
    EXPECT_EQ(count("Gate:exit:Ball"), 0);
    EXPECT_GT(count("Gate:stay:Ball"), 0);
    // The ball is clear of the gate once its centre passes x = 1.25, about 1.3 s after the start,
    // and ends this run near x = 4.
    run(1.f);  // through and out
    EXPECT_EQ(count("Gate:enter:Ball"), 1);
    EXPECT_EQ(count("Gate:exit:Ball"), 1);
    EXPECT_EQ(count("Ball:exit:Gate"), 1);
    // Back through: a second entry and a second exit.
    get<Rigidbody>("Ball")->setVelocity(Vec3(-4.f, 0.f, 0.f));
    run(2.f);
    EXPECT_EQ(count("Gate:enter:Ball"), 2);
    EXPECT_EQ(count("Gate:exit:Ball"), 2);
}

// The bus has a body but no collider and the hull a collider but no body, so one contact must be
// told to two objects on the moving side.
TEST_F(PhysicsComponents, AChildsColliderReportsToItsOwnObjectAndToItsBodysObject) {
    load(R"({"name": "Stop", "position": [0, 1, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "HookRecorder"}]},
            {"name": "Bus", "position": [-4, 1, 0], "components": [
                {"type": "Rigidbody", "useGravity": false, "velocity": [4, 0, 0]}, {"type": "HookRecorder"}],
             "children": [{"name": "Hull", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "HookRecorder"}]}]})");
    run(1.f);
    EXPECT_EQ(count("Bus:enter:Stop"), 1);
    EXPECT_EQ(count("Hull:enter:Stop"), 1);
    // The trigger hears of the collider that touched it.
    EXPECT_EQ(count("Stop:enter:Hull"), 1);
    // The collider finds its body on a parent, not only on its own object.
    EXPECT_EQ(get<BoxCollider>("Bus/Hull")->attachedRigidbody(), get<Rigidbody>("Bus"));
    // The child moved with its body.
    EXPECT_NEAR(obj("Bus/Hull")->transform.position().x, obj("Bus")->transform.position().x, 1e-4f);
}

TEST_F(PhysicsComponents, ABodyAddedLaterTakesOverTheCollidersBelowIt) {
    // The collider is enabled first (it comes first), so it starts static.
    load(R"({"name": "Cart", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}],
             "children": [{"name": "Roof", "position": [0, 1, 0], "components": [{"type": "SphereCollider"}]}]})");
    EXPECT_EQ(get<BoxCollider>("Cart")->attachedRigidbody(), nullptr);
    // Adding the body must hand over colliders that already stand in the world as static ones,
    // both on the cart itself and on its child.
    auto* rb = obj("Cart")->addComponent<Rigidbody>();
    EXPECT_EQ(get<BoxCollider>("Cart")->attachedRigidbody(), rb);
    EXPECT_EQ(get<SphereCollider>("Cart/Roof")->attachedRigidbody(), rb);
    // Without its body the colliders stay where they are, static again.
    rb->setEnabled(false);
    EXPECT_EQ(get<SphereCollider>("Cart/Roof")->attachedRigidbody(), nullptr);
    auto hit = Physics::raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), obj("Cart/Roof"));
    // The roof's centre is at 3 + 1 = 4 m and its radius is 0.5, so the ray from above meets it at
    // 4.5, before the cart's top at 3.5.
    EXPECT_NEAR(hit->point.y, 4.5f, 1e-3f);
}

TEST_F(PhysicsComponents, AColliderMovedUnderABodyRidesWithIt) {
    load(R"({"name": "Bus", "position": [0, 1, 0], "components": [
                {"type": "Rigidbody", "useGravity": false, "velocity": [0, 0, 2]}, {"type": "BoxCollider"}]},
            {"name": "Rider", "position": [3, 1, 0], "components": [{"type": "SphereCollider", "radius": 0.2}]})");
    SceneObject* rider = obj("Rider");
    // The rider keeps its place in the world on being parented, so its offset from the bus becomes
    // (3, 0, 0).
    rider->setParent(obj("Bus"));
    run(1.f);
    EXPECT_EQ(rider->getComponent<SphereCollider>()->attachedRigidbody(), get<Rigidbody>("Bus"));
    // After 1 s at 2 m/s the bus is at z = 2 and the rider with it. The ray aims there and meets
    // the sphere's top at 1 + 0.2 = 1.2.
    auto hit = Physics::raycast(Vec3(3.f, 5.f, 2.f), Vec3(0.f, -1.f, 0.f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), rider);
    EXPECT_NEAR(hit->point.y, 1.2f, 1e-3f);
}

TEST_F(PhysicsComponents, HooksMayDeactivateOrDestroyObjectsSafely) {
    struct Case {
        OnEnter action;
        // This and the next count rest on the gate's side being told first: a ball the gate
        // deactivates hears nothing, while a gate that removes itself still leaves the ball its
        // own entry.
        int gateEnters;       // Gate's second recorder, after the first acted
        int ballEnters;       // what the ball hears
        bool ballAliveAfter;
        bool gateAliveAfter;
    };
    const Case cases[] = {
        {OnEnter::Nothing, 1, 1, true, true},
        {OnEnter::DeactivateOther, 1, 0, true, true},
        {OnEnter::DestroyOther, 1, 0, false, true},
        {OnEnter::DeactivateSelf, 0, 1, true, true},
        {OnEnter::DestroySelf, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        load(R"({"name": "Gate", "position": [0, 1, 0], "components": [
                    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
                    {"type": "HookRecorder", "action": )" + std::to_string(static_cast<int>(c.action)) + R"(},
                    {"type": "HookRecorder"}]},
                {"name": "Ball", "position": [-4, 1, 0], "components": [
                    {"type": "Rigidbody", "useGravity": false, "velocity": [4, 0, 0]},
                    {"type": "SphereCollider", "radius": 0.25}, {"type": "HookRecorder"}]})");
        run(2.5f);
        const int action = static_cast<int>(c.action);
        // The first recorder always hears the entry; the second only while its object is still there.
        EXPECT_EQ(count("Gate:enter:Ball"), 1 + c.gateEnters) << action;
        EXPECT_EQ(count("Ball:enter:Gate"), c.ballEnters) << action;
        // A collider that went does not report leaving.
        EXPECT_EQ(count("Gate:exit:Ball") + count("Ball:exit:Gate"), c.action == OnEnter::Nothing ? 3 : 0) << action;
        // Deactivated objects still count as roots, so the number drops from 2 to 1 only in the
        // two destroying cases.
        EXPECT_EQ(engine().sceneRoots().size(), static_cast<size_t>(1 + (c.ballAliveAfter && c.gateAliveAfter ? 1 : 0)))
            << action;
    }
}

// The cone begins as a static trigger. The bus's hook gives it a body, pushes it and turns its
// trigger off, all within one callback, and the test checks that each of these took hold.
TEST_F(PhysicsComponents, APropGivenABodyInsideTheHookTumblesAway) {
    load(std::string(kGround) + R"(,
            {"name": "Cone", "static": true, "position": [0, 0.5, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true}]},
            {"name": "Bus", "position": [-3, 0.5, 0], "components": [
                {"type": "Rigidbody", "useGravity": false, "isKinematic": true}, {"type": "BoxCollider"},
                {"type": "HookRecorder", "action": 5}]})");
    run(0.1f);
    // The bus's box now spans x from -1 to 0 and overlaps the cone's -0.5 to 0.5. The run before
    // it made sure the two started apart.
    obj("Bus")->transform.setPosition(Vec3(-0.5f, 0.5f, 0.f));  // driven into the cone
    run(0.1f);
    ASSERT_EQ(count("Bus:enter:Cone"), 1);
    auto* rb = get<Rigidbody>("Cone");
    ASSERT_TRUE(rb && rb->hasBody());
    EXPECT_FALSE(get<BoxCollider>("Cone")->isTrigger());
    EXPECT_EQ(get<BoxCollider>("Cone")->attachedRigidbody(), rb);
    run(1.f);
    // The impulse of 5 on the default mass of 1 starts the cone at 5 m/s along z. The bar is set
    // at 1 m because it may scrape along the ground.
    EXPECT_GT(obj("Cone")->transform.position().z, 1.f);
}

TEST_F(PhysicsComponents, ALandingReportsTheGroundWithContactsPointingAtTheBody) {
    load(std::string(kGround) + R"(, {"name": "Crate", "position": [0, 2, 0], "components": [
             {"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "HookRecorder"}]})");
    run(1.5f);
    EXPECT_EQ(count("Crate:hit:Ground"), 1);
    EXPECT_EQ(count("Ground:hit:Crate"), 1);
    auto* crate = get<HookRecorder>("Crate");
    ASSERT_FALSE(crate->lastContacts.empty());
    for (const ContactPoint& p : crate->lastContacts) {
        // Each side gets the contact as seen from itself: the normal and impulse point towards the
        // object that hears it, so the ground's impulse below has the opposite sign.
        EXPECT_GT(p.normal.y, 0.9f);  // from the ground up into the crate
        EXPECT_NEAR(p.point.y, 0.f, 0.05f);
    }
    EXPECT_GT(crate->lastImpulse.y, 0.f);
    EXPECT_LT(get<HookRecorder>("Ground")->lastImpulse.y, 0.f);
    // Lifting the crate away in one jump must end the pair like any other parting, so a single
    // exit is expected.
    get<Rigidbody>("Crate")->teleport(Vec3(0.f, 5.f, 0.f), Quat(1.f, 0.f, 0.f, 0.f));
    run(0.1f);
    EXPECT_EQ(count("Crate:part:Ground"), 1);
}

TEST_F(PhysicsComponents, QueriesFollowTheirMaskTheTriggerOptionAndLiveLayerChanges) {
    load(R"({"name": "Wall", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
            {"name": "Hidden", "layer": 2, "position": [0, 0, 6], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
            {"name": "Zone", "position": [0, 0, 3], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 1]}]},
            {"name": "Big", "layer": 9, "position": [0, 0, 20], "scale": [2, 2, 2], "components": [{"type": "SphereCollider"}]})");
    struct Case {
        std::uint32_t mask;
        bool ignoreTriggers;
        const char* first;
        float distance;
    };
    const Case cases[] = {
        {kDefaultQueryMask, false, "Zone", 2.5f},
        {kDefaultQueryMask, true, "Wall", 9.5f},
        {kAllLayers, true, "Hidden", 5.5f},
        {1u << 9, false, "Big", 19.f},  // radius 0.5 at scale 2
    };
    for (const Case& c : cases) {
        auto hit = Physics::raycast(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 100.f, c.mask, c.ignoreTriggers);
        ASSERT_TRUE(hit) << c.first;
        EXPECT_EQ(hit->object->name, c.first);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.first;
        EXPECT_EQ(hit->collider.get(), hit->object->getComponent<Collider>());
        auto cast = Physics::sphereCast(Vec3(0.f), 0.3f, Vec3(0.f, 0.f, 1.f), 100.f, c.mask, c.ignoreTriggers);
        ASSERT_TRUE(cast) << c.first;
        EXPECT_EQ(cast->object->name, c.first);
    }
    // All four objects lie on the ray, and the trigger counts too, since the option to ignore
    // triggers is left at its default here.
    EXPECT_EQ(Physics::raycastAll(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 100.f, kAllLayers).size(), 4u);
    EXPECT_FALSE(Physics::raycast(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 2.f));  // too short
    // The wall moved to the ignore-raycast layer is skipped by the very next query.
    obj("Wall")->layer = 2;
    auto hit = Physics::raycast(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 100.f, kDefaultQueryMask, true);
    // Checks the name rather than for no hit at all, because the ray may now go on to Big behind
    // the wall.
    EXPECT_FALSE(hit && hit->object->name == std::string("Wall"));
    obj("Wall")->layer = 0;
    hit = Physics::raycast(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 100.f, kDefaultQueryMask, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Wall");
}

TEST_F(PhysicsComponents, IgnoredLayerPairsLetBodiesPassThrough) {
    load(R"({"name": "Settings", "components": [{"type": "PhysicsSceneSettings", "ignoreCollisions": [{"a": 8, "b": 0}]}]},)" +
         std::string(kGround) + R"(,
            {"name": "Ghost", "layer": 8, "position": [-2, 2, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]},
            {"name": "Solid", "layer": 9, "position": [2, 2, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]})");
    // The scene gives the pair as 8 and 0 and it is asked for as 0 and 8: the order of the two
    // layers makes no difference.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(0, 8));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(0, 9));
    run(1.5f);
    // Free fall for 1.5 s covers about 11 m, so a ghost that passed the ground is far below -2,
    // while one that was stopped would be near 0.5.
    EXPECT_LT(obj("Ghost")->transform.position().y, -2.f);
    EXPECT_NEAR(obj("Solid")->transform.position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponents, MovingAnObjectFromCodeMovesItsBodyAndColliders) {
    load(std::string(kGround) + R"(,
            {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
            {"name": "Zone", "position": [0, 1.5, 30], "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "HookRecorder"}]})");
    run(0.5f);
    // A teleport of the dynamic body through its transform holds; the body falls from there.
    obj("Crate")->transform.setPosition(Vec3(10.f, 3.f, 0.f));
    run(1.5f);
    EXPECT_NEAR(obj("Crate")->transform.position().x, 10.f, 1e-3f);
    EXPECT_NEAR(obj("Crate")->transform.position().y, 0.5f, 0.05f);
    // A static trigger moved by code catches the crate where it now stands.
    obj("Zone")->transform.setPosition(Vec3(10.f, 1.f, 0.f));
    run(0.1f);
    EXPECT_EQ(count("Zone:enter:Crate"), 1);
    // The zone now spans y from 0.5 to 1.5 and the crate's top is at 1, so the ray from above
    // meets the trigger first.
    auto hit = Physics::raycast(Vec3(10.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f), 10.f, kDefaultQueryMask, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Zone");
}

TEST_F(PhysicsComponents, NonFiniteValuesAreRefusedAndTheBodyKeepsItsState) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    load(R"({"name": "Puck", "position": [0, 1, 0], "components": [
             {"type": "Rigidbody", "useGravity": false, "velocity": [1, 0, 0]}, {"type": "SphereCollider"}]})");
    auto* rb = get<Rigidbody>("Puck");
    rb->setVelocity(Vec3(nan, 0.f, 0.f));
    rb->addForce(Vec3(0.f, inf, 0.f));
    rb->addTorque(Vec3(nan));
    rb->setPosition(Vec3(inf, 0.f, 0.f));
    rb->setMass(nan);
    rb->setDrag(-1.f);
    // One warning for each of the six calls above. The drag of -1 is finite but negative, and is
    // turned down like the NaN and infinite values.
    EXPECT_EQ(log::count(LogLevel::Warning, "refused"), 6);
    EXPECT_EQ(rb->velocity(), Vec3(1.f, 0.f, 0.f));
    EXPECT_EQ(rb->mass(), 1.f);
    // A broken transform written by game code is put back from the body.
    obj("Puck")->transform.setPosition(Vec3(nan, 1.f, 0.f));
    // The body never took the NaN and keeps its 1 m/s from x = 0, so after 1 s it is at x = 1. The
    // warning comes once, not in each of the 50 frames.
    run(1.f);
    const Vec3 p = obj("Puck")->transform.position();
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_NEAR(p.x, 1.f, 0.05f);
    EXPECT_EQ(log::count(LogLevel::Warning, "non-finite pose"), 1);
}

TEST_F(PhysicsComponents, DisabledCollidersLetBodiesThroughUntilEnabledAgain) {
    load(std::string(kGround) + R"(, {"name": "Crate", "position": [0, 0.6, 0], "components": [
             {"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
    run(0.5f);
    // The crate is resting on this collider, so taking it away must also set the crate falling:
    // about 0.44 m in 0.3 s, from 0.5 to near 0.06.
    get<BoxCollider>("Ground")->setEnabled(false);
    EXPECT_FALSE(Physics::raycast(Vec3(5.f, 5.f, 5.f), Vec3(0.f, -1.f, 0.f)));
    run(0.3f);
    EXPECT_LT(obj("Crate")->transform.position().y, 0.2f);
    get<BoxCollider>("Ground")->setEnabled(true);
    // The ray goes down at x = 5, z = 5, away from the crate, so only the ground can answer it.
    EXPECT_TRUE(Physics::raycast(Vec3(5.f, 5.f, 5.f), Vec3(0.f, -1.f, 0.f)));
}

TEST_F(PhysicsComponents, MeshCollidersFromFieldsOrANamedAsset) {
    // Filled in before load() because the ramp refers to the mesh by name and needs its triangles
    // when it is enabled.
    auto shared = asset<CollisionMesh>("FixtureRamp");
    shared->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}};
    // In the order 0, 2, 1 the triangles face up by the right-hand rule; the meshes in the scene
    // and the one set later use the same winding.
    shared->indices = {0, 2, 1, 0, 3, 2};
    load(R"({"name": "Floor", "components": [{"type": "MeshCollider",
                 "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]], "indices": [0, 2, 1, 0, 3, 2]}]},
            {"name": "Ramp", "position": [20, 0, 0], "components": [{"type": "MeshCollider", "mesh": "FixtureRamp"}]},
            {"name": "Ball", "position": [0, 2, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]},
            {"name": "Late", "position": [-20, 0, 0], "components": [{"type": "MeshCollider"}]})");
    run(1.5f);
    EXPECT_NEAR(obj("Ball")->transform.position().y, 0.5f, 0.05f);
    auto hit = Physics::raycast(Vec3(20.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Ramp");
    // The ramp climbs from y = 0 at z = -5 to y = 2 at z = 5, so at z = 0 it is 1 m high.
    EXPECT_NEAR(hit->point.y, 1.f, 1e-3f);
    // A mesh filled in by code after the load enters the world then.
    EXPECT_EQ(log::count(LogLevel::Warning, "MeshCollider on \"Late\" has no usable shape"), 1);
    EXPECT_FALSE(Physics::raycast(Vec3(-20.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    // The ray below follows without a step between, so setTriangles itself must build the shape
    // and put it into the world.
    get<MeshCollider>("Late")->setTriangles({{-1, 3, -1}, {1, 3, -1}, {0, 3, 1}}, {0, 2, 1});
    hit = Physics::raycast(Vec3(-20.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 3.f, 1e-3f);
}

// The height of the triangles under (x, z), worked out from the triangles themselves (world space).
bool triangleHeight(const std::vector<Vec3>& v, const std::vector<int>& idx, float x, float z, float& out) {
    // Weighs each triangle's corners by where (x, z) lies in its outline seen from above. For a =
    // (0, 0, 0), b = (3, 4, 0), c = (0, 5, 2.5) and the point (1, 0), the weights are 2/3, 1/3 and
    // 0, giving a height of 4/3. The first triangle that holds the point wins; if none does, out
    // is left untouched.
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // A triangle that is a line seen from above has no area to divide by and no single height,
        // so it is passed over.
        if (std::fabs(d) < 1e-9f) continue;
        const float l0 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float l1 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        const float l2 = 1.f - l0 - l1;
        // The small negative margin keeps a point on an edge shared by two triangles from being
        // rounded out of both.
        if (l0 >= -1e-5f && l1 >= -1e-5f && l2 >= -1e-5f) {
            out = l0 * a.y + l1 * b.y + l2 * c.y;
            return true;
        }
    }
    return false;
}

TEST_F(PhysicsComponents, TerrainCollidesWithTheHeightsOfItsOwnTriangles) {
    // Uneven on purpose: every cell is warped, so a diagonal split the other way would be off by metres.
    load(R"({"name": "Hills", "position": [-6, 1, -4], "components": [{"type": "TerrainCollider",
                 "columns": 5, "rows": 4, "spacingX": 3, "spacingZ": 2.5,
                 "heights": [0, 4, 0, 3, 1,  5, 0, 6, 0, 2,  0, 7, 1, 5, 0,  2, 0, 3, 0, 4]}]},
            {"name": "Crate", "position": [0.5, 12, -0.5], "components": [{"type": "Rigidbody", "drag": 1, "angularDrag": 5},
                 {"type": "BoxCollider", "size": [0.6, 0.6, 0.6]}]},
            {"name": "Broken", "position": [40, 0, 0], "components": [{"type": "TerrainCollider",
                 "columns": 3, "rows": 3, "heights": [0, 0, 0]}]})");
    auto* terrain = get<TerrainCollider>("Hills");
    ASSERT_NE(terrain, nullptr);
    std::vector<Vec3> v;
    std::vector<int> idx;
    ASSERT_TRUE(terrain->appendTriangles(v, idx));
    // 5 by 4 heights make 4 by 3 cells, each of two triangles with three indices: 72 in all.
    ASSERT_EQ(idx.size(), 4u * 3u * 6u);
    int checked = 0;
    // The grid covers x from -6 to 6 and z from -4 to 3.5, and the samples stay inside it. The
    // uneven strides spread them over both halves of the cells, 14 by 12 = 168 points.
    for (float x = -5.7f; x < 5.9f; x += 0.83f) {
        for (float z = -3.8f; z < 3.4f; z += 0.61f) {
            float want = 0.f;
            ASSERT_TRUE(triangleHeight(v, idx, x, z, want)) << x << ", " << z;
            // The ray starts at y = 10, above the highest point at 7 + 1 = 8 but below the crate.
            // The crate still hangs at 12 because no step has run yet.
            auto hit = Physics::raycast(Vec3(x, 10.f, z), Vec3(0.f, -1.f, 0.f));
            ASSERT_TRUE(hit) << x << ", " << z;
            EXPECT_EQ(hit->object->name, "Hills");
            EXPECT_NEAR(hit->point.y, want, 0.02f) << x << ", " << z;
            float local = 0.f;
            // heightAt works in the terrain's own space, so the object's position (-6, 1, -4) is
            // taken off x and z going in and its y added to the result.
            ASSERT_TRUE(terrain->heightAt(x + 6.f, z + 4.f, local));
            EXPECT_NEAR(local + 1.f, want, 1e-3f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // Off the grid there is no ground.
    EXPECT_FALSE(Physics::raycast(Vec3(-7.f, 30.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    float unused = 0.f;
    EXPECT_FALSE(terrain->heightAt(-0.5f, 1.f, unused));
    // A crate dropped on it lands on the ground under it, not on a flat floor at the object's height.
    run(2.f);
    const Vec3 crate = obj("Crate")->transform.position();
    float ground = 0.f;
    ASSERT_TRUE(triangleHeight(v, idx, crate.x, crate.z, ground)) << "slid off the grid";
    EXPECT_GT(crate.y, ground);
    // The crate may lie tilted on a slope, so its centre is only held to a band above the ground
    // under it. The limit of 1.2 leaves room for a cube whose corner is about 0.52 from its
    // centre.
    EXPECT_LT(crate.y, ground + 1.2f);
    // Heights that do not fill the grid are refused, named, and nothing enters the world.
    EXPECT_EQ(log::count(LogLevel::Warning, "TerrainCollider on \"Broken\" has no usable shape"), 1);
    EXPECT_FALSE(Physics::raycast(Vec3(41.f, 10.f, 1.f), Vec3(0.f, -1.f, 0.f)));
}

TEST_F(PhysicsComponents, TheCharacterControllerWalksFallsAndStopsAtWalls) {
    load(std::string(kGround) + R"(,
            {"name": "Wall", "position": [0, 1, 5], "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]},
            {"name": "Walker", "position": [0, 1.5, 0], "components": [{"type": "CharacterController", "height": 2, "radius": 0.4}]})");
    auto* cc = get<CharacterController>("Walker");
    run(0.5f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(obj("Walker")->transform.position().y, 1.f, 0.1f);  // the capsule's centre is the object's place
    // The move is asked for anew before every frame, 100 frames or 2 s in all, so the walker is
    // still pushing against the wall when the loop ends.
    for (int i = 0; i < 100; ++i) {
        cc->simpleMove(Vec3(0.f, 0.f, 3.f));
        engine().frame(0.02f);
    }
    // The wall's near face is at 5 - 0.5 = 4.5, and the capsule's radius of 0.4 keeps its centre
    // at 4.1.
    EXPECT_NEAR(obj("Walker")->transform.position().z, 5.f - 0.5f - 0.4f, 0.15f);
    // Off the edge of the ground it falls.
    obj("Walker")->transform.setPosition(Vec3(30.f, 1.f, 0.f));
    // The ground ends at x = 20. No move is asked for in this second, so the controller has to
    // fall by itself.
    run(1.f);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_LT(obj("Walker")->transform.position().y, -2.f);
}

TEST_F(PhysicsComponents, ANewSceneStartsWithAnEmptyWorld) {
    load(std::string(kGround));
    ASSERT_TRUE(Physics::raycast(Vec3(0.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    // The serial tells one world from another. Reloading the same ground later must give a
    // different value, so that anything tied to the first world can be told apart.
    const std::uint64_t before = physicsWorldSerial();
    load(R"({"name": "Empty"})");
    EXPECT_FALSE(Physics::raycast(Vec3(0.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    load(std::string(kGround));
    EXPECT_NE(physicsWorldSerial(), before);
    engine().reset();
    EXPECT_FALSE(Physics::raycast(Vec3(0.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    // Nothing is checked after this: stepping an engine that holds no scene only has to come
    // through without failing.
    run(0.1f);
}

// What was set since the last step is all the service looks at; these are the moves it must not miss.
TEST_F(PhysicsComponents, CollidersFollowMovesOfTheirOwnObjectOrAnyObjectAbove) {
    struct Case {
        const char* what;
        bool isStatic;
        const char* moved;
    };
    const Case cases[] = {
        {"a static object moved by game code", true, "City/Block/Post"},
        {"the parent of a static object", true, "City/Block"},
        {"the parent of a plain object", false, "City/Block"},
        {"the parent's parent", false, "City"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string flag = c.isStatic ? "true" : "false";
        load(R"({"name": "City", "static": )" + flag + R"(, "children": [{"name": "Block", "static": )" + flag +
             R"(, "children": [{"name": "Post", "static": )" + flag + R"(, "position": [0, 0.5, 0],
                "components": [{"type": "BoxCollider"}]}]}]})");
        // Lets the moves made by loading be dealt with first, so that the step after the change
        // sees only that change.
        run(0.1f);
        ASSERT_TRUE(Physics::raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f)));
        SceneObject* moved = obj(c.moved);
        // The offset is added to the moved object's own position, so whichever level is moved, the
        // post ends up 20 m along x.
        moved->transform.setPosition(moved->transform.position() + Vec3(20.f, 0.f, 0.f));
        run(0.02f);
        EXPECT_FALSE(Physics::raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f))) << "left its old place";
        auto hit = Physics::raycast(Vec3(20.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object.get(), obj("City/Block/Post"));
        EXPECT_NEAR(hit->point.y, 1.f, 1e-3f);
        // A static object is not expected to move: followed, and said once.
        EXPECT_EQ(log::count(LogLevel::Info, "marked static but was moved"), c.isStatic ? 1 : 0);
        // The second move must still be followed, as the ray at x = 21 shows, but the log's count
        // stays where it was.
        moved->transform.setPosition(moved->transform.position() + Vec3(1.f, 0.f, 0.f));
        run(0.02f);
        EXPECT_EQ(log::count(LogLevel::Info, "marked static but was moved"), c.isStatic ? 1 : 0);
        ASSERT_TRUE(Physics::raycast(Vec3(21.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    }
}

TEST_F(PhysicsComponents, ResolvedPairsKeepTheirEventsWhileTheirBodiesSleep) {
    load(std::string(kGround) + R"(,
            {"name": "Crate", "position": [0, 0.6, 0], "components": [
                {"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "HookRecorder"}]},
            {"name": "Drum", "position": [3, 0.6, 0], "components": [
                {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "StayListener"}]})");
    // Long enough for the short drop to settle and for both bodies to fall asleep, which the rest
    // of the test depends on.
    run(3.f);
    ASSERT_TRUE(get<Rigidbody>("Crate")->isSleeping());
    ASSERT_TRUE(get<Rigidbody>("Drum")->isSleeping());
    EXPECT_EQ(count("Crate:hit:Ground"), 1);
    EXPECT_EQ(count("Crate:part:Ground"), 0) << "a pair at rest holds";
    // The drum's listener hears stays while it sleeps; nobody listens to the crate's, so none are made for it.
    g_hooks.clear();
    run(0.1f);
    // Five steps of 0.02 s give five stays, one for each step, though the drum does not wake.
    EXPECT_EQ(count("Drum:stay-contact:Ground"), 5);
    int crateStays = 0;
    // Looks at the world's own events, beneath the hooks, to show that no stays are made for the
    // crate rather than made and dropped.
    for (const CollisionEvent& e : physicsWorld().events().collisions) {
        const bool crate = e.a.collider == get<BoxCollider>("Crate")->colliderId() ||
                           e.b.collider == get<BoxCollider>("Crate")->colliderId();
        crateStays += e.phase == ContactPhase::Stay && crate ? 1 : 0;
    }
    EXPECT_EQ(crateStays, 0);
    // The sleeping crate's transform still reads where its body rests.
    EXPECT_NEAR(obj("Crate")->transform.position().y, get<Rigidbody>("Crate")->position().y, 1e-6f);
    // Destroying one side of a sleeping pair still ends the pair: the world reports it left.
    const ColliderId crate = get<BoxCollider>("Crate")->colliderId();
    engine().destroy(obj("Crate"));
    run(0.04f);
    int exits = 0;
    for (const CollisionEvent& e : physicsWorld().events().collisions) {
        exits += e.phase == ContactPhase::Exited && (e.a.collider == crate || e.b.collider == crate) ? 1 : 0;
    }
    EXPECT_EQ(exits, 1);
    // The hook list was cleared while the pair was at rest, so an entry here would mean the old
    // contact had been reported as a new hit.
    EXPECT_EQ(count("Ground:hit:Crate"), 0);
}

TEST_F(PhysicsComponents, KinematicBodiesMovedByCodeMeetQueriesAndTriggersWhereTheyNowAre) {
    load(R"({"name": "Gate", "position": [10, 1, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "HookRecorder"}]},
            {"name": "Car", "position": [0, 1, 0], "components": [
                {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}, {"type": "HookRecorder"}]})");
    run(0.1f);
    SceneObject* car = obj("Car");
    // A query right after the move sees the car there, before any step.
    car->transform.setPosition(Vec3(5.f, 1.f, 0.f));
    // Unlike the static colliders above, which are looked up after a step, the car must be found
    // at its new place with no frame in between.
    auto hit = Physics::raycast(Vec3(5.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), car);
    EXPECT_FALSE(Physics::raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f)));
    // Driven through the gate a step at a time: in once, out once.
    for (int i = 0; i < 60; ++i) {
        // The gate spans x from 9 to 11 and the car is 1 m long, so they overlap while its centre
        // is between 8.5 and 11.5. At 0.2 m a step that is from i = 18 to 32.
        car->transform.setPosition(Vec3(5.f + 0.2f * static_cast<float>(i), 1.f, 0.f));
        run(0.02f);
        // Here the car's centre is at 5 + 0.2 * 25 = 10, the middle of the gate, with several
        // steps of overlap already behind it.
        if (i == 25) {
            EXPECT_EQ(count("Gate:enter:Car"), 1);
        }
    }
    EXPECT_EQ(count("Gate:enter:Car"), 1);
    EXPECT_EQ(count("Car:enter:Gate"), 1);
    EXPECT_EQ(count("Gate:exit:Car"), 1);
    // The last move has i = 59, so the body must stand at 5 + 0.2 * 59 = 16.8, in step with its
    // transform.
    EXPECT_NEAR(get<Rigidbody>("Car")->position().x, 16.8f, 1e-4f);
}

}  // namespace
}  // namespace eng
