/*
 * Runs the main menu: it shows the cash balance, glides the camera to the garage, records the
 * chosen mode, level and weather, and loads the gameplay scene. The preference store holds cash,
 * level progress and bus ownership, and the level grids are redrawn from it at start and after a
 * level reward. Mode choice has to come before level choice, because SelectLevel picks its scene
 * from the current mode. Rewarded ads come back through callbacks that change the store, and
 * update then puts a changed balance on screen.
 */
#include "frontend/menu_manager_handler.h"

#include "platform/system/browser.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/quit.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "services/admob_ad_manager.h"
#include "services/firebase_manager.h"
#include "state/mode.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

#include <algorithm>
#include <functional>

using eng::setActive;

namespace {

constexpr const char* kGamePlayScene = "GamePlay";
constexpr const char* kOffroadScene = "OffroadGameplay";
constexpr const char* kChaseScene = "BusVsCops";

// Highest bus number searched for a bus not yet owned; the search begins at 1, so bus 0 takes no
// part.
constexpr int kLastBus = 11;
constexpr float kGlideSeconds = 3.f;
constexpr float kCityLoadDelay = 5.f;
constexpr float kRectangleBannerDelay = 2.1f;
constexpr float kAdNoticeSeconds = 3.f;

// Child indices of a level button.
constexpr int kNextMarker = 2;
// The city and offroad buttons share these child positions, while parking buttons use the two
// kParking indices instead. Index 2 is the next-level marker in both layouts. Reordering a
// button's children in the scene means changing these numbers too.
constexpr int kUnlockedMark = 4;
constexpr int kStarsMark = 3;  // a finished level's stars (ours: the level before the next to play)
constexpr int kLockMark = 5;
constexpr int kLockIcon = 6;
constexpr int kParkingLock = 1;
constexpr int kParkingNextMarker = 2;

// The ad manager is created by an earlier scene; every ad call of the menu is skipped while none exists.
AdmobAdManager* adManager() { return AdmobAdManager::instance.get(); }

// A button without a child at this index is left alone, so a grid may omit some of its marks.
void setChildActive(eng::SceneObject& button, int index, bool on) {
    if (eng::SceneObject* c = button.child(index)) c->setActive(on);
}

void setInteractable(eng::SceneObject& button, bool on) {
    if (auto* b = button.getComponent<eng::Button>()) b->setInteractable(on);
}

// The vehicle controller's indicator mode that lights every indicator.
constexpr int kIndicatorsAll = 3;

}  // namespace

// The shared reference is set here rather than in start, so it is already in place when start
// runs.
void MenuManagerHandler::awake() {
    instance = eng::Ref<MenuManagerHandler>(this);
    setActive(envMainMenu, true);
}

void MenuManagerHandler::onDestroy() {
    // Another menu may have claimed the reference by now; clearing it without this test would drop
    // the live one.
    if (instance == this) instance.reset();
}

void MenuManagerHandler::start() {
    if (auto* ads = adManager()) {
        ads->ShowAdMobBannerTopLeft();
        ads->ShowAdMobBannerTopRight();
    }
    if (busMainMenu) {
        if (auto* car = busMainMenu->getComponent<eng::CarController>()) car->SetIndicator(kIndicatorsAll);
    }
    setActive(indiCator, true);
    // A gameplay scene may have been left paused.
    eng::time::setTimeScale(1.f);
    showCash();
    UnlockingLevels();
    // The routine waits in game time, so it has to follow the time scale reset above: at scale 0
    // the wait would not finish and the loading cover would stay up.
    startRoutine(HideFirstLoading(), "HideFirstLoading");
    // Remembers the preference key of the lowest-numbered bus not owned, for RewardGivenBus. With
    // buses 1 and 2 owned and 3 not, the loop stops at bus 3 and keeps its key. When all eleven
    // are owned, nextbus is left as it was.
    for (int n = 1; n <= kLastBus; ++n) {
        const std::string key = keys::key(keys::kOwnedBus, n);
        if (eng::prefs().getInt(key) != 1) {
            nextbus = key;
            break;
        }
    }
    GetProfileOpen();
}

eng::Routine MenuManagerHandler::HideFirstLoading() {
    co_await eng::WaitSeconds{1.f};
    setActive(FirstADLoading, false);
}

