// What the desktop renderer draws of the world and from where: the boxes of
// meshes, the camera's view and projection, the fallback view and the light.
#include "app/desktop/scene_view.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Each test starts on a freshly reset engine with no remembered log lines, and resets it again
// afterwards, so the objects of one scene cannot show up among the boxes of the next.
class DesktopSceneViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        log::clearMemory();
    }
    void TearDown() override { engine().reset(); }
    // The function returns void because the ASSERT macros need it. They leave just this function:
    // after a failed load the failure is recorded, but the calling test body still runs on.
    static void load(const std::string& json) {
        std::string err;
        auto def = parseScene(json, "scene_view.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    }
};

// Where a world point lands in normalised device coordinates (-1..1, x right, y up).
Vec3 project(const desktop::View& v, Vec3 world) {
    // The matrices apply from right to left: world to camera space, then to clip space. Dividing
    // by w gives the perspective. For a point behind the camera w is negative and the division
    // would mirror it, so the camera test reads w itself for that case.
    const Vec4 clip = v.projection * v.view * Vec4(world, 1.f);
    return Vec3(clip) / clip.w;
}

Vec3 boxCentre(const desktop::Drawable& b) { return Vec3(b.model[3]); }

TEST_F(DesktopSceneViewTest, MeshesAreBoxesThroughTheirTransforms) {
    load(R"({ "scene": "World", "objects": [
      { "name": "Road", "tag": "Road", "position": [0, 0.01, 30], "scale": [9, 0.02, 70],
        "components": [ { "type": "MeshRenderer", "mesh": "road" } ] },
      { "name": "Group", "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [
        { "name": "Crate", "position": [0, 1, 2], "scale": [2, 2, 2], "components": [ { "type": "MeshRenderer" } ] } ] },
      { "name": "Stored", "active": false, "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Switched", "components": [ { "type": "MeshRenderer", "enabled": false } ] },
      { "name": "Empty" } ] })");
    const auto boxes = desktop::collectBoxes(nullptr);
    ASSERT_EQ(boxes.size(), 2u) << "inactive objects and disabled renderers draw nothing";
    EXPECT_NEAR(glm::distance(boxCentre(boxes[0]), Vec3(0.f, 0.01f, 30.f)), 0.f, 1e-4f);
    // The unit cube's corner (0.5, 0.5, 0.5) of the road is 4.5 m to the side and 35 m ahead.
    EXPECT_NEAR(glm::distance(Vec3(boxes[0].model * Vec4(0.5f, 0.5f, 0.5f, 1.f)), Vec3(4.5f, 0.02f, 65.f)), 0.f, 1e-3f);
    // The crate turned with its parent: 2 m forward of a parent facing +x is 2 m along +x.
    EXPECT_NEAR(glm::distance(boxCentre(boxes[1]), Vec3(12.f, 1.f, 0.f)), 0.f, 1e-3f);
    EXPECT_EQ(boxes[0].texture, "road_asphalt") << "a road shows its asphalt and markings";
    EXPECT_NEAR(boxes[0].uvScale.y, 70.f / 12.f, 1e-3f) << "the markings keep their spacing on a long segment";
    EXPECT_EQ(boxes[1].color, desktop::greyFor("", 0));
}

