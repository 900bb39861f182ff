/*
 * Checks the preference store from the outside: the type rules for reads, what reaches the SQLite
 * file and when, how long the write-ahead log grows, and what happens when the file is bad or
 * cannot be written. The usual pattern is to write through one PreferenceStore, close it, and open
 * a second one on the same folder, so that the values compared come from the file and not from the
 * first store's memory. Damage and outages are produced with raw SQL, overwritten files,
 * permissions, a file size limit, a killed process and a simulated full disk. The tests share the
 * in-memory log, so it is cleared before lines are counted.
 */
#include "platform/core/prefs.h"

#include "platform/core/log.h"
#include "platform/system/internal/prefs_sqlite.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Reads the bytes unchanged because of the binary mode. A file that cannot be opened gives an
// empty string and no error, which the bad-file test relies on when there is no -wal file to read.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are written out and
// the file closed before the function returns. A failed open or write is silent; the read-only
// test depends on this when it probes a folder.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The fixed seed makes mt19937 produce the same bytes on every run, so a failing case can be
// repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xff);
    return bytes;
}

// Runs SQL on a file with SQLite directly, as another program would.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which is how the cases with another program's database
    // get theirs. A failed ASSERT returns from this helper alone; the calling test goes on with
    // the failure recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // SQLite leaves the message null on success, and streaming a null char pointer is not allowed,
    // hence the fallback to an empty text.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Error lines that contain every one of `needles`.
int errorLinesNaming(std::initializer_list<std::string_view> needles) {
    int n = 0;
    for (const LogLine& line : log::lines()) {
        // The level test seeds the flag and each needle can only turn it off, so a line counts
        // once however often a needle occurs in it. With no needles this would count every error
        // line.
        bool all = line.level == LogLevel::Error;
        for (std::string_view needle : needles) all = all && line.text.find(needle) != std::string::npos;
        n += all;
    }
    return n;
}

// The files a bad store was moved to (without their -wal and -shm companions).
std::vector<std::string> setAsideFiles(const std::string& folder) {
    // regex_match must match the whole name, so a companion that ends in -wal or -shm is left out.
    // The optional last group accepts a numeric suffix after the two digit groups, as in a name
    // that ends in -1.
    static const std::regex name(R"(prefs\.sqlite3\.corrupt-\d{8}-\d{6}(-\d+)?)");
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path().string());
    }
    // A directory iterator returns entries in no particular order; sorting makes the result the
    // same for the same folder contents.
    std::sort(found.begin(), found.end());
    return found;
}

// Prints with the stream's default six significant digits, so {1, 0.5} becomes "(1 0.5)" and an
// empty vector "()". That is enough for the short values in these tables, but not for an exact
// comparison, which the round-trip test does on bits.
std::string floatsText(const std::vector<float>& v) {
    std::ostringstream text;
    text << '(';
    for (std::size_t i = 0; i < v.size(); ++i) text << (i ? " " : "") << v[i];
    text << ')';
    return text.str();
}

// A stream gives the short form, "2.5", where std::to_string would give "2.500000" and not match
// the expected texts.
std::string floatText(float f) {
    std::ostringstream text;
    text << f;
    return text.str();
}

// Runs `body` in a child process and returns its exit code (128 + signal when it died of one).
int runInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    // _exit skips destructors and exit handlers, so the objects the child got as copies from the
    // parent, such as a test's TempDir, are not torn down a second time there, and buffered output
    // of the parent is not flushed twice.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // An exit code is passed on as it is. A child killed by signal 9 gives 128 + 9 = 137, which
    // stays apart from the small codes a body returns itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// --- Types and defaults -----------------------------------------------------------------------------------------

using Write = void (*)(PreferenceStore&);
using Read = std::string (*)(const PreferenceStore&);

// One row of the type table: a write, then a read whose result is turned into text. Comparing
// texts lets ints, floats, strings and arrays share one table. The lambdas must stay without
// captures, or they no longer convert to these plain function pointers.
struct TypeCase {
    const char* what;
    Write write;
    Read read;
    std::string expected;
};

// The writers and readers all work on the key "k", so any writer can be paired with any reader in
// the table.
const Write nothing = [](PreferenceStore&) {};
const Write int7 = [](PreferenceStore& s) { s.setInt("k", 7); };
const Write float2_5 = [](PreferenceStore& s) { s.setFloat("k", 2.5f); };
const Write stringSeven = [](PreferenceStore& s) { s.setString("k", "seven"); };
const Write floatsPair = [](PreferenceStore& s) { s.setFloats("k", {1.f, 0.5f}); };

const Read asInt = [](const PreferenceStore& s) { return std::to_string(s.getInt("k")); };
const Read asFloat = [](const PreferenceStore& s) { return floatText(s.getFloat("k")); };
// The added quotes make an empty string show up as a pair of quotes in a failure message.
const Read asString = [](const PreferenceStore& s) { return "\"" + s.getString("k") + "\""; };
const Read asFloats = [](const PreferenceStore& s) { return floatsText(s.getFloats("k")); };
// These defaults differ from the zero or empty result of the readers above, so a row can tell
// whether the caller's default was really used.
const Read asIntOr5 = [](const PreferenceStore& s) { return std::to_string(s.getInt("k", 5)); };
const Read asFloatOr1_5 = [](const PreferenceStore& s) { return floatText(s.getFloat("k", 1.5f)); };
const Read asStringOrX = [](const PreferenceStore& s) { return "\"" + s.getString("k", "x") + "\""; };

