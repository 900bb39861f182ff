/*
 * Steers each police car at the bus and settles its crashes. On awake a car finds the game
 * manager, the bus and its own speed figures; each update then turns it part of the way and drives
 * it along its nose. Touching the bus or another car destroys it with an explosion, and the game
 * manager receives the points. CopsLight separately alternates the two lamps.
 */
#include "chase/police.h"

#include "chase/game_manager_carvs_cops.h"
#include "chase/player_movement.h"
#include "chase/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace chase {

ENG_REGISTER(Police)
ENG_REGISTER(CopsLight)

void Police::awake() {
    GameManager_CarvsCops* gm = GameManager_CarvsCops::find();
    _gameManager = eng::Ref<GameManager_CarvsCops>(gm);
    // The chosen bus is the one active PlayerMovement; the controller already knows it.
    eng::SceneObject* bus = gm ? gm->_target.get() : nullptr;
    if (!bus || !bus->activeInHierarchy()) {
        PlayerMovement* m = eng::engine().findObjectOfType<PlayerMovement>();
        bus = m ? &m->object() : nullptr;
    }
    _target = bus ? bus->ref() : eng::ObjRef();
    // Copied, so each car has its own figures; without a record for the index the defaults of
    // CopData stay.
    if (const CopData* d = eng::at(_data._cops, _copIndex, "Police._data._cops")) _cop = *d;
}

void Police::start() {
    eng::AudioSource* siren = _sirenSource.get();
    SoundManager* sound = SoundManager::GetInstance();
    if (!siren || !sound || !sound->_sirenClip) return;
    siren->clip = sound->_sirenClip;
    siren->play();
}

void Police::update() {
    eng::SceneObject* bus = _target.get();
    if (!bus) return;
    // Death deactivates the bus, so the remaining cars remove themselves here; a bus that is gone
    // altogether leaves them standing.
    if (!bus->activeInHierarchy()) {
        if (!object().pendingDestroy()) eng::engine().destroy(&object());
        return;
    }
    eng::Transform& t = transform();
    const eng::Vec3 here = t.position();
    eng::Vec3 dir = bus->transform.position() - here;
    const float len = glm::length(dir);
    // A car exactly on the bus would divide by zero; the zero vector gives heading 0 instead.
    dir = len > 1e-5f ? dir / len : eng::Vec3(0.f);
    // Only x and z count, so a height difference never tilts the car. A bus straight along +x
    // gives atan2(1, 0), a quarter turn.
    const float heading = std::atan2(dir.x, dir.z);
    const eng::Quat wanted = glm::angleAxis(heading, eng::kUp);
    const float dt = eng::time::deltaTime();
    // Covers a fraction of the remaining angle: factor 2 at 0.02 s is 0.04, so 90 degrees shrinks
    // by 3.6 in that frame. The clamp keeps a long frame from turning past the target.
    const eng::Quat now = glm::slerp(t.rotation(), wanted, std::clamp(_cop._rotationSpeed * dt, 0.f, 1.f));
    t.setRotation(now);
    t.setPosition(here + (now * eng::kForward) * (_cop._moveSpeed * dt));
}

void Police::onCollisionEnter(const eng::Collision& c) {
    // One step may report several contacts; a car already being destroyed must not explode or
    // score again.
    if (!_target || object().pendingDestroy()) return;
    eng::SceneObject* other = c.gameObject.get();
    if (!other) return;
    const bool enemy = other->compareTag("Enemy");
    if (!enemy && !other->compareTag("Player")) return;
    // Comes before the manager check, so the car goes even without a manager. The transform is
    // still read below, which relies on destruction being deferred.
    eng::engine().destroy(&object());
    GameManager_CarvsCops* gm = _gameManager.get();
    if (!gm) return;
    gm->PlayExplosionFx(c.contacts.empty() ? transform().position() : c.contacts.front().point);
    // Index 0 earns 5 points and index 1 earns 10, for this car alone; hitting the bus earns none.
    if (enemy) gm->AddScore(_copIndex * 5 + 5);
}

void Police::bind(eng::ClassBuilder<Police>& b) {
    b.field("_data", &Police::_data)
        .field("_copIndex", &Police::_copIndex)
        .field("_sirenSource", &Police::_sirenSource)
        .field("_target", &Police::_target)
        .field("_gameManager", &Police::_gameManager)
        .field("_cop", &Police::_cop);
}

void CopsLight::start() { startRoutine(blink(), "blink"); }

eng::Routine CopsLight::blink() {
    for (;;) {
        _switchLight = !_switchLight;
        if (_light.size() > 0 && _light[0]) _light[0]->setActive(_switchLight);
        if (_light.size() > 1 && _light[1]) _light[1]->setActive(!_switchLight);
        // A fresh random wait each round lets the cars' lamps drift out of step.
        co_await eng::WaitSeconds{eng::random::range(0.4f, 0.6f)};
    }
}

void CopsLight::bind(eng::ClassBuilder<CopsLight>& b) {
    b.field("_light", &CopsLight::_light).field("_switchLight", &CopsLight::_switchLight);
}

}  // namespace chase
