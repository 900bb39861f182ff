/*
 * Runs a level from scene start to completion, failure, reload or exit. start() publishes the
 * manager as Instance, picks the bus by handover::CheckTruck and hands over to the current
 * LevelMode; after that, timers, ad callbacks and the operations registered in bind move it on.
 * LevelMode answers what differs between modes, such as starting, respawning, rewards and event
 * names, while panels, sound, time scale, saved cash and progress are handled here.
 * handover::LevelIndex is shared state outside the manager and tells which level is being played.
 */
#include "mission/game_manager.h"

#include "mission/level_passengers.h"
#include "mission/modes/level_mode.h"
#include "mission/scene_helpers.h"
#include "mission/vehicle_calls.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/math.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "services/admob_ad_manager.h"
#include "services/firebase_manager.h"
#include "state/handover.h"
#include "state/keys.h"

using eng::ObjRef;

ENG_REGISTER(GameManager)

using mission::setActive;
using mission::setText;

namespace {

// Can be null, so each caller tests the result before using it.
AdmobAdManager* ads() { return AdmobAdManager::instance.get(); }

// Asked afresh on each call rather than kept, so nothing here holds on to an earlier mode.
LevelMode& mode() { return LevelMode::current(); }

}  // namespace

// Takes a pointer so that the result of a list lookup can be passed straight in: a null pointer or
// an empty reference leaves the bus where it stands.
void GameManager::placePlayerAt(const ObjRef* where) {
    if (!Player || !where || !*where) return;
    Player->transform.setPosition((*where)->transform.position());
    Player->transform.setRotation((*where)->transform.rotation());
    // Told last, once position and rotation are both in place, so the vehicle side sees the final
    // pose and not a half-made move.
    vehicle::teleported(*Player);
}

// Records the level object and its whole subtree, parents before children, with each object's own
// active flag and local pose. The old list is dropped first, so only the latest level can be
// restored.
void GameManager::rememberLevelStart(eng::SceneObject& level) {
    levelStart_.clear();
    // The lambda receives itself as its first argument because a lambda has no name by which to
    // call itself.
    auto note = [this](auto& self, eng::SceneObject& o) -> void {
        levelStart_.push_back({o.ref(), o.activeSelf(), o.transform.localPosition(), o.transform.localRotation()});
        for (eng::SceneObject* c : o.children()) self(self, *c);
    };
    note(note, level);
}

void GameManager::restoreLevelStart() {
    for (const StartState& s : levelStart_) {
        // An object may have gone since it was recorded; its entry is skipped and the rest are
        // still restored.
        if (!s.object) continue;
        s.object->setActive(s.active);
        // The pose is written only where it differs, so objects that never moved get no needless
        // transform change.
        if (s.object->transform.localPosition() != s.position || s.object->transform.localRotation() != s.rotation) {
            s.object->transform.setLocalPosition(s.position);
            s.object->transform.setLocalRotation(s.rotation);
        }
    }
}

