// The cabin of the bus on GameManager: control schemes, pictures, the seat belt,
// the four toggles, horns and the ad-unlocked horns, the weather change, the
// radio, the dashboard view and the fuel model with its refill panel.
#include "mission/collision_script.h"
#include "mission/game_manager.h"
#include "mission/scene_helpers.h"
#include "mission/vehicle_calls.h"
#include "mission/weather_system.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/ui/animator.h"
#include "services/admob_ad_manager.h"
#include "state/handover.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

#include <algorithm>
#include <cmath>
#include <string>

using eng::setActive;

using eng::ObjRef;

namespace {

// Both a null reference and a child index that yields nothing are skipped, so a scene may leave
// these icons out without harm.
void setChildActive(const ObjRef& o, int index, bool on) {
    if (!o) return;
    if (eng::SceneObject* c = o->child(index)) c->setActive(on);
}

// The ad manager can be absent, so callers test the pointer before use.
AdmobAdManager* ads() { return AdmobAdManager::instance.get(); }

// A toggle's two icons: the "off" icon shows while the state is on (the button offers to switch it off).
void showToggle(bool nowOn, const ObjRef& shownWhenOn, const ObjRef& shownWhenOff) {
    // The two calls take opposite values, so one icon of the pair shows after each toggle. With
    // the air conditioning just switched on, AcOnOf passes acOf first and acOf is the one that
    // appears.
    setActive(shownWhenOn, nowOn);
    setActive(shownWhenOff, !nowOn);
}

}  // namespace

