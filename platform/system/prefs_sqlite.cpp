#include "platform/system/internal/prefs_sqlite.h"

#include "platform/core/log.h"
#include "platform/core/notice.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace eng {
namespace {

namespace fs = std::filesystem;

// The value column has no declared type, so each value keeps the storage class it was bound with: INTEGER for
// ints, REAL for floats, TEXT for strings and a BLOB of little-endian floats for float arrays. The type check is
// spelt with OR: an IN list builds a temporary index for every row written, which made saves four times slower.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type = 'int' OR type = 'float' OR type = 'string' OR type = 'floats'), "
    "value) WITHOUT ROWID";

// Another copy of the game holding the file waits this long before a write gives up for the frame.
constexpr int kBusyTimeoutMs = 50;

const char* typeName(const PrefValue& v) {
    static constexpr const char* names[] = {"int", "float", "string", "floats"};
    return names[v.index()];
}

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Finalizes a one-off statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string encodeFloats(const std::vector<float>& v) {
    std::string out(v.size() * 4, '\0');
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(v[i]);
        for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    return out;
}

std::vector<float> decodeFloats(const unsigned char* data, int bytes) {
    std::vector<float> out(static_cast<std::size_t>(bytes) / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= std::uint32_t(data[i * 4 + b]) << (8 * b);
        out[i] = std::bit_cast<float>(bits);
    }
    return out;
}

// The value of a row of (key, type, value), or nullopt when the type is unknown or the value does not fit it.
std::optional<PrefValue> decodeRow(sqlite3_stmt* row) {
    const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const std::string_view type = typeText ? typeText : "";
    const int storage = sqlite3_column_type(row, 2);
    if (type == "int" && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return PrefValue(static_cast<int>(v));
    }
    if (type == "float") {
        // Only a finite number a float can hold: casting 1e308 to a float is undefined, and an infinity or a NaN
        // (which SQLite stores as NULL) is nothing the game means to keep.
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            const double v = sqlite3_column_double(row, 2);
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
            return PrefValue(static_cast<float>(v));
        }
        return std::nullopt;
    }
    if (type == "string" && storage == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        return PrefValue(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
    }
    if (type == "floats" && (storage == SQLITE_BLOB || storage == SQLITE_NULL)) {
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(row, 2));
        const int bytes = sqlite3_column_bytes(row, 2);
        if (bytes % 4 != 0) return std::nullopt;
        std::vector<float> floats = decodeFloats(data, bytes);
        if (!std::all_of(floats.begin(), floats.end(), [](float f) { return std::isfinite(f); })) return std::nullopt;
        return PrefValue(std::move(floats));
    }
    return std::nullopt;
}

// What a file holds: our store (perhaps with harmless extras to clean), nothing at all, a store whose schema could
// change or refuse a write (its rows are copied into a fresh store before it is set aside), something that is not a
// store, or nothing we can read now.
enum class Shape { Store, Empty, Rebuild, NotAStore, Unreadable };

struct Inspection {
    Shape shape;
    std::string reason;
    std::vector<std::string> cleanup;  // statements dropping the harmless extras of a Store
};

Inspection failure(sqlite3* db, int rc) {
    return {isCorruption(rc) ? Shape::NotAStore : Shape::Unreadable, sqlite3_errmsg(db), {}};
}

