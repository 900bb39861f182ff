// The runner as a tester writes scripts for it, run in-process on small
// fixture scenes: how lines are read, when a new scene's start steps have run,
// every check with its wrong uses, and the set-up commands.
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/quit.h"
#include "platform/core/registry.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"
#include "platform/media/renderer.h"
#include "platform/media/input.h"
#include "platform/ui/ui.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/animator.h"
#include "platform/system/analytics.h"
#include "state/handover.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A plain record, not a component: it lives inside a list field of the probe. Its `label` is a
// reference, so a path can pass through a list entry and a record and still end at an object.
struct ProbeMission {
    static constexpr const char* kRecordName = "ProbeMission";
    std::string title;
    int goal = 0;
    eng::ObjRef label;
    static void bind(eng::RecordBuilder<ProbeMission>& b) {
        b.field("title", &ProbeMission::title).field("goal", &ProbeMission::goal).field("label", &ProbeMission::label);
    }
};

// Counts its start steps and frames; carries one field of every kind a check reads.
class ScriptProbe : public eng::Component {
    ENG_COMPONENT(ScriptProbe)
public:
    bool started = false;
    int updates = 0;
    // 0.3 has no exact float; widened to double it is about 0.300000012. The checks `== 0.3` and
    // `<= 0.3` hold only when the script's number is compared at float precision.
    float speed = 0.3f;
    eng::Color tint{1.f, 0.5f, 0.f, 1.f};
    // The identity rotation, with w given first here. Scripts write a quaternion with w last.
    eng::Quat turn{1.f, 0.f, 0.f, 0.f};
    std::vector<int> prices;
    std::vector<ProbeMission> missions;
    std::vector<eng::Vec3> points;
    void start() override {
        started = true;
        // Names the scene, so a script can tell from the log which scene's probe has started.
        eng::log::info("probe started in " + eng::engine().activeSceneName());
    }
    // Stays 0 until a frame runs, which lets a script separate "started" from "started and already
    // updated".
    void update() override { ++updates; }
    // Two lines from one call give the log checks neighbouring lines to step through one by one.
    void TwoLines() {
        eng::log::info("first line");
        eng::log::info("second line");
    }
    // Only raises a request, which outlives the script; TearDown clears it so that the next test
    // does not begin with one.
    void Quit() { eng::application::requestQuit(); }
    static void bind(eng::ClassBuilder<ScriptProbe>& b) {
        b.field("started", &ScriptProbe::started)
            .field("updates", &ScriptProbe::updates)
            .field("speed", &ScriptProbe::speed)
            .field("tint", &ScriptProbe::tint)
            .field("turn", &ScriptProbe::turn)
            .field("prices", &ScriptProbe::prices)
            .field("missions", &ScriptProbe::missions)
            .field("points", &ScriptProbe::points)
            .op("TwoLines", &ScriptProbe::TwoLines)
            .op("Quit", &ScriptProbe::Quit);
    }
};
ENG_REGISTER(ScriptProbe)

// A component with nothing but its place, as a trigger volume is.
class ScriptZone : public eng::Component {
    ENG_COMPONENT(ScriptZone)
};
ENG_REGISTER(ScriptZone)

const char* kAlpha = R"json({"scene": "Alpha", "objects": [
  {"name": "Probe", "components": [{"type": "ScriptProbe", "prices": [10, 20, 30], "points": [[0, 0, 0], [1, 2, 3]],
     "missions": [{"title": "Drive", "goal": 3, "label": "Canvas/Label"}]}]},
  {"name": "Canvas", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Go"}]}]},
  {"name": "Depot", "position": [5, 0, 7], "components": [{"type": "ScriptZone"}]},
  {"name": "Cars", "children": [{"name": "Car (1)"}, {"name": "Car (2)"}, {"name": "Car (3)", "active": false}, {"name": "Truck"}]},
  {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "engine", "loop": true}]},
  {"name": "Anim", "components": [{"type": "Animator", "states": ["Idle", "Run"], "defaultState": "Idle"}]},
  {"name": "Spun", "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  {"name": "Body", "components": [{"type": "MeshRenderer", "materials": ["ScriptPaint"]}]},
  {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
    {"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]},
       {"type": "Button", "onClick": [{"target": "Probe", "component": "ScriptProbe", "op": "TwoLines"}]}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "Go"}]}]},
    {"name": "Cover", "active": false, "components": [{"type": "Image"}]}]}
]})json";
// Its probe has the same name as Alpha's, so the same check lines work in both scenes, but it is a
// separate object whose counters begin afresh.
const char* kBeta = R"({"scene": "Beta", "objects": [{"name": "Probe", "components": [{"type": "ScriptProbe"}]}]})";

