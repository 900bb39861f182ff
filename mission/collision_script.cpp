/*
 * Turns the bus's contacts into game events, chosen by the tag of the object touched. A stop
 * volume goes through beginStop, which switches it off, holds the bus by drag, stores the volume
 * in ParkingPoint and schedules a sequence. That sequence aligns the bus, swaps the cameras and
 * schedules the call that hands the controls back or ends the level. Since the steps are linked by
 * invoke, what they share passes through fields such as ParkingPoint and the two touch flags.
 * GameManager supplies panels, sounds and counters and is tested for null before use.
 */
#include "mission/collision_script.h"

#include "mission/game_manager.h"
#include "mission/modes/level_mode.h"
#include "mission/level_passengers.h"
#include "mission/passenger_behavior.h"
#include "mission/vehicle_calls.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/media/render.h"
#include "platform/ui/tween.h"
#include "services/admob_ad_manager.h"
#include "state/handover.h"
#include "platform/ui/scene_refs.h"

#include <cmath>
#include <string_view>

using eng::setActive;

using eng::ObjRef;

ENG_REGISTER(CollisionScript)

namespace {

// An unset sound is skipped, so callers need no test of their own.
void play(const eng::Ref<eng::AudioSource>& s) {
    if (s) s->play();
}

GameManager* gm() { return GameManager::Instance.get(); }

// Every passenger figure of the running level.
std::vector<eng::SceneObject*> passengers() {
    // Empty slots are left out, and without a LevelPassengers the list is empty, so the loops over
    // it do nothing. The pointers are raw: use them at once and fetch the list again in a delayed
    // call.
    std::vector<eng::SceneObject*> out;
    if (LevelPassengers* lp = LevelPassengers::Instance.get()) {
        for (const ObjRef& p : lp->passengers) {
            if (p) out.push_back(p.get());
        }
    }
    return out;
}

}  // namespace

void CollisionScript::bind(eng::ClassBuilder<CollisionScript>& b) {
    b.field("BusCamera", &CollisionScript::BusCamera)
        .field("FinalCamera", &CollisionScript::FinalCamera)
        .field("RigCamera", &CollisionScript::RigCamera)
        .field("ParkingPoint", &CollisionScript::ParkingPoint)
        .field("BusDoor", &CollisionScript::BusDoor)
        .field("AngryEmojis", &CollisionScript::AngryEmojis)
        .field("SitPassengers", &CollisionScript::SitPassengers)
        .field("Paths", &CollisionScript::Paths)
        .field("dashBoardCamera", &CollisionScript::dashBoardCamera)
        .field("isTrafficTouch", &CollisionScript::isTrafficTouch)
        .field("isBuildingTouch", &CollisionScript::isBuildingTouch)
        .op("PickUPDelay", &CollisionScript::PickUPDelay)
        .op("Point1Delay", &CollisionScript::Point1Delay)
        .op("FinalPointDelay", &CollisionScript::FinalPointDelay)
        .op("FuelDelay", &CollisionScript::FuelDelay)
        .op("WashingDelay", &CollisionScript::WashingDelay)
        .op("WorkshopDelay", &CollisionScript::WorkshopDelay)
        .op("AfterFuel", &CollisionScript::AfterFuel)
        .op("AfterWash", &CollisionScript::AfterWash)
        .op("AfterWork", &CollisionScript::AfterWork)
        .op("BackToControls", &CollisionScript::BackToControls)
        .op("ShowADInBetween", &CollisionScript::ShowADInBetween)
        .op("Show", &CollisionScript::Show)
        .op("HideLoading", &CollisionScript::HideLoading)
        .op("DoorOpen", &CollisionScript::DoorOpen)
        .op("LevelComplete", &CollisionScript::LevelComplete)
        .op("OffIndiSound", &CollisionScript::OffIndiSound)
        .op("DisableEmoji", &CollisionScript::DisableEmoji)
        .op("PassengerOn", &CollisionScript::PassengerOn)
        .op("ConTrollerOfAfterCs", &CollisionScript::ConTrollerOfAfterCs)
        .op("ConTrollerOnAfterCs", &CollisionScript::ConTrollerOnAfterCs);
}

void CollisionScript::awake() { instance = eng::Ref<CollisionScript>(this); }

// The seats look empty until BackToControls shows the seated passengers.
void CollisionScript::start() { setActive(SitPassengers, false); }

void CollisionScript::onDestroy() {
    // Another bus may have taken over `instance` in its awake; the test keeps this one's end from
    // clearing that newer reference.
    if (instance.get() == this) instance.reset();
}