// The SQL text SQLite keeps for our table, as it keeps it (it drops the "IF NOT EXISTS").
const std::string& ourTableSql() {
    static const std::string sql = [] {
        std::string text;
        sqlite3* mem = nullptr;
        if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(mem, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK) {
            Statement q;
            if (sqlite3_prepare_v2(mem, "SELECT sql FROM sqlite_master WHERE name = 'prefs'", -1, &q.stmt, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(q.stmt) == SQLITE_ROW) {
                text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
            }
        }
        sqlite3_close(mem);
        return text;
    }();
    return sql;
}

std::string sqlName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// What the file at `db` holds. Our table must be ours to the letter (its SQL text): a CHECK added to it, another
// default or collation, can refuse or change the game's saves. Of the other objects, a trigger can too; a view, an
// index or another table cannot change what the store reads or writes once it is dropped, so those are cleaned.
Inspection inspect(sqlite3* db) {
    {
        // quick_check reads every page, so a truncated or damaged file shows now rather than at some later read.
        Statement check;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW) return failure(db, rc);
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        if (!result || std::string_view(result) != "ok") {
            return {Shape::NotAStore, std::string("integrity check: ") + (result ? result : "no result"), {}};
        }
    }
    Statement objects;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &objects.stmt, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
    bool any = false, table = false;
    std::string tableSql;
    std::vector<std::string> triggers, cleanup;
    while ((rc = sqlite3_step(objects.stmt)) == SQLITE_ROW) {
        any = true;
        auto text = [&](int col) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(objects.stmt, col));
            return std::string(t ? t : "");
        };
        const std::string type = text(0), name = text(1);
        if (type == "table" && name == "prefs") {
            table = true;
            tableSql = text(2);
        } else if (type == "trigger") {
            triggers.push_back(name);
        } else if (name.rfind("sqlite_", 0) == 0) {
            // SQLite's own (an index made for a constraint, the statistics or sequence tables): not droppable,
            // and the table's own text already says whether they are ours.
        } else if (type == "index" || type == "view" || type == "table") {
            cleanup.push_back("DROP " +
                              std::string(type == "index"  ? "INDEX"
                                          : type == "view" ? "VIEW"
                                                           : "TABLE") +
                              " IF EXISTS " + sqlName(name));
        }
    }
    if (rc != SQLITE_DONE) return failure(db, rc);
    if (!any) return {Shape::Empty, {}, {}};
    if (!table) return {Shape::NotAStore, "it has no prefs table", {}};

    Statement columns;
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &columns.stmt,
                            nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
    std::string layout;
    while ((rc = sqlite3_step(columns.stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.stmt, 0));
        layout += std::string(name ? name : "") + (sqlite3_column_int(columns.stmt, 1) ? "*" : "") + " ";
    }
    if (rc != SQLITE_DONE) return failure(db, rc);
    if (layout != "key* type value ") return {Shape::NotAStore, "its prefs table has other columns", {}};
    if (!triggers.empty()) {
        return {Shape::Rebuild, "it holds a trigger (" + triggers.front() + ") that could change or refuse saves", {}};
    }
    if (tableSql != ourTableSql()) {
        return {Shape::Rebuild, "its prefs table is not defined as the store's own (" + tableSql + ")", {}};
    }
    return {Shape::Store, {}, std::move(cleanup)};
}

// The keys of a store whose schema is not ours, read as they are; nullopt when they cannot be read.
std::optional<PrefRows> readRows(sqlite3* db) {
    Statement q;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &q.stmt, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    PrefRows rows;
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
        std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(q.stmt, 0)));
        if (std::optional<PrefValue> value = decodeRow(q.stmt)) rows.emplace_back(std::move(name), std::move(*value));
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves a file that is not a usable store out of the way, with the files SQLite keeps beside it. `kept`: its keys
// were read and go on in the fresh store; otherwise the player is told the progress is gone from the game.
bool setAside(const std::string& path, const std::string& reason, std::string& error, bool kept = false) {
    std::error_code ec;
    const std::string stamped = path + ".corrupt-" + timestamp();
    std::string aside = stamped;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = stamped + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        error = "cannot move the damaged store " + path + " aside: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, aside + suffix, ec);
        // A log left beside the fresh file would be replayed into it.
        if (ec) fs::remove(side, ec);
        if (ec) {
            error = "cannot move " + side + " aside: " + ec.message();
            return false;
        }
    }
    if (kept) {
        log::warning("prefs: " + path + " cannot be trusted with saves (" + reason + "); its keys were copied into " +
                     "a fresh store and the file moved to " + aside);
        return true;
    }
    log::error("prefs: " + path + " is not a usable store (" + reason + "); moved it to " + aside +
               " and started a fresh store");
    notice::show(
        "Your saved progress could not be read, so the game starts from a fresh save. The old save was "
        "kept as " +
        aside + ".");
    return true;
}

// A file: URI for `path`, with the characters that URIs give a meaning escaped.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789abcdef";
            uri += '%';
            uri += hex[(c >> 4) & 0xf];
            uri += hex[c & 0xf];
        } else {
            uri += c;
        }
    }
    return uri;
}

// ---- a full disk on demand, for tests ----

