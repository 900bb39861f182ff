// The route triggers on the fixture level: what each tag does (and nothing
// else), the stop sequences' timings with a bus driven into them through the
// physics, penalties, speed pads, checkpoints and parking barriers.
#include "route_fixture.h"

#include "platform/core/list.h"
#include "platform/ui/path_follower.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace routetest {
namespace {

using Effects = std::set<std::string>;

// Adds one probe to the route fixture. The table test compares its whole result with an expected
// set, so an extra side effect fails as surely as a missing one; the other tests check single
// values as time passes.
class CollisionScriptTest : public RouteTest {
protected:
    // What a player or a test could see changed since the level settled, as short names.
    Effects effects(const std::string& volumePath) {
        // A set, so the order of the checks below does not matter. A settled level with the engine
        // running, Bus/Seated shown, torque 1700, no cash and a static volume adds no names, which
        // is what the Untagged row expects.
        Effects e;
        eng::SceneObject* v = find(volumePath);
        if (body->drag() == CollisionScript::kHoldDrag) e.insert("held");
        // The volume checks test v first, because find gives null for a path that is not in the
        // scene.
        if (v && !v->activeSelf()) e.insert("volume off");
        if (!car->engineRunning()) e.insert("engine off");
        if (car->brakeInput == 1.f) e.insert("brake");
        if (active("L0/Final")) e.insert("final shown");
        if (!active("Bus/Seated")) e.insert("seated hidden");
        // The buttons are hidden by a scale of zero while their object stays active, so active()
        // could not tell the difference.
        if (find("Canvas/Rig/Buttons")->transform.localScale() == eng::Vec3(0.f)) e.insert("buttons hidden");
        // Compares the objects themselves: the stop stored in the script has to be the very volume
        // that was entered, not just some stop.
        if (script->ParkingPoint.get() == v) e.insert("stop set");
        // Delayed steps cannot have run yet when the probe is read straight after a callback, so
        // they show up as the names of calls still waiting.
        for (const char* call : {"PickUPDelay", "FinalPointDelay", "Point1Delay", "FuelDelay", "WashingDelay",
                                 "WorkshopDelay", "LevelComplete", "OffIndiSound", "DisableEmoji"}) {
            if (script->isInvoking(call)) e.insert(call);
        }
        // The amount is part of the name, so a wrong penalty fails too: one hit on an empty
        // balance gives "cash -10".
        if (cash() != 0) e.insert("cash " + std::to_string(cash()));
        if (active("Bus/Angry")) e.insert("angry");
        if (script->isTrafficTouch) e.insert("traffic touch");
        if (gm->LastCheckPoint.get() == v) e.insert("checkpoint");
        if (played("check")) e.insert("check sound");
        if (active("Canvas/Fail")) e.insert("fail panel");
        // 1700 is the baseline the table test sets before its callback. Any other pull is named
        // with its value, so a boost reads "torque 2500" and a cut reads "torque 1500".
        if (car->maxEngineTorque != 1700.f) e.insert("torque " + std::to_string(static_cast<int>(car->maxEngineTorque)));
        if (car->indicatorMode != 0) e.insert("indicator " + std::to_string(car->indicatorMode));
        if (active("Sounds/Terminal")) e.insert("terminal");
        // A hint counts when picture and sound are both on. With one of them missing the name
        // stays out of the set and the row fails.
        if (active("Canvas/Left") && active("Sounds/Left")) e.insert("left hint");
        if (active("Canvas/Right") && active("Sounds/Right")) e.insert("right hint");
        if (active("L0/Ann") && active("L0/Bob")) e.insert("passengers");
        if (gm->BGSounds[0]->volume() == GameManager::kLowSound) e.insert("sound low");
        if (v && v->getComponent<eng::Rigidbody>()) e.insert("body added");
        // Tells the two kinds of prop apart: rbobject turns its trigger into a solid collider and
        // gains a body, while Hrbobject switches the collider off and puts the burst in its place.
        if (v && v->getComponent<eng::Collider>() && !v->getComponent<eng::Collider>()->isTrigger()) e.insert("solid");
        if (v && v->getComponent<eng::Collider>() && !v->getComponent<eng::Collider>()->enabled()) e.insert("collider off");
        // An exact comparison, so the burst has to be moved to the volume's own position; being
        // somewhere near it does not count.
        if (v && find("Burst")->transform.position() == v->transform.position()) e.insert("burst");
        // Volumes under this probe have to be loaded with "static": true, otherwise this name
        // would appear without the script having done anything.
        if (v && !v->isStatic) e.insert("not static");
        if (find("Camera/Lens")->getComponent<eng::TweenAnimation>()->playCount() > 0) e.insert("camera shakes");
        if (active("Canvas/HitShow") && animator("Canvas/HitShow")->isInState("hittxtanim")) e.insert("hit text");
        return e;
    }
};

TEST_F(CollisionScriptTest, EachTagDoesItsOwnStepsAndNothingOfAnyOtherEntry) {
    const struct {
        const char* tag;
        // The complete result and not a minimum: the empty set of the Untagged row demands that
        // entering such a volume changes nothing the probe can see.
        Effects expected;
    } cases[] = {
        {"interminal", {"terminal"}},
        {"trunright", {"volume off", "right hint", "indicator 1", "OffIndiSound"}},
        {"trunleft", {"volume off", "left hint", "indicator 2", "OffIndiSound"}},
        {"PassengerOn", {"passengers"}},
        {"ParkingPoint", {"volume off", "held", "stop set", "PickUPDelay", "sound low", "engine off", "final shown"}},
        {"FinalPoint", {"volume off", "held", "stop set", "FinalPointDelay", "engine off", "brake", "seated hidden"}},
        {"Point1", {"volume off", "held", "stop set", "Point1Delay"}},
        {"Parked", {"held", "LevelComplete"}},
        {"FlyON", {"engine off", "brake", "buttons hidden"}},
        {"traffic", {"cash -10", "hit text", "angry", "DisableEmoji", "traffic touch"}},
        {"water", {"fail panel"}},
        {"CheckPoint", {"checkpoint", "volume off", "check sound"}},
        {"FuelPoint", {"volume off", "held", "stop set", "FuelDelay", "sound low", "engine off"}},
        {"WashPoint", {"volume off", "held", "stop set", "WashingDelay", "sound low", "engine off"}},
        {"WorkshopPoint", {"volume off", "held", "stop set", "WorkshopDelay", "sound low", "engine off"}},
        {"Stonefall", {"volume off", "camera shakes"}},
        {"speedboster", {"volume off", "torque 2500"}},
        {"speedreduce", {"volume off", "torque 1500"}},
        {"rbobject", {"not static", "cash -10", "hit text", "angry", "DisableEmoji", "body added", "solid"}},
        {"Hrbobject", {"not static", "cash -10", "hit text", "angry", "DisableEmoji", "collider off", "burst"}},
        {"Untagged", {}},
    };
    for (const auto& c : cases) {
        // The volume stands off the road, so only the callback under test reaches the bus.
        load(scene(volume("V", c.tag, 0.f, R"(, "static": true)", 60.f)));
        // The probe reports any other torque as a change, so the baseline is written again after
        // every load.
        car->maxEngineTorque = 1700.f;
        // The probe reads an inactive Bus/Seated as hidden. It is shown before the callback so
        // that hiding it, as FinalPoint does, is a visible change.
        find("Bus/Seated")->setActive(true);
        // Forgets sounds from loading and settling, so a "check" found afterwards was played by
        // the callback.
        eng::audio::clearPlayed();
        // Called directly and with no frame run before the probe, so the set holds the immediate
        // steps and the calls they scheduled, not the results of those calls.
        script->onTriggerEnter(collider("L0/V"));
        EXPECT_EQ(effects("L0/V"), c.expected) << c.tag;
        // A step that failed and merely logged an error could leave the expected set intact, so
        // the error log is checked as well.
        EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0) << c.tag;
    }
}

