// World actors on small scenes: the waypoint track and its lap times, coins,
// memory-aware cull distances, the first-person walker, the navigation line,
// the pedestrians and the vehicle's own-collider-free casts. A "Player"
// object (a kinematic box) is moved through the volumes as the bus would be.
#include "mission/camera_effects.h"
#include "mission/character_control.h"
#include "mission/civillian_ai.h"
#include "mission/custom_script.h"
#include "mission/draw_path.h"
#include "mission/game_manager.h"
#include "mission/track_manager.h"
#include "mission/world_props.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene_file.h"
#include "platform/media/audio.h"
#include "platform/media/input.h"
#include "platform/media/render.h"
#include "platform/physics/physics.h"
#include "platform/ui/animator.h"
#include "platform/ui/path_follower.h"
#include "platform/ui/ui.h"
#include "state/handover.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr float kStep = 0.02f;

// An object by its path from a root, inactive ones included.
eng::SceneObject* find(const std::string& path) {
    const std::string first = path.substr(0, path.find('/'));
    for (eng::SceneObject* r : eng::engine().sceneRoots()) {
        if (r->name != first) continue;
        return path == first ? r : r->find(path.substr(first.size() + 1));
    }
    return nullptr;
}
bool active(const std::string& path) {
    eng::SceneObject* o = find(path);
    return o && o->activeInHierarchy();
}

class WorldActorsTest : public ::testing::Test {
protected:
    test::TempDir dir{"actors"};

    void SetUp() override {
        eng::engine().reset();
        eng::log::clearMemory();
        eng::audio::reset();
        eng::input::reset();
        eng::prefs().open(dir.path());
        eng::prefs().deleteAll();
        handover::resetAll();
        eng::render::reset();
    }
    void TearDown() override {
        eng::engine().reset();
        eng::input::reset();
        eng::render::reset();
        eng::prefs().close();
        handover::resetAll();
        TrackManager::onTrackManagerFinished = nullptr;
    }

    // `objects` are more root objects (each starting with a comma) beside a ground, a level controller whose
    // player bus is "Player", and the "Player" box itself.
    void load(const std::string& objects) {
        const std::string json = R"({"scene": "GamePlay", "objects": [
  {"name": "GM", "components": [{"type": "GameManager", "Player": "Player", "Buses": ["Player"]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Player", "tag": "Player", "position": [0, 1, -50], "components": [
     {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider", "size": [2, 2, 4]}]})" +
                                 objects + "]}";
        std::string err;
        auto def = eng::parseScene(json, "GamePlay", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        frames(1);
    }
    static void frames(int n, float step = kStep) {
        for (int i = 0; i < n; ++i) eng::engine().frame(step);
    }
    // Puts the player's box somewhere and lets the physics see it there.
    static void movePlayer(eng::Vec3 p) {
        find("Player")->transform.setPosition(p);
        frames(2);
    }
    static std::string text(const std::string& path) { return find(path)->getComponent<eng::Text>()->text; }
};

// ---- waypoint track ----

std::string waypoint(int i) {
    const std::string z = std::to_string(i * 20);
    return R"({"name": "W)" + std::to_string(i) + R"(", "position": [0, 0, )" + z + R"(], "children": [
       {"name": "NeonPipes", "components": [{"type": "MeshRenderer", "mesh": "pipes"}]},
       {"name": "Detector", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [10, 4, 1]},
          {"type": "WaypointDetector"}]},
       {"name": "lights", "children": [{"name": "L", "components": [{"type": "Light"}]}]}]})";
}

const std::string kTrack = R"(, {"name": "TrackManager", "components": [{"type": "TrackManager",
     "inactiveWaypointColor": [0.2, 0.2, 0.2, 1], "nextWaypointColor": [1, 1, 0, 1], "activeWaypointColor": [0, 1, 0, 1],
     "lapTime_UI": "UI/Lap", "bestLapTime_UI": "UI/Best"}], "children": [)" +
                           waypoint(0) + ", " + waypoint(1) + ", " + waypoint(2) + R"(]},
  {"name": "UI", "children": [{"name": "Lap", "components": [{"type": "Text"}]},
                              {"name": "Best", "components": [{"type": "Text"}]}]})";

eng::Color pipes(const std::string& w) {
    return find(w + "/NeonPipes")->getComponent<eng::Renderer>()->material()->getColor("_Color");
}
eng::Color lamp(const std::string& w) { return find(w + "/lights/L")->getComponent<eng::Light>()->color; }

// Where each of the three waypoints stands: its detector on or off and its colour.
struct TrackState {
    bool detector[3];
    eng::Color colour[3];
};