// A VFS over the default one whose writes fail with SQLITE_FULL while `g_diskFull` is set.
std::atomic<bool> g_diskFull{false};
sqlite3_vfs g_faultVfs;
sqlite3_io_methods g_faultMethods;
bool g_faultVfsReady = false;

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // the default VFS's file, allocated just after this struct
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int faultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* root = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* ff = reinterpret_cast<FaultFile*>(file);
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->base.pMethods = nullptr;
    const int rc = root->xOpen(root, name, ff->real, flags, outFlags);
    if (rc != SQLITE_OK || !ff->real->pMethods) return rc;
    const sqlite3_io_methods* m = ff->real->pMethods;
    g_faultMethods.iVersion = m->iVersion;
    g_faultMethods.xClose = [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); };
    g_faultMethods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
        return realOf(f)->pMethods->xRead(realOf(f), p, n, o);
    };
    g_faultMethods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        if (g_diskFull) return SQLITE_FULL;
        return realOf(f)->pMethods->xWrite(realOf(f), p, n, o);
    };
    g_faultMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
        return realOf(f)->pMethods->xTruncate(realOf(f), s);
    };
    g_faultMethods.xSync = [](sqlite3_file* f, int fl) { return realOf(f)->pMethods->xSync(realOf(f), fl); };
    g_faultMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
        return realOf(f)->pMethods->xFileSize(realOf(f), s);
    };
    g_faultMethods.xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
    g_faultMethods.xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
    g_faultMethods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
        return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r);
    };
    g_faultMethods.xFileControl = [](sqlite3_file* f, int op, void* a) {
        return realOf(f)->pMethods->xFileControl(realOf(f), op, a);
    };
    g_faultMethods.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
    g_faultMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
    };
    g_faultMethods.xShmMap = [](sqlite3_file* f, int r, int sz, int ext, void volatile** pp) {
        return realOf(f)->pMethods->xShmMap(realOf(f), r, sz, ext, pp);
    };
    g_faultMethods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
        return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl);
    };
    g_faultMethods.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
    g_faultMethods.xShmUnmap = [](sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); };
    g_faultMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** pp) {
        return realOf(f)->pMethods->xFetch(realOf(f), o, n, pp);
    };
    g_faultMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return realOf(f)->pMethods->xUnfetch(realOf(f), o, p);
    };
    if (m->iVersion < 3) {
        g_faultMethods.xFetch = nullptr;
        g_faultMethods.xUnfetch = nullptr;
    }
    if (m->iVersion < 2) {
        g_faultMethods.xShmMap = nullptr;
        g_faultMethods.xShmLock = nullptr;
        g_faultMethods.xShmBarrier = nullptr;
        g_faultMethods.xShmUnmap = nullptr;
    }
    file->pMethods = &g_faultMethods;
    return SQLITE_OK;
}

const char* vfsName() { return g_faultVfsReady ? "busgame-faults" : nullptr; }

}  // namespace

// The store's thread for checkpoints, with its own connection to the file. The game thread asks for one after a
// commit that left the log long; a passive checkpoint copies what it can without waiting for the game's writes or
// holding them up, so a frame never pays for the copy and the disk syncs that go with it. A checkpoint that the game
// thread runs itself (flush, cutting the log after a full disk) takes `running` first, so two never overlap.
class LogCheckpointer {
public:
    explicit LogCheckpointer(sqlite3* db) : db_(db), thread_([this] { loop(); }) {}

