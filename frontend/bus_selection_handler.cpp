/*
 * Runs the garage screen, where the player browses buses, sees their figures and gets new ones
 * with cash or rewarded ads. CheckTruck holds the current bus and indexes the parallel scene
 * lists, so a browsing step changes it first and then refreshes models, lights, doors, camera
 * target, buttons and bars from it. Ownership, cash and ad counts live in the saved preferences,
 * which owned() and the labels read afresh on each call. Both ways of paying end in BuyCar: an ad
 * reward sets the video flag just before calling it, and BuyCar clears the flag once the bus is
 * bought.
 */
#include "frontend/bus_selection_handler.h"

#include "frontend/menu_manager_handler.h"
#include "platform/ui/animator.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/ui/tween.h"
#include "services/admob_ad_manager.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

#include <string>

using eng::setActive;
using eng::setText;

namespace {

constexpr int kIndicatorsAll = 3;
constexpr float kCameraMoveSeconds = 1.f;
constexpr float kUnlockAllCoverSeconds = 5.f;
// Target of the single counter shared by all buses, separate from the per-bus ad counts.
constexpr int kUnlockAllNeeded = 5;
constexpr int kFirstTwoAdBus = 8;  // buses from here on need two ads
constexpr int kDeveloperCash = 10000;
// Upper limit on the burst's child particle systems that are recoloured; a burst with fewer
// children is handled too.
constexpr int kBurstChildren = 4;

// Child indices of a selector button.
constexpr int kHighlight = 0;
constexpr int kOwnedMark = 2;
constexpr int kLockMark = 3;

// An empty button reference or a missing child is skipped, so a button without one of the marks
// can still be passed in.
void setChildActive(const eng::ObjRef& o, int index, bool on) {
    if (!o) return;
    if (eng::SceneObject* c = o->child(index)) c->setActive(on);
}

// Bus 7 needs one ad, bus 8 needs two.
int adsNeeded(int n) { return n < kFirstTwoAdBus ? 1 : 2; }

std::string cashText() { return std::to_string(eng::prefs().getInt(keys::kCash)); }

}  // namespace

// Bus 0 counts as owned with no saved key. Any other bus needs its own key at 1, or the all-buses
// flag at 1, which covers every index at once.
bool BusSelectionHandler::owned(int n) const {
    return n == 0 || eng::prefs().getInt(keys::key(keys::kOwnedBus, n)) == 1 ||
           eng::prefs().getInt(keys::kAllTrucks) == 1;
}

// The price list has no entry for bus 0, so it is shifted by one: bus 3 reads element 2. A bus
// without an entry is priced 0.
int BusSelectionHandler::price(int n) const {
    const int* p = eng::at(CarPrice, n - 1, "CarPrice");
    return p ? *p : 0;
}

// The value lists are indexed by the bus number itself, without the shift that price() uses. A
// missing image or value leaves that bar at its previous fill.
void BusSelectionHandler::fillBars(int n) {
    const auto bar = [n](const eng::Ref<eng::Image>& image, const std::vector<float>& values, const char* name) {
        if (!image) return;
        if (const float* v = eng::at(values, n, name)) image->setFillAmount(*v);
    };
    bar(speed, speedvalue, "speedvalue");
    bar(accel, accelvalue, "accelvalue");
    bar(handling, handlingvalue, "handlingvalue");
    bar(comfort, comfortvalue, "comfortvalue");
}

// Switches off both light lists for all buses. Doors are not touched, so the browsing methods
// close the door of the bus they leave themselves.
void BusSelectionHandler::lightsOff() {
    for (const auto& l : busPointLights) setActive(l, false);
    for (const auto& l : BusIndicateLight) setActive(l, false);
}

// The door entry may be missing, empty or without an animator; in each case the call does nothing.
void BusSelectionHandler::playDoor(int n, const char* state) {
    const eng::ObjRef* door = eng::at(busDoor, n, "busDoor");
    if (!door || !*door) return;
    if (auto* a = (*door)->getComponent<eng::Animator>()) a->play(state);
}

// Everything is hidden before the one model is shown, so the previous bus need not be known. An
// index with no entry leaves the showroom empty.
void BusSelectionHandler::showOnlyTruck(int n) {
    for (const auto& t : Trucks) setActive(t, false);
    if (const eng::ObjRef* t = eng::at(Trucks, n, "Trucks")) setActive(*t, true);
}