void expectTrack(const TrackState& s, const char* when) {
    for (int i = 0; i < 3; ++i) {
        const std::string w = "TrackManager/W" + std::to_string(i);
        EXPECT_EQ(active(w + "/Detector"), s.detector[i]) << when << ", waypoint " << i;
        EXPECT_EQ(pipes(w), s.colour[i]) << when << ", waypoint " << i;
        if (s.colour[i] != eng::Color(1.f)) {
            EXPECT_EQ(find(w + "/NeonPipes")->getComponent<eng::Renderer>()->material()->getColor("_EmissionColor"),
                      s.colour[i]) << when << ", waypoint " << i;
        }
        EXPECT_EQ(lamp(w), s.colour[i]) << when << ", waypoint " << i;
    }
}

TEST_F(WorldActorsTest, OnlyTheCurrentWaypointCanBePassedAndTheFollowingOneIsColouredAsNext) {
    load(kTrack);
    auto* track = find("TrackManager")->getComponent<TrackManager>();
    const eng::Color on(0, 1, 0, 1), next(1, 1, 0, 1), off(0.2f, 0.2f, 0.2f, 1), scene(1.f);
    expectTrack({{true, false, false}, {on, next, scene}}, "at the start");
    // Through waypoint 1 first: it is only the next one, and nothing happens.
    movePlayer({0, 1, 20});
    EXPECT_EQ(track->currentWaypoint(), 0);
    movePlayer({0, 1, -50});
    movePlayer({0, 1, 0});
    EXPECT_EQ(track->currentWaypoint(), 1);
    expectTrack({{false, true, false}, {off, on, next}}, "after waypoint 0");
    movePlayer({0, 1, 20});
    movePlayer({0, 1, 40});
    EXPECT_EQ(track->currentWaypoint(), 0) << "the last waypoint wraps to the first";
    expectTrack({{true, false, false}, {on, next, off}}, "after the lap");
}

TEST_F(WorldActorsTest, ALapRunsFromTheFirstWaypointToTheLastAndAFasterOneIsTheBest) {
    load(kTrack);
    auto* track = find("TrackManager")->getComponent<TrackManager>();
    int laps = 0;
    TrackManager::onTrackManagerFinished = [&] { ++laps; };
    EXPECT_FLOAT_EQ(track->bestLapTime, 999.f);
    track->PassedThroughThisPoint(nullptr);  // waypoint 0: the timer starts
    frames(247, 0.05f);
    track->PassedThroughThisPoint(nullptr);
    frames(1, 0.05f);
    EXPECT_EQ(laps, 0);
    EXPECT_EQ(text("UI/Best"), "") << "no lap yet";
    track->PassedThroughThisPoint(nullptr);  // waypoint 2: the lap is complete
    EXPECT_EQ(laps, 1);
    EXPECT_NEAR(track->bestLapTime, 12.4f, 1e-3f);
    EXPECT_EQ(text("UI/Lap"), "12.40 sec");
    EXPECT_EQ(text("UI/Best"), "12.40 sec");
    frames(10, 0.05f);
    EXPECT_EQ(text("UI/Lap"), "12.40 sec") << "the timer stopped with the lap";

    // A slower lap leaves the best alone; a faster one replaces it.
    track->PassedThroughThisPoint(nullptr);
    frames(300, 0.05f);
    track->PassedThroughThisPoint(nullptr);
    track->PassedThroughThisPoint(nullptr);
    EXPECT_EQ(laps, 2);
    EXPECT_NEAR(track->bestLapTime, 12.4f, 1e-3f);
    EXPECT_EQ(text("UI/Best"), "12.40 sec");
    track->PassedThroughThisPoint(nullptr);
    frames(100, 0.05f);
    track->PassedThroughThisPoint(nullptr);
    track->lapTime = 12.345f;
    track->PassedThroughThisPoint(nullptr);
    EXPECT_EQ(text("UI/Best"), "12.35 sec") << "two decimals, rounded";
    EXPECT_EQ(TrackManager::lapText(12.345f), "12.35 sec");
}

TEST_F(WorldActorsTest, ATrackWithoutWaypointsSwitchesItselfOff) {
    load(R"(, {"name": "TrackManager", "components": [{"type": "TrackManager"}]})");
    EXPECT_FALSE(active("TrackManager"));
}

// ---- coins, cull distances ----

