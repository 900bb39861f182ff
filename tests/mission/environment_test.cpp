// The scenery loaders and the off-road texture sets: a packed environment is
// placed behind the loading panel, marked static and batched; a missing,
// damaged or wrong file is one error line and the panel still goes; off-road
// levels 3, 4 and 6 get their snow, sun and storm.
#include "mission/asset_bundle_manager.h"
#include "mission/game_manager.h"
#include "mission/offroad_environments.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/scene_file.h"
#include "platform/media/mesh.h"
#include "platform/media/render.h"
#include "state/handover.h"
#include "support/pack_mutation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// Splices templateName into the JSON as it stands, so a name with a quote or a backslash would
// break the parse. The loader sits at x = 10, which is where the placed environment is looked for
// later. Panel starts inactive, so a panel seen up after the first frame was raised by the running
// scene, not by this text.
std::string loaderScene(const std::string& templateName) {
    return R"({"scene": "GamePlay", "objects": [
  {"name": "Loader", "components": [{"type": "CityAssetBundleManager", "templateName": ")" + templateName +
           R"(", "position": [10, 0, 0], "resourcesLoadPanelM": "Canvas/Panel"}]},
  {"name": "Canvas", "children": [{"name": "Panel", "active": false}]}]})";
}

// Points the read-only data directory at a temporary one, so each test decides which pack the
// loader finds. The order is writePack(), then start(), then untilPanelGoes(): start() already
// runs a frame, so a pack written after it may come too late.
class EnvironmentLoaderTest : public ::testing::Test {
protected:
    test::TempDir dir{"envload"};
    // The data directory is a global setting. The previous value is kept here for TearDown(), or
    // later tests in the same process would go on reading from this fixture's directory.
    std::string savedData;

    void SetUp() override {
        // The tests count static batches and log lines exactly, so leftovers of an earlier test in
        // the engine, the renderer or the log memory would spoil the numbers.
        eng::engine().reset();
        eng::render::reset();
        eng::log::clearMemory();
        savedData = eng::paths::readOnlyDataDir();
        eng::paths::setReadOnlyDataDir(dir.path());
        // An ofstream does not create directories. Without this one, writePack() would write
        // nothing and the loader would report a missing file instead of what the test is about.
        std::filesystem::create_directories(dir.file("AssetBundles"));
    }
    // Runs after a failed ASSERT too, so the data directory is put back however the test ended.
    void TearDown() override {
        eng::engine().reset();
        eng::render::reset();
        eng::paths::setReadOnlyDataDir(savedData);
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before the caller goes on to start().
    void writePack(const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir.file("AssetBundles/cityenvload"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Parses and loads the scene, then runs one frame so the loader gets going before the caller
    // looks at anything. The loader belongs to the scene: do not use the returned pointer after
    // the next load or an engine reset.
    static EnvironmentBundleLoader* start(const std::string& templateName) {
        std::string err;
        auto def = eng::parseScene(loaderScene(templateName), "GamePlay", err);
        EXPECT_TRUE(def) << err;
        EXPECT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        eng::engine().frame(1.f / 60.f);
        return eng::engine().findObjectsOfType<CityAssetBundleManager>().front();
    }
    // Asks for the panel's own flag, which is enough because Canvas is an active root in this
    // scene. With no Canvas among the roots the answer is false, the same as for a hidden panel.
    static bool panelUp() {
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name == "Canvas") return r->find("Panel")->activeSelf();
        }
        return false;
    }
    // Frames until the panel goes; the worker gets wall time between them (up to 10 s on a busy machine).
    static void untilPanelGoes() {
        // Two clocks run here: each frame advances the game by a fixed 1/60 s, while the deadline
        // is real time. Running out of time is not reported, so callers check panelUp() themselves
        // afterwards.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (panelUp() && std::chrono::steady_clock::now() < until) {
            eng::engine().frame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(EnvironmentLoaderTest, ThePackedEnvironmentIsPlacedStaticAndBatchedBehindThePanel) {
    writePack(packtest::sampleFile());
    EnvironmentBundleLoader* loader = start("Env");
    EXPECT_TRUE(panelUp()) << "the panel covers the screen while loading";
    untilPanelGoes();
    EXPECT_FALSE(panelUp());
    ASSERT_TRUE(loader->instantiatedObject);
    eng::SceneObject* env = loader->instantiatedObject.get();
    EXPECT_TRUE(env->activeInHierarchy());
    // The scene gives the loader x = 10, and the environment has to take over that position.
    EXPECT_NEAR(env->transform.position().x, 10.f, 1e-4f);
    ASSERT_NE(env->find("Tri"), nullptr);
    EXPECT_TRUE(env->isStatic && env->find("Tri")->isStatic) << "static through the whole hierarchy";
    EXPECT_EQ(eng::render::staticBatches().size(), 1u);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "ENV Asset Bundle instantiated"), 1);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0);