TEST_F(CollisionScriptTest, OnlyTheTerminalAmbienceEndsWhenTheBusLeavesAVolume) {
    load(scene(volume("T", "interminal", 0.f, "", 60.f) + volume("S", "speedboster", 0.f, "", 70.f)));
    script->onTriggerEnter(collider("L0/T"));
    EXPECT_TRUE(active("Sounds/Terminal"));
    // The bus was never in S. Leaving it must not silence the ambience, which shows that the tag
    // of the volume being left decides.
    script->onTriggerExit(collider("L0/S"));
    EXPECT_TRUE(active("Sounds/Terminal"));
    script->onTriggerExit(collider("L0/T"));
    EXPECT_FALSE(active("Sounds/Terminal"));
}

// The bus is driven into each stop at speed; the controls come back after the stop's own time.
TEST_F(CollisionScriptTest, AStopHoldsTheBusAtOnceAndReleasesItAfterItsOwnTime) {
    const struct {
        const char* tag;
        double release;  // s after entering
        const char* stateAtRelease;  // what else shows the sequence ended
    } cases[] = {
        {"ParkingPoint", 15.0, "hostess"},
        {"Point1", 13.2, "hostess"},
        {"FuelPoint", 10.7, "fuel"},
        {"WashPoint", 10.7, ""},
        {"WorkshopPoint", 10.7, ""},
    };
    for (const auto& c : cases) {
        // The stop is turned by 30 degrees while the bus arrives along the road, so the heading
        // check below can tell an aligned bus from one that merely stopped.
        load(scene(volume("Stop", c.tag, 20.f, R"(, "rotation": [0, 30, 0])")));
        // Starts at half a tank so that the refill to 1 at the fuel stop is visible.
        car->setFuelTank(0.5f);
        eng::audio::clearPlayed();
        driveTo(30.f);
        ASSERT_EQ(body->drag(), CollisionScript::kHoldDrag) << c.tag << ": the stop holds the bus";
        // Release times count from here, where driveTo has returned with the hold already on.
        const double entered = now();
        // Read before another frame runs, while the hold's drag has not yet slowed the bus.
        const float speedIn = car->speedKmh();
        EXPECT_GT(speedIn, 25.f) << c.tag << ": the bus came in at speed";
        run(0.8f);
        EXPECT_LT(car->speedKmh(), 0.5f) << c.tag << ": a held bus is at rest within a second";

        // From the sequence's first step to the release, the controls and the chase camera are away.
        run(0.3f);
        // 0.8 s and 0.3 s put this 1.1 s after the entry, when the first delayed step has run. The
        // hold itself came at once, but the controls go away with that step.
        EXPECT_FALSE(active("Canvas/Rig")) << c.tag;
        EXPECT_FALSE(lens()->enabled()) << c.tag;
        const eng::Vec3 stop = find("L0/Stop")->transform.position();
        EXPECT_LT(glm::distance(bus->transform.position(), stop), 0.3f) << c.tag << ": aligned with the stop";
        // Forward is +z and a positive turn leads towards +x, hence x before z. At 30 degrees
        // forward is about (0.5, 0, 0.87), and atan2(0.5, 0.87) gives 30 again.
        const float heading = glm::degrees(std::atan2(bus->transform.forward().x, bus->transform.forward().z));
        EXPECT_NEAR(heading, 30.f, 1.f) << c.tag;
        // A negative value means not released yet. If the controls never return it stays at -1 and
        // the timing check below fails.
        double released = -1.0;
        // Runs one second past the expected release, so the loop ends even when nothing is
        // released, and the checks after it see a settled state.
        while (now() - entered < c.release + 1.0) {
            frames(1);
            // Keeps the first frame in which the controls are back; later frames must not
            // overwrite it.
            if (released < 0 && active("Canvas/Rig")) released = now();
        }
        // Each of the two chained delays ends on a frame of 0.02 s.
        EXPECT_NEAR(released - entered, c.release, 0.045) << c.tag;
        EXPECT_EQ(body->drag(), 0.f) << c.tag;
        EXPECT_TRUE(car->engineRunning()) << c.tag;
        EXPECT_FLOAT_EQ(gm->BGSounds[0]->volume(), GameManager::kNormalSound) << c.tag;
        // Converted to std::string because comparing two char pointers would compare addresses
        // instead of text.
        if (std::string(c.stateAtRelease) == "hostess") {
            EXPECT_EQ(played("hostess"), 1) << c.tag;
            EXPECT_TRUE(active("Bus/Seated")) << c.tag;
            EXPECT_FALSE(active("BusCamera")) << c.tag;
            // Paths follow the parents, so finding Ann under Bus instead of L0 proves that she was
            // moved into the bus. She is inactive there, and the Seated figures are shown.
            EXPECT_NE(find("Bus/Ann"), nullptr) << c.tag << ": the passengers ride in the bus";
            EXPECT_FALSE(active("Bus/Ann")) << c.tag;
        }
        if (std::string(c.stateAtRelease) == "fuel") {
            EXPECT_FLOAT_EQ(car->fuelTank(), 1.f);
        }
        EXPECT_TRUE(lens()->enabled()) << c.tag;
        if (std::string(c.stateAtRelease) == "hostess") {
            EXPECT_TRUE(animator("Bus/Door")->isInState("DoorClose")) << c.tag;
        }
    }
}

