// Cutscenes on small mission levels: the in-level and mid-level scenes on the
// route fixture with a bus driven into their volumes, the intro played by a
// timeline's signals, and the flying bus flown with its controls through an
// air checkpoint to its goal in level index 1 and in another level.
#include "route_fixture.h"

#include "mission/cutscene_script.h"
#include "mission/drone_movement.h"
#include "mission/fly_bus_collision.h"
#include "mission/in_game_cut_scene.h"
#include "mission/level_passengers.h"
#include "mission/mid_level_cutscene.h"
#include "mission/camera_effects.h"
#include "platform/ui/timeline.h"

namespace routetest {
namespace {

// A volume on the road at `z` carrying one more component (its JSON record).
std::string sceneVolume(const std::string& name, float z, const std::string& component) {
    // Begins with a comma because the record is appended to a list that already has entries, and
    // `component` has to be one complete JSON object. The box reaches 3 m to either side, 1 m
    // before and behind z, and from 0.4 to 2.4 m in height.
    return R"(, {"name": ")" + name + R"(", "position": [0, 0.4, )" + std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 2], "center": [0, 1, 0]}, )" +
           component + "]}";
}

// Takes the route fixture's level as it is and adds scene volumes to it; the flight tests further
// down load a level of their own.
class CutscenesTest : public RouteTest {};

TEST_F(CutscenesTest, AnInLevelSceneOfNoLengthGivesTheControlsBackOnTheNextFrame) {
    // The scene's object is the volume's sibling: the volume goes at the end and must not take its scene with it.
    load(scene(sceneVolume("Scene", -20.f, R"({"type": "InGameCutScene", "CutScene": "L0/Play"})") +
               R"(, {"name": "Play", "active": false})"));
    // Fetched before the drive, while the volume is still active, and kept to watch the entry flag
    // frame by frame.
    auto* cut = find("L0/Scene")->getComponent<InGameCutScene>();
    // The throttle is worked by hand to stop stepping in the very frame of the entry. This scene
    // lasts a single frame, so one step more would miss the state it holds.
    car->throttleInput = 1.f;
    while (!cut->enterBus && now() < 20.0) frames(1);
    car->throttleInput = 0.f;
    // The loop also ends after 20 s without an entry, and the checks below would then mean
    // nothing.
    ASSERT_TRUE(cut->enterBus);
    EXPECT_EQ(body->drag(), CollisionScript::kHoldDrag) << "controls away in the frame of the entry";
    EXPECT_FALSE(active("Canvas/Rig"));
    EXPECT_TRUE(active("L0/Play"));
    // The volume stays active while its scene runs and goes when the controls come back, one frame
    // later.
    EXPECT_TRUE(active("L0/Scene"));
    frames(1);
    EXPECT_EQ(body->drag(), 0.f) << "and back in the next one";
    EXPECT_TRUE(active("Canvas/Rig"));
    EXPECT_TRUE(car->engineRunning());
    EXPECT_TRUE((eng::log::count(eng::LogLevel::Info, "yes") > 0));
    EXPECT_FALSE(active("L0/Scene"));
    EXPECT_TRUE(gm->isInvoking("PassengerTalking")) << "the ride's conversations are scheduled";
}

TEST_F(CutscenesTest, ASecondEntryIntoAnInLevelScenesVolumeDoesNothing) {
    load(scene(sceneVolume("Scene", -20.f, R"({"type": "InGameCutScene", "cutSceneDely": 3})")));
    auto* cut = find("L0/Scene")->getComponent<InGameCutScene>();
    // The volume lies at z = -20, between the bus's start and this target, so the bus enters it on
    // the way.
    driveTo(-10.f);
    ASSERT_TRUE(cut->enterBus);
    const double entered = now();
    run(1.f);
    // The bus touches the volume again while the scene runs: no second scene, no second wait.
    cut->onTriggerEnter(collider("Bus/Hull"));
    // A second entry would show up as a second running routine beside the one that is waiting.
    EXPECT_EQ(eng::engine().runningRoutineCount(), 1u);
    while (body->drag() > 0.f && now() - entered < 10.0) frames(1);
    // A wait restarted by the second contact, made after 1 s, would end at about 4 s instead of 3.
    EXPECT_NEAR(now() - entered, 3.0, 0.05) << "the controls come back after the first entry's delay";
    // Drops the entry logged by the first ending. Another "yes" within the next 4 s could only
    // come from a second ending.
    eng::log::clearMemory();
    run(4.f);
    EXPECT_FALSE((eng::log::count(eng::LogLevel::Info, "yes") > 0));
    EXPECT_EQ(body->drag(), 0.f);
    EXPECT_TRUE(active("Canvas/Rig"));
}