    // The scene's end unloads the file with what came from it.
    EXPECT_EQ(eng::meshes::find("tri")->triangleCount(), 1);
    // The engine reset alone has to release the mesh, without render::reset(). The lookup still
    // returns a mesh afterwards, now with 0 triangles, so the next line can dereference it.
    eng::engine().reset();
    EXPECT_EQ(eng::meshes::find("tri")->triangleCount(), 0);
}

TEST_F(EnvironmentLoaderTest, AMissingDamagedOrWrongFileIsOneErrorAndTheLevelGoesOnWithoutIt) {
    auto damaged = packtest::sampleFile();
    // Flips a single bit in the middle byte. Length and opening bytes stay as they were, so the
    // file is still taken for a pack and has to be refused as damaged, not as foreign.
    damaged[damaged.size() / 2] ^= 0x10;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;  // empty: no file
        const char* templateName;
        const char* message;
    } cases[] = {
        // A missing pack names its file and the command that builds it.
        {"no file", {}, "Env", "cityenvload is missing"},
        {"no file, how to build it", {}, "Env", "--target env_packs"},
        {"foreign", std::vector<std::uint8_t>(300, 'z'), "Env", "not a packed asset file"},
        {"damaged", damaged, "Env", "damaged"},
        {"no such template", packtest::sampleFile(), "Nope", "holds no template named \"Nope\""},
    };
    // SetUp() runs once for the whole table, so every round clears the log and removes the
    // previous pack itself. Removing a file that is not there is no error, which the first round
    // relies on.
    for (const auto& c : cases) {
        eng::log::clearMemory();
        std::filesystem::remove(dir.file("AssetBundles/cityenvload"));
        if (!c.bytes.empty()) writePack(c.bytes);
        EnvironmentBundleLoader* loader = start(c.templateName);
        untilPanelGoes();
        EXPECT_FALSE(panelUp()) << c.what << ": the panel must not cover the level for ever";
        EXPECT_FALSE(loader->instantiatedObject) << c.what;
        // One error in total, and one that contains each fragment, means both fragments stand in
        // the same line. For "damaged", that line also names the template "Env".
        EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 1) << c.what;
        EXPECT_EQ(eng::log::count(eng::LogLevel::Error, c.message), 1) << c.what;
        EXPECT_EQ(eng::log::count(eng::LogLevel::Error, c.templateName), 1) << c.what << ": names the template";
    }
}

// Sun starts active while Snow and Storm start inactive, so a changed state comes from the
// components. Texture set 0 has the plain names and set 1 the same names with "_snow", which lets
// a test tell the sets apart by name.
constexpr const char* kOffroadScene = R"({"scene": "OffroadGameplay", "objects": [
  {"name": "GM", "components": [{"type": "GameManager", "SnowParticles": "Snow", "StormPartilces": "Storm"}]},
  {"name": "Snow", "active": false}, {"name": "Storm", "active": false}, {"name": "Sun"},
  {"name": "Env", "components": [{"type": "OffroadEnvironments", "Road": "t/Road", "Terrain": "t/Terrain",
     "Trees": "t/Trees", "Tunnel": "t/Tunnel", "Rock": "t/Rock", "Park": "t/Park", "Outer": "t/Outer",
     "Other": "t/Other", "Fence": "t/Fence", "DirectionalLight": "Sun", "Env": [
       {"RoadTex": "road", "TerrainTex": "terrain", "TreesTex": "trees", "TunnelTex": "tunnel", "RockTex": "rock",
        "ParkTex": "park", "OuterTex": "outer", "OtherTex": "other", "FenceTex": "fence"},
       {"RoadTex": "road_snow", "TerrainTex": "terrain_snow", "TreesTex": "trees_snow", "TunnelTex": "tunnel_snow",
        "RockTex": "rock_snow", "ParkTex": "park_snow", "OuterTex": "outer_snow", "OtherTex": "other_snow",
        "FenceTex": "fence_snow"}]}]}]})";

