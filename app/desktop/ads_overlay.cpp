/*
 * Shows the simulated ads, the consent form and player notices from state that the ads, consent
 * and notice modules hold, so little is kept here between frames. draw() clears pointerOver_, then
 * draws the full-screen ad, the banners, the consent form and the notice strip in that order, and
 * the first three set the flag again where they cover the pointer. takes() works on the event side
 * and claims presses while an ad is up. Sizes scale by the smaller of width / 1920 and height /
 * 1080, mostly with a floor that keeps them legible in small windows.
 */
#include "app/desktop/ads_overlay.h"

#include "app/desktop/widget_drawer.h"
#include "platform/system/ads.h"
#include "platform/core/notice.h"
#include "platform/system/ads_consent.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace desktop {
namespace {

bool rewardedKind(eng::ads::AdKind k) {
    return k == eng::ads::AdKind::Rewarded || k == eng::ads::AdKind::RewardedInterstitial;
}

// Where a banner of `w` x `h` sits in a window of `size`.
ImVec2 slotOrigin(eng::ads::AdPosition p, float w, float h, eng::Vec2 size) {
    using eng::ads::AdPosition;
    // A 320 x 50 banner in a 1280 x 720 window gives centreX 480, right 960, centreY 335 and
    // bottom 670. Callers clamp w and h to the window first, so no origin is negative.
    const float left = 0.f, centreX = (size.x - w) * 0.5f, right = size.x - w;
    const float top = 0.f, centreY = (size.y - h) * 0.5f, bottom = size.y - h;
    switch (p) {
        case AdPosition::Top: return ImVec2(centreX, top);
        case AdPosition::Bottom: return ImVec2(centreX, bottom);
        case AdPosition::TopLeft: return ImVec2(left, top);
        case AdPosition::TopRight: return ImVec2(right, top);
        case AdPosition::BottomLeft: return ImVec2(left, bottom);
        case AdPosition::BottomRight: return ImVec2(right, bottom);
        case AdPosition::Center: return ImVec2(centreX, centreY);
    }
    // A value outside the cases above lands where Top does.
    return ImVec2(centreX, top);
}

// Position and size are set by the code before each Begin(), so ImGui must neither let the player
// move these windows nor remember them in its settings file.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav |
                                         ImGuiWindowFlags_NoScrollWithMouse;

}  // namespace

// At 1280 x 720 the unit is 0.667, so the button is about 147 x 60 with its corner near (1113,
// 20). At 640 x 360 the scaled 73 x 30 falls below the floor and 90 x 36 is used. draw() places
// the real button from this same rectangle, so the two agree.
ScreenRect AdsOverlay::closeButton(eng::Vec2 size) {
    const float unit = std::min(size.x / 1920.f, size.y / 1080.f);
    const eng::Vec2 button(std::max(220.f * unit, 90.f), std::max(90.f * unit, 36.f));
    const eng::Vec2 at(size.x - button.x - 30.f * unit, 30.f * unit);
    return {at, at + button};
}

// Repeats the visibility test, clamping and slot choice of drawBanners(); a change to one must be
// made in the other, or the reported rectangles stop matching what is drawn.
std::vector<ScreenRect> AdsOverlay::bannerRects(eng::Vec2 size) {
    std::vector<ScreenRect> out;
    for (const eng::ads::BannerState& b : eng::ads::banners()) {
        if (!b.visible) continue;
        const float w = std::min(static_cast<float>(b.size.width), size.x);
        const float h = std::min(static_cast<float>(b.size.height), size.y);
        if (w < 1.f || h < 1.f) continue;
        const ImVec2 at = slotOrigin(b.position, w, h, size);
        out.push_back({eng::Vec2(at.x, at.y), eng::Vec2(at.x + w, at.y + h)});
    }
    return out;
}

namespace {

// A message for the player that no screen owns (the disk is full, a save was kept aside): a dark strip at the top
// of the window, over everything, that lets the pointer through.
void drawNotice(const Fonts& fonts, eng::Vec2 size) {
    const std::string text = eng::notice::current();
    if (text.empty()) return;
    const float unit = std::min(size.x / 1920.f, size.y / 1080.f);
    // The width is capped last, so the window edge wins over the 300 floor: a window 300 wide gets
    // a strip of 280. At 1280 x 720 the strip is about 933 x 80.
    const ImVec2 box(std::min(size.x - 20.f, std::max(1400.f * unit, 300.f)), std::max(120.f * unit, 48.f));
    // Under the top banners' strip, where the game's own buttons are not.
    const ImVec2 at((size.x - box.x) * 0.5f, 64.f);
    // The foreground list is painted after all windows and belongs to none, so the strip stays
    // above even the consent form and has no window that could catch a click.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + box.x, at.y + box.y), IM_COL32(40, 20, 20, 235), 10.f * unit);
    const float pad = 16.f * unit;
    drawText(draw, fonts, std::max(30.f * unit, 12.f),
             ScreenRect{eng::Vec2(at.x + pad, at.y + pad), eng::Vec2(at.x + box.x - pad, at.y + box.y - pad)},
             IM_COL32(255, 236, 200, 255), text);
}

}  // namespace