// ---- the bus ----

void CollisionScript::hold() { vehicle::setDrag(object(), kHoldDrag); }
// Undoes hold(). The final stop and the Parked volume end the level without calling it, so there
// the bus stays held.
void CollisionScript::release() { vehicle::setDrag(object(), 0.f); }
void CollisionScript::stopEngine() { vehicle::stopEngine(object()); }
void CollisionScript::startEngine() { vehicle::startEngine(object()); }

// Moves the bus onto the stop that beginStop stored in ParkingPoint; with none stored it stays
// where it is. Without headingOnly it also takes on the stop's pitch and roll.
void CollisionScript::alignWithStop(bool headingOnly) {
    if (!ParkingPoint) return;
    const eng::Transform& stop = ParkingPoint->transform;
    eng::Quat rotation = stop.rotation();
    if (headingOnly) {
        // The stop's heading from its forward axis: no pitch and no roll, whatever the volume's tilt.
        const eng::Vec3 f = stop.forward();
        // Heading is measured from +z towards +x: a stop facing (1, 0, 0) gives atan2(1, 0) = 90
        // degrees, one facing (0, 0, -1) gives 180.
        rotation = eng::fromEuler(eng::Vec3(0.f, glm::degrees(std::atan2(f.x, f.z)), 0.f));
    }
    vehicle::place(object(), stop.position(), rotation);
}

// Switches the Camera component and leaves its object active. The search includes inactive
// children, so the camera is found in either state.
void CollisionScript::chaseCamera(bool on) {
    if (!RigCamera) return;
    if (auto* cam = RigCamera->getComponentInChildren<eng::Camera>(true)) cam->setEnabled(on);
}

// ---- triggers ----

void CollisionScript::onTriggerEnter(eng::Collider& other) {
    // A volume switched off earlier in the same step's deliveries is used up.
    if (!other.isActiveAndEnabled()) return;
    eng::SceneObject& volume = other.object();
    // This is a view of the volume's own tag, so nothing below may retag or destroy the volume
    // before the last test has run.
    const std::string_view tag = volume.tag;
    GameManager* g = gm();

    // Independent tests.
    if (tag == "interminal" && g) setActive(g->terminalSound, true);
    // A turn hint works once, as its volume goes off at the first touch. Its picture, sound and
    // indicator stay on for 3 s, until OffIndiSound clears them.
    if (tag == "trunright") {
        volume.setActive(false);
        if (g) {
            setActive(g->trunRightUI, true);
            setActive(g->trunRightSound, true);
        }
        // Indicator state 1 goes with the right-hand hint, 2 with the left-hand one, and
        // OffIndiSound sets 0 for off.
        vehicle::setIndicators(object(), 1);
        invoke(&CollisionScript::OffIndiSound, 3.f);
    }
    if (tag == "trunleft") {
        volume.setActive(false);
        if (g) {
            setActive(g->trunLeftSound, true);
            setActive(g->trunLeftUI, true);
        }
        vehicle::setIndicators(object(), 2);
        invoke(&CollisionScript::OffIndiSound, 3.f);
    }
    if (tag == "PassengerOn") PassengerOn();

    // One chain: only the first matching tag acts.
    if (tag == "ParkingPoint") {
        beginStop(volume, &CollisionScript::PickUPDelay, 1.f);
        if (g) g->SoundLow();
        stopEngine();
        // In modes that ask for it, the running level's final point is switched on as the pick-up
        // is reached. Both the list entry and the reference in it are tested through the pointer
        // and setActive.
        if (g && LevelMode::current().showsFinalPointAtPickUp()) {
            if (const ObjRef* final = eng::at(g->FinalPointsCity, handover::LevelIndex, "FinalPointsCity")) {
                setActive(*final, true);
            }
        }
    } else if (tag == "FinalPoint") {
        beginStop(volume, &CollisionScript::FinalPointDelay, 0.2f);
        stopEngine();
        // Brake as well as drag: no later step of the final stop lets the bus go.
        vehicle::setBrake(object(), 1.f);
        // The seated figures go before passengersWalkAway shows the walking ones, so the
        // passengers are not seen twice.
        setActive(SitPassengers, false);
    } else if (tag == "Point1") {
        beginStop(volume, &CollisionScript::Point1Delay, 0.2f);
    } else if (tag == "Parked") {
        // Child 0 gives way to child 1 as the sign that the bay is taken. The counts are tested
        // first, so a volume with fewer children still completes the level.
        if (volume.childCount() > 0) volume.child(0)->setActive(false);
        if (volume.childCount() > 1) volume.child(1)->setActive(true);
        hold();
        invoke(&CollisionScript::LevelComplete, 5.f);
    } else if (tag == "FlyON") {
        stopEngine();
        vehicle::setBrake(object(), 1.f);
        // Scaling to zero hides the buttons while their object stays active.
        if (g && g->Controllerbtns) g->Controllerbtns->transform.setLocalScale(eng::Vec3(0.f));
    } else if (tag == "traffic") {
        // The flag admits one penalty per reaction. A touch at 0 s counts, one at 1 s is ignored,
        // and after DisableEmoji has run at 2.5 s the next counts again.
        if (!isTrafficTouch) {
            if (g) g->TrafficSounds();
            angryReaction();
            isTrafficTouch = true;
            eng::log::info("enterDone");
        }
    } else if (tag == "water") {
        if (g) g->FailShow();
    } else if (tag == "CheckPoint") {
        // The reference is stored although the volume is switched off next, so a reader of
        // LastCheckPoint gets an inactive object whose place can still be read.
        if (g) g->LastCheckPoint = volume.ref();
        volume.setActive(false);
        if (g) play(g->CheckPointSound);
    } else if (tag == "FuelPoint" || tag == "WashPoint" || tag == "WorkshopPoint") {
        // The three service stops differ in the sequence they schedule; the last arm of the choice
        // is the workshop, being the one tag left.
        beginStop(volume,
                  tag == "FuelPoint"   ? &CollisionScript::FuelDelay
                  : tag == "WashPoint" ? &CollisionScript::WashingDelay
                                       : &CollisionScript::WorkshopDelay,
                  1.f);
        if (g) g->SoundLow();
        stopEngine();
    } else if (tag == "Stonefall") {
        volume.setActive(false);
        // The camera's lens (under the chase camera) carries the shake, which the follow cannot undo.
        if (RigCamera) {
            for (eng::TweenAnimation* t : RigCamera->getComponentsInChildren<eng::TweenAnimation>(true)) t->play();
        }
    } else if (tag == "speedboster") {
        volume.setActive(false);
        // The torque stays at this value until another pad changes it; no timer here puts the
        // earlier value back.
        vehicle::setMaxEngineTorque(object(), kBoostTorque);
    } else if (tag == "speedreduce") {
        volume.setActive(false);
        vehicle::setMaxEngineTorque(object(), kReducedTorque);
    }

    // Independent tests after the chain.
    if (tag == "rbobject") knock(volume, true);
    if (tag == "Hrbobject") knock(volume, false);
}