// Gives every test two scenes on disk in a directory of its own. The engine, log, analytics and
// statics are shared by the whole process, so SetUp and TearDown must put back whatever a script
// can change.
class RunnerScript : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before setContentDir replaces it, as TearDown restores this value.
        previousContent_ = eng::paths::contentDir();
        std::filesystem::create_directories(dir_.path() + "/scenes");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the engine is pointed at the directory.
        std::ofstream(dir_.path() + "/scenes/Alpha.json") << kAlpha;
        std::ofstream(dir_.path() + "/scenes/Beta.json") << kBeta;
        std::ofstream(dir_.path() + "/build.json") << R"({"scenes": ["Alpha", "Beta"]})";
        eng::paths::setContentDir(dir_.path());
        eng::engine().reset();
        // The order matters: `load 0` in a script means the first name here, Alpha, which is also
        // the scene that `start` opens.
        eng::engine().setBuildList({"Alpha", "Beta"});
        // Log and event checks search what has been recorded, so leftovers of an earlier test
        // could satisfy or break them.
        eng::log::clearMemory();
        eng::analytics::reset();
    }
    // Undoes what scripts leave behind. A new command that changes process-wide state needs its
    // reset here, or later tests will depend on the order they run in.
    void TearDown() override {
        eng::engine().reset();
        eng::analytics::reset();
        eng::audio::reset();
        eng::render::reset();
        eng::application::clearQuitRequest();
        handover::resetAll();
        // The statics test expects automaticGear to be true before it sets anything, so this value
        // has to come back after scripts that turn it off.
        eng::VehiclePackage::automaticGear = true;
        eng::VehiclePackage::mobileControlScheme = 0;
        // dir_ lives only as long as the fixture, so the content path must not go on pointing at
        // it.
        eng::paths::setContentDir(previousContent_);
        eng::input::reset();
    }

    // Each call makes a new Runner, but the engine stays as it was. A script without `start` goes
    // on in the scene the previous one left, and several tests rely on that to change objects
    // between two scripts. The code is 0 when everything held, 1 when a check or an action failed
    // and 2 when a line is badly written.
    static int run(const std::string& script, std::string& out) {
        std::ostringstream o;
        runner::Runner r(o);
        const int code = r.run(script, "t.txt");
        out = o.str();
        return code;
    }

    // One script with its expected result. The output is matched as a part of the text, so a case
    // gives just the words that matter.
    struct Case {
        const char* script;
        int code;
        const char* output;  // must appear in the output
    };
    // Runs the cases in order in the same engine, so a case may build on the state an earlier one
    // set. A mismatch does not stop the loop; the script is printed to show which case it was.
    static void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string out;
            EXPECT_EQ(run(c.script, out), c.code) << c.script << "\n" << out;
            EXPECT_NE(out.find(c.output), std::string::npos) << c.script << "\n" << out;
        }
    }

    // Declared in the fixture so that the directory exists before SetUp writes to it and stays
    // until TearDown is done.
    test::TempDir dir_{"runner-script"};
    std::string previousContent_;
};

// An odd quote or an open bracket is an error on an ordinary line, so a comment must be recognised
// before the line is split into words. Leading spaces do not stop it from being one.
TEST_F(RunnerScript, CommentsAreSkippedWhateverTheyHold) {
    std::string out;
    EXPECT_EQ(run("# a comment with an odd \" quote\n   # and an indented one (with [brackets\nstart\nexpect scene Alpha\n", out), 0)
        << out;
}