bool AdsOverlay::fullScreen() const { return eng::ads::showing().has_value(); }

bool AdsOverlay::takes(const SDL_Event& e) const {
    if (!fullScreen()) return false;
    switch (e.type) {
        case SDL_KEYDOWN:
            // Only a fresh press closes the ad. Auto-repeat from a key already held when the ad
            // appeared is swallowed by the return below without closing it.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                eng::ads::closeShowing();
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                eng::ads::closeShowing();
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_TEXTINPUT: return true;
        // Besides releases, pointer motion and wheel events also go on to the caller.
        default: return false;
    }
}

// Runs after the ad and the banners. The answer is collected in two flags while the window is
// being built and handed to the consent module only after End().
void AdsOverlay::drawConsentForm(eng::Vec2 size) {
    if (!eng::ads::consent::formShowing()) return;
    // A dim backdrop over the whole window: the game waits for the answer.
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(ImVec2(size.x, size.y));
    // Asked for on each frame the form shows, which keeps the backdrop in front of the banners and
    // of a full-screen ad.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 150));
    ImGui::Begin("##consent_backdrop", nullptr, kPanelFlags);
    // Begin() has already used the background colour, so it is popped before the content is drawn.
    ImGui::PopStyleColor();
    const float unit = std::min(size.x / 1920.f, size.y / 1080.f);
    const ImVec2 form(std::max(1000.f * unit, 320.f), std::max(520.f * unit, 200.f));
    const ImVec2 at((size.x - form.x) * 0.5f, (size.y - form.y) * 0.5f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + form.x, at.y + form.y), IM_COL32(248, 248, 250, 255), 12.f * unit);
    const float pad = 40.f * unit;
    drawText(draw, fonts_, std::max(46.f * unit, 16.f),
             ScreenRect{eng::Vec2(at.x, at.y + pad), eng::Vec2(at.x + form.x, at.y + pad + 70.f * unit)},
             IM_COL32(30, 30, 40, 255), "Your privacy");
    drawText(draw, fonts_, std::max(30.f * unit, 12.f),
             ScreenRect{eng::Vec2(at.x + pad, at.y + 130.f * unit), eng::Vec2(at.x + form.x - pad, at.y + 330.f * unit)},
             IM_COL32(50, 50, 60, 255),
             "This game shows ads. May our ad partners use data from this device\nto choose the ads you see?");
    const ImVec2 button(std::max(360.f * unit, 120.f), std::max(90.f * unit, 36.f));
    // At 1920 x 1080 the form is 1000 x 520 at (460, 280), and the 360 x 90 buttons sit at y 670,
    // starting at x 580 and 980 with a gap of 40 between them.
    const float y = at.y + form.y - button.y - pad;
    ImGui::PushFont(fonts_.pick(button.y * 0.4f));
    // Scales the picked font to the exact height wanted: a 90-high button wants 36, so a font of
    // size 32 would be scaled by 1.125.
    ImGui::SetWindowFontScale(button.y * 0.4f / ImGui::GetFont()->FontSize);
    ImGui::SetCursorScreenPos(ImVec2(at.x + form.x * 0.5f - button.x - 20.f * unit, y));
    const bool accept = ImGui::Button("Consent", button);
    ImGui::SetCursorScreenPos(ImVec2(at.x + form.x * 0.5f + 20.f * unit, y));
    const bool decline = ImGui::Button("Do not consent", button);
    ImGui::SetWindowFontScale(1.f);
    ImGui::PopFont();
    ImGui::End();
    // The backdrop fills the window, so the pointer is over it wherever it is.
    pointerOver_ = true;
    if (accept) eng::ads::consent::acceptForm();
    else if (decline) eng::ads::consent::declineForm();
}

