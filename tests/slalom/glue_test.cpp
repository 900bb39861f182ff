// The slalom's glue: level locks, the device-dependent dialogue text, the
// input action's one-second guard, retries and the navigation components,
// the chosen bus in the scene and the scene loader's exit effect.
#include "platform/core/time.h"
#include "platform/ui/scene_loader.h"
#include "slalom/dialogue.h"
#include "slalom/input_action_event.h"
#include "slalom/level_lock_manager.h"
#include "slalom/level_navigation.h"
#include "slalom/level_selection_manager.h"
#include "slalom/replace_input_device_text.h"
#include "slalom/slalom_game_manager.h"
#include "slalom_fixture.h"

using namespace slalomtest;

// What opens a level above the first is that its key exists, not what is stored under it. Reading
// the value as a number would leave level 2 shut for the rows holding 0 and -3.
TEST_F(SlalomTest, LevelOneIsNeverLockedAndAnotherLevelOpensWithItsKeyWhateverItHolds) {
    EXPECT_FALSE(LevelLockManager::IsLocked(1)) << "no keys stored at all";
    EXPECT_TRUE(LevelLockManager::IsLocked(2));
    EXPECT_TRUE(LevelLockManager::IsLocked(3)) << "asked before its key was written";
    const struct {
        const char* what;
        // Each row writes level 2's key with its own type or value; the lambdas capture nothing,
        // so they convert to plain function pointers.
        void (*write)();
    } values[] = {
        {"1", [] { eng::prefs().setInt("UnlockedLevels/Level2", 1); }},
        {"0", [] { eng::prefs().setInt("UnlockedLevels/Level2", 0); }},
        {"-3", [] { eng::prefs().setInt("UnlockedLevels/Level2", -3); }},
        {"a float", [] { eng::prefs().setFloat("UnlockedLevels/Level2", 0.f); }},
        {"a string", [] { eng::prefs().setString("UnlockedLevels/Level2", ""); }},
    };
    for (const auto& v : values) {
        // Without this, the key of the row before would still be there and level 2 would be open
        // whatever this row's write did.
        eng::prefs().deleteAll();
        v.write();
        EXPECT_FALSE(LevelLockManager::IsLocked(2)) << v.what;
        // A key opens its own level and no other, so level 3 stays shut while level 2's key
        // exists.
        EXPECT_TRUE(LevelLockManager::IsLocked(3)) << v.what;
    }
}

TEST_F(SlalomTest, UnlockingWritesTheKeyAndSavesItAtOnce) {
    LevelLockManager::UnlockLevel(3);
    EXPECT_EQ(eng::prefs().getInt("UnlockedLevels/Level3"), 1);
    // Asked before close(), so that a save made by closing cannot be what lets the restart below
    // succeed.
    EXPECT_FALSE(eng::prefs().hasUnsavedWrites()) << "saved at once, not when the app pauses";
    eng::prefs().close();
    // Reopening the store on the same directory stands in for a restart: what is read now comes
    // from what was saved there.
    eng::prefs().open(dir.path());
    EXPECT_FALSE(LevelLockManager::IsLocked(3)) << "still unlocked after a restart";
}

namespace {

// The text begins with a comma because scene() puts it straight after its last object. Line1
// starts inactive, so its wording is not settled until the dialogue reaches it, and that gives the
// device test time to connect a gamepad in between.
std::string dialogueScene() {
    return R"(, {"name": "Intro", "components": [{"type": "Dialogue"}], "children": [
       {"name": "Line0", "components": [{"type": "Text"}, {"type": "DialogueText", "text": "Steer with {move}, {move}!"},
          {"type": "ReplaceInputDeviceText", "keyword": "{move}", "keyboardText": "WASD", "xboxControllerText": "the stick"}]},
       {"name": "Line1", "active": false, "components": [{"type": "Text"},
          {"type": "DialogueText", "text": "Press {go}"},
          {"type": "ReplaceInputDeviceText", "keyword": "{go}", "keyboardText": "Space", "xboxControllerText": "A"}]}]})";
}

// Looks below the root object "Intro" and answers "?" when the root or the path is not found, so
// that a wrong path shows up as a failed comparison. An object that is found must carry a
// DialogueText.
std::string lineText(const std::string& path) {
    eng::SceneObject* o = nullptr;
    for (eng::SceneObject* r : eng::engine().roots()) {
        if (r->name == "Intro") o = r->find(path);
    }
    return o ? o->getComponent<DialogueText>()->text : "?";
}

}  // namespace

