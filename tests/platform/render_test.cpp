/*
 * Drives materials, cameras, lights, particles, trails, fog and quality settings through the
 * public API and asserts on the state they report. Most tests pass inline JSON to load(), look up
 * a top-level object by name, then read or change its component; the others create objects
 * directly. Where time matters, frames() steps the engine by a fixed amount, so expected counts
 * follow from frame arithmetic. The engine, the render settings and the log memory are shared by
 * the whole process, so the fixture resets them around each test.
 */
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Expected results below are counted in these steps: 30 frames are half a second, 60 are one
// second.
constexpr float kStep = 1.f / 60;

// The step is passed in and not measured, so the simulated time does not depend on how fast the
// test runs.
void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}

// The two ways to fail differ. Text that parseScene() refuses records a test failure here, even
// under EXPECT_FALSE. A definition that parses but cannot be built only returns false and leaves
// its message in engine().lastLoadError(), so tests of refused scenes need text that still parses.
bool load(const std::string& json) {
    std::string err;
    auto def = parseScene(json, "render_test.json", err);
    if (!def) {
        ADD_FAILURE() << err;
        return false;
    }
    return engine().loadSceneFromDef(def);
}

// Searches top-level objects only and returns the first match, or null. Callers dereference the
// result at once, so a name that is not in the scene crashes the test instead of failing an
// assertion.
SceneObject* root(std::string_view name) {
    for (SceneObject* r : engine().sceneRoots()) {
        if (r->name == name) return r;
    }
    return nullptr;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        render::reset();
        // Cleared last, so that anything the two resets write is not included in a later
        // log::count().
        log::clearMemory();
    }
    void TearDown() override {
        engine().reset();
        render::reset();
    }
};

// ---- materials ----

TEST_F(RenderTest, RenderersOwnMaterialLeavesTheSharedOneAlone) {
    // Fetched by name before the load; the scene below names the same asset, and the pointer
    // comparison with sharedMaterial() shows that both got one object.
    auto neon = asset<Material>("RenderTestNeon");
    neon->setColor(Color(0, 0, 1, 1));
    ASSERT_TRUE(load(R"({ "objects": [
        { "name": "Pipe1", "components": [ { "type": "MeshRenderer", "materials": ["RenderTestNeon", "RenderTestMetal"] } ] },
        { "name": "Pipe2", "components": [ { "type": "MeshRenderer", "materials": ["RenderTestNeon"] } ] } ] })"));
    auto* first = root("Pipe1")->getComponent<MeshRenderer>();
    auto* second = root("Pipe2")->getComponent<MeshRenderer>();
    ASSERT_EQ(first->sharedMaterial(), neon);

    // The first call to material() replaces slot 0 with a private copy; later calls return that
    // copy.
    std::shared_ptr<Material> own = first->material();
    own->setColor("_EmissionColor", Color(1, 0, 0, 1));
    own->setColor(Color(1, 0, 0, 1));
    EXPECT_EQ(first->material(), own) << "the copy is made once";
    EXPECT_EQ(own->name, "RenderTestNeon (Instance)");
    EXPECT_EQ(own->instanceOf, "RenderTestNeon");
    EXPECT_EQ(neon->color(), Color(0, 0, 1, 1));
    EXPECT_FALSE(neon->hasProperty("_EmissionColor"));
    EXPECT_EQ(second->sharedMaterial(), neon);
    EXPECT_EQ(first->sharedMaterial(), own) << "after the copy the renderer draws with it";
    EXPECT_EQ(first->sharedMaterials()[1], asset<Material>("RenderTestMetal")) << "other slots stay shared";

    // A change to the shared asset reaches the renderers that still share it.
    auto snow = asset<Texture>("RenderTestSnow");
    // Done after the copy was made, so Pipe2, still sharing the asset, sees the texture while
    // Pipe1's copy keeps none.
    neon->setMainTexture(snow);
    EXPECT_EQ(second->sharedMaterial()->mainTexture(), snow);
    EXPECT_EQ(first->material()->mainTexture(), nullptr);

    // Assigning a shared material again drops the copy.
    first->setSharedMaterial(neon);
    EXPECT_EQ(first->sharedMaterial(), neon);
    // This call makes a new copy of the reassigned material. The old one is still held by `own`,
    // so the new copy cannot land on the same address and upset the comparison.
    EXPECT_NE(first->material(), own);
}