TEST_F(CollisionScriptTest, ThePickUpTurnsTheBusToTheStopsHeadingOnlyAndTheIntermediateStopCopiesItAll) {
    for (const char* tag : {"ParkingPoint", "Point1"}) {
        // A turn of 90 degrees with a roll of 8. The two stop kinds treat the roll differently, so
        // it has to be large enough to measure.
        load(scene(volume("Stop", tag, 20.f, R"(, "rotation": [0, 90, 8])")));
        driveTo(30.f);
        // Looked at in the frame the sequence's first step ran, before the springs move the bus again.
        for (int i = 0; i < 100 && active("Canvas/Rig"); ++i) frames(1);
        // The up vector measures tilt without involving the heading: a level bus has up.y = 1, one
        // rolled by 8 degrees has cos 8 = 0.990. The tolerance of 0.001 keeps the two apart.
        const eng::Vec3 up = bus->transform.up();
        if (std::string(tag) == "ParkingPoint") {
            EXPECT_NEAR(up.y, 1.f, 1e-3f) << "no roll at the pick-up";
        } else {
            EXPECT_NEAR(up.y, std::cos(glm::radians(8.f)), 1e-3f) << "the full rotation at an intermediate stop";
        }
        // Holds for both kinds of stop: a turn of 90 degrees points forward along +x, and a roll
        // about the forward axis leaves that direction alone.
        EXPECT_NEAR(bus->transform.forward().x, 1.f, 1e-2f) << tag;
    }
}

