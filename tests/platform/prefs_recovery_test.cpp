// The store when its disk fills, when its file cannot be read at start, and when its schema is not ours.
#include "platform/core/prefs.h"

#include "platform/core/log.h"
#include "platform/core/notice.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs raw SQL on the file through a connection of its own, past the store, so a test can put the
// file in a state the store would not write. A failed open returns from this helper alone and the
// calling test goes on. A failed statement is an EXPECT, so the error text is still freed and the
// connection still closed.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Counts the rows of sqlite_master, where tables, indexes, views and triggers have one row apiece.
// The result stays -1 if the file cannot be opened or queried, so a failure cannot be mistaken for
// an empty schema.
int schemaObjects(const std::string& path) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW) {
            n = sqlite3_column_int(q, 0);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return n;
}

// Counts copies by file name. regex_match has to match the whole name, so prefs.sqlite3.corrupt-
// with eight digits, a hyphen and six digits counts, with or without a further -2, but the same
// name ending in -wal does not.
int setAsideCount(const std::string& folder) {
    static const std::regex name(R"(prefs\.sqlite3\.corrupt-\d{8}-\d{6}(-\d+)?)");
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        n += std::regex_match(entry.path().filename().string(), name);
    }
    return n;
}

// Searches the whole notice history, which may hold entries from before the step under test. A
// caller that wants the new ones takes a count first and compares.
int noticesContaining(std::string_view text) {
    const auto& all = notice::history();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const std::string& n) { return n.find(text) != std::string::npos; }));
}

// --- The schema ---------------------------------------------------------------------------------------------

enum class Outcome { Cleaned, CopiedAside };

// The text pointers are borrowed: whatever they point to must outlive the case table.
struct SchemaCase {
    const char* what;
    const char* sql;  // run on a store holding cash 50 and DriverName "Ana"; a CREATE TABLE prefs replaces it
    Outcome outcome;
};

// The %s takes a constraint for the value column. Dropping the table also drops its rows, so the
// same two are inserted again and the test can expect the same values as in the other cases.
const char* const kForeignTable =
    "DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value %s) "
    "WITHOUT ROWID; INSERT INTO prefs VALUES ('cash', 'int', 50), ('DriverName', 'string', 'Ana')";

// snprintf cuts off anything beyond 511 characters, so a longer constraint would lose the end of
// the INSERT. The constraint must not come from a format of its own: it is pasted in as it stands.
std::string foreignTable(const char* valueColumn) {
    char sql[512];
    std::snprintf(sql, sizeof sql, kForeignTable, valueColumn);
    return sql;
}

