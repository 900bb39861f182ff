// The world of the route levels as a bus meets it, on the game's own scenes
// and packed scenery: off-road the ground collides exactly where it is drawn,
// every level ends in solid scenery all round its road, only the running
// level's scenery stands, and a bus that gets out of the world anyway (or
// drops through it) is put back at its last checkpoint with a word.
#include "mission/asset_bundle_manager.h"
#include "mission/drive_hud.h"
#include "mission/route_aids.h"
#include "mission/game_manager.h"
#include "mission/play_area.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/mesh.h"
#include "platform/media/mesh_renderer.h"
#include "platform/physics/physics.h"
#include "mission/vehicle_calls.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

class WorldEdgesTest : public test::ContentFixture {
protected:
    WorldEdgesTest() : ContentFixture("world_edges") {}

    // Opens a level of a mode in its scene as the menu would, and waits (in wall time) for its scenery.
    void open(const std::string& mode, int level) {
        eng::engine().reset();
        handover::Modename = mode;
        handover::LevelIndex = level;
        ASSERT_TRUE(eng::engine().loadSceneNow(mode == "OffroadMode" ? "OffroadGameplay" : "GamePlay"))
            << eng::engine().lastLoadError();
        gm = GameManager::Instance.get();
        env = nullptr;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!env && std::chrono::steady_clock::now() < until) {
            eng::engine().frame(0.02f);
            for (EnvironmentBundleLoader* l : eng::engine().findObjectsOfType<EnvironmentBundleLoader>()) {
                if (l->instantiatedObject) env = l->instantiatedObject.get();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(env, nullptr) << "the scenery never came";
        if (!gm) gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        scenery = env->find("Level" + std::to_string(level));
        ASSERT_NE(scenery, nullptr);
        // The bus out of the way of the rays.
        gm->Player->setActive(false);
    }
    // The route of the running level, world points in order.
    std::vector<eng::Vec3> route() const {
        std::vector<eng::Vec3> out;
        const eng::ObjRef* level = &gm->LevelsCity[static_cast<std::size_t>(handover::LevelIndex)];
        if (eng::SceneObject* r = (*level)->find("Route")) {
            for (eng::SceneObject* p : r->children()) out.push_back(p->transform.position());
        }
        return out;
    }

    GameManager* gm = nullptr;
    eng::SceneObject* env = nullptr;
    eng::SceneObject* scenery = nullptr;
};

// Heights of a mesh's triangles under (x, z), world space, found by walking its triangles.
bool meshHeight(const eng::Mesh& m, const eng::Mat4& model, float x, float z, float& out) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const eng::Vec3 a(model * eng::Vec4(m.positions[m.indices[t]], 1.f));
        const eng::Vec3 b(model * eng::Vec4(m.positions[m.indices[t + 1]], 1.f));
        const eng::Vec3 c(model * eng::Vec4(m.positions[m.indices[t + 2]], 1.f));
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-6f) continue;
        const float l0 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float l1 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        if (l0 >= -1e-4f && l1 >= -1e-4f && l0 + l1 <= 1.f + 1e-4f) {
            out = l0 * a.y + l1 * b.y + (1.f - l0 - l1) * c.y;
            return true;
        }
    }
    return false;
}

TEST_F(WorldEdgesTest, OffroadGroundCollidesWithTheHeightsItIsDrawnWith) {
    for (int level : {0, 5, 9}) {
        open("OffroadMode", level);
        if (HasFatalFailure()) return;
        for (eng::SceneObject* other : env->children()) {
            EXPECT_EQ(other->activeSelf(), other == scenery) << other->name << " stands in level " << level;
        }
        eng::SceneObject* terrain = scenery->find("Terrain");
        ASSERT_NE(terrain, nullptr);
        const eng::MeshRenderer* r = terrain->getComponent<eng::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        const std::shared_ptr<const eng::Mesh> mesh = eng::meshes::find(r->mesh);
        ASSERT_TRUE(mesh && !mesh->indices.empty());
        const eng::Mat4 model = terrain->transform.localToWorld();
        eng::Vec3 lo(1e9f), hi(-1e9f);
        for (const eng::Vec3& p : mesh->positions) {
            lo = glm::min(lo, eng::Vec3(model * eng::Vec4(p, 1.f)));
            hi = glm::max(hi, eng::Vec3(model * eng::Vec4(p, 1.f)));
        }
        EXPECT_GT(hi.y - lo.y, 10.f) << "hills, not a plain";
        int hills = 0;
        for (int k = 0; k < 160; ++k) {
            // An even spread over the ground, off the grid's own lines.
            const float x = lo.x + (hi.x - lo.x) * (0.013f + 0.97f * static_cast<float>((k * 37) % 160) / 160.f);
            const float z = lo.z + (hi.z - lo.z) * (0.021f + 0.96f * static_cast<float>((k * 59) % 157) / 157.f);
            float drawn = 0.f;
            ASSERT_TRUE(meshHeight(*mesh, model, x, z, drawn)) << x << ", " << z;
            // Everything but the ground itself is looked through.
            float solid = -1e9f;
            for (const eng::RaycastHit& h :
                 eng::Physics::raycastAll(eng::Vec3(x, hi.y + 20.f, z), eng::Vec3(0, -1, 0), 500.f, ~0u, true)) {
                if (h.object && h.object->name == "Ground") solid = std::max(solid, h.point.y);
            }
            EXPECT_NEAR(solid, drawn, 0.03f) << "level " << level << " at " << x << ", " << z;
            hills += drawn > 3.f ? 1 : 0;
        }
        EXPECT_GT(hills, 20) << "level " << level;
    }
}