TEST_F(DesktopSceneViewTest, BoxCollidersWithoutAMeshAreBoxesOfTheirSize) {
    load(R"({ "scene": "World", "objects": [
      { "name": "Kiosk", "position": [5, 0, 5], "scale": [2, 1, 1],
        "components": [ { "type": "BoxCollider", "size": [1, 3, 2], "center": [0, 1.5, 0] } ] },
      { "name": "Stop", "position": [0, 0, 40],
        "components": [ { "type": "BoxCollider", "size": [6, 2, 8], "isTrigger": true } ] },
      { "name": "Bench", "components": [ { "type": "MeshRenderer" }, { "type": "BoxCollider", "size": [9, 9, 9] } ] },
      { "name": "Off", "components": [ { "type": "BoxCollider", "enabled": false } ] } ] })");
    const auto boxes = desktop::collectBoxes(nullptr);
    // Four objects give three boxes: Kiosk and Stop through their colliders, Bench once through
    // its mesh, and Off not at all.
    ASSERT_EQ(boxes.size(), 3u) << "a mesh stands for its object's colliders; disabled colliders draw nothing";
    // The kiosk's box is 2 x 3 x 2 m (its size scaled by the object) standing on the ground.
    EXPECT_NEAR(glm::distance(boxCentre(boxes[0]), Vec3(5.f, 1.5f, 5.f)), 0.f, 1e-4f);
    // The size (1, 3, 2) times the scale (2, 1, 1) is 2 x 3 x 2, centred at (5, 1.5, 5). The
    // corner (0.5, -0.5, 0.5) is therefore 1 to the side, 1.5 down and 1 ahead: (6, 0, 6).
    EXPECT_NEAR(glm::distance(Vec3(boxes[0].model * Vec4(0.5f, -0.5f, 0.5f, 1.f)), Vec3(6.f, 0.f, 6.f)), 0.f, 1e-4f);
    EXPECT_FALSE(boxes[0].translucent);
    EXPECT_TRUE(boxes[1].translucent) << "a trigger zone is seen through";
    // The flag and the colour have to agree: a box marked translucent with an alpha of 1 would
    // still look solid.
    EXPECT_LT(boxes[1].color.a, 1.f);
    // Bench stands at the origin unscaled, so its mesh corner is at 0.5. Had the collider of size
    // 9 been taken, the same corner would be at 4.5.
    EXPECT_NEAR(glm::distance(Vec3(boxes[2].model * Vec4(0.5f, 0.5f, 0.5f, 1.f)), Vec3(0.5f)), 0.f, 1e-4f)
        << "the bench is drawn as its mesh, not as its larger collider";
}