TEST_F(RenderTest, RendererWithoutMaterialGetsAPlainCopy) {
    auto* r = engine().createObject("Bare")->addComponent<MeshRenderer>();
    // Has to come before material(), which creates a material where there was none.
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    ASSERT_NE(r->material(), nullptr);
    EXPECT_EQ(r->material()->color(), Color(1.f));
}

TEST_F(RenderTest, MaterialPropertiesByName) {
    Material m;
    // Nothing has been set yet, so these are the values a material answers for properties it does
    // not hold: ones for the main colour and texture scale, zeros for the rest.
    EXPECT_EQ(m.color(), Color(1.f));
    EXPECT_EQ(m.getColor("_EmissionColor"), Color(0.f));
    EXPECT_EQ(m.getFloat("_Glossiness"), 0.f);
    EXPECT_EQ(m.getTextureScale("_MainTex"), Vec2(1.f));

    m.setMainTextureOffset({0.5f, 0.25f});
    m.setVector("_PlayerPosition", {1, 2, 3, 0});
    m.setFloat("_Glossiness", 0.7f);
    EXPECT_EQ(m.getTextureOffset("_MainTex"), Vec2(0.5f, 0.25f));
    EXPECT_EQ(m.getTextureScale("_MainTex"), Vec2(1.f)) << "an offset leaves the scale alone";
    EXPECT_EQ(m.getColor("_PlayerPosition"), Vec4(1, 2, 3, 0)) << "colours and vectors share their properties";
    EXPECT_FLOAT_EQ(m.getFloat("_Glossiness"), 0.7f);
    // Setting only the offset is enough for the property to exist; no texture was assigned.
    EXPECT_TRUE(m.hasProperty("_MainTex"));
}

// ---- cameras ----

std::string thirtyTwo(float layer7) {
    // Builds a JSON array with one entry per layer, zero everywhere but at index 7. For 50 that
    // entry reads 50.000000, and the first entry is the one without a comma before it.
    std::string s = "[";
    for (int i = 0; i < 32; ++i) s += (i ? ", " : "") + std::string(i == 7 ? std::to_string(layer7) : "0");
    return s + "]";
}

TEST_F(RenderTest, PerLayerCullDistancesHideFarObjects) {
    ASSERT_TRUE(load(R"({ "objects": [ { "name": "Cam", "components": [ { "type": "Camera", "farClipPlane": 500,
        "layerCullDistances": )" + thirtyTwo(50) + R"( } ] } ] })"));
    auto* cam = root("Cam")->getComponent<Camera>();
    struct Case {
        int layer;
        float distance;
        bool drawn;
    };
    // The limit is inclusive: layer 7 is drawn at 50 and not at 60. Layers 32 and -1 are outside 0
    // to 31 and draw nothing, even at a distance of 10 that is well between the planes.
    const Case cases[] = {
        {7, 40.f, true}, {7, 50.f, true}, {7, 60.f, false},   // the poles' layer is cut at 50
        {0, 400.f, true}, {0, 600.f, false},                   // 0 means the far plane
        {3, 0.1f, false},                                      // nearer than the near plane
        {32, 10.f, false}, {-1, 10.f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cam->draws(c.layer, c.distance), c.drawn) << "layer " << c.layer << " at " << c.distance;
    }
    // The distance in use is the smaller of the layer's value and the far plane: 2000 against 500
    // gives 500.
    cam->layerCullDistances[7] = 2000.f;
    EXPECT_FLOAT_EQ(cam->cullDistance(7), 500.f) << "no layer reaches beyond the far plane";
    // Clears bit 7 alone. A distance of 10 is within range, so only the mask can hide the layer
    // now.
    cam->cullingMask = ~(1 << 7);
    EXPECT_FALSE(cam->draws(7, 10.f));
}

