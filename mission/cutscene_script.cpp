/*
 * Passes the cues of a cutscene on to the GameManager and to the walking figure's animator; a
 * missing ad manager or GameManager is skipped without notice.
 */
#include "mission/cutscene_script.h"

#include "mission/game_manager.h"
#include "mission/scene_helpers.h"
#include "platform/ui/animator.h"
#include "services/admob_ad_manager.h"

ENG_REGISTER(CutsceneScript)

void CutsceneScript::bind(eng::ClassBuilder<CutsceneScript>& b) {
    b.field("Character", &CutsceneScript::Character)
        .op("AfterCutscene", &CutsceneScript::AfterCutscene)
        .op("AfterCutsceneFLy", &CutsceneScript::AfterCutsceneFLy)
        .op("PlayWalk", &CutsceneScript::PlayWalk);
}

void CutsceneScript::AfterCutscene() {
    // The interstitial is requested first, but the level start does not wait for its result.
    if (AdmobAdManager* a = AdmobAdManager::instance.get()) a->ShowAdmobInterstitialAd();
    if (GameManager* gm = GameManager::Instance.get()) gm->StartLevel();
}

void CutsceneScript::AfterCutsceneFLy() {
    if (GameManager* gm = GameManager::Instance.get()) gm->StartFlyLevel();
}

void CutsceneScript::PlayWalk() {
    if (auto* animator = mission::required<eng::Animator>(Character, "CutsceneScript", "Character", "animator")) {
        // Nothing here clears the bool, so the figure walks on until something else stops it.
        animator->setBool("walk", true);
    }
}