// Each string matches its member letter for letter, odd spellings included. Anything that looks a
// member up by name depends on the string, so renaming a member in C++ means keeping its string or
// changing both sides.
void GameManager::bindCabin(eng::ClassBuilder<GameManager>& b) {
    b.field("rigDemo", &GameManager::rigDemo)
        .field("LeftRight", &GameManager::LeftRight)
        .field("Tilt", &GameManager::Tilt)
        .field("Steering", &GameManager::Steering)
        .field("ControlBtn", &GameManager::ControlBtn)
        .field("steeringimg", &GameManager::steeringimg)
        .field("dashboargSteering", &GameManager::dashboargSteering)
        .field("dashBoardSteeringlist", &GameManager::dashBoardSteeringlist)
        .field("dashBoardMainScreen", &GameManager::dashBoardMainScreen)
        .field("dashBoardMainScreenlist", &GameManager::dashBoardMainScreenlist)
        .field("mapShowOnDashBoardScreen", &GameManager::mapShowOnDashBoardScreen)
        .field("Dashboard", &GameManager::Dashboard)
        .field("Drivers", &GameManager::Drivers)
        .field("BusBody", &GameManager::BusBody)
        .field("SeatBeltImage", &GameManager::SeatBeltImage)
        .field("SeatBeltButton", &GameManager::SeatBeltButton)
        .field("acOn", &GameManager::acOn)
        .field("acOf", &GameManager::acOf)
        .field("seatBeltWear", &GameManager::seatBeltWear)
        .field("seatBeltNotWear", &GameManager::seatBeltNotWear)
        .field("headLightOn", &GameManager::headLightOn)
        .field("headLightOf", &GameManager::headLightOf)
        .field("doorOn", &GameManager::doorOn)
        .field("doorOf", &GameManager::doorOf)
        .field("acisOn", &GameManager::acisOn)
        .field("seatBeltisOn", &GameManager::seatBeltisOn)
        .field("headLightisOn", &GameManager::headLightisOn)
        .field("doorisOn", &GameManager::doorisOn)
        .field("Horns", &GameManager::Horns)
        .field("hornButtons", &GameManager::hornButtons)
        .field("hornAdl2", &GameManager::hornAdl2)
        .field("hornOgl2", &GameManager::hornOgl2)
        .field("hornAdl3", &GameManager::hornAdl3)
        .field("hornOgl3", &GameManager::hornOgl3)
        .field("HornButton", &GameManager::HornButton)
        .field("WeatherButton", &GameManager::WeatherButton)
        .field("offRadioAllSound", &GameManager::offRadioAllSound)
        .field("RadioSound", &GameManager::RadioSound)
        .field("FuelIcon", &GameManager::FuelIcon)
        .field("Fuelbtn", &GameManager::Fuelbtn)
        .field("FuelPanel", &GameManager::FuelPanel)
        .field("Fuelbar", &GameManager::Fuelbar)
        .field("Fueltxt", &GameManager::Fueltxt)
        .field("fuelbuy", &GameManager::fuelbuy)
        .op("ControlSettings", &GameManager::ControlSettings)
        .op("ChooseControlScheme", &GameManager::ChooseControlScheme)
        .op("Controls", &GameManager::Controls)
        .op("SeatBelt", &GameManager::SeatBelt)
        .op("SeatBeltImgDisable", &GameManager::SeatBeltImgDisable)
        .op("SeatBeltDone", &GameManager::SeatBeltDone)
        .op("AcOnOf", &GameManager::AcOnOf)
        .op("DoorOnOf", &GameManager::DoorOnOf)
        .op("HeadLightOnOf", &GameManager::HeadLightOnOf)
        .op("HornPlay", &GameManager::HornPlay)
        .op("HornStop", &GameManager::HornStop)
        .op("HornDisable", &GameManager::HornDisable)
        .op("HornEnable", &GameManager::HornEnable)
        .op("Horn2Clicked", &GameManager::Horn2Clicked)
        .op("Horn3Clicked", &GameManager::Horn3Clicked)
        .op("HornAdsCheck", &GameManager::HornAdsCheck)
        .op("HornChangeGamePlay", &GameManager::HornChangeGamePlay)
        .op("GetHornRewardTimeUp", &GameManager::GetHornRewardTimeUp)
        .op("SetHorn", &GameManager::SetHorn)
        .op("OnSunnyButtonClicked", &GameManager::OnSunnyButtonClicked)
        .op("OnSnowButtonClicked", &GameManager::OnSnowButtonClicked)
        .op("OnRainButtonClicked", &GameManager::OnRainButtonClicked)
        .op("OnSunSetButtonClicked", &GameManager::OnSunSetButtonClicked)
        .op("WeatherAdsCheck", &GameManager::WeatherAdsCheck)
        .op("WeatherChangeGamePlay", &GameManager::WeatherChangeGamePlay)
        .op("GetRewardTimeUp", &GameManager::GetRewardTimeUp)
        .op("SetWeather", &GameManager::SetWeather)
        .op("RadioOn", &GameManager::RadioOn)
        .op("RadioOff", &GameManager::RadioOff)
        .op("RadioPlay", &GameManager::RadioPlay)
        .op("DashbordON", &GameManager::DashbordON)
        .op("DashbordOFF", &GameManager::DashbordOFF)
        .op("FuelbtnClick", &GameManager::FuelbtnClick)
        .op("PurchaseFuel", &GameManager::PurchaseFuel)
        .op("RewardFuel", &GameManager::RewardFuel)
        .op("FuelClose", &GameManager::FuelClose)
        .op("FuelRewardAD", &GameManager::FuelRewardAD);
}

// ---- set-up at scene start ----

