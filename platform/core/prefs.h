// The preference store: the game's persistent key-value store of 32-bit ints, 32-bit floats, strings and float
// arrays (colours), kept in memory and saved to an SQLite file. Call it from the game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// The type a key holds; a key holds one type at a time.
enum class PrefType { Int, Float, String, Floats };

// A stored value; the alternatives are in PrefType order.
using PrefValue = std::variant<int, float, std::string, std::vector<float>>;

// One key as `dump` shows it. `text` is the value: an int in decimal, a float in its shortest exact form, a string
// in double quotes (with \" and \\ escaped), a float array as its floats in parentheses, "(1 0.5 0 1)".
struct PrefEntry {
    std::string key;
    PrefType type;
    std::string text;
};

class PrefsDatabase;

// How hard the store works to keep its file. Disk: every frame's writes survive the process being killed, and a
// flush makes them survive a power loss. Scratch: for a folder that is deleted when the run ends (a headless run's
// temporary folder): the writes still survive the process being killed, but nothing is synced to the disk.
enum class Durability { Disk, Scratch };

// The store. Reads and writes work on memory and are visible at once; writes are queued and saved to the file
// once per frame (endFrame), in one transaction, so a write is durable against a crash of the process by the end
// of the frame in which it was made. A file that cannot be written keeps the values in memory and is retried.
class PreferenceStore {
public:
    PreferenceStore();
    ~PreferenceStore();  // closes
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (creating) prefs.sqlite3 in `folder`, creating the folder, and reads its keys; any previous store is
    // closed first and its values dropped. Never fails hard: a file that is not a usable store is moved aside to
    // prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS and replaced by a fresh one; a file or folder that cannot be written
    // is logged and retried at each endFrame while the values live in memory.
    void open(const std::string& folder, Durability durability = Durability::Disk);

    // Saves every queued write, then releases the file. The values stay readable; later writes stay in memory.
    void close();

    // True between open and close, also while the file cannot be written.
    bool isOpen() const;

    // The value of `key`; `def` when the key is missing or holds another type.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.f) const;
    std::string getString(std::string_view key, const std::string& def = {}) const;

    // The float array of `key`; empty when the key is missing or holds another type.
    std::vector<float> getFloats(std::string_view key) const;

    // Sets `key`, replacing whatever type it held. Keys are case-sensitive.
    void setInt(std::string_view key, int v);
    // Adds `delta` to the int of `key` (0 when missing), held at the int limits rather than wrapping round.
    // Returns the new value.
    int addInt(std::string_view key, long long delta);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);
    void setFloats(std::string_view key, const std::vector<float>& v);

    bool hasKey(std::string_view key) const;

    // Deletes every key (saved with the frame's other writes).
    void deleteAll();

    // Saves every queued write now and syncs the file to the disk, so that the writes survive a power loss too.
    void flush();

    // Called once at the end of every frame by the engine: saves the frame's writes in one transaction (none when
    // nothing changed). While the file cannot be written it retries, logging only when failing starts and ends.
    void endFrame();

    // True while some write is not yet saved to the file (queued for the frame, or the file cannot be written).
    bool hasUnsavedWrites() const;

    // True from a failed attempt to save until the next successful one.
    bool isFailing() const;

    // False while the file that was there at open has not been read yet (it was locked by another program, or its
    // folder could not be read): the run's values live in memory and nothing is written over the file until it is
    // read. Once read, the run's changes are applied on top of it: a count changed with addInt keeps what was
    // added, a value set outright replaces the file's.
    bool fileRead() const;

    // Transactions written to the file since open.
    std::uint64_t saveCount() const;
    // Attempts to save that failed since open. While saving keeps failing the attempts are spaced out (from
    // every frame to every half second of real time), so a broken file does not cost every frame and the writes
    // are saved within a second of space coming back; flush always tries at once.
    std::uint64_t failedAttempts() const;

    // For a moment when a long frame does not show (a scene load): copies a long write-ahead log into the file and
    // cuts it, waiting for that. During play the store's own thread copies the log, but it only catches up in a
    // pause between commits; while every frame writes, this is what keeps the log from growing. Does nothing while
    // the log is short.
    void compactLog();

    // Checkpoints (copies of the write-ahead log into the file, made by the store's own thread) finished since the
    // file was last connected.
    std::uint64_t backgroundCheckpoints() const;

    // True while the store's thread has a checkpoint asked for or running.
    bool checkpointPending() const;

    // Every key, sorted by key.
    std::vector<PrefEntry> entries() const;

    // The store file, folder/prefs.sqlite3; empty before open.
    std::string filePath() const;

private:
    struct Slot {
        PrefValue value;
        bool queued = false;  // written since the last save
        // Before the file could be read: the sum of what addInt added (applied to the file's count once it is
        // read), or that the value was set outright (and so replaces the file's).
        long long added = 0;
        bool replaced = false;
    };
    using Map = std::map<std::string, Slot, std::less<>>;

    template <class T>
    const T* find(std::string_view key) const;
    void put(std::string_view key, PrefValue v);
    void queue(Map::iterator it);
    bool connect();
    void merge(std::vector<std::pair<std::string, PrefValue>> rows);
    void queueAll();
    bool save(bool now = false);
    void failed(const std::string& reason, bool diskFull = false);

    Map values_;
    std::vector<Map::iterator> queued_;  // the keys to save, each once
    bool clearQueued_ = false;           // deleteAll is to be saved before the queued keys
    bool open_ = false;
    bool loaded_ = false;   // the file's keys have been read into values_
    bool failing_ = false;
    bool unsynced_ = false;  // saved since the last sync to the disk
    std::uint64_t saves_ = 0;
    std::uint64_t failedAttempts_ = 0;
    double retryAt_ = 0.0;       // real seconds (steady clock) before which endFrame does not try again
    double retryDelay_ = 0.0;    // the wait after the next failure
    bool truncateLog_ = false;   // a write failed: cut the log before writing again
    bool toldPlayer_ = false;    // the player was shown that progress cannot be saved
    Durability durability_ = Durability::Disk;
    std::string folder_;
    std::string path_;
    std::unique_ptr<PrefsDatabase> db_;
};

// The game's one store, opened by the engine at start in the data folder.
PreferenceStore& prefs();

}  // namespace eng
