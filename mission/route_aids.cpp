/*
 * Keeps a marker on the first stop in the list that is still active, and moves the game from the
 * road bus to the flying one in two steps. The marker looks through its stops at each update but
 * acts only when the choice changes. A flight begins at the trigger, and TakeOver later swaps bus
 * and camera through the objects GameManager holds.
 */
#include "mission/route_aids.h"

#include "mission/draw_path.h"
#include "mission/game_manager.h"
#include "mission/player_tag.h"
#include "mission/vehicle_calls.h"
#include "platform/core/engine.h"

ENG_REGISTER(NextStopMarker)
ENG_REGISTER(FlySection)

void NextStopMarker::bind(eng::ClassBuilder<NextStopMarker>& b) { b.field("stops", &NextStopMarker::stops); }

void NextStopMarker::update() {
    eng::SceneObject* next = nullptr;
    for (const eng::ObjRef& s : stops) {
        if (s && s->activeInHierarchy()) {
            next = s.get();
            break;
        }
    }
    // With no active stop left the marker stays at its last place. An unchanged stop returns too,
    // so the line is not sent to the same place again at each update.
    if (!next || next == current_.get()) return;
    current_ = next->ref();
    transform().setPosition(next->transform.position());
    // A line already drawn turns to the new place; one still to start finds the marker where it is.
    if (DrawPath* line = eng::engine().findObjectOfType<DrawPath>(); line && line->drawing()) {
        line->Setdestinationforsecond();
    }
}

void FlySection::bind(eng::ClassBuilder<FlySection>& b) {
    b.field("FlyCutscene", &FlySection::FlyCutscene)
        .field("FlyBus", &FlySection::FlyBus)
        .field("FlyCamera", &FlySection::FlyCamera)
        .field("RoadBusBack", &FlySection::RoadBusBack)
        .field("started", &FlySection::started)
        .readOnly()
        .op("TakeOver", &FlySection::TakeOver);
}

void FlySection::onTriggerEnter(eng::Collider& other) {
    // The bus has several colliders, so `started` lets just the first one to enter begin the
    // cutscene.
    if (started || !actors::isPlayer(other)) return;
    started = true;
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->CurrentCutscene = FlyCutscene;
        if (gm->FlySounds) gm->FlySounds->setActive(true);
    }
    if (FlyCutscene) FlyCutscene->setActive(true);
    if (FlyBus) FlyBus->setActive(true);
}

void FlySection::TakeOver() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    // The road bus waits out of sight where it comes back; the flight has the camera.
    if (eng::SceneObject* bus = gm->Player.get()) {
        if (RoadBusBack) vehicle::place(*bus, RoadBusBack->transform.position(), RoadBusBack->transform.rotation());
        bus->setActive(false);
    }
    if (gm->PlayerCamera) gm->PlayerCamera->setActive(false);
    if (FlyCamera) FlyCamera->setActive(true);
}