TEST_F(WorldActorsTest, ACoinAddsExactlyOneCashPerEntryAndGoesAMomentLater) {
    load(R"(, {"name": "Coin", "position": [0, 1, 0], "components": [
       {"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
       {"type": "AudioSource", "clip": "coin", "playOnAwake": false}, {"type": "Coins"}],
     "children": [{"name": "Sparkle", "active": false}]},
     {"name": "Other", "position": [0, 1, 30], "components": [
       {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [2, 2, 2]}]})");
    eng::prefs().setInt("cash", 40);
    // Something that is not the bus takes nothing.
    find("Other")->transform.setPosition({0, 1, 0});
    frames(2);
    EXPECT_EQ(eng::prefs().getInt("cash"), 40);
    find("Other")->transform.setPosition({0, 1, 30});
    frames(2);
    movePlayer({0, 1, 0});
    EXPECT_EQ(eng::prefs().getInt("cash"), 41);
    EXPECT_TRUE(active("Coin/Sparkle"));
    EXPECT_EQ(eng::audio::played().size(), 1u);
    frames(3);
    EXPECT_FALSE(active("Coin")) << "0.05 s later";
    EXPECT_EQ(eng::prefs().getInt("cash"), 41);
}

TEST_F(WorldActorsTest, ThePolesLayerIsCulledByTheDevicesMemory) {
    const struct {
        int memory;
        float poles;
    } rows[] = {{1024, 120.f}, {2048, 120.f}, {2049, 300.f}, {6144, 300.f}};
    for (const auto& r : rows) {
        eng::device::setMemoryMB(r.memory);
        load(R"(, {"name": "Cam", "components": [{"type": "Camera"},
                 {"type": "CameraCulling", "poles_high": 300, "poles_low": 120}]})");
        const auto& d = find("Cam")->getComponent<eng::Camera>()->layerCullDistances;
        for (int layer = 0; layer < 32; ++layer) {
            EXPECT_EQ(d[static_cast<size_t>(layer)], layer == 7 ? r.poles : 0.f) << r.memory << " MB, layer " << layer;
        }
    }
}

// ---- the walker ----

TEST_F(WorldActorsTest, TheWalkersPitchKeepsItsOverTravelWhileTheViewStaysWithinSeventyDegrees) {
    load(R"(, {"name": "Walker", "position": [0, 1.1, 0], "components": [{"type": "CharacterController"},
       {"type": "CharacterControl"}], "children": [{"name": "Camera", "position": [0, 0.8, 0]}]})");
    auto* walker = find("Walker")->getComponent<CharacterControl>();
    EXPECT_TRUE(eng::input::cursorLocked());
    auto pitch = [&] {
        const float x = walker->view()->transform.localEulerAngles().x;
        return x > 180.f ? x - 360.f : x;
    };
    const struct {
        float mouseY;
        float xRotation;
        float view;
    } rows[] = {
        {-30.f, 30.f, 30.f}, {-30.f, 60.f, 60.f}, {-30.f, 90.f, 70.f},  // looking down past the limit
        {10.f, 80.f, 70.f},                                             // back: the over-travel goes first
        {15.f, 65.f, 65.f},  {100.f, -35.f, -35.f}, {100.f, -135.f, -70.f}, {60.f, -195.f, -70.f},
        {-120.f, -75.f, -70.f}, {-10.f, -65.f, -65.f},
    };
    for (const auto& r : rows) {
        eng::input::setAxis("Mouse Y", r.mouseY);
        frames(1);
        eng::input::setAxis("Mouse Y", 0.f);
        frames(1);
        EXPECT_FLOAT_EQ(walker->xRotation, r.xRotation);
        EXPECT_NEAR(pitch(), r.view, 1e-3f) << "after " << r.mouseY;
    }
}

TEST_F(WorldActorsTest, TheWalkerWalksWhereItFacesAndRunsWithShift) {
    load(R"(, {"name": "Walker", "position": [0, 1.1, 0], "components": [{"type": "CharacterController"},
       {"type": "CharacterControl"}], "children": [{"name": "Camera", "position": [0, 0.8, 0]}]})");
    eng::SceneObject* w = find("Walker");
    frames(20);
    eng::input::setAxis("Mouse X", 90.f);  // a quarter turn right: it now faces +x
    frames(1);
    eng::input::setAxis("Mouse X", 0.f);
    const eng::Vec3 before = w->transform.position();
    eng::input::setAxis("Vertical", 1.f);
    frames(50);
    eng::Vec3 moved = w->transform.position() - before;
    EXPECT_NEAR(moved.x, 6.f, 0.3f);
    EXPECT_NEAR(moved.z, 0.f, 0.1f);
    eng::input::keyDown("LeftShift");
    frames(1);
    const eng::Vec3 running = w->transform.position();
    frames(50);
    moved = w->transform.position() - running;
    EXPECT_NEAR(moved.x, 6.f * 1.4f, 0.3f);
    // Two axes at once are no faster than one.
    eng::input::keyUp("LeftShift");
    eng::input::setAxis("Horizontal", 1.f);
    frames(1);
    const eng::Vec3 diagonal = w->transform.position();
    frames(50);
    EXPECT_NEAR(glm::length(w->transform.position() - diagonal), 6.f, 0.3f);
}

