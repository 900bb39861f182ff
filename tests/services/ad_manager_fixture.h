// A fresh engine and ads SDK per test, and a manager built the way the splash scene builds it.
#pragma once

#include "platform/system/ads.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "services/admob_ad_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class AdManagerTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.f / 60.f;

    void SetUp() override { freshWorld(); }
    void TearDown() override {
        eng::engine().reset();
        eng::ads::reset();
    }

    static void freshWorld() {
        eng::engine().reset();
        eng::ads::reset();
        eng::installCoreServices();
        eng::log::clearMemory();
    }

    // A manager on a root object with the notice and the loading background as inactive children. `configure`
    // runs before the SDK has answered anything, as the scene's values would be there before the first frame.
    // Defaults: both rewarded kinds wanted, no lead-in, no app-open ad on resume.
    static AdmobAdManager& makeManager(const std::function<void(AdmobAdManager&)>& configure = {}) {
        eng::SceneObject* root = eng::engine().createObject("AdmobAdManager");
        for (const char* name : {"AdsNotAvail", "LoadingadBg"}) {
            eng::SceneObject* child = eng::engine().createObject(name);
            child->setParent(root);
            child->setActive(false);
        }
        auto* m = root->addComponent<AdmobAdManager>();
        m->AdsNotAvail = root->find("AdsNotAvail")->ref();
        m->LoadingadBg = root->find("LoadingadBg")->ref();
        m->wantToShowVideoAd = true;
        m->wantToShowRewardedInterstitialAd = true;
        if (configure) configure(*m);
        return *m;
    }

    // Runs frames until `seconds` of real time have passed.
    static void run(double seconds, float step = kStep) {
        const double until = eng::engine().realTime() + seconds - 1e-9;
        while (eng::engine().realTime() < until) eng::engine().frame(step);
    }

    // Start-up and the first loads answered.
    static void settle() { run(1.0); }

    // Runs until no lead-in is running, no full-screen ad is on screen and nothing more is due for a while (bounded).
    static void runUntilQuiet(double quietSeconds = 0.7) {
        double quiet = 0.0;
        for (int i = 0; i < 60 * 60 && quiet < quietSeconds; ++i) {
            eng::engine().frame(kStep);
            const bool busy = eng::ads::showing() || eng::engine().runningRoutineCount() > 0;
            quiet = busy ? 0.0 : quiet + kStep;
        }
    }

    // Unit ids of the SDK calls of a kind, oldest first.
    static std::vector<std::string> unitIds(eng::ads::AdKind kind, eng::ads::Call call) {
        std::vector<std::string> out;
        for (const eng::ads::CallRecord& r : eng::ads::calls()) {
            if (r.kind == kind && r.call == call) out.push_back(r.unitId);
        }
        return out;
    }

    static int logged(eng::LogLevel level, const std::string& text) { return eng::log::count(level, text); }
    static int loggedInfo(const std::string& text) { return logged(eng::LogLevel::Info, text); }
};
