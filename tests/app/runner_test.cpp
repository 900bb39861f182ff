// The headless runner as a player's scripts see it: exit codes, paths,
// checks, and saved state across two runs of the program.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs the built game as a child process through a shell and judges it by its exit code and the
// text it printed. Tests hand script text to runScript, which saves it to a temporary file and
// returns standard output alone, or hand bare arguments to runProgram, which mixes in standard
// error. The table of cases pins the codes: 0 when every check held, 1 when a check or an action
// failed while running, 2 when the script itself is wrong. Two runs share state only when both are
// given the same --data-dir.
struct Result {
    int code;
    std::string out;
};

// extraArgs goes into the command unquoted, so the shell splits it into words: one string can
// carry a flag and its value, but no path in it may contain a space.
Result runScript(const std::string& script, const std::string& extraArgs = "") {
    const std::string dir = ::testing::TempDir();
    static int counter = 0;
    // The process id keeps test processes sharing the temp folder apart; the counter does the same
    // for calls within one process.
    const std::string file = dir + "/script_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game opens it.
    std::ofstream(file) << script;
    const std::string cmd = std::string("BUSGAME_CONTENT=") + BUSGAME_TEST_DATA + "/runner_content " + BUSGAME_BINARY +
                            " --script " + file + " " + extraArgs + " 2>/dev/null";
    Result r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    // The loop above reads to end of file first, so the child never blocks on a full pipe; pclose
    // then waits for it and gives its wait status.
    const int status = pclose(p);
    // No process can exit with -1, so an abnormal end matches no expected code.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(file);
    return r;
}

