/*
 * Runs a chase from choosing the bus to the menus at its end, scoring one point a second and
 * sending police cars at the bus. Death and continue arrive as static events, heard only while the
 * component is enabled. _isPlaying gates the score while the generator routine does the spawning,
 * so code that starts or ends play has to change both. The score feeds back into the spawning: it
 * sets the batch size and the odds of each car template.
 */
#include "chase/game_manager_carvs_cops.h"

#include "chase/end_menus.h"
#include "chase/lifetime.h"
#include "chase/menu_manager.h"
#include "chase/player_movement.h"
#include "chase/sound_manager.h"
#include "platform/media/audio.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "state/handover.h"

#include <algorithm>
#include <cmath>

namespace chase {

ENG_REGISTER(GameManager_CarvsCops)

namespace {

// How far the object's box colliders reach from its origin on the ground plane (m).
float groundReach(const eng::SceneObject& o) {
    // Each box counts as its offset from the origin plus its half diagonal, so the result does not
    // depend on how the box is turned. A box with half sides 1 and 3, placed 1 m from the origin,
    // reaches 1 + 3.16 = 4.16 m. An object without boxes gives 0.
    float reach = 0.f;
    for (eng::BoxCollider* box : o.getComponentsInChildren<eng::BoxCollider>(true)) {
        const eng::Vec3 s = box->size() * box->transform().lossyScale() * 0.5f;
        const eng::Vec3 c = box->transform().position() - o.transform.position();
        reach = std::max(reach, std::hypot(c.x, c.z) + std::hypot(s.x, s.z));
    }
    return reach;
}

}  // namespace

GameManager_CarvsCops* GameManager_CarvsCops::find() {
    // During a scene change the stored controller may already be marked for destruction, so it is
    // passed over and the scene is searched.
    if (GameManager_CarvsCops* gm = current.get(); gm && !gm->object().pendingDestroy()) return gm;
    return eng::engine().findObjectOfType<GameManager_CarvsCops>();
}

void GameManager_CarvsCops::awake() {
    // The latest controller to wake takes the slot, whatever it held before.
    current = eng::Ref<GameManager_CarvsCops>(this);
    // The scene's menu manager may not be active yet; start() looks again.
    _menuController = eng::Ref<MenuManager>(MenuManager::instance.get());
    // A missing or empty entry falls back to bus 0. If that is empty too, _target keeps its value
    // and no bus is activated.
    eng::ObjRef* chosen = eng::at(Buses, handover::CheckTruck, "GameManager_CarvsCops.Buses");
    if (!chosen || !*chosen) {
        chosen = Buses.empty() ? nullptr : &Buses[0];
        eng::log::warning("Player Was Null, assigned 0");
    }
    if (!chosen || !*chosen) return;
    _target = *chosen;
    _target->setActive(true);
}

void GameManager_CarvsCops::start() {
    if (!_menuController) _menuController = eng::Ref<MenuManager>(MenuManager::GetInstance());
}

void GameManager_CarvsCops::onEnable() {
    // The handlers capture a plain this, so onDisable() has to detach them.
    deathListener_.attach(PlayerMovement::OnPlayerDeath, [this] { HandleEndScreen(); });
    continueListener_.attach(ReviveMenu::continuegame, [this] { ContinueGameplay(); });
}

void GameManager_CarvsCops::onDisable() {
    deathListener_.detach();
    continueListener_.detach();
}

void GameManager_CarvsCops::onDestroy() {
    // A newer controller may have taken the slot in its own awake(); the test keeps this one from
    // clearing it.
    if (current.get() == this) current.reset();
}

void GameManager_CarvsCops::update() {
    // Gives at most one point a frame and moves the due time by exactly 1 s, so a long frame is
    // made up later: with a point due at 10 and the time at 12.5, this frame and the next two each
    // score. The due time also advances while no run is on, though AddScore() drops the point.
    if (eng::time::time() > static_cast<double>(_timer)) {
        AddScore(1);
        _timer += 1.f;
    }
}

void GameManager_CarvsCops::AddScore(int score) {
    if (!_isPlaying) return;
    _score += score;
    OnUpdateScore.raise(_score);
}

void GameManager_CarvsCops::IsPlaying(bool val) {
    _isPlaying = val;
    if (val) {
        StartCopGenerator();
    } else {
        stopAllRoutines();
    }
}

void GameManager_CarvsCops::StartCopGenerator() {
    stopRoutine("GenerateCops");
    startRoutine(GenerateCops(), "GenerateCops");
}

eng::Routine GameManager_CarvsCops::GenerateCops() {
    // Restarting the clock here means that time spent in menus before a start or a continue earns
    // no points.
    _timer = static_cast<float>(eng::time::time()) + 1.f;
    co_await eng::WaitSeconds{1.f};
    for (;;) {
        // The upper bound of the draw is exclusive, so a batch has 1 car below 50 points, 1 or 2
        // below 200, and 1 to 3 from there on.
        const int maximum = _score < 50 ? 1 : _score < 200 ? 2 : 3;
        _batchSize = eng::random::range(0, maximum) + 1;
        for (int i = 0; i < _batchSize; ++i) {
            SpawnEnemy();
            co_await eng::WaitSeconds{1.f};
        }
        // Adds to the 1 s wait after the last car, so batches are 3 s apart, counted from that car
        // to the next one.
        co_await eng::WaitSeconds{2.f};
    }
}

const eng::ObjectTemplate* GameManager_CarvsCops::GetCops() {
    const int r = eng::random::range(0, 100);
    // The draw runs from 0 to 99. At 100 points the threshold is 90: 0 to 89 takes template 0 and
    // 90 to 99 takes template 1. Below 50 points template 0 is certain; from 400 the two are even.
    const int threshold = _score < 50 ? 100 : _score < 120 ? 90 : _score < 200 ? 80 : _score < 400 ? 70 : 50;
    return eng::at(_cops, r < threshold ? 0 : 1, "GameManager_CarvsCops._cops");
}

float GameManager_CarvsCops::clearance(const eng::SceneObject& cop) const {
    const eng::SceneObject* bus = _target.get();
    // The two reaches plus half a metre of air. Without a bus there is nothing to clear and the
    // answer is 0.
    return bus ? groundReach(*bus) + groundReach(cop) + 0.5f : 0.f;
}

void GameManager_CarvsCops::SpawnEnemy() {
    eng::SceneObject* bus = _target.get();
    if (!bus) return;
    // Cars come from two arcs, -30 to 29 and 160 to 199 degrees, leaving the sides free. Angles
    // are measured from world +z towards +x, not from the bus's heading.
    const int a = eng::random::range(-30, 30);
    const int b = eng::random::range(160, 200);
    const float angle = static_cast<float>(eng::random::value() < 0.5f ? a : b);
    const eng::ObjectTemplate* cop = GetCops();
    if (!cop || !*cop) return;
    const float rad = glm::radians(angle);
    const eng::Vec3 dir(std::sin(rad), 0.f, std::cos(rad));
    // The extra half turn points the car's +z axis back at the bus: a car placed at angle 0, on
    // the +z side, looks along -z.
    const eng::Quat facing = glm::angleAxis(glm::radians(angle + 180.f), eng::kUp);
    eng::SceneObject* car = eng::engine().instantiate(*cop, bus->transform.position() + dir * _distanceFromTarget, facing);
    if (!car) return;
    // A spawn radius set smaller than the bus and the car would put the car inside the bus: it starts clear of it.
    const float clear = clearance(*car);
    // The car must exist before this test, because its reach is read from its own colliders.
    // Reaches of 5 and 2.5 m need 8 m, so a radius of 10 stays as set.
    if (_distanceFromTarget < clear) car->transform.setPosition(bus->transform.position() + dir * clear);
    car->setParent(&object(), true);
}

void GameManager_CarvsCops::PlayExplosionFx(eng::Vec3 position) {
    if (_explosionFx) {
        if (eng::SceneObject* fx = eng::engine().instantiate(_explosionFx, position, eng::Quat(1.f, 0.f, 0.f, 0.f))) {
            // A Lifetime already on the effect is reused and its time overwritten. A routine of
            // this controller could not do this job reliably, since stopAllRoutines() at death
            // would cut it off.
            Lifetime* life = fx->getComponent<Lifetime>();
            if (!life) life = fx->addComponent<Lifetime>();
            life->seconds = 2.f;
        }
    }
    SoundManager* sound = SoundManager::GetInstance();
    if (sound && sound->_fxEnable && sound->_explosionClip) {
        eng::AudioSource::playClipAtPoint(sound->_explosionClip, position, std::clamp(sound->_fxVolume, 0.f, 1.f));
    }
}

void GameManager_CarvsCops::HandleEndScreen() {
    // Scoring and spawning stop before the menu manager is looked up, so the run ends even without
    // one.
    _isPlaying = false;
    stopAllRoutines();
    MenuManager* m = _menuController.get();
    if (!m) return;
    m->CloseMenu();
    m->OpenMenu(MenuType::EndScreen);
    // The first death of a run offers a continue after a rewarded ad; its skip or time-out leads to the game over.
    if (_offerRevive && !_reviveOffered && m->MenuExist(MenuType::ReviveMenu)) {
        // Set before the menu opens, so the next death takes the other branch.
        _reviveOffered = true;
        m->OpenMenu(MenuType::ReviveMenu);
    } else {
        m->OpenMenu(MenuType::Gameover);
    }
}

void GameManager_CarvsCops::ContinueGameplay() {
    if (MenuManager* m = _menuController.get()) {
        // Two closes answer the two menus opened at death: the revive menu and the end screen
        // opened before it.
        m->CloseMenu();
        m->CloseMenu();
        m->OpenMenu(MenuType::Gameplay);
    }
    // The score is kept, so batch size and car odds resume at the level reached. The flag must be
    // true again or the restarted clock would score nothing.
    _isPlaying = true;
    StartCopGenerator();
    if (eng::SceneObject* bus = _target.get()) {
        if (auto* movement = bus->getComponent<PlayerMovement>()) movement->Revive();
    }
}

void GameManager_CarvsCops::bind(eng::ClassBuilder<GameManager_CarvsCops>& b) {
    b.field("_distanceFromTarget", &GameManager_CarvsCops::_distanceFromTarget)
        .field("_cops", &GameManager_CarvsCops::_cops)
        .field("_explosionFx", &GameManager_CarvsCops::_explosionFx)
        .field("Buses", &GameManager_CarvsCops::Buses)
        .field("_offerRevive", &GameManager_CarvsCops::_offerRevive)
        .field("_target", &GameManager_CarvsCops::_target)
        .field("_isPlaying", &GameManager_CarvsCops::_isPlaying)
        .field("_score", &GameManager_CarvsCops::_score)
        .field("_timer", &GameManager_CarvsCops::_timer)
        .field("_menuController", &GameManager_CarvsCops::_menuController)
        .field("_batchSize", &GameManager_CarvsCops::_batchSize)
        .field("_reviveOffered", &GameManager_CarvsCops::_reviveOffered)
        .op("AddScore", &GameManager_CarvsCops::AddScore)
        .op("IsPlaying", &GameManager_CarvsCops::IsPlaying)
        .op("StartCopGenerator", &GameManager_CarvsCops::StartCopGenerator)
        .op("HandleEndScreen", &GameManager_CarvsCops::HandleEndScreen)
        .op("ContinueGameplay", &GameManager_CarvsCops::ContinueGameplay)
        .op("SpawnEnemy", &GameManager_CarvsCops::SpawnEnemy);
}

}  // namespace chase