// In both scenes `started` is true while `updates` is still 0: the start steps have run, but no
// frame has updated the probe. The last part loads by build index and waits with `until` instead
// of a scene check, and the start steps must have run there too.
TEST_F(RunnerScript, AfterStartLoadAndASceneCheckTheStartStepsHaveRun) {
    std::string out;
    EXPECT_EQ(run(R"(start
expect field Probe ScriptProbe started == true
expect field Probe ScriptProbe updates == 0
load Beta
expect scene Beta
expect field Probe ScriptProbe started == true
expect field Probe ScriptProbe updates == 0
call @ScriptProbe TwoLines
load 0
until scene Alpha within 1
expect field Probe ScriptProbe started == true
expect log contains "probe started in Alpha"
)",
                  out),
              0)
        << out;
}

TEST_F(RunnerScript, LogChecksMovePastTheMatchedLineOnly) {
    std::string out;
    EXPECT_EQ(run(R"(start
call @ScriptProbe TwoLines
expect log contains "first line"
expect log contains "second line"
call @ScriptProbe TwoLines
expect no log "first line"
expect no log "first line"
expect no log "never said"
)",
                  out),
              1);
    // The second line was found after the first; the first `no log` saw the repeated line, the next one reads after it.
    EXPECT_EQ(out, "t.txt:6: expected no log \"first line\" got \"first line\"\n");
    // Out of order fails: the cursor is past "second line".
    eng::log::clearMemory();
    EXPECT_EQ(run("start\ncall @ScriptProbe TwoLines\nexpect log contains \"second line\"\nexpect log contains \"first line\"\n", out), 1);
}

// Exponents, hex and `inf` are refused although C's own number parsing would take them. 3000000000
// is refused as an int because the largest 32-bit value is 2147483647. A bad number ends with code
// 2, as the script itself is wrong. The last two cases are good ones: three frames give exactly
// three updates, and `.3` needs no leading zero.
TEST_F(RunnerScript, NumbersAreReadStrictly) {
    runCases({
        {"frames 1e3\n", 2, "t.txt:1: bad number \"1e3\""},
        {"frames 0x10\n", 2, "t.txt:1: bad number \"0x10\""},
        {"frames 2.5\n", 2, "t.txt:1: a whole number is needed"},
        {"frames -1\n", 2, "t.txt:1: number out of range"},
        {"frames inf\n", 2, "bad number"},
        {"pref int K 3000000000\n", 2, "t.txt:1: number out of range \"3000000000\""},
        {"pref int K 1e3\n", 2, "t.txt:1: bad number \"1e3\""},
        {"pref int K 0x10\n", 2, "bad number \"0x10\""},
        {"pref float K 1e3\n", 2, "bad number \"1e3\""},
        {"start\nexpect field Probe ScriptProbe speed == 1e3\n", 2, "t.txt:2: bad value 1e3"},
        {"seed -4\n", 2, "number out of range"},
        {"screen 800.5 600\n", 2, "usage: screen W H"},
        {"start\nuntil scene Alpha within 1e1\n", 2, "t.txt:2: bad number \"1e1\""},
        {"step 0\n", 2, "the step is more than 0"},
        {"start\nframes 3\nexpect field Probe ScriptProbe updates == 3\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe speed == .3\n", 0, ""},
    });
}