TEST_F(CollisionScriptTest, ThePickUpOpensTheDoorAndSendsEachFigureAfterItsOwnDelay) {
    // Figures with the passenger behaviour, each walking the bus's path of its number.
    std::string json = scene(volume("Stop", "ParkingPoint", 20.f),
                             R"(, {"name": "Paths", "children": [
        {"name": "Path0", "components": [{"type": "PathContainer", "points": [[6, -0.4, 0], [1.6, -0.4, 3.5]]}]},
        {"name": "Path1", "components": [{"type": "PathContainer", "points": [[6, -0.4, -1.5], [1.6, -0.4, 3.5]]}]}]})");
    // Ann walks path 0 without delay and Bob walks path 1 after 2 s, so a mixed-up path or delay
    // shows in one of them.
    for (const auto& [name, number, delay] : {std::tuple{"Ann", 0, 0}, std::tuple{"Bob", 1, 2}}) {
        // Has to match the fixture's JSON text exactly. If that wording changes, find returns npos
        // and replace throws std::out_of_range.
        const std::string plain = std::string(R"({"name": ")") + name + R"(", "active": false)";
        json.replace(json.find(plain), plain.size(),
                     plain + R"(, "components": [{"type": "PathFollower", "enabled": false},
            {"type": "PassengerBehavior", "PassengerNumber": )" + std::to_string(number) +
                         R"(, "delaytime": )" + std::to_string(delay) + "}]");
    }
    // 21 is the length of the replaced text "BusDoor": "Bus/Door" with its quotes: 9 for the key,
    // 2 for colon and space, 10 for the value.
    json.replace(json.find(R"("BusDoor": "Bus/Door")"), 21,
                 R"("BusDoor": "Bus/Door", "Paths": ["Bus/Paths/Path0", "Bus/Paths/Path1"])");
    load(json);
    // The figures are inactive in the scene and have to be shown before the wait below, or they
    // would not be ready to walk when the stop sends them.
    script->PassengerOn();
    run(2.1f);  // the figures take their paths 2 s after the level starts
    auto walking = [&](const char* who) { return find(who)->getComponent<eng::PathFollower>()->moving(); };
    driveTo(30.f);
    const double entered = now();
    EXPECT_EQ(animator("Bus/Door")->playCount(), 0);
    // Waits until an absolute time since the entry. Adding up separate runs would let the rounding
    // to whole frames pile up between the checks.
    auto at = [&](double t) {
        while (now() - entered < t) frames(1);
    };
    at(1.1);
    EXPECT_TRUE(animator("Bus/Door")->isInState("DoorOpen"));
    EXPECT_EQ(animator("Bus/Door")->playCount(), 1);
    EXPECT_TRUE(walking("L0/Ann")) << "delay 0: off with the stop's first step";
    EXPECT_FALSE(walking("L0/Bob"));
    at(2.2);
    EXPECT_EQ(animator("Bus/Door")->playCount(), 2) << "the door opens again a second later";
    EXPECT_FALSE(walking("L0/Bob"));
    // The first step comes about 1 s after the entry and Bob's delay adds 2 s, so he is off at
    // about 3 s; at 2.2 s he still had to stand.
    at(3.2);
    EXPECT_TRUE(walking("L0/Bob")) << "delay 2: off 2 s after the first";
    run(6.f);
    // The path lies in the bus's own space, so its last point is turned into world space before it
    // is compared with Bob's position.
    EXPECT_LT(glm::distance(find("L0/Bob")->transform.position(), bus->transform.transformPoint(eng::Vec3(1.6f, -0.4f, 3.5f))),
              0.2f) << "at the door";
}