void CollisionScript::onTriggerExit(eng::Collider& other) {
    // The terminal's sound lasts as long as the bus is inside its volume. The other tags need
    // nothing on leaving.
    if (other.object().tag == "interminal") {
        if (GameManager* g = gm()) setActive(g->terminalSound, false);
    }
}

void CollisionScript::onCollisionEnter(const eng::Collision& c) {
    eng::SceneObject* other = c.gameObject.get();
    if (!other) return;
    GameManager* g = gm();
    // Without a GameManager there is nowhere to count or charge a hit, so contacts are ignored
    // altogether.
    if (!g) return;
    if (other->tag == "Barrier") {
        // Once the level has failed, scraping on along the barriers counts no more.
        if (g->hitcounter >= g->hitLimit) return;
        play(g->TrafficHit);
        g->hitcounter += 1;
        g->Updatehitcounter();
        // Equality makes the failure fire once. With a limit of 3 the third contact brings the
        // counter to 3 and fails the level; a fourth returns above, before the sound and the
        // count.
        if (g->hitcounter == g->hitLimit) g->LevelFail();
    } else if (other->tag == "Environment" && !isBuildingTouch) {
        // A bus leaning on a wall can make contact again and again; isBuildingTouch lets one hit
        // through until DisableEmoji clears it.
        g->Hit();
        angryReaction();
        isBuildingTouch = true;
        eng::log::info("building");
    }
}

// Common opening of the stops. `sequence` runs after the delay, during which the drag slows the
// bus before alignWithStop sets it exactly in place.
void CollisionScript::beginStop(eng::SceneObject& volume, void (CollisionScript::*sequence)(), float delaySeconds) {
    // The volume goes first, so that rolling through it again starts nothing.
    volume.setActive(false);
    hold();
    // Must be set before the sequence runs, because alignWithStop takes its position and rotation
    // from here.
    ParkingPoint = volume.ref();
    invoke(sequence, delaySeconds);
}