// Metres from q to the nearest point of the route, on the ground.
float offRoute(const std::vector<eng::Vec3>& pts, eng::Vec3 q) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const eng::Vec2 a(pts[i].x, pts[i].z), b(pts[i + 1].x, pts[i + 1].z), p(q.x, q.z), ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

TEST_F(WorldEdgesTest, EveryRouteLevelEndsInSolidSceneryAllRoundItsRoad) {
    const struct {
        const char* mode;
        float edge;  // m from the road's centre line
    } modes[] = {{"CityMode", 24.f}, {"OffroadMode", 30.f}};
    for (const auto& m : modes) {
        for (int level = 0; level < 10; ++level) {
            open(m.mode, level);
            if (HasFatalFailure()) return;
            const std::vector<eng::Vec3> pts = route();
            ASSERT_GE(pts.size(), 2u);
            int rays = 0, open = 0;
            std::string where;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const eng::Vec3 a = pts[i], b = pts[i + 1];
                const float len = glm::length(b - a);
                if (len < 0.1f) continue;
                const eng::Vec3 f = (b - a) / len, side(f.z, 0.f, -f.x);
                for (float d = 0.f; d < len; d += 7.f) {
                    const eng::Vec3 from = a + f * d + eng::Vec3(0.f, 1.5f, 0.f);
                    for (const eng::Vec3 way : {side, -side}) {
                        ++rays;
                        // Out to where the ray leaves the corridor (on the inside of a bend that is farther than
                        // the edge's distance from the road), and a little on.
                        float reach = 0.f;
                        while (reach < 200.f && offRoute(pts, from + way * reach) < m.edge + 1.f) reach += 0.5f;
                        auto hit = eng::Physics::raycast(from, way, reach + 1.f, ~0u, true);
                        if (!hit) {
                            ++open;
                            if (where.empty()) {
                                where = std::to_string(from.x) + ", " + std::to_string(from.z);
                            }
                        }
                    }
                }
            }
            EXPECT_EQ(open, 0) << m.mode << " " << level << ": " << open << " of " << rays
                               << " rays sideways from the route met nothing, the first at " << where;
            // Past both ends of the road too.
            const eng::Vec3 up(0.f, 1.5f, 0.f);
            const eng::Vec3 back = glm::normalize(pts[0] - pts[1]);
            EXPECT_TRUE(eng::Physics::raycast(pts[0] + up, back, m.edge + 1.5f, ~0u, true)) << m.mode << " " << level;
        }
    }
}

