// The chase menus and sound: the menu stack, the back key and the exit
// question, the main menu's switches, the HUD and end screen with the best
// score, the revive menu with its countdown and rewarded continue, and the
// sound manager as a per-scene singleton.
#include "chase/chase_menus.h"
#include "chase/level_loader.h"
#include "chase_fixture.h"
#include "chase_menus_fixture.h"
#include "services/admob_ad_manager.h"

#include <filesystem>
#include <fstream>

namespace test {
namespace {

using chase::MenuType;

// Drives the chase menus as a player would, with button taps, the back key and the passing of
// time, and compares the menu stack, the texts and the stored values. The scene holds a
// controller, a still bus and the full set of menus, so a tap travels through the menu to the
// manager and the controller. Revive tests first bring about a death and then follow the ways out
// of it. The last tests leave the menus aside and load smaller scenes for the sound manager and
// the level loader.
class ChaseMenus : public ChaseTest {
protected:
    // Extra objects are appended after the menus, so a non-empty value must start with a comma.
    void loadMenus(const std::string& extra = "") {
        load(R"({"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus0"]}]},)" +
             std::string(kStillBus) + "," + chaseMenus() + extra);
    }
    static chase::MenuManager& menus() { return *chase::MenuManager::instance; }
    // Lists types from the bottom of the stack to the top, so the last entry is the menu in front.
    static std::vector<MenuType> stack() {
        std::vector<MenuType> out;
        for (const auto& m : menus()._menuStack) out.push_back(m->Type());
        return out;
    }
    static bool shown(const std::string& name) { return find(name)->getComponent<chase::Menu>()->visible(); }
    // Passes on the result of the click, which is false when the button does not accept the tap.
    static bool press(const std::string& path) { return get<eng::Button>(path)->click(); }
    static std::string text(const std::string& path) { return get<eng::Text>(path)->text; }
    // The key is held for one frame and released for another, so a later call counts as a fresh
    // press.
    static void backKey() {
        eng::input::keyDown("Escape");
        frames(1);
        eng::input::keyUp("Escape");
        frames(1);
    }
};

TEST_F(ChaseMenus, TheSceneStartsWithEveryMenuHiddenButTheMainMenu) {
    loadMenus();
    EXPECT_EQ(stack(), std::vector<MenuType>{MenuType::Main});
    for (const char* name : {"Credit", "Exit", "Gameplay", "EndScreen", "Gameover", "ReviveMenu"}) EXPECT_FALSE(shown(name));
    EXPECT_TRUE(shown("Main"));
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "Successfully registered all menus."), 1);
}