TEST_F(CollisionScriptTest, RollingThroughAStopWithTwoCollidersStartsOneSequence) {
    // A second hull collider meets the same volume in the same step.
    load(scene(volume("Stop", "ParkingPoint", 20.f),
               R"(, {"name": "Bumper", "position": [0, 1, 5.1], "components": [{"type": "BoxCollider", "size": [2.4, 0.6, 0.8]}]})"));
    eng::audio::clearPlayed();
    driveTo(30.f);
    // Longer than the 15 s this stop takes, so a second sequence started by the other collider
    // would have played its sounds as well.
    run(16.f);
    EXPECT_EQ(played("door"), 1);
    EXPECT_EQ(played("hostess"), 1);
    // Driving back and forth over the used-up stop starts nothing more.
    body->teleport(eng::Vec3(0, 0.6f, -10), eng::Quat(1, 0, 0, 0));
    // From z = -10 to z = 40 the bus crosses the stop at z = 20 again. A drag of 0 afterwards
    // means it was not caught a second time.
    driveTo(40.f);
    EXPECT_EQ(body->drag(), 0.f);
    // Keeps the bus from rolling on down the road while the next 16 s give an unwanted second
    // sequence time to show itself.
    car->brakeInput = 1.f;
    run(16.f);
    EXPECT_EQ(played("door"), 1);
    EXPECT_TRUE(active("Canvas/Rig"));
}

TEST_F(CollisionScriptTest, PausingDuringAStopFreezesItsSequence) {
    load(scene(volume("Stop", "FuelPoint", 20.f)));
    driveTo(30.f);
    const double entered = now();
    run(5.f);
    gm->Pause();
    // Game time stands still during a pause, so the wait is measured in real time. Its 20 s far
    // exceed the 5.7 s the stop still has to run.
    const double pausedReal = eng::engine().realTime();
    while (eng::engine().realTime() - pausedReal < 20.0) frames(1);
    EXPECT_EQ(body->drag(), CollisionScript::kHoldDrag);
    gm->Resume();
    // Resuming shows the driving controls again, but the stop still holds the bus until its time is up.
    run(5.6f);
    EXPECT_EQ(body->drag(), CollisionScript::kHoldDrag) << "10.6 s of game time since entering";
    while (body->drag() > 0.f && now() - entered < 12.0) frames(1);
    // now() leaves out the 20 s of pause, so the fuel stop still takes its usual 10.7 s.
    EXPECT_NEAR(now() - entered, 10.7, 0.045);
}

TEST_F(CollisionScriptTest, ThePickUpShowsTheFinalStopOnlyInCityAndOffroadLevels) {
    for (const auto& [mode, shown] : std::vector<std::pair<std::string, bool>>{
             {"CityMode", true}, {"OffroadMode", true}, {"ParkingMode", false}}) {
        // Loaded afresh for each mode, because the stop is used up and the final stop may already
        // be shown after a round.
        load(scene(volume("Stop", "ParkingPoint", 0.f, "", 60.f)), mode);
        script->onTriggerEnter(collider("L0/Stop"));
        EXPECT_EQ(active("L0/Final"), shown) << mode;
        run(15.1f);
        EXPECT_TRUE(active("Canvas/Rig")) << mode << ": the pick-up runs in every mode";
    }
}