void GameManager::setUpCabin() {
    const int stored = eng::prefs().getInt(keys::kMobileController);
    // The store numbers the schemes 0 buttons, 1 steering wheel, other tilt; the package 0, 2, 1.
    const int scheme = stored == 0 ? 0 : stored == 1 ? 2 : 1;
    // The two branches take different numberings: SetScheme gets the translated package number,
    // while vehicle::setMobileController gets the stored one. A stored 1 becomes SetScheme(2) or
    // setMobileController(1).
    if (rigDemo) {
        rigDemo->SetScheme(scheme);
    } else {
        vehicle::setMobileController(stored);
    }
    showSchemeMarks(stored);

    // A scene without the pictures skips them; one that has them holds an entry for every saved design.
    auto& p = eng::prefs();
    if (!dashBoardSteeringlist.empty()) {
        // One saved design number dresses both steering pictures, and either image may be missing
        // without affecting the other.
        if (const auto* pic = eng::at(dashBoardSteeringlist, p.getInt(keys::kSteering), "dashBoardSteeringlist")) {
            if (steeringimg) steeringimg->sprite = *pic;
            if (dashboargSteering) dashboargSteering->sprite = *pic;
        }
    }
    // The same number picks the dashboard screen's picture and the map shown on it, so the two
    // lists have to keep the same order.
    const int dash = p.getInt(keys::kDashBoard);
    if (!dashBoardMainScreenlist.empty()) {
        if (const auto* pic = eng::at(dashBoardMainScreenlist, dash, "dashBoardMainScreenlist")) {
            if (dashBoardMainScreen) dashBoardMainScreen->sprite = *pic;
        }
    }
    if (!mapShowOnDashBoardScreen.empty()) {
        if (const ObjRef* map = eng::at(mapShowOnDashBoardScreen, dash, "mapShowOnDashBoardScreen")) {
            // Only the chosen map is switched on. The others are not switched off here, so they
            // have to be inactive in the scene already.
            setActive(*map, true);
        }
    }

    // The starting station rotates with the level: indices 0, 3, 6 and 9 get Audio1, 1, 4 and 7
    // get Audio2. The default takes 2, 5 and 8, and also an index outside 0 to 9.
    switch (handover::LevelIndex) {
        case 0: case 3: case 6: case 9: setActive(Audio1, true); break;
        case 1: case 4: case 7: setActive(Audio2, true); break;
        default: setActive(Audio3, true); break;
    }
}

void GameManager::showSchemeMarks(int stored) {
    // Works on the addresses of the three members, not on the objects they refer to, so the
    // comparison in the loop still picks one button when some references are null. A number other
    // than 0 or 1 counts as tilt.
    const ObjRef* selected = stored == 0 ? &LeftRight : stored == 1 ? &Steering : &Tilt;
    for (const ObjRef* b : {&LeftRight, &Tilt, &Steering}) setChildActive(*b, 0, b == selected);
}

// Reads the store again because Controls changes the scheme without moving the marks; running this
// brings them back in step.
void GameManager::ControlSettings() { showSchemeMarks(eng::prefs().getInt(keys::kMobileController)); }

// Takes the stored numbering, not the package's. The vehicle, the preference, the toggle's faces
// and the marks are all changed together here, so that they agree.
void GameManager::ChooseControlScheme(int stored) {
    vehicle::setMobileController(stored);
    eng::prefs().setInt(keys::kMobileController, stored);
    // The in-level toggle's faces follow: its first face is the buttons', its second the wheel's.
    setChildActive(ControlBtn, 1, stored == 0);
    // Tilt has no face of its own and shares the wheel's: a stored 2 shows child 2, just as a
    // stored 1 does.
    setChildActive(ControlBtn, 2, stored != 0);
    showSchemeMarks(stored);
}

// Flips between buttons and steering wheel. Tilt counts as "not buttons", so a press while tilt is
// active goes to buttons, and the next press goes to the wheel; tilt cannot be reached from here.
void GameManager::Controls() {
    auto& p = eng::prefs();
    if (p.getInt(keys::kMobileController) != 0) {
        eng::VehiclePackage::setMobileController(0);
        p.setInt(keys::kMobileController, 0);
        setChildActive(ControlBtn, 1, true);
        setChildActive(ControlBtn, 2, false);
    } else {
        // This call takes the package's own numbers, so the wheel is 2 here and 1 in the
        // preference on the next line. Storing the 2 would select tilt at the next scene start.
        eng::VehiclePackage::setMobileController(2);
        p.setInt(keys::kMobileController, 1);
        setChildActive(ControlBtn, 1, false);
        setChildActive(ControlBtn, 2, true);
    }
}

// ---- seat belt and toggles ----

void GameManager::SeatBelt() {
    setActive(SeatBeltImage, true);
    auto& p = eng::prefs();
    // The bonus goes straight into the saved cash. The worn state, seatBeltisOn, is not touched
    // here; SeatBeltDone flips it separately.
    p.addInt(keys::kCash, kSeatBeltBonus);
    setActive(SeatBeltButton, false);
    invoke(&GameManager::SeatBeltImgDisable, 3.f);
}

void GameManager::SeatBeltImgDisable() { setActive(SeatBeltImage, false); }

void GameManager::AcOnOf() {
    acisOn = !acisOn;
    showToggle(acisOn, acOf, acOn);
}