// While campos is set, each frame covers a fraction of the remaining way equal to the frame time
// in seconds, so the camera starts fast and eases in. At 60 frames a second about 5% of the
// distance is left after the 3 seconds that PlayClick allows.
void MenuManagerHandler::update() {
    if (campos && CameraMain && campos2) {
        // The clamp keeps a long frame from overshooting: a frame of 1.5 seconds gives 1, which
        // lands exactly on the target point.
        const float t = std::clamp(eng::time::deltaTime(), 0.f, 1.f);
        eng::Transform& cam = CameraMain->transform;
        const eng::Transform& point = campos2->transform;
        const eng::Vec3 p = cam.position();
        // Position and rotation use the same fraction, so the turn and the move progress together.
        cam.setPosition(p + (point.position() - p) * t);
        cam.setRotation(glm::slerp(cam.rotation(), point.rotation(), t));
    }
    // Purchases and rewards anywhere in the scene show at once.
    showCash();
}

// The text is built once from the stored balance and given to each label; empty entries in the
// list are skipped.
void MenuManagerHandler::showCash() {
    const std::string text = std::to_string(eng::prefs().getInt(keys::kCash));
    for (const auto& label : Cash) {
        if (label) label->setText(text);
    }
}

// Starts the glide that update carries out and schedules CamScript to end it. The panels swap at
// once, so the garage panel is already up while the camera is still moving.
void MenuManagerHandler::PlayClick() {
    campos = true;
    invoke(&MenuManagerHandler::CamScript, kGlideSeconds);
    setActive(MainMenuPanel, false);
    setActive(BusSelectionpanel, true);
}

// Ends the glide and hands the camera to its orbit component in the same call, so update stops
// moving the camera once the orbit takes over.
void MenuManagerHandler::CamScript() {
    if (CameraMain) {
        if (auto* orbit = CameraMain->getComponent<eng::OrbitCamera>()) orbit->setEnabled(true);
    }
    campos = false;
}

// Keeps the name for RewardGiven2, which derives the level key from it, and then acts on the
// parsed mode. City and offroad are only reported here, since their scene waits for a level;
// BusVsCops has no level step and loads its scene straight away. Lot parking just raises the
// loading panel.
void MenuManagerHandler::SelectMode(const std::string& s) {
    Modename = s;
    // The analytics text is the mode's name twice over, as the reports have always read.
    switch (modes::parse(s)) {
        case Mode::LotParking: setActive(LoadingPanel, true); break;
        case Mode::Offroad:
        case Mode::City: FirebaseManager::SelectMode(s + s); break;
        case Mode::BusVsCops:
            FirebaseManager::SelectMode(s + s);
            eng::engine().loadScene(kChaseScene);
            break;
        default: break;
    }
}

// Stores the level before any scene is requested, then covers the menu with the loading panel.
// Offroad and parking request their scene at once, and every other mode takes the delayed city
// path. Level 3 is reported as "OffroadGameplay3" or "Select_City_Level3"; parking sends no
// report.
void MenuManagerHandler::SelectLevel(int i) {
    LevelIndex = i;
    setActive(LoadingPanel, true);
    invoke(&MenuManagerHandler::ShowRectanglAds, kRectangleBannerDelay);
    setActive(LevelSelectionCity, false);
    const Mode mode = modes::current();
    if (mode == Mode::Offroad) {
        eng::engine().loadScene(kOffroadScene);
        FirebaseManager::LevelSelect(kOffroadScene + std::to_string(i));
    } else if (mode == Mode::Parking) {
        eng::engine().loadScene(kGamePlayScene);
    } else {
        // The 5 second wait outlasts the 2.1 second banner delay above, so on this path the
        // rectangle banner is requested while the loading panel is still up.
        invoke(&MenuManagerHandler::LoadSceneDelay, kCityLoadDelay);
        FirebaseManager::LevelSelect("Select_City_Level" + std::to_string(i));
    }
    if (auto* ads = adManager()) ads->ShowAdmobInterstitialAd();
}

void MenuManagerHandler::LoadSceneDelay() { eng::engine().loadScene(kGamePlayScene); }

void MenuManagerHandler::SelectWeather(const std::string& w) {
    weathername = w;
    if (auto* ads = adManager()) ads->ShowAdmobInterstitialAd();
}

// Redraws the three grids from the store. It can be run again at any time in the scene, as
// RewardGiven2 does after raising a level number. Each call overwrites currentlevel, so afterwards
// that field holds the offroad number, the last one read.
void MenuManagerHandler::UnlockingLevels() {
    unlockGrid(keys::kCityLevel, CityLevels, "CityLevels", false);
    unlockGrid(keys::kParkingLevel, ParkingLevels, "ParkingLevels", true);
    unlockGrid(keys::kOffroadLevel, OffroadLevels, "OffroadLevels", false);
}

