// Shared set-up of the front-end tests: a clean engine, a store in a fresh
// folder, small gameplay scenes from tests/data/frontend to load into, and
// the headless browser.
#pragma once

#include "platform/system/ads.h"
#include "platform/system/analytics.h"
#include "platform/system/browser.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/quit.h"
#include "platform/core/scene_file.h"
#include "platform/ui/ui.h"
#include "state/handover.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace test {

class FrontendTest : public ::testing::Test {
protected:
    // Both folder paths are read before they are replaced, so that TearDown can put back the
    // values that held before the test. The store opens in the test's own temporary folder and
    // starts without keys from other tests.
    void SetUp() override {
        eng::engine().reset();
        eng::ads::reset();
        eng::installCoreServices();
        savedContent_ = eng::paths::contentDir();
        eng::paths::setContentDir(std::string(BUSGAME_TEST_DATA) + "/frontend");
        savedState_ = eng::paths::stateDir();
        eng::paths::setStateDir(dir_.file("state"));
        eng::prefs().open(dir_.path());
        handover::resetAll();
        eng::analytics::reset();
        eng::analytics::secondary::reset();
        eng::browser::setHeadless(true);
        eng::browser::clearOpened();
        eng::application::clearQuitRequest();
        eng::log::clearMemory();
    }

    void TearDown() override {
        eng::engine().reset();
        eng::ads::reset();
        eng::prefs().close();
        eng::paths::setContentDir(savedContent_);
        eng::paths::setStateDir(savedState_);
        handover::resetAll();
        eng::browser::clearOpened();
        eng::browser::setHeadless(false);
        eng::application::clearQuitRequest();
    }

    // Makes `json` the active scene, named as its "scene" key says.
    void loadScene(const std::string& json) {
        std::string err;
        auto def = eng::parseScene(json, "fixture.json", err);
        // The ASSERT ends only loadScene, not the calling test, which goes on after a failed parse
        // or load. The reason stands in the failure message.
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
    }

    // Runs frames of `step` seconds until `seconds` have passed.
    void run(double seconds, float step = 1.f / 60.f) {
        // Rounding keeps the frame count right when the division falls just short of a whole
        // number: 2.8 seconds at a step of 0.1 gives 28 frames, where plain truncation could give
        // 27.
        const int n = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < n; ++i) eng::engine().frame(step);
    }

    // Runs frames of `step` seconds until the game clock has reached `gameTime`.
    void runUntil(double gameTime, float step = 1.f / 60.f) {
        while (eng::engine().time() < gameTime) eng::engine().frame(step);
    }

    // The first path part picks a root and the rest is searched below it: "UI/Bars/Speed" looks
    // for "Bars/Speed" under the root "UI". The slash in the prefix keeps a root "Bus" from
    // matching "Bus2/Door". A path that leads nowhere records a test failure and returns null, so
    // a caller that dereferences the result at once will crash.
    eng::SceneObject* obj(const std::string& path) {
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name == path) return r;
            const std::string prefix = r->name + "/";
            if (path.compare(0, prefix.size(), prefix) == 0) {
                if (eng::SceneObject* o = r->find(path.substr(prefix.size()))) return o;
            }
        }
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }

    // Looks at the whole chain of parents, so an object that is switched on under a hidden panel
    // counts as inactive. A missing object gives false as well as a failure.
    bool active(const std::string& path) {
        eng::SceneObject* o = obj(path);
        return o && o->activeInHierarchy();
    }

    std::string text(const std::string& path) {
        eng::SceneObject* o = obj(path);
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& e : eng::analytics::events()) names.push_back(e.name);
        return names;
    }

    // Built before SetUp and destroyed after TearDown, so the store in it is closed before the
    // folder object goes.
    TempDir dir_{"frontend"};

private:
    std::string savedContent_;
    std::string savedState_;
};

}  // namespace test