TEST_F(RenderTest, CullDistancesNeedAllThirtyTwoLayers) {
    // Three entries still make a definition that parses; the length is checked when the scene is
    // loaded, so the message is found in lastLoadError().
    EXPECT_FALSE(load(R"({ "objects": [ { "name": "Cam", "components": [
        { "type": "Camera", "layerCullDistances": [0, 0, 50] } ] } ] })"));
    EXPECT_NE(engine().lastLoadError().find("layerCullDistances"), std::string::npos);
    EXPECT_NE(engine().lastLoadError().find("32"), std::string::npos) << engine().lastLoadError();
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOne) {
    ASSERT_TRUE(load(R"({ "objects": [
        { "name": "Untagged", "components": [ { "type": "Camera" } ] },
        { "name": "Off", "tag": "MainCamera", "components": [ { "type": "Camera", "enabled": false } ] },
        { "name": "Hidden", "tag": "MainCamera", "active": false, "components": [ { "type": "Camera" } ] },
        { "name": "Rig", "tag": "MainCamera", "components": [ { "type": "Camera", "depth": -1 } ] } ] })"));
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->object().name, "Rig");
    const auto all = Camera::allCameras();
    // Untagged and Rig count; Off is disabled and Hidden is inactive. Rig comes last in the scene,
    // so its depth of -1 is what puts it first here.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->object().name, "Rig") << "lowest depth first";

    // The answer follows the current enabled state: with Rig off there is no main camera, although
    // Untagged is still enabled, and switching Off on makes it the main one.
    Camera::main()->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    root("Off")->getComponent<Camera>()->setEnabled(true);
    EXPECT_EQ(Camera::main()->object().name, "Off");
}

// ---- lights and named values ----

TEST_F(RenderTest, LightShadowsReadByNameOrNumber) {
    ASSERT_TRUE(load(R"({ "objects": [
        { "name": "Sun", "components": [ { "type": "Light", "lightType": "directional", "shadows": "soft" } ] },
        { "name": "Lamp", "components": [ { "type": "Light", "shadows": 1, "range": 25 } ] } ] })"));
    auto* sun = root("Sun")->getComponent<Light>();
    EXPECT_EQ(sun->lightType, LightType::Directional);
    EXPECT_EQ(sun->shadows, LightShadows::Soft);
    EXPECT_EQ(root("Lamp")->getComponent<Light>()->shadows, LightShadows::Hard);
    // Read through the bound field and not the member: the enum comes back as its name, the form a
    // scene file can use.
    const Value shown = sun->classInfo().field("shadows")->get(sun);
    ASSERT_TRUE(shown.isString());
    EXPECT_EQ(shown.asString(), "soft");

    // A name outside the list, a number outside the enum and a value of the wrong type. The first
    // keeps its inner quotes so that it is a JSON string.
    for (const char* bad : {R"("blurry")", "7", "true"}) {
        EXPECT_FALSE(load(std::string(R"({ "objects": [ { "name": "L", "components": [ { "type": "Light", "shadows": )") +
                          bad + " } ] } ] }"))
            << bad;
        EXPECT_NE(engine().lastLoadError().find("\"none\", \"hard\", \"soft\""), std::string::npos)
            << engine().lastLoadError();
    }
}

// ---- particles ----