// The rule behind the rows: a read of a type other than the stored one behaves as if the key were
// missing. An int 7 read as a float gives 0, or 1.5 when that is the default; it is not converted
// to 7. Writing a key with another type replaces both its value and its type, so the old type then
// reads as missing.
const TypeCase typeCases[] = {
    {"missing int", nothing, asInt, "0"},
    {"missing float", nothing, asFloat, "0"},
    {"missing string", nothing, asString, "\"\""},
    {"missing float array", nothing, asFloats, "()"},
    {"missing int with a default", nothing, asIntOr5, "5"},
    {"missing float with a default", nothing, asFloatOr1_5, "1.5"},
    {"missing string with a default", nothing, asStringOrX, "\"x\""},
    {"int as int", int7, asInt, "7"},
    {"int as float", int7, asFloat, "0"},
    {"int as string", int7, asString, "\"\""},
    {"int as float array", int7, asFloats, "()"},
    {"int as float with a default", int7, asFloatOr1_5, "1.5"},
    {"float as float", float2_5, asFloat, "2.5"},
    {"float as int", float2_5, asInt, "0"},
    {"float as int with a default", float2_5, asIntOr5, "5"},
    {"float as string", float2_5, asString, "\"\""},
    {"string as string", stringSeven, asString, "\"seven\""},
    {"string as int", stringSeven, asInt, "0"},
    {"string as float", stringSeven, asFloat, "0"},
    {"float array as float array", floatsPair, asFloats, "(1 0.5)"},
    {"float array as float", floatsPair, asFloat, "0"},
    {"float array as string", floatsPair, asString, "\"\""},
    {"int replaced by a string, as int", [](PreferenceStore& s) { s.setInt("k", 3); s.setString("k", "s"); }, asInt, "0"},
    {"int replaced by a string, as string", [](PreferenceStore& s) { s.setInt("k", 3); s.setString("k", "s"); }, asString, "\"s\""},
    {"string replaced by an int", [](PreferenceStore& s) { s.setString("k", "s"); s.setInt("k", 3); }, asInt, "3"},
    {"float replaced by a float array", [](PreferenceStore& s) { s.setFloat("k", 1.f); s.setFloats("k", {2.f}); }, asFloats, "(2)"},
    {"keys are case-sensitive", [](PreferenceStore& s) { s.setInt("K", 9); }, asInt, "0"},
};

// Runs every row twice, first against memory and then against the file, since the two could apply
// the type rules differently. The folder is new for each row, so the shared key "k" cannot carry
// over from the row before.
TEST(PrefsTypes, ReadsFollowTheTypeRulesBeforeAndAfterReopening) {
    for (const TypeCase& c : typeCases) {
        SCOPED_TRACE(c.what);
        TempDir dir("prefs-types");
        PreferenceStore store;
        store.open(dir.path());
        c.write(store);
        EXPECT_EQ(c.read(store), c.expected) << "at once";
        store.close();

        PreferenceStore reopened;
        reopened.open(dir.path());
        EXPECT_EQ(c.read(reopened), c.expected) << "after reopening";
    }
}

TEST(PrefsTypes, HasKeyAnswersForEveryTypeAndOnlyTheExactKey) {
    TempDir dir("prefs-haskey");
    PreferenceStore store;
    store.open(dir.path());
    EXPECT_FALSE(store.hasKey("UnlockedLevels/Level3"));
    store.setInt("UnlockedLevels/Level3", 1);
    store.setFloat("volume", 0.3f);
    // The empty string and the empty array are here on purpose: an implementation that took an
    // empty value for a missing one would fail on these two keys.
    store.setString("DriverName", "");
    store.setFloats("BodyColor0", {});
    for (const char* key : {"UnlockedLevels/Level3", "volume", "DriverName", "BodyColor0"}) {
        EXPECT_TRUE(store.hasKey(key)) << key;
    }
    EXPECT_FALSE(store.hasKey("unlockedlevels/level3"));
    EXPECT_FALSE(store.hasKey("UnlockedLevels/Level4"));
    store.close();

    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_TRUE(reopened.hasKey("DriverName")) << "an empty string is still a key";
    EXPECT_TRUE(reopened.hasKey("BodyColor0")) << "an empty float array is still a key";
    EXPECT_FALSE(reopened.hasKey("UnlockedLevels/Level4"));
}

// Works without a folder, which shows that writes and reads need no open store. The order is by
// byte value and therefore case-sensitive: 'B' (66) and 'D' (68) come before 'c' (99) and 'v'
// (118).
TEST(PrefsTypes, EntriesAreSortedByKeyAndPrintTheirValues) {
    PreferenceStore store;  // memory only: never opened
    store.setString("DriverName", "Ana \"the\" \\driver\\");
    store.setInt("cash", -5);
    store.setFloat("volume", 0.3f);
    store.setFloats("BodyColor0", {1.f, 0.5f, 0.f, 1.f});
    const std::vector<PrefEntry> entries = store.entries();
    // Has to stop the test on a mismatch, because the loop below indexes the four expected rows by
    // the number of entries found.
    ASSERT_EQ(entries.size(), 4u);
    const struct {
        const char* key;
        PrefType type;
        const char* text;
    } expected[] = {
        {"BodyColor0", PrefType::Floats, "(1 0.5 0 1)"},
        {"DriverName", PrefType::String, R"("Ana \"the\" \\driver\\")"},
        {"cash", PrefType::Int, "-5"},
        {"volume", PrefType::Float, "0.3"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].type, expected[i].type) << expected[i].key;
        EXPECT_EQ(entries[i].text, expected[i].text) << expected[i].key;
    }
}

// --- Values across close and reopen -----------------------------------------------------------------------------

TEST(PrefsFile, EveryTypeSurvivesCloseAndReopen) {
    TempDir dir("prefs-reopen");
    // Several levels of this path do not exist, so open has to create the missing parents too.
    const std::string folder = dir.file("not/yet/there");
    {
        PreferenceStore store;
        store.open(folder);
        EXPECT_EQ(store.filePath(), folder + "/prefs.sqlite3");
        store.setInt("cash", 12345);
        store.setInt("npa", -1);
        store.setInt("big", std::numeric_limits<int>::max());
        store.setInt("small", std::numeric_limits<int>::min());
        store.setFloat("volume", 0.3f);
        store.setString("DriverName", "Zoë");
        // The explicit length 3 keeps the zero byte inside the value; built from the bare literal,
        // the view would end after "a". The comparison after reopening needs the same explicit
        // length.
        store.setString("with nul", std::string_view("a\0b", 3));
        store.setFloats("BodyColor3", {0.25f, 0.5f, 0.75f, 1.f});
        store.endFrame();
        store.setInt("cash", 12000);  // written in the last frame, saved by close
        store.close();
        EXPECT_FALSE(store.isOpen());
    }
    PreferenceStore reopened;
    reopened.open(folder);
    EXPECT_TRUE(reopened.isOpen());
    EXPECT_EQ(reopened.getInt("cash"), 12000);
    EXPECT_EQ(reopened.getInt("npa"), -1);
    EXPECT_EQ(reopened.getInt("big"), std::numeric_limits<int>::max());
    EXPECT_EQ(reopened.getInt("small"), std::numeric_limits<int>::min());
    EXPECT_EQ(reopened.getFloat("volume"), 0.3f);
    EXPECT_EQ(reopened.getString("DriverName"), "Zoë");
    EXPECT_EQ(reopened.getString("with nul"), std::string("a\0b", 3));
    EXPECT_EQ(reopened.getFloats("BodyColor3"), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}));
    // Nine setInt, setFloat, setString and setFloats calls were made, but "cash" was written
    // twice, so eight keys must remain and no stray row may appear.
    EXPECT_EQ(reopened.entries().size(), 8u);
}