// How many words `call` needs depends on its path. A path to a reference names an object, so a
// component and an operation must follow. A bare `@ScriptProbe` already names the component, so
// the operation comes next. In `call @ScriptZone Transform SetText`, Transform is thus the
// operation and SetText an argument without quotes, which is a bad value. An operation that does
// not exist is found only when the call is made, hence code 1.
TEST_F(RunnerScript, CallTakesFieldPathsAndRefusesAMissingOperation) {
    runCases({
        // Two words after a field path: a wrong script, not a read past the end.
        {"start\ncall @ScriptProbe.missions[0].label Text\n", 2, "t.txt:2: usage: call PATH COMPONENT OPERATION [ARG]"},
        {"start\ncall @ScriptProbe\n", 2, "t.txt:2: usage: call @COMPONENT OPERATION [ARG]"},
        {"start\ncall @ScriptProbe.missions[0].label Text SetText \"set\"\nexpect text Canvas/Label == \"set\"\n", 0, ""},
        {"start\ncall @ScriptZone Transform SetText\n", 2, "t.txt:2: bad value SetText"},
        {"start\ncall @ScriptProbe NoSuchOp\n", 1, "NoSuchOp"},
    });
}

// `missions[0].label` goes through the list entry and the record to Canvas/Label, whose text is
// "Go". A check that needs an object must end at a reference, so `title` fails there, while
// `expect field` may end at any value. These failures give code 1, not 2, because the path is well
// formed and only the loaded scene shows that it leads nowhere.
TEST_F(RunnerScript, PathsFromABareComponentAndRecordsInLists) {
    runCases({
        {"start\nexpect position @ScriptZone near 5 0 7 within 0.001\n", 0, ""},
        {"start\nexpect text @ScriptProbe.missions[0].label == \"Go\"\n", 0, ""},
        {"start\nexpect active @ScriptProbe.missions[1].label\n", 1, "@ScriptProbe.missions[1] refers to nothing"},
        {"start\nexpect active @ScriptProbe.missions[0].title\n", 1, "has no reference field title"},
        {"start\nexpect active @ScriptProbe.prices[0].x\n", 1, "is not a record or a list of records"},
        {"start\nexpect active @NoSuchThing\n", 1, "no active NoSuchThing"},
        {"start\nexpect field @ScriptProbe.missions[0].goal == 3\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe missions[0].title == \"Drive\"\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe prices[2] == 30\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe prices[3] == 30\n", 1, "has 3 entries, no [3]"},
    });
}

// Without `within`, `~=` has a small tolerance of its own: 0.30005 is 0.00005 away and passes,
// 0.31 is 0.01 away and fails. Lists must also agree in length, so one point against two fails. A
// turn of 90 degrees about y is (0, sin 45, 0, cos 45), that is 0.7071 twice, and negating all
// four numbers gives the same rotation.
TEST_F(RunnerScript, FieldsCompareAtTheirPrecisionAndWithinATolerance) {
    runCases({
        {"start\nexpect field Probe ScriptProbe speed == 0.3\nexpect field Probe ScriptProbe speed <= 0.3\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe speed ~= 0.30005\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe speed ~= 0.31\n", 1, "got 0.3"},
        {"start\nexpect field Probe ScriptProbe speed ~= 0.31 within 0.02\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe tint ~= (1, 0.5, 0, 1) within 0.01\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe tint ~= (1, 0.6, 0, 1) within 0.01\n", 1, "got [1, 0.5, 0, 1]"},
        {"start\nexpect field Probe ScriptProbe tint == (1, 0.5, 0, 1)\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe points ~= [(0, 0, 0), (1, 2, 3.001)] within 0.01\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe points ~= [(0, 0, 0)] within 0.01\n", 1, "got [[0, 0, 0], [1, 2, 3]]"},
        {"start\nexpect field @ScriptProbe.tint ~= (1, 0.5, 0, 1) within 0.01\n", 0, ""},
        // A rotation reads as Euler degrees and compares with a quaternion (x, y, z, w) of either sign.
        {"start\nset Probe ScriptProbe turn (0, 90, 0)\nexpect field Probe ScriptProbe turn ~= (0, 90, 0) within 0.01\n"
         "expect field Probe ScriptProbe turn ~= (0, 0.7071, 0, 0.7071) within 0.001\n"
         "expect field Probe ScriptProbe turn ~= (0, -0.7071, 0, -0.7071) within 0.001\n", 0, ""},
        {"start\nexpect field Probe ScriptProbe turn ~= (0, 0.7071, 0, 0.7071) within 0.001\n", 1, ", 0, 0]"},
        {"start\nexpect field Probe ScriptProbe speed == 0.3 within 0.1\n", 2, "only ~= takes a tolerance"},
        {"start\nexpect field Probe ScriptProbe tint ~= (1, 0.5\n", 2, "unclosed bracket"},
        {"start\nexpect field Probe ScriptProbe tint ~= (1,, 0.5)\n", 2, "bad value"},
    });
}