// Only switches things on. When the bus changes, lightsOff must run first, or the lights of the
// bus left behind would stay lit beside the new ones.
void BusSelectionHandler::lightUp(int n) {
    if (const eng::ObjRef* l = eng::at(busPointLights, n, "busPointLights")) setActive(*l, true);
    playDoor(n, "DoorOpen");
    if (const eng::ObjRef* t = eng::at(Trucks, n, "Trucks"); t && *t) {
        if (auto* car = (*t)->getComponent<eng::CarController>()) car->SetIndicator(kIndicatorsAll);
    }
    if (const eng::ObjRef* l = eng::at(BusIndicateLight, n, "BusIndicateLight")) setActive(*l, true);
}

// Moves the object the camera follows, not the camera itself. Only the position is animated here;
// SetP uses its own list of points and also turns the target.
void BusSelectionHandler::moveCameraTarget(int n) {
    if (!vehicleCam || !vehicleCam->target) return;
    const eng::ObjRef* point = eng::at(camPositions, n, "camPositions");
    if (!point || !*point) return;
    eng::tween::move(*vehicleCam->target, (*point)->transform.position(), kCameraMoveSeconds);
}

// Shows watched against needed: bus 9 after one ad reads "1/2". RewardUnlockingCars writes its own
// total into the same label.
void BusSelectionHandler::showAdCounter(int n) {
    const int count = eng::prefs().getInt(keys::key(keys::kUnlockBus, n));
    setText(VideoAdCounter, std::to_string(count) + "/" + std::to_string(adsNeeded(n)));
}

void BusSelectionHandler::click() {
    if (ButtonClick) ButtonClick->play();
}

// Sets the buy, lock, select and ad-unlock controls together, so they agree on whether the bus is
// owned. The bars are filled in both cases.
void BusSelectionHandler::showBus(int n) {
    if (owned(n)) {
        setActive(BuyBtn, false);
        setActive(LockImage, false);
        setActive(SelectBtn, true);
        setActive(unlockcarbtn, false);
        // An owned bus has no price to show (the line would still name the last bus offered).
        setText(TruckPriceTxt, "");
    } else {
        setActive(BuyBtn, true);
        setActive(LockImage, true);
        setActive(SelectBtn, false);
        setText(TruckPriceTxt, std::to_string(price(n)));
        setActive(unlockcarbtn, true);
    }
    fillBars(n);
}

void BusSelectionHandler::onEnable() { lightUp(CheckTruck); }

// The controls start in the owned state without asking owned(), which fits bus 0; showBus decides
// them from the next change of bus on.
void BusSelectionHandler::start() {
    setActive(BuyBtn, false);
    setActive(LockImage, false);
    setActive(SelectBtn, true);
    if (const eng::ObjRef* t = eng::at(Trucks, CheckTruck, "Trucks")) setActive(*t, true);
    setActive(unlockcarbtn, false);
    setText(TruckPriceTxt, "");
    fillBars(CheckTruck);
    setActive(previousButton, CheckTruck != 0);
}

void BusSelectionHandler::update() {
    // The arrows browse buses 0 to 3; the selector buttons reach the others.
    setActive(nextButton, CheckTruck != 3);
    // Recomputed on each update, so the arrows follow CheckTruck whichever method changed it.
    setActive(previousButton, CheckTruck != 0);
    developerKeysCheck();
    // The label is read back from the saved cash, so a change made elsewhere appears without a
    // notification.
    setText(Totalcash, cashText());
}

void BusSelectionHandler::developerKeysCheck() {
    // With the switch off, neither key below has any effect.
    if (!developerKeys) return;
    if (eng::input::keyPressed("N")) {
        eng::log::warning("garage: developer key N: every saved key is deleted");
        eng::prefs().deleteAll();
        // Reloading the active scene lets its components start again from the emptied preferences.
        eng::engine().loadScene(eng::engine().activeSceneBuildIndex());
    }
    if (eng::input::keyPressed("P")) {
        eng::prefs().addInt(keys::kCash, kDeveloperCash);
    }
}