TEST_F(CollisionScriptTest, TheFinalStopCompletesTheLevelWithoutGivingTheControlsBack) {
    load(scene());
    // The final stop is hidden until a pick-up shows it. Activating it by hand lets this test skip
    // the pick-up.
    find("L0/Final")->setActive(true);
    driveTo(160.f, 30.f);
    ASSERT_EQ(body->drag(), CollisionScript::kHoldDrag);
    const double entered = now();
    run(0.3f);
    // Not among the immediate effects in the table test: hiding the buttons belongs to the delayed
    // part, which has run within 0.3 s of the entry.
    EXPECT_EQ(find("Canvas/Rig/Buttons")->transform.localScale(), eng::Vec3(0.f));
    EXPECT_TRUE(active("FinalCamera"));
    EXPECT_TRUE(active("L0/Ann")) << "the passengers get off";
    while (!active("Canvas/Congrats") && now() - entered < 11.0) frames(1);
    EXPECT_NEAR(now() - entered, 10.2, 0.045);
    EXPECT_EQ(cash(), 500);
    EXPECT_EQ(eng::prefs().getInt("CityLevel"), 1);
    // The completion panel follows the congratulations by about 3 s, so it is looked for only
    // after this wait.
    run(3.1f);
    EXPECT_TRUE(active("Canvas/Complete"));
    EXPECT_LT(car->speedKmh(), 0.5f);
    EXPECT_EQ(body->drag(), CollisionScript::kHoldDrag) << "the final stop never releases the bus";
}

TEST_F(CollisionScriptTest, ATrafficContactCostsOncePerReactionAndCashGoesBelowZero) {
    load(scene(volume("Car", "traffic", 0.f, "", 60.f)));
    // Less than one penalty, so that 5 - 10 = -5 shows the balance is not stopped at zero.
    eng::prefs().setInt("cash", 5);
    eng::audio::clearPlayed();
    const double first = now();
    script->onTriggerEnter(collider("L0/Car"));
    EXPECT_EQ(cash(), -5);
    // Any one of the three crash sounds may be played; the sum demands exactly one without fixing
    // which.
    EXPECT_EQ(played("crash0") + played("crash1") + played("crash2"), 1);
    EXPECT_EQ(played("hit"), 1);
    EXPECT_EQ(played("scream"), 1);
    EXPECT_TRUE(active("Canvas/HitShow"));
    run(1.f);
    // One second in, the first reaction is still running and blocks this contact. The third
    // contact, after 3 s, is charged again: -5 - 10 = -15.
    script->onTriggerEnter(collider("L0/Car"));
    EXPECT_EQ(cash(), -5) << "a second contact while the reaction shows costs nothing";
    run(1.05f);
    EXPECT_FALSE(active("Canvas/HitShow")) << "the hit text goes 2 s after the hit";
    while (now() - first < 3.0) frames(1);
    script->onTriggerEnter(collider("L0/Car"));
    EXPECT_EQ(cash(), -15);
    // Three contacts but two log entries: the blocked one must not reach the part of the handler
    // that logs.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "enterDone"), 2);
}

TEST_F(CollisionScriptTest, BuildingsCostOncePerReactionAndOtherSolidsNothing) {
    load(scene(R"(, {"name": "House", "tag": "Environment", "position": [60, 0, 0]},
                  {"name": "Kerb", "tag": "Road", "position": [70, 0, 0]})"));
    // Built by hand with just the object that was hit, so the handler is tested without driving
    // into anything.
    eng::Collision house;
    house.gameObject = find("L0/House")->ref();
    eng::Collision kerb;
    kerb.gameObject = find("L0/Kerb")->ref();
    script->onCollisionEnter(house);
    script->onCollisionEnter(house);
    script->onCollisionEnter(kerb);
    EXPECT_EQ(cash(), -10);
    // Lets the angry reaction run out. Until then a further contact with the house costs nothing,
    // as the second call above shows.
    run(2.6f);
    EXPECT_FALSE(active("Bus/Angry"));
    script->onCollisionEnter(house);
    EXPECT_EQ(cash(), -20);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "building"), 2);
}

