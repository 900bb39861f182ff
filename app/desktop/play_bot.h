// A player in the window, for the desktop play test: from a fresh install it
// accepts the privacy notice, goes through the menu, the garage and the level
// grid into city level 0, drives it to its end, then does the same with
// parking level 0. Everything it does goes in through SDL's event queue and
// the pointer, as a person's hands would: the pointer is warped onto a button
// and clicked, keys go down and up. The route autopilot only advises which
// pedals and which way to steer; the bot turns that into key presses.
#pragma once

#include "app/desktop/widget_tree.h"

#include <SDL.h>

#include <set>
#include <string>
#include <vector>

namespace desktop {

class PlayBot {
public:
    // `plan` picks what is played after the menus: "" city level 0 then parking level 0; "offroad" off-road level
    // 0; "flying" city level 1 with its flying section; "slalom" slalom level 1; "chase" a chase run, revived once
    // by its rewarded ad, to its game-over menu.
    explicit PlayBot(SDL_Window* window, std::string plan = "");
    ~PlayBot();

    // Once a frame, before its events are read: what the player does now. `adUp` when a full-screen ad covers
    // the game.
    void step(const std::vector<Widget>& widgets, eng::Vec2 windowSize, bool adUp);

    bool finished() const { return finished_; }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Levels completed so far.
    int completed() const { return completed_; }
    // True for one step after the bot took a frame worth a screenshot (driving, the pause panel).
    const std::string& moment() const { return moment_; }

private:
    enum class Phase { City, Parking, Done };
    // The menu's presses into the level of the plan, the first that can be pressed wins.
    std::vector<std::string> menuOrder() const;
    // The moment a mode's picture is taken while it is played.
    void modeMoments(const std::string& scene);
    // Holds the left mouse button down on the left (-1) or right (1) half of the window, or lets go (0).
    void holdPointer(int side, eng::Vec2 windowSize);
    bool drivingSomething() const;
    std::string plan_;
    int heldSide_ = 0;
    int modeFrames_ = 0;
    bool modeShot_ = false;
    bool revived_ = false;
    int arrivedFrames_ = 0;
    bool click(const std::string& tail, const std::vector<Widget>& widgets);
    void clickAt(eng::Vec2 p);
    void key(SDL_Keycode k, bool down);
    void releaseKeys();
    void drive();

    SDL_Window* window_;
    Phase phase_ = Phase::City;
    int frame_ = 0;
    int wait_ = 0;        // frames before the next click
    int mouseStage_ = 0;  // 1: moved, 2: pressed
    eng::Vec2 mouseAt_{0.f};
    std::set<SDL_Keycode> held_;
    float steerDebt_ = 0.f, throttleDebt_ = 0.f, brakeDebt_ = 0.f;
    int adFrames_ = 0;
    int idleFrames_ = 0;
    int drivingFrames_ = 0;
    bool pausedOnce_ = false;
    bool menuShot_ = false;
    bool drivingShot_ = false;
    int drivingShotAt_ = 0;
    std::string pendingMoment_;
    bool adSeen_ = false;
    int waitedForAd_ = 0;
    int pauseStage_ = 0;
    int completed_ = 0;
    bool finished_ = false;
    std::string failure_;
    std::string moment_;
    std::string lastClicked_;
};

}  // namespace desktop
