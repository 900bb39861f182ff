/*
 * Offers two ways from the splash to the menu. With loadWithRoutine set, start launches
 * LoadingRoutine, which begins loading at once but holds the new scene back until the bar is full;
 * otherwise nothing loads until LoadScene or LoadFristScene is called. Accept and the routine meet
 * only in PrivacyPanel: Accept hides it, and the routine, which checks it every frame, then lets
 * its timer run.
 */
#include "frontend/splash_scene.h"

#include "platform/system/analytics.h"
#include "platform/system/browser.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "state/keys.h"

#include <algorithm>

namespace {

// Used by LoadFristScene alone. LoadingRoutine takes the active build index plus 1, so both reach
// the same scene only while the splash has index 0.
constexpr int kMenuBuildIndex = 1;

std::string percentLabel(int percent) { return "<size=35>" + std::to_string(percent) + "%</size>"; }

}  // namespace

void SplashScene::start() {
    eng::analytics::secondary::initialise();
    // Once accepted, the notice never shows again; until then it shows on every start.
    if (eng::prefs().getInt(keys::kGameOpenFirstTime) == 1 && PrivacyPanel) PrivacyPanel->setActive(false);
    if (LoadingPanel) LoadingPanel->setActive(true);
    eng::prefs().addInt(keys::kLogin, 1);
    if (loadWithRoutine) startRoutine(LoadingRoutine(), "LoadingRoutine");
}

void SplashScene::Accept() {
    if (PrivacyPanel) PrivacyPanel->setActive(false);
    if (LoadingPanel) LoadingPanel->setActive(true);
    eng::prefs().setInt(keys::kGameOpenFirstTime, 1);
}

void SplashScene::PrivacyPolicy() { eng::browser::openUrl(privacyPolicyUrl); }

void SplashScene::LoadScene() { invoke(&SplashScene::LoadFristScene, 2.f); }

void SplashScene::LoadFristScene() { eng::engine().loadSceneAsync(kMenuBuildIndex); }

eng::Routine SplashScene::LoadingRoutine() {
    timer = 0.f;
    auto load = eng::engine().loadSceneAsync(eng::engine().activeSceneBuildIndex() + 1);
    load->allowSceneActivation = false;
    while (true) {
        // A loadingTime of 0 ends the routine on its first pass, so the division below never gets
        // a zero divisor.
        if (!(timer < loadingTime)) {
            load->allowSceneActivation = true;
            co_return;
        }
        // The bar waits for the player's answer to the notice: the menu never replaces a notice nobody accepted.
        if (PrivacyPanel && PrivacyPanel->activeInHierarchy()) {
            co_await eng::NextFrame{};
            continue;
        }
        timer += eng::time::deltaTime();
        // With loadingTime 3, a timer of 1.5 gives 50 for the label and the bar; the clamp holds
        // an overshoot such as 3.02 at 100. The loop waits one more frame before it allows the
        // activation, so the full bar is set first.
        const float percent = std::clamp(timer / loadingTime, 0.f, 1.f) * 100.f;
        if (LoadingPercentage) LoadingPercentage->setText(percentLabel(static_cast<int>(percent)));
        if (fillImage) fillImage->setValue(percent);
        co_await eng::NextFrame{};
    }
}

void SplashScene::bind(eng::ClassBuilder<SplashScene>& b) {
    b.field("PrivacyPanel", &SplashScene::PrivacyPanel)
        .field("LoadingPanel", &SplashScene::LoadingPanel)
        .field("LoadingPercentage", &SplashScene::LoadingPercentage)
        .field("loadingTime", &SplashScene::loadingTime)
        .field("fillImage", &SplashScene::fillImage)
        .field("privacyPolicyUrl", &SplashScene::privacyPolicyUrl)
        .field("loadWithRoutine", &SplashScene::loadWithRoutine)
        .field("timer", &SplashScene::timer)
        .op("Accept", &SplashScene::Accept)
        .op("PrivacyPolicy", &SplashScene::PrivacyPolicy)
        .op("LoadScene", &SplashScene::LoadScene)
        .op("LoadFristScene", &SplashScene::LoadFristScene);
}

ENG_REGISTER(SplashScene)