// Not a pure query: it records the ad's id while the reward is pending. "Reward earned" therefore
// appears only if an earlier call saw this same ad's countdown; a rewarded ad never seen pending
// reads "No reward with this ad". Comparing ids keeps one ad's countdown from counting for the
// next.
std::string AdsOverlay::adText() {
    const auto ad = eng::ads::showing();
    if (!ad) return {};
    std::string out = "Test ad\n";
    out += std::string(eng::ads::kindName(ad->kind)) + ", ad unit " + (ad->unitId.empty() ? "(none)" : ad->unitId);
    if (rewardedKind(ad->kind)) {
        char line[96];
        if (ad->rewardPending) {
            rewardSeenFor_ = ad->adId;
            // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when the time has run
            // out; a negative remainder is shown as 0.
            std::snprintf(line, sizeof line, "\nReward in %.0f s; closing now gives it up",
                          std::ceil(std::max(ad->rewardSecondsLeft, 0.0)));
        } else if (rewardSeenFor_ == ad->adId) {
            std::snprintf(line, sizeof line, "\nReward earned");
        } else {
            std::snprintf(line, sizeof line, "\nNo reward with this ad");
        }
        out += line;
    }
    return out;
}

void AdsOverlay::draw(eng::Vec2 size) {
    pointerOver_ = false;
    if (fullScreen()) {
        ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
        ImGui::SetNextWindowSize(ImVec2(size.x, size.y));
        ImGui::SetNextWindowFocus();
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(18, 20, 28, 255));
        ImGui::Begin("##fullscreen_ad", nullptr, kPanelFlags);
        ImGui::PopStyleColor();
        const float unit = std::min(size.x / 1920.f, size.y / 1080.f);
        const std::string text = adText();
        ScreenRect body{eng::Vec2(0.f, size.y * 0.25f), eng::Vec2(size.x, size.y * 0.65f)};
        drawText(ImGui::GetWindowDrawList(), fonts_, std::max(40.f * unit, 14.f), body, IM_COL32(235, 235, 240, 255),
                 text);
        const ScreenRect closeAt = closeButton(size);
        const ImVec2 button(closeAt.size().x, closeAt.size().y);
        ImGui::SetCursorScreenPos(ImVec2(closeAt.min.x, closeAt.min.y));
        ImGui::PushFont(fonts_.pick(button.y * 0.45f));
        ImGui::SetWindowFontScale(button.y * 0.45f / ImGui::GetFont()->FontSize);
        const bool close = ImGui::Button("Close", button);
        ImGui::SetWindowFontScale(1.f);
        ImGui::PopFont();
        ImGui::End();
        pointerOver_ = true;
        // Closed after End(), once the ad's window is complete and its text and rectangle are no
        // longer needed.
        if (close) eng::ads::closeShowing();
    }
    drawBanners(size);
    drawConsentForm(size);
    drawNotice(fonts_, size);
}

void AdsOverlay::drawBanners(eng::Vec2 size) {
    for (const eng::ads::BannerState& b : eng::ads::banners()) {
        if (!b.visible) continue;
        // One dp is one point: the ad network was told the window's size in dp.
        const float w = std::min(static_cast<float>(b.size.width), size.x);
        const float h = std::min(static_cast<float>(b.size.height), size.y);
        // Apart from having nothing to show, a zero size would make ImGui fit the window to its
        // content instead.
        if (w < 1.f || h < 1.f) continue;
        const ImVec2 at = slotOrigin(b.position, w, h, size);
        char name[48];
        // ImGui identifies windows by name, so the banner's id keeps two banners from being merged
        // into one window.
        std::snprintf(name, sizeof name, "##banner%llu", static_cast<unsigned long long>(b.id));
        ImGui::SetNextWindowPos(at);
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(250, 246, 225, 255));
        ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(120, 110, 80, 255));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
        // Without the no-focus flag a banner that appears would take the focus from the window in
        // use.
        ImGui::Begin(name, nullptr, kPanelFlags | ImGuiWindowFlags_NoFocusOnAppearing);
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(2);
        char label[160];
        std::snprintf(label, sizeof label, "Test banner %dx%d, %s\nad unit %s", b.size.width, b.size.height,
                      eng::ads::positionName(b.position), b.unitId.empty() ? "(none)" : b.unitId.c_str());
        const ScreenRect r{eng::Vec2(at.x, at.y), eng::Vec2(at.x + w, at.y + h)};
        // The text height follows the banner within limits: 50 high gives 14, 90 would give 25.2
        // and is held at 22, and 32 would give 8.96 and is raised to 10.
        drawText(ImGui::GetWindowDrawList(), fonts_, std::clamp(h * 0.28f, 10.f, 22.f), r, IM_COL32(60, 55, 40, 255),
                 label);
        // The hover test refers to the current window, so it has to come before End(). The result
        // is accumulated, so a later banner cannot clear what an earlier one or the ad set.
        pointerOver_ = pointerOver_ || ImGui::IsWindowHovered();
        ImGui::End();
    }
}

}  // namespace desktop
