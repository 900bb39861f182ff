// The level controller's penalties and the objects the route triggers show:
// a hit costs 10 cash with a crash sound, a scream and the hit text.
#include "mission/game_manager.h"

#include "mission/modes/level_mode.h"

#include "platform/ui/animator.h"
#include "platform/core/list.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "state/keys.h"

namespace {

// A null sound is skipped, so a hit with no source set still goes on to the text and the charge.
void play(const eng::Ref<eng::AudioSource>& s) {
    if (s) s->play();
}

}  // namespace

// TrafficSounds, Hit and DisableHitTxt are registered next to the fields they work on. The strings
// repeat the members' own spelling, such as trunLeftUI, so a renamed member needs its string
// looked at too.
void GameManager::bindPenalties(eng::ClassBuilder<GameManager>& b) {
    b.field("Controllerbtns", &GameManager::Controllerbtns)
        .field("terminalSound", &GameManager::terminalSound)
        .field("trunLeftUI", &GameManager::trunLeftUI)
        .field("trunRightUI", &GameManager::trunRightUI)
        .field("trunLeftSound", &GameManager::trunLeftSound)
        .field("trunRightSound", &GameManager::trunRightSound)
        .field("hydrateParticle", &GameManager::hydrateParticle)
        .field("BusDoorSound", &GameManager::BusDoorSound)
        .field("DestinationArrived", &GameManager::DestinationArrived)
        .field("HostessAnnouncemet", &GameManager::HostessAnnouncemet)
        .field("CheckPointSound", &GameManager::CheckPointSound)
        .field("TrafficHit", &GameManager::TrafficHit)
        .field("PassengerScream", &GameManager::PassengerScream)
        .field("TrafficCollision", &GameManager::TrafficCollision)
        .field("HitTextShow", &GameManager::HitTextShow)
        .op("Hit", &GameManager::Hit)
        .op("TrafficSounds", &GameManager::TrafficSounds)
        .op("DisableHitTxt", &GameManager::DisableHitTxt);
}

// Each call is a full penalty: there is no cooldown here, so two calls in a row charge twice.
void GameManager::Hit() {
    play(TrafficHit);
    play(PassengerScream);
    // Without a text object only the display is skipped; the charge below still happens.
    if (HitTextShow) {
        HitTextShow->setActive(true);
        if (auto* anim = HitTextShow->getComponent<eng::Animator>()) anim->play("hittxtanim");
    }
    // Nothing clamps cash: repeated hits can take it below zero.
    auto& p = eng::prefs();
    // The cost is widened before it is negated, so the sign is applied in the wide type: a cost of
    // 10 is added as -10.
    p.addInt(keys::kCash, -static_cast<long long>(hitCost));
    // The mode's hook runs after the charge, so it sees the reduced cash. The base class hook does
    // nothing.
    LevelMode::current().hit(*this);
    invoke(&GameManager::DisableHitTxt, 2.f);
}

// The penalty for a collision with traffic: one crash sound picked at random, then everything Hit
// does.
void GameManager::TrafficSounds() {
    // The entry is tested before use, so a list that yields none loses the crash sound but not the
    // penalty.
    if (const auto* crash = eng::at(TrafficCollision, eng::random::range(0, 3), "TrafficCollision")) play(*crash);
    Hit();
}

void GameManager::DisableHitTxt() {
    if (HitTextShow) HitTextShow->setActive(false);
}
