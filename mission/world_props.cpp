/*
 * Small scene behaviours that act on the object carrying them. Their work comes from engine hooks
 * (triggers, enabling, start, update) or from operations that bind registers by name. Several of
 * them switch their own object off with setActive(false) once their job is done. What they share
 * lies outside them: the saved preferences, where coins add cash and the chase stage is read, and
 * the GameManager instance, which supplies the bus.
 */
#include "mission/world_props.h"

#include "mission/game_manager.h"
#include "mission/player_tag.h"
#include "platform/ui/animator.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/prefs.h"
#include "platform/ui/tween.h"
#include "state/keys.h"

ENG_REGISTER(Coins)
ENG_REGISTER(CarSoundController)
ENG_REGISTER(Assetfalling)
ENG_REGISTER(DisableNitro)
ENG_REGISTER(EnableCollider)
ENG_REGISTER(ExcavatorActivation)
ENG_REGISTER(TurnOnWater)
ENG_REGISTER(ResetAndFalse)
ENG_REGISTER(DummyCam)
ENG_REGISTER(TrafficData)

namespace {

void setChild(eng::SceneObject& o, int index, bool on) {
    // An index past the last child is ignored, so an object without that child is left as it is.
    // The index must not be negative.
    if (index < o.childCount()) o.children()[static_cast<size_t>(index)]->setActive(on);
}

}  // namespace

// ---- coins ----

void Coins::bind(eng::ClassBuilder<Coins>& b) { b.op("DisableCoin", &Coins::DisableCoin); }

void Coins::onTriggerEnter(eng::Collider& other) {
    if (!actors::isPlayer(other)) return;
    if (auto* s = object().getComponent<eng::AudioSource>()) s->play();
    setChild(object(), 0, true);
    auto& p = eng::prefs();
    p.addInt(keys::kCash, 1);
    // The object stays active for another 0.05 s, so that child 0, switched on above, is not
    // hidden along with it at once.
    invoke(&Coins::DisableCoin, kDisableAfter);
}

void Coins::onTriggerExit(eng::Collider&) { setChild(object(), 0, false); }

void Coins::DisableCoin() { object().setActive(false); }

// ---- passing cars ----

void CarSoundController::bind(eng::ClassBuilder<CarSoundController>& b) {
    b.field("triggerDistance", &CarSoundController::triggerDistance);
}

void CarSoundController::start() {
    source_ = eng::Ref<eng::AudioSource>(object().getComponent<eng::AudioSource>());
    // The bus is looked up only here. Without a GameManager at this moment bus_ stays null and
    // every update returns early.
    if (GameManager* gm = GameManager::Instance.get()) bus_ = gm->Player;
}

void CarSoundController::update() {
    eng::AudioSource* s = source_.get();
    eng::SceneObject* bus = bus_.get();
    if (!s || !bus) return;
    const bool near = glm::distance(transform().position(), bus->transform.position()) < triggerDistance;
    // Testing isPlaying limits play and stop to the change of state. With the default distance of
    // 10, a bus at 9.9 is near and one at exactly 10 is not.
    if (near && !s->isPlaying()) {
        s->play();
    } else if (!near && s->isPlaying()) {
        s->stop();
    }
}

// ---- falling props ----

void Assetfalling::bind(eng::ClassBuilder<Assetfalling>& b) {
    b.field("AssetObject", &Assetfalling::AssetObject).field("RigCamera", &Assetfalling::RigCamera);
}

void Assetfalling::onTriggerEnter(eng::Collider& other) {
    if (!actors::isPlayer(other)) return;
    for (const eng::ObjRef& a : AssetObject) {
        if (!a) continue;
        // A body that is no longer kinematic is moved by physics, so gravity takes it from here.
        if (auto* body = a->getComponent<eng::Rigidbody>()) body->setKinematic(false);
    }
    if (RigCamera) {
        for (eng::TweenAnimation* t : RigCamera->getComponentsInChildren<eng::TweenAnimation>(true)) t->play();
    }
    // With its own object off, the volume cannot fire again unless something reactivates it.
    object().setActive(false);
}

// ---- the rest ----

void DisableNitro::bind(eng::ClassBuilder<DisableNitro>& b) { b.op("NitroFalse", &DisableNitro::NitroFalse); }
void DisableNitro::onEnable() { invoke(&DisableNitro::NitroFalse, 1.f); }
void DisableNitro::NitroFalse() { object().setActive(false); }

void EnableCollider::update() {
    // Both levels are checked first, because front() on an empty child list is undefined.
    if (object().childCount() == 0) return;
    eng::SceneObject* first = object().children().front();
    if (first->childCount() == 0) return;
    if (auto* box = first->children().front()->getComponent<eng::BoxCollider>()) {
        if (box->isTrigger()) box->setTrigger(false);
    }
}

void ExcavatorActivation::start() { object().setActive(eng::prefs().getInt(keys::kEndlessStage) == 2); }

void TurnOnWater::start() { object().setActive(eng::prefs().getInt(keys::kEndlessStage) != 2); }

void ResetAndFalse::bind(eng::ClassBuilder<ResetAndFalse>& b) {
    b.op("ResetPosition", &ResetAndFalse::ResetPosition);
}

void ResetAndFalse::ResetPosition() {
    if (auto* animator = object().getComponent<eng::Animator>()) animator->setEnabled(false);
    eng::log::info("Reset");
}

void DummyCam::awake() { object().setActive(false); }
