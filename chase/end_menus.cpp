/*
 * Carries a chase from its live score to its end and back into a new run. The gameplay menu
 * follows the score through an event, the revive menu offers a continue against a countdown, and
 * the game-over menu restarts or goes home. Skip and a countdown that runs out both lead to the
 * game-over menu, while Continue asks for a rewarded ad and raises an event if it succeeds.
 * Callbacks that may come back late hold a Ref to their menu and test it, because a scene load can
 * destroy the menu in the meantime.
 */
#include "chase/end_menus.h"

#include "chase/game_manager_carvs_cops.h"
#include "chase/level_loader.h"
#include "chase/menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "services/admob_ad_manager.h"
#include "state/keys.h"

#include <algorithm>
#include <cmath>

namespace chase {

ENG_REGISTER(GameplayMenu)
ENG_REGISTER(EndScreen)
ENG_REGISTER(GameoverMenu)
ENG_REGISTER(Timer)
ENG_REGISTER(ReviveMenu)

namespace {
void setClickable(const eng::Ref<eng::Button>& b, bool on) {
    if (eng::Button* button = b.get()) button->setInteractable(on);
}
// Null both when no object carries the tag and when the tagged object lacks the component, so
// callers need a single check.
GameManager_CarvsCops* taggedController() {
    eng::SceneObject* o = eng::engine().findWithTag("GM");
    return o ? o->getComponent<GameManager_CarvsCops>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- GameplayMenu

void GameplayMenu::SetEnable() {
    Menu::SetEnable();
    // The event only reports later changes, so the current score is written at once; otherwise the
    // old text would stand until the next point.
    if (GameManager_CarvsCops* gm = taggedController()) UpdateScore(gm->_score);
    // The HUD hides by its canvas and stays enabled, so it listens once however often it opens.
    if (!score_.attached()) score_.attach(GameManager_CarvsCops::OnUpdateScore, [this](int s) { UpdateScore(s); });
}

// The listener captures this, so it must be gone before the menu is. Once detached, the next
// SetEnable attaches it again.
void GameplayMenu::onDisable() { score_.detach(); }

void GameplayMenu::UpdateScore(int score) {
    if (eng::Text* t = _scoreText.get()) t->setText(std::to_string(score));
}

void GameplayMenu::bind(eng::ClassBuilder<GameplayMenu>& b) {
    b.base<Menu>().field("_scoreText", &GameplayMenu::_scoreText).op("UpdateScore", &GameplayMenu::UpdateScore);
}

// ---------------------------------------------------------------- EndScreen

void EndScreen::SetEnable() {
    Menu::SetEnable();
    SetScore();
    SetBestScore();
}

int EndScreen::GetScore() const {
    // With no game manager the score counts as 0, which can never beat a stored best of 0 or more.
    const GameManager_CarvsCops* gm = GameManager_CarvsCops::find();
    return gm ? gm->_score : 0;
}

void EndScreen::SetScore() {
    if (eng::Text* t = _scoreText.get()) t->setText(std::to_string(GetScore()));
}

void EndScreen::SetBestScore() {
    const int score = GetScore();
    const int best = eng::prefs().getInt(keys::kHighScore, 0);
    eng::Text* t = _bestText.get();
    // A tie writes nothing. With a best of 120, a score of 120 shows 120 and returns; a score of
    // 150 shows 150 and is stored. The store does not depend on the text being present.
    if (best >= score) {
        if (t) t->setText(std::to_string(best));
        return;
    }
    if (t) t->setText(std::to_string(score));
    eng::prefs().setInt(keys::kHighScore, score);
}

void EndScreen::bind(eng::ClassBuilder<EndScreen>& b) {
    b.base<Menu>()
        .field("_scoreText", &EndScreen::_scoreText)
        .field("_bestText", &EndScreen::_bestText)
        .op("SetScore", &EndScreen::SetScore)
        .op("SetBestScore", &EndScreen::SetBestScore);
}

// ---------------------------------------------------------------- GameoverMenu

void GameoverMenu::awake() {
    Menu::awake();
    _menuController = eng::Ref<MenuManager>(MenuManager::instance.get());
}

void GameoverMenu::start() {
    // Second chance for the reference: awake takes whatever instance exists at that moment, which
    // may be none yet.
    if (!_menuController) _menuController = eng::Ref<MenuManager>(MenuManager::GetInstance());
    OnButtonPressed(_restartButton.get(), [this] { HandleRestartButtonPressed(); });
    OnButtonPressed(_homeButton.get(), [this] { HandleHomeButtonPressed(); });
}

void GameoverMenu::HandleHomeButtonPressed() { LevelLoader::LoadLevel(1); }

void GameoverMenu::HandleRestartButtonPressed() {
    // Keeps a second press from starting another reload while the first is under way.
    setClickable(_restartButton, false);
    // This menu goes with the scene it reloads, so the completion runs on the fresh scene's game-over menu.
    LevelLoader::runAcrossLoad(LevelLoader::ReloadLevelAsync([] {
        // The lambda captures nothing on purpose: the menu that was pressed no longer exists by
        // now, so the new one is looked up.
        if (auto* fresh = eng::engine().findObjectOfType<GameoverMenu>()) fresh->ReloadLevel();
    }));
}

// Loads nothing itself: it is the step after the load, and puts the fresh scene straight into play
// as the main menu's Play button does. Menus already open there are closed first, so the gameplay
// menu ends up alone on the stack.
void GameoverMenu::ReloadLevel() {
    MenuManager* m = _menuController.get();
    if (!m) m = MenuManager::GetInstance();
    if (m) {
        while (m->stackSize() > 0) m->CloseMenu();
        m->OpenMenu(MenuType::Gameplay);
    }
    if (GameManager_CarvsCops* gm = GameManager_CarvsCops::find()) {
        gm->_isPlaying = true;
        gm->StartCopGenerator();
    }
}

void GameoverMenu::bind(eng::ClassBuilder<GameoverMenu>& b) {
    b.base<Menu>()
        .field("_restartButton", &GameoverMenu::_restartButton)
        .field("_homeButton", &GameoverMenu::_homeButton)
        .field("_menuController", &GameoverMenu::_menuController)
        .op("HandleRestartButtonPressed", &GameoverMenu::HandleRestartButtonPressed)
        .op("HandleHomeButtonPressed", &GameoverMenu::HandleHomeButtonPressed)
        .op("ReloadLevel", &GameoverMenu::ReloadLevel);
}

// ---------------------------------------------------------------- Timer

void Timer::PlayTimer(std::function<void(std::string)> text, std::function<void(float)> amount,
                      std::function<void()> onTimerEnd) {
    // Two countdowns at once would both subtract from _remainingTime and run it down at double
    // speed, so the old one is stopped first.
    StopTimer();
    _timerRoutine = startRoutine(countdown(std::move(text), std::move(amount), std::move(onTimerEnd)), "countdown");
}

void Timer::StopTimer() {
    // May be called with nothing running. A stopped countdown does not reach its end callback,
    // which is what lets the revive buttons cancel the game over.
    if (_timerRoutine.running()) stopRoutine(_timerRoutine);
    _timerRoutine = {};
}

// The callbacks are taken by value because the coroutine outlives the call that starts it: it
// keeps its own copies across each wait, where references would dangle.
eng::Routine Timer::countdown(std::function<void(std::string)> text, std::function<void(float)> amount,
                              std::function<void()> onTimerEnd) {
    // A duration of 0 or less skips the loop, so the end callback runs without any text or fill
    // being sent.
    _remainingTime = _duration;
    while (_remainingTime > 0.f) {
        // Rounded up, so the number stays at 1 until time is out and 0 is never shown. With a
        // duration of 5 and 2.3 left, the text is "3" and the fill 0.46.
        if (text) text(std::to_string(static_cast<int>(std::ceil(_remainingTime))));
        // The loop only starts with a positive duration, so the zero check matters if _duration is
        // changed while the countdown runs.
        if (amount) amount(_duration > 0.f ? std::clamp(_remainingTime / _duration, 0.f, 1.f) : 0.f);
        _remainingTime -= eng::time::deltaTime();
        co_await eng::NextFrame{};
    }
    if (onTimerEnd) onTimerEnd();
}

void Timer::bind(eng::ClassBuilder<Timer>& b) {
    b.field("_duration", &Timer::_duration).field("_remainingTime", &Timer::_remainingTime).op("StopTimer", &Timer::StopTimer);
}

// ---------------------------------------------------------------- ReviveMenu

void ReviveMenu::awake() {
    Menu::awake();
    // The timer must sit on this same object; without one the menu opens with no countdown and
    // waits for a button.
    _timer = eng::Ref<Timer>(object().getComponent<Timer>());
}

void ReviveMenu::start() {
    OnButtonPressed(_continueButton.get(), [this] { HandleContinueButtonPressed(); });
    OnButtonPressed(_skipButton.get(), [this] { HandleSkipButtonPressed(); });
}

void ReviveMenu::SetEnable() {
    Menu::SetEnable();
    // Both handlers lock their own button, so each opening has to unlock the two again. The
    // countdown likewise starts over in full.
    setClickable(_continueButton, true);
    setClickable(_skipButton, true);
    if (Timer* t = _timer.get()) {
        eng::Ref<ReviveMenu> self(this);
        t->PlayTimer(
            [self](std::string s) {
                if (self && self->_timerText) self->_timerText->setText(std::move(s));
            },
            [self](float f) {
                if (self && self->_timerFill) self->_timerFill->setFillAmount(f);
            },
            [self] {
                if (self) self->GameOver();
            });
    }
    startPulse(_continueButton.get());
}

void ReviveMenu::SetDisable() {
    Menu::SetDisable();
    stopPulse(_continueButton.get());
}

void ReviveMenu::HandleContinueButtonPressed() {
    setClickable(_continueButton, false);
    stopPulse(_continueButton.get());
    // Stopped before the ad is asked for, so that time cannot run out and end the game while the
    // ad is showing.
    if (Timer* t = _timer.get()) t->StopTimer();
    AdmobAdManager* ads = AdmobAdManager::instance.get();
    if (!ads) {
        // No ad manager in this run: no ad can be shown, and the menu waits for Skip.
        eng::log::warning("ReviveMenu: no ad manager, the continue cannot be offered");
        ADFail();
        return;
    }
    eng::Ref<ReviveMenu> self(this);
    ads->ShowRewardedVideoAd([self] { if (self) self->continueGame(); }, [self] { if (self) self->ADFail(); }, this);
}

// Only announces the continue; this menu neither closes itself nor resumes the run here.
void ReviveMenu::continueGame() { continuegame.raise(); }

// A failed ad leaves the menu as it is: countdown stopped, Continue unclickable, Skip the way out.
void ReviveMenu::ADFail() {}

void ReviveMenu::HandleSkipButtonPressed() {
    setClickable(_skipButton, false);
    stopPulse(_continueButton.get());
    // Without this the countdown could still expire and call GameOver again, closing and reopening
    // the game-over menu.
    if (Timer* t = _timer.get()) t->StopTimer();
    GameOver();
}

void ReviveMenu::GameOver() {
    if (MenuManager* m = MenuManager::GetInstance()) {
        // CloseMenu takes no argument, so this relies on the revive menu being the one it closes;
        // the game-over menu then takes its place.
        m->CloseMenu();
        m->OpenMenu(MenuType::Gameover);
    }
}

void ReviveMenu::bind(eng::ClassBuilder<ReviveMenu>& b) {
    // GameOver, continueGame and ADFail are not registered: they are reached from the countdown,
    // the ad callbacks and the button handlers.
    b.base<Menu>()
        .field("_continueButton", &ReviveMenu::_continueButton)
        .field("_skipButton", &ReviveMenu::_skipButton)
        .field("_timerText", &ReviveMenu::_timerText)
        .field("_timerFill", &ReviveMenu::_timerFill)
        .field("_timer", &ReviveMenu::_timer)
        .op("HandleContinueButtonPressed", &ReviveMenu::HandleContinueButtonPressed)
        .op("HandleSkipButtonPressed", &ReviveMenu::HandleSkipButtonPressed);
}

}  // namespace chase