TEST_F(CutscenesTest, AMidLevelSceneHoldsTheBusForItsTimeAndShakesTheCameraAtTheEnd) {
    load(scene(sceneVolume("Scene", -20.f,
                           R"({"type": "MidLevelCutscene", "Cutscene": "L0/Play", "Camera": "Camera/Lens",
                               "objanim": "L0/Prop"})") +
               R"(, {"name": "Play", "active": false},
                  {"name": "Prop", "components": [{"type": "Animator", "enabled": false}]})",
               ""));
    // Added switched off, so the frame in which it becomes enabled marks when the scene starts the
    // shaking.
    find("Camera/Lens")->addComponent<ShakeOurCamera>()->setEnabled(false);
    auto* shake = find("Camera/Lens")->getComponent<ShakeOurCamera>();
    driveTo(-10.f);
    ASSERT_FALSE(active("L0/Scene")) << "the volume fires once";
    // The times below count from here. The camera starts shaking at 2.9 s, and the scene goes at
    // 4.1 s, 1.2 s later.
    const double entered = now();
    EXPECT_EQ(body->drag(), MidLevelCutscene::kHoldDrag);
    EXPECT_TRUE(active("L0/Play"));
    // The prop's animator is disabled in the scene's JSON, so being enabled now is the work of the
    // volume.
    EXPECT_TRUE(animator("L0/Prop")->enabled());
    EXPECT_TRUE(car->engineRunning()) << "engine and controls are not touched";
    EXPECT_TRUE(active("Canvas/Rig"));
    while (!shake->enabled() && now() - entered < 5.0) frames(1);
    EXPECT_NEAR(now() - entered, 2.9, 0.03);
    while (active("L0/Play") && now() - entered < 6.0) frames(1);
    EXPECT_NEAR(now() - entered, 4.1, 0.05) << "two delayed calls, each due at a frame";
    // The drag is released in the same frame in which the scene object is hidden; no further frame
    // runs between the two checks.
    EXPECT_EQ(body->drag(), 0.f);
}

// ---- intro and flight ----

// Level 0 has an intro played by a timeline: the figure walks at 1 s, the skip offer shows at 0.5 s and the intro
// ends at 4 s. Levels 1 and 2 have a flying section: the flying bus stands on a pad with an air checkpoint 30 m
// ahead and the goal 60 m ahead, both 6 m up.
constexpr const char* kFlight = R"({"scene": "GamePlay", "objects": [
  {"name": "GM", "components": [{"type": "GameManager", "Player": "Bus", "Buses": ["Bus"], "PlayerCamera": "Cam",
     "LevelsCity": ["Intro", "Fly", "Fly"], "PlayerPos": ["Start", "Start", "Start"],
     "FirstCheckpoint": ["Start", "Start", "Start"], "CityObjectives": ["a", "b", "c"],
     "CityLevelsReward": [500, 600, 700], "congratulatoinspanel": "Canvas/Congrats", "SkipPanel": "Canvas/Skip",
     "StatementPanel": "Canvas/Statement", "BlackOutScreen": "Canvas/Black", "Listner": "Listener",
     "FlySounds": "FlySounds", "CheckPointSound": "Check", "CurrentCutscene": "Fly/FlyCutscene"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "Start", "position": [0, 0.6, -40]},
  {"name": "Bus", "tag": "Player", "active": false, "position": [0, 0.6, -40]},
  {"name": "Cam", "active": false},
  {"name": "Listener", "active": false}, {"name": "FlySounds"},
  {"name": "Check", "components": [{"type": "AudioSource", "clip": "check", "playOnAwake": false}]},
  {"name": "Intro", "active": false,
   "components": [{"type": "LevelPassengers", "isLevelStartCutScene": true, "startCutSenceObject": "Intro/Cutscene"}],
   "children": [{"name": "Cutscene", "active": false,
     "components": [{"type": "CutsceneScript", "Character": "Intro/Cutscene/Walker"},
       {"type": "Timeline", "signals": [
         {"time": 0.5, "onSignal": [{"target": "GM", "component": "GameManager", "op": "DelaySKip"}]},
         {"time": 1, "onSignal": [{"target": "Intro/Cutscene", "component": "CutsceneScript", "op": "PlayWalk"}]},
         {"time": 4, "onSignal": [{"target": "Intro/Cutscene", "component": "CutsceneScript", "op": "AfterCutscene"}]}]}],
     "children": [{"name": "Walker", "components": [{"type": "Animator"}]}]}]},
  {"name": "Fly", "active": false, "children": [
     {"name": "FlyCutscene"},
     {"name": "FlyBus", "tag": "Player", "position": [0, 1.5, 0], "components": [
        {"type": "Rigidbody", "mass": 9000}, {"type": "BoxCollider", "size": [2.5, 2.8, 11]},
        {"type": "DroneMovement", "readPlayerInput": false, "takeOffHeight": 5}, {"type": "FlyBusCollision"}]},
     {"name": "Air0", "tag": "AirCheckPoint", "position": [0, 6.5, 30],
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 20, 2]}]},
     {"name": "Goal", "tag": "FinalAir", "position": [0, 6.5, 60],
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 20, 2]}]}]},
  {"name": "Canvas", "children": [{"name": "Congrats", "active": false}, {"name": "Skip", "active": false},
     {"name": "Statement", "active": false}, {"name": "Black", "active": false}]}]})";