void GameManager::SeatBeltDone() {
    seatBeltisOn = !seatBeltisOn;
    showToggle(seatBeltisOn, seatBeltNotWear, seatBeltWear);
}

void GameManager::DoorOnOf() {
    doorisOn = !doorisOn;
    showToggle(doorisOn, doorOf, doorOn);
    if (BusDoorSound) BusDoorSound->play();
    // The flag, icons and sound change even without a door to animate. As the flag was flipped
    // above, the clip matches the new state: "DoorOpen" when doorisOn has just become true.
    if (CollisionScript* cs = CollisionScript::instance.get()) {
        if (cs->BusDoor) cs->BusDoor->play(doorisOn ? "DoorOpen" : "DoorClose");
    }
}

void GameManager::HeadLightOnOf() {
    headLightisOn = !headLightisOn;
    showToggle(headLightisOn, headLightOf, headLightOn);
    // The lights are found by position, as the first child of the player object. Putting another
    // child before them would make this button switch that child instead.
    setChildActive(Player, 0, headLightisOn);
}

// ---- horns ----

void GameManager::HornPlay(int currentHorn) {
    // Two checks are needed: the lookup can return null, and a list entry can itself be an empty
    // reference.
    if (const auto* h = eng::at(Horns, currentHorn, "Horns")) {
        if (*h) (*h)->play();
    }
}

void GameManager::HornStop(int currentHorn) {
    if (const auto* h = eng::at(Horns, currentHorn, "Horns")) {
        if (*h) (*h)->stop();
    }
}

void GameManager::HornDisable() {
    for (const auto& b : hornButtons) {
        if (b) b->interactable = false;
    }
    // The lock releases itself: HornEnable is scheduled here, so the caller has nothing to undo.
    invoke(&GameManager::HornEnable, 3.2f);
}

void GameManager::HornEnable() {
    for (const auto& b : hornButtons) {
        if (b) b->interactable = true;
    }
}

void GameManager::Horn2Clicked() {
    // The stored choice counts from 0, so horn 2 is 0 and horn 3 is 1. It is set before the ad is
    // requested because the methods that run afterwards take no argument and read it from this
    // field.
    HornButton = 0;
    HornAdsCheck();
}

void GameManager::Horn3Clicked() {
    HornButton = 1;
    HornAdsCheck();
}

// Shared by horns and weather. A click notes the choice, and the reward callback opens the loading
// card through showRewardLoading; its timer then applies the choice and removes the card. A failed
// ad goes to AdFailGamePlay instead. Without an ad manager neither callback runs and nothing
// changes.
void GameManager::rewardedChange(void (GameManager::*onReward)()) {
    if (AdmobAdManager* a = ads()) {
        a->ShowRewardedInterstitialAd([this, onReward] { (this->*onReward)(); }, [this] { AdFailGamePlay(); }, this);
    }
}

void GameManager::showRewardLoading(void (GameManager::*timeUp)()) {
    setActive(LoadingPanel, true);
    // The timer does not depend on the ad manager, so the change still arrives when there is no
    // banner to show.
    invoke(timeUp, 3.f);
    if (AdmobAdManager* a = ads()) a->ShowAdMobRectangleBannerBottomLeft();
}

// Undoes both halves of showRewardLoading, the panel and the banner; the two have to be kept in
// step.
void GameManager::hideRewardLoading() {
    setActive(LoadingPanel, false);
    if (AdmobAdManager* a = ads()) a->HideAdmobBottomLeftBanner();
}

void GameManager::HornAdsCheck() { rewardedChange(&GameManager::HornChangeGamePlay); }

void GameManager::HornChangeGamePlay() { showRewardLoading(&GameManager::GetHornRewardTimeUp); }

void GameManager::GetHornRewardTimeUp() {
    // The change is made while the loading card still covers the screen, and the card goes away
    // afterwards.
    SetHorn(HornButton);
    hideRewardLoading();
}

// Swaps the locked face for the playable button. The unlock lives only in these objects' active
// state; nothing is written to the preferences here.
void GameManager::SetHorn(int hornButton) {
    if (hornButton == 0) {
        setActive(hornAdl2, false);
        setActive(hornOgl2, true);
    } else if (hornButton == 1) {
        setActive(hornAdl3, false);
        setActive(hornOgl3, true);
    } else {
        eng::log::warning("Invalid HornButton value");
    }
}