// ---- pedestrians ----

const std::string kPedestrian = R"(, {"name": "Walk", "components": [{"type": "PathContainer", "curved": false,
       "points": [[10, 0, 0], [10, 0, 40]]}]},
     {"name": "Ped", "position": [10, 0.9, 0], "components": [
       {"type": "Rigidbody", "mass": 70, "useGravity": false, "freezeRotation": true},
       {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
       {"type": "Animator", "states": ["Walk", "Die"]},
       {"type": "PathFollower", "path": "Walk", "speed": 1},
       {"type": "CivillianAI", "voices": ["Voices/V0", "Voices/V1", "Voices/V2", "Voices/V3"]}]},
     {"name": "Voices", "children": [
       {"name": "V0", "components": [{"type": "AudioSource", "clip": "cry0", "playOnAwake": false}]},
       {"name": "V1", "components": [{"type": "AudioSource", "clip": "cry1", "playOnAwake": false}]},
       {"name": "V2", "components": [{"type": "AudioSource", "clip": "cry2", "playOnAwake": false}]},
       {"name": "V3", "components": [{"type": "AudioSource", "clip": "never", "playOnAwake": false}]}]})";

TEST_F(WorldActorsTest, APedestrianCowersWhileTheBusIsCloseAndWalksOnWhenItHasGone) {
    load(kPedestrian);
    eng::SceneObject* ped = find("Ped");
    auto* follower = ped->getComponent<eng::PathFollower>();
    auto* animator = ped->getComponent<eng::Animator>();
    follower->startMovement();
    frames(50);
    ASSERT_TRUE(follower->moving());
    const eng::Vec3 p = ped->transform.position();
    // The bus draws up 2.5 m to its left.
    movePlayer(p + eng::Vec3(-2.5f, 0.f, 0.f));
    EXPECT_TRUE(animator->getBool("FearOn"));
    EXPECT_FALSE(animator->getBool("FearOff"));
    EXPECT_TRUE(follower->paused());
    EXPECT_GT(glm::dot(ped->transform.forward(), eng::Vec3(-1, 0, 0)), 0.99f) << "it faces the bus";
    movePlayer(p + eng::Vec3(-3.5f, 0.f, 0.f));
    EXPECT_FALSE(animator->getBool("FearOn"));
    EXPECT_TRUE(animator->getBool("FearOff"));
    EXPECT_TRUE(follower->moving());
    EXPECT_NEAR(ped->transform.eulerAngles().x, 0.f, 1e-3f) << "upright again";
}

TEST_F(WorldActorsTest, APedestrianHitByTheBusDiesCriesOutAndGoesFiveSecondsLater) {
    load(kPedestrian);
    eng::random::seed(3);
    eng::SceneObject* ped = find("Ped");
    ped->getComponent<eng::PathFollower>()->startMovement();
    frames(10);
    // The bus drives into it along the pavement.
    eng::SceneObject* bus = find("Player");
    const eng::Vec3 at = ped->transform.position();
    bus->transform.setPosition(at + eng::Vec3(0.f, 0.1f, -6.f));
    frames(1);
    for (int i = 0; i < 100 && !ped->getComponent<CivillianAI>()->dead(); ++i) {
        bus->transform.translate(eng::Vec3(0.f, 0.f, 0.1f));
        frames(1);
    }
    ASSERT_TRUE(ped->getComponent<CivillianAI>()->dead());
    EXPECT_TRUE(ped->getComponent<eng::Animator>()->isInState("Die"));
    EXPECT_TRUE(ped->getComponent<eng::PathFollower>()->paused());
    ASSERT_EQ(eng::audio::played().size(), 1u) << "one cry";
    EXPECT_NE(eng::audio::played()[0].clip, "never") << "one of the first three";
    // The bus backs away: a dead pedestrian does not get up and walk on.
    bus->transform.setPosition(at + eng::Vec3(-20.f, 0.f, 0.f));
    frames(100);
    EXPECT_TRUE(ped->getComponent<eng::PathFollower>()->paused());
    EXPECT_TRUE(active("Ped"));
    frames(160);
    EXPECT_FALSE(active("Ped")) << "5 s after the hit";
}