TEST_F(RunnerScript, ChecksOfComponentsTransformsAudioAndAnimators) {
    std::string out;
    ASSERT_EQ(run("start\n", out), 0) << out;
    // Set from C++ after `start`; the next script does not start again, so it still finds Open
    // true. Closed is never set and reads as false.
    eng::engine().find("Anim")->getComponent<eng::Animator>()->setBool("Open", true);
    EXPECT_EQ(run(R"(expect enabled Probe ScriptProbe
call Anim Animator Play "Run"
expect animator Anim state == "Run"
expect animator Anim bool Open == true
expect animator Anim bool Closed == false
expect playing Speaker
call Speaker AudioSource Stop
expect silent Speaker
expect scale Spun near 2 2 2 within 0.001
expect rotation Spun near 0 90 0 within 0.1
expect rotation Spun near 0 -270 0 within 0.1
expect list Probe ScriptProbe prices size == 3
expect list @ScriptProbe.points size >= 2
expect count Cars/Car* == 2
expect count Cars/* == 3
expect count */Truck == 1
expect count Cars/Bus* == 0
)",
                  out),
              0)
        << out;
    // The script after this must not begin with `start`, as a fresh scene would bring back an
    // enabled probe.
    eng::engine().find("Probe")->getComponent<ScriptProbe>()->setEnabled(false);
    EXPECT_EQ(run("expect disabled Probe ScriptProbe\n", out), 0) << out;

    // Each case starts Alpha anew, so the disabled probe and the playing Run state from above are
    // gone: the first case gets "enabled" and the animator is back in Idle. Code 1 marks a check
    // that was understood and did not hold, or a missing component; code 2 marks a line with the
    // wrong words.
    runCases({
        {"start\nexpect disabled Probe ScriptProbe\n", 1, "got enabled"},
        {"start\nexpect enabled Probe NoSuch\n", 1, "\"Probe\" has no NoSuch"},
        {"start\nexpect enabled Probe\n", 2, "usage: enabled|disabled PATH COMPONENT"},
        {"start\nexpect animator Anim state == \"Run\"\n", 1, "got state \"Idle\""},
        {"start\nexpect animator Anim state Run\n", 2, "usage: animator PATH state"},
        {"start\nexpect animator Probe state == \"Run\"\n", 1, "has no Animator"},
        {"start\nexpect silent Speaker\n", 1, "got playing"},
        {"start\nexpect playing Probe\n", 1, "has no AudioSource"},
        {"start\nexpect scale Spun near 1 1 1 within 0.1\n", 1, "got scale 2 2 2"},
        {"start\nexpect rotation Spun near 0 0 0 within 10\n", 1, "got rotation"},
        {"start\nexpect rotation Spun near 0 90 within 1\n", 2, "usage: rotation PATH near X Y Z within D"},
        {"start\nexpect list Probe ScriptProbe speed size == 1\n", 1, "is not a list"},
        {"start\nexpect list Probe ScriptProbe prices length == 3\n", 2, "usage: list PATH COMPONENT FIELD size OP N"},
        {"start\nexpect list Probe ScriptProbe prices size == 2\n", 1, "got size 3"},
        {"start\nexpect count Cars/Car* >= 3\n", 1, "got count 2"},
        {"start\nexpect count Cars/Car* ~= 3\n", 2, "bad comparison ~="},
        {"start\nexpect quit requested\n", 1, "got no quit request"},
        {"start\ncall @ScriptProbe Quit\nexpect quit requested\n", 0, ""},
        {"start\nexpect quit\n", 2, "usage: quit requested"},
    });
}