// The wording is chosen once for a line, when it first comes alive. Line0 does so during load()
// with no gamepad, Line1 at Next() with one connected. The keyword stands twice in Line0, which
// shows that all its occurrences are replaced.
TEST_F(SlalomTest, TheDialogueLineSpeaksOfTheDeviceConnectedWhenItWasMade) {
    load({}, dialogueScene());
    EXPECT_EQ(lineText("Line0"), "Steer with WASD, WASD!") << "every keyword, keyboard wording";
    // The component's own string and the label on screen are separate, and both must carry the
    // replaced wording.
    EXPECT_EQ(find("Intro/Line0")->getComponent<eng::Text>()->text, "Steer with WASD, WASD!");
    eng::input::connectGamepad("pad");
    frames(1);
    EXPECT_EQ(lineText("Line0"), "Steer with WASD, WASD!") << "a gamepad connected later leaves the line";
    find("Intro")->getComponent<Dialogue>()->Next();
    EXPECT_EQ(lineText("Line1"), "Press A") << "a line made after the connection speaks of the gamepad";
    EXPECT_TRUE(find("Intro/Line1")->getComponent<ReplaceInputDeviceText>()->isControllerConnected);
}

// Exactly one line is active at a time. Going past the last line raises OnDialogueComplete and
// switches off the dialogue's own object.
TEST_F(SlalomTest, TheDialogueShowsItsLinesInTurnAndCompletesOnce) {
    load({}, dialogueScene());
    auto* d = find("Intro")->getComponent<Dialogue>();
    int done = 0;
    d->OnDialogueComplete.addListener([&] { ++done; });
    EXPECT_TRUE(find("Intro/Line0")->activeSelf());
    EXPECT_FALSE(find("Intro/Line1")->activeSelf());
    d->Next();
    EXPECT_FALSE(find("Intro/Line0")->activeSelf());
    EXPECT_TRUE(find("Intro/Line1")->activeSelf());
    // With Line1 showing, this call ends the dialogue; the one after it finds the dialogue over
    // and must not raise the event again.
    d->Next();
    d->Next();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(find("Intro")->activeSelf());
}

// Times count from the enabling, which happens in load(). The first press comes at about 0.5 s and
// is dropped. By the second, 0.02 + 0.5 + 0.08 + 0.6 = 1.2 s have passed, so the guard is over.
TEST_F(SlalomTest, APressInTheFirstSecondAfterEnablingIsIgnored) {
    load({}, R"(, {"name": "Skip", "components": [{"type": "InputActionEvent", "inputAction": "Continue"}]})");
    eng::input_actions::define("Continue", eng::InputActionType::Button, {"Keyboard/Space"});
    auto* e = find("Skip")->getComponent<InputActionEvent>();
    int raised = 0;
    e->OnPerformed.addListener([&] { ++raised; });
    run(0.5f);
    eng::input::keyDown("Space");
    frames(2);
    // The key has to come up again, since the event is raised by the start of a press and not by a
    // key that is still held.
    eng::input::keyUp("Space");
    frames(2);
    EXPECT_EQ(raised, 0) << "half a second after enabling";
    run(0.6f);
    EXPECT_TRUE(e->inputAction->enabled());
    eng::input::keyDown("Space");
    frames(1);
    EXPECT_EQ(raised, 1) << "raised when the press starts";
    frames(5);
    EXPECT_EQ(raised, 1) << "holding is no new start";
    eng::input::keyUp("Space");
    e->setEnabled(false);
    EXPECT_FALSE(e->inputAction->enabled());
    // Half a second after this the press is ignored again, although the object itself has lived
    // far longer than a second.
    e->setEnabled(true);
    run(0.5f);
    eng::input::keyDown("Space");
    frames(1);
    EXPECT_EQ(raised, 1) << "the guard starts again with every enabling";
}

TEST_F(SlalomTest, RetriesSetTheFlagThatHidesTheIntroAndOtherLoadsClearIt) {
    const std::string extra = R"(, {"name": "Loader", "components": [{"type": "SceneLoader"}]},
       {"name": "Retry", "components": [{"type": "Button"}, {"type": "ReloadLevelButton"}]},
       {"name": "Menu", "components": [{"type": "Button"}, {"type": "LoadNextLevelButton"}]},
       {"name": "Hint", "components": [{"type": "DisableOnRetry"}]})";
    // The build list gives scenes their indices by position: Splash is 0, MainMenu 1, SlalomLevel1
    // 2.
    eng::engine().setBuildList({"Splash", "MainMenu", "SlalomLevel1"});
    load({}, extra);
    EXPECT_TRUE(find("Hint")->activeSelf());
    ASSERT_TRUE(find("Retry")->getComponent<eng::Button>()->click());
    EXPECT_TRUE(GameManagerSlalom::IsRetry);
    GameManagerSlalom::IsRetry = false;
    find("Menu")->getComponent<eng::Button>()->click();
    EXPECT_FALSE(GameManagerSlalom::IsRetry);

    // A level entered by a retry hides what the player has already seen.
    eng::engine().reset();  // the clicks' own loads are not wanted here
    // The flag is static and so outlives a scene change. It has to be set before the load, because
    // DisableOnRetry has acted by the end of the first frame.
    GameManagerSlalom::IsRetry = true;
    load({}, extra);
    EXPECT_FALSE(find("Hint")->activeSelf());
}