// After the increment n is the new bus and n - 1 the one left: going from 1 to 2 closes door 1 and
// opens door 2. The index is not clamped here; update() hides the arrow while CheckTruck is 3.
void BusSelectionHandler::Next() {
    const int n = ++CheckTruck;
    // The showroom shows the bus browsed to, alone, as SelectTruck does.
    showOnlyTruck(n);
    // Must come before lightUp, which would otherwise have its lights switched off again.
    lightsOff();
    playDoor(n - 1, "DoorClose");
    lightUp(n);
    moveCameraTarget(n);
    showBus(n);
    click();
    showAdCounter(n);
}

// Mirror of Next: here the bus left behind is n + 1, so going from 3 to 2 closes door 3.
void BusSelectionHandler::Previous() {
    const int n = --CheckTruck;
    showOnlyTruck(n);
    lightsOff();
    playDoor(n + 1, "DoorClose");
    lightUp(n);
    moveCameraTarget(n);
    // Hides the arrow within this call instead of waiting for update(), since one more step would
    // make CheckTruck -1.
    if (n == 0) setActive(previousButton, false);
    showBus(n);
    showAdCounter(n);
    click();
}

// Jumps straight to a bus from its selector button. Unlike the arrows, it leaves the lights,
// doors, camera target and ad counter as they are.
void BusSelectionHandler::SelectTruck(int a) {
    CheckTruck = a;
    showOnlyTruck(a);

    if (SpawnParicle) {
        // The colour is set before play() so that the new burst starts with it. If the bus has no
        // colour entry, the burst plays with the colours it already has.
        if (const eng::Color* c = eng::at(particlcolors, a, "particlcolors")) {
            eng::SceneObject& burst = SpawnParicle->object();
            for (int i = 0; i < kBurstChildren && i < burst.childCount(); ++i) {
                if (auto* ps = burst.child(i)->getComponent<eng::ParticleSystem>()) ps->startColor = *c;
            }
        }
        SpawnParicle->play();
    }

    if (const eng::ObjRef* b = eng::at(Buttons, a, "Buttons")) {
        // Bus 0 gets its owned mark switched on here. Another owned bus only loses its lock, and
        // its owned mark is left unchanged; a bus not owned shows the lock alone.
        if (a == 0) {
            setChildActive(*b, kLockMark, false);
            setChildActive(*b, kOwnedMark, true);
        } else if (owned(a)) {
            setChildActive(*b, kLockMark, false);
        } else {
            setChildActive(*b, kLockMark, true);
            setChildActive(*b, kOwnedMark, false);
        }
    }
    // Clearing the highlight on all buttons first means the last selected one need not be
    // remembered.
    for (const auto& b : Buttons) setChildActive(b, kHighlight, false);
    if (const eng::ObjRef* b = eng::at(Buttons, a, "Buttons")) setChildActive(*b, kHighlight, true);

    showBus(a);
}

// Buys the current bus with cash, or without charge when video is set. With 5000 cash and a price
// of 3000, a cash purchase leaves 2000, while an ad purchase leaves 5000.
void BusSelectionHandler::BuyCar() {
    const int n = CheckTruck;
    // Bus 0 is owned from the start and has no price; nothing here may write its key.
    if (n < 1) {
        click();
        return;
    }
    const int p = price(n);
    if (eng::prefs().getInt(keys::kCash) >= p || video) {
        eng::prefs().setInt(keys::key(keys::kOwnedBus, n), 1);
        setActive(BuyBtn, false);
        setActive(LockImage, false);
        setActive(SelectBtn, true);
        // The video flag must still hold its value here, so it is cleared only at the end of the
        // branch.
        if (!video) eng::prefs().setInt(keys::kCash, eng::prefs().getInt(keys::kCash) - p);
        setText(Totalcash, cashText());
        setActive(truckPurchased, true);
        setActive(unlockcarbtn, false);
        // Bought: its selector button and the price line stop offering it.
        if (const eng::ObjRef* b = eng::at(Buttons, n, "Buttons")) setChildActive(*b, kLockMark, false);
        setText(TruckPriceTxt, "");
        // Both counters go up by one per bought bus, whether paid with cash or ads.
        eng::prefs().addInt(keys::kCarCounter, 1);
        eng::prefs().addInt(keys::kMarrier, 1);
        // Without this reset, the next purchase would also skip the price.
        video = false;
    } else {
        // Too little cash only opens this notice; ownership, cash and counters stay unchanged.
        setActive(Insufficientcash, true);
    }
    click();
}