// ---- navigation line ----

TEST_F(WorldActorsTest, TheNavigationLineRunsThroughTheAgentsCornersAndFollowsItsReplanning) {
    load(R"(, {"name": "Nav", "components": [{"type": "NavMeshSurface"}]},
     {"name": "Wall", "position": [0, 1, 10], "static": true, "components": [{"type": "BoxCollider", "size": [30, 2, 1]}]},
     {"name": "Start", "tag": "PathStart", "position": [0, 0, 0], "components": [
       {"type": "NavMeshAgent", "enabled": false, "updatePosition": false}]},
     {"name": "End", "tag": "Destination", "position": [0, 0, 20]},
     {"name": "Line", "components": [{"type": "LineRenderer"}, {"type": "DrawPath", "lr": "Line"}]})");
    auto* line = find("Line")->getComponent<eng::LineRenderer>();
    auto* draw = find("Line")->getComponent<DrawPath>();
    EXPECT_FLOAT_EQ(line->startWidth, 3.f);
    EXPECT_FLOAT_EQ(line->endWidth, 3.f);
    frames(99);
    EXPECT_FALSE(find("Start")->getComponent<eng::NavMeshAgent>()->enabled());
    frames(2);
    EXPECT_TRUE(find("Start")->getComponent<eng::NavMeshAgent>()->enabled()) << "2 s after the start";
    EXPECT_EQ(line->positionCount(), 0);
    frames(101);
    ASSERT_TRUE(draw->drawing());
    auto* agent = find("Start")->getComponent<eng::NavMeshAgent>();
    ASSERT_GE(agent->corners().size(), 3u) << "around the wall";
    ASSERT_EQ(line->positionCount(), static_cast<int>(agent->corners().size()));
    for (int i = 0; i < line->positionCount(); ++i) {
        EXPECT_EQ(line->positions[static_cast<size_t>(i)], agent->corners()[static_cast<size_t>(i)]) << i;
    }
    EXPECT_NEAR(line->positions.back().z, 20.f, 0.5f);
    // The destination moves and is given again: the line follows the new plan; the start moving does too.
    find("End")->transform.setPosition({20, 0, -20});
    draw->Setdestinationforsecond();
    frames(2);
    EXPECT_NEAR(line->positions.back().x, 20.f, 0.5f);
    EXPECT_NEAR(line->positions.back().z, -20.f, 0.5f);
    find("Start")->transform.setPosition({5, 0, -5});
    frames(2);
    EXPECT_NEAR(line->positions.front().x, 5.f, 0.5f);
    EXPECT_EQ(line->positionCount(), static_cast<int>(agent->corners().size()));
}

// ---- vehicle casts ----

TEST_F(WorldActorsTest, AVehiclesCastsMeetOthersButNeverItsOwnColliders) {
    load(R"(, {"name": "Car", "position": [0, 1, 0], "components": [{"type": "Rigidbody", "isKinematic": true},
        {"type": "CustomScript"}], "children": [
        {"name": "Hull", "layer": 4, "components": [{"type": "BoxCollider", "size": [2, 1, 4]}]},
        {"name": "Roof", "active": false, "layer": 5, "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]},
        {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 6, 6]}]}]},
     {"name": "Post", "position": [0, 1, 10], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]})");
    auto* script = find("Car")->getComponent<CustomScript>();
    script->FindColliders();
    EXPECT_EQ(script->colliderCount(), 2u) << "hull and the inactive roof, not the trigger";
    const eng::Vec3 hit = script->RaycastOthers({0, 1, 0}, {0, 1, 30}, 0xffffffffu);
    EXPECT_NEAR(hit.z, 9.5f, 0.01f) << "from inside its own hull to the post";
    EXPECT_EQ(script->RaycastOthers({0, 1, 0}, {0, 1, 5}, 0xffffffffu), eng::Vec3(0, 1, 5)) << "nothing within";
    EXPECT_NEAR(script->SphereRaycastOthers({0, 1, 0}, {0, 0, 1}, 0.4f, 30.f, 0xffffffffu), 9.1f, 0.05f);
    EXPECT_FLOAT_EQ(script->SphereRaycastOthers({0, 1, 0}, {0, 0, -1}, 0.4f, 30.f, 0xffffffffu), 30.f);
    EXPECT_EQ(find("Car/Hull")->layer, 4) << "layers come back";
    EXPECT_EQ(find("Car/Roof")->layer, 5);
}

}  // namespace