// Covers values that a detour through decimal text or a careless conversion would change: a
// negative zero, the neighbour of 1, the smallest denormal and both ends of the range. Each value
// is stored as a single float and again as an array element, because the two kinds are saved as
// different row types.
TEST(PrefsFile, FloatsRoundTripAsTheSame32BitFloat) {
    const float values[] = {
        0.3f,
        1.f / 3.f,
        0.1f,
        3.14159265f,
        1e-10f,
        16777215.f,
        -2.5f,
        0.f,
        -0.f,
        std::nextafter(1.f, 2.f),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
    };
    TempDir dir("prefs-floats");
    {
        PreferenceStore store;
        store.open(dir.path());
        for (std::size_t i = 0; i < std::size(values); ++i) store.setFloat("f" + std::to_string(i), values[i]);
        store.setFloats("all", std::vector<float>(std::begin(values), std::end(values)));
        store.close();
    }
    PreferenceStore reopened;
    reopened.open(dir.path());
    const std::vector<float> all = reopened.getFloats("all");
    ASSERT_EQ(all.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // Bit patterns are compared because == treats 0 and -0 as equal and would miss a lost
        // sign.
        const auto want = std::bit_cast<std::uint32_t>(values[i]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened.getFloat("f" + std::to_string(i))), want) << values[i];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(all[i]), want) << values[i] << " in an array";
    }
}

// A float the game could not have meant (an infinity, a NaN, a double beyond a float's range, which a cast would
// turn into undefined behaviour) is refused when it is read back, with a warning, and the key's default is used.
TEST(PrefsFile, FloatsThatAreNotFiniteOrOutOfRangeAreRefusedWhenRead) {
    TempDir dir("prefs-bad-floats");
    {
        PreferenceStore store;
        store.open(dir.path());
        store.setFloat("volume", 0.5f);
        // The setters take values that are not finite without complaint; the refusal checked here
        // happens when the rows are loaded again.
        store.setFloat("written inf", std::numeric_limits<float>::infinity());
        store.setFloats("written nan array", {1.f, std::numeric_limits<float>::quiet_NaN()});
        store.close();
    }
    // Puts in rows by raw SQL that the setters could not produce. The largest float is about
    // 3.4028e38, so 1e308 and -1e300 fit a double but not a float, while 3.4e38 still fits. The
    // literal 9e999 overflows to infinity in SQLite, and NULL is what SQLite stores for a NaN.
    runSql(dir.file("prefs.sqlite3"),
           "INSERT INTO prefs VALUES ('huge', 'float', 1e308), ('minus huge', 'float', -1e300), "
           "('nan', 'float', NULL), ('inf', 'float', 9e999), ('just fits', 'float', 3.4e38), "
           "('inf array', 'floats', x'0000803f0000807f')");
    log::clearMemory();
    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.getFloat("volume"), 0.5f);
    EXPECT_EQ(reopened.getFloat("just fits"), 3.4e38f);
    for (const char* key : {"huge", "minus huge", "nan", "inf", "inf array", "written inf", "written nan array"}) {
        EXPECT_FALSE(reopened.hasKey(key)) << key;
        EXPECT_EQ(reopened.getFloat(key, 1.f), 1.f) << key;
        // The quotes are part of the search text, so that the warning about "written inf" does not
        // count for "inf", nor the one about "minus huge" for "huge".
        EXPECT_EQ(log::count(LogLevel::Warning, "\"" + std::string(key) + "\""), 1) << key;
    }
}

TEST(PrefsFile, FloatArraysKeepTheirLengthAndAreReplacedWhole) {
    TempDir dir("prefs-arrays");
    std::vector<float> many(1000);
    // Dividing by 7 gives mostly values with no exact binary form, so lost precision would show.
    // The thousand elements also make one value far longer than the four-element colours.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<float>(i) / 7.f;
    {
        PreferenceStore store;
        store.open(dir.path());
        store.setFloats("BodyColor0", {0.1f, 0.2f, 0.3f, 1.f});
        store.setFloats("BodyColor1", {0.1f, 0.2f, 0.3f, 1.f});
        store.endFrame();
        store.setFloats("BodyColor1", {0.9f, 0.8f});  // a shorter array replaces the longer one
        store.setFloats("empty", {});
        store.setFloats("many", many);
        EXPECT_EQ(store.getFloats("BodyColor1"), (std::vector<float>{0.9f, 0.8f}));
        store.close();
    }
    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.getFloats("BodyColor0"), (std::vector<float>{0.1f, 0.2f, 0.3f, 1.f}));
    // Two elements must come back, not four. If the shorter array were written over the start of
    // the old one, 0.3 and 1 would still be at the end.
    EXPECT_EQ(reopened.getFloats("BodyColor1"), (std::vector<float>{0.9f, 0.8f}));
    EXPECT_TRUE(reopened.hasKey("empty"));
    EXPECT_TRUE(reopened.getFloats("empty").empty());
    EXPECT_EQ(reopened.getFloats("many"), many);
}

