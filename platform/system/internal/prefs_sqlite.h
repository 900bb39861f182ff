// The SQLite file behind the preference store: one table of key, type and value, in WAL mode. Internal to the
// store; the game reaches it only through platform/core/prefs.h.
//
// Commits happen on the game thread at the end of a frame; copying the write-ahead log back into the file (a
// checkpoint, which syncs to the disk and can take milliseconds) happens on a thread of the store's own, with a
// connection of its own, so that no frame waits for it.
#pragma once

#include "platform/core/prefs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

using PrefRows = std::vector<std::pair<std::string, PrefValue>>;

// One key to write: both point into the store's memory for the length of one write.
struct PrefWrite {
    std::string_view key;
    const PrefValue* value;
};

class LogCheckpointer;

class PrefsDatabase {
public:
    // Connects to the store file at `path`, creating it. A file that is corrupt or not a store is moved aside
    // (with its -wal and -shm files) to path.corrupt-YYYYMMDD-HHMMSS, which is logged, and a fresh file is made.
    // Returns null with `error` set when the file cannot be used for writing now. Without `syncToDisk` nothing is
    // synced to the disk (a scratch store): commits still reach the operating system before they return.
    // `diskFull` (when given) is set when it failed because the disk is full.
    static std::unique_ptr<PrefsDatabase> connect(const std::string& path, bool syncToDisk, std::string& error,
                                                  bool* diskFull = nullptr);

    // Reads the keys of a store file that cannot be opened for writing (for example in a read-only folder).
    // Nothing when the file is missing; nullopt when it cannot be read or is not a store.
    static std::optional<PrefRows> readOnly(const std::string& path);

    ~PrefsDatabase();
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;

    // The file was created (or replaced) by connect, so it holds no keys but those of takeCarried().
    bool fresh() const { return fresh_; }

    // The keys of a store that connect set aside because its schema could change or refuse saves (a trigger, a
    // CHECK): they are the saved game, to be written into the fresh file. Empty after the first call.
    PrefRows takeCarried() { return std::move(carried_); }

    // Every stored key; rows with an unknown type or a bad value are skipped with a warning.
    std::optional<PrefRows> readAll(std::string& error);

    // One transaction: deletes every key first when `clearFirst`, then writes each row. On failure it is rolled
    // back and `error` set.
    bool write(bool clearFirst, const std::vector<PrefWrite>& rows, std::string& error);

    // Copies the log into the file and syncs both to the disk. Waits for a checkpoint running on the store's
    // thread to finish first.
    bool sync(std::string& error);

    // Copies the log into the file and cuts the log to nothing, waiting for the game's other connections; used
    // after a full disk, when the log would otherwise keep the space it grew into and the next writes fail again,
    // and at scene loads when the log grew long.
    bool truncateLog(std::string& error);

    // The last write failed because the disk (or the file system's quota) is full.
    bool lastFailureWasFull() const { return lastFull_; }

    // Checkpoints the store's thread has finished since connect.
    std::uint64_t backgroundCheckpoints() const;
    // A checkpoint is asked of the store's thread or running there.
    bool checkpointPending() const;

    // The most pages the log has held since it was last cut: its file never shrinks by itself, so a log that the
    // store's thread has copied and that has started again from its beginning is still this long on the disk.
    int logPages() const { return logPages_; }

    // The log length from which the store's thread is asked to copy it into the file: 64 pages (256 KB), far
    // below SQLite's own 1000 (4 MB), so that on a nearly full disk the log never grows into the space it needs.
    static constexpr int kCheckpointPages = 64;
    // The longest the log may grow while the store's thread cannot catch up (512 KB): past it the commit copies the
    // log itself.
    static constexpr int kMostPages = 2 * kCheckpointPages;

private:
    explicit PrefsDatabase(sqlite3* db);
    bool prepare(bool syncToDisk, std::string& error);
    void handOverCheckpoints(const std::string& path, bool syncToDisk);
    void startCheckpointer();
    bool run(sqlite3_stmt* stmt, std::string& error);
    static int committed(void* self, sqlite3* db, const char* schema, int pages);

    sqlite3* db_;
    std::unique_ptr<LogCheckpointer> checkpointer_;  // stopped before db_ closes
    // The store's thread and its connection are started when the log first grows long, not with the store.
    std::string path_;
    bool syncToDisk_ = true;
    bool checkpointerTried_ = false;
    bool fresh_ = false;
    bool lastFull_ = false;
    int logPages_ = 0;
    bool copyAfterCommit_ = false;  // the log grew past its bound: the write copies it when its commit is done
    PrefRows carried_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* selectAll_ = nullptr;
};

// Tests only: while on, every write of the store's files fails as on a full disk. Takes effect for stores
// connected after the change.
void setPrefsDiskFullForTests(bool on);

}  // namespace eng