TEST_F(CollisionScriptTest, ThreeBarrierContactsFailAParkingLevelAndTwoDoNot) {
    // Each count gets a fresh level, so the three contacts are not added to the two of the round
    // before.
    for (int contacts : {2, 3}) {
        load(scene(R"(, {"name": "Barrier", "tag": "Barrier", "position": [60, 0, 0]})"), "ParkingMode");
        eng::Collision barrier;
        barrier.gameObject = find("L0/Barrier")->ref();
        for (int i = 0; i < contacts; ++i) {
            script->onCollisionEnter(barrier);
            // Half a second apart and all counted, unlike traffic and buildings, where a contact
            // this soon after another is ignored.
            run(0.5f);
        }
        EXPECT_EQ(find("Canvas/Hits")->getComponent<eng::Text>()->plainText(), std::to_string(contacts) + "/3");
        // The third contact takes the controls away at once; the fail panel follows within the 3.1
        // s run below.
        EXPECT_EQ(active("Canvas/Rig"), contacts < 3);
        run(3.1f);
        EXPECT_EQ(active("Canvas/Fail"), contacts == 3) << contacts << " contacts";
        EXPECT_EQ(cash(), 0) << "barriers count, they do not cost";
    }
}

TEST_F(CollisionScriptTest, ASpeedPadChangesThePullForTheRestOfTheLevel) {
    load(scene(volume("Up", "speedboster", 10.f) + volume("Down", "speedreduce", 40.f)));
    car->maxEngineTorque = 1700.f;
    driveTo(20.f);
    EXPECT_EQ(car->maxEngineTorque, CollisionScript::kBoostTorque);
    driveTo(60.f);
    // The second pad replaces the value instead of adding to the first: 1700 becomes 2500 and then
    // 1500.
    EXPECT_EQ(car->maxEngineTorque, CollisionScript::kReducedTorque) << "speedreduce after speedboster";
    // Gives a timed effect the chance to wear off; the torque must not return to an earlier value.
    run(2.f);
    EXPECT_EQ(car->maxEngineTorque, CollisionScript::kReducedTorque);
}

TEST_F(CollisionScriptTest, TheLastCheckpointEnteredIsTheRespawnPoint) {
    load(scene(volume("C1", "CheckPoint", 0.f, "", 60.f) + volume("C2", "CheckPoint", 30.f, "", 60.f)));
    EXPECT_EQ(gm->LastCheckPoint.get(), find("L0/Start"));
    // The farther checkpoint is entered first and the nearer one second. The nearer one has to
    // win, so the order of entry counts and not the distance along the route.
    script->onTriggerEnter(collider("L0/C2"));
    script->onTriggerEnter(collider("L0/C1"));
    EXPECT_EQ(gm->LastCheckPoint.get(), find("L0/C1"));
    gm->Respawn();
    EXPECT_LT(glm::distance(bus->transform.position(), find("L0/C1")->transform.position()), 1e-3f);
    // A respawn leaves the bus held at the checkpoint, so it does not roll away from there.
    EXPECT_EQ(body->drag(), CollisionScript::kHoldDrag);
}

TEST_F(CollisionScriptTest, AKnockedPropTumblesAwayAlongTheBussHeading) {
    load(scene(volume("Cone", "rbobject", 0.f, R"(, "static": true)", 60.f)));
    script->onTriggerEnter(collider("L0/Cone"));
    const eng::Vec3 before = find("L0/Cone")->transform.position();
    run(0.5f);
    // Compared with the position right after the hit, so the result is the push alone. The bus
    // faces +z, which is why z has to grow while x hardly changes.
    const eng::Vec3 moved = find("L0/Cone")->transform.position() - before;
    EXPECT_GT(moved.z, 0.5f) << "pushed along the bus's forward direction";
    EXPECT_LT(std::fabs(moved.x), 0.2f);
}

TEST_F(CollisionScriptTest, ControlsGoAwayForACutsceneAndComeBackAfterIt) {
    load(scene());
    // Starts from the normal volume; if it were already low, the drop made by the next call would
    // prove nothing.
    gm->SoundHigh();
    script->ConTrollerOfAfterCs();
    EXPECT_FALSE(active("Canvas/Rig"));
    EXPECT_EQ(body->drag(), CollisionScript::kHoldDrag);
    EXPECT_FALSE(lens()->enabled());
    EXPECT_FLOAT_EQ(gm->BGSounds[0]->volume(), GameManager::kLowSound);
    // The first call does not stop the engine in this test, so it is stopped by hand to show that
    // the second call starts it again.
    car->StopEngine();
    script->ConTrollerOnAfterCs();
    EXPECT_TRUE(active("Canvas/Rig"));
    EXPECT_EQ(body->drag(), 0.f);
    EXPECT_TRUE(car->engineRunning());
    EXPECT_TRUE(lens()->enabled());
    EXPECT_FLOAT_EQ(gm->BGSounds[0]->volume(), GameManager::kNormalSound);
}

}  // namespace
}  // namespace routetest