TEST(PrefsFile, DeleteAllRemovesEveryKeyFromMemoryAndFile) {
    TempDir dir("prefs-deleteall");
    PreferenceStore store;
    store.open(dir.path());
    store.setInt("cash", 500);
    store.setInt("G3", 1);
    store.setString("DriverName", "Ana");
    store.endFrame();

    store.deleteAll();
    EXPECT_FALSE(store.hasKey("cash"));
    EXPECT_EQ(store.getInt("cash"), 0);
    EXPECT_TRUE(store.entries().empty());
    // Order matters within this frame: the save has to apply the deletion first and the new key
    // after it. The other way round, "Login" would be deleted along with the old keys.
    store.setInt("Login", 1);  // the splash writes its key again in the same frame
    store.endFrame();
    store.close();

    PreferenceStore reopened;
    reopened.open(dir.path());
    ASSERT_EQ(reopened.entries().size(), 1u);
    EXPECT_EQ(reopened.getInt("Login"), 1);
    EXPECT_FALSE(reopened.hasKey("G3"));
}

TEST(PrefsFile, RowsOfAnotherShapeAreSkippedWithAWarning) {
    TempDir dir("prefs-rows");
    {
        PreferenceStore store;
        store.open(dir.path());
        store.setInt("cash", 5);
        store.close();
    }
    // Each row breaks one rule: text in an int row, 5000000000 above the int limit of 2147483647,
    // a blob of 3 bytes where a float needs 4, and a number in a string row.
    runSql(dir.file("prefs.sqlite3"),
           "INSERT INTO prefs VALUES ('text as int', 'int', 'seven'), ('too big', 'int', 5000000000), "
           "('odd floats', 'floats', x'010203'), ('number as string', 'string', 12)");
    log::clearMemory();
    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.getInt("cash"), 5);
    for (const char* key : {"text as int", "too big", "odd floats", "number as string"}) {
        EXPECT_FALSE(reopened.hasKey(key)) << key;
        EXPECT_EQ(log::count(LogLevel::Warning, key), 1) << key;
    }
    // Rows that are skipped do not make the store a failing one; the good rows beside them stay
    // usable.
    EXPECT_FALSE(reopened.isFailing());
}

// --- Saving at the end of the frame -----------------------------------------------------------------------------

TEST(PrefsSaving, WritesReachTheFileAtTheEndOfTheirFrameInOneTransaction) {
    TempDir dir("prefs-frames");
    PreferenceStore game;
    game.open(dir.path());
    // What another program reading the file sees.
    auto onDisk = [&](std::string_view key) {
        // A fresh store per call reads what the file holds at that moment, while the game's store
        // is still open. The default of -1 tells a missing key from a stored 0.
        PreferenceStore reader;
        reader.open(dir.path());
        return reader.getInt(key, -1);
    };

    game.endFrame();
    EXPECT_EQ(game.saveCount(), 0u) << "no transaction when nothing changed";

    game.setInt("cash", 10);
    game.setInt("Login", 1);
    EXPECT_EQ(game.getInt("cash"), 10) << "a write is visible at once";
    EXPECT_TRUE(game.hasUnsavedWrites());
    EXPECT_EQ(onDisk("cash"), -1) << "and reaches the file with its frame";
    game.endFrame();
    EXPECT_EQ(game.saveCount(), 1u);
    EXPECT_FALSE(game.hasUnsavedWrites());
    EXPECT_EQ(onDisk("cash"), 10);
    EXPECT_EQ(onDisk("Login"), 1);

    game.endFrame();
    game.setInt("cash", 10);  // the same value again is no change
    game.endFrame();
    // Still one save after two more frames: the first had no writes, the second wrote the value
    // already held.
    EXPECT_EQ(game.saveCount(), 1u);

    for (int i = 0; i < 100; ++i) game.setInt("Claimed" + std::to_string(i), 1);
    game.setInt("cash", 20);
    game.setInt("cash", 30);
    game.endFrame();
    // The frame made 102 setInt calls, yet the count rises by one. Of the two writes to "cash" the
    // later one, 30, must be in the file.
    EXPECT_EQ(game.saveCount(), 2u) << "a frame's writes go in one transaction";
    EXPECT_EQ(onDisk("cash"), 30);
    EXPECT_EQ(onDisk("Claimed99"), 1);

    game.setInt("cash", 40);
    game.flush();
    EXPECT_EQ(game.saveCount(), 3u);
    EXPECT_EQ(onDisk("cash"), 40) << "flush saves at once";
    game.endFrame();
    // The flush already saved the write, so the end of the same frame finds nothing to do.
    EXPECT_EQ(game.saveCount(), 3u);
}

// One frame of the customization screen's writes, with a key of its own so that every frame is checked later.
void writeFrame(PreferenceStore& store, int frame) {
    // Each value depends on the frame number, so these keys really change from one frame to the
    // next; writing equal values would count as no change and the log would not grow. In frame 7,
    // ColorBuy5 becomes 12.
    for (int k = 0; k < 100; ++k) store.setInt("ColorBuy" + std::to_string(k), frame + k);
    store.setString("DriverName", std::string(300, static_cast<char>('a' + frame % 26)));
    store.setInt("frame" + std::to_string(frame), frame);
    store.endFrame();
}

// Expects frames numbered from 0 without gaps, with `frames` as their count. The shared keys must
// hold the last frame's values: after 3200 frames ColorBuy0 is 3199 and the name is 300 times 'b',
// since 3199 % 26 is 1. Lost frames are summed up so that a failure gives one line and not
// thousands.
void expectEveryFrame(const std::string& folder, int frames) {
    PreferenceStore reopened;
    reopened.open(folder);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(reopened.getInt("ColorBuy" + std::to_string(k)), frames - 1 + k) << k;
    int missing = 0;
    for (int frame = 0; frame < frames; ++frame) missing += reopened.getInt("frame" + std::to_string(frame), -1) != frame;
    EXPECT_EQ(missing, 0) << "of " << frames << " frames";
    EXPECT_EQ(reopened.getString("DriverName"), std::string(300, static_cast<char>('a' + (frames - 1) % 26)));
}

