// The controller of one mission level: puts the chosen bus at the chosen
// level's start, and runs the level through start, pause, completion with its
// reward, failure, respawn and the rewarded-ad shortcuts.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

class GameManager : public eng::Component {
    ENG_COMPONENT(GameManager)
public:
    // The scene's level controller, set when it starts.
    inline static eng::Ref<GameManager> Instance;

    // Scene references.
    eng::ObjRef Player;
    std::vector<eng::ObjRef> Buses;
    eng::ObjRef PlayerCamera;
    eng::ObjRef CamProperties;
    eng::Ref<eng::Light> light;
    eng::ObjRef RigCanvas;
    eng::ObjRef CityEnv, ParkingEnv;
    std::vector<eng::ObjRef> LevelsCity, PlayerPos, FirstCheckpoint, FinalPointsCity;
    std::vector<std::string> CityObjectives;
    std::vector<eng::ObjRef> LevelsParking, ParkingPos;
    eng::ObjRef Traffic, TrafficScript, Civillians, Map;
    eng::ObjRef Gear, HitConterImage;
    eng::Ref<eng::Text> HitText;
    eng::ObjRef StatementPanel;
    eng::Ref<eng::Text> ObjectiveText;
    eng::ObjRef SkipPanel, CurrentCutscene, BlackOutScreen;
    eng::ObjRef Listner;     // carries the audio listener used after a flight
    eng::ObjRef FlySounds;   // the flying ambience
    eng::ObjRef congratulatoinspanel, CompletePanel, RateUSPanel, RewardPanel, doublerewardbtn;
    eng::Ref<eng::Text> rewardtxt;
    eng::ObjRef PausePanel, FailPanel;
    eng::Ref<eng::Text> pauseToPanel, failToPanel;
    eng::ObjRef LoadingPanel, AdLoading, adNotAvailable, startEnginePanel, FadePanel;
    std::vector<int> CityLevelsReward, OffroadLevelsReward, ParkingLevelsReward;
    std::vector<eng::Ref<eng::AudioSource>> BGSounds;
    eng::ObjRef Audio1, Audio2, Audio3;
    eng::ObjRef SnowParticles, StormPartilces;

    // Passengers and conversations: the speech bubble with its lines, and the boarding badge.
    eng::Ref<eng::Text> HitSpeak;
    std::vector<std::string> SpeakText;      // angry lines, 5
    std::vector<std::string> PassengerTalk;  // first lines of the conversations, 7
    std::vector<std::string> Talk;           // their answers, in the same order
    int talk = 0;                            // the conversation being shown
    eng::ObjRef PassengerOnboardImg;         // child 0 carries a text
    eng::Ref<eng::Text> PassengerText;

    // What the route triggers and stops show and play (CollisionScript reaches them here).
    eng::ObjRef Controllerbtns;  // the driving buttons; hidden by scaling to zero
    eng::ObjRef terminalSound;   // station ambience
    eng::ObjRef trunLeftUI, trunRightUI, trunLeftSound, trunRightSound;
    eng::ObjRef hydrateParticle;  // burst effect moved onto a knocked hydrant
    eng::Ref<eng::AudioSource> BusDoorSound, DestinationArrived, HostessAnnouncemet, CheckPointSound;
    eng::Ref<eng::AudioSource> TrafficHit, PassengerScream;
    std::vector<eng::Ref<eng::AudioSource>> TrafficCollision;  // three crash sounds
    eng::ObjRef HitTextShow;  // the "hit" text; its animator plays "hittxtanim"

    // Level state.
    int hitcounter = 0;
    eng::ObjRef LastCheckPoint;
    int reward = 0;
    int IDTOGO = 0;
    int Ram = 0;

