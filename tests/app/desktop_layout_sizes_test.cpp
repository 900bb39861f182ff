// The mission level's canvas laid out in windows from 800 x 600 to a wide
// 2560 x 1080, as the desktop lays it out (below the top banners' strip): at
// every size the controls a player presses while driving, and the pause card's
// buttons, stay apart, stay inside the window and keep clear of the banners.
#include "app/desktop/widget_tree.h"
#include "app/runner/app.h"
#include "mission/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "platform/system/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_trigger.h"
#include "platform/ui/widget_layout.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using eng::Vec2;
using eng::ui::ScreenRect;

class DesktopLayoutSizes : public test::ContentFixture {
protected:
    DesktopLayoutSizes() : ContentFixture("layout-sizes") {}

    // City level 0 (or parking level 0) with its objective card read and sent away, the engine running.
    GameManager* drive(const char* mode) {
        handover::Modename = mode;
        handover::LevelIndex = 0;
        if (!eng::engine().loadSceneNow("GamePlay")) return nullptr;
        for (int i = 0; i < 3; ++i) eng::engine().frame(0.02f);
        GameManager* gm = GameManager::Instance.get();
        if (!gm) return nullptr;
        if (gm->StatementPanel && gm->StatementPanel->activeInHierarchy()) {
            gm->StatementOk();
            gm->StatementPanel->setActive(false);
        }
        for (int i = 0; i < 3; ++i) eng::engine().frame(0.02f);
        return gm;
    }
};

bool pressable(const eng::SceneObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* b = dynamic_cast<const eng::Button*>(c.get()); b && b->canInteract()) return true;
        if (dynamic_cast<const eng::PointerTrigger*>(c.get()) || dynamic_cast<const eng::DrivingControl*>(c.get())) {
            return true;
        }
    }
    return false;
}

float overlap(const ScreenRect& a, const ScreenRect& b) {
    const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return w > 0.f && h > 0.f ? w * h : 0.f;
}

// Every pressable widget under `under` (a path prefix) in a window of `size`: apart from each other, inside the
// window and below the strip of the top banners.
void checkApart(Vec2 size, const std::string& under) {
    const std::vector<eng::ui::Widget> widgets =
        eng::ui::collectWidgets(eng::ui::CanvasScale(size, desktop::kBannerStrip));
    std::vector<std::pair<std::string, ScreenRect>> pressed;
    for (const eng::ui::Widget& w : widgets) {
        if (!pressable(*w.object)) continue;
        const std::string p = w.object->path();
        if (p.rfind(under, 0) != 0) continue;
        pressed.emplace_back(p, w.rect);
    }
    const std::string at = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
    ASSERT_GE(pressed.size(), 3u) << at << ": nothing to press under " << under;
    for (size_t i = 0; i < pressed.size(); ++i) {
        const ScreenRect& r = pressed[i].second;
        EXPECT_GE(r.min.x, -0.5f) << at << " " << pressed[i].first << " leaves the window";
        EXPECT_LE(r.max.x, size.x + 0.5f) << at << " " << pressed[i].first << " leaves the window";
        EXPECT_GE(r.min.y, desktop::kBannerStrip - 0.5f) << at << " " << pressed[i].first << " is under the banners";
        EXPECT_LE(r.max.y, size.y + 0.5f) << at << " " << pressed[i].first << " leaves the window";
        for (size_t j = i + 1; j < pressed.size(); ++j) {
            EXPECT_LT(overlap(r, pressed[j].second), 4.f)
                << at << " " << pressed[i].first << " overlaps " << pressed[j].first;
        }
    }
}

const Vec2 kSizes[] = {{800.f, 600.f}, {1024.f, 768.f}, {1280.f, 720.f}, {1366.f, 768.f},
                       {1920.f, 1080.f}, {2560.f, 1080.f}, {1280.f, 1024.f}};

TEST_F(DesktopLayoutSizes, DrivingControlsStayApartAndInsideAtEveryWindowSize) {
    for (const char* mode : {"CityMode", "ParkingMode"}) {
        ASSERT_NE(drive(mode), nullptr) << mode << ": " << eng::engine().lastLoadError();
        // The whole canvas: in parking the gear buttons sit on a panel of their own beside the cabin's.
        for (Vec2 size : kSizes) checkApart(size, "Canvas/");
    }
}

// The bottom-left rectangle banner (300 x 250 points, up with the objective card and other panels) never lies over
// the steering arrows, in windows of the usual sizes.
TEST_F(DesktopLayoutSizes, TheRectangleBannerLeavesTheSteeringArrowsFree) {
    ASSERT_NE(drive("CityMode"), nullptr) << eng::engine().lastLoadError();
    for (Vec2 size : kSizes) {
        if (size.x < 1000.f) continue;  // a window this small has room for the banner or the arrows, not both
        const ScreenRect banner{Vec2(0.f, size.y - 250.f), Vec2(300.f, size.y)};
        const std::vector<eng::ui::Widget> widgets =
            eng::ui::collectWidgets(eng::ui::CanvasScale(size, desktop::kBannerStrip));
        int arrows = 0;
        for (const eng::ui::Widget& w : widgets) {
            const auto* c = w.object->getComponent<eng::DrivingControl>();
            if (!c || (c->role != eng::DrivingControlRole::Left && c->role != eng::DrivingControlRole::Right)) continue;
            ++arrows;
            EXPECT_EQ(overlap(w.rect, banner), 0.f)
                << size.x << "x" << size.y << ": the banner covers " << w.object->path();
        }
        EXPECT_EQ(arrows, 2) << size.x << "x" << size.y;
    }
}

TEST_F(DesktopLayoutSizes, PauseCardButtonsStayApartAtEveryWindowSize) {
    GameManager* gm = drive("CityMode");
    ASSERT_NE(gm, nullptr) << eng::engine().lastLoadError();
    gm->Pause();
    gm->GetIDToGO(0);  // the question and its Yes on the card too
    eng::engine().find("Canvas")->find("PausePanel/Question")->setActive(true);
    eng::engine().find("Canvas")->find("PausePanel/Yes")->setActive(true);
    eng::engine().frame(0.02f);
    for (Vec2 size : kSizes) checkApart(size, "Canvas/PausePanel");
}

}  // namespace
