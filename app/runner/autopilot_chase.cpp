// The autopilot in the chase: it plays the bus as a player would, with one
// finger on the left or right half of the screen. It cruises across the world
// x axis (the police cars appear ahead and behind along z, so they end up
// chasing from behind), turns away from police cars that come near, and heads
// for a fuel can when the tank runs low.
#include "app/runner/autopilot.h"

#include "chase/game_manager_carvs_cops.h"
#include "chase/player_movement.h"
#include "chase/police.h"
#include "common/collectable.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"

#include <cmath>
#include <numbers>

namespace runner {
namespace {

eng::Vec3 flat(eng::Vec3 v) { return eng::Vec3(v.x, 0.f, v.z); }

float heading(eng::Vec3 v) { return std::atan2(v.x, v.z); }

// The nearest fuel can still on the ground within `range` metres.
eng::SceneObject* nearestFuel(eng::Vec3 from, float range) {
    eng::SceneObject* best = nullptr;
    float bestD = range;
    for (Collectable* c : eng::engine().findObjectsOfType<Collectable>()) {
        if (c->collected) continue;
        const float d = glm::length(flat(c->transform().position() - from));
        if (d < bestD) {
            bestD = d;
            best = &c->object();
        }
    }
    return best;
}

}  // namespace

void Autopilot::holdChaseTurn(int turn) {
    // A player bot holds the finger itself.
    advice_.chaseTurn = turn;
    if (advisory) {
        chaseTurn_ = turn;
        return;
    }
    if (turn == chaseTurn_) return;
    chaseTurn_ = turn;
    if (turn == 0) {
        eng::input::touchUp(0);
        return;
    }
    const float w = static_cast<float>(eng::input::screenWidth());
    eng::input::touchDown(turn > 0 ? w * 0.75f : w * 0.25f, static_cast<float>(eng::input::screenHeight()) * 0.5f, 0);
}

bool Autopilot::driveChase() {
    chase::GameManager_CarvsCops* gm = chase::GameManager_CarvsCops::find();
    if (!gm) {
        holdChaseTurn(0);
        return false;
    }
    eng::SceneObject* bus = gm->_target.get();
    if (!bus || !bus->activeInHierarchy() || !gm->_isPlaying) {
        holdChaseTurn(0);
        enter(State::Waiting);
        return true;
    }
    enter(State::Driving);
    const eng::Vec3 at = flat(bus->transform.position());
    eng::Vec3 forward = flat(bus->transform.forward());
    if (glm::length(forward) < 1e-4f) forward = eng::Vec3(0.f, 0.f, 1.f);
    forward = glm::normalize(forward);

    // Cruise along x, on whichever side the bus already faces.
    eng::Vec3 wanted(forward.x >= 0.f ? 1.f : -1.f, 0.f, 0.f);
    const chase::ColorManager* gauge = chase::ColorManager::Instance.get();
    if (gauge && gauge->image && gauge->image->fillAmount() < 0.35f) {
        if (eng::SceneObject* can = nearestFuel(at, 120.f)) wanted = glm::normalize(flat(can->transform.position()) - at);
    }

    // Every police car near enough pushes the way ahead off itself, the nearer the harder.
    eng::Vec3 away(0.f);
    for (chase::Police* cop : gm->object().getComponentsInChildren<chase::Police>()) {
        const eng::Vec3 off = at - flat(cop->transform().position());
        const float d = glm::length(off);
        if (d < 1e-3f || d > chaseLookout) continue;
        const float weight = (chaseLookout - d) / chaseLookout;
        away += off / d * (weight * weight * 4.f);
    }
    eng::Vec3 goal = wanted + away;
    if (glm::length(goal) < 1e-4f) goal = forward;

    float turn = heading(goal) - heading(forward);
    while (turn > std::numbers::pi_v<float>) turn -= 2.f * std::numbers::pi_v<float>;
    while (turn < -std::numbers::pi_v<float>) turn += 2.f * std::numbers::pi_v<float>;
    const float deadBand = 0.06f;
    holdChaseTurn(turn > deadBand ? 1 : turn < -deadBand ? -1 : 0);
    return true;
}

}  // namespace runner