TEST_F(RunnerScript, MaterialColoursAndTheFogAreComparedWithinATolerance) {
    std::string out;
    ASSERT_EQ(run("start\n", out), 0) << out;
    auto* body = eng::engine().find("Body")->getComponent<eng::Renderer>();
    // The colours are set on the live material, so the cases that follow leave out `start`, which
    // would load the scene again and lose them.
    body->material()->setColor(eng::Color(1.f, 0.25f, 0.f, 1.f));
    body->material()->setVector("_EmissionColor", eng::Vec4(0.f, 0.f, 1.f, 1.f));
    // `material` without an index and `materials[0]` both reach the body's one material, and index
    // 3 is beyond it. The fog cases depend on their order: the colour set by the two `static`
    // cases is what the later failing check reports. A colour given as three numbers gets an alpha
    // of 1. With `==` a tolerance is refused, as it is for fields.
    runCases({
        {"expect field Body MeshRenderer material.color ~= (1, 0.25, 0, 1) within 0.01\n", 0, ""},
        {"expect field Body MeshRenderer materials[0]._EmissionColor ~= (0, 0, 1, 1) within 0.01\n", 0, ""},
        {"expect field Body MeshRenderer material.color ~= (1, 1, 1, 1) within 0.01\n", 1, "got [1, 0.25, 0, 1]"},
        {"expect field Body MeshRenderer materials[3].color ~= (1, 1, 1, 1)\n", 1, "\"Body\" has no material 3"},
        {"expect field Body MeshRenderer material.shine == 1\n", 1, "has no property shine"},
        {"static fogColor (0.5, 0.6, 0.7, 1)\nexpect static fogColor ~= (0.5, 0.6, 0.7, 1) within 0.001\n", 0, ""},
        {"static fogColor (0.5, 0.6, 0.7)\nexpect static fogColor ~= (0.5, 0.6, 0.7, 1) within 0.001\n", 0, ""},
        {"expect static fogColor ~= (0, 0, 0, 1) within 0.1\n", 1, "got [0.5, 0.6, 0.7, 1]"},
        {"static fog true\nexpect static fog == true\n", 0, ""},
        {"expect static fogColor == (0.5, 0.6, 0.7, 1) within 0.1\n", 2, "usage: static NAME == VALUE"},
    });
}

// The same button is tried uncovered, covered, under a cover that lets touches through, and on a
// disabled canvas. The probe's "first line" in the log is the proof that a click arrived; each
// `expect log` uses up one such line, so three checks need three clicks.
TEST_F(RunnerScript, AButtonUnderACoverCannotBePressedNorClickedAndTakesNoTouch) {
    std::string out;
    // Uncovered: press, a call of its click and a tap on its label all reach it.
    EXPECT_EQ(run(R"(start
press Menu/Go
expect log contains "first line"
call Menu/Go Button Click
expect log contains "first line"
touch down 960 540
touch up
expect log contains "first line"
)",
                  out),
              0)
        << out;
    // Cover comes after Go among the Menu's children. It is inactive in the scene file, so the
    // first script runs without it.
    eng::SceneObject* cover = eng::engine().find("Menu")->children()[1];
    cover->setActive(true);
    // Forgets the clicks made before the cover was there; otherwise `expect no log` could find one
    // of those.
    eng::log::clearMemory();
    // Only `press` and `call` report the cover. A touch is not a check, so the tap on the covered
    // button passes in silence and the log must show that nothing was clicked. The last touch is
    // never lifted, which makes the touch count after the script tell whether it got through to
    // the game.
    EXPECT_EQ(run(R"(press Menu/Go
call Menu/Go Button Click
touch down 960 540
touch up
touch down 10 10
expect no log "first line"
)",
                  out),
              1);
    // The whole output is compared, so these two refusals are also the proof that the touches and
    // the log check reported nothing.
    EXPECT_EQ(out,
              "t.txt:1: expected press Menu/Go to work got \"Menu/Go\" is covered by \"Menu/Cover\"\n"
              "t.txt:2: expected call Menu/Go Button Click to work got \"Menu/Go\" is covered by \"Menu/Cover\"\n");
    // The cover takes every touch, so the game's input saw none.
    EXPECT_EQ(eng::input::touchCount(), 0);
    // A cover that lets touches through (its canvas group does not block them) hides nothing.
    cover->addComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(run("press Menu/Go\nexpect log contains \"first line\"\n", out), 0) << out;
    // Off the canvas: a button a finger cannot find.
    EXPECT_EQ(run("press Canvas/Label\n", out), 1);
    EXPECT_NE(out.find("has no button"), std::string::npos) << out;
    // With the cover away, the disabled canvas is the only thing left that can stop the press.
    cover->setActive(false);
    // The button and its objects stay active; turning off the canvas component alone is enough to
    // make the button unusable.
    eng::engine().find("Menu")->getComponent<eng::Canvas>()->setEnabled(false);
    EXPECT_EQ(run("press Menu/Go\n", out), 1);
    EXPECT_NE(out.find("is not interactable"), std::string::npos) << out;
}