// Returns 0 for a missing file as well as an empty one, so callers can treat a removed log and a
// log cut to nothing alike.
std::uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The store's thread copies the log back into the file between bursts of writing, so the log starts again from
// its beginning with the next burst instead of holding every frame ever written.
TEST(PrefsLog, StaysAtTheSizeOfOneBurstOfWritesAndLosesNothing) {
    TempDir dir("prefs-bursts");
    const std::string wal = dir.file("prefs.sqlite3-wal");
    constexpr int kBursts = 8;
    constexpr int kFramesPerBurst = 400;  // past the checkpoint length each time
    std::uintmax_t firstBurst = 0;
    int frame = 0;
    {
        PreferenceStore store;
        store.open(dir.path());
        for (int burst = 0; burst < kBursts; ++burst) {
            for (int f = 0; f < kFramesPerBurst; ++f) writeFrame(store, frame++);
            ASSERT_FALSE(store.hasUnsavedWrites());
            // Measured before the wait, as the yardstick for one burst. It is relative, so the
            // later limit does not depend on how many bytes a frame takes.
            if (burst == 0) firstBurst = sizeOf(wal);
            // The frames without writes that follow in a game; the checkpoint takes a few disk syncs.
            for (int wait = 0; wait < 3000 && store.checkpointPending(); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_FALSE(store.checkpointPending());
        }
        EXPECT_GE(store.backgroundCheckpoints(), static_cast<std::uint64_t>(kBursts));
        // Without a restart of the log, eight bursts would take about eight times the first size.
        // The factor 3 leaves room for bursts of uneven size and still catches that.
        EXPECT_LT(sizeOf(wal), 3 * firstBurst) << "the log holds one burst, not all " << kBursts;
        store.close();
    }
    EXPECT_EQ(sizeOf(wal), 0u) << "closing copies the rest and removes the log";
    expectEveryFrame(dir.path(), frame);
}

// While every frame writes, the store's thread never finds a pause to finish in; a scene load cuts the log.
TEST(PrefsLog, ALongLogIsCutAtALoadAndAShortOneIsLeftAlone) {
    TempDir dir("prefs-compact");
    const std::string wal = dir.file("prefs.sqlite3-wal");
    PreferenceStore store;
    store.open(dir.path());
    writeFrame(store, 0);
    // The size of a log with one frame in it, used below both to show that a short log is left
    // alone and to show that the log has started again.
    const std::uintmax_t short_ = sizeOf(wal);
    ASSERT_GT(short_, 0u);
    store.compactLog();
    EXPECT_EQ(sizeOf(wal), short_) << "a short log is not worth a long frame";

    constexpr int kFrames = 1500;
    std::uintmax_t longest = 0;
    for (int frame = 1; frame < kFrames; ++frame) {
        writeFrame(store, frame);
        // Tracks the peak, because the log may restart during the loop and its final size would
        // then hide how long it had become.
        longest = std::max(longest, sizeOf(wal));
    }
    ASSERT_GT(sizeOf(wal), PrefsDatabase::kCheckpointPages * 4096u) << "the writes passed the checkpoint length";
    // On a nearly full disk a log that grows for as long as the writing goes on would take the space saves need.
    EXPECT_LT(longest, (PrefsDatabase::kMostPages + 64) * 4200u) << "the log stays bounded while every frame writes";
    store.compactLog();
    EXPECT_EQ(sizeOf(wal), 0u);
    writeFrame(store, kFrames);
    EXPECT_LT(sizeOf(wal), short_ * 2) << "the next frame starts the log again";
    store.close();
    // Frames 0 to 1499 come from the writes up to the loop's end and frame 1500 from the one after
    // the cut, so the count is kFrames + 1.
    expectEveryFrame(dir.path(), kFrames + 1);
}

// The store's thread may copy a long log into the file and the log start again from its beginning before the load
// comes: the file gives back what it grew into past 512 KB by itself, and the load still cuts it.
TEST(PrefsLog, ALogCopiedAndRestartedByTheStoresThreadIsStillCutAtALoad) {
    TempDir dir("prefs-compact-restarted");
    const std::string wal = dir.file("prefs.sqlite3-wal");
    PreferenceStore store;
    store.open(dir.path());
    int frame = 0;
    for (; frame < 1500; ++frame) writeFrame(store, frame);
    const std::uintmax_t long_ = sizeOf(wal);
    ASSERT_GT(long_, PrefsDatabase::kCheckpointPages * 4096u);
    // Both conditions are needed: nothing pending could also mean that no checkpoint has run yet,
    // so at least one finished checkpoint is required too. The wait ends after about 10 seconds at
    // the latest.
    for (int i = 0; i < 2000 && (store.checkpointPending() || store.backgroundCheckpoints() == 0); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(store.checkpointPending());
    writeFrame(store, frame++);  // the copied log starts again at its beginning
    EXPECT_LE(sizeOf(wal), std::max<std::uintmax_t>(long_, 524288u)) << "the file keeps at most 512 KB of its length";
    EXPECT_GT(sizeOf(wal), 0u);
    store.compactLog();
    EXPECT_EQ(sizeOf(wal), 0u);
    store.close();
    expectEveryFrame(dir.path(), frame);
}

// Also for a scratch store (a headless run's temporary folder), which syncs nothing to the disk: what the process
// handed to the system before it was killed is there.
TEST(PrefsSaving, EveryFrameReportedAsSavedSurvivesTheProcessBeingKilled) {
    const struct {
        Durability durability;
        int reportsBeforeKill;
    } cases[] = {{Durability::Disk, 50}, {Durability::Disk, 300}, {Durability::Disk, 1000}, {Durability::Scratch, 300}};
    for (const auto& [durability, reportsBeforeKill] : cases) {
        SCOPED_TRACE("killed after " + std::to_string(reportsBeforeKill) + " frames" +
                     (durability == Durability::Scratch ? ", scratch store" : ""));
        TempDir dir("prefs-kill");
        int pipeFds[2];
        // The pipe carries the number of each frame that the child considers saved, so the parent
        // knows exactly which frames must be found after the kill.
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            PreferenceStore store;
            store.open(dir.path(), durability);
            for (int frame = 0; frame < 10'000'000; ++frame) {
                const std::string n = std::to_string(frame);
                store.setInt("frame" + n, frame);
                store.setFloat("half" + n, static_cast<float>(frame) + 0.5f);
                store.setString("last", n);
                store.endFrame();
                // A frame may be reported only after its save succeeded. The exit codes 3 and 4
                // tell a failed save from a failed report, and the parent prints the code if the
                // child ends by itself.
                if (store.hasUnsavedWrites()) _exit(3);
                if (write(pipeFds[1], &frame, sizeof frame) != sizeof frame) _exit(4);
            }
            _exit(0);
        }
        // The parent must close its own copy of the write end. Otherwise a child that died early
        // would leave the read below waiting forever, as the pipe would still have a writer.
        close(pipeFds[1]);
        int reported = -1;
        int frame = 0;
        // The count is tested before the read, so the loop stops right after the wanted report.
        // With 50 reports wanted, it ends when `reported` is 49.
        while (reported + 1 < reportsBeforeKill && read(pipeFds[0], &frame, sizeof frame) == sizeof frame) {
            reported = frame;
        }
        // SIGKILL cannot be caught, so the child runs neither close nor a destructor; what the new
        // store finds was there without an orderly shutdown.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
        ASSERT_EQ(reported + 1, reportsBeforeKill);

        PreferenceStore store;
        store.open(dir.path());
        EXPECT_FALSE(store.isFailing());
        int missing = 0;
        for (int f = 0; f <= reported; ++f) {
            const std::string n = std::to_string(f);
            missing += store.getInt("frame" + n, -1) != f || store.getFloat("half" + n) != static_cast<float>(f) + 0.5f;
        }
        EXPECT_EQ(missing, 0) << "of the " << reported + 1 << " frames reported as saved";
        // Each frame was saved whole or not at all.
        const int last = std::stoi(store.getString("last", "-1"));
        // The child goes on saving until the signal arrives, so the file may be ahead of the
        // reports. If the last report was 49 and "last" says 53, then half53 must exist and
        // frame54 must not: the keys of one frame come together or not at all.
        EXPECT_GE(last, reported);
        EXPECT_TRUE(store.hasKey("half" + std::to_string(last)));
        EXPECT_FALSE(store.hasKey("frame" + std::to_string(last + 1)));
    }
}

// --- Files that are not a usable store --------------------------------------------------------------------------

void makeStore(const std::string& folder, int keys) {
    PreferenceStore store;
    store.open(folder);
    for (int i = 0; i < keys; ++i) store.setString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    store.close();
}

struct BadFile {
    const char* what;
    void (*make)(const TempDir& dir);
    // When set, the test also checks that the -wal file moved along with the store under the
    // matching new name.
    bool withLog;  // a -wal file lies beside it
};

// The rows go from files SQLite cannot read at all, over damaged stores, to intact databases that
// belong to something else. In the last row even the table name fits, but it has two columns where
// a prefs row has three values, so checking the name alone would not be enough.
const BadFile badFiles[] = {
    {"random bytes", [](const TempDir& dir) { writeFile(dir.file("prefs.sqlite3"), randomBytes(8192, 7)); }, false},
    {"random bytes with a log beside them",
     [](const TempDir& dir) {
         writeFile(dir.file("prefs.sqlite3"), randomBytes(8192, 8));
         writeFile(dir.file("prefs.sqlite3-wal"), randomBytes(4096, 9));
     },
     true},
    {"a text file", [](const TempDir& dir) { writeFile(dir.file("prefs.sqlite3"), "cash=100\nCityLevel=3\n"); }, false},
    {"a store cut in half",
     [](const TempDir& dir) {
         makeStore(dir.path(), 2000);
         const std::string path = dir.file("prefs.sqlite3");
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     false},
    {"a store cut to its header",
     [](const TempDir& dir) {
         makeStore(dir.path(), 10);
         fs::resize_file(dir.file("prefs.sqlite3"), 100);
     },
     false},
    {"an SQLite file of another program",
     [](const TempDir& dir) {
         runSql(dir.file("prefs.sqlite3"), "CREATE TABLE scores (name TEXT, points INTEGER); "
                                           "INSERT INTO scores VALUES ('ana', 10)");
     },
     false},
    {"an SQLite file whose prefs table has other columns",
     [](const TempDir& dir) {
         runSql(dir.file("prefs.sqlite3"), "CREATE TABLE prefs (name TEXT, number INTEGER); "
                                           "INSERT INTO prefs VALUES ('cash', 10)");
     },
     false},
};

TEST(PrefsBadFiles, AreMovedAsideWithOneErrorLineAndAFreshStoreIsUsed) {
    for (const BadFile& bad : badFiles) {
        SCOPED_TRACE(bad.what);
        TempDir dir("prefs-bad");
        bad.make(dir);
        // Copied before the store opens, because open moves the file away and puts a new one under
        // the same name.
        const std::string original = readFile(dir.file("prefs.sqlite3"));
        const std::string originalLog = readFile(dir.file("prefs.sqlite3-wal"));
        log::clearMemory();

        PreferenceStore store;
        store.open(dir.path());
        const std::vector<std::string> aside = setAsideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the message when the check
        // fails.
        EXPECT_TRUE(readFile(aside[0]) == original) << "the bad file is kept as it was";
        if (bad.withLog) {
            EXPECT_TRUE(readFile(aside[0] + "-wal") == originalLog) << "and so is its log";
        }
        // One single line has to name both the old path and the new one, so that a reader of the
        // log can find the file again. The next check makes sure that no other error was logged.
        EXPECT_EQ(errorLinesNaming({store.filePath(), aside[0]}), 1);
        EXPECT_EQ(log::count(LogLevel::Error), 1);
        EXPECT_FALSE(store.isFailing());
        EXPECT_TRUE(store.entries().empty());

        store.setInt("cash", 250);
        store.endFrame();
        EXPECT_FALSE(store.hasUnsavedWrites());
        store.close();
        PreferenceStore reopened;
        reopened.open(dir.path());
        EXPECT_EQ(reopened.getInt("cash"), 250);
        // The log is not cleared since the first open, so a count that is still 1 proves that
        // reopening the fresh store raised no error of its own.
        EXPECT_EQ(log::count(LogLevel::Error), 1) << "the fresh store is good";
        EXPECT_EQ(setAsideFiles(dir.path()).size(), 1u);
    }
}

// The timestamp in the name goes down to seconds and the two rounds can fall within the same one,
// so the second file may need the numeric suffix. If it took the first name, the first file would
// be lost. The contents differ, which lets the last check see that both were kept.
TEST(PrefsBadFiles, ASecondBadFileGetsANameOfItsOwn) {
    TempDir dir("prefs-bad-twice");
    for (int i = 0; i < 2; ++i) {
        writeFile(dir.file("prefs.sqlite3"), "not a store " + std::to_string(i));
        PreferenceStore store;
        store.open(dir.path());
    }
    const std::vector<std::string> aside = setAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(readFile(aside[0]), readFile(aside[1]));
}

// SQLite treats a file of zero bytes as a new, empty database, so there is nothing in it worth
// moving aside and no reason for an error.
TEST(PrefsBadFiles, AnEmptyFileIsAFreshStoreNotABadOne) {
    TempDir dir("prefs-empty");
    writeFile(dir.file("prefs.sqlite3"), "");
    log::clearMemory();
    PreferenceStore store;
    store.open(dir.path());
    EXPECT_EQ(log::count(LogLevel::Error), 0);
    EXPECT_TRUE(setAsideFiles(dir.path()).empty());
    store.setInt("cash", 1);
    store.endFrame();
    EXPECT_FALSE(store.hasUnsavedWrites());
}

// --- A store that cannot be written -----------------------------------------------------------------------------

TEST(PrefsUnwritable, AFolderThatCannotBeCreatedKeepsValuesInMemoryAndRecovers) {
    TempDir dir("prefs-blocked");
    writeFile(dir.file("blocker"), "a file where the folder should be");
    // A regular file stands where a parent folder would have to be. Unlike a permission, this also
    // stops a test that runs as root.
    const std::string folder = dir.file("blocker") + "/data";
    log::clearMemory();

    PreferenceStore store;
    store.open(folder);
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.isFailing());
    EXPECT_EQ(errorLinesNaming({store.filePath()}), 1);

    store.setInt("cash", 120);
    store.setString("DriverName", "Ana");
    for (int frame = 0; frame < 100; ++frame) store.endFrame();
    EXPECT_EQ(store.getInt("cash"), 120);
    EXPECT_EQ(store.getString("DriverName"), "Ana");
    EXPECT_TRUE(store.hasUnsavedWrites());
    EXPECT_EQ(log::count(LogLevel::Error), 1) << "one error line, not one a frame";

    // With the blocker gone the folder can be created. The flush then has to create it, connect
    // and save the values kept in memory, all in one go.
    fs::remove(dir.file("blocker"));
    store.flush();
    EXPECT_FALSE(store.isFailing());
    EXPECT_FALSE(store.hasUnsavedWrites());
    EXPECT_EQ(log::count(LogLevel::Info, "works again"), 1);
    store.close();

    PreferenceStore reopened;
    reopened.open(folder);
    EXPECT_EQ(reopened.getInt("cash"), 120);
    EXPECT_EQ(reopened.getString("DriverName"), "Ana");
}

TEST(PrefsUnwritable, AReadOnlyFolderKeepsTheStoredAndNewValuesAndRecovers) {
    TempDir dir("prefs-readonly");
    const std::string folder = dir.file("data");
    {
        PreferenceStore store;
        store.open(folder);
        store.setInt("cash", 7);
        store.setInt("Login", 3);
        store.close();
    }
    fs::permissions(folder, fs::perms(0555));
    // Finds out whether the permissions really stop this user. writeFile reports no failure, so
    // the existence of the file is the answer; root gets past the mode bits and the test is then
    // skipped.
    writeFile(folder + "/probe", "");
    if (fs::exists(folder + "/probe")) {
        fs::remove(folder + "/probe");
        GTEST_SKIP() << "chmod does not stop this user's writes (running as root); the blocked-folder and "
                        "failing-writes cases cover the same paths";
    }
    log::clearMemory();

    PreferenceStore store;
    store.open(folder);
    EXPECT_TRUE(store.isFailing());
    EXPECT_EQ(errorLinesNaming({store.filePath()}), 1);
    // Failing to write must not stop reading: the value comes from the file although the store
    // already reports that it is failing.
    EXPECT_EQ(store.getInt("cash"), 7) << "the stored keys are still read";
    store.setInt("cash", 8);
    for (int frame = 0; frame < 100; ++frame) store.endFrame();
    EXPECT_EQ(log::count(LogLevel::Error), 1);

    fs::permissions(folder, fs::perms(0755));
    // The next try comes when the store's back-off has passed (a growing wait, well under a second after a hundred
    // quick frames); frames go on until then, as in the game.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (store.isFailing() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        store.endFrame();
    }
    EXPECT_FALSE(store.isFailing());
    EXPECT_FALSE(store.hasUnsavedWrites());
    store.close();

    PreferenceStore reopened;
    reopened.open(folder);
    EXPECT_EQ(reopened.getInt("cash"), 8);
    EXPECT_EQ(reopened.getInt("Login"), 3);
}