TEST_F(ChaseMenus, OpeningStacksAndClosingUnstacks) {
    // The type in a 'c' step is ignored, which is why it is left empty. In the empty-stack row the
    // first close removes Main; the second finds nothing, warns once and leaves Main as the
    // current type.
    const struct {
        std::string name;
        std::vector<std::pair<char, MenuType>> steps;  // 'o' open, 'c' close
        std::vector<MenuType> stack;
        MenuType current;
        std::string warning;
    } cases[] = {
        {"credits over main", {{'o', MenuType::Credit}}, {MenuType::Main, MenuType::Credit}, MenuType::Credit, ""},
        {"and closed", {{'o', MenuType::Credit}, {'c', {}}}, {MenuType::Main}, MenuType::Main, ""},
        {"twice the same", {{'o', MenuType::Gameplay}, {'o', MenuType::Gameplay}},
         {MenuType::Main, MenuType::Gameplay, MenuType::Gameplay}, MenuType::Gameplay, ""},
        {"none does nothing", {{'o', MenuType::None}}, {MenuType::Main}, MenuType::Main, ""},
        {"an empty stack keeps the last type", {{'c', {}}, {'c', {}}}, {}, MenuType::Main,
         "MenuController CloseMenu ERROR: No menus in stack!"},
        {"death", {{'c', {}}, {'o', MenuType::EndScreen}, {'o', MenuType::Gameover}},
         {MenuType::EndScreen, MenuType::Gameover}, MenuType::Gameover, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        loadMenus();
        for (const auto& [kind, type] : c.steps) {
            if (kind == 'o') {
                menus().OpenMenu(type);
            } else {
                menus().CloseMenu();
            }
        }
        EXPECT_EQ(stack(), c.stack);
        EXPECT_EQ(menus().GetCurrentMenu(), c.current);
        // An empty text means that the row makes no claim about warnings.
        if (!c.warning.empty()) {
            EXPECT_EQ(warnings(c.warning), 1);
        }
        TearDown();
    }
}

TEST_F(ChaseMenus, BadRegistrationsAreWarningsAndTheFirstMenuOfATypeStays) {
    // Neither object is in the manager's own list, so nothing registers them until the calls below
    // do.
    loadMenus(R"(, {"name": "Stray", "components": [{"type": "Canvas"}, {"type": "ExitMenu", "_type": "None"}]},
                 {"name": "Twin", "components": [{"type": "Canvas"}, {"type": "CreditMenu", "_type": "Credit"}]})");
    menus().RegisterMenu(find("Stray")->getComponent<chase::Menu>());
    menus().RegisterMenu(find("Twin")->getComponent<chase::Menu>());
    EXPECT_EQ(warnings("You are trying to register a None type menu that has not allowed."), 1);
    EXPECT_EQ(warnings("You are trying to register a Menu Credit that has already been registered."), 1);
    // The twin was refused, so the table still leads to the menu registered at the start.
    EXPECT_EQ(menus().GetMenu(MenuType::Credit), find("Credit")->getComponent<chase::Menu>());
    // Taking the entry out of the table imitates a type that was never registered; opening it has
    // to warn.
    menus()._menuTable.erase(MenuType::Exit);
    menus().OpenMenu(MenuType::Exit);
    EXPECT_EQ(warnings("You are trying to open a Menu Exit that has not been registered."), 1);
}

TEST_F(ChaseMenus, TheBackKeyOpensAndClosesTheExitQuestionFromTheMainMenuOnly) {
    // Main and Exit react to the key, while the other rows expect the stack to stay as it was.
    const struct {
        MenuType top;
        std::vector<MenuType> after;
    } cases[] = {
        {MenuType::Main, {MenuType::Main, MenuType::Exit}},
        {MenuType::Exit, {MenuType::Main}},
        {MenuType::Credit, {MenuType::Main, MenuType::Credit}},
        {MenuType::Gameplay, {MenuType::Main, MenuType::Gameplay}},
        {MenuType::EndScreen, {MenuType::Main, MenuType::EndScreen}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(chase::menuTypeName(c.top));
        SetUp();
        loadMenus();
        // Main is already on the stack after loading, and opening it again would stack it twice.
        if (c.top != MenuType::Main) menus().OpenMenu(c.top);
        backKey();
        EXPECT_EQ(stack(), c.after);
        TearDown();
    }
}

TEST_F(ChaseMenus, TheExitQuestionsNoAndTheCreditsBackAreOneTapEach) {
    loadMenus();
    menus().OpenMenu(MenuType::Exit);
    EXPECT_TRUE(press("Exit/No"));
    // A second accepted tap would close one menu more and take the main menu off the stack as
    // well.
    EXPECT_FALSE(press("Exit/No")) << "unclickable after the first tap";
    EXPECT_EQ(stack(), std::vector<MenuType>{MenuType::Main});
    menus().OpenMenu(MenuType::Credit);
    EXPECT_EQ(text("Credit/Dev"), "Us");
    EXPECT_TRUE(press("Credit/Back"));
    EXPECT_FALSE(press("Credit/Back"));
    EXPECT_EQ(stack(), std::vector<MenuType>{MenuType::Main});
    // Both come back clickable when their menu opens again.
    menus().OpenMenu(MenuType::Exit);
    EXPECT_TRUE(get<eng::Button>("Exit/No")->isInteractable());
}

TEST_F(ChaseMenus, PlayStartsTheRunWithTheHudAndLeavesThePlayButtonAtRest) {
    loadMenus();
    // Gives the pulse time to start, so that its end after the tap means something.
    frames(10);
    EXPECT_TRUE(eng::tween::isTweening(find("Main/Play")->transform.object())) << "the Play button pulses";
    EXPECT_TRUE(press("Main/Play"));
    // The main menu is replaced and not covered, so the HUD is the sole entry.
    EXPECT_EQ(stack(), std::vector<MenuType>{MenuType::Gameplay});
    EXPECT_TRUE(gm()._isPlaying);
    EXPECT_FALSE(eng::tween::isTweening(*find("Main/Play")));
    // Stopping a pulse midway could leave the button enlarged or shrunk, so the scale has to be
    // back at 1.
    EXPECT_EQ(find("Main/Play")->transform.localScale(), eng::Vec3(1.f));
    EXPECT_EQ(text("Gameplay/Score"), "0");
    seconds(1.2f);
    EXPECT_EQ(text("Gameplay/Score"), "1") << "the HUD follows the score";
    // The text is read without a frame in between, so the HUD must react to the score change
    // itself: 1 + 10 shows 11 at once.
    gm().AddScore(10);
    EXPECT_EQ(text("Gameplay/Score"), "11");
}

TEST_F(ChaseMenus, TheSwitchesComeFromTheStoreAndTogglesAreStored) {
    // The store holds 0 for on and 1 for off, the reverse of the flags the menu keeps.
    const struct {
        int musicState, sfxState;
        bool musicOn, sfxOn;
    } cases[] = {{0, 0, true, true}, {1, 0, false, true}, {0, 1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.musicState * 2 + c.sfxState);
        SetUp();
        // Written after SetUp, which empties the store, and before loading, when the menu reads
        // its switches.
        eng::prefs().setInt("musicState", c.musicState);
        eng::prefs().setInt("sfxState", c.sfxState);
        // The source does not play on awake, so music heard after loading comes from the sound
        // manager following the stored switch.
        loadMenus(R"(, {"name": "Sound", "components": [{"type": "SoundManager", "_bgMusicSource": "Sound",
                        "_bgMusicClip": "music"}, {"type": "AudioSource", "playOnAwake": false}]})");
        auto* main = get<chase::MainMenu>("Main");
        EXPECT_EQ(main->_musicState, c.musicOn);
        EXPECT_EQ(get<eng::Image>("Main/Music")->sprite->name, c.musicOn ? "music_on" : "music_off");
        EXPECT_EQ(get<eng::Image>("Main/Sfx")->sprite->name, c.sfxOn ? "sfx_on" : "sfx_off");
        EXPECT_EQ(get<eng::AudioSource>("Sound")->isPlaying(), c.musicOn);
        press("Main/Music");
        EXPECT_EQ(main->_musicState, !c.musicOn);
        // Toggling stores the opposite of the old state: music that was on leaves a 1 behind.
        EXPECT_EQ(eng::prefs().getInt("musicState"), c.musicOn ? 1 : 0);
        EXPECT_EQ(get<eng::AudioSource>("Sound")->isPlaying(), !c.musicOn) << "toggled on, the music starts again";
        EXPECT_EQ(get<eng::Image>("Main/Music")->sprite->name, c.musicOn ? "music_off" : "music_on");
        press("Main/Sfx");
        EXPECT_EQ(eng::prefs().getInt("sfxState"), c.sfxOn ? 1 : 0);
        TearDown();
    }
}