TEST_F(WorldEdgesTest, ABusOutOfTheWorldIsPutBackAtItsLastCheckpointWithAWord) {
    const struct {
        const char* mode;
        eng::Vec3 away;  // from the checkpoint: sideways past the edge, or under the ground
    } cases[] = {
        {"CityMode", {0.f, 1.f, -200.f}},
        {"OffroadMode", {0.f, -8.f, 0.f}},
        {"OffroadMode", {-30.f, 3.f, -160.f}},
    };
    for (const auto& c : cases) {
        open(c.mode, 0);
        if (HasFatalFailure()) return;
        eng::SceneObject* bus = gm->Player.get();
        bus->setActive(true);
        eng::SceneObject* bounds = gm->LevelsCity[0]->find("Bounds");
        ASSERT_NE(bounds, nullptr);
        PlayArea* area = bounds->getComponent<PlayArea>();
        ASSERT_TRUE(area && area->Message);
        eng::SceneObject* card = area->Message.get();
        EXPECT_EQ(card->path(), "Canvas/PutBackCard");
        EXPECT_FALSE(card->activeSelf());
        eng::SceneObject* checkpoint = gm->LevelsCity[0]->find("CheckPoint1");
        ASSERT_NE(checkpoint, nullptr);
        gm->LastCheckPoint = checkpoint->ref();
        for (int i = 0; i < 10; ++i) eng::engine().frame(0.02f);
        EXPECT_FALSE(card->activeSelf()) << "on the road nothing happens";
        vehicle::place(*bus, checkpoint->transform.position() + c.away, bus->transform.rotation());
        for (int i = 0; i < 5; ++i) eng::engine().frame(0.02f);
        EXPECT_LT(glm::distance(bus->transform.position(), checkpoint->transform.position()), 0.6f) << c.mode;
        EXPECT_TRUE(card->activeInHierarchy()) << c.mode;
        EXPECT_EQ(area->putBack, 1) << c.mode;
        // The word goes after a few seconds; the bus stays where it was put.
        for (int i = 0; i < 200; ++i) eng::engine().frame(0.02f);
        EXPECT_FALSE(card->activeSelf()) << c.mode;
        EXPECT_LT(glm::distance(bus->transform.position(), checkpoint->transform.position()), 3.f) << c.mode;
    }
}

TEST_F(WorldEdgesTest, TheGuidanceDistanceFallsSmoothlyAlongTheRoadToTheGoal) {
    // The bus is carried along the route a metre at a time; the distance read out falls by about a metre a step
    // (the road's length, not the straight line across its bends) and only jumps when the goal moves on.
    for (int level : {0, 5, 9}) {
        open("CityMode", level);
        if (HasFatalFailure()) return;
        eng::SceneObject* bus = gm->Player.get();
        bus->setActive(true);
        DriveHud* hud = eng::engine().findObjectOfType<DriveHud>();
        ASSERT_NE(hud, nullptr);
        const std::vector<eng::Vec3> pts = route();
        NextStopMarker* marker =
            gm->LevelsCity[static_cast<std::size_t>(level)]->getComponentInChildren<NextStopMarker>();
        ASSERT_NE(marker, nullptr);
        std::string goal;
        float last = -1.f, along = 0.f;
        int steps = 0, jumps = 0, roundBends = 0;
        float start = 0.f;  // metres along the route where this leg of it starts
        for (std::size_t i = 0; i + 1 < pts.size() && start < 400.f; start += glm::length(pts[i + 1] - pts[i]), ++i) {
            const float len = glm::length(pts[i + 1] - pts[i]);
            if (len < 0.01f) continue;
            const eng::Quat facing = glm::quatLookAt(-glm::normalize(pts[i + 1] - pts[i]), eng::Vec3(0, 1, 0));
            for (float d = 0.f; d < len; d += 1.f) {
                along = start + d;
                const eng::Vec3 at = pts[i] + (pts[i + 1] - pts[i]) * (d / len) + eng::Vec3(0.f, 0.4f, 0.f);
                vehicle::place(*bus, at, facing);
                eng::engine().frame(0.02f);
                hud->Refresh();
                // A stop the bus was carried into pulls it onto its own place: the next step starts afresh.
                if (glm::distance(bus->transform.position(), at) > 0.5f) {
                    last = -1.f;
                    continue;
                }
                if (hud->goal.empty()) continue;
                // What is left of the road to the goal: where the goal lies along the route, less where the bus is.
                for (const eng::ObjRef& stop : marker->stops) {
                    if (!stop || !stop->activeInHierarchy()) continue;
                    const eng::Vec3 g = stop->transform.position();
                    const float left = DriveHud::arcAlong(pts, g) - along;
                    EXPECT_NEAR(hud->goalDistance, left, 3.f) << "level " << level << " at " << along << " m";
                    roundBends += left - glm::length(eng::Vec2(g.x - at.x, g.z - at.z)) > 10.f ? 1 : 0;
                    break;
                }
                if (hud->goal == goal && last >= 0.f) {
                    ++steps;
                    const float change = last - hud->goalDistance;
                    if (change < 0.f || change > 1.6f) {
                        ++jumps;
                        ADD_FAILURE() << "level " << level << " at " << along << " m: " << last << " m to "
                                      << hud->goalDistance << " m";
                    }
                }
                goal = hud->goal;
                last = hud->goalDistance;
                if (jumps > 3) return;
            }
        }
        EXPECT_GT(steps, 100) << "level " << level;
        EXPECT_GT(roundBends, 20) << "level " << level << ": the goal lay round a bend for a while";
    }
}

}  // namespace
