// The cameras of a parking level on the game's own scene: the chase camera close behind the bus, where the bus
// hides the bay, and the level's view from above, from which the bay and the back wall of barriers behind it are
// in the picture and seen over the bus's roof.
#include "app/runner/app.h"
#include "mission/game_manager.h"
#include "mission/vehicle_calls.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/media/camera.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/button.h"
#include "platform/system/analytics.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ParkingCameraTest : public test::ContentFixture {
protected:
    ParkingCameraTest() : ContentFixture("parking-camera") {}
};

// Whether a camera at `eye` looking along `forward` (60 degrees high, a 16:9 picture) has `p` in its picture.
bool inPicture(eng::Vec3 eye, eng::Vec3 forward, eng::Vec3 p) {
    const eng::Vec3 to = p - eye;
    const eng::Vec3 right = glm::normalize(glm::cross(eng::Vec3(0.f, 1.f, 0.f), forward));
    const eng::Vec3 up = glm::cross(forward, right);
    const float ahead = glm::dot(to, forward);
    if (ahead <= 0.f) return false;
    const float halfHigh = std::tan(glm::radians(30.f));
    return std::abs(glm::dot(to, up)) / ahead < halfHigh && std::abs(glm::dot(to, right)) / ahead < halfHigh * 16.f / 9.f;
}

// How high above the bus's roof the line from `eye` to `p` passes over the bus's front end (m; below 0: the bus
// hides `p`).
float clearanceOverTheBus(eng::Vec3 eye, eng::Vec3 p, const eng::SceneObject& bus, const eng::BoxCollider& body) {
    eng::Vec3 heading = bus.transform.forward();
    heading.y = 0.f;
    heading = glm::normalize(heading);
    const eng::Vec3 bodyAt = body.object().transform.position();
    const float roof = bodyAt.y + body.size().y * 0.5f;
    const eng::Vec3 front = bodyAt + heading * (body.size().z * 0.5f);
    const float t = glm::dot(front - eye, heading) / glm::dot(p - eye, heading);
    return eye.y + t * (p.y - eye.y) - roof;
}

TEST_F(ParkingCameraTest, TheChaseStaysCloseAndTheViewFromAboveShowsTheBayAndItsBackWall) {
    struct Case {
        const char* what;
        int toggles;  // presses of the view button
        bool seen;    // the bay and the back wall are in the picture, over the bus
    };
    const Case cases[] = {{"the chase camera, 8 m back and 3.5 m up", 0, false},
                          {"the view from above", 1, true},
                          {"the chase again", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::engine().reset();
        handover::Modename = "ParkingMode";
        handover::LevelIndex = 0;
        ASSERT_TRUE(eng::engine().loadSceneNow("GamePlay")) << eng::engine().lastLoadError();
        for (int i = 0; i < 2; ++i) eng::engine().frame(0.02f);
        GameManager* gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        auto* chase = gm->PlayerCamera->getComponent<eng::ChaseCamera>();
        ASSERT_NE(chase, nullptr);
        eng::SceneObject* level = gm->LevelsParking[0].get();
        eng::SceneObject* bay = level->find("Bay");
        const auto& barriers = level->find("Barriers")->children();
        ASSERT_TRUE(bay && !barriers.empty());
        // The bus on the lane's last straight, 14 m short of the bay: where the player judges the bay.
        eng::SceneObject* bus = gm->Player.get();
        const eng::Vec3 bayAt = bay->transform.position();
        vehicle::place(*bus, eng::Vec3(bayAt.x, bus->transform.position().y, bayAt.z - 14.f),
                       eng::Quat(1.f, 0.f, 0.f, 0.f));
        eng::SceneObject* toggle = eng::engine().find("Canvas/Gear/TopView");
        ASSERT_NE(toggle, nullptr);
        ASSERT_TRUE(toggle->activeInHierarchy());
        for (int i = 0; i < c.toggles; ++i) ASSERT_TRUE(toggle->getComponent<eng::Button>()->click());
        for (int i = 0; i < 3; ++i) eng::engine().frame(0.02f);
        // Whatever the view, the chase camera keeps the level's own distance and height.
        EXPECT_FLOAT_EQ(chase->distance, 8.f);
        EXPECT_FLOAT_EQ(chase->height, 3.5f);
        EXPECT_EQ(chase->enabled(), c.toggles % 2 == 0);
        if (chase->enabled()) chase->snap();
        eng::SceneObject* body = bus->find("Body");
        ASSERT_NE(body, nullptr);
        const auto* box = body->getComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const eng::Vec3 eye = gm->PlayerCamera->transform.position();
        const eng::Vec3 forward = gm->PlayerCamera->transform.forward();
        for (const eng::SceneObject* target : {bay, barriers.back()}) {
            SCOPED_TRACE(target->path());
            const eng::Vec3 p = target->transform.position();
            const bool seen = inPicture(eye, forward, p) && clearanceOverTheBus(eye, p, *bus, *box) > 0.5f;
            EXPECT_EQ(seen, c.seen) << "clearance " << clearanceOverTheBus(eye, p, *bus, *box);
        }
    }
}

}  // namespace