TEST_F(ChaseMenus, TheBestScoreIsWrittenOnlyWhenBeaten) {
    // A missing key counts as a best of 0. A score of 0 does not beat that, so the first row
    // expects no key to be written at all.
    const struct {
        int stored;  // -1: no key
        int score;
        std::string shown;
        int after;   // -1: still no key
    } cases[] = {{-1, 0, "0", -1}, {-1, 7, "7", 7}, {10, 10, "10", 10}, {10, 4, "10", 10}, {10, 15, "15", 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        SetUp();
        if (c.stored >= 0) eng::prefs().setInt("HighScore", c.stored);
        loadMenus();
        // The score has to be set before the end screen opens, because its texts are checked right
        // after opening with no frame in between.
        gm()._score = c.score;
        menus().OpenMenu(MenuType::EndScreen);
        EXPECT_EQ(text("EndScreen/Score"), std::to_string(c.score));
        EXPECT_EQ(text("EndScreen/Best"), c.shown);
        if (c.after < 0) {
            EXPECT_FALSE(eng::prefs().hasKey("HighScore"));
        } else {
            EXPECT_EQ(eng::prefs().getInt("HighScore"), c.after);
        }
        TearDown();
    }
}

TEST_F(ChaseMenus, TheCountdownShowsWholeSecondsAndEndsTheFrameAfterReachingZero) {
    loadMenus();
    auto* timer = get<chase::Timer>("ReviveMenu");
    std::vector<std::string> texts;
    std::vector<float> fills;
    int ended = 0;
    long endFrame = -1;
    timer->PlayTimer([&](std::string s) { texts.push_back(std::move(s)); }, [&](float f) { fills.push_back(f); },
                     [&] {
                         ++ended;
                         endFrame = eng::time::frameCount();
                     });
    // Text and ring are reported from within PlayTimer, before any frame has passed, so the
    // display starts full.
    EXPECT_EQ(texts.front(), "5");
    EXPECT_FLOAT_EQ(fills.front(), 1.f);
    seconds(4.5f);
    // With 0.5 s left the text still says 1: remaining time is rounded up to whole seconds.
    EXPECT_EQ(texts.back(), "1") << "during the last second";
    EXPECT_EQ(ended, 0);
    seconds(1.f);
    EXPECT_EQ(ended, 1);
    // 5 s of 1/60 s frames: the remaining time reaches 0 after 300 frames and the end comes one frame later.
    EXPECT_EQ(texts.size(), 300u);
    EXPECT_EQ(fills.size(), 300u);
    // The last report comes with one frame left: 1/60 s of 5 s is 1/300, about 0.0033. The ring
    // therefore ends just above zero and not at it.
    EXPECT_GT(fills.back(), 0.f);
    EXPECT_LT(fills.back(), 0.01f);
    seconds(1.f);
    EXPECT_EQ(ended, 1) << "once";
}

// Each test here begins with die(), which leaves the revive menu on top of the end screen with its
// countdown running.
class ChaseRevive : public ChaseMenus {
protected:
    // A run that just ended: the end screen with the revive menu on top; an ad manager that shows rewarded ads.
    void die(bool adManager = true) {
        std::string ads;
        if (adManager) {
            ads = R"(, {"name": "Ads", "components": [{"type": "AdmobAdManager", "wantToShowVideoAd": true}]})";
        }
        loadMenus(ads);
        frames(60);  // the ads start and load
        menus().CloseMenu();
        menus().OpenMenu(MenuType::Gameplay);
        gm().IsPlaying(true);
        // Lets the run earn some points, so that a continue has a score to keep.
        seconds(3.1f);
        // The bus is switched off and marked dead by hand before the event is raised, so listeners
        // find it in the state a real crash leaves behind.
        find("Bus0")->setActive(false);
        get<chase::PlayerMovement>("Bus0")->_isDeath = true;
        chase::PlayerMovement::OnPlayerDeath.raise();
    }
};

TEST_F(ChaseRevive, TheFirstDeathOffersTheReviveMenuOverTheEndScreen) {
    die();
    EXPECT_EQ(stack(), (std::vector<MenuType>{MenuType::EndScreen, MenuType::ReviveMenu}));
    EXPECT_EQ(text("ReviveMenu/Count"), "5");
    EXPECT_TRUE(get<eng::Button>("ReviveMenu/Continue")->isInteractable());
    // The countdown lasts 5 s and ends a frame later, so 5.2 s is just past it.
    seconds(5.2f);
    EXPECT_EQ(stack(), (std::vector<MenuType>{MenuType::EndScreen, MenuType::Gameover})) << "the countdown ran out";
}

TEST_F(ChaseRevive, SkipLeadsToTheGameOverMenuAtOnce) {
    die();
    EXPECT_TRUE(press("ReviveMenu/Skip"));
    EXPECT_FALSE(get<eng::Button>("ReviveMenu/Skip")->isInteractable());
    // No frame runs after the tap, so the change of menu happens within the click.
    EXPECT_EQ(stack(), (std::vector<MenuType>{MenuType::EndScreen, MenuType::Gameover}));
}

TEST_F(ChaseRevive, AWatchedAdContinuesTheRunWhereTheBusStood) {
    die();
    const int score = gm()._score;
    const eng::Vec3 where = find("Bus0")->transform.position();
    EXPECT_TRUE(press("ReviveMenu/Continue"));
    EXPECT_FALSE(get<eng::Button>("ReviveMenu/Continue")->isInteractable());
    // The countdown must stop as soon as the ad is asked for; otherwise it could run out during
    // the ad and bring up the game-over menu.
    EXPECT_FALSE(get<chase::Timer>("ReviveMenu")->running());
    // The ad takes an unknown number of frames, so the loop waits for the run to resume and gives
    // up after 600 frames, or 10 s.
    for (int i = 0; i < 600 && !gm()._isPlaying; ++i) frames(1);
    EXPECT_TRUE(gm()._isPlaying);
    EXPECT_EQ(stack(), std::vector<MenuType>{MenuType::Gameplay});
    EXPECT_TRUE(find("Bus0")->activeSelf());
    EXPECT_EQ(find("Bus0")->transform.position(), where);
    EXPECT_EQ(gm()._score, score);
}

TEST_F(ChaseRevive, WithoutAnAdTheMenuStaysWithItsCountdownStoppedAndSkipTheWayOut) {
    const bool cases[] = {true, false};  // an ad manager that finds no ad; no ad manager at all
    for (bool withManager : cases) {
        SCOPED_TRACE(withManager);
        SetUp();
        // Set after SetUp, which resets the ads, and before die(), which already lets them load.
        eng::ads::settings().fill = false;
        die(withManager);
        press("ReviveMenu/Continue");
        // 8 s is longer than the 5 s countdown, so a countdown still running would have led to the
        // game-over menu by now.
        seconds(8.f);
        EXPECT_EQ(stack(), (std::vector<MenuType>{MenuType::EndScreen, MenuType::ReviveMenu}));
        EXPECT_FALSE(get<eng::Button>("ReviveMenu/Continue")->isInteractable());
        EXPECT_TRUE(press("ReviveMenu/Skip"));
        EXPECT_EQ(stack(), (std::vector<MenuType>{MenuType::EndScreen, MenuType::Gameover}));
        TearDown();
    }
}

TEST_F(ChaseRevive, RestartReloadsTheSceneStraightIntoANewRun) {
    // A restart loads the scene by name from the content folder, so this test needs a real file
    // and not a scene built in memory.
    std::filesystem::create_directories(dir_.file("scenes"));
    // The content folder is a setting for the whole process; the old one is kept and put back at
    // the end for the tests that follow.
    const std::string saved = eng::paths::contentDir();
    eng::paths::setContentDir(dir_.path());
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the scene is loaded.
        std::ofstream(dir_.file("scenes/BusVsCops.json"))
            << R"({"scene": "BusVsCops", "objects": [{"name": "GM", "tag": "GM", "components": [
                  {"type": "GameManager_CarvsCops", "Buses": ["Bus0"]}]},)" << kStillBus << "," << chaseMenus() << "]}";
    }
    eng::engine().setBuildList({"Splash", "MainMenu", "BusVsCops"});
    ASSERT_TRUE(eng::engine().loadSceneNow("BusVsCops"));
    frames(2);
    // Without the revive offer a death goes straight to the game-over menu, where the Restart
    // button is.
    gm()._offerRevive = false;
    menus().CloseMenu();
    menus().OpenMenu(MenuType::Gameplay);
    gm().IsPlaying(true);
    seconds(2.1f);
    chase::PlayerMovement::OnPlayerDeath.raise();
    ASSERT_EQ(stack(), (std::vector<MenuType>{MenuType::EndScreen, MenuType::Gameover}));
    press("Gameover/Restart");
    // The reload spans several frames. find() is tested first because gm() dereferences its result
    // and there may be no controller in between.
    for (int i = 0; i < 120 && !(chase::GameManager_CarvsCops::find() && gm()._isPlaying); ++i) frames(1);
    EXPECT_EQ(gm()._score, 0) << "a fresh scene";
    EXPECT_TRUE(gm()._isPlaying);
    EXPECT_EQ(stack(), std::vector<MenuType>{MenuType::Gameplay});
    // A new run closes the main menu; this checks that the restart did not close one menu too
    // many.
    EXPECT_EQ(warnings("No menus in stack"), 0);
    EXPECT_EQ(eng::engine().findObjectsOfType<chase::MenuManager>().size(), 1u);
    eng::paths::setContentDir(saved);
}