// Replaces the fixture's level with the small flight scene. Tests call start() first, because it
// is what loads the level and points gm at its manager.
class FlightTest : public RouteTest {
protected:
    void start(int level) {
        // Cash and level progress are kept in the preferences, so leftovers from another test
        // would spoil the checks on the reward and on CityLevel.
        eng::prefs().deleteAll();
        eng::audio::reset();
        handover::Modename = "CityMode";
        // Mode and level are handed over before the scene loads, so the manager finds them when it
        // starts: 0 gives the intro, 1 and 2 give the flight.
        handover::LevelIndex = level;
        std::string err;
        auto def = eng::parseScene(kFlight, "GamePlay", err);
        // A failed ASSERT leaves start() but not the calling test, which then goes on with
        // whatever was loaded before.
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        // One frame lets the loaded objects start before anything is looked up or checked.
        frames(1);
        // The new scene brings its own manager, so the pointer held by the fixture has to be
        // renewed.
        gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
    }
    // Flies the bus ahead with its forward control until `done` holds or `limit` seconds have gone.
    template <class F>
    void flyUntil(F done, float limit = 30.f) {
        auto* drone = find("Fly/FlyBus")->getComponent<DroneMovement>();
        drone->forward = 1.f;
        // The limit is counted in frames of 0.02 s, so 30 s are 1500 steps. Running out of them is
        // not reported here; callers check the condition again afterwards.
        for (int i = 0; i < static_cast<int>(limit / 0.02f) && !done(); ++i) frames(1);
        drone->forward = 0.f;
    }
};

TEST_F(FlightTest, AnIntroPlaysItsSignalsAndItsEndStartsTheLevel) {
    start(0);
    EXPECT_TRUE(active("Intro/Cutscene"));
    EXPECT_FALSE(active("Bus")) << "the bus stays hidden while the intro plays";
    run(0.6f);
    EXPECT_TRUE(active("Canvas/Skip")) << "the skip offer";
    // 0.6 s lies between the signals at 0.5 s and 1 s: the skip offer is due, the walk is not.
    EXPECT_FALSE(animator("Intro/Cutscene/Walker")->getBool("walk"));
    run(0.6f);
    EXPECT_TRUE(animator("Intro/Cutscene/Walker")->getBool("walk"));
    EXPECT_FALSE(active("Bus"));
    // Brings the clock to 4.2 s, just past the last signal at 4 s, which ends the intro and brings
    // the bus, hides the skip offer and shows the statement.
    run(3.f);
    EXPECT_TRUE(active("Bus"));
    EXPECT_FALSE(active("Intro/Cutscene"));
    EXPECT_FALSE(active("Canvas/Skip"));
    EXPECT_TRUE(active("Canvas/Statement"));
}

TEST_F(FlightTest, TheFlyingBusTakesOffHoversAndFliesOnlyOnceTheTakeOffIsOver) {
    start(1);
    eng::SceneObject* fly = find("Fly/FlyBus");
    auto* drone = fly->getComponent<DroneMovement>();
    // Held forward from the first moment, so the lack of movement during the climb is due to the
    // take-off and not to a missing input.
    drone->forward = 1.f;
    run(10.f);
    // The flying bus stands at 1.5 m and climbs by its takeOffHeight of 5, so it should be at 6.5
    // m.
    EXPECT_NEAR(fly->transform.position().y, 1.5f + 5.f, 0.3f) << "climbed to its take-off height";
    EXPECT_NEAR(fly->transform.position().z, 0.f, 0.2f) << "no flying before the take-off is over";
    EXPECT_FALSE(drone->takeOffComplete);
    // 10 s and 5.1 s make 15.1 s, just past the end of the take-off.
    run(5.1f);
    EXPECT_TRUE(drone->takeOffComplete) << "15 s after the flying bus appeared";
    // The bus may have picked up speed with the control still forward, so it gets 3 s to settle
    // before its hovering position is read.
    drone->forward = 0.f;
    run(3.f);
    const float y = fly->transform.position().y;
    const float z = fly->transform.position().z;
    run(3.f);
    EXPECT_NEAR(fly->transform.position().y, y, 0.1f) << "it hovers where it was left";
    EXPECT_NEAR(fly->transform.position().z, z, 0.3f);
    // Full forward for long enough: the speed limit holds.
    drone->forward = 1.f;
    float fastest = 0.f;
    // 200 frames are 4 s at full forward. The highest speed is kept, so a brief overshoot would be
    // caught even if it settled later.
    for (int i = 0; i < 200; ++i) {
        frames(1);
        fastest = std::max(fastest, drone->currentSpeed);
    }
    EXPECT_LE(fastest, drone->maxSpeed + 0.01f);
    // Without this lower bound a bus that barely moved would pass the speed limit check.
    EXPECT_GT(fastest, drone->maxSpeed * 0.9f);
}