TEST_F(RenderTest, ParticleSystemPlayState) {
    ASSERT_TRUE(load(R"({ "objects": [
        { "name": "Snow", "components": [ { "type": "ParticleSystem" } ] },
        { "name": "Burst", "components": [ { "type": "ParticleSystem", "playOnAwake": false, "looping": false,
            "duration": 1, "startLifetime": 0.5 } ] } ] })"));
    auto* snow = root("Snow")->getComponent<ParticleSystem>();
    auto* burst = root("Burst")->getComponent<ParticleSystem>();
    EXPECT_TRUE(snow->isPlaying()) << "plays on awake";
    EXPECT_FALSE(burst->isPlaying());

    burst->play();
    // Half a second, so halfway through the one-second duration.
    frames(30);
    EXPECT_TRUE(burst->isEmitting());
    // 61 frames in all, about 1.02 s: just past the duration, while particles that live 0.5 s
    // remain.
    frames(31);
    EXPECT_FALSE(burst->isEmitting()) << "emission ends after the duration";
    EXPECT_TRUE(burst->isPlaying()) << "its last particles are still out";
    // 91 frames, about 1.52 s. The last particle can live until 1.5 s, so the system has now ended
    // by itself.
    frames(30);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_FALSE(burst->isAlive());

    frames(600);
    EXPECT_TRUE(snow->isPlaying()) << "a looping system goes on";
    // stop() ends playing at once but leaves the particles that are out, so the system stays alive
    // until clear() removes them.
    snow->stop();
    EXPECT_FALSE(snow->isPlaying());
    EXPECT_TRUE(snow->isAlive());
    snow->clear();
    EXPECT_FALSE(snow->isAlive());
}

TEST_F(RenderTest, ParticlePlayReachesTheSystemsBelow) {
    ASSERT_TRUE(load(R"({ "objects": [ { "name": "Spawn", "components": [ { "type": "ParticleSystem", "playOnAwake": false } ],
        "children": [
          { "name": "A", "components": [ { "type": "ParticleSystem", "playOnAwake": false } ] },
          { "name": "B", "active": false, "components": [ { "type": "ParticleSystem", "playOnAwake": false } ] } ] } ] })"));
    SceneObject* spawn = root("Spawn");
    auto* top = spawn->getComponent<ParticleSystem>();
    auto* a = spawn->find("A")->getComponent<ParticleSystem>();
    auto* b = spawn->find("B")->getComponent<ParticleSystem>();

    // Passing false plays this system alone; the default also reaches the children.
    top->play(false);
    EXPECT_FALSE(a->isPlaying());
    top->play();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying()) << "an inactive system does not play";
    top->stop();
    EXPECT_FALSE(top->isPlaying());
    EXPECT_FALSE(a->isPlaying());

    // Reactivating counts as no reason to start while playOnAwake is false.
    spawn->setActive(false);
    spawn->setActive(true);
    EXPECT_FALSE(top->isPlaying());
}

// ---- lines and trails ----

TEST_F(RenderTest, TrailKeepsTheLastSecondsWhileEmitting) {
    SceneObject* bus = engine().createObject("Bus");
    auto* trail = bus->addComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // Each step of 0.2 exceeds the minimum distance of 0.1, so each frame adds a point. After 60
    // frames the bus stands at 60 * 0.2 = 12.
    for (int i = 0; i < 60; ++i) {
        bus->transform.translate({0.2f, 0, 0});
        frames(1);
    }
    // Points live half a second: about 30 frames' worth.
    EXPECT_GE(trail->positionCount(), 29);
    EXPECT_LE(trail->positionCount(), 31);
    EXPECT_NEAR(trail->position(trail->positionCount() - 1).x, 12.f, 1e-3f);

    frames(10);  // standing still adds nothing
    // Ten more frames age out about ten points: at most 31 - 10 = 21 remain.
    EXPECT_LE(trail->positionCount(), 21);
    trail->emitting = false;
    // The bus moves to 17, but with emitting off no point is added, so the newest one stays at 12.
    bus->transform.translate({5, 0, 0});
    frames(1);
    EXPECT_NEAR(trail->position(trail->positionCount() - 1).x, 12.f, 1e-3f);
    trail->clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, LinePointsOutOfRangeAreRefused) {
    auto* line = engine().createObject("Path")->addComponent<LineRenderer>();
    line->setPositionCount(2);
    line->setPosition(1, {0, 0, 5});
    // Two points have the indices 0 and 1. Index 2 neither grows the line nor changes a point; it
    // logs one error.
    line->setPosition(2, {0, 0, 9});
    EXPECT_EQ(line->positions, (std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}}));
    EXPECT_EQ(log::count(LogLevel::Error, "no point 2"), 1);
}

