// The chase scene file is generated: what is committed is what the tool writes.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The committed chase scene is what its tool writes.
TEST(ChaseSceneContent, TheSceneFileIsWhatTheToolWrites) {
    test::TempDir dir("chase-scene");
    const std::string cmd = std::string("python3 \"") + BUSGAME_SOURCE_DIR + "/tools/make_chase_scene.py\" --check \"" +
                            dir.path() + "\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