// The stored number c is the index of the highest open level: buttons 0 to c can be pressed and
// the rest are locked. With c at 2, buttons 0, 1 and 2 are open, button 3 carries the next-level
// marker, and buttons from 3 on are locked. The parking layout has fewer marks, so it sets only
// its lock and marker.
void MenuManagerHandler::unlockGrid(std::string_view key, std::vector<eng::ObjRef>& buttons, std::string_view listName,
                                    bool parkingLayout) {
    const int size = static_cast<int>(buttons.size());
    // The limit is the list's size, not its last index, because stars go to levels below c. With
    // ten levels, 9 opens all of them but leaves the last without stars, and 10 gives stars to all
    // ten. The limited number is written back, so the length of the list bounds the saved
    // progress.
    if (eng::prefs().getInt(key) > size) eng::prefs().setInt(key, size);
    currentlevel = eng::prefs().getInt(key);
    const int c = currentlevel;
    for (int k = 0; k < size; ++k) {
        eng::SceneObject* button = buttons[static_cast<size_t>(k)].get();
        if (!button) continue;
        // Each button starts out disabled and is enabled again only in the open branches below, so
        // a locked one needs no step of its own for this.
        setInteractable(*button, false);
        const bool locked = k > c;
        // The marker of the next level to unlock; found through the list so a stored key never reads past it.
        eng::SceneObject* next = nullptr;
        if (locked) {
            // This is the same button for each locked k, namely the first locked one. Its own
            // marker is cleared on the pass that visits it, and since no locked button comes
            // earlier, the marker is set after that clearing and stays.
            if (const eng::ObjRef* n = eng::at(buttons, c + 1, listName)) next = n->get();
        }
        if (parkingLayout) {
            setChildActive(*button, kParkingNextMarker, false);
            if (locked) {
                // Repeated for each locked button with the same target, so the repeats change
                // nothing. Once all levels are open this branch is not reached and no marker is
                // shown.
                if (next) setChildActive(*next, kParkingNextMarker, true);
            } else {
                setInteractable(*button, true);
                setChildActive(*button, kParkingLock, false);
            }
        } else {
            // The marker is cleared on every button first, so that it moves on when a level unlocks in the scene.
            setChildActive(*button, kNextMarker, false);
            setChildActive(*button, kLockIcon, false);
            setChildActive(*button, kUnlockedMark, false);
            // Stars only on a level already driven: a fresh install's first level has none to show.
            setChildActive(*button, kStarsMark, k < c);
            if (locked) {
                setChildActive(*button, kUnlockedMark, false);
                setChildActive(*button, kLockMark, true);
                setChildActive(*button, kLockIcon, true);
                if (next) setChildActive(*next, kNextMarker, true);
            } else {
                setInteractable(*button, true);
                setChildActive(*button, kUnlockedMark, true);
                setChildActive(*button, kLockMark, false);
                setChildActive(*button, kLockIcon, false);
            }
        }
    }
}

// Asks for a rewarded ad that pays cash. The callbacks can run after this call has returned, so
// they hold a checked reference rather than a bare pointer to the menu. Without an ad manager
// nothing happens, not even the notice of ADFail.
void MenuManagerHandler::EarnedReward() {
    if (auto* ads = adManager()) {
        ads->ShowRewardedVideoAd([self = eng::Ref<MenuManagerHandler>(this)] { if (self) self->RewardGiven(); },
                                 [self = eng::Ref<MenuManagerHandler>(this)] { if (self) self->ADFail(); }, this);
    }
}

// The same request as EarnedReward, but its reward opens a level through RewardGiven2 instead of
// adding cash.
void MenuManagerHandler::LevelsReward() {
    if (auto* ads = adManager()) {
        ads->ShowRewardedVideoAd([self = eng::Ref<MenuManagerHandler>(this)] { if (self) self->RewardGiven2(); },
                                 [self = eng::Ref<MenuManagerHandler>(this)] { if (self) self->ADFail(); }, this);
    }
}

// Changes the store only; update reads the balance each frame, so the labels follow without a call
// from here.
void MenuManagerHandler::RewardGiven() {
    eng::prefs().addInt(keys::kCash, freeCashReward);
}