TEST(PrefsUnwritable, WritesFailingMidSessionAreKeptAndSavedWhenWritingWorksAgain) {
    TempDir dir("prefs-full");
    // A file size limit of one byte makes every write to the store fail, as a full disk would. It is set in a
    // child process so that the test program's own files are not limited.
    const int result = runInChild([&] {
        // Going past the file size limit raises SIGXFSZ, which kills the process by default.
        // Ignored, it lets the write return an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        log::clearMemory();
        PreferenceStore store;
        store.open(dir.path());
        store.setInt("cash", 1);
        store.setString("DriverName", "Ana");
        store.endFrame();
        if (store.isFailing()) return 1;

        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, and the old value is kept. A process without privileges
        // may raise its soft limit again up to the hard one, which makes the recovery step
        // possible.
        const rlim_t normal = limit.rlim_cur;
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
        store.setInt("cash", 2);
        store.setFloats("BodyColor0", {1.f, 0.f, 0.f, 1.f});
        store.endFrame();
        if (!store.isFailing() || !store.hasUnsavedWrites()) return 2;
        for (int frame = 0; frame < 100; ++frame) store.endFrame();
        if (store.getInt("cash") != 2 || store.getString("DriverName") != "Ana") return 3;
        if (log::count(LogLevel::Error) != 1 || errorLinesNaming({store.filePath()}) != 1) return 4;

        limit.rlim_cur = normal;
        setrlimit(RLIMIT_FSIZE, &limit);
        store.flush();
        if (store.isFailing() || store.hasUnsavedWrites()) return 5;
        if (log::count(LogLevel::Info, "works again") != 1) return 6;
        store.close();
        return 0;
    });
    ASSERT_EQ(result, 0) << "1: first save failed, 2: the failing write went unnoticed, 3: values lost from "
                            "memory, 4: not exactly one error line, 5: no recovery, 6: recovery not logged";
    // The parent opens the folder the child wrote to, so these values come from the file and
    // cannot be left over from memory.
    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.getInt("cash"), 2);
    EXPECT_EQ(reopened.getString("DriverName"), "Ana");
    EXPECT_EQ(reopened.getFloats("BodyColor0"), (std::vector<float>{1.f, 0.f, 0.f, 1.f}));
    EXPECT_FALSE(reopened.isFailing());
}