// The selection, the retry flag and the time scale are first set to values other than the expected
// ones, so that none of the checks can pass without the exit having changed something.
TEST_F(SlalomTest, TheExitActionLeavesForTheMenuWithTimeRunningAndTheSelectionForgotten) {
    eng::input_actions::define("Exit", eng::InputActionType::Button, {"Keyboard/Escape"});
    load({}, R"(, {"name": "Exit", "components": [{"type": "ExitLevelButton", "exitAction": "Exit"}]})");
    LevelSelectionManager::LastLevel = 2;
    GameManagerSlalom::IsRetry = true;
    // With the scale at 0 the game is paused, and the exit action must be handled all the same.
    eng::engine().timeScale = 0.f;
    eng::input_actions::simulate("Exit", {1.f, 0.f});
    frames(1);
    EXPECT_EQ(LevelSelectionManager::LastLevel, -1);
    EXPECT_FALSE(GameManagerSlalom::IsRetry);
    EXPECT_FLOAT_EQ(eng::engine().timeScale, 1.f);
}

// Slalom_GameManager is a different class from the level's GameManagerSlalom: it takes
// handover::CheckTruck as an index into Buses, shows that bus and points the camera at it. The
// list has a hole at 2, so index 3 is B2. Index 2 (empty) and 7 (past the end) both give B0 and a
// warning.
TEST_F(SlalomTest, TheChosenBusIsPutInTheSceneAndAnEmptyEntryFallsBackToTheFirst) {
    const std::string extra = R"(, {"name": "Cam", "components": [{"type": "ChaseCamera"}]},
       {"name": "Buses", "children": [{"name": "B0", "active": false}, {"name": "B1", "active": false},
                                      {"name": "B2", "active": false}]},
       {"name": "Placer", "components": [{"type": "Slalom_GameManager", "rigCamera": "Cam",
          "Buses": ["Buses/B0", "Buses/B1", null, "Buses/B2"]}]})";
    const struct {
        int chosen;
        const char* shown;
        bool warned;
    } cases[] = {{1, "B1", false}, {3, "B2", false}, {2, "B0", true}, {7, "B0", true}};
    for (const auto& c : cases) {
        // Set before the load, as the bus is already in place when load() returns.
        handover::CheckTruck = c.chosen;
        // Cleared per row, so that the count below covers the warnings of this load alone.
        eng::log::clearMemory();
        load({}, extra);
        auto* placer = find("Placer")->getComponent<Slalom_GameManager>();
        ASSERT_TRUE(placer->Player) << c.chosen;
        EXPECT_EQ(placer->Player->name, c.shown) << c.chosen;
        EXPECT_TRUE(placer->Player->activeSelf());
        EXPECT_TRUE(find("Cam")->getComponent<eng::ChaseCamera>()->target == placer->Player);
        EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "Player Was Null, assigned 0"), c.warned ? 1 : 0) << c.chosen;
    }
}

TEST_F(SlalomTest, TheLoaderPlaysItsExitEffectToTheEndBeforeLoading) {
    eng::engine().setBuildList({"Splash", "MainMenu", "SlalomLevel1"});
    // The effect's object is inactive and does not play on awake, so it can be started by nothing
    // but the loader.
    load({}, R"(, {"name": "Loader", "components": [{"type": "SceneLoader", "playableDirector": "Out"}]},
       {"name": "Out", "active": false, "components": [{"type": "Timeline", "playOnAwake": false, "length": 0.5}]})");
    auto* loader = find("Loader")->getComponent<eng::SceneLoader>();
    eng::engine().timeScale = 0.f;  // a paused game still leaves: the effect runs on real time
    // The call does not change the scene at once. The effect lasts 0.5 s: after 0.3 s the level is
    // still active, after 0.6 s it has been left.
    loader->LoadScene(1);
    EXPECT_TRUE(find("Out")->activeSelf());
    EXPECT_TRUE(find("Out")->getComponent<eng::Timeline>()->isPlaying());
    run(0.3f);
    EXPECT_EQ(eng::engine().activeSceneName(), "SlalomLevel1");
    run(0.3f);
    EXPECT_NE(eng::engine().activeSceneName(), "SlalomLevel1");
    eng::engine().timeScale = 1.f;
}

// The scene "A" pushes SlalomLevel1 to build index 3, which keeps index and level number apart.
// With firstLevelIndex 3 this scene is level 1 (3 - 3 + 1), so level 2 opens and level 3 stays
// locked.
TEST_F(SlalomTest, TheUnlockerOpensTheLevelAfterThisOne) {
    eng::engine().setBuildList({"Splash", "MainMenu", "A", "SlalomLevel1"});
    load({}, R"(, {"name": "Unlock", "components": [{"type": "LevelUnlocker",
        "levelData": {"firstLevelIndex": 3, "levelCount": 3}}]})");
    find("Unlock")->getComponent<LevelUnlocker>()->UnlockNextLevel();
    EXPECT_FALSE(LevelLockManager::IsLocked(2));
    EXPECT_TRUE(LevelLockManager::IsLocked(3));
}