TEST(Runner, ExitCodesForHeldFailedAndWrongScripts) {
    const struct {
        const char* script;
        int code;
        const char* output;
    } cases[] = {
        {"start\nexpect scene First\nexpect active Root/Same\n", 0, ""},
        {"start\nexpect scene Second\n", 1, "script_"},
        {"start\nexpect active Root/Hidden/Inner\n", 1, "expected active Root/Hidden/Inner got inactive"},
        {"start\nfrobnicate\n", 2, ":2: unknown command \"frobnicate\""},
        {"start\nframes many\n", 2, ":2: bad number \"many\""},
        {"start\nexpect nonsense\n", 2, ":2: unknown check \"nonsense\""},
        {"start\nexpect pref float x == 1\n", 2, ":2: float keys compare with ~="},
        {"start\nexpect text Root \"unclosed\n", 2, ":2: unclosed quote"},
        {"start\npress Root/Missing\n", 1, "no object \"Root/Missing\""},
        {"start\npress Canvas/Locked\n", 1, "the button \"Canvas/Locked\" is not interactable"},
        {"start\nkey down NoSuchKey\n", 2, ":2: unknown key \"NoSuchKey\""},
        {"start\ntouch sideways\n", 2, ":2: usage: touch down X Y | touch down PATH | touch up"},
        {"start\nexpect log contains \"never written\"\n", 1, "expected log contains \"never written\" got no such line"},
    };
    for (const auto& c : cases) {
        const Result r = runScript(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << r.out;
        // An empty string is found at position 0, so the first case really tests the exit code
        // alone.
        EXPECT_NE(r.out.find(c.output), std::string::npos) << c.script << "\n" << r.out;
    }
}

TEST(Runner, PathsWithSharedNamesChildIndexAndChecks) {
    // Lines build on the state left by earlier ones. Root/Same must resolve to the object at x = 1
    // while Root/#1 reaches another at x = 2. Reading the unset cash gives 0 and must not create
    // the key, hence the "missing" check straight after it.
    const Result r = runScript(R"(start
expect position Root/Same near 1 0 0 within 0.01
expect position Root/#1 near 2 0 0 within 0.01
expect inactive Root/#2
expect distance Root Far == 5
expect distance Root Far < 5.1
static Modename "OffroadMode"
expect static Modename == "OffroadMode"
pref string DriverName "Ada"
expect pref string DriverName == "Ada"
pref float volume 0.3
expect pref float volume ~= 0.3
expect pref int cash == 0
expect pref missing cash
load Second
expect scene Second
expect log contains "prefs: opened"
load 0
until scene First within 1
expect timescale == 1
expect text Canvas/Label == "Cash 0"
expect text Canvas/Label contains "Cash"
expect interactable Canvas/Pay
expect noninteractable Canvas/Locked
press Canvas/Pay
expect text Canvas/Label == "paid"
call Canvas/Label Text SetText "again"
expect field Canvas/Label Text text == "again"
set Canvas/Locked Button interactable true
expect interactable Canvas/Locked
key tap Escape
screen 800 600
touch down 10 20
frames 1
touch up
axis Horizontal 0.5
)");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

TEST(Runner, SavedStateSurvivesARestartOnOneDataDir) {
    const std::string dir = ::testing::TempDir() + "/runner_data_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(runScript("start\npref int cash 250\nframes 1\n", "--data-dir " + dir).code, 0);
    // This script never sets cash, so 250 can only come from the folder the first process wrote
    // before it exited.
    const Result r = runScript("start\nexpect pref int cash == 250\n", "--data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.out;
    // Without a data folder every run starts fresh.
    EXPECT_EQ(runScript("start\nexpect pref missing cash\n").code, 0);
    std::filesystem::remove_all(dir);
}

TEST(Runner, RestartQuitsAndStartsAgainOnTheSameData) {
    // A restart keeps prefs (cash stays 250) but resets statics (LevelIndex goes from 3 to 0) and
    // leaves Second for First. The second restart shows that a restarted game can restart again.
    const Result r = runScript(R"(start
pref int cash 250
static LevelIndex 3
load Second
restart
expect scene First
expect pref int cash == 250
expect static LevelIndex == 0
restart
expect scene First
)");
    EXPECT_EQ(r.code, 0) << r.out;
}

// What the program says on standard error and its exit code.
Result runProgram(const std::string& args) {
    // popen captures only standard output, so 2>&1 is what brings error messages into the result.
    const std::string cmd = std::string("BUSGAME_CONTENT=") + BUSGAME_TEST_DATA + "/runner_content " + BUSGAME_BINARY +
                            " " + args + " 2>&1";
    Result r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Runner, AFolderIsNotAScript) {
    // The temp folder exists, so checking merely that the path exists would not catch this.
    const Result r = runProgram("--script " + ::testing::TempDir());
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("is a folder, not a script"), std::string::npos) << r.out;
    EXPECT_EQ(runProgram("--script /no/such/script.txt").code, 2);
}

TEST(Runner, TheHelpListsTheScriptCommandsOneLineEach) {
    const Result r = runProgram("--help");
    EXPECT_EQ(r.code, 0);
    // The leading newline and two spaces demand that each entry begins its own line; a trailing
    // space, as after "frames N", demands that more text follows on it.
    for (const char* line : {"\n  --script FILE", "\n  frames N ", "\n  restart ", "\n  teleport PATH ", "\n  autopilot on|off",
                             "\n  expect event \"NAME\"", "\n  expect field PATH COMPONENT FIELD OP VALUE"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST(Runner, ASeededRunGivesTheSameOutputTwice) {
    // The seed comes before start, so anything random during start-up is covered too. The two runs
    // use different script file names, so the output must not contain the name either.
    const std::string script = "seed 42\nstart\nframes 30\ndump\n";
    const Result a = runScript(script);
    const Result b = runScript(script);
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("scene: First"), std::string::npos);
    // Siblings that share a name are counted on one line.
    EXPECT_NE(a.out.find("\n  Root/Same x2\n"), std::string::npos) << a.out;
}

// `show` on the game's own chase: the menus whose canvases the chase switched off are not on display, though
// their objects are active.
TEST(Runner, ShowListsOnlyTheMenusOnDisplay) {
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "/show_" + std::to_string(getpid()) + ".txt";
    std::ofstream(file) << "start BusVsCops\nframes 5\nshow\n";
    const std::string cmd = std::string("BUSGAME_CONTENT=") + BUSGAME_CONTENT_DIR + " " + BUSGAME_BINARY +
                            " --headless --data-dir " + dir + "/show_data_" + std::to_string(getpid()) + " --script " +
                            file + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    std::filesystem::remove(file);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const size_t at = out.find("screens: ");
    ASSERT_NE(at, std::string::npos) << out;
    // Keeps just the "screens: " line, so a hidden menu's word elsewhere in the output does not
    // count.
    const std::string screens = out.substr(at, out.find('\n', at) - at);
    // Without this, an empty list would pass all the checks for absence below.
    EXPECT_NE(screens.find("Play"), std::string::npos) << screens;
    for (const char* hidden : {"Question", "Continue", "Caught", "DevLabel", "Restart"}) {
        EXPECT_EQ(screens.find(hidden), std::string::npos) << hidden << " is on a switched-off menu: " << screens;
    }
}

}  // namespace