TEST(PrefsBadFiles, SomethingThatIsNotARegularFileIsSetAsideWithoutBeingOpened) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        // Opening a FIFO for reading blocks until a writer comes: the start-up would hang.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("prefs-odd");
        c.make(dir.file("prefs.sqlite3"));
        log::clearMemory();
        PreferenceStore store;
        store.open(dir.path());
        EXPECT_EQ(setAsideFiles(dir.path()).size(), 1u);
        // The reason must be in the same line as the path. It shows that the file was judged by
        // its kind and not by a failed attempt to read it.
        EXPECT_EQ(errorLinesNaming({store.filePath(), "not a regular file"}), 1);
        // The old name must be free again after the move: a regular store has to be created there
        // and keep its value across a reopen.
        store.setInt("cash", 7);
        store.endFrame();
        EXPECT_FALSE(store.isFailing());
        store.close();
        PreferenceStore reopened;
        reopened.open(dir.path());
        EXPECT_EQ(reopened.getInt("cash"), 7);
    }
}

TEST(PrefsUnwritable, AStoreThatKeepsFailingIsNotRetriedEveryFrame) {
    TempDir dir("prefs-backoff");
    log::clearMemory();
    setPrefsDiskFullForTests(false);  // the store connects through the failing file layer, not failing yet
    PreferenceStore store;
    store.open(dir.path());
    setPrefsDiskFullForTests(true);
    store.setInt("cash", 1);
    for (int frame = 0; frame < 200; ++frame) store.endFrame();
    // 200 frames take far less than the first waits (next frame, 0.1 s, 0.2 s, ...).
    EXPECT_LE(store.failedAttempts(), 3u);
    EXPECT_TRUE(store.isFailing());
    // Has to come before the flush, which tries at once and would otherwise fail again.
    setPrefsDiskFullForTests(false);
    store.flush();
    EXPECT_FALSE(store.isFailing()) << "flush tries at once";
    EXPECT_FALSE(store.hasUnsavedWrites());
}

