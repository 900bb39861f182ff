// Paths that start at a reference field, run in-process on a fixture scene.
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Holds one field of each shape the paths below walk: a list of references, a single reference and
// a plain int. The int serves the cash checks and also the case where a path ends at something
// that is no reference.
class LevelList : public eng::Component {
    ENG_COMPONENT(LevelList)
public:
    std::vector<eng::ObjRef> CityLevels;
    eng::ObjRef CompletePanel;
    int cash = 0;
    void Pay(int amount) { cash += amount; }
    static void bind(eng::ClassBuilder<LevelList>& b) {
        b.field("CityLevels", &LevelList::CityLevels)
            .field("CompletePanel", &LevelList::CompletePanel)
            .field("cash", &LevelList::cash)
            .op("Pay", &LevelList::Pay);
    }
};
ENG_REGISTER(LevelList)

class RunnerPaths : public ::testing::Test {
protected:
    // L0 and L1 mirror each other: Lock is active in L0 and inactive in L1, Marker the other way
    // round. A path that took the wrong list entry or the wrong child would therefore flip the
    // answer.
    void SetUp() override {
        eng::engine().reset();
        std::string err;
        auto def = eng::parseScene(R"({"objects": [
            {"name": "Menu", "components": [{"type": "LevelList", "CityLevels": ["Grid/L0", "Grid/L1"], "CompletePanel": "Panel"}]},
            {"name": "Panel", "active": false},
            {"name": "Grid", "children": [
               {"name": "L0", "children": [{"name": "Lock"}, {"name": "Owned"}, {"name": "Marker", "active": false}]},
               {"name": "L1", "children": [{"name": "Lock", "active": false}, {"name": "Owned"}, {"name": "Marker"}]}]}]})",
                                   "paths.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def));
    }
    void TearDown() override { eng::engine().reset(); }

    // Overwrites `out` with what this script alone printed and returns the runner's exit code.
    int run(const std::string& script, std::string& out) {
        std::ostringstream o;
        runner::Runner r(o);
        const int code = r.run(script, "paths.txt");
        out = o.str();
        return code;
    }
};

// `CityLevels[1]/#0` goes to Grid/L1 and then to its first child, the inactive Lock; `#2` is
// Marker. Child indices start at 0 and count inactive children too. Pay takes cash from 0 to 250.
TEST_F(RunnerPaths, FieldPathsListEntriesAndChildIndices) {
    std::string out;
    EXPECT_EQ(run(R"(expect inactive @LevelList.CompletePanel
expect active @LevelList.CityLevels[0]/Lock
expect inactive @LevelList.CityLevels[1]/#0
expect active @LevelList.CityLevels[1]/#2
expect inactive @LevelList.CityLevels[0]/#2
call @LevelList Pay 250
expect field @LevelList.cash == 250
expect field Menu LevelList cash >= 250
)", out), 0) << out;
    EXPECT_EQ(out, "");
}

TEST_F(RunnerPaths, BrokenFieldPathsFailWithAReason) {
    // Each script is well formed but fails against the scene: the list has two entries, so [7] is
    // past its end, and L0 has three children, so #9 is too. That is why the code is 1 in every
    // case.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect active @LevelList.CityLevels[7]\n", "refers to nothing"},
        {"expect active @LevelList.cash\n", "LevelList has no reference field cash"},
        {"expect active @Nobody.field\n", "no active Nobody"},
        {"expect active @LevelList.CityLevels[0]/#9\n", "no object"},
        {"call @LevelList Pay \"lots\"\n", "takes an int"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(run(c.script, out), 1) << c.script;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.script << out;
    }
}

}  // namespace
