// Every scene of the build list loads on its own without an error line.
#include "app/runner/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Runs the scenes one after another in the same engine, with the preferences kept in a temporary
// folder.
TEST(BuildList, EverySceneLoadsWithoutAnErrorLine) {
    test::TempDir dir("scenes");
    eng::engine().reset();
    eng::prefs().open(dir.path());
    std::string err;
    ASSERT_TRUE(app::readBuildList(err)) << err;
    const std::vector<std::string> scenes = eng::engine().buildList();
    // Guards the fixed indices 1 to 4 below; the name of scene 0 is left open.
    ASSERT_GE(scenes.size(), 5u);
    EXPECT_EQ(scenes[1], "MainMenu");
    EXPECT_EQ(scenes[2], "GamePlay");
    EXPECT_EQ(scenes[3], "OffroadGameplay");
    EXPECT_EQ(scenes[4], "BusVsCops");
    for (const std::string& name : scenes) {
        // Emptied for each scene, so that an error line is blamed on the scene that wrote it.
        eng::log::clearMemory();
        EXPECT_TRUE(eng::engine().loadSceneNow(name)) << name << ": " << eng::engine().lastLoadError();
        // Ten frames also bring out errors that appear only once the scene's objects start
        // updating.
        for (int i = 0; i < 10; ++i) eng::engine().frame(1.f / 60.f);
        for (const auto& line : eng::log::lines()) {
            EXPECT_NE(line.level, eng::LogLevel::Error) << name << ": " << line.text;
        }
    }
    eng::engine().reset();
    // Closed while dir still exists, so the store is not left open on a folder that is being
    // removed.
    eng::prefs().close();
}

}  // namespace