TEST(PrefsUnwritable, AfterAFullDiskTheLogIsCutAndSavingResumes) {
    TempDir dir("prefs-diskfull");
    log::clearMemory();
    const std::string wal = dir.file("prefs.sqlite3-wal");
    setPrefsDiskFullForTests(false);  // the store connects through the failing file layer, not failing yet
    {
        PreferenceStore store;
        store.open(dir.path());
        // Grow the log: many frames of writes, none checkpointed yet.
        for (int frame = 0; frame < 200; ++frame) {
            // Every frame rewrites the same 20 keys with 200 new characters each, about 4000
            // bytes. Over 200 frames the log can grow by some 800,000 bytes while the stored data
            // stays small, which is what makes cutting it worthwhile.
            for (int k = 0; k < 20; ++k) store.setString("key" + std::to_string(k), std::string(200, static_cast<char>('a' + frame % 26)));
            store.endFrame();
        }
        const auto grown = fs::file_size(wal);
        ASSERT_GT(grown, 100000u);

        setPrefsDiskFullForTests(true);
        store.setInt("cash", 500);
        store.endFrame();
        EXPECT_TRUE(store.isFailing());
        setPrefsDiskFullForTests(false);
        store.flush();
        EXPECT_FALSE(store.isFailing());
        EXPECT_EQ(log::count(LogLevel::Info, "cut the write-ahead log"), 1);
        // Compared with the size before the failure, so the test does not depend on the exact page
        // count. Less than a quarter may remain, and that includes the save of "cash" itself.
        EXPECT_LT(fs::file_size(wal), grown / 4) << "the log gave back the space it had grown into";
        store.close();
    }
    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.getInt("cash"), 500);
    // The last loop frame is 199, and 199 % 26 is 17, so the value is 200 times 'r'. It shows that
    // cutting the log lost none of the frames saved before the disk was full.
    EXPECT_EQ(reopened.getString("key3"), std::string(200, static_cast<char>('a' + 199 % 26)));
}

TEST(PrefsCounters, AddingHoldsAtTheIntLimitsInsteadOfWrapping) {
    TempDir dir("prefs-counters");
    PreferenceStore store;
    store.open(dir.path());
    struct Case {
        int start;
        long long delta;
        int expected;
    };
    // 2147483000 + 1000 would pass the upper limit by 353 and is held at 2147483647; the lower end
    // works the same way. The last two rows stay in range and must add exactly. The smallest int
    // is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    for (const Case& c : {Case{2147483647, 500, 2147483647}, Case{2147483000, 1000, 2147483647},
                          Case{-2147483647 - 1, -10, -2147483647 - 1}, Case{100, -10, 90}, Case{0, 3500, 3500}}) {
        store.setInt("cash", c.start);
        // The return value and the stored value are checked separately, so a sum that is limited
        // on return but stored differently would be caught.
        EXPECT_EQ(store.addInt("cash", c.delta), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(store.getInt("cash"), c.expected);
    }
    EXPECT_EQ(store.addInt("Login", 1), 1) << "a missing key counts from 0";
}

}  // namespace
}  // namespace eng
