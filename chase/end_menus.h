// The chase screens during and after a run: the HUD with the live score, the
// end screen with the stored best score, the game-over menu (restart or home),
// the revive menu with its countdown, and the countdown itself.
#pragma once

#include "chase/menu.h"
#include "chase/static_event.h"

#include <functional>
#include <string>

namespace chase {

class MenuManager;

class GameplayMenu : public Menu {
    ENG_COMPONENT(GameplayMenu)
public:
    eng::Ref<eng::Text> _scoreText;

    void UpdateScore(int score);
    void SetEnable() override;
    void onDisable() override;

    static void bind(eng::ClassBuilder<GameplayMenu>& b);

private:
    Subscription<int> score_;
};

class EndScreen : public Menu {
    ENG_COMPONENT(EndScreen)
public:
    eng::Ref<eng::Text> _scoreText, _bestText;

    void SetEnable() override;
    int GetScore() const;
    void SetScore();
    // Shows the stored best, or stores and shows this run's score when it beats it.
    void SetBestScore();

    static void bind(eng::ClassBuilder<EndScreen>& b);
};

class GameoverMenu : public Menu {
    ENG_COMPONENT(GameoverMenu)
public:
    eng::Ref<eng::Button> _restartButton, _homeButton;
    eng::Ref<MenuManager> _menuController;

    void awake() override;
    void start() override;
    void HandleRestartButtonPressed();
    void HandleHomeButtonPressed();
    // Completion of a restart, in the freshly loaded scene: every open menu closed, the HUD open, a new run.
    void ReloadLevel();

    static void bind(eng::ClassBuilder<GameoverMenu>& b);
};

// A countdown that reports the whole seconds left and the share of time left every frame.
class Timer : public eng::Component {
    ENG_COMPONENT(Timer)
public:
    float _duration = 5.f;  // seconds
    float _remainingTime = 0.f;
    eng::RoutineHandle _timerRoutine;

    void PlayTimer(std::function<void(std::string)> text, std::function<void(float)> amount,
                   std::function<void()> onTimerEnd);
    void StopTimer();
    bool running() const { return _timerRoutine.running(); }

    static void bind(eng::ClassBuilder<Timer>& b);

private:
    eng::Routine countdown(std::function<void(std::string)> text, std::function<void(float)> amount,
                           std::function<void()> onTimerEnd);
};

class ReviveMenu : public Menu {
    ENG_COMPONENT(ReviveMenu)
public:
    eng::Ref<eng::Button> _continueButton, _skipButton;
    eng::Ref<eng::Text> _timerText;
    eng::Ref<eng::Image> _timerFill;
    eng::Ref<Timer> _timer;

    // Raised when the player earned the continue.
    inline static StaticEvent<> continuegame;

    void awake() override;
    void start() override;
    void SetEnable() override;
    void SetDisable() override;
    void HandleContinueButtonPressed();
    void HandleSkipButtonPressed();

    static void bind(eng::ClassBuilder<ReviveMenu>& b);

private:
    void continueGame();
    void ADFail();
    void GameOver();
};

}  // namespace chase