// ---- weather change ----

void GameManager::OnSunnyButtonClicked() {
    // The four weather buttons store 0 sunny, 1 snow, 2 rain and 3 sunset. SetWeather's switch
    // relies on the same numbers, so a new weather needs its number in both places and a wider
    // range check.
    WeatherButton = 0;
    WeatherAdsCheck();
}

void GameManager::OnSnowButtonClicked() {
    WeatherButton = 1;
    WeatherAdsCheck();
}

void GameManager::OnRainButtonClicked() {
    WeatherButton = 2;
    WeatherAdsCheck();
}

void GameManager::OnSunSetButtonClicked() {
    WeatherButton = 3;
    WeatherAdsCheck();
}

void GameManager::WeatherAdsCheck() { rewardedChange(&GameManager::WeatherChangeGamePlay); }

void GameManager::WeatherChangeGamePlay() { showRewardLoading(&GameManager::GetRewardTimeUp); }

void GameManager::GetRewardTimeUp() {
    SetWeather(WeatherButton);
    hideRewardLoading();
}

void GameManager::SetWeather(int weatherButton) {
    WeatherSystem* w = WeatherSystem::instance.get();
    // The range is tested before the weather system, so a bad number is reported even in a scene
    // without one. It also means the switch's default can only be 3.
    if (weatherButton < 0 || weatherButton > 3) {
        eng::log::warning("Invalid WeatherButton value");
        return;
    }
    if (!w) return;
    switch (weatherButton) {
        case 0: w->SunnyWeatherSet(); break;
        case 1: w->SnowWeatherSet(); break;
        case 2: w->RainingWeatherSet(); break;
        default: w->SunSetWeatherSet(); break;
    }
}

// ---- radio ----

void GameManager::RadioOff() { setActive(offRadioAllSound, false); }
// Switching the radio off and on leaves RadioSound and the three station objects alone, so the
// chosen station is kept.
void GameManager::RadioOn() { setActive(offRadioAllSound, true); }

// Steps through the stations. From 0, the presses give Audio2 (RadioSound 1), Audio3 (2, reset to
// -1), Audio1 (0), then Audio2 again. The -1 marks the wrap: the next increment makes it 0, and
// Audio1 is chosen by the old value.
void GameManager::RadioPlay() {
    const int old = RadioSound;
    RadioSound = old + 1;
    auto only = [this](const ObjRef& on) {
        // Compares addresses, so the argument has to be one of the three members itself; a copy of
        // the reference would switch all three off.
        for (const ObjRef* s : {&Audio1, &Audio2, &Audio3}) setActive(*s, s == &on);
    };
    if (old == -1) only(Audio1);
    if (RadioSound == 1) only(Audio2);
    if (RadioSound == 2) {
        only(Audio3);
        RadioSound = -1;
    }
}

// ---- dashboard view ----

void GameManager::DashbordON() {
    setActive(Dashboard, true);
    for (const ObjRef& o : Drivers) setActive(o, false);
    for (const ObjRef& o : BusBody) setActive(o, false);
    // The camera belongs to CollisionScript, so without its instance the panel and the hidden
    // parts still change but the view does not.
    if (CollisionScript* cs = CollisionScript::instance.get()) setActive(cs->dashBoardCamera, true);
}

// Mirrors DashbordON, but switches on every entry of both lists, whether or not it was showing
// before.
void GameManager::DashbordOFF() {
    setActive(Dashboard, false);
    for (const ObjRef& o : Drivers) setActive(o, true);
    for (const ObjRef& o : BusBody) setActive(o, true);
    if (CollisionScript* cs = CollisionScript::instance.get()) setActive(cs->dashBoardCamera, false);
}

// ---- fuel ----

