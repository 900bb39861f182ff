// Every scene a mission level starts on its own (its intro, a scene on the road, the flying section's cutscene) is
// seen by the player: on the game's own scenes, level by level, what the trigger activates is active in the
// hierarchy the frame after, and each of its cameras stands near the trigger and looks at the ground near it.
#include "mission/game_manager.h"
#include "mission/in_game_cut_scene.h"
#include "mission/level_passengers.h"
#include "mission/mid_level_cutscene.h"
#include "mission/route_aids.h"
#include "platform/media/camera.h"
#include "platform/physics/box_collider.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LevelCutscenesContent : public test::ContentFixture {
protected:
    LevelCutscenesContent() : ContentFixture("level-cutscenes") {}

    // The scene started by `trigger` is on display: active, and its cameras are near `where` and look down at
    // the ground within 60 m of it.
    void expectShown(const eng::SceneObject* shown, eng::Vec3 where, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_NE(shown, nullptr) << "the trigger names no scene";
        EXPECT_TRUE(shown->activeInHierarchy()) << shown->path() << " is hidden";
        for (const eng::Camera* cam : shown->getComponentsInChildren<eng::Camera>(true)) {
            const eng::Vec3 eye = cam->object().transform.position();
            EXPECT_LT(glm::distance(eye, where), 60.f) << cam->object().path() << " stands far from its trigger";
            const eng::Vec3 fwd = cam->object().transform.forward();
            // Where the line of sight meets the ground (or 40 m along it when it looks up).
            const float t = fwd.y < -1e-3f ? -eye.y / fwd.y : 40.f;
            const eng::Vec3 seen = eye + fwd * std::min(t, 80.f);
            EXPECT_LT(glm::distance(glm::vec2(seen.x, seen.z), glm::vec2(where.x, where.z)), 60.f)
                << cam->object().path() << " looks away from its trigger";
        }
    }
};

TEST_F(LevelCutscenesContent, EveryLevelShowsTheScenesItStarts) {
    struct Mode {
        const char* scene;
        const char* name;
    };
    int scenes = 0;
    for (const Mode m : {Mode{"GamePlay", "CityMode"}, Mode{"OffroadGameplay", "OffroadMode"}}) {
        for (int level = 0; level < 10; ++level) {
            SCOPED_TRACE(std::string(m.scene) + " level " + std::to_string(level));
            eng::engine().reset();
            handover::Modename = m.name;
            handover::LevelIndex = level;
            ASSERT_TRUE(eng::engine().loadSceneNow(m.scene)) << eng::engine().lastLoadError();
            for (int i = 0; i < 2; ++i) eng::engine().frame(0.02f);
            GameManager* gm = GameManager::Instance.get();
            ASSERT_NE(gm, nullptr);
            eng::SceneObject* root = gm->LevelsCity.at(level).get();
            ASSERT_NE(root, nullptr);
            auto* passengers = root->getComponent<LevelPassengers>();
            if (passengers && passengers->isLevelStartCutScene) {
                ++scenes;
                expectShown(passengers->startCutSenceObject.get(), root->find("Start")->transform.position(),
                            "the intro");
            }
            // The intro over, the bus is on the road.
            gm->StartLevel();
            eng::engine().frame(0.02f);
            eng::Collider* bus = gm->Player->find("Body")->getComponent<eng::BoxCollider>();
            ASSERT_NE(bus, nullptr);
            // The road's scenes, each entered by the bus in turn (their trigger hooks as the physics calls them).
            struct Started {
                eng::Component* trigger;
                eng::SceneObject* shown;
            };
            std::vector<Started> started;
            for (auto* c : root->getComponentsInChildren<MidLevelCutscene>(true))
                started.push_back({c, c->Cutscene.get()});
            for (auto* c : root->getComponentsInChildren<InGameCutScene>(true))
                started.push_back({c, c->CutScene.get()});
            for (auto* c : root->getComponentsInChildren<FlySection>(true))
                started.push_back({c, c->FlyCutscene.get()});
            for (const Started& s : started) {
                ++scenes;
                const eng::Vec3 where = s.trigger->object().transform.position();
                s.trigger->onTriggerEnter(*bus);
                eng::engine().frame(0.02f);
                expectShown(s.shown, where, s.trigger->object().path());
            }
        }
    }
    // The levels do hold such scenes: intros, a scene on the road, scenes that take the controls, flights.
    EXPECT_GE(scenes, 8);
}

}  // namespace
