// The splash: starts the second analytics service, counts app starts, asks for
// the privacy notice until it is accepted once, and loads the main menu behind
// a loading panel.
#pragma once

#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <string>

class SplashScene : public eng::Component {
    ENG_COMPONENT(SplashScene)
public:
    eng::ObjRef PrivacyPanel;               // the notice with its accept button and policy link
    eng::ObjRef LoadingPanel;
    eng::Ref<eng::Text> LoadingPercentage;  // "<size=35>N%</size>" while loading
    float loadingTime = 3.f;                // seconds the loading routine takes
    eng::Ref<eng::Slider> fillImage;        // the loading bar, driven with 0..100
    std::string privacyPolicyUrl;           // opened by PrivacyPolicy
    // The scene's choice of what loads the menu: the loading routine from start
    // (the player sees the bar fill), or a LoadScene call the scene makes itself.
    bool loadWithRoutine = false;

    float timer = 0.f;                      // seconds the loading routine has run (the routine writes it)

    // The accept button: hides the notice, shows the loading panel, records the acceptance.
    void Accept();
    // The notice's link button: opens the privacy-policy page in the browser.
    void PrivacyPolicy();
    // Loads the menu by the delayed call "LoadFristScene" 2 seconds later.
    void LoadScene();
    // Starts the asynchronous load of build index 1, activating as soon as it has loaded.
    void LoadFristScene();

    void start() override;

    static void bind(eng::ClassBuilder<SplashScene>& b);

private:
    // Loads the next scene of the build list while the bar fills over loadingTime;
    // the bar stands still while the privacy notice is up.
    eng::Routine LoadingRoutine();
};