    ~LogCheckpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        // Not the last connection to the file: closing it leaves the log to the game's connection.
        sqlite3_close(db_);
    }

    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // Asks for a checkpoint; asks made while one runs are answered by one more after it.
    void request() {
        {
            std::lock_guard lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
    }

    std::mutex& running() { return running_; }

    std::uint64_t done() const { return done_.load(std::memory_order_relaxed); }

    bool pending() {
        std::lock_guard lock(mutex_);
        return wanted_ || busy_;
    }

private:
    void loop() {
        // A connection that has not read the file has no log open to copy from.
        sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return wanted_ || stopping_; });
                if (stopping_) return;
                wanted_ = false;
                busy_ = true;
            }
            bool caughtUp = true;
            {
                std::lock_guard lock(running_);
                int logFrames = 0;
                int copied = 0;
                // A checkpoint that fails (a full disk, say) leaves the log long, so the next commit asks again.
                if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) ==
                    SQLITE_OK) {
                    done_.fetch_add(1, std::memory_order_relaxed);
                    caughtUp = copied >= logFrames;
                }
            }
            std::unique_lock lock(mutex_);
            busy_ = false;
            // Commits came in meanwhile, so the game is writing frame after frame: checkpoints run back to back
            // would only compete with its commits, and the log cannot start again before the writing pauses
            // anyway. The next one waits a little; the one asked by the last commit of a burst finishes the copy.
            if (!caughtUp) wake_.wait_for(lock, kCoolDown, [this] { return stopping_; });
        }
    }

    static constexpr std::chrono::milliseconds kCoolDown{100};

    sqlite3* db_;
    std::mutex mutex_;  // guards wanted_, busy_ and stopping_
    std::condition_variable wake_;
    bool wanted_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::mutex running_;
    std::atomic<std::uint64_t> done_{0};
    std::thread thread_;  // last: it starts running in the constructor
};

void setPrefsDiskFullForTests(bool on) {
    if (!g_faultVfsReady) {
        sqlite3_vfs* root = sqlite3_vfs_find(nullptr);
        g_faultVfs = *root;
        g_faultVfs.zName = "busgame-faults";
        g_faultVfs.pAppData = root;
        g_faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + root->szOsFile;
        g_faultVfs.xOpen = faultOpen;
        g_faultVfs.pNext = nullptr;
        sqlite3_vfs_register(&g_faultVfs, 0);
        g_faultVfsReady = true;
    }
    g_diskFull = on;
}

std::unique_ptr<PrefsDatabase> PrefsDatabase::connect(const std::string& path, bool syncToDisk, std::string& error,
                                                      bool* diskFull) {
    bool replaced = false;
    // Opening a FIFO or a device would block or read something that is not a file: only a regular file (or
    // none, for a new store) is opened; anything else at the store's path is set aside first.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
        if (!setAside(path, "it is not a regular file", error)) return nullptr;
        replaced = true;
    }
    // With neither the file nor a log of it there is nothing to look into: the store starts empty.
    auto absent = [&] {
        std::error_code e1, e2;
        return !fs::exists(path, e1) && !e1 && !fs::exists(path + "-wal", e2) && !e2;
    };
    PrefRows carried;  // the keys of a store set aside because its schema was not ours
    for (;;) {
        sqlite3* handle = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfsName());
        std::unique_ptr<PrefsDatabase> db(new PrefsDatabase(handle));  // closes the handle on every way out
        if (rc != SQLITE_OK) {
            error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
            return nullptr;
        }
        sqlite3_extended_result_codes(handle, 1);
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        // Closing normally checkpoints the log into the file and deletes it; a file that turns out to be bad is
        // to be set aside as it was found, log included.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Inspection found = absent() ? Inspection{Shape::Empty, {}, {}} : inspect(handle);
        if (found.shape == Shape::Store && !found.cleanup.empty()) {
            std::string dropped;
            for (const std::string& sql : found.cleanup) {
                if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                    const int code = sqlite3_extended_errcode(handle) & 0xff;
                    // Busy or read-only: the file is fine, only not writable now.
                    if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_READONLY ||
                        code == SQLITE_FULL || code == SQLITE_CANTOPEN || code == SQLITE_IOERR) {
                        error = sqlite3_errmsg(handle);
                        return nullptr;
                    }
                    found = {Shape::Rebuild, "it holds an object that cannot be dropped (" + sql + ")", {}};
                    break;
                }
                dropped += (dropped.empty() ? "" : "; ") + sql;
            }
            if (found.shape == Shape::Store) {
                log::warning("prefs: removed what the store does not use from " + path + " (" + dropped + ")");
            }
        }
        if (found.shape == Shape::Rebuild && !replaced) {
            std::optional<PrefRows> rows = readRows(handle);
            if (rows) {
                db.reset();
                if (!setAside(path, found.reason, error, true)) return nullptr;
                replaced = true;
                carried = std::move(*rows);
                continue;
            }
            found = {Shape::NotAStore, found.reason + ", and its keys cannot be read", {}};
        }
        if (found.shape == Shape::NotAStore && !replaced) {
            db.reset();
            if (!setAside(path, found.reason, error)) return nullptr;
            replaced = true;
            continue;
        }
        if (found.shape != Shape::Store && found.shape != Shape::Empty) {
            error = found.reason;
            return nullptr;
        }
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        db->fresh_ = found.shape == Shape::Empty;
        db->carried_ = std::move(carried);
        // A log left long by a run that was killed (or that grew on a disk that filled) gives its space back now.
        std::error_code walError;
        const bool longLog = !db->fresh_ && fs::file_size(path + "-wal", walError) > 0 && !walError;
        if (!db->prepare(syncToDisk, error)) {
            if (diskFull) *diskFull = (sqlite3_extended_errcode(handle) & 0xff) == SQLITE_FULL;
            return nullptr;
        }
        if (longLog) sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        db->handOverCheckpoints(path, syncToDisk);
        return db;
    }
}