void GameManager::fixedUpdate() {
    const float dt = eng::time::deltaTime();
    engineSound();
    if (FuelIcon) {
        const eng::CarController* car = Player ? Player->getComponent<eng::CarController>() : nullptr;
        // The gauge stops at the threshold: the low state only prompts, the bus never runs dry.
        if (car && car->throttleInput > 0.f && FuelIcon->fillAmount() >= kLowFuel) {
            // Drains at a fixed rate while the throttle is above zero, however hard it is pressed.
            // From full to the threshold takes 0.8 / 0.005 = 160 seconds of throttle.
            FuelIcon->setFillAmount(FuelIcon->fillAmount() - kFuelPerSecond * dt);
        }
        if (Fuelbtn) {
            // Told once: this runs every physics step.
            eng::Animator* pulse =
                fuelPulseChecked_ ? Fuelbtn->getComponent<eng::Animator>()
                                  : mission::required<eng::Animator>(Fuelbtn, "GameManager", "Fuelbtn", "animator");
            fuelPulseChecked_ = true;
            if (FuelIcon->fillAmount() <= kLowFuel) {
                if (pulse) pulse->setEnabled(true);
            } else {
                if (pulse) pulse->setEnabled(false);
                // The animator can be stopped in the middle of a pulse, which would leave the
                // button at an odd size, so its scale is put back to 1.
                Fuelbtn->transform.setLocalScale(eng::Vec3(1.f));
            }
        }
    }
    if (fuelbuy && Fuelbar) {
        // Capped at exactly 1 so that the equality test below can be met. An empty bar fills in
        // about 1.7 seconds at 0.6 per second.
        Fuelbar->setFillAmount(std::min(1.f, Fuelbar->fillAmount() + kRefillPerSecond * dt));
        if (Fueltxt) {
            // Rounded to a whole percent: a fill of 0.456 reads 46%.
            Fueltxt->setText("<size=35>" + std::to_string(std::lround(Fuelbar->fillAmount() * 100.f)) + "%</size>");
        }
        if (Fuelbar->fillAmount() == 1.f) {
            // Cleared before the close is scheduled, so FuelClose is requested once and not again
            // on each physics step. The full bar stays visible for a second.
            fuelbuy = false;
            invoke(&GameManager::FuelClose, 1.f);
        }
    }
}

void GameManager::engineSound() {
    if (!mainSound || !Player) return;
    eng::AudioSource* engine = mainSound->getComponent<eng::AudioSource>();
    const eng::CarController* car = Player->getComponent<eng::CarController>();
    if (!engine || !car) return;
    // The engine's note rises with the bus's speed and it gets louder on the throttle.
    const float load = std::clamp(car->speedKmh() / std::max(1.f, car->topSpeed), 0.f, 1.f);
    engine->setPitch(kEngineIdlePitch + (kEngineTopPitch - kEngineIdlePitch) * load);
    // Volume runs from 0.55 with no throttle to 0.9 at full; a negative input counts as none.
    engine->setVolume(0.55f + 0.35f * std::clamp(car->throttleInput, 0.f, 1.f));
}

void GameManager::FuelbtnClick() {
    setActive(FuelPanel, true);
    // Stops the game's time while the panel is open. PurchaseFuel, RewardFuel and FuelClose each
    // set it back to 1, and any new way out of the panel has to do the same.
    eng::time::setTimeScale(0.f);
}

void GameManager::PurchaseFuel() {
    auto& p = eng::prefs();
    const int cash = p.getInt(keys::kCash);
    // Leaves before anything changes: no cash is taken and the panel stays as it is. Exactly 3500
    // is enough and leaves 0.
    if (cash < kFuelPrice) return;
    if (FuelIcon) FuelIcon->setFillAmount(1.f);
    eng::time::setTimeScale(1.f);
    p.setInt(keys::kCash, cash - kFuelPrice);
    // The gauge is already full at this point; the flag only starts the bar in fixedUpdate, which
    // closes the panel when it is done.
    fuelbuy = true;
}

// The same refill as PurchaseFuel without the cash check or the price.
void GameManager::RewardFuel() {
    if (FuelIcon) FuelIcon->setFillAmount(1.f);
    eng::time::setTimeScale(1.f);
    fuelbuy = true;
}

void GameManager::FuelClose() {
    // Needed when the panel is closed without a refill, as time is still stopped then; after a
    // refill it is already 1 and this changes nothing.
    eng::time::setTimeScale(1.f);
    setActive(FuelPanel, false);
}

void GameManager::FuelRewardAD() { setActive(AdLoading, false); }
