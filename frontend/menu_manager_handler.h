// The main menu: cash labels, the camera glide to the garage, the choice of
// mode, level and weather handed to the gameplay scenes, the three level
// grids kept in step with the saved progress, the menu's rewarded offers,
// the first-visit profile flow, the menu's ad calls and the outside links.
#pragma once

#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "state/handover.h"

#include <string>
#include <vector>

class MenuManagerHandler : public eng::Component {
    ENG_COMPONENT(MenuManagerHandler)
public:
    // The choices the gameplay scenes read; they outlive the menu.
    static inline int& LevelIndex = handover::LevelIndex;
    static inline std::string& Modename = handover::Modename;
    static inline std::string& weathername = handover::weathername;
    // The live menu component; empty while no menu scene is loaded.
    static inline eng::Ref<MenuManagerHandler> instance;

    // ---- scene references ----
    eng::ObjRef adNotAvailable;     // shown for 3 seconds after a failed rewarded ad
    eng::ObjRef MainMenuPanel;      // the front panel with the play button
    eng::ObjRef BusSelectionpanel;  // the garage panel
    eng::ObjRef LevelSelectionCity; // the level-selection panel, hidden when a level is picked
    eng::ObjRef LoadingPanel;       // full-screen loading panel
    eng::ObjRef AdLoading;          // loading-ad overlay
    std::vector<eng::Ref<eng::Text>> Cash;  // every label that shows the cash balance
    eng::ObjRef FirstADLoading;     // covers the menu for its first second
    eng::ObjRef CameraMain;         // the menu camera, carrying the garage orbit camera
    eng::ObjRef campos2;            // the garage camera point
    std::vector<eng::ObjRef> CityLevels, OffroadLevels, ParkingLevels;  // level buttons, element k is level k
    eng::ObjRef envMainMenu;        // the menu's environment, activated on creation
    eng::ObjRef busMainMenu;        // the showroom bus; hazard lights on at start
    eng::ObjRef indiCator;          // activated at start
    // The first-visit profile set-up, shown until it has been done once.
    eng::ObjRef privacyPolicy, playerprofile, avatarSelection, spalshToAvatar;
    // The main screen's profile summary and its way into the profile panel.
    eng::ObjRef mainScreenProfile, mainToAvatar;

    // ---- settings: outside links (http or https) ----
    std::string privacyPolicyUrl;    // the privacy-policy page
    std::string moreGamesUrl;        // the developer's page on the app store
    std::string rateUsUrl;           // this game's page on the app store
    std::string truckPromotionUrl;   // another game of the same developer

    int freeCashReward = 0;          // cash the free-cash offer pays

    // ---- state ----
    bool campos = false;     // the camera glides toward campos2
    int currentlevel = 0;    // the level key UnlockingLevels is applying
    std::string nextbus;     // store key of the lowest-numbered bus not yet owned ("G" + n)

    // ---- operations (buttons of the menu scene) ----
    // Starts the camera glide and switches from the front panel to the garage.
    void PlayClick();
    // Ends the glide: the orbit camera takes over (delayed call, 3 s after PlayClick).
    void CamScript();
    // Stores the mode and acts on it: the chase loads at once, lot parking shows the loading panel.
    void SelectMode(const std::string& s);
    // Stores the level and loads the current mode's gameplay scene (city and other modes 5 s later).
    void SelectLevel(int i);
    // Loads "GamePlay" (delayed call of SelectLevel).
    void LoadSceneDelay();
    // Stores the weather name, then asks for an interstitial.
    void SelectWeather(const std::string& w);
    // Re-applies the three level keys to the three grids, lowering a key above its grid's size.
    void UnlockingLevels();
    // Rewarded offer of free cash (RewardGiven).
    void EarnedReward();
    // Rewarded offer to unlock the current mode's next level (RewardGiven2).
    void LevelsReward();
    // Adds freeCashReward to "cash".
    void RewardGiven();
    // Raises the current mode's level key by one; other modes change nothing.
    void RewardGiven2();
    // Makes the bus named by nextbus owned.
    void RewardGivenBus();
    // Shows the ad-not-available notice for 3 seconds.
    void ADFail();
    // Hides the ad-not-available notice (delayed call of ADFail).
    void AdPanelOff();
    // Hide the loading-ad overlay.
    void ShowReward();
    void ShowRewardAD();
    void ShowRewardADBus();
    // Do nothing.
    void FreeBus();
    void ButtonEvent(const std::string&);
    void ShowInterAd();
    // Show or hide the medium-rectangle banner at the bottom left.
    void ShowRectanglAds();
    void showReactBanner();
    void HideRectBanner();
    void ExitClick();
    // The first-visit profile set-up until it has been done, else the main screen's summary.
    void GetProfileOpen();
    // Marks the profile set-up as done.
    void SetProfileOpen();
    // Outside links, opened in the system browser.
    void PrivacyLink();
    void MoreGames();
    void RateUsClicked();
    void TruckPromotionLink();
    // Quits the app at the end of the frame.
    void OnExitClick();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void bind(eng::ClassBuilder<MenuManagerHandler>& b);

private:
    void showCash();
    // Applies one mode's key to its grid; `parkingLayout` selects the parking buttons' child indices.
    void unlockGrid(std::string_view key, std::vector<eng::ObjRef>& buttons, std::string_view listName,
                    bool parkingLayout);
    eng::Routine HideFirstLoading();
};