// Mode and level travel in the handover globals, which live outside the scene. They are therefore
// reset along with the engine, before and after each test.
class OffroadEnvironmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::engine().reset();
        handover::resetAll();
    }
    void TearDown() override {
        eng::engine().reset();
        handover::resetAll();
    }
    // The globals are written before the scene loads, because the components choose by mode and
    // level while it starts. The one frame at the end lets that choice take effect.
    static OffroadEnvironments* start(const std::string& mode, int level) {
        handover::Modename = mode;
        handover::LevelIndex = level;
        std::string err;
        auto def = eng::parseScene(kOffroadScene, "OffroadGameplay", err);
        EXPECT_TRUE(def) << err;
        EXPECT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        eng::engine().frame(1.f / 60.f);
        return eng::engine().findObjectsOfType<OffroadEnvironments>().front();
    }
    static bool on(const std::string& name) {
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name == name) return r->activeSelf();
        }
        return false;
    }
    // Turns game time into whole frames, rounded to the nearest: 34.8 s gives 2088 frames and 0.4
    // s gives 24. No real time is waited for.
    static void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.f + 0.5f); ++i) eng::engine().frame(1.f / 60.f);
    }
};

TEST_F(OffroadEnvironmentsTest, SnowLevelsTheStormLevelAndTheRest) {
    // The level number means something different in each mode: level 6 is the dark level without
    // snow in OffroadMode but a snow level in CityMode, and level 3 is snowy in OffroadMode but
    // sunny in CityMode.
    const struct {
        const char* mode;
        int level;
        int set;
        bool sun, snow;
    } cases[] = {
        {"OffroadMode", 3, 1, false, true}, {"OffroadMode", 4, 1, false, true}, {"OffroadMode", 6, 0, false, false},
        {"OffroadMode", 0, 0, true, false}, {"OffroadMode", 9, 0, true, false}, {"CityMode", 6, 1, false, true},
        {"CityMode", 3, 0, true, false},
    };
    for (const auto& c : cases) {
        OffroadEnvironments* env = start(c.mode, c.level);
        EXPECT_EQ(env->textureSet(), c.set) << c.mode << " " << c.level;
        EXPECT_EQ(on("Sun"), c.sun) << c.mode << " " << c.level;
        EXPECT_EQ(on("Snow"), c.snow) << c.mode << " " << c.level;
        EXPECT_EQ(env->Road->mainTexture()->name, c.set ? "road_snow" : "road") << c.mode << " " << c.level;
        EXPECT_EQ(env->Fence->mainTexture()->name, c.set ? "fence_snow" : "fence");
        // Holds for OffroadMode level 6 as well, since start() has run a single frame and the
        // storm is still far off.
        EXPECT_FALSE(on("Storm"));
    }
}

TEST_F(OffroadEnvironmentsTest, TheStormComesUp35SecondsIntoOffroadLevel6AndStays) {
    start("OffroadMode", 6);
    // With the frame from start() this makes 2089 frames, about 34.8 s. The next 24 bring it to
    // about 35.2 s, so the two checks close in on the 35 s mark from both sides.
    seconds(34.8f);
    EXPECT_FALSE(on("Storm"));
    seconds(0.4f);
    EXPECT_TRUE(on("Storm"));
    seconds(30.f);
    EXPECT_TRUE(on("Storm"));
    EXPECT_FALSE(on("Sun"));
}

}  // namespace