TEST_F(DesktopSceneViewTest, ABodyDrawnByItsOwnModelShowsNoColliderBox) {
    // The bus's hull collider is longer than its model: drawn, it stuck out past the nose and flickered through
    // the side panels. Without a model the box stands in for the bus.
    load(R"({ "scene": "World", "objects": [
      { "name": "Bus", "position": [0, 0.4, 0], "components": [ { "type": "Rigidbody", "isKinematic": true } ], "children": [
        { "name": "Body", "position": [0, 2, 0], "components": [ { "type": "BoxCollider", "size": [2.5, 2.8, 11] } ] },
        { "name": "Zone", "components": [ { "type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true } ] },
        { "name": "Exterior", "children": [ { "name": "Shell", "components": [ { "type": "MeshRenderer", "mesh": "box" } ] } ] } ] },
      { "name": "Bare", "position": [20, 0.4, 0], "components": [ { "type": "Rigidbody", "isKinematic": true } ], "children": [
        { "name": "Body", "position": [0, 2, 0], "components": [ { "type": "BoxCollider", "size": [2.5, 2.8, 11] } ] } ] } ] })");
    const auto boxes = desktop::collectBoxes(nullptr);
    int hulls = 0, shells = 0, zones = 0;
    for (const desktop::Drawable& b : boxes) {
        const float length = glm::length(Vec3(b.model[2]));
        if (std::fabs(length - 11.f) < 1e-3f) {
            ++hulls;
            EXPECT_NEAR(b.model[3].x, 20.f, 1e-3f) << "only the bare bus shows its hull";
        } else if (b.translucent) {
            ++zones;
        } else {
            ++shells;
        }
    }
    EXPECT_EQ(hulls, 1);
    EXPECT_EQ(shells, 1);
    EXPECT_EQ(zones, 1) << "a zone on the bus still shows";
}

TEST_F(DesktopSceneViewTest, WeatherFallsAllRoundTheCameraWhileItPlays) {
    // A picked snow switched its particle system on and nothing was drawn of it.
    load(R"({ "scene": "World", "objects": [
      { "name": "Eye", "position": [500, 3, -200], "components": [ { "type": "Camera" } ] },
      { "name": "Weather", "children": [
        { "name": "Snow", "components": [ { "type": "ParticleSystem", "aroundViewer": true, "maxParticles": 300,
            "startSize": 0.1, "fallSpeed": 1.5, "areaSize": 30, "startColor": [1, 1, 1, 0.9] } ] },
        { "name": "Rain", "active": false, "components": [ { "type": "ParticleSystem", "aroundViewer": true,
            "maxParticles": 300 } ] },
        { "name": "Sparks", "components": [ { "type": "ParticleSystem", "maxParticles": 300 } ] } ] } ] })");
    auto* cam = engine().find("Eye")->getComponent<Camera>();
    auto flakes = [&] {
        std::vector<desktop::Drawable> out;
        for (const desktop::Drawable& b : desktop::collectBoxes(cam, 16.f / 9.f)) {
            if (b.translucent && b.mesh && b.mesh->indices.size() > 100) out.push_back(b);
        }
        return out;
    };
    engine().frame(0.02f);
    auto snow = flakes();
    ASSERT_EQ(snow.size(), 1u) << "only the playing weather shows; a plain system and a switched-off one do not";
    EXPECT_EQ(snow[0].mesh->indices.size(), 300u * 12u);
    EXPECT_LT(snow[0].color.a, 1.f);
    EXPECT_FALSE(snow[0].castShadows);
    // Every flake within the box about the eye, far from the world's origin where the system stands.
    for (const Vec3& p : snow[0].mesh->positions) {
        ASSERT_LE(std::fabs(p.x - 500.f), 15.2f);
        ASSERT_LE(std::fabs(p.y - 3.f), 15.2f);
        ASSERT_LE(std::fabs(p.z + 200.f), 15.2f);
    }
    // It falls: a second on, the flakes are lower (or started again at the top).
    const std::vector<Vec3> before = snow[0].mesh->positions;
    for (int i = 0; i < 50; ++i) engine().frame(0.02f);
    snow = flakes();
    ASSERT_EQ(snow.size(), 1u);
    int lower = 0;
    for (std::size_t i = 0; i < before.size(); i += 8) lower += snow[0].mesh->positions[i].y < before[i].y ? 1 : 0;
    EXPECT_GT(lower, 30);
    engine().find("Weather/Snow")->setActive(false);
    EXPECT_TRUE(flakes().empty());
}

TEST_F(DesktopSceneViewTest, MaterialColourWinsOverTheGrey) {
    load(R"({ "scene": "World", "objects": [ { "name": "Bus", "components": [ { "type": "MeshRenderer" } ] } ] })");
    auto* r = engine().find("Bus")->getComponent<MeshRenderer>();
    // The colour is set after loading and before collecting, so the boxes must take it from the
    // live material and not from what the scene file said.
    r->material()->setColor(Color(1.f, 0.8f, 0.f, 1.f));
    const auto boxes = desktop::collectBoxes(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].color, Color(1.f, 0.8f, 0.f, 1.f));
}

TEST_F(DesktopSceneViewTest, CameraLeavesOutItsMaskedLayersAndFarObjects) {
    // The camera is at the origin and sees 100 m. Near at 10 m stays; Beyond starts at 149.5 m and
    // goes; Masked goes by its layer although it stands exactly where Near does; Culled at 50 m
    // goes by its layer's own distance.
    load(R"({ "scene": "World", "objects": [
      { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "farClipPlane": 100 } ] },
      { "name": "Near", "position": [0, 0, 10], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Beyond", "position": [0, 0, 150], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Masked", "layer": 3, "position": [0, 0, 10], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Culled", "layer": 4, "position": [0, 0, 50], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Around", "scale": [200, 1, 200], "components": [ { "type": "MeshRenderer" } ] } ] })");
    Camera* cam = desktop::viewCamera();
    ASSERT_NE(cam, nullptr);
    // The mask has one bit for each layer. Inverting 1 << 3 leaves the bits on except that of
    // layer 3, the layer of Masked.
    cam->cullingMask = ~(1 << 3);
    // Culled at 50 m is well inside the far plane of 100 m, so without this shorter distance for
    // layer 4 it would be in the list.
    cam->layerCullDistances[4] = 20.f;
    const auto boxes = desktop::collectBoxes(cam);
    std::vector<Vec3> centres;
    for (const auto& b : boxes) centres.push_back(boxCentre(b));
    // Exact comparison works because the positions are whole numbers that floats hold without
    // rounding. It also checks the order, which follows the scene.
    EXPECT_EQ(centres, (std::vector<Vec3>{Vec3(0.f, 0.f, 10.f), Vec3(0.f)}))
        << "the ground around the camera stays although its centre is under it";
}