void MenuManagerHandler::RewardGiven2() {
    const std::string_view key = keys::levelKeyOf(Modename);
    // A mode name without a level key has no progress to raise, so the reward writes nothing.
    if (key.empty()) return;
    eng::prefs().addInt(key, 1);
    // Redrawing also applies the upper limit. A stored 3 becomes 4, which opens button 4 and moves
    // the marker to button 5; in a grid of ten, a stored 10 becomes 11 and is brought back to 10.
    UnlockingLevels();
}

void MenuManagerHandler::RewardGivenBus() {
    // With every bus owned at start there is no bus to give, and no key to write.
    if (nextbus.empty()) return;
    // nextbus is the complete preference key, not a bus number. The value 1 is what the search in
    // start tests for, so the next menu start moves on to a later bus.
    eng::prefs().setInt(nextbus, 1);
}

// Shows the no-ad notice and schedules its removal after 3 seconds, so the player need not close
// it.
void MenuManagerHandler::ADFail() {
    setActive(adNotAvailable, true);
    invoke(&MenuManagerHandler::AdPanelOff, kAdNoticeSeconds);
}

void MenuManagerHandler::AdPanelOff() { setActive(adNotAvailable, false); }

// These three do the same thing, but each is registered under its own name in bind, so removing
// one would also remove that operation.
void MenuManagerHandler::ShowReward() { setActive(AdLoading, false); }
void MenuManagerHandler::ShowRewardAD() { setActive(AdLoading, false); }
void MenuManagerHandler::ShowRewardADBus() { setActive(AdLoading, false); }

void MenuManagerHandler::FreeBus() {}
void MenuManagerHandler::ButtonEvent(const std::string&) {}

void MenuManagerHandler::ShowInterAd() {
    if (auto* ads = adManager()) ads->ShowAdmobInterstitialAd();
}

void MenuManagerHandler::ShowRectanglAds() {
    if (auto* ads = adManager()) ads->ShowAdMobRectangleBannerBottomLeft();
}

void MenuManagerHandler::showReactBanner() { ShowRectanglAds(); }

void MenuManagerHandler::HideRectBanner() {
    if (auto* ads = adManager()) ads->HideAdmobBottomLeftBanner();
}

// Takes down the rectangle banner and nothing more; quitting is requested by OnExitClick.
void MenuManagerHandler::ExitClick() { HideRectBanner(); }

// Chooses between the returning player's screen and the first-run screens by a stored flag. The
// first-run branch only switches panels on and leaves mainScreenProfile and mainToAvatar as the
// scene has them.
void MenuManagerHandler::GetProfileOpen() {
    if (eng::prefs().getInt(keys::kProfileOpenFristTime) != 0) {
        setActive(privacyPolicy, false);
        setActive(playerprofile, false);
        setActive(mainScreenProfile, true);
        setActive(mainToAvatar, true);
    } else {
        setActive(privacyPolicy, true);
        setActive(playerprofile, true);
        setActive(avatarSelection, true);
        setActive(spalshToAvatar, true);
    }
}

// Only stores the flag; the panels on screen stay as they are until GetProfileOpen runs again, as
// it does at the next menu start.
void MenuManagerHandler::SetProfileOpen() { eng::prefs().setInt(keys::kProfileOpenFristTime, 1); }

void MenuManagerHandler::PrivacyLink() { eng::browser::openUrl(privacyPolicyUrl); }
void MenuManagerHandler::MoreGames() { eng::browser::openUrl(moreGamesUrl); }
void MenuManagerHandler::RateUsClicked() { eng::browser::openUrl(rateUsUrl); }
void MenuManagerHandler::TruckPromotionLink() { eng::browser::openUrl(truckPromotionUrl); }

void MenuManagerHandler::OnExitClick() { eng::application::requestQuit(); }