// Shows the emojis for 2.5 s along with the passengers' remarks. The touch flags are set by the
// callers, not here, but the DisableEmoji scheduled here is what clears them.
void CollisionScript::angryReaction() {
    setActive(AngryEmojis, true);
    invoke(&CollisionScript::DisableEmoji, 2.5f);
    if (GameManager* g = gm()) g->PassengerAngryTexts();
}

void CollisionScript::DisableEmoji() {
    setActive(AngryEmojis, false);
    // Both flags are cleared whichever contact caused the reaction, so traffic and buildings can
    // be penalised again from the same moment.
    isTrafficTouch = false;
    isBuildingTouch = false;
}

// A prop hit by the bus costs a hit in both cases. Pushed, it becomes a solid body and flies off
// ahead of the bus; otherwise it loses its collider and the water effect moves to its place.
void CollisionScript::knock(eng::SceneObject& prop, bool pushed) {
    prop.isStatic = false;
    if (GameManager* g = gm()) g->Hit();
    angryReaction();
    auto* box = prop.getComponent<eng::BoxCollider>();
    if (pushed) {
        auto* body = prop.getComponent<eng::Rigidbody>();
        // Props may come without a body; one is added here, as the force needs something to act
        // on.
        if (!body) body = prop.addComponent<eng::Rigidbody>();
        body->addForce(transform().forward() * 200.f);
        // As a trigger the box would let the prop pass through things; made solid, it collides and
        // no longer fires this bus's trigger events.
        if (box) box->setTrigger(false);
        return;
    }
    if (box) box->setEnabled(false);
    if (GameManager* g = gm(); g && g->hydrateParticle) {
        g->hydrateParticle->transform.setPosition(prop.transform.position());
        g->hydrateParticle->transform.setRotation(prop.transform.rotation());
    }
}

void CollisionScript::OffIndiSound() {
    if (GameManager* g = gm()) {
        // Both sides are cleared, so one delayed call serves the left and the right hint alike.
        setActive(g->trunLeftUI, false);
        setActive(g->trunRightUI, false);
        setActive(g->trunRightSound, false);
        setActive(g->trunLeftSound, false);
    }
    vehicle::setIndicators(object(), 0);
}

void CollisionScript::PassengerOn() {
    for (eng::SceneObject* p : passengers()) p->setActive(true);
}

void CollisionScript::DoorOpen() {
    if (BusDoor) BusDoor->play("DoorOpen");
}

void CollisionScript::LevelComplete() {
    if (GameManager* g = gm()) g->LevelComplete();
}

// ---- the pick-up and the intermediate stop ----

void CollisionScript::PickUPDelay() {
    // Boarding runs by the clock, not by the passengers' arrival. Counted from here: the loading
    // panel at 12 s, the interstitial at 12.5 s, the controls back at 14 s and the panel gone at
    // 14.5 s. Changing one delay means checking the others.
    GameManager* g = gm();
    if (g) setActive(g->RigCanvas, false);
    // Heading alone, so that a tilted pick-up volume does not tilt the bus; the other stops pass
    // false and take the full rotation.
    alignWithStop(true);
    setActive(BusCamera, true);
    chaseCamera(false);
    DoorOpen();
    invoke(&CollisionScript::DoorOpen, 1.f);
    if (g) play(g->BusDoorSound);
    for (eng::SceneObject* p : passengers()) {
        if (auto* walker = p->getComponent<PassengerBehavior>()) walker->StartMovement();
    }
    if (g) setActive(g->FadePanel, true);
    invoke(&CollisionScript::ShowADInBetween, 12.f);
    invoke(&CollisionScript::BackToControls, 14.f);
}

void CollisionScript::ShowADInBetween() {
    if (GameManager* g = gm()) setActive(g->LoadingPanel, true);
    invoke(&CollisionScript::Show, 0.5f);
}

void CollisionScript::Show() {
    if (AdmobAdManager* a = AdmobAdManager::instance.get()) a->ShowAdmobInterstitialAd();
    if (GameManager* g = gm()) {
        setActive(g->AdLoading, false);
        // The panel stays up behind the interstitial and goes 2 s later through HideLoading.
        setActive(g->LoadingPanel, true);
    }
    invoke(&CollisionScript::HideLoading, 2.f);
}

void CollisionScript::HideLoading() {
    if (GameManager* g = gm()) setActive(g->LoadingPanel, false);
}