// Culling by each thing's real bounds: a long ground box whose middle is far away or behind still shows where it
// reaches into view; what is wholly behind the camera or off to the side does not.
TEST_F(DesktopSceneViewTest, CullingUsesEachThingsRealBounds) {
    load(R"({ "scene": "World", "objects": [
      { "name": "Cam", "tag": "MainCamera", "position": [0, 1, 0],
        "components": [ { "type": "Camera", "fieldOfView": 60, "farClipPlane": 1000 } ] },
      { "name": "Ground", "layer": 4, "position": [0, -0.5, 150], "scale": [40, 1, 400],
        "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
      { "name": "Behind", "position": [0, 0, -30], "components": [ { "type": "MeshRenderer", "mesh": "car" } ] },
      { "name": "Aside", "position": [200, 0, 5], "components": [ { "type": "MeshRenderer", "mesh": "car" } ] },
      { "name": "Nose", "position": [0, 0, -1.5], "components": [ { "type": "MeshRenderer", "mesh": "car" } ] },
      { "name": "Ahead", "position": [3, 0, 40], "components": [ { "type": "MeshRenderer", "mesh": "car" } ] } ] })");
    Camera* cam = desktop::viewCamera();
    cam->layerCullDistances[4] = 100.f;
    const auto boxes = desktop::collectBoxes(cam, 16.f / 9.f);
    std::vector<Vec3> centres;
    for (const auto& b : boxes) centres.push_back(boxCentre(b));
    EXPECT_EQ(centres, (std::vector<Vec3>{Vec3(0.f, -0.5f, 150.f), Vec3(0.f, 0.f, -1.5f), Vec3(3.f, 0.f, 40.f)}))
        << "the ground's centre is 150 m off but it reaches under the camera; the car behind whose nose is ahead "
           "shows; the ones wholly behind and aside do not";
    // The bounds are the mesh's, carried through the object.
    EXPECT_NEAR(boxes[2].bounds.size().z, desktop::collectBoxes(nullptr)[4].bounds.size().z, 1e-4f);
    EXPECT_NEAR(boxes[2].bounds.min.z, 40.f - 2.2f, 0.1f);
}

