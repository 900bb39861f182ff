// Shared set-up of the chase tests: a clean engine with its services, a store
// in a fresh folder, and a small chase scene built from JSON by each test.
#pragma once

#include "app/core_services.h"
#include "chase/game_manager_carvs_cops.h"
#include "chase/menu_manager.h"
#include "chase/player_movement.h"
#include "chase/end_menus.h"
#include "chase/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/quit.h"
#include "platform/core/random.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/media/audio.h"
#include "platform/media/input.h"
#include "platform/system/ads.h"
#include "platform/ui/tween.h"
#include "state/handover.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

// A bus that stands still, for the controller's own rules.
inline constexpr const char* kStillBus = R"(
  {"name": "Bus0", "tag": "Player", "active": false, "components": [
     {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
     {"type": "BoxCollider", "size": [2.5, 3.2, 11], "center": [0, 1.6, 0]},
     {"type": "PlayerMovement", "_moveSpeed": 0, "_rotationSpeed": 90}, {"type": "PlayerInput"}]})";

// A police car with a body that collides (index, speed, turning factor).
inline std::string copTemplate(const std::string& name, int index, float speed, float turn, bool solid = true) {
    std::string s = R"({"name": ")" + name + R"(", "tag": "Enemy", "components": [)";
    // Without these parts the car has neither body nor collider and cannot take part in a
    // collision, which lets a run go on undisturbed.
    if (solid) {
        s += R"({"type": "Rigidbody", "useGravity": false, "drag": 4, "constraints": 58},
                {"type": "BoxCollider", "size": [2, 1.6, 4.6], "center": [0, 0.8, 0]},)";
    }
    // Both data rows hold the same speed and turning factor, so the index changes what a car is
    // worth but not how it drives.
    s += R"({"type": "Police", "_copIndex": )" + std::to_string(index) + R"(, "_data": {"_cops": [
              {"_moveSpeed": )" + std::to_string(speed) + R"(, "_rotationSpeed": )" + std::to_string(turn) + R"(},
              {"_moveSpeed": )" + std::to_string(speed) + R"(, "_rotationSpeed": )" + std::to_string(turn) + R"(}]}}]})";
    return s;
}

// A test normally calls load once, then steps time with frames or seconds and reads the scene
// through the lookups below. The engine, events, handover values and random generator are shared
// by the whole process, so they are put back around each test.
class ChaseTest : public ::testing::Test {
protected:
    // Lives as long as the test object, so repeated SetUp calls within one test use the same
    // folder.
    TempDir dir_{"chase"};

    // Table tests call this again for each row on top of the test framework's own call, so it must
    // work on an already used engine.
    void SetUp() override {
        eng::engine().reset();
        eng::tween::reset();
        eng::audio::reset();
        eng::ads::reset();
        eng::input::reset();
        eng::installCoreServices();
        eng::prefs().open(dir_.path());
        // The folder outlives a single row, so values stored by an earlier row have to be deleted
        // here.
        eng::prefs().deleteAll();
        handover::resetAll();
        eng::application::clearQuitRequest();
        eng::log::clearMemory();
        // A fixed seed gives each set-up the same draws, so checks on random choices repeat from
        // run to run.
        eng::random::seed(7);
        eng::time::setTimeScale(1.f);
        clearEvents();
    }
    void TearDown() override {
        eng::engine().reset();
        eng::tween::reset();
        eng::input::reset();
        eng::prefs().close();
        handover::resetAll();
        clearEvents();
    }
    // The events are static and tests subscribe lambdas that capture locals by reference. Left in
    // place, such a handler would be called after its locals are gone.
    static void clearEvents() {
        chase::GameManager_CarvsCops::OnUpdateScore.clear();
        chase::PlayerMovement::OnPlayerDeath.clear();
        chase::ReviveMenu::continuegame.clear();
        chase::ColorManager::FuelEnd.clear();
        chase::FuelPickUps::refill.clear();
        chase::SpeedController::SpeedChanged_Up.clear();
        chase::SpeedController::SpeedChanged_Down.clear();
    }

    // Loads a scene made of `objects` (and `templates`) and runs its start steps.
    void load(const std::string& objects, const std::string& templates = "") {
        // The fragments are pasted in as they are, so callers supply the commas between objects;
        // the scene name is the same for each loaded scene.
        const std::string json =
            R"({"scene": "BusVsCops", "templates": [)" + templates + R"(], "objects": [)" + objects + "]}";
        std::string err;
        auto def = eng::parseScene(json, "BusVsCops", err);
        // A failed ASSERT leaves this function but not the calling test.
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        frames(1);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::engine().frame(1.f / 60.f);
    }
    // Rounds to the nearest frame: 1.05 s gives 63 frames, and 0.9 s gives 54 even if the product
    // falls slightly below.
    static void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    // Looked up on each call because a reload replaces the controller; the scene must contain one,
    // since the result is dereferenced.
    static chase::GameManager_CarvsCops& gm() { return *chase::GameManager_CarvsCops::find(); }
    // The first part of the path names a root and the rest is searched below it: "ReviveMenu/Skip"
    // looks for "Skip" under "ReviveMenu". If a root lacks the child, later roots of the same name
    // are tried, and null means nothing matched.
    static eng::SceneObject* find(const std::string& path) {
        for (eng::SceneObject* r : eng::engine().roots()) {
            const std::string first = path.substr(0, path.find('/'));
            if (r->name != first) continue;
            if (path == first) return r;
            if (eng::SceneObject* o = r->find(path.substr(first.size() + 1))) return o;
        }
        return nullptr;
    }
    template <class T>
    static T* get(const std::string& path) {
        // A missing object and a missing component both give null.
        eng::SceneObject* o = find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    static int countTagged(const std::string& tag) { return static_cast<int>(eng::engine().findAllWithTag(tag).size()); }
    // The log memory is cleared in SetUp, so the count covers the current row and not earlier
    // ones.
    static int warnings(const std::string& text) { return eng::log::count(eng::LogLevel::Warning, text); }
};

}  // namespace test
