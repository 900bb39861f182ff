// The bus garage: browse the showroom buses with their four rating bars and
// price, buy a bus with cash, unlock one with rewarded ads (one ad for buses
// 0 to 7, two from bus 8), unlock every bus after five ads, and take the shown
// bus to the gameplay scenes through CheckTruck.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/ui/ui.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"

#include <vector>

class BusSelectionHandler : public eng::Component {
    ENG_COMPONENT(BusSelectionHandler)
public:
    // The bus shown or chosen; the gameplay scenes read it.
    static inline int& CheckTruck = handover::CheckTruck;
    // The garage's developer keys (N wipes the store, P adds cash). Off unless the
    // game was started with the developer switch: one press of N would wipe a player's progress.
    static inline bool developerKeys = false;

    // ---- scene references, per bus (element n is bus n) ----
    std::vector<eng::ObjRef> Trucks;           // showroom bus models, each with a CarController
    std::vector<eng::ObjRef> Buttons;          // selector buttons: child 0 highlight, 2 owned mark, 3 lock mark
    std::vector<eng::ObjRef> camPositions;     // where the orbit camera's target goes for each bus
    std::vector<eng::ObjRef> camPSet;          // the alternative camera point of each bus (SetP)
    std::vector<eng::ObjRef> busPointLights;   // the spotlight over each bus
    std::vector<eng::ObjRef> busDoor;          // each bus's door, an Animator with "DoorOpen" and "DoorClose"
    std::vector<eng::ObjRef> BusIndicateLight; // each bus's indicator-light object
    std::vector<int> CarPrice;                 // cash price of bus n at element n - 1
    std::vector<float> speedvalue, accelvalue, handlingvalue, comfortvalue;  // ratings, 0..1
    eng::Ref<eng::Image> speed, accel, handling, comfort;  // the four rating bars (filled images)
    std::vector<eng::Color> particlcolors;     // the showroom burst's colour for each bus
    eng::Ref<eng::ParticleSystem> SpawnParicle;  // burst on SelectTruck; its first four children take the colour

    // ---- the garage panel ----
    eng::ObjRef BuyBtn, LockImage, SelectBtn;  // buy and lock for a bus not owned, select for an owned one
    eng::ObjRef unlockcarbtn;                  // watch an ad to unlock the shown bus
    eng::ObjRef UnlockAllCarsBtn;              // the unlock-every-bus offer
    eng::Ref<eng::Text> VideoAdCounter;        // "count/needed" of the shown ad offer
    eng::Ref<eng::Text> TruckPriceTxt;         // price of the shown bus
    eng::Ref<eng::Text> Totalcash;             // the cash balance
    eng::ObjRef truckPurchased, Insufficientcash;  // purchase-done and not-enough-cash notices
    eng::ObjRef nextButton, previousButton;    // browse arrows
    eng::ObjRef BusSelectionHandlerPanel, MainPanel, modepanel;
    eng::ObjRef LoadingPanel;                  // the garage's own loading overlay
    eng::Ref<eng::AudioSource> ButtonClick;
    eng::Ref<eng::OrbitCamera> vehicleCam;     // the showroom camera; only its target is moved here

    // ---- state ----
    bool video = false;  // the next purchase is paid by an earned ad reward

    // ---- operations (the garage's buttons) ----
    void Next();
    void Previous();
    // Shows bus a as the only showroom bus and marks its selector button.
    void SelectTruck(int a);
    // Buys the shown bus with cash, or for free after an earned reward.
    void BuyCar();
    // The per-bus rewarded unlock (RewardGiven on the reward).
    void EarnedReward();
    // One rewarded ad watched towards the shown bus.
    void RewardGiven();
    // Covers the screen with LoadingPanel for 5 seconds.
    void UnlockAllCars();
    // The unlock-every-bus offer's rewarded ad (RewardUnlockingCars on the reward); the scene's button calls it
    // with UnlockAllCars.
    void WatchUnlockAllAd();
    // One rewarded ad watched towards the unlock-every-bus offer.
    void RewardUnlockingCars();
    // Hide LoadingPanel ("ShowRewardedAd" is the delayed call of UnlockAllCars).
    void ShowReward();
    void ShowRewardedAd();
    // The player takes the shown bus: on to the mode selection.
    void TruckSelected();
    // Leaves the garage: back to bus 0 and the front panel.
    void BackfromSelection();
    // Every spotlight and indicator light off.
    void backToMain();
    // Moves the orbit camera's target to the shown bus's alternative point over 1 second.
    void SetP();
    void ADFail();

    void onEnable() override;
    void start() override;
    void update() override;

    static void bind(eng::ClassBuilder<BusSelectionHandler>& b);

private:
    // CheckTruck as a field of the component, for scene checks.
    int checkTruck() const { return CheckTruck; }
    void setCheckTruck(int n) { CheckTruck = n; }
    // Buttons, price, unlock offer and bars for bus n.
    void showBus(int n);
    bool owned(int n) const;
    int price(int n) const;
    void fillBars(int n);
    void lightsOff();
    void showOnlyTruck(int n);
    // Spotlight, open door, hazard lights and indicator object of bus n.
    void lightUp(int n);
    void playDoor(int n, const char* state);
    void moveCameraTarget(int n);
    void showAdCounter(int n);
    void click();
    void developerKeysCheck();
};