TEST(PrefsSchema, HarmlessExtrasAreDroppedAndWhatCouldChangeASaveIsSetAsideWithItsKeysKept) {
    // These strings are named locals because the table below keeps their c_str() pointers; a
    // temporary would be gone before the loop reads it.
    const std::string check = foreignTable("CHECK (type != 'int' OR value < 100)");
    const std::string collate = foreignTable("COLLATE NOCASE");
    const SchemaCase cases[] = {
        {"a view", "CREATE VIEW cash AS SELECT value FROM prefs WHERE key = 'cash'", Outcome::Cleaned},
        {"an index", "CREATE INDEX by_type ON prefs (type)", Outcome::Cleaned},
        // A unique index would refuse the second key of a type: dropping it is what keeps saves working.
        {"a unique index", "CREATE UNIQUE INDEX one_per_type ON prefs (type)", Outcome::Cleaned},
        {"another table", "CREATE TABLE extra (x INTEGER); INSERT INTO extra VALUES (1)", Outcome::Cleaned},
        {"a trigger that refuses every insert",
         "CREATE TRIGGER no_saves BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END", Outcome::CopiedAside},
        {"a trigger that deletes the other keys",
         "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs WHERE key != NEW.key; END",
         Outcome::CopiedAside},
        {"a trigger that does nothing", "CREATE TRIGGER idle AFTER INSERT ON prefs BEGIN SELECT 1; END",
         Outcome::CopiedAside},
        {"a CHECK that refuses cash of 100 or more", check.c_str(), Outcome::CopiedAside},
        {"another collation", collate.c_str(), Outcome::CopiedAside},
    };
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so the count of set-aside files starts at zero.
        TempDir dir("prefs-schema");
        {
            PreferenceStore store;
            store.open(dir.path());
            store.setInt("cash", 50);
            store.setString("DriverName", "Ana");
            store.close();
        }
        // The store above is closed by now, so the change is made to a file that no store has
        // open.
        runSql(dir.file("prefs.sqlite3"), c.sql);
        // Drops what creating the store may have logged, so the counts below cover just the
        // opening of the changed file.
        log::clearMemory();

        PreferenceStore store;
        store.open(dir.path());
        EXPECT_EQ(store.getInt("cash"), 50) << "the progress is kept";
        EXPECT_EQ(store.getString("DriverName"), "Ana");
        EXPECT_EQ(setAsideCount(dir.path()), c.outcome == Outcome::CopiedAside ? 1 : 0);
        EXPECT_EQ(log::count(LogLevel::Error), 0) << "nothing was lost";
        EXPECT_EQ(log::count(LogLevel::Warning, store.filePath()), 1) << "what was done is logged once";

        // A save the tampered schema would have refused or changed.
        store.setInt("cash", 500);
        // With cash this makes two keys of type int. The unique index could be created because the
        // file held one int and one string, but it would refuse this row. In the same way the cash
        // of 500 breaks the CHECK of less than 100.
        store.setInt("Login", 1);
        store.endFrame();
        EXPECT_FALSE(store.isFailing());
        store.close();
        // Counted after the close and before the next open, so it shows what the store left in the
        // file.
        EXPECT_EQ(schemaObjects(dir.file("prefs.sqlite3")), 1) << "only the store's own table is left";
        PreferenceStore reopened;
        reopened.open(dir.path());
        EXPECT_EQ(reopened.getInt("cash"), 500);
        EXPECT_EQ(reopened.getString("DriverName"), "Ana");
        EXPECT_EQ(reopened.getInt("Login"), 1);
    }
}

// --- A store that cannot be read at start -------------------------------------------------------------------

// Another program holds the file locked when the game starts: the run goes on in memory, writes nothing over the
// file, and once the lock goes reads it and applies its own changes on top of what was saved.
TEST(PrefsReadLater, AStoreLockedAtStartIsReadWhenReleasedAndTheRunsChangesAddedOnTop) {
    TempDir dir("prefs-locked");
    {
        PreferenceStore store;
        store.open(dir.path());
        store.setInt("cash", 777);
        store.setString("DriverName", "Ana");
        store.setInt("Login", 3);
        store.setInt("CityLevel", 4);
        store.close();
    }
    // A plain SQLite connection plays the other program.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode is what
    // shuts them out. The UPDATE makes it a real write while leaving every value as it was.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE prefs SET value = value WHERE key = 'cash'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    PreferenceStore store;
    store.open(dir.path());
    // An ASSERT, since the checks that follow mean nothing if the file was read after all.
    ASSERT_FALSE(store.fileRead()) << "the lock keeps the store from reading its file";
    EXPECT_TRUE(store.isFailing());
    // With the saved 777 unread, the addition starts from nothing and getInt gives 500 below. It
    // has to be remembered as an addition, because a plain value of 500 would later replace the
    // 777.
    store.addInt("cash", 500);  // a level's reward
    store.setString("DriverName", "Bo");
    store.addInt("Login", 1);
    store.addInt("Login", -1);
    EXPECT_EQ(store.getInt("cash"), 500);
    // Frames that end while the lock is held must leave the changes pending, not drop them.
    for (int frame = 0; frame < 30; ++frame) store.endFrame();
    EXPECT_TRUE(store.hasUnsavedWrites());

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode the COMMIT does not give up the lock; closing the connection does,
    // so this must come before the flush.
    sqlite3_close(other);
    store.flush();
    EXPECT_TRUE(store.fileRead());
    EXPECT_FALSE(store.isFailing());
    EXPECT_FALSE(store.hasUnsavedWrites());
    EXPECT_EQ(store.getInt("cash"), 1277) << "777 saved and 500 won";
    EXPECT_EQ(store.getString("DriverName"), "Bo") << "a value set in the run replaces the saved one";
    EXPECT_EQ(store.getInt("Login"), 3) << "+1 -1 leaves the saved count";
    EXPECT_EQ(store.getInt("CityLevel"), 4) << "keys the run did not touch are read";
    store.close();

    PreferenceStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.getInt("cash"), 1277);
    EXPECT_EQ(reopened.getString("DriverName"), "Bo");
    EXPECT_EQ(reopened.getInt("Login"), 3);
    EXPECT_EQ(reopened.getInt("CityLevel"), 4);
}

