// The start and the end of a test that loads game scenes: a clean engine and log, the saved keys on an empty
// store in a folder of the test's own, the hand-over statics at their defaults, and a scene loaded from its text.
// A fixture adds its own steps after these (call GameFixture::SetUp / TearDown first).
#pragma once

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/media/audio.h"
#include "state/handover.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test {

class GameFixture : public ::testing::Test {
protected:
    explicit GameFixture(std::string_view label) : dir(label) {}

    void SetUp() override {
        eng::engine().reset();
        eng::log::clearMemory();
        eng::prefs().open(dir.path());
        eng::prefs().deleteAll();
        handover::resetAll();
    }
    void TearDown() override {
        eng::engine().reset();
        eng::prefs().close();
        handover::resetAll();
        if (savedContent_) eng::paths::setContentDir(*savedContent_);
    }

    // Makes the test's folder the content folder, with these scene files (name, JSON text) under scenes/ and this
    // build list; the content folder in use before is back after the test.
    void useContent(const std::vector<std::pair<std::string, std::string>>& scenes, std::vector<std::string> buildList) {
        std::filesystem::create_directories(dir.file("scenes"));
        for (const auto& [name, json] : scenes) std::ofstream(dir.file("scenes/" + name + ".json")) << json;
        if (!savedContent_) savedContent_ = eng::paths::contentDir();
        eng::paths::setContentDir(dir.path());
        eng::engine().setBuildList(std::move(buildList));
    }

    // Loads a scene from its JSON text; false, with the reason recorded as a failure, when it does not parse or
    // does not load.
    static bool loadScene(const std::string& json, const std::string& name) {
        std::string err;
        auto def = eng::parseScene(json, name, err);
        if (!def) {
            ADD_FAILURE() << err;
            return false;
        }
        if (!eng::engine().loadSceneFromDef(def)) {
            ADD_FAILURE() << eng::engine().lastLoadError();
            return false;
        }
        return true;
    }

    // An object by its path from a root ("Canvas/Fail/Question"), inactive ones included; nullptr when none.
    static eng::SceneObject* find(const std::string& path) {
        const std::string first = path.substr(0, path.find('/'));
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name != first) continue;
            return path == first ? r : r->find(path.substr(first.size() + 1));
        }
        return nullptr;
    }
    static bool active(const std::string& path) {
        eng::SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    // How often a clip has started playing since the audio record was last cleared.
    static int played(const std::string& clip) {
        int n = 0;
        for (const auto& p : eng::audio::played()) n += p.clip == clip;
        return n;
    }

    TempDir dir;

private:
    std::optional<std::string> savedContent_;
};

}  // namespace test