// ---- process-wide state ----

TEST_F(RenderTest, FogBelongsToTheScene) {
    auto storm = asset<Material>("RenderTestStormSky");
    ASSERT_TRUE(load(R"({ "scene": "City", "objects": [ { "name": "Lighting", "components": [
        { "type": "SceneRenderSettings", "fog": true, "fogColor": [0.5, 0.4, 0.3, 1], "fogDensity": 0.02,
          "skybox": "RenderTestStormSky" } ] } ] })"));
    EXPECT_TRUE(renderSettings().fog);
    EXPECT_EQ(renderSettings().fogColor, Color(0.5f, 0.4f, 0.3f, 1.f));
    EXPECT_EQ(renderSettings().skybox, storm);

    // The weather changes it during the level ...
    renderSettings().fogColor = Color(0.7f, 0.43f, 0.25f, 1.f);
    // Frames run after the change to show that the scene's component does not write its own values
    // back on each update.
    frames(2);
    EXPECT_EQ(renderSettings().fogColor, Color(0.7f, 0.43f, 0.25f, 1.f));

    // ... and the menu, which has no settings of its own, does not inherit it.
    ASSERT_TRUE(load(R"({ "scene": "Menu", "objects": [ { "name": "Canvas" } ] })"));
    EXPECT_FALSE(renderSettings().fog);
    EXPECT_EQ(renderSettings().skybox, nullptr);
    EXPECT_EQ(renderSettings().fogColor, RenderSettings{}.fogColor);

    ASSERT_TRUE(load(R"({ "scene": "City", "objects": [ { "name": "Lighting", "components": [
        { "type": "SceneRenderSettings", "fog": true } ] } ] })"));
    EXPECT_TRUE(renderSettings().fog);
}

TEST_F(RenderTest, QualityLevelStaysInTheList) {
    EXPECT_EQ(quality::names().size(), 6u);
    EXPECT_TRUE(quality::setLevel(2));
    EXPECT_EQ(quality::level(), 2);
    EXPECT_FALSE(quality::setLevel(6));
    EXPECT_FALSE(quality::setLevel(-1));
    // Refused values leave the level as it was.
    EXPECT_EQ(quality::level(), 2);
    EXPECT_EQ(log::count(LogLevel::Error, "no level 6"), 1);

    // Level 2 does not exist in a list of two, so it drops to the last index, 1. The empty list
    // that follows is refused, which keeps at least one name to index.
    quality::setNames({"Low", "High"});
    EXPECT_EQ(quality::level(), 1);
    quality::setNames({});
    EXPECT_EQ(quality::names().size(), 2u);
}

TEST_F(RenderTest, DeviceFrameRateAndBatchingSettings) {
    EXPECT_EQ(device::memoryMB(), 4096);
    device::setMemoryMB(1024);
    // Zero is ignored and the earlier value stands.
    device::setMemoryMB(0);
    EXPECT_EQ(device::memoryMB(), 1024);

    EXPECT_EQ(application::targetFrameRate(), -1);
    application::setTargetFrameRate(60);
    EXPECT_EQ(application::targetFrameRate(), 60);

    SceneObject* env = engine().createObject("Environment");
    render::combineStatic(env);
    // Null adds no root and logs one error.
    render::combineStatic(nullptr);
    EXPECT_EQ(render::staticBatchRoots(), (std::vector<std::string>{"Environment"}));
    EXPECT_EQ(log::count(LogLevel::Error, "static batching"), 1);

    // The reset restores the memory default and empties the root list, which the fixture relies on
    // to keep tests independent.
    render::reset();
    EXPECT_EQ(device::memoryMB(), 4096);
    EXPECT_TRUE(render::staticBatchRoots().empty());
}

}  // namespace