void GameManager::bind(eng::ClassBuilder<GameManager>& b) {
    b.field("Player", &GameManager::Player)
        .field("Buses", &GameManager::Buses)
        .field("PlayerCamera", &GameManager::PlayerCamera)
        .field("CamProperties", &GameManager::CamProperties)
        .field("light", &GameManager::light)
        .field("RigCanvas", &GameManager::RigCanvas)
        .field("CityEnv", &GameManager::CityEnv)
        .field("ParkingEnv", &GameManager::ParkingEnv)
        .field("LevelsCity", &GameManager::LevelsCity)
        .field("PlayerPos", &GameManager::PlayerPos)
        .field("FirstCheckpoint", &GameManager::FirstCheckpoint)
        .field("CityObjectives", &GameManager::CityObjectives)
        .field("FinalPointsCity", &GameManager::FinalPointsCity)
        .field("LevelsParking", &GameManager::LevelsParking)
        .field("ParkingPos", &GameManager::ParkingPos)
        .field("Traffic", &GameManager::Traffic)
        .field("TrafficScript", &GameManager::TrafficScript)
        .field("Civillians", &GameManager::Civillians)
        .field("Map", &GameManager::Map)
        .field("Gear", &GameManager::Gear)
        .field("HitConterImage", &GameManager::HitConterImage)
        .field("HitText", &GameManager::HitText)
        .field("StatementPanel", &GameManager::StatementPanel)
        .field("ObjectiveText", &GameManager::ObjectiveText)
        .field("SkipPanel", &GameManager::SkipPanel)
        .field("CurrentCutscene", &GameManager::CurrentCutscene)
        .field("BlackOutScreen", &GameManager::BlackOutScreen)
        .field("Listner", &GameManager::Listner)
        .field("FlySounds", &GameManager::FlySounds)
        .field("congratulatoinspanel", &GameManager::congratulatoinspanel)
        .field("CompletePanel", &GameManager::CompletePanel)
        .field("RateUSPanel", &GameManager::RateUSPanel)
        .field("RewardPanel", &GameManager::RewardPanel)
        .field("doublerewardbtn", &GameManager::doublerewardbtn)
        .field("rewardtxt", &GameManager::rewardtxt)
        .field("PausePanel", &GameManager::PausePanel)
        .field("FailPanel", &GameManager::FailPanel)
        .field("pauseToPanel", &GameManager::pauseToPanel)
        .field("failToPanel", &GameManager::failToPanel)
        .field("LoadingPanel", &GameManager::LoadingPanel)
        .field("AdLoading", &GameManager::AdLoading)
        .field("adNotAvailable", &GameManager::adNotAvailable)
        .field("startEnginePanel", &GameManager::startEnginePanel)
        .field("FadePanel", &GameManager::FadePanel)
        .field("CityLevelsReward", &GameManager::CityLevelsReward)
        .field("OffroadLevelsReward", &GameManager::OffroadLevelsReward)
        .field("ParkingLevelsReward", &GameManager::ParkingLevelsReward)
        .field("BGSounds", &GameManager::BGSounds)
        .field("Audio1", &GameManager::Audio1)
        .field("Audio2", &GameManager::Audio2)
        .field("Audio3", &GameManager::Audio3)
        .field("SnowParticles", &GameManager::SnowParticles)
        .field("StormPartilces", &GameManager::StormPartilces)
        .field("hitcounter", &GameManager::hitcounter)
        .readOnly()
        .field("LastCheckPoint", &GameManager::LastCheckPoint)
        .field("reward", &GameManager::reward)
        .readOnly()
        .field("IDTOGO", &GameManager::IDTOGO)
        .readOnly()
        .field("Ram", &GameManager::Ram)
        .readOnly()
        .field("hitLimit", &GameManager::hitLimit)
        .field("hitCost", &GameManager::hitCost)
        .field("lowMemoryMB", &GameManager::lowMemoryMB)
        .field("lastUnlockedLevel", &GameManager::lastUnlockedLevel)
        .field("levelCount", &GameManager::levelCount)
        .field("nextLevelWrap", &GameManager::nextLevelWrap)
        .field("rateUsLevels", &GameManager::rateUsLevels)
        .field("restartQuestion", &GameManager::restartQuestion)
        .field("homeQuestion", &GameManager::homeQuestion)
        .field("HitSpeak", &GameManager::HitSpeak)
        .field("SpeakText", &GameManager::SpeakText)
        .field("PassengerTalk", &GameManager::PassengerTalk)
        .field("Talk", &GameManager::Talk)
        .field("talk", &GameManager::talk)
        .field("PassengerOnboardImg", &GameManager::PassengerOnboardImg)
        .field("PassengerText", &GameManager::PassengerText)
        .op("StartLevel", &GameManager::StartLevel)
        .op("StartFlyLevel", &GameManager::StartFlyLevel)
        .op("Skip", &GameManager::Skip)
        .op("SkipCutSceneAdCheck", &GameManager::SkipCutSceneAdCheck)
        .op("SkipCSReady", &GameManager::SkipCSReady)
        .op("DelaySKip", &GameManager::DelaySKip)
        .op("StatementOk", &GameManager::StatementOk)
        .op("HideNative", &GameManager::HideNative)
        .op("ShowRectanglAd", &GameManager::ShowRectanglAd)
        .op("LevelComplete", &GameManager::LevelComplete)
        .op("ShowComplete", &GameManager::ShowComplete)
        .op("Next", &GameManager::Next)
        .op("DoubleReward", &GameManager::DoubleReward)
        .op("RewardGiven", &GameManager::RewardGiven)
        .op("SkipLevel", &GameManager::SkipLevel)
        .op("RewardGivenSkip", &GameManager::RewardGivenSkip)
        .op("Pause", &GameManager::Pause)
        .op("PauseFly", &GameManager::PauseFly)
        .op("Resume", &GameManager::Resume)
        .op("GetIDToGO", &GameManager::GetIDToGO)
        .op("SureToWantToGo", &GameManager::SureToWantToGo)
        .op("Restart", &GameManager::Restart)
        .op("Home", &GameManager::Home)
        .op("LevelFail", &GameManager::LevelFail)
        .op("FailShow", &GameManager::FailShow)
        .op("RespwanAdsCheck", &GameManager::RespwanAdsCheck)
        .op("RespwanLoading", &GameManager::RespwanLoading)
        .op("Respawn", &GameManager::Respawn)
        .op("Updatehitcounter", &GameManager::Updatehitcounter)
        .op("SoundLow", &GameManager::SoundLow)
        .op("SoundHigh", &GameManager::SoundHigh)
        .field("mainSound", &GameManager::mainSound)
        .op("StartEngine", &GameManager::StartEngine)
        .op("AdFailGamePlay", &GameManager::AdFailGamePlay)
        .op("AdsPanelOff", &GameManager::AdsPanelOff)
        .op("ShowReward", &GameManager::ShowReward)
        .op("ShowRewardAD", &GameManager::ShowRewardAD)
        .op("PassengerTalkInBus", &GameManager::PassengerTalkInBus)
        .op("PassengerTalking", &GameManager::PassengerTalking)
        .op("PassengerAngryTexts", &GameManager::PassengerAngryTexts)
        .op("HideText", &GameManager::HideText)
        .op("PassengerBoarding", &GameManager::PassengerBoarding);
    // These two add further members to the same builder, so a penalty or cabin member is
    // registered there and not in the chain above.
    bindPenalties(b);
    bindCabin(b);
}