// The scripts have no `start`, as statics need no scene. A static may have a short name and a
// qualified one: the value set through `VehiclePackage.mobileControlScheme` is read back through
// `mobileControlScheme`. Values carry over from case to case, so the cases that expect a volume of
// 1 must come before those that change it. Giving a bool static the number 1 is refused with code
// 1.
TEST_F(RunnerScript, StaticsOfTheVehiclePackageAndTheListener) {
    runCases({
        {"expect static automaticGear == true\nstatic automaticGear false\nexpect static automaticGear == false\n", 0, ""},
        {"static mobileControlScheme 2\nexpect static mobileControlScheme == 2\n", 0, ""},
        {"static VehiclePackage.mobileControlScheme 1\nexpect static mobileControlScheme == 1\n"
         "expect static AudioListener.volume == 1\n", 0, ""},
        {"expect static listenerVolume == 1\nstatic listenerVolume 0\nexpect static listenerVolume == 0\n", 0, ""},
        {"static listenerVolume 0.3\nexpect static listenerVolume ~= 0.3\n", 0, ""},
        {"static automaticGear 1\n", 1, "no static automaticGear taking 1"},
        {"static listenerVolume 1\nexpect static listenerVolume == 0\n", 1, "got 1"},
    });
}

TEST_F(RunnerScript, NoEventHoldsUntilTheEventArrives) {
    std::string out;
    EXPECT_EQ(run(R"(start
expect no event "level_complete_1"
call FirebaseManager LevelComplete "1"
expect event "level_complete_1"
expect no event "level_complete_1"
call FirebaseManager LevelComplete "a..b"
expect event "level_complete_a_b"
call FirebaseManager ModeLevelStart "City" "2"
call FirebaseManager Splash
expect no event "splash_scene"
)",
                  out),
              1);
    EXPECT_NE(out.find("t.txt:10: expected no event \"splash_scene\" got \"splash_scene\""), std::string::npos) << out;
    // One line break in the output means one message: the other nine lines of the script all held.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // A wrong number of arguments is a mistake in the script and gives code 2, unlike an operation
    // that does not exist.
    runCases({
        {"call FirebaseManager LevelComplete\n", 2, "t.txt:1: FirebaseManager.LevelComplete takes 1 argument"},
        {"call FirebaseManager ModeLevelStart \"a\"\n", 2, "takes 2 arguments"},
        {"expect no event level\n", 2, "usage: no event \"NAME\""},
        {"expect no thing \"x\"\n", 2, "unknown check \"no thing\""},
    });
}