// Each callback holds a reference to this component and tests it first, so a result arriving after
// the component is gone does nothing. Without an ad manager no ad is requested.
void BusSelectionHandler::EarnedReward() {
    if (auto* ads = AdmobAdManager::instance.get()) {
        ads->ShowRewardedVideoAd([self = eng::Ref<BusSelectionHandler>(this)] { if (self) self->RewardGiven(); },
                                 [self = eng::Ref<BusSelectionHandler>(this)] { if (self) self->ADFail(); }, this);
    }
}

// The ad is credited to the bus that CheckTruck names when the reward arrives. For bus 8 the first
// reward makes the count 1 and only updates the label; the second makes it 2, sets video and
// completes the purchase through BuyCar.
void BusSelectionHandler::RewardGiven() {
    const int n = CheckTruck;
    const std::string key = keys::key(keys::kUnlockBus, n);
    const int count = eng::prefs().addInt(key, 1);
    showAdCounter(n);
    // Equality on purpose: a count that went past its target unlocks nothing.
    if (count == adsNeeded(n)) {
        video = true;
        BuyCar();
    }
}

// Covers the screen with the loading panel for five seconds. The delayed call only takes the cover
// away; the ad itself is requested by WatchUnlockAllAd.
void BusSelectionHandler::UnlockAllCars() {
    setActive(LoadingPanel, true);
    invoke(&BusSelectionHandler::ShowRewardedAd, kUnlockAllCoverSeconds);
}

void BusSelectionHandler::WatchUnlockAllAd() {
    if (auto* ads = AdmobAdManager::instance.get()) {
        ads->ShowRewardedVideoAd([self = eng::Ref<BusSelectionHandler>(this)] { if (self) self->RewardUnlockingCars(); },
                                 [self = eng::Ref<BusSelectionHandler>(this)] { if (self) self->ADFail(); }, this);
    }
}

// The fifth reward sets one flag that makes owned() true for every bus; the per-bus keys are not
// written. Earlier rewards only raise the count and the label.
void BusSelectionHandler::RewardUnlockingCars() {
    const int count = eng::prefs().addInt(keys::kUnlockAllCars, 1);
    setText(VideoAdCounter, std::to_string(count) + "/" + std::to_string(kUnlockAllNeeded));
    if (count == kUnlockAllNeeded) {
        eng::prefs().setInt(keys::kAllTrucks, 1);
        setActive(UnlockAllCarsBtn, false);
        setActive(BuyBtn, false);
        setActive(unlockcarbtn, false);
    }
}

void BusSelectionHandler::ShowReward() { setActive(LoadingPanel, false); }
void BusSelectionHandler::ShowRewardedAd() { setActive(LoadingPanel, false); }

// Nothing is saved here; the chosen bus stays in CheckTruck.
void BusSelectionHandler::TruckSelected() {
    setActive(BusSelectionHandlerPanel, false);
    setActive(modepanel, true);
    click();
}

// Leaving the selection this way drops the browsed bus and returns to bus 0, so the showroom model
// is reset to match.
void BusSelectionHandler::BackfromSelection() {
    CheckTruck = 0;
    setActive(MainPanel, true);
    setActive(BusSelectionHandlerPanel, false);
    for (const auto& t : Trucks) setActive(t, false);
    // The check is needed because front() on an empty vector is undefined.
    if (!Trucks.empty()) setActive(Trucks.front(), true);
}

void BusSelectionHandler::backToMain() { lightsOff(); }

// Moves the camera target to the current bus's point and turns it only after arriving, so the
// whole motion takes two seconds.
void BusSelectionHandler::SetP() {
    if (!vehicleCam || !vehicleCam->target) return;
    const eng::ObjRef* point = eng::at(camPSet, CheckTruck, "camPSet");
    if (!point || !*point) return;
    eng::SceneObject& target = *vehicleCam->target;
    // Then the target takes the point's turn, so the orbit camera looks along it.
    const eng::Vec3 turn = (*point)->transform.eulerAngles();
    // The callback runs a second later, so it keeps a reference it can test, and a copy of the
    // angles instead of a pointer into the list.
    eng::ObjRef t = target.ref();
    eng::tween::move(target, (*point)->transform.position(), kCameraMoveSeconds).onComplete([t, turn] {
        if (t) eng::tween::rotate(*t, turn, kCameraMoveSeconds);
    });
}

// Passes the failure on to the menu. No ad is counted, so earlier progress towards a bus is kept.
void BusSelectionHandler::ADFail() {
    if (auto* menu = MenuManagerHandler::instance.get()) menu->ADFail();
}