void GameManager::awake() { setActive(CityEnv, true); }

void GameManager::onDestroy() {
    // After a scene change a newer manager may already have put itself in Instance; clearing it
    // without this test would wipe out the new one.
    if (Instance.get() == this) Instance.reset();
}

void GameManager::start() {
    // Instance is filled here and not in awake, so code that runs earlier finds it empty and must
    // test it, as FlyBusCollision does.
    Instance = eng::Ref<GameManager>(this);
    if (Player) vehicle::stopEngine(*Player);
    if (AdmobAdManager* a = ads()) {
        a->HideAdmobBottomLeftBanner();
        a->ShowAdMobBannerTopLeft();
        a->ShowAdMobBannerTopRight();
    }
    eng::application::setTargetFrameRate(60);
    Ram = eng::device::memoryMB();
    // If the lookup finds no bus for CheckTruck, Player stays the one the scene assigned. The
    // choice has to come before the camera target and the mode's start, which both work with
    // Player.
    if (const ObjRef* bus = eng::at(Buses, handover::CheckTruck, "Buses")) Player = *bus;
    // The scene's chase camera was set up behind the first bus; it follows the one chosen.
    if (PlayerCamera && Player) vehicle::setChaseTarget(*PlayerCamera, *Player);

    mode().start(*this, handover::LevelIndex);

    // Cabin set-up; the map waits for the level to start.
    setUpCabin();
    setActive(Map, false);
}

// Quality 0 gives no shadows and a view of 100, quality 1 no shadows and 500, and any other value
// soft shadows and 1000. The light and the camera are each optional, and one is set without the
// other.
void GameManager::applyQuality() {
    const int q = eng::prefs().getInt(keys::kQuality);
    const eng::LightShadows shadows = q == 0 || q == 1 ? eng::LightShadows::None : eng::LightShadows::Soft;
    const float farClip = q == 0 ? 100.f : q == 1 ? 500.f : 1000.f;
    if (light) light->shadows = shadows;
    if (CamProperties) {
        if (eng::Camera* cam = CamProperties->getComponentInChildren<eng::Camera>(true)) cam->farClipPlane = farClip;
    }
}

void GameManager::SetBackgroundSound(float volume) {
    for (const auto& s : BGSounds) {
        if (s) s->setVolume(volume);
    }
}

void GameManager::SoundLow() { SetBackgroundSound(kLowSound); }
void GameManager::SoundHigh() { SetBackgroundSound(kNormalSound); }

// ---- level start ----

void GameManager::Skip() {
    if (AdmobAdManager* a = ads()) a->HideAdmobBottomLeftBanner();
    setActive(LoadingPanel, false);
    // Some modes do not start their level from here; for them Skip only clears the banner and the
    // loading panel.
    if (mode().startsOnSkip()) StartLevel();
}

