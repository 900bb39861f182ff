/*
 * Drives two kinds of pedestrian that react to the player's bus. CivillianAI measures its distance
 * to the bus in every update and switches between fear and walking; NPC is driven by its trigger,
 * which sets Check, and update only turns it while Check is on. Both stop their PathFollower when
 * the bus is near and end with a delayed call that hides the object. Being hit is final in both,
 * but it is kept in different places: dead_ for CivillianAI, the animator's "die" flag for NPC.
 */
#include "mission/civillian_ai.h"

#include "mission/game_manager.h"
#include "mission/player_tag.h"
#include "platform/ui/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/path_follower.h"
#include "platform/physics/physics.h"
#include "platform/core/random.h"

#include <cmath>

ENG_REGISTER(CivillianAI)
ENG_REGISTER(NPC)

namespace {

// Returns nullptr while there is no game manager or it has no Player. Callers ask again in each
// update, so a bus that is set later or replaced is picked up.
eng::SceneObject* playerBus() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->Player.get() : nullptr;
}

// Turns about the vertical only, towards a point.
void face(eng::Transform& t, eng::Vec3 target) {
    const eng::Vec3 here = t.position();
    target.y = here.y;
    t.lookAt(target);
}

// A missing child is silently skipped, but a negative index is not caught. NPC shows child 0 while
// it is alert and child 1 some time after the hit.
void setChild(eng::SceneObject& o, int index, bool on) {
    if (index < o.childCount()) o.children()[static_cast<size_t>(index)]->setActive(on);
}

}  // namespace

void CivillianAI::bind(eng::ClassBuilder<CivillianAI>& b) {
    b.field("voices", &CivillianAI::voices)
        .field("Target", &CivillianAI::Target)
        .readOnly()
        .field("distance", &CivillianAI::distance)
        .readOnly()
        .op("Deactivate", &CivillianAI::Deactivate);
}

void CivillianAI::update() {
    // Once hit it lies where it fell until it goes.
    if (dead_) return;
    eng::SceneObject* bus = playerBus();
    Target = bus ? bus->ref() : eng::ObjRef();
    // Without a bus the distance, the animator flags and the follower stay as the last update left
    // them.
    if (!bus) return;
    distance = glm::distance(transform().position(), bus->transform.position());
    auto* animator = object().getComponent<eng::Animator>();
    auto* follower = object().getComponent<eng::PathFollower>();
    if (distance < kFearDistance) {
        // The two flags are written as a pair, so each is always the opposite of the other after
        // an update.
        if (animator) {
            animator->setBool("FearOn", true);
            animator->setBool("FearOff", false);
        }
        if (follower) follower->pause();
        face(transform(), bus->transform.position());
    } else {
        if (animator) {
            animator->setBool("FearOn", false);
            animator->setBool("FearOff", true);
        }
        // Upright again before walking on: the same heading with no pitch.
        const eng::Vec3 e = transform().eulerAngles();
        transform().setEulerAngles(eng::Vec3(0.f, e.y, e.z));
        if (follower) follower->resume();
    }
}

void CivillianAI::onCollisionEnter(const eng::Collision& c) {
    if (dead_ || !actors::isPlayer(c)) return;
    // Set before anything else so that further contacts cannot start a second cry or another
    // delayed call. It also makes update return early, which keeps it from resuming the follower
    // paused below.
    dead_ = true;
    if (auto* follower = object().getComponent<eng::PathFollower>()) follower->pause();
    if (auto* animator = object().getComponent<eng::Animator>()) animator->play("Die");
    invoke(&CivillianAI::Deactivate, kDisableAfter);
    const int cry = eng::random::range(0, 3);
    // The list may hold fewer voices than the range can draw: with a single voice, a draw of 1
    // simply stays silent.
    if (static_cast<size_t>(cry) < voices.size() && voices[static_cast<size_t>(cry)]) {
        voices[static_cast<size_t>(cry)]->play();
    }
}

void CivillianAI::Deactivate() { object().setActive(false); }

// ---- NPC ----

void NPC::bind(eng::ClassBuilder<NPC>& b) {
    b.field("Check", &NPC::Check)
        .field("Shout", &NPC::Shout)
        .op("TurnOnSkull", &NPC::TurnOnSkull)
        .op("DisableBody", &NPC::DisableBody);
}

// The animator holds the only record of the hit, so an NPC without an Animator never counts as
// dying.
bool NPC::dying() const {
    auto* animator = object().getComponent<eng::Animator>();
    return animator && animator->getBool("die");
}

void NPC::update() {
    if (!Check || dying()) return;
    if (eng::SceneObject* bus = playerBus()) face(transform(), bus->transform.position());
}

void NPC::onTriggerEnter(eng::Collider& other) {
    if (!actors::isPlayer(other) || dying()) return;
    Check = true;
    if (auto* follower = object().getComponent<eng::PathFollower>()) follower->pause();
    if (auto* animator = object().getComponent<eng::Animator>()) animator->setBool("alert", true);
    setChild(object(), 0, true);
    // Keeps contacts from tipping the figure over while it faces the bus. Leaving the trigger does
    // not undo this; only the hit does.
    if (auto* body = object().getComponent<eng::Rigidbody>()) body->setFreezeRotation(true);
}

void NPC::onTriggerExit(eng::Collider& other) {
    if (!actors::isPlayer(other) || dying()) return;
    Check = false;
    if (auto* follower = object().getComponent<eng::PathFollower>()) follower->resume();
    if (auto* animator = object().getComponent<eng::Animator>()) animator->setBool("alert", false);
    setChild(object(), 0, false);
}

void NPC::onCollisionEnter(const eng::Collision& c) {
    if (!actors::isPlayer(c) || dying()) return;
    if (Shout) Shout->play();
    setChild(object(), 0, false);
    // Destroyed, not just paused, so nothing can set the body walking along its path again.
    if (auto* follower = object().getComponent<eng::PathFollower>()) eng::engine().destroy(follower);
    // From here dying() is true, and update, both trigger handlers and later collisions return at
    // once. Child 0 has to be hidden before this, since onTriggerExit will no longer do it.
    if (auto* animator = object().getComponent<eng::Animator>()) animator->setBool("die", true);
    if (auto* body = object().getComponent<eng::Rigidbody>()) {
        // With the rotation still frozen from the alert, the body could not topple.
        body->setFreezeRotation(false);
        body->addForce(transform().up(), eng::ForceMode::Acceleration);
    }
    // The calls form a chain: TurnOnSkull comes after kSkullAfter and then schedules DisableBody,
    // so the body disappears kSkullAfter plus kDisableAfter after the hit.
    invoke(&NPC::TurnOnSkull, kSkullAfter);
}

void NPC::TurnOnSkull() {
    setChild(object(), 1, true);
    invoke(&NPC::DisableBody, kDisableAfter);
}

void NPC::DisableBody() { object().setActive(false); }
