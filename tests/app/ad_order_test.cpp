// The order of the full-screen ads over a city level played through the runner: at the level's start, at the
// route's interstitial, at a pause, at a restart and at a real trip to the background. Each interstitial shows on
// its own; an app-open ad comes only with the return to the app, never straight after another full-screen ad.
#include "app/runner/app.h"
#include "app/runner/autopilot.h"
#include "app/runner/runner.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "platform/system/ads.h"
#include "platform/system/analytics.h"
#include "state/handover.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

namespace ads = eng::ads;

constexpr const char* kScript = R"(start
frames 30
static Modename "CityMode"
static LevelIndex 0
load GamePlay
until inactive Canvas/ResourcesLoadPanel within 30
press Canvas/StatementPanel/Ok
press Canvas/RigCanvas/StartEngine
autopilot on
until log contains "intersitial ad closed" within 60
wait 4
autopilot off
until active Canvas/RigCanvas/Pause within 30
drive throttle 0 brake 1
wait 2
press Canvas/RigCanvas/Pause
until inactive AdmobAdManager/LoadingadBg within 10
wait 3
press Canvas/PausePanel/Restart
press Canvas/PausePanel/Yes
until active Canvas/StatementPanel within 30
wait 6
app pause
wait 1
app resume
wait 4
)";

class AdOrderTest : public test::ContentFixture {
protected:
    AdOrderTest() : ContentFixture("ad-order") {}

    void SetUp() override {
        ads::reset();
        ContentFixture::SetUp();
        eng::installCoreServices();
    }
    void TearDown() override {
        runner::Autopilot::get().setEnabled(false);
        ContentFixture::TearDown();
        ads::reset();
    }
};

TEST_F(AdOrderTest, EveryFullScreenAdShowsAloneAndTheAppOpenAdOnlyOnTheReturnToTheApp) {
    std::ostringstream out;
    runner::Runner r(out);
    ASSERT_EQ(r.run(kScript, "order.txt"), 0) << out.str();

    int interstitials = 0, appOpens = 0;
    std::optional<double> lastClosed;
    std::string shown;  // the kind on screen now, by the record
    for (const ads::CallRecord& c : ads::calls()) {
        if (c.call == ads::Call::Opened) {
            EXPECT_TRUE(shown.empty()) << ads::kindName(c.kind) << " opened over " << shown << " at " << c.realTime;
            shown = ads::kindName(c.kind);
            if (c.kind == ads::AdKind::Interstitial) ++interstitials;
            if (c.kind == ads::AdKind::AppOpen) {
                ++appOpens;
                ASSERT_TRUE(lastClosed);
                EXPECT_GE(c.realTime - *lastClosed, 1.0) << "an app-open ad straight after another ad, at " << c.realTime;
            }
        } else if (c.call == ads::Call::Closed) {
            shown.clear();
            lastClosed = c.realTime;
        }
    }
    EXPECT_EQ(interstitials, 3) << "the route's, the pause's and the restart's";
    EXPECT_EQ(appOpens, 1) << "only the trip to the background brings an app-open ad";
}

}  // namespace