// The bus is switched on before the mode's own startLevel runs, so the mode finds an active Player
// to work on. The camera and the sound level follow once the mode is done.
void GameManager::StartLevel() {
    setActive(Player, true);
    if (LevelPassengers* lp = LevelPassengers::instance.get()) {
        // The opening cutscene's object is switched off here, so it does not stay on when the
        // level begins.
        if (lp->isLevelStartCutScene) setActive(lp->startCutSenceObject, false);
    }
    mode().startLevel(*this);
    setActive(StatementPanel, true);
    if (AdmobAdManager* a = ads()) a->ShowAdMobRectangleBannerBottomLeft();
    // When the list has no entry for this level the objective text is left as it was; the
    // statement panel is shown either way.
    if (const std::string* text = eng::at(CityObjectives, handover::LevelIndex, "CityObjectives")) {
        setText(ObjectiveText, *text);
    }
    setActive(PlayerCamera, true);
    setActive(SkipPanel, false);
    SetBackgroundSound(kNormalSound);
}

// The flight's counterpart to StartLevel: it neither calls the mode nor touches the objective text
// or the banners, and it sets the background sounds to the flying volume.
void GameManager::StartFlyLevel() {
    setActive(Player, true);
    setActive(PlayerCamera, true);
    setActive(CurrentCutscene, false);
    setActive(SkipPanel, false);
    SetBackgroundSound(kFlyingSound);
    setActive(StatementPanel, true);
}

void GameManager::DelaySKip() { setActive(SkipPanel, true); }

void GameManager::SkipCutSceneAdCheck() {
    if (AdmobAdManager* a = ads()) {
        // The first callback carries on with the skip, the second shows the notice that no ad is
        // available. Without an ad manager neither is called and the cutscene goes on.
        a->ShowRewardedInterstitialAd([this] { SkipCSReady(); }, [this] { AdFailGamePlay(); }, this);
    }
}

void GameManager::SkipCSReady() {
    // The loading panel covers the 3 s until Skip, which takes down both the panel and the banner
    // shown here.
    invoke(&GameManager::Skip, 3.f);
    setActive(LoadingPanel, true);
    if (AdmobAdManager* a = ads()) a->ShowAdMobRectangleBannerBottomLeft();
}

void GameManager::StatementOk() {
    if (AdmobAdManager* a = ads()) a->HideAdmobBottomLeftBanner();
}

void GameManager::HideNative() {
    if (AdmobAdManager* a = ads()) a->HideAdmobBottomLeftBanner();
}

void GameManager::ShowRectanglAd() {
    if (AdmobAdManager* a = ads()) a->ShowAdMobRectangleBannerBottomLeft();
}

// ---- completion ----

void GameManager::LevelComplete() {
    // The congratulations show at once, while cash and progress are saved in this same call; only
    // the complete panel waits 3 s for ShowComplete.
    setActive(congratulatoinspanel, true);
    invoke(&GameManager::ShowComplete, 3.f);

    const LevelMode& m = mode();
    const std::string_view key = modes::info(m.mode()).levelKey;
    const std::vector<int>* rewards = m.rewards(*this);
    const int level = handover::LevelIndex;
    // A mode that returns no reward list earns neither cash nor progress here, but the ad and the
    // completion event still follow.
    if (rewards) {
        // Progress is written before any ad is shown, so quitting during it keeps it.
        if (const int* r = eng::at(*rewards, level, "LevelsReward")) {
            auto& p = eng::prefs();
            p.addInt(keys::kCash, *r);
            // Kept so that RewardGiven can pay the same sum a second time.
            reward = *r;
            setText(rewardtxt, std::to_string(*r));
        }
        auto& p = eng::prefs();
        const int unlocked = p.getInt(key);
        // Only finishing the newest open level opens another. With lastUnlockedLevel at 10,
        // finishing level 4 with 4 stored saves 5, while replaying level 2 with 4 stored changes
        // nothing. A stored 9 can still become 10, and there it stops. This does not depend on the
        // reward lookup having found an entry.
        if (unlocked == level && unlocked <= lastUnlockedLevel - 1) p.setInt(key, level + 1);
    }
    if (AdmobAdManager* a = ads()) {
        a->ShowAdmobInterstitialAd();
        a->ShowAdMobBannerTopLeft();
    }
    if (const std::string e = m.completeEvent(level); !e.empty()) FirebaseManager::LevelComplete(e);
}