TEST_F(FlightTest, TheGoalOfLevelOneCompletesTheLevelAtOnce) {
    start(1);
    eng::SceneObject* fly = find("Fly/FlyBus");
    // Ends the take-off by hand instead of waiting 15 s for it; the run after it leaves time to
    // gain height.
    fly->getComponent<DroneMovement>()->TakeOffComplete();
    run(4.f);
    // The checkpoint at z = 30 comes before the goal at z = 60. Flying in two legs allows its
    // sound and disappearance to be checked before the level is over.
    flyUntil([&] { return !active("Fly/Air0"); });
    EXPECT_FALSE(active("Fly/Air0")) << "the air checkpoint goes";
    EXPECT_EQ(played("check"), 1);
    flyUntil([&] { return active("Canvas/Congrats"); });
    EXPECT_TRUE(active("Canvas/Congrats"));
    EXPECT_EQ(cash(), 600);
    // The level played is index 1 while the stored progress is 0. The two do not match, so the
    // reward is paid but the progress stays.
    EXPECT_EQ(eng::prefs().getInt("CityLevel"), 0) << "progress only moves from the level the key names";
    EXPECT_TRUE(active("Listener"));
    EXPECT_FALSE(active("FlySounds"));
    EXPECT_FALSE(active("Canvas/Black"));
    EXPECT_TRUE(fly->getComponent<DroneMovement>()->enabled()) << "level 1's flying bus flies on";
    // Flying back through the goal pays nothing more.
    run(5.f);
    EXPECT_EQ(cash(), 600);
}

TEST_F(FlightTest, TheGoalOfAnotherLevelFreezesTheFlightBehindABlackScreenUntilTheRoadBusIsBack) {
    start(2);
    eng::SceneObject* fly = find("Fly/FlyBus");
    fly->getComponent<DroneMovement>()->TakeOffComplete();
    run(4.f);
    flyUntil([&] { return active("Canvas/Black"); });
    ASSERT_TRUE(active("Canvas/Black"));
    const double reached = now();
    EXPECT_FALSE(active("Canvas/Congrats")) << "no completion here";
    EXPECT_EQ(cash(), 0);
    // Switching off the controls alone would leave the body to fall or drift, so it is made
    // kinematic as well. The position check at the end relies on both.
    EXPECT_FALSE(fly->getComponent<DroneMovement>()->enabled());
    EXPECT_TRUE(fly->getComponent<eng::Rigidbody>()->isKinematic());
    EXPECT_TRUE(active("Listener"));
    EXPECT_FALSE(active("FlySounds"));
    // Remembered at the moment of the goal and compared about 3.5 s later, after both delayed
    // calls have run.
    const eng::Vec3 frozen = fly->transform.position();
    EXPECT_FALSE(active("Bus"));
    while (!active("Bus") && now() - reached < 5.0) frames(1);
    EXPECT_NEAR(now() - reached, 1.5, 0.03) << "the road bus is back 1.5 s later";
    // The road bus returns behind the black screen, which stays for about 2 s more: 1.5 + 2 = 3.5
    // s in all.
    EXPECT_TRUE(active("Canvas/Black"));
    while (active("Canvas/Black") && now() - reached < 8.0) frames(1);
    EXPECT_NEAR(now() - reached, 3.5, 0.05) << "3.5 s of black in all (two delayed calls)";
    EXPECT_LT(glm::distance(fly->transform.position(), frozen), 0.01f) << "the flying bus stopped in the air";
}

TEST_F(FlightTest, TheEndOfAFlyingCutsceneStartsTheFlight) {
    start(1);
    // The component is added here and its ending called directly, since this scene object has no
    // timeline that would send the signal.
    find("Fly/FlyCutscene")->addComponent<CutsceneScript>()->AfterCutsceneFLy();
    EXPECT_TRUE(active("Bus"));
    EXPECT_TRUE(active("Cam"));
    // This object is the one named by the manager's CurrentCutscene, and it has to be hidden when
    // the flight begins.
    EXPECT_FALSE(active("Fly/FlyCutscene"));
    EXPECT_TRUE(active("Canvas/Statement"));
}

}  // namespace
}  // namespace routetest