TEST_F(DesktopSceneViewTest, RouteZonesShowAsTheirSceneMarksThem) {
    // The zone's own ZoneMarker decides, not its tag: the hint carries a stop's tag and still stays unseen, and a
    // zone with no marker is a faint box whatever its tag.
    load(R"({ "scene": "World", "objects": [
      { "name": "Stop", "tag": "ParkingPoint", "position": [0, 0, 40],
        "components": [ { "type": "BoxCollider", "size": [6, 3, 8], "center": [0, 1.5, 0], "isTrigger": true },
                        { "type": "ZoneMarker", "color": [0.15, 0.55, 1, 1] } ] },
      { "name": "Final", "tag": "Untagged", "position": [0, 0, 90],
        "components": [ { "type": "BoxCollider", "size": [6, 3, 8], "isTrigger": true },
                        { "type": "ZoneMarker", "color": [0.2, 0.95, 0.3, 1] } ] },
      { "name": "Hint", "tag": "FinalPoint",
        "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "ZoneMarker", "hidden": true } ] },
      { "name": "Plain", "tag": "CheckPoint", "position": [0, 0, -20],
        "components": [ { "type": "BoxCollider", "isTrigger": true } ] } ] })");
    const auto boxes = desktop::collectBoxes(nullptr);
    ASSERT_EQ(boxes.size(), 5u) << "each stop: its zone and a beacon; the hint: nothing; the plain zone: its box";
    EXPECT_TRUE(boxes[0].translucent && boxes[1].translucent);
    EXPECT_GT(boxes[0].color.b, boxes[0].color.r) << "the pick-up stop is blue";
    EXPECT_GT(boxes[2].color.g, boxes[2].color.r) << "the final stop is green";
    EXPECT_GT(boxes[1].bounds.max.y, 20.f) << "the beacon stands high enough to be seen over the houses";
    EXPECT_FALSE(boxes[1].castShadows);
    EXPECT_NEAR(boxCentre(boxes[4]).z, -20.f, 1e-4f);
    EXPECT_FLOAT_EQ(boxes[4].color.a, 0.3f) << "a zone without a marker is a faint box";
    EXPECT_EQ(boxes[4].color.r, boxes[4].color.b) << "in grey";
}

TEST_F(DesktopSceneViewTest, CameraSeesWhatIsInFrontWithRightOnTheRight) {
    load(R"({ "scene": "World", "objects": [
      { "name": "Cam", "tag": "MainCamera", "position": [5, 2, -10], "rotation": [0, 90, 0],
        "components": [ { "type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.5, "farClipPlane": 200 } ] } ] })");
    Camera* cam = desktop::viewCamera();
    ASSERT_NE(cam, nullptr);
    // The box list is empty on purpose: with a camera given, position, direction and lens have to
    // come from the camera and not from what there is to see.
    const desktop::View v = desktop::makeView(cam, {}, 16.f / 9.f);
    EXPECT_TRUE(v.fromCamera);
    // The camera looks along +x; its right is -z and its up +y.
    const Vec3 ahead = project(v, Vec3(25.f, 2.f, -10.f));
    // The point is 20 m along the view axis, so it must land in the very middle of the picture,
    // with a depth between the near plane at -1 and the far plane at 1.
    EXPECT_NEAR(ahead.x, 0.f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.f, 1e-4f);
    EXPECT_GT(ahead.z, -1.f);
    EXPECT_LT(ahead.z, 1.f);
    // From the point straight ahead, 2 m towards -z is to the right. A projection with the wrong
    // handedness would still pass the centre check above but mirror the picture here.
    EXPECT_GT(project(v, Vec3(25.f, 2.f, -12.f)).x, 0.f) << "the camera's right shows on the right";
    EXPECT_GT(project(v, Vec3(25.f, 4.f, -10.f)).y, 0.f) << "up shows up";
    // This point is 20 m behind the camera. The sign of w tells so before the division; project()
    // would lose it.
    EXPECT_LT((v.projection * v.view * Vec4(-15.f, 2.f, -10.f, 1.f)).w, 0.f) << "behind the camera";
    // 30 degrees above the view axis is the top edge for a vertical field of view of 60.
    const float up = 20.f * std::tan(glm::radians(30.f));
    // At 20 m the top edge is 20 x tan 30° = 11.55 m above the axis, so the point at height 13.55
    // has to land on y = 1.
    EXPECT_NEAR(project(v, Vec3(25.f, 2.f + up, -10.f)).y, 1.f, 1e-3f);
    // Depth must grow with distance: x = 199 is 194 m ahead, still within the far plane of 200 m,
    // while x = 220 on the next line is 215 m ahead and past it.
    EXPECT_GT(project(v, Vec3(199.f, 2.f, -10.f)).z, project(v, Vec3(25.f, 2.f, -10.f)).z);
    EXPECT_GT(project(v, Vec3(220.f, 2.f, -10.f)).z, 1.f) << "beyond the far plane";
}

// The window shows the camera the game turned on last in drawing order, whatever its tag: the chase camera's lens
// (tagged MainCamera) gives way to the cabin camera, a cutscene's or the drone's when those are switched on.
TEST_F(DesktopSceneViewTest, TheCameraDrawnLastIsTheOneSeen) {
    load(R"({ "scene": "World", "objects": [
      { "name": "Rig", "tag": "MainCamera", "components": [ { "type": "Camera" } ] },
      { "name": "Bus", "children": [
        { "name": "Cabin", "active": false, "components": [ { "type": "Camera" } ] } ] },
      { "name": "Drone", "tag": "MainCamera", "active": false, "components": [ { "type": "Camera", "depth": 1 } ] },
      { "name": "Cutscene", "tag": "MainCamera", "active": false,
        "components": [ { "type": "Camera", "depth": 3 } ] },
      { "name": "Backdrop", "active": false, "components": [ { "type": "Camera", "depth": -1 } ] } ] })");
    struct Case {
        std::vector<std::string> on;
        const char* seen;
    };
    const Case cases[] = {
        {{}, "Rig"},
        {{"Bus/Cabin"}, "Cabin"},  // same depth as the rig, later in the scene: the dashboard view
        {{"Drone"}, "Drone"},
        {{"Bus/Cabin", "Cutscene"}, "Cutscene"},
        {{"Backdrop"}, "Rig"},  // below the rig: drawn first, then covered
    };
    // Paths find active objects only: the switched ones are held from the start.
    std::map<std::string, SceneObject*> switched;
    for (SceneObject* r : engine().roots()) {
        switched[r->name] = r;
        for (SceneObject* ch : r->children()) switched[r->name + "/" + ch->name] = ch;
    }
    for (const Case& c : cases) {
        for (const char* n : {"Bus/Cabin", "Drone", "Cutscene", "Backdrop"}) switched.at(n)->setActive(false);
        for (const std::string& n : c.on) switched.at(n)->setActive(true);
        Camera* cam = desktop::viewCamera();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->object().name, c.seen) << "with " << c.on.size() << " cameras switched on";
    }
    switched.at("Rig")->setActive(false);
    switched.at("Backdrop")->setActive(true);
    ASSERT_NE(desktop::viewCamera(), nullptr);
    EXPECT_EQ(desktop::viewCamera()->object().name, "Backdrop") << "the only camera on, untagged";
}