void GameManager::ShowComplete() {
    for (int l : rateUsLevels) {
        if (l == handover::LevelIndex) setActive(RateUSPanel, true);
    }
    setActive(CompletePanel, true);
    setActive(congratulatoinspanel, false);
    if (AdmobAdManager* a = ads()) a->ShowAdMobRectangleBannerBottomLeft();
}

void GameManager::Next() {
    eng::time::setTimeScale(1.f);
    // The index moves on before the reload, so the reloaded scene starts the next level. The
    // saturating add keeps it at the largest int instead of overflowing.
    handover::LevelIndex = eng::saturatingAdd(handover::LevelIndex, 1);
    startRoutine(reloadAfter(0.1f, true, false), "Next");
}

// Shared by Next and Restart: both reload the active scene, and the flags choose between wrapping
// the level index and hiding the bottom-left banner.
eng::Routine GameManager::reloadAfter(float seconds, bool nextLevel, bool restart) {
    co_await eng::WaitSeconds{seconds};
    if (AdmobAdManager* a = ads()) {
        a->ShowAdmobInterstitialAd();
        if (restart) a->HideAdmobBottomLeftBanner();
    }
    eng::engine().loadScene(eng::engine().activeSceneName());
    // With nextLevelWrap at 10, going on from level 9 gives 10, which becomes 0, so play returns
    // to the first level.
    if (nextLevel && handover::LevelIndex >= nextLevelWrap) handover::LevelIndex = 0;
}

void GameManager::DoubleReward() {
    if (AdmobAdManager* a = ads()) {
        a->ShowRewardedVideoAd([this] { RewardGiven(); }, [this] { AdFailGamePlay(); }, this);
    }
}

void GameManager::RewardGiven() {
    auto& p = eng::prefs();
    // LevelComplete has already paid this sum once, so a reward of 500 comes to 1000 in all.
    p.addInt(keys::kCash, reward);
    setActive(RewardPanel, true);
    // Hidden after the payment, so the button cannot be pressed again for a third share.
    setActive(doublerewardbtn, false);
}

void GameManager::SkipLevel() {
    if (AdmobAdManager* a = ads()) {
        a->ShowRewardedVideoAd([this] { RewardGivenSkip(); }, [this] { AdFailGamePlay(); }, this);
    }
    if (AdmobAdManager* a = ads()) a->HideAdmobBottomLeftBanner();
}

void GameManager::RewardGivenSkip() {
    // Must come before the index changes: the reward, the unlocking and the completion event all
    // read LevelIndex and belong to the level being skipped.
    LevelComplete();
    if (ads()) invoke(&GameManager::ShowRectanglAd, 2.1f);
    handover::LevelIndex = eng::saturatingAdd(handover::LevelIndex, 1);
    setActive(AdLoading, false);
    setActive(LoadingPanel, true);
    // With levelCount at 10, skipping level 8 gives 9 and loads the game again, while skipping
    // level 9 gives 10 and goes to the menu.
    eng::engine().loadScene(handover::LevelIndex < levelCount ? "GamePlay" : "MainMenu");
}

// ---- pause, restart, home ----

void GameManager::Pause() {
    // Time scale and listener volume are global and not part of a panel, so each way out of the
    // pause (Resume, Restart, Home) has to set both back to 1.
    eng::time::setTimeScale(0.f);
    setActive(PausePanel, true);
    setActive(RigCanvas, false);
    eng::AudioListener::setVolume(0.f);
    if (AdmobAdManager* a = ads()) {
        a->isPause = true;
        a->ShowAdmobInterstitialAd();
        a->ShowAdMobBannerTopLeft();
    }
    if (const std::string e = mode().pauseEvent(handover::LevelIndex); !e.empty()) FirebaseManager::LevelPause(e);
}

// A lighter pause for the flight: it stops time and shows the panel but leaves sound, controls and
// ads alone.
void GameManager::PauseFly() {
    eng::time::setTimeScale(0.f);
    setActive(PausePanel, true);
}

void GameManager::Resume() {
    eng::time::setTimeScale(1.f);
    eng::AudioListener::setVolume(1.f);
    setActive(PausePanel, false);
    setActive(RigCanvas, true);
    if (AdmobAdManager* a = ads()) {
        a->HideAdmobBottomLeftBanner();
        a->isPause = false;
    }
}

