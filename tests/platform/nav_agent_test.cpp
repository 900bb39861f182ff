// Navigation surfaces and agents in fixture scenes: the mesh comes from the
// scene's static colliders (or baked bytes) and agents walk their objects.
#include "platform/physics/nav_agent.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/scene_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace eng {
namespace {

// A 30 m floor with a 12 m wall across the middle (layer 9), an agent south of it.
std::string wallScene(const std::string& surfaceFields = "", const std::string& agentFields = "") {
    // Both arguments are pasted as raw JSON after an existing field, so a non-empty one must begin
    // with a comma. The floor box is centred at y -0.5 and 1 m high, which puts its top at y 0.
    return R"({"scene": "Yard", "objects": [
        {"name": "Nav", "components": [{"type": "NavMeshSurface")" + surfaceFields + R"(}]},
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
        {"name": "Wall", "layer": 9, "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "size": [12, 3, 1]}]},
        {"name": "Walker", "position": [0, 0, -8], "components": [{"type": "NavMeshAgent", "speed": 4)" + agentFields +
           R"(}]}]})";
}

class NavAgents : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        log::clearMemory();
    }
    void TearDown() override { engine().reset(); }

    void load(const std::string& json) {
        std::string err;
        auto def = parseScene(json, "yard.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
        engine().frame(0.02f);
        // Looked up again on every load, because the baked mesh test resets the engine and loads
        // several scenes within one test.
        agent = engine().find("Walker")->getComponent<NavMeshAgent>();
    }
    static Vec3 walker() { return engine().find("Walker")->transform.position(); }
    // The limits are half of the wall's 12 m by 1 m footprint. Height is ignored, and a point
    // exactly on a face counts as outside.
    static bool insideWall(Vec3 p) { return std::fabs(p.x) < 6.f && std::fabs(p.z) < 0.5f; }

    NavMeshAgent* agent = nullptr;
};

TEST_F(NavAgents, TheAgentWalksAroundTheWallToItsDestination) {
    load(wallScene());
    ASSERT_TRUE(NavMeshSurface::current() && NavMeshSurface::current()->ready());
    EXPECT_EQ(log::count(LogLevel::Info, "navigation: the surface on \"Nav\" made its mesh from 2 colliders"), 1);
    ASSERT_TRUE(agent->setDestination(Vec3(0.f, 0.f, 8.f)));
    // The path bends round an end of the wall.
    const std::vector<Vec3>& corners = agent->corners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.back().z, 8.f, 0.3f);
    float widest = 0.f;
    for (const Vec3& c : corners) widest = std::max(widest, std::fabs(c.x));
    EXPECT_GT(widest, 6.f);
    // The straight line is 16 m. Round the wall's end at x 6 each half is about 10 m (the root of
    // 36 + 64), so some 20 m in all.
    EXPECT_GT(agent->remainingDistance(), 16.f + 2.f);
    // Walking it, the agent never crosses the wall and arrives.
    for (int f = 0; f < 500 && agent->remainingDistance() > 0.05f; ++f) {
        // At 4 m/s a 0.02 s frame covers 0.08 m, so 500 frames allow 40 m, about twice the route,
        // and a stuck agent still ends the loop.
        engine().frame(0.02f);
        ASSERT_FALSE(insideWall(walker())) << walker().x << " " << walker().z;
    }
    EXPECT_NEAR(glm::distance(walker(), Vec3(0.f, walker().y, 8.f)), 0.f, 0.3f);
    EXPECT_NEAR(walker().y, 0.f, 0.25f);
    // It faced where it walked: north at the end.
    EXPECT_GT(engine().find("Walker")->transform.forward().z, 0.5f);
}

TEST_F(NavAgents, CollidersOffTheWalkableLayersAreNoObstacle) {
    // As a layer mask, 1 has only its lowest bit set, which leaves out the wall on layer 9.
    load(wallScene(R"(, "walkableLayers": 1)"));
    agent->setDestination(Vec3(0.f, 0.f, 8.f));
    ASSERT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->corners().size(), 2u);  // straight through
    EXPECT_NEAR(agent->remainingDistance(), 16.f, 0.5f);
}

TEST_F(NavAgents, AMovingDestinationIsFollowedWithoutReplanningForEveryWiggle) {
    // Stopping the agent keeps the path's start fixed, so a change in the corners comes from the
    // destination alone.
    load(wallScene(R"()", R"(, "isStopped": true)"));
    agent->setDestination(Vec3(-10.f, 0.f, 8.f));
    const Vec3 planned = agent->corners().back();
    agent->setDestination(Vec3(-10.1f, 0.f, 8.f));  // within the tolerance: the same path
    EXPECT_EQ(agent->corners().back(), planned);
    // A target that keeps walking away is followed.
    for (int f = 0; f < 50; ++f) {
        // The target goes from x -10 to 9.6 in steps of 0.4 m, and the path's end may trail it by
        // no more than 0.3 m.
        agent->setDestination(Vec3(-10.f + 0.4f * static_cast<float>(f), 0.f, 8.f));
        engine().frame(0.02f);
    }
    EXPECT_NEAR(agent->corners().back().x, -10.f + 0.4f * 49.f, 0.3f);
    // Stopped, it plans but stays put.
    EXPECT_NEAR(walker().z, -8.f, 1e-4f);
}

TEST_F(NavAgents, ADisabledAgentStandsStillAndWalksOnceEnabled) {
    load(wallScene());
    agent->setEnabled(false);
    agent->setDestination(Vec3(8.f, 0.f, -8.f));
    for (int f = 0; f < 25; ++f) engine().frame(0.02f);
    EXPECT_NEAR(walker().x, 0.f, 1e-4f);
    EXPECT_NEAR(agent->destination().x, 8.f, 1e-4f);
    agent->setEnabled(true);
    // 150 frames allow 12 m for the 8 m walk, which stays at z -8, clear of the wall.
    for (int f = 0; f < 150; ++f) engine().frame(0.02f);
    EXPECT_NEAR(walker().x, 8.f, 0.3f);
}

TEST_F(NavAgents, ABakedMeshLoadsWithoutTheGeometryAndABadOneFallsBackToBuilding) {
    test::TempDir dir("navbake");
    load(wallScene());
    ASSERT_TRUE(NavMeshSurface::current()->saveBaked(dir.file("yard.nav")));
    // The content folder is shared by the whole process, so the old one is kept here and put back
    // at the end.
    const std::string content = paths::contentDir();
    paths::setContentDir(dir.path());
    {
        std::ofstream(dir.file("broken.nav")) << "not a mesh";
    }
    struct Case {
        const char* file;
        bool withGeometry;
        bool walksAround;
    };
    const Case cases[] = {{"yard.nav", false, true}, {"broken.nav", true, true}, {"missing.nav", false, false}};
    for (const Case& c : cases) {
        // Called by hand to give each case a fresh engine and an empty log; otherwise errors from
        // an earlier case would count for this one.
        SetUp();
        std::string json = wallScene(std::string(R"(, "bakedFile": ")") + c.file + "\"");
        if (!c.withGeometry) {
            // Only the surface and the walker: the floor and wall live in the baked bytes alone.
            json = R"({"objects": [{"name": "Nav", "components": [{"type": "NavMeshSurface", "bakedFile": ")" +
                   std::string(c.file) + R"("}]},
                {"name": "Walker", "position": [0, 0, -8], "components": [{"type": "NavMeshAgent"}]}]})";
        }
        load(json);
        agent->setDestination(Vec3(0.f, 0.f, 8.f));
        // With yard.nav the scene has no colliders, so a path can only come from the baked bytes.
        // With broken.nav the colliders are there to build from instead, and with missing.nav
        // there is neither.
        EXPECT_EQ(agent->hasPath(), c.walksAround) << c.file;
        if (c.walksAround) {
            EXPECT_GE(agent->corners().size(), 3u) << c.file;
        } else {
            EXPECT_GE(log::count(LogLevel::Error, "missing.nav"), 1);
            EXPECT_GE(log::count(LogLevel::Error, "nothing to walk on"), 1);
        }
    }
    paths::setContentDir(content);
}

}  // namespace
}  // namespace eng