std::optional<PrefRows> PrefsDatabase::readOnly(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return PrefRows{};
    // Without a -wal file the main file holds every committed key, so reading it as immutable is exact; it is also
    // the only way to read a WAL-mode file in a folder where its -shm file cannot be created.
    const bool hasLog = fs::exists(path + "-wal", ec);
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        if (hasLog && std::string_view(query) == "?immutable=1") break;
        sqlite3* handle = nullptr;
        const std::string uri = fileUri(path) + query;
        const int rc = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::unique_ptr<PrefsDatabase> db(new PrefsDatabase(handle));
        if (rc != SQLITE_OK) continue;
        const Inspection found = inspect(handle);
        if (found.shape == Shape::Empty) return PrefRows{};
        if (found.shape == Shape::NotAStore) return std::nullopt;
        if (found.shape == Shape::Unreadable) continue;
        if (found.shape == Shape::Rebuild) return readRows(handle);
        std::string error;
        if (sqlite3_prepare_v2(handle, "SELECT key, type, value FROM prefs", -1, &db->selectAll_, nullptr) !=
            SQLITE_OK) {
            continue;
        }
        if (auto rows = db->readAll(error)) return rows;
    }
    return std::nullopt;
}

PrefsDatabase::PrefsDatabase(sqlite3* db) : db_(db) {}

PrefsDatabase::~PrefsDatabase() {
    checkpointer_.reset();
    for (sqlite3_stmt* stmt : {begin_, commit_, rollback_, upsert_, clear_, selectAll_}) sqlite3_finalize(stmt);
    // The last connection to close checkpoints the log into the file and removes it.
    sqlite3_close(db_);
}