// Remembers which question is being asked, for SureToWantToGo to act on: screen 0 stores 1
// (restart) and screen 1 stores 2 (home). Any other number keeps the earlier choice and text.
void GameManager::GetIDToGO(int Screen) {
    const std::string* text = nullptr;
    if (Screen == 0) {
        text = &restartQuestion;
        IDTOGO = 1;
    } else if (Screen == 1) {
        text = &homeQuestion;
        IDTOGO = 2;
    }
    if (text) {
        // Both panels get the question, since it can be asked from the pause panel or from the
        // fail panel.
        setText(pauseToPanel, *text);
        setText(failToPanel, *text);
    }
}

// Any value other than 1 or 2 does nothing; Restart and Home put it back to 0, so an answered
// question is not acted on twice.
void GameManager::SureToWantToGo() {
    if (IDTOGO == 2) {
        Home();
    } else if (IDTOGO == 1) {
        Restart();
    }
}

void GameManager::Restart() {
    if (AdmobAdManager* a = ads()) a->isPause = false;
    eng::time::setTimeScale(1.f);
    eng::AudioListener::setVolume(1.f);
    IDTOGO = 0;
    // LevelIndex is left alone, so the reload brings back the same level.
    startRoutine(reloadAfter(0.1f, false, true), "Restart");
}

void GameManager::Home() {
    if (AdmobAdManager* a = ads()) {
        a->isPause = false;
        a->ShowAdmobInterstitialAd();
    }
    eng::AudioListener::setVolume(1.f);
    eng::time::setTimeScale(1.f);
    IDTOGO = 0;
    eng::engine().loadScene("MainMenu");
}

// ---- failure and respawn ----

void GameManager::LevelFail() {
    // The controls go at once, and the fail panel follows 3 s later in FailShow.
    setActive(RigCanvas, false);
    invoke(&GameManager::FailShow, 3.f);
}

void GameManager::FailShow() {
    if (AdmobAdManager* a = ads()) {
        a->ShowAdmobInterstitialAd();
        a->ShowAdMobBannerTopLeft();
    }
    setActive(FailPanel, true);
    if (const std::string e = mode().failEvent(handover::LevelIndex); !e.empty()) FirebaseManager::LevelFail(e);
    if (ads()) invoke(&GameManager::ShowRectanglAd, 2.1f);
}

void GameManager::RespwanAdsCheck() {
    if (AdmobAdManager* a = ads()) {
        a->ShowRewardedInterstitialAd([this] { RespwanLoading(); }, [this] { AdFailGamePlay(); }, this);
    }
}

// Reached once the ad has been granted. The loading panel hides the bus being moved, and Respawn
// takes it down 3 s later.
void GameManager::RespwanLoading() {
    invoke(&GameManager::Respawn, 3.f);
    setActive(LoadingPanel, true);
    if (AdmobAdManager* a = ads()) a->ShowAdMobRectangleBannerBottomLeft();
}

void GameManager::Respawn() {
    mode().respawn(*this);
    if (Player) {
        // The heavy drag holds the bus in place after the mode has put it back; StartEngine sets
        // it to 0 again, and without that the bus could hardly move.
        vehicle::setDrag(*Player, 100.f);
        vehicle::stopEngine(*Player);
    }
    // Back on the road: the fail card goes, and the start-engine prompt hands the bus back.
    setActive(FailPanel, false);
    setActive(startEnginePanel, true);
    setActive(LoadingPanel, false);
    if (AdmobAdManager* a = ads()) a->HideAdmobBottomLeftBanner();
}

// Reads as hits over limit: 2 hits with a limit of 5 give "2/5". It has to be called again
// whenever hitcounter changes, since the text does not follow by itself.
void GameManager::Updatehitcounter() { setText(HitText, std::to_string(hitcounter) + "/" + std::to_string(hitLimit)); }

// ---- the start-engine button ----

void GameManager::StartEngine() {
    if (Player) {
        vehicle::startEngine(*Player);
        vehicle::setDrag(*Player, 0.f);
    }
    setActive(RigCanvas, true);
    // The running sound waits a second, so it comes in after the engine has been started and not
    // along with it.
    startRoutine(engineSoundAfter(1.f), "StartEngine");
}

eng::Routine GameManager::engineSoundAfter(float seconds) {
    co_await eng::WaitSeconds{seconds};
    setActive(mainSound, true);
}

// ---- ad covers ----

void GameManager::AdFailGamePlay() {
    setActive(adNotAvailable, true);
    invoke(&GameManager::AdsPanelOff, 3.f);
}

void GameManager::AdsPanelOff() { setActive(adNotAvailable, false); }
void GameManager::ShowReward() { setActive(AdLoading, false); }
void GameManager::ShowRewardAD() { setActive(AdLoading, false); }