TEST_F(DesktopSceneViewTest, WithoutACameraTheViewTakesInEveryBox) {
    load(R"({ "scene": "World", "objects": [
      { "name": "A", "position": [-40, 0, 0], "scale": [4, 4, 4], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "B", "position": [60, 10, 80], "scale": [4, 4, 4], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Inactive camera", "tag": "MainCamera", "active": false, "components": [ { "type": "Camera" } ] } ] })");
    // The tag alone does not make a view camera: its object is inactive, so null comes back and
    // the fallback view is used.
    EXPECT_EQ(desktop::viewCamera(), nullptr);
    const auto boxes = desktop::collectBoxes(nullptr);
    // Without a camera the boxes decide the view, so they have to be collected before it is made.
    const desktop::View v = desktop::makeView(nullptr, boxes, 16.f / 9.f);
    EXPECT_FALSE(v.fromCamera);
    for (const auto& b : boxes) {
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the sign on each axis, so 0 to 7 visits the eight
            // corners once each. For example, i = 5 has bits 0 and 2 set and gives (0.5, -0.5,
            // 0.5).
            const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            const Vec3 p = project(v, Vec3(b.model * Vec4(corner, 1.f)));
            // A box is convex and so is the visible volume, so eight corners inside mean the whole
            // box is inside.
            EXPECT_TRUE(std::fabs(p.x) <= 1.f && std::fabs(p.y) <= 1.f && p.z > -1.f && p.z < 1.f)
                << p.x << " " << p.y << " " << p.z;
        }
    }
    // An empty world is still looked at, from a few metres away.
    const desktop::View empty = desktop::makeView(nullptr, {}, 0.f);
    const Vec3 origin = project(empty, Vec3(0.f));
    EXPECT_TRUE(std::isfinite(origin.x) && std::fabs(origin.x) < 1e-4f && std::fabs(origin.y) < 1e-4f);
}