bool PrefsDatabase::prepare(bool syncToDisk, std::string& error) {
    // Set first, so that switching a new file to WAL mode does not sync it either.
    if (!syncToDisk && sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    {
        Statement mode;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
        if (rc != SQLITE_ROW) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        const auto* now = reinterpret_cast<const char*>(sqlite3_column_text(mode.stmt, 0));
        if (!now || std::string_view(now) != "wal") {
            error = std::string("cannot switch to WAL mode (the journal mode stays ") + (now ? now : "unknown") + ")";
            return false;
        }
    }
    // With WAL, synchronous NORMAL hands every commit to the operating system before COMMIT returns, so a commit
    // survives the process being killed; syncing to the disk is left to checkpoints and to sync().
    // A log that was copied and starts again is cut back to this size, so the space it grew into is given back.
    for (const char* sql : {syncToDisk ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=OFF",
                            "PRAGMA journal_size_limit=524288", kCreateTable}) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
        {&clear_, "DELETE FROM prefs"},
        {&selectAll_, "SELECT key, type, value FROM prefs"},
    };
    for (const auto& [stmt, sql] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// SQLite's own checkpoint would run inside the commit, on the game thread; the hook hands it to the store's thread,
// which is started the first time the log is long enough to be copied (most runs never get there).
void PrefsDatabase::handOverCheckpoints(const std::string& path, bool syncToDisk) {
    path_ = path;
    syncToDisk_ = syncToDisk;
    sqlite3_wal_autocheckpoint(db_, 0);
    sqlite3_wal_hook(db_, &PrefsDatabase::committed, this);
}

void PrefsDatabase::startCheckpointer() {
    checkpointerTried_ = true;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READWRITE, vfsName()) != SQLITE_OK) {
        log::warning("prefs: no second connection to " + path_ + " (" +
                     (handle ? sqlite3_errmsg(handle) : "out of memory") +
                     "); the log is copied into the file during frames instead");
        sqlite3_close(handle);
        return;
    }
    sqlite3_extended_result_codes(handle, 1);
    // A checkpoint syncs as the connection that runs it is told to.
    if (!syncToDisk_) sqlite3_exec(handle, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    checkpointer_ = std::make_unique<LogCheckpointer>(handle);
}

int PrefsDatabase::committed(void* self, sqlite3* db, const char*, int pages) {
    auto* d = static_cast<PrefsDatabase*>(self);
    d->logPages_ = std::max(d->logPages_, pages);
    if (pages < kCheckpointPages) return SQLITE_OK;
    if (!d->checkpointer_ && !d->checkpointerTried_) d->startCheckpointer();
    if (d->checkpointer_ && pages >= kMostPages) {
        // Every frame writes and the store's thread never finds the pause it needs to finish: the log would grow
        // for as long as the writing goes on, into the space a nearly full disk does not have. Copied by the write
        // once its statement is done, after what the thread has copied, so the next commit starts the log again
        // (not here: SQLite holds the connection's lock in this hook, and the thread's lock is always taken first).
        d->copyAfterCommit_ = true;
    } else if (d->checkpointer_) {
        d->checkpointer_->request();
    } else {
        // No second connection: copied here, as SQLite's own checkpoint would.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

std::uint64_t PrefsDatabase::backgroundCheckpoints() const { return checkpointer_ ? checkpointer_->done() : 0; }

bool PrefsDatabase::checkpointPending() const { return checkpointer_ && checkpointer_->pending(); }

bool PrefsDatabase::run(sqlite3_stmt* stmt, std::string& error) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

std::optional<PrefRows> PrefsDatabase::readAll(std::string& error) {
    PrefRows rows;
    int rc;
    while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(selectAll_, 0));
        std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 0)));
        if (std::optional<PrefValue> value = decodeRow(selectAll_)) {
            rows.emplace_back(std::move(name), std::move(*value));
        } else {
            log::warning("prefs: ignoring the stored key \"" + name + "\": its type or value is not one the store writes");
        }
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(selectAll_);
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
}

bool PrefsDatabase::write(bool clearFirst, const std::vector<PrefWrite>& rows, std::string& error) {
    if (!run(begin_, error)) return false;
    bool ok = !clearFirst || run(clear_, error);
    for (auto row = rows.begin(); ok && row != rows.end(); ++row) {
        const PrefValue& value = *row->value;
        sqlite3_bind_text(upsert_, 1, row->key.data(), static_cast<int>(row->key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, typeName(value), -1, SQLITE_STATIC);
        switch (value.index()) {
            case 0: sqlite3_bind_int(upsert_, 3, std::get<int>(value)); break;
            case 1: sqlite3_bind_double(upsert_, 3, std::get<float>(value)); break;
            case 2: {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
                break;
            }
            case 3: {
                const std::string blob = encodeFloats(std::get<std::vector<float>>(value));
                sqlite3_bind_blob(upsert_, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        ok = run(upsert_, error);
    }
    if (ok) ok = run(commit_, error);
    lastFull_ = !ok && (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL;
    if (copyAfterCommit_ && checkpointer_) {
        copyAfterCommit_ = false;
        std::lock_guard lock(checkpointer_->running());
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    if (!ok && !sqlite3_get_autocommit(db_)) {
        std::string ignored;
        run(rollback_, ignored);
    }
    return ok;
}

bool PrefsDatabase::truncateLog(std::string& error) {
    std::unique_lock<std::mutex> wait;
    if (checkpointer_) wait = std::unique_lock(checkpointer_->running());
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK) {
        logPages_ = 0;
        lastFull_ = false;
        return true;
    }
    lastFull_ = (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL;
    error = sqlite3_errmsg(db_);
    return false;
}

bool PrefsDatabase::sync(std::string& error) {
    std::unique_lock<std::mutex> wait;
    if (checkpointer_) wait = std::unique_lock(checkpointer_->running());
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

}  // namespace eng