    // Limits and texts of the level's rules.
    int hitLimit = 3;                 // barrier hits that fail a parking level
    int hitCost = 10;                 // cash a hit costs
    int lowMemoryMB = 1024;           // below this, the lowest quality drives without traffic
    int lastUnlockedLevel = 9;        // completing a level unlocks the next one up to this level
    int levelCount = 10;              // levels per mode; skipping past the last returns to the menu
    int nextLevelWrap = 5;            // "Next" from this level index on starts again at level 0
    std::vector<int> rateUsLevels{3, 4};  // levels whose completion asks for a rating
    std::string restartQuestion = "Are you sure you want to restart the game?";
    std::string homeQuestion = "are you sure to go to Home Screen?";
    static constexpr float kNormalSound = 0.3f;
    static constexpr float kLowSound = 0.1f;
    static constexpr float kFlyingSound = 0.5f;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Level start.
    void StartLevel();
    void StartFlyLevel();
    void Skip();
    void SkipCutSceneAdCheck();
    void SkipCSReady();
    void DelaySKip();
    void StatementOk();
    void HideNative();
    void ShowRectanglAd();
    // Completion.
    void LevelComplete();
    void ShowComplete();
    void Next();
    void DoubleReward();
    void RewardGiven();
    void SkipLevel();
    void RewardGivenSkip();
    // Pause, restart, home.
    void Pause();
    void PauseFly();
    void Resume();
    void GetIDToGO(int Screen);
    void SureToWantToGo();
    void Restart();
    void Home();
    // Failure and respawn.
    void LevelFail();
    void FailShow();
    void RespwanAdsCheck();
    void RespwanLoading();
    void Respawn();
    // Parking hits and sound levels.
    void Updatehitcounter();
    void SoundLow();
    void SoundHigh();
    void SetBackgroundSound(float volume);
    // Passengers (bodies in game_manager_passengers.cpp).
    // Schedules the conversations of a ride.
    void PassengerTalkInBus();
    // Starts one conversation.
    void PassengerTalking();
    // An angry line in the bubble, hidden 6.1 s later.
    void PassengerAngryTexts();
    void HideText();
    // Starts the boarding count.
    void PassengerBoarding();
    // Timed routines, started under their own names.
    eng::Routine Conversation();
    eng::Routine PassengerONBaord();

    // Penalties: 10 cash per hit, with sounds and the hit text.
    void Hit();
    void TrafficSounds();
    void DisableHitTxt();
    // The start-engine button: the engine runs, the bus rolls free, the controls come back.
    void StartEngine();
    eng::ObjRef mainSound;
    // Ad covers.
    void AdFailGamePlay();
    void AdsPanelOff();
    void ShowReward();
    void ShowRewardAD();

    // ---- the cabin (bodies in game_manager_cabin.cpp) ----
    eng::Ref<eng::MobileControlScheme> rigDemo;  // the package's control-scheme component
    eng::ObjRef LeftRight, Tilt, Steering;        // scheme buttons; child 0 is the selected mark
    eng::ObjRef ControlBtn;                       // in-level toggle; children 1 and 2 are its faces
    eng::Ref<eng::Image> steeringimg, dashboargSteering;
    std::vector<std::shared_ptr<eng::Sprite>> dashBoardSteeringlist;  // by "Steering"
    eng::Ref<eng::Image> dashBoardMainScreen;
    std::vector<std::shared_ptr<eng::Sprite>> dashBoardMainScreenlist;  // by "dashBoard"
    std::vector<eng::ObjRef> mapShowOnDashBoardScreen;                // by "dashBoard"
    eng::ObjRef Dashboard;
    std::vector<eng::ObjRef> Drivers, BusBody;  // hidden in the dashboard view
    eng::ObjRef SeatBeltImage, SeatBeltButton;
    eng::ObjRef acOn, acOf, seatBeltWear, seatBeltNotWear, headLightOn, headLightOf, doorOn, doorOf;
    bool acisOn = false, seatBeltisOn = false, headLightisOn = false, doorisOn = false;
    std::vector<eng::Ref<eng::AudioSource>> Horns;
    std::vector<eng::Ref<eng::Button>> hornButtons;
    eng::ObjRef hornAdl2, hornOgl2, hornAdl3, hornOgl3;  // locked face and playable button of horns 2 and 3
    int HornButton = 0, WeatherButton = 0;               // what waits for its rewarded ad
    eng::ObjRef offRadioAllSound;                        // inactive: the radio is off
    int RadioSound = 0;                                  // the radio cycle's position
    eng::Ref<eng::Image> FuelIcon;                       // the gauge, 0..1
    eng::ObjRef Fuelbtn;                                 // pulses (its animator) while fuel is low
    eng::ObjRef FuelPanel;
    eng::Ref<eng::Image> Fuelbar;
    eng::Ref<eng::Text> Fueltxt;
    bool fuelbuy = false;  // the refill bar is running
    bool fuelPulseChecked_ = false;  // the fuel button was looked at for its animator (a missing one is told once)