// --- A full disk --------------------------------------------------------------------------------------------

// A small file system of its own, so that filling it touches nothing else.
class SmallDisk {
public:
    // Does not throw or fail the test when the mount is refused: it notes the reason and leaves
    // mounted() false. Check that before fill(), which would otherwise write to the ordinary disk
    // beneath until that was full.
    explicit SmallDisk(const std::string& where) : path_(where) {
        fs::create_directories(path_);
        if (::getuid() != 0) {
            why_ = "mounting a small tmpfs needs root (CI runs this test as root)";
        } else if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=2m") != 0) {
            why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open,
        // as it can be when a failed ASSERT leaves the test early.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Fills what space is left with one file.
    void fill() {
        std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::vector<char> block(4096, 'x');
        // A short write is the sign that the space has run out.
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {}
        std::fclose(f);
        // What is left below a block.
        f = std::fopen((path_ + "/filler2").c_str(), "wb");
        // The flush after every byte matters: without it stdio would take bytes into its buffer
        // and report success long after the disk had stopped accepting them.
        while (f && std::fwrite(block.data(), 1, 1, f) == 1 && std::fflush(f) == 0) {}
        if (f) std::fclose(f);
    }
    // Removing a file that does not exist is not an error here, so this also works if one of the
    // two was never made.
    void free() {
        fs::remove(path_ + "/filler");
        fs::remove(path_ + "/filler2");
    }

private:
    std::string path_;
    std::string why_;
    // Set once the mount has succeeded, so the destructor does not detach a mount this object did
    // not make.
    bool mounted_ = false;
};

// The error_code overload does not throw, and a log file that does not exist counts as 0, which
// leaves a running maximum unchanged.
std::uintmax_t sizeOr0(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

// Writes one frame of play: a counter, the frame's number, one of 20 one-kilobyte strings (a 20 KB save) and a
// new key of its own (so the file must grow).
void playFrame(PreferenceStore& store, int frame) {
    // Adds one per frame, so the total equals the number of frames played and a lost or doubled
    // frame shows up in it.
    store.addInt("Coins", 1);
    store.setString("event" + std::to_string(frame), std::string(600, 'e'));
    store.setInt("frame", frame);
    // Frame 45 writes slot5 with the letter 't' (45 % 26 = 19). The same slot comes round 20
    // frames later with another letter, so a stale value can be told from a fresh one.
    store.setString("slot" + std::to_string(frame % 20), std::string(1000, static_cast<char>('a' + frame % 26)));
}

TEST(PrefsDiskFull, WritesThatFailAreSavedWithinASecondOfSpaceComingBackAndTheLogNeverFillsTheDisk) {
    TempDir dir("prefs-smalldisk");
    // Declared after dir and so destroyed before it: the mount is gone by the time the folder's
    // own cleanup runs.
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string folder = dir.file("disk") + "/data";
    const std::string wal = folder + "/prefs.sqlite3-wal";
    std::uintmax_t largestLog = 0;
    // Lives outside the block because the second run goes on with the same numbering, which keeps
    // the event keys new and Coins equal to frame.
    int frame = 0;
    {
        PreferenceStore store;
        store.open(folder);
        for (; frame < 40; ++frame) {
            playFrame(store, frame);
            store.endFrame();
            ASSERT_FALSE(store.isFailing()) << "frame " << frame;
        }
        const int toldBefore = noticesContaining("disk is full");
        disk.fill();
        // No pause between these 300 frames, so their changes pile up in memory while nothing can
        // be written.
        for (int i = 0; i < 300; ++i, ++frame) {
            playFrame(store, frame);
            store.endFrame();
            largestLog = std::max(largestLog, sizeOr0(wal));
        }
        EXPECT_TRUE(store.isFailing());
        EXPECT_TRUE(store.hasUnsavedWrites());
        EXPECT_EQ(noticesContaining("disk is full"), toldBefore + 1) << "the player is told once";

        disk.free();
        const auto freed = std::chrono::steady_clock::now();
        double savedAfter = -1.0;
        // 120 frames of at least 16 ms last about 1.9 seconds, well past the one-second limit, so
        // a late save is measured as late and not missed.
        for (int i = 0; i < 120; ++i, ++frame) {
            playFrame(store, frame);
            store.endFrame();
            largestLog = std::max(largestLog, sizeOr0(wal));
            // Records the first frame that ends with nothing pending; the negative start value
            // means not yet.
            if (savedAfter < 0 && !store.hasUnsavedWrites()) {
                savedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - freed).count();
            }
            // Saved frames from here on must each reach the file.
            if (savedAfter >= 0) {
                EXPECT_FALSE(store.hasUnsavedWrites()) << "frame " << frame;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // Must come before the upper limit: the -1 of a save that never happened would pass as
        // less than one second.
        ASSERT_GE(savedAfter, 0.0) << "nothing was saved after space came back";
        EXPECT_LT(savedAfter, 1.0) << "every value is on the disk within a second";
        EXPECT_FALSE(store.isFailing());

        // Another reader of the file (the next run, or a crash now) sees every value of the run.
        PreferenceStore reader;
        // Opened while the first store is still open, so the values cannot owe their presence to
        // its close().
        reader.open(folder);
        // After 40 + 300 + 120 frames Coins is 460, while the last number written is 459 because
        // counting starts at 0.
        EXPECT_EQ(reader.getInt("Coins"), frame);
        EXPECT_EQ(reader.getInt("frame"), frame - 1);
        for (int f = 0; f < frame; ++f) ASSERT_TRUE(reader.hasKey("event" + std::to_string(f))) << f;
        for (int k = 0; k < 20; ++k) {
            EXPECT_EQ(reader.getString("slot" + std::to_string(k)), store.getString("slot" + std::to_string(k)));
        }
        reader.close();
        store.close();
    }
    // Largest size seen after any frame of the full and recovering phases; 700 KB is about a third
    // of the 2 MB disk.
    EXPECT_LT(largestLog, 700u * 1024) << "the log is copied into the file long before it can fill a small disk";

    // The next run saves every frame too.
    PreferenceStore next;
    next.open(folder);
    EXPECT_EQ(next.getInt("Coins"), frame);
    for (int i = 0; i < 100; ++i, ++frame) {
        playFrame(next, frame);
        next.endFrame();
        // Stricter than the first run: every frame must be saved by its own endFrame(), with no
        // pause to catch up in.
        ASSERT_FALSE(next.hasUnsavedWrites()) << "frame " << frame;
    }
    next.close();
    PreferenceStore last;
    last.open(folder);
    // 460 frames from the first run and 100 from the second make 560, read back from the file by a
    // third store.
    EXPECT_EQ(last.getInt("Coins"), frame);
}

}  // namespace
}  // namespace eng