// Registers the fields and operations under string names that are separate from the C++
// identifiers. CheckTruck goes through a getter and setter rather than a member pointer.
void BusSelectionHandler::bind(eng::ClassBuilder<BusSelectionHandler>& b) {
    b.field("Trucks", &BusSelectionHandler::Trucks)
        .field("Buttons", &BusSelectionHandler::Buttons)
        .field("camPositions", &BusSelectionHandler::camPositions)
        .field("camPSet", &BusSelectionHandler::camPSet)
        .field("busPointLights", &BusSelectionHandler::busPointLights)
        .field("busDoor", &BusSelectionHandler::busDoor)
        .field("BusIndicateLight", &BusSelectionHandler::BusIndicateLight)
        .field("CarPrice", &BusSelectionHandler::CarPrice)
        .field("speedvalue", &BusSelectionHandler::speedvalue)
        .field("accelvalue", &BusSelectionHandler::accelvalue)
        .field("handlingvalue", &BusSelectionHandler::handlingvalue)
        .field("comfortvalue", &BusSelectionHandler::comfortvalue)
        .field("speed", &BusSelectionHandler::speed)
        .field("accel", &BusSelectionHandler::accel)
        .field("handling", &BusSelectionHandler::handling)
        .field("comfort", &BusSelectionHandler::comfort)
        .field("particlcolors", &BusSelectionHandler::particlcolors)
        .field("SpawnParicle", &BusSelectionHandler::SpawnParicle)
        .field("BuyBtn", &BusSelectionHandler::BuyBtn)
        .field("LockImage", &BusSelectionHandler::LockImage)
        .field("SelectBtn", &BusSelectionHandler::SelectBtn)
        .field("unlockcarbtn", &BusSelectionHandler::unlockcarbtn)
        .field("UnlockAllCarsBtn", &BusSelectionHandler::UnlockAllCarsBtn)
        .field("VideoAdCounter", &BusSelectionHandler::VideoAdCounter)
        .field("TruckPriceTxt", &BusSelectionHandler::TruckPriceTxt)
        .field("Totalcash", &BusSelectionHandler::Totalcash)
        .field("truckPurchased", &BusSelectionHandler::truckPurchased)
        .field("Insufficientcash", &BusSelectionHandler::Insufficientcash)
        .field("nextButton", &BusSelectionHandler::nextButton)
        .field("previousButton", &BusSelectionHandler::previousButton)
        .field("BusSelectionHandlerPanel", &BusSelectionHandler::BusSelectionHandlerPanel)
        .field("MainPanel", &BusSelectionHandler::MainPanel)
        .field("modepanel", &BusSelectionHandler::modepanel)
        .field("LoadingPanel", &BusSelectionHandler::LoadingPanel)
        .field("ButtonClick", &BusSelectionHandler::ButtonClick)
        .field("vehicleCam", &BusSelectionHandler::vehicleCam)
        .field("video", &BusSelectionHandler::video)
        .property("CheckTruck", &BusSelectionHandler::checkTruck, &BusSelectionHandler::setCheckTruck)
        .op("Next", &BusSelectionHandler::Next)
        .op("Previous", &BusSelectionHandler::Previous)
        .op("SelectTruck", &BusSelectionHandler::SelectTruck)
        .op("BuyCar", &BusSelectionHandler::BuyCar)
        .op("EarnedReward", &BusSelectionHandler::EarnedReward)
        .op("RewardGiven", &BusSelectionHandler::RewardGiven)
        .op("UnlockAllCars", &BusSelectionHandler::UnlockAllCars)
        .op("WatchUnlockAllAd", &BusSelectionHandler::WatchUnlockAllAd)
        .op("RewardUnlockingCars", &BusSelectionHandler::RewardUnlockingCars)
        .op("ShowReward", &BusSelectionHandler::ShowReward)
        .op("ShowRewardedAd", &BusSelectionHandler::ShowRewardedAd)
        .op("TruckSelected", &BusSelectionHandler::TruckSelected)
        .op("BackfromSelection", &BusSelectionHandler::BackfromSelection)
        .op("backToMain", &BusSelectionHandler::backToMain)
        .op("SetP", &BusSelectionHandler::SetP)
        .op("ADFail", &BusSelectionHandler::ADFail);
}

ENG_REGISTER(BusSelectionHandler)