// The strings are the registered names and are separate from the C++ identifiers. Renaming a
// member alone leaves its registered name unchanged, so spellings such as "spalshToAvatar" should
// be kept unless whatever uses the name changes with them.
void MenuManagerHandler::bind(eng::ClassBuilder<MenuManagerHandler>& b) {
    b.field("adNotAvailable", &MenuManagerHandler::adNotAvailable)
        .field("MainMenuPanel", &MenuManagerHandler::MainMenuPanel)
        .field("BusSelectionpanel", &MenuManagerHandler::BusSelectionpanel)
        .field("LevelSelectionCity", &MenuManagerHandler::LevelSelectionCity)
        .field("LoadingPanel", &MenuManagerHandler::LoadingPanel)
        .field("AdLoading", &MenuManagerHandler::AdLoading)
        .field("Cash", &MenuManagerHandler::Cash)
        .field("FirstADLoading", &MenuManagerHandler::FirstADLoading)
        .field("CameraMain", &MenuManagerHandler::CameraMain)
        .field("campos2", &MenuManagerHandler::campos2)
        .field("CityLevels", &MenuManagerHandler::CityLevels)
        .field("OffroadLevels", &MenuManagerHandler::OffroadLevels)
        .field("ParkingLevels", &MenuManagerHandler::ParkingLevels)
        .field("envMainMenu", &MenuManagerHandler::envMainMenu)
        .field("busMainMenu", &MenuManagerHandler::busMainMenu)
        .field("indiCator", &MenuManagerHandler::indiCator)
        .field("privacyPolicy", &MenuManagerHandler::privacyPolicy)
        .field("playerprofile", &MenuManagerHandler::playerprofile)
        .field("avatarSelection", &MenuManagerHandler::avatarSelection)
        .field("spalshToAvatar", &MenuManagerHandler::spalshToAvatar)
        .field("mainScreenProfile", &MenuManagerHandler::mainScreenProfile)
        .field("mainToAvatar", &MenuManagerHandler::mainToAvatar)
        .field("privacyPolicyUrl", &MenuManagerHandler::privacyPolicyUrl)
        .field("moreGamesUrl", &MenuManagerHandler::moreGamesUrl)
        .field("rateUsUrl", &MenuManagerHandler::rateUsUrl)
        .field("truckPromotionUrl", &MenuManagerHandler::truckPromotionUrl)
        .field("freeCashReward", &MenuManagerHandler::freeCashReward)
        .field("campos", &MenuManagerHandler::campos)
        .field("currentlevel", &MenuManagerHandler::currentlevel)
        .field("nextbus", &MenuManagerHandler::nextbus)
        .op("PlayClick", &MenuManagerHandler::PlayClick)
        .op("CamScript", &MenuManagerHandler::CamScript)
        .op("SelectMode", &MenuManagerHandler::SelectMode)
        .op("SelectLevel", &MenuManagerHandler::SelectLevel)
        .op("LoadSceneDelay", &MenuManagerHandler::LoadSceneDelay)
        .op("SelectWeather", &MenuManagerHandler::SelectWeather)
        .op("UnlockingLevels", &MenuManagerHandler::UnlockingLevels)
        .op("EarnedReward", &MenuManagerHandler::EarnedReward)
        .op("LevelsReward", &MenuManagerHandler::LevelsReward)
        .op("RewardGiven", &MenuManagerHandler::RewardGiven)
        .op("RewardGiven2", &MenuManagerHandler::RewardGiven2)
        .op("RewardGivenBus", &MenuManagerHandler::RewardGivenBus)
        .op("ADFail", &MenuManagerHandler::ADFail)
        .op("AdPanelOff", &MenuManagerHandler::AdPanelOff)
        .op("ShowReward", &MenuManagerHandler::ShowReward)
        .op("ShowRewardAD", &MenuManagerHandler::ShowRewardAD)
        .op("ShowRewardADBus", &MenuManagerHandler::ShowRewardADBus)
        .op("FreeBus", &MenuManagerHandler::FreeBus)
        .op("ButtonEvent", &MenuManagerHandler::ButtonEvent)
        .op("ShowInterAd", &MenuManagerHandler::ShowInterAd)
        .op("ShowRectanglAds", &MenuManagerHandler::ShowRectanglAds)
        .op("showReactBanner", &MenuManagerHandler::showReactBanner)
        .op("HideRectBanner", &MenuManagerHandler::HideRectBanner)
        .op("ExitClick", &MenuManagerHandler::ExitClick)
        .op("GetProfileOpen", &MenuManagerHandler::GetProfileOpen)
        .op("SetProfileOpen", &MenuManagerHandler::SetProfileOpen)
        .op("PrivacyLink", &MenuManagerHandler::PrivacyLink)
        .op("MoreGames", &MenuManagerHandler::MoreGames)
        .op("RateUsClicked", &MenuManagerHandler::RateUsClicked)
        .op("TruckPromotionLink", &MenuManagerHandler::TruckPromotionLink)
        .op("OnExitClick", &MenuManagerHandler::OnExitClick);
}

ENG_REGISTER(MenuManagerHandler)