TEST_F(DesktopSceneViewTest, SunShinesAlongTheDirectionalLight) {
    load(R"({ "scene": "World", "objects": [
      { "name": "Lamp", "position": [0, 3, 0], "components": [ { "type": "Light", "intensity": 5 } ] },
      { "name": "Sun", "rotation": [90, 0, 0],
        "components": [ { "type": "Light", "lightType": "directional", "color": [1, 0.5, 0.5, 1], "intensity": 2 } ] } ] })");
    // Lamp comes first in the scene and is the stronger of the two with 5 against 2, yet Sun must
    // be chosen: the type of light decides, not order or intensity.
    const desktop::Sun sun = desktop::mainLight();
    EXPECT_NEAR(glm::distance(sun.direction, Vec3(0.f, -1.f, 0.f)), 0.f, 1e-4f) << "pitched 90 degrees: straight down";
    // The intensity is multiplied into the colour: (1, 0.5, 0.5) times 2 is (2, 1, 1), so
    // components may exceed 1.
    EXPECT_NEAR(glm::distance(sun.color, Vec3(2.f, 1.f, 1.f)), 0.f, 1e-4f);
    // Lamp is still active after this, and it must not step in as the sun; a default direction
    // pointing downwards is expected.
    engine().find("Sun")->setActive(false);
    const desktop::Sun fallback = desktop::mainLight();
    EXPECT_LT(fallback.direction.y, 0.f) << "without a sun the light still comes from above";
}

}  // namespace

namespace {

TEST_F(DesktopSceneViewTest, ALineIsAFlatStripPerLegAlongItsPoints) {
    // A line in its object's space (the object 0.3 m up), two legs at right angles, 3 m wide, see-through blue.
    load(R"({ "scene": "World", "objects": [
      { "name": "Line", "position": [0, 0.3, 0], "components": [ { "type": "LineRenderer", "useWorldSpace": false,
          "positions": [[0, 0, 0], [0, 0, 20], [10, 0, 20]], "startWidth": 3, "endWidth": 3,
          "startColor": [0.1, 0.7, 1, 0.8], "endColor": [0.1, 0.7, 1, 0.8] } ] },
      { "name": "Off", "components": [ { "type": "LineRenderer", "enabled": false, "positions": [[0, 0, 0], [5, 0, 0]] } ] },
      { "name": "Dot", "components": [ { "type": "LineRenderer", "positions": [[4, 0, 4]] } ] } ] })");
    const auto boxes = desktop::collectBoxes(nullptr);
    ASSERT_EQ(boxes.size(), 2u) << "one strip per leg; a disabled line and a single point draw nothing";
    EXPECT_NEAR(glm::distance(boxCentre(boxes[0]), Vec3(0.f, 0.3f, 10.f)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(boxCentre(boxes[1]), Vec3(5.f, 0.3f, 20.f)), 0.f, 1e-4f);
    // The first leg runs along +z: 3 m across x, flat, its length plus half a width along z.
    EXPECT_NEAR(glm::length(Vec3(boxes[0].model[0])), 3.f, 1e-4f);
    EXPECT_NEAR(std::fabs(boxes[0].model[0].x), 3.f, 1e-4f);
    EXPECT_LT(glm::length(Vec3(boxes[0].model[1])), 0.1f);
    EXPECT_NEAR(boxes[0].model[2].z, 21.5f, 1e-4f);
    // The second along +x.
    EXPECT_NEAR(boxes[1].model[2].x, 11.5f, 1e-4f);
    EXPECT_TRUE(boxes[0].translucent);
    EXPECT_FALSE(boxes[0].castShadows);
    EXPECT_NEAR(boxes[1].color.b, 1.f, 1e-5f);
}

}  // namespace
