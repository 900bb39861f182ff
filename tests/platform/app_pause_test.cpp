// The app's trips to the background reach the components that are active and enabled, in every loaded scene.
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// All listeners append here, so its order is the order of delivery. It is global and has to be
// cleared before each test.
std::vector<std::string> g_heard;

// Writes down each pause and resume it hears; may switch another object off when it does.
class PauseListener : public Component {
    ENG_COMPONENT(PauseListener)
public:
    // Empty unless the scene names an object, hence the check before it is used.
    ObjRef switchOff;
    void onApplicationPause(bool paused) override {
        // The entry is written before the other object is switched off, so a listener's own line
        // comes first.
        g_heard.push_back(object().name + (paused ? ".pause" : ".resume"));
        if (switchOff) switchOff->setActive(false);
    }
    static void bind(ClassBuilder<PauseListener>& b) { b.field("switchOff", &PauseListener::switchOff); }
};
// Registering the type is what lets the scene texts below name "PauseListener" as a component.
ENG_REGISTER(PauseListener)

class AppPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        g_heard.clear();
    }
    void TearDown() override { engine().reset(); }
    // Returns void because the ASSERT macros need it; a failure leaves this helper but not the
    // test that called it.
    static void load(const std::string& json) {
        std::string err;
        auto def = parseScene(json, "fixture.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    }
};

TEST_F(AppPauseTest, ActiveEnabledComponentsHearItInSceneAndSurvivingObjects) {
    load(R"({"scene": "A", "objects": [
        {"name": "Keeper", "components": [{"type": "PauseListener"}]}]})");
    // Must come before the second load, which would otherwise remove Keeper with scene A.
    engine().dontDestroyOnLoad(engine().find("Keeper"));
    load(R"({"scene": "B", "objects": [
        {"name": "On", "components": [{"type": "PauseListener"}],
         "children": [{"name": "Child", "components": [{"type": "PauseListener"}]}]},
        {"name": "Off", "active": false, "components": [{"type": "PauseListener"}]},
        {"name": "Parent", "active": false,
         "children": [{"name": "UnderOff", "components": [{"type": "PauseListener"}]}]},
        {"name": "Disabled", "components": [{"type": "PauseListener", "enabled": false}]}]})");
    engine().applicationPause(true);
    engine().applicationPause(false);
    // The loaded scene comes first, parents before children, and the surviving object last. An
    // inactive object, a child of an inactive parent and a disabled component are left out.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"On.pause", "Child.pause", "Keeper.pause", "On.resume",
                                                 "Child.resume", "Keeper.resume"}));
}

TEST_F(AppPauseTest, AnObjectSwitchedOffByAnEarlierListenerDoesNotHearIt) {
    load(R"({"scene": "A", "objects": [
        {"name": "First", "components": [{"type": "PauseListener", "switchOff": "Second"}]},
        {"name": "Second", "components": [{"type": "PauseListener"}]}]})");
    engine().applicationPause(true);
    // Second was still active when the pause began, so activity has to be judged at each delivery
    // and not from a list made beforehand.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"First.pause"}));
}

}  // namespace
}  // namespace eng