// ---------------------------------------------------------------- sound and singletons

TEST_F(ChaseTest, EffectsOffSilenceExplosionsButNotSirens) {
    // A stored 1 switches the effects off, and it has to be in the store before the scene starts.
    eng::prefs().setInt("sfxState", 1);
    load(R"({"name": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus0"], "_cops": ["Cop"]}]},)" +
             std::string(kStillBus) +
             R"(, {"name": "Sound", "components": [{"type": "SoundManager", "_explosionClip": "boom", "_sirenClip": "siren"}]})",
         R"({"name": "Cop", "tag": "Enemy", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true},
              {"type": "Police", "_sirenSource": "", "_data": {"_cops": [{"_moveSpeed": 0}]}}]})");
    gm().SpawnEnemy();
    // One frame lets the new car start its siren; the explosion is then asked for directly.
    frames(1);
    gm().PlayExplosionFx(eng::Vec3(1.f));
    std::vector<std::string> clips;
    for (const auto& p : eng::audio::played()) clips.push_back(p.clip);
    // The list must hold the siren and nothing else, so both a silenced siren and an audible
    // explosion would fail.
    EXPECT_EQ(clips, std::vector<std::string>{"siren"});
}

TEST_F(ChaseTest, ASecondSoundManagerRemovesItselfAndGetInstanceMakesOneWhenThereIsNone) {
    load(R"({"name": "First", "components": [{"type": "SoundManager"}]},
            {"name": "Second", "components": [{"type": "SoundManager"}]})");
    EXPECT_EQ(chase::SoundManager::GetInstance(), get<chase::SoundManager>("First"));
    EXPECT_EQ(find("Second"), nullptr) << "destroyed on creation";
    // Starts over with a clean engine, so the manager from the first half cannot be returned in
    // the second.
    SetUp();
    load(R"({"name": "Nothing"})");
    chase::SoundManager* made = chase::SoundManager::GetInstance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->object().name, "SoundManager");
    // A manager made on demand has no scene data behind it, so its clips are unset.
    EXPECT_FALSE(made->_explosionClip);
    // A second call must return the same object and not build another.
    EXPECT_EQ(chase::SoundManager::GetInstance(), made);
    eng::application::requestQuit();
    EXPECT_EQ(chase::SoundManager::GetInstance(), nullptr) << "nothing once the app quits";
    // The quit request is a flag for the whole process and would otherwise still hold after this
    // check.
    eng::application::clearQuitRequest();
}

TEST_F(ChaseTest, LevelLoaderRefusesScenesOutsideTheBuild) {
    eng::engine().setBuildList({"Splash", "MainMenu"});
    load(R"({"name": "Here"})");
    chase::LevelLoader::LoadLevel("Nowhere");
    // The build list has two entries with indices 0 and 1, so 2 is the first index past the end
    // and -1 lies before the start.
    chase::LevelLoader::LoadLevel(2);
    chase::LevelLoader::LoadLevel(-1);
    // Gives a load that was wrongly accepted the chance to take place before the scene name is
    // checked.
    frames(1);
    EXPECT_EQ(warnings("LEVELLOADER LoadLevel Error: invalid scene specified"), 3);
    EXPECT_EQ(eng::engine().activeSceneName(), "BusVsCops");
}

}  // namespace
}  // namespace test