void CollisionScript::BackToControls() {
    // Ends both the pick-up and the intermediate stop, so whatever is added here happens after
    // boarding and after alighting.
    GameManager* g = gm();
    chaseCamera(true);
    setActive(BusCamera, false);
    if (g) setActive(g->RigCanvas, true);
    release();
    if (BusDoor) BusDoor->play("DoorClose");
    // Without a manager or a Player the component's own object serves as the bus.
    eng::SceneObject* bus = g && g->Player ? g->Player.get() : &object();
    for (eng::SceneObject* p : passengers()) {
        // Hidden and parented to the bus, the passengers travel with it until passengersWalkAway
        // shows them at a later stop.
        p->setParent(bus);
        p->setActive(false);
    }
    if (g) {
        setActive(g->FadePanel, false);
        g->SoundHigh();
    }
    startEngine();
    setActive(SitPassengers, true);
    if (g) {
        g->PassengerTalkInBus();
        g->PassengerBoarding();
        play(g->HostessAnnouncemet);
    }
}

void CollisionScript::passengersWalkAway() {
    // Each walker is told to reverse while its figure may still be hidden, and the figure is shown
    // afterwards. A figure without a PassengerBehavior is shown all the same.
    for (eng::SceneObject* p : passengers()) {
        if (auto* walker = p->getComponent<PassengerBehavior>()) walker->StartReverse();
        p->setActive(true);
    }
}

void CollisionScript::Point1Delay() {
    if (GameManager* g = gm()) setActive(g->RigCanvas, false);
    alignWithStop(false);
    setActive(BusCamera, true);
    chaseCamera(false);
    DoorOpen();
    passengersWalkAway();
    // BackToControls frees the bus after 13 s, whether or not the passengers have finished
    // walking.
    invoke(&CollisionScript::BackToControls, 13.f);
}

// ---- the final stop ----

void CollisionScript::FinalPointDelay() {
    // Plays like the intermediate stop but on FinalCamera and without a way back to the controls:
    // 10 s later the level is complete.
    GameManager* g = gm();
    if (g && g->Controllerbtns) g->Controllerbtns->transform.setLocalScale(eng::Vec3(0.f));
    if (g) play(g->DestinationArrived);
    alignWithStop(false);
    setActive(FinalCamera, true);
    chaseCamera(false);
    DoorOpen();
    passengersWalkAway();
    invoke(&CollisionScript::LevelComplete, 10.f);
}

// ---- fuel, wash and workshop ----

void CollisionScript::serviceStop(void (CollisionScript::*after)()) {
    // Shared body of the three service stops; `after` is the call that returns the controls. From
    // touching the volume that takes 1 s + 9.7 s = 10.7 s.
    if (GameManager* g = gm()) setActive(g->RigCanvas, false);
    alignWithStop(false);
    chaseCamera(false);
    invoke(after, 9.7f);
}

void CollisionScript::FuelDelay() { serviceStop(&CollisionScript::AfterFuel); }
void CollisionScript::WashingDelay() { serviceStop(&CollisionScript::AfterWash); }
void CollisionScript::WorkshopDelay() { serviceStop(&CollisionScript::AfterWork); }

// Mirror of serviceStop and of what its trigger did: camera, canvas, drag, sound and engine all
// come back. A new step in one needs its counterpart in the other.
void CollisionScript::afterService() {
    chaseCamera(true);
    GameManager* g = gm();
    if (g) setActive(g->RigCanvas, true);
    release();
    if (g) g->SoundHigh();
    startEngine();
}

void CollisionScript::AfterFuel() {
    afterService();
    vehicle::setFuelTank(object(), 1.f);
}

void CollisionScript::AfterWash() { afterService(); }
void CollisionScript::AfterWork() { afterService(); }

// ---- cutscene hand-over ----

void CollisionScript::ConTrollerOfAfterCs() {
    // Nothing is scheduled here, so the bus stays held until something calls ConTrollerOnAfterCs.
    hold();
    GameManager* g = gm();
    if (g) {
        g->SoundLow();
        setActive(g->RigCanvas, false);
    }
    chaseCamera(false);
}

void CollisionScript::ConTrollerOnAfterCs() {
    chaseCamera(true);
    // The cutscene may have ended on the bus camera; it goes off here so that the chase camera has
    // the view.
    setActive(BusCamera, false);
    GameManager* g = gm();
    if (g) setActive(g->RigCanvas, true);
    release();
    if (g) g->SoundHigh();
    startEngine();
    if (g) g->PassengerTalkInBus();
}
