/*
 * Returns the bus to a checkpoint when it falls below a floor height or strays too far from a
 * route line. fixedUpdate tests the position on each physics step through outside, and PutBack
 * moves the bus, counts the event and shows a message for a while.
 */
#include "mission/play_area.h"

#include "mission/game_manager.h"
#include "mission/scene_helpers.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "state/handover.h"

#include <cmath>

ENG_REGISTER(PlayArea)

void PlayArea::bind(eng::ClassBuilder<PlayArea>& b) {
    b.field("points", &PlayArea::points)
        .field("limit", &PlayArea::limit)
        .field("floor", &PlayArea::floor)
        .field("Message", &PlayArea::Message)
        .field("messageSeconds", &PlayArea::messageSeconds)
        .field("putBack", &PlayArea::putBack)
        .op("PutBack", &PlayArea::PutBack)
        .op("HideMessage", &PlayArea::HideMessage);
}

bool PlayArea::outside(eng::Vec3 world) const {
    // The floor is a world height and is tested first, so a fall counts even when no route is set.
    if (world.y < floor) return true;
    // A single point makes no segment, so the sideways limit is off.
    if (points.size() < 2) return false;
    // The points are in this object's own space, so the bus is brought into it; limit is therefore
    // measured in local units, and height is dropped.
    const eng::Vec3 local = eng::Vec3(glm::inverse(transform().localToWorld()) * eng::Vec4(world, 1.f));
    const eng::Vec2 q(local.x, local.z);
    float best = 1e30f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const eng::Vec2 a(points[i].x, points[i].z), b(points[i + 1].x, points[i + 1].z), ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // The clamp keeps the nearest point on the segment: from (0, 0) to (10, 0) with the bus at
        // (13, 4), t is 1.3 cut to 1 and the distance 5. Two equal points have no length and would
        // divide by zero, so t is 0.
        const float t = len2 > 0.f ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
        best = std::min(best, glm::length(q - (a + ab * t)));
    }
    // A bus exactly at the limit is still inside.
    return best > limit;
}

void PlayArea::fixedUpdate() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->Player || !gm->Player->activeInHierarchy()) return;
    // A paused game is not judged.
    if (eng::time::timeScale() == 0.f) return;
    if (outside(gm->Player->transform.position())) PutBack();
}

void PlayArea::PutBack() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    // The last checkpoint wins; without one, the level's first is used. The result may be null or
    // an empty reference, and the log line below handles both.
    const eng::ObjRef* where = gm->LastCheckPoint
                                   ? &gm->LastCheckPoint
                                   : eng::at(gm->FirstCheckpoint, handover::LevelIndex, "FirstCheckpoint");
    gm->placePlayerAt(where);
    ++putBack;
    eng::log::info("play area: the bus is put back at " +
                   (where && *where ? (*where)->path() : std::string("its place")));
    mission::setActive(Message, true);
    // Drops the hide call of an earlier return, which would otherwise cut the new message short.
    cancelInvoke(&PlayArea::HideMessage);
    invoke(&PlayArea::HideMessage, messageSeconds);
}

void PlayArea::HideMessage() { mission::setActive(Message, false); }
