#include "app/desktop/play_bot.h"

#include "app/desktop/ads_overlay.h"
#include "app/desktop/bindings.h"
#include "app/desktop/controls.h"
#include "app/runner/autopilot.h"
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/core/quit.h"
#include "platform/system/ads.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/button.h"
#include "platform/ui/ui.h"

#include <cmath>

namespace desktop {
namespace {

// Frames between two clicks: a person reads a panel before pressing on.
constexpr int kClickPause = 30;
// A full-screen ad is looked at for a second before it is closed.
constexpr int kAdFrames = 60;
// Frames without anything to press or drive before the bot gives up (a minute of game).
constexpr int kStuckFrames = 3600;

bool visible(const std::string& tail, const std::vector<Widget>& widgets) {
    for (const Widget& w : widgets) {
        const std::string p = w.object->path();
        if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    return false;
}

}  // namespace

PlayBot::PlayBot(SDL_Window* window, std::string plan) : plan_(std::move(plan)), window_(window) {
    runner::Autopilot& bot = runner::Autopilot::get();
    bot.advisory = true;
    bot.setEnabled(true);
    eng::log::info("play bot: on" + (plan_.empty() ? std::string() : ", playing " + plan_));
}

PlayBot::~PlayBot() {
    runner::Autopilot::get().setEnabled(false);
    runner::Autopilot::get().advisory = false;
}

void PlayBot::clickAt(eng::Vec2 p) {
    mouseAt_ = p;
    mouseStage_ = 1;
    SDL_WarpMouseInWindow(window_, static_cast<int>(p.x), static_cast<int>(p.y));
}

bool PlayBot::click(const std::string& tail, const std::vector<Widget>& widgets) {
    Binding b;
    b.buttons = {tail};
    eng::Button* button = pressable(b, widgets);
    if (!button) return false;
    for (const Widget& w : widgets) {
        if (w.object != &button->object()) continue;
        eng::log::info("play bot: presses " + w.object->path());
        lastClicked_ = w.object->path();
        clickAt((w.rect.min + w.rect.max) * 0.5f);
        wait_ = kClickPause;
        return true;
    }
    return false;
}

void PlayBot::key(SDL_Keycode k, bool down) {
    if (down == held_.contains(k)) return;
    if (down) held_.insert(k);
    else held_.erase(k);
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    SDL_PushEvent(&e);
}

void PlayBot::releaseKeys() {
    const std::set<SDL_Keycode> all = held_;
    for (SDL_Keycode k : all) key(k, false);
    if (heldSide_ != 0) holdPointer(0, eng::Vec2(0.f));
}

std::vector<std::string> PlayBot::menuOrder() const {
    std::vector<std::string> order = {"PrivacyPanel/Accept", "ProfileSetup/PlayerProfile/Done", "StatementPanel/Ok",
                                      "startEnginePanel/Start"};
    if (plan_ == "offroad") {
        order.insert(order.end(), {"OffroadGrid/Level1", "ModePanel/OffroadMode"});
    } else if (plan_ == "flying") {
        order.insert(order.end(), {"CityGrid/Level2", "ModePanel/CityMode"});
    } else if (plan_ == "slalom") {
        order.insert(order.end(), {"SlalomLevelSelection/Level1", "ModePanel/LotParkingMode", "ModePanel/SlalomMode"});
    } else if (plan_ == "chase") {
        order.insert(order.end(), {"MainMenuCanvas/Play", "ModePanel/BusVsCops"});
    } else {
        order.push_back(phase_ == Phase::City ? "CityGrid/Level1" : "ParkingGrid/Level1");
        order.push_back(phase_ == Phase::City ? "ModePanel/CityMode" : "ModePanel/ParkingMode");
    }
    order.insert(order.end(), {"BusSelectionPanel/Select", "MainMenuPanel/Play"});
    return order;
}

void PlayBot::modeMoments(const std::string& scene) {
    if (plan_.empty() || modeShot_) return;
    const runner::Autopilot::Advice& a = runner::Autopilot::get().advice();
    ++modeFrames_;
    // Under way for a while: in the air for the flying section, at speed on the ground for the rest.
    const bool worth = plan_ == "flying" ? a.flying && modeFrames_ > 200
                                         : modeFrames_ > 300 && (plan_ == "chase" || std::fabs(a.speed) > 3.f);
    if (worth) {
        modeShot_ = true;
        moment_ = plan_;
        eng::log::info("play bot: a picture of " + plan_ + " in " + scene);
    }
}

void PlayBot::holdPointer(int side, eng::Vec2 windowSize) {
    if (side == heldSide_) return;
    SDL_Event e{};
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    if (heldSide_ != 0) {
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        e.button.x = static_cast<Sint32>(mouseAt_.x);
        e.button.y = static_cast<Sint32>(mouseAt_.y);
        SDL_PushEvent(&e);
    }
    heldSide_ = side;
    if (side == 0) return;
    // A thumb on that half of the screen, clear of the buttons at its edges.
    mouseAt_ = eng::Vec2(windowSize.x * (side > 0 ? 0.7f : 0.3f), windowSize.y * 0.55f);
    SDL_WarpMouseInWindow(window_, static_cast<int>(mouseAt_.x), static_cast<int>(mouseAt_.y));
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<Sint32>(mouseAt_.x);
    e.button.y = static_cast<Sint32>(mouseAt_.y);
    SDL_PushEvent(&e);
}

bool PlayBot::drivingSomething() const {
    if (eng::engine().activeSceneBuildIndex() <= 1) return false;
    const runner::Autopilot::State s = runner::Autopilot::get().state();
    return s == runner::Autopilot::State::Driving || s == runner::Autopilot::State::Flying;
}

// The autopilot's pedals and steering as keys: each held for the share of frames its advice asks for. The flying
// bus goes ahead on the up key and turns on Q and E; the chase turns with a thumb held on one half of the window.
void PlayBot::drive() {
    const runner::Autopilot::Advice& a = runner::Autopilot::get().advice();
    auto pulse = [](float want, float& debt) {
        debt += std::clamp(want, 0.f, 1.f);
        if (debt >= 0.5f) {
            debt -= 1.f;
            return true;
        }
        return false;
    };
    if (plan_ == "chase") {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        holdPointer(a.chaseTurn, eng::Vec2(static_cast<float>(w), static_cast<float>(h)));
        return;
    }
    if (a.flying) {
        key(SDLK_LEFT, false);
        key(SDLK_RIGHT, false);
        key(SDLK_DOWN, false);
        key(SDLK_UP, pulse(a.forward, throttleDebt_));
        float right = steerDebt_, left = -steerDebt_;
        const bool turnRight = a.turn > 0.f && pulse(a.turn, right);
        const bool turnLeft = a.turn < 0.f && pulse(-a.turn, left);
        steerDebt_ = a.turn > 0.f ? right : -left;
        key(SDLK_e, turnRight);
        key(SDLK_q, turnLeft);
        return;
    }
    key(SDLK_e, false);
    key(SDLK_q, false);
    // A steering key moves the wheel as a stick's travel: held while the wheel is short of where the advice
    // wants it, let go once it is there, as a player watching the wheel steers.
    const float steer = a.steer;
    const float wheel = eng::input::axis("Horizontal");
    constexpr float kStraight = 0.02f;
    key(SDLK_RIGHT, steer > kStraight && wheel < steer);
    key(SDLK_LEFT, steer < -kStraight && wheel > steer);
    // At a standstill the brake would back up an automatic bus: let go instead.
    const bool stopping = a.brake > 0.f && std::fabs(a.speed) < 0.3f;
    key(SDLK_UP, pulse(a.throttle, throttleDebt_));
    key(SDLK_DOWN, !stopping && pulse(a.brake, brakeDebt_));
}

void PlayBot::step(const std::vector<Widget>& widgets, eng::Vec2 windowSize, bool adUp) {
    ++frame_;
    moment_.clear();
    if (finished_ || failed()) return;
    // A click takes three frames: the pointer moves, the button goes down, then up.
    if (mouseStage_ > 0) {
        SDL_Event e{};
        e.button.windowID = SDL_GetWindowID(window_);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(mouseAt_.x);
        e.button.y = static_cast<Sint32>(mouseAt_.y);
        e.button.clicks = 1;
        if (mouseStage_ == 1) {
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.state = SDL_PRESSED;
            mouseStage_ = 2;
        } else {
            e.type = SDL_MOUSEBUTTONUP;
            e.button.state = SDL_RELEASED;
            mouseStage_ = 0;
        }
        SDL_PushEvent(&e);
        return;
    }
    if (adUp) {
        releaseKeys();
        idleFrames_ = 0;
        adSeen_ = true;
        // A rewarded ad is watched to its reward, as a player who wants it would.
        const auto showing = eng::ads::showing();
        const bool rewardComing = showing && showing->rewardPending;
        if (++adFrames_ >= kAdFrames && !rewardComing) {
            adFrames_ = 0;
            const ScreenRect close = AdsOverlay::closeButton(windowSize);
            eng::log::info("play bot: closes the ad");
            clickAt((close.min + close.max) * 0.5f);
        }
        return;
    }
    adFrames_ = 0;
    if (wait_ == 0 && !pendingMoment_.empty()) {
        moment_ = pendingMoment_;
        pendingMoment_.clear();
        wait_ = 1;
        return;
    }
    if (wait_ > 0) {
        --wait_;
        if (Controls::drivenBus()) drive();
        return;
    }

    const std::string scene = eng::engine().activeSceneName();
    if (frame_ % 600 == 0) {
        eng::log::info("play bot: frame " + std::to_string(frame_) + " in " + scene + ", autopilot " +
                       runner::Autopilot::stateName(runner::Autopilot::get().state()) + ", time scale " +
                       std::to_string(eng::engine().timeScale) + (Controls::drivenBus() ? ", driving" : ""));
    }
    // A panel the player reads and sends away comes first, driving or not.
    if (click("StatementPanel/Ok", widgets)) {
        releaseKeys();
        return;
    }
    if (visible("FailPanel/Restart", widgets) && pressable(Binding{"", "", {}, {}, {"FailPanel/Restart"}}, widgets)) {
        failure_ = "the level failed in " + scene;
        releaseKeys();
        return;
    }
    if (!plan_.empty()) {
        auto done = [&](const std::string& how) {
            releaseKeys();
            ++completed_;
            finished_ = true;
            phase_ = Phase::Done;
            eng::log::info("play bot: " + plan_ + " " + how);
            eng::application::requestQuit();
        };
        if (pressable(Binding{"", "", {}, {}, {"CompletePanel/Home"}}, widgets)) return done("completed");
        if (plan_ == "slalom" && scene.starts_with("Slalom") &&
            runner::Autopilot::get().state() == runner::Autopilot::State::Arrived) {
            // Every pick-up taken: the end card is read for two seconds.
            if (++arrivedFrames_ == 30) moment_ = "slalom_end";
            if (arrivedFrames_ >= 120) return done("played to its end");
            return;
        }
        if (plan_ == "chase") {
            if (!revived_ && pressable(Binding{"", "", {}, {}, {"ReviveCanvas/Continue"}}, widgets)) {
                releaseKeys();
                revived_ = true;
                eng::log::info("play bot: continues the run with the revive");
                click("ReviveCanvas/Continue", widgets);
                return;
            }
            if (pressable(Binding{"", "", {}, {}, {"GameoverCanvas/Home"}}, widgets)) {
                if (!revived_) {
                    failure_ = "the chase ended without a revive offer";
                    releaseKeys();
                    return;
                }
                return done("played to its end after a revive");
            }
        }
    }
    // The level's end: back to the menu for the next one, or done.
    if (plan_.empty() && pressable(Binding{"", "", {}, {}, {"CompletePanel/Home"}}, widgets)) {
        releaseKeys();
        ++completed_;
        eng::log::info("play bot: level " + std::to_string(completed_) + " completed");
        if (phase_ == Phase::City) {
            phase_ = Phase::Parking;
            click("CompletePanel/Home", widgets);
        } else {
            phase_ = Phase::Done;
            finished_ = true;
            eng::application::requestQuit();
        }
        return;
    }
    // The pause panel, once in the city level: Escape opens it, and Escape closes it again.
    if (pauseStage_ == 1 && visible("PausePanel/Resume", widgets)) {
        // After the pause's interstitial has come and gone (or 400 frames without one).
        if (!adSeen_ && ++waitedForAd_ < 400) return;
        if (++idleFrames_ == 30) moment_ = "pause";
        if (idleFrames_ >= 60) {
            if (eng::engine().timeScale != 0.f) {
                failure_ = "the game ran on behind the pause panel (time scale " +
                           std::to_string(eng::engine().timeScale) + ")";
                return;
            }
            eng::log::info("play bot: Escape closes the pause panel");
            key(SDLK_ESCAPE, true);
            key(SDLK_ESCAPE, false);
            pauseStage_ = 2;
            idleFrames_ = 0;
            wait_ = kClickPause;
        }
        return;
    }
    const std::vector<std::string> order = menuOrder();
    if (!Controls::drivenBus() && !drivingSomething()) {
        if (heldSide_ != 0) holdPointer(0, windowSize);
        for (const std::string& tail : order) {
            // The menu's picture, once, just before the first press of Play.
            if (!menuShot_ && tail == "MainMenuPanel/Play" && pressable(Binding{"", "", {}, {}, {tail}}, widgets)) {
                // The pointer off every button first, so that none shows its hover colour in the picture.
                menuShot_ = true;
                SDL_WarpMouseInWindow(window_, 2, static_cast<int>(windowSize.y * 0.5f));
                pendingMoment_ = "menu";
                wait_ = 3;
                return;
            }
            if (click(tail, widgets)) {
                idleFrames_ = 0;
                return;
            }
        }
    } else {
        ++drivingFrames_;
        modeMoments(scene);
        const runner::Autopilot::Advice& a = runner::Autopilot::get().advice();
        if (a.startEngine && click("RigCanvas/StartEngine", widgets)) return;
        if (a.startEngine) {
            key(SDLK_i, true);
            key(SDLK_i, false);
            wait_ = kClickPause;
            return;
        }
        if (a.gearUp) {
            key(SDLK_g, true);
            key(SDLK_g, false);
            wait_ = 10;
            return;
        }
        // The driving picture: the bus under way between the stops, its controls on screen.
        if (plan_.empty() && !drivingShot_ && phase_ == Phase::City && drivingFrames_ > 300 && a.speed > 5.f &&
            runner::Autopilot::get().state() == runner::Autopilot::State::Driving &&
            visible("RigCanvas/Pause", widgets)) {
            drivingShot_ = true;
            moment_ = "driving";
            drivingShotAt_ = drivingFrames_;
        }
        if (drivingShot_ && drivingFrames_ == drivingShotAt_ + 120 && phase_ == Phase::City && pauseStage_ == 0) {
            releaseKeys();
            key(SDLK_ESCAPE, true);
            key(SDLK_ESCAPE, false);
            pauseStage_ = 1;
            pausedOnce_ = true;
            adSeen_ = false;
            idleFrames_ = 0;
            return;
        }
        drive();
        idleFrames_ = 0;
        return;
    }
    if (++idleFrames_ > kStuckFrames) {
        std::string seen;
        for (eng::Button* b : pressableButtons(widgets)) seen += " " + b->object().path();
        failure_ = "nothing to press or drive in " + scene + " for a minute; buttons:" + seen;
    }
}

}  // namespace desktop