    static constexpr float kFuelPerSecond = 0.005f;
    static constexpr float kLowFuel = 0.2f;
    static constexpr int kFuelPrice = 3500;
    static constexpr float kRefillPerSecond = 0.6f;
    static constexpr int kSeatBeltBonus = 50;
    // The engine sound's pitch at rest and at the bus's top speed.
    static constexpr float kEngineIdlePitch = 0.8f;
    static constexpr float kEngineTopPitch = 1.9f;

    void ControlSettings();
    void Controls();
    // A scheme button of the control panel: switches to the stored scheme number (0 buttons, 1 steering wheel,
    // other tilt), keeps it and moves the marks.
    void ChooseControlScheme(int stored);
    void SeatBelt();
    void SeatBeltImgDisable();
    void SeatBeltDone();
    void AcOnOf();
    void DoorOnOf();
    void HeadLightOnOf();
    void HornPlay(int currentHorn);
    void HornStop(int currentHorn);
    void HornDisable();
    void HornEnable();
    void Horn2Clicked();
    void Horn3Clicked();
    void HornAdsCheck();
    void HornChangeGamePlay();
    void GetHornRewardTimeUp();
    void SetHorn(int hornButton);
    void OnSunnyButtonClicked();
    void OnSnowButtonClicked();
    void OnRainButtonClicked();
    void OnSunSetButtonClicked();
    void WeatherAdsCheck();
    void WeatherChangeGamePlay();
    void GetRewardTimeUp();
    void SetWeather(int weatherButton);
    void RadioOn();
    void RadioOff();
    void RadioPlay();
    void DashbordON();
    void DashbordOFF();
    void FuelbtnClick();
    void PurchaseFuel();
    void RewardFuel();
    void FuelClose();
    void FuelRewardAD();
    // Every physics step: the fuel gauge, the low-fuel pulse and the refill bar.
    void fixedUpdate() override;

    static void bind(eng::ClassBuilder<GameManager>& b);

    // Puts the player's bus on the position and rotation of `where` (nothing when either is missing).
    void placePlayerAt(const eng::ObjRef* where);
    // Notes every object of a level as it stands at the level's start (shown or not, where it is), and puts them
    // all back so.
    void rememberLevelStart(eng::SceneObject& level);
    void restoreLevelStart();
    // The quality setting's shadows and far clip.
    void applyQuality();

private:
    // The horn's and the weather's rewarded change: the ad, then the loading card for 3 s, then the change.
    void rewardedChange(void (GameManager::*onReward)());
    void showRewardLoading(void (GameManager::*timeUp)());
    void hideRewardLoading();
    struct StartState {
        eng::ObjRef object;
        bool active = true;
        eng::Vec3 position{0.f};
        eng::Quat rotation{1.f, 0.f, 0.f, 0.f};
    };
    std::vector<StartState> levelStart_;
    static void bindPenalties(eng::ClassBuilder<GameManager>& b);
    static void bindCabin(eng::ClassBuilder<GameManager>& b);
    // The cabin set-up at scene start: control scheme, pictures, radio station.
    void setUpCabin();
    void showSchemeMarks(int stored);
    // The engine sound follows the bus: pitch with speed, volume with the throttle.
    void engineSound();

    eng::Routine reloadAfter(float seconds, bool nextLevel, bool restart);
    eng::Routine engineSoundAfter(float seconds);
};