// Setting a list replaces it as a whole: the three prices from the scene become two.
TEST_F(RunnerScript, SetUpOfListsTagsTheDeviceAndAnalytics) {
    std::string out;
    EXPECT_EQ(run(R"(start
set Probe ScriptProbe prices [1, 2]
expect list Probe ScriptProbe prices size == 2
expect field Probe ScriptProbe prices == [1, 2]
set Probe ScriptProbe tint (0, 0, 1, 0.5)
expect field Probe ScriptProbe tint ~= (0, 0, 1, 0.5) within 0.001
set Depot tag "Finish"
device memory 512
analytics fail on
analytics check unavailable
)",
                  out),
              0)
        << out;
    // The tag, the memory and the analytics switch are read from the engine here, not through
    // another script line, so a command and its check cannot agree on a wrong value.
    EXPECT_EQ(eng::engine().find("Depot")->tag, "Finish");
    EXPECT_EQ(eng::device::memoryMB(), 512);
    // `analytics fail on` outlasts the script that gave it. From then on logging an event throws,
    // until TearDown resets analytics.
    EXPECT_THROW(eng::analytics::logEvent("x"), std::runtime_error);
    // A list with a string in it is well written but does not fit the int field, so it fails with
    // code 1 and names the entry. A record in a list cannot be read as a value at all and gives
    // code 2.
    runCases({
        {"device memory 0\n", 2, "number out of range"},
        {"device ram 512\n", 2, "usage: device memory MB"},
        {"analytics fail maybe\n", 2, "usage: analytics fail on|off"},
        {"analytics check error \"no services\"\n", 0, ""},
        {"start\nset Probe ScriptProbe prices [\"a\"]\n", 1, "entry 0"},
        {"start\nset Depot tag Finish\n", 2, "the tag is written in double quotes"},
        // A record is not a value a script writes.
        {"start\nset Probe ScriptProbe missions [{}]\n", 2, "t.txt:2: bad value [{}]"},
    });
}

TEST_F(RunnerScript, WrongUsesOfTheNewCommandsNameTheLine) {
    runCases({
        {"start\nrestart now\n", 2, "t.txt:2: usage: restart"},
        {"start\ndevice memory\n", 2, "t.txt:2: usage: device memory MB"},
        {"start\nanalytics check maybe\n", 2, "t.txt:2: usage: analytics fail on|off"},
        {"start\nanalytics check error unquoted\n", 2, "t.txt:2: usage: analytics"},
        {"start\nexpect pref exists\n", 2, "t.txt:2: usage: pref missing|exists KEY"},
        {"start\nexpect scale Spun near 1 1 1\n", 2, "t.txt:2: usage: scale PATH near X Y Z within D"},
        {"start\nexpect playing\n", 2, "t.txt:2: usage: playing|silent PATH"},
        {"start\nexpect count Cars/*\n", 2, "t.txt:2: usage: count PATTERN OP N"},
        {"start\nexpect list @ScriptProbe size == 1\n", 2, "t.txt:2: usage: list PATH COMPONENT FIELD size OP N"},
        {"start\nexpect static fogDensity ~= 1 within x\n", 2, "t.txt:2: bad number \"x\""},
        {"start\nexpect animator Anim bool Open == yes\n", 2, "t.txt:2: usage: animator PATH"},
        {"start\nexpect field Probe ScriptProbe prices[x] == 1\n", 1, "bad index in \"prices[x]\""},
    });
}

TEST_F(RunnerScript, TheHelpListsEveryCommandOnce) {
    // Each entry begins on a new line after two spaces. Searching with that prefix finds the entry
    // itself and not a mention of the command within another description.
    const std::string help = runner::helpText();
    for (const char* line : {"\n  frames N ", "\n  call PATH COMPONENT OPERATION [ARG]", "\n  restart ", "\n  device memory MB",
                             "\n  say \"TEXT\"", "\n  show ", "\n  expect no event \"NAME\"", "\n  expect count PATTERN OP N",
                             "\n  until CHECK [within SECONDS]"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
    // Starts the second search one character after the first hit, so finding nothing means that
    // `frames` has a single entry.
    EXPECT_EQ(help.find("\n  frames", help.find("\n  frames") + 1), std::string::npos);
}

}  // namespace
