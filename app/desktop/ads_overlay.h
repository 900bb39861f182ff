// The simulated ads on the desktop, inside an ImGui frame: a full-window test
// ad with its close button and reward countdown while one shows, each
// visible banner as a labelled rectangle in its slot, and the ads SDK's
// consent form while it waits for the player's answer.
#pragma once

#include "app/desktop/widget_tree.h"
#include "platform/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

namespace desktop {

class Fonts;

class AdsOverlay {
public:
    explicit AdsOverlay(const Fonts& fonts) : fonts_(fonts) {}

    // Whether a full-screen ad is on screen now; the game's widgets are hidden under it.
    bool fullScreen() const;
    // Where the full-screen ad's Close button sits in a window of `size` points.
    static ScreenRect closeButton(eng::Vec2 size);
    // Where the banners on screen sit in a window of `size` points.
    static std::vector<ScreenRect> bannerRects(eng::Vec2 size);
    // Draws the ad on screen (if any) and the banners over a window of `size` points.
    void draw(eng::Vec2 size);
    // After draw(): the pointer is over an ad or a banner.
    bool pointerOver() const { return pointerOver_; }

    // While a full-screen ad is up it has the input: a key, a click or a pad button going down is the ad's and
    // reaches nothing under it (Escape and the pad's back buttons close the ad, a click acts on its Close
    // button through the ad's own window). True when `e` was taken so; releases always pass, so that what was
    // held before the ad came up is let go.
    bool takes(const SDL_Event& e) const;

    // The lines the full-screen ad shows: what it is, its unit and, for the rewarded kinds, the countdown.
    std::string adText();

private:
    void drawBanners(eng::Vec2 size);
    void drawConsentForm(eng::Vec2 size);

    const Fonts& fonts_;
    bool pointerOver_ = false;
    std::uint64_t rewardSeenFor_ = 0;  // the ad whose reward countdown was seen running
};

}  // namespace desktop
