#include "platform/core/prefs.h"

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/notice.h"
#include "platform/core/paths.h"
#include "platform/system/internal/prefs_sqlite.h"

#include <algorithm>
#include <chrono>
#include <bit>
#include <charconv>
#include <cstdint>

namespace eng {

namespace {

constexpr const char* kDiskFullNotice =
    "The disk is full: your progress cannot be saved until some space is freed. It is kept and saved as soon as "
    "there is room.";

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace
namespace {

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Floats compare by their bits: rewriting the same NaN is no change, and 0.0 does replace -0.0.
bool sameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a)) return sameBits(*f, std::get<float>(b));
    if (const auto* v = std::get_if<std::vector<float>>(&a)) {
        const auto& w = std::get<std::vector<float>>(b);
        return std::equal(v->begin(), v->end(), w.begin(), w.end(), sameBits);
    }
    return a == b;
}

std::string floatText(float f) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, f).ptr;
    return std::string(text, end);
}

std::string valueText(const PrefValue& value) {
    switch (value.index()) {
        case 0: return std::to_string(std::get<int>(value));
        case 1: return floatText(std::get<float>(value));
        case 2: {
            std::string text = "\"";
            for (char c : std::get<std::string>(value)) {
                if (c == '"' || c == '\\') text += '\\';
                text += c;
            }
            return text + '"';
        }
        default: {
            std::string text = "(";
            for (float f : std::get<std::vector<float>>(value)) {
                if (text.size() > 1) text += ' ';
                text += floatText(f);
            }
            return text + ')';
        }
    }
}

}  // namespace

PreferenceStore::PreferenceStore() {
    // The process-wide store logs when it closes at exit, so the log must outlive it. Statics are destroyed in
    // the reverse order of their construction: making sure the log exists first keeps it alive long enough.
    (void)log::lines();
}

PreferenceStore::~PreferenceStore() { close(); }

void PreferenceStore::open(const std::string& folder, Durability durability) {
    close();
    durability_ = durability;
    values_.clear();
    queued_.clear();
    clearQueued_ = false;
    loaded_ = false;
    failing_ = false;
    unsynced_ = false;
    saves_ = 0;
    failedAttempts_ = 0;
    retryAt_ = 0.0;
    retryDelay_ = 0.0;
    truncateLog_ = false;
    toldPlayer_ = false;
    folder_ = folder.empty() ? "." : folder;
    path_ = folder_ + "/prefs.sqlite3";
    open_ = true;
    if (connect()) {
        log::info("prefs: opened " + path_ + " (" + std::to_string(values_.size()) +
                  (values_.size() == 1 ? " key)" : " keys)"));
    }
}

void PreferenceStore::close() {
    if (!open_) return;
    flush();
    if (hasUnsavedWrites()) {
        log::error("prefs: closing " + path_ + " with changes that could not be saved (" +
                   std::to_string(queued_.size()) + " keys" + (clearQueued_ ? " and a delete of all keys" : "") + ")");
    }
    db_.reset();
    open_ = false;
}

bool PreferenceStore::isOpen() const { return open_; }

template <class T>
const T* PreferenceStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second.value);
}

int PreferenceStore::getInt(std::string_view key, int def) const {
    const int* v = find<int>(key);
    return v ? *v : def;
}

float PreferenceStore::getFloat(std::string_view key, float def) const {
    const float* v = find<float>(key);
    return v ? *v : def;
}

std::string PreferenceStore::getString(std::string_view key, const std::string& def) const {
    const std::string* v = find<std::string>(key);
    return v ? *v : def;
}

std::vector<float> PreferenceStore::getFloats(std::string_view key) const {
    const std::vector<float>* v = find<std::vector<float>>(key);
    return v ? *v : std::vector<float>{};
}

void PreferenceStore::setInt(std::string_view key, int v) { put(key, v); }

int PreferenceStore::addInt(std::string_view key, long long delta) {
    const int v = saturatingAdd(getInt(key), delta);
    if (!loaded_ && delta != 0) {
        // The file's count is not known yet: what is added now is added to it once it is read.
        auto it = values_.find(key);
        if (it == values_.end()) it = values_.emplace(std::string(key), Slot{0}).first;
        Slot& slot = it->second;
        if (!slot.replaced) {
            slot.added = std::clamp(slot.added + delta, -(1ll << 40), 1ll << 40);
            slot.value = v;
            queue(it);
            return v;
        }
    }
    put(key, v);
    return v;
}
void PreferenceStore::setFloat(std::string_view key, float v) { put(key, v); }
void PreferenceStore::setString(std::string_view key, std::string_view v) { put(key, std::string(v)); }
void PreferenceStore::setFloats(std::string_view key, const std::vector<float>& v) { put(key, v); }

void PreferenceStore::put(std::string_view key, PrefValue v) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Slot{std::move(v)}).first;
    } else if (sameValue(it->second.value, v) && (loaded_ || it->second.replaced)) {
        return;
    } else {
        it->second.value = std::move(v);
    }
    // Set outright before the file was read: this value replaces the file's.
    if (!loaded_) it->second.replaced = true;
    queue(it);
}

void PreferenceStore::queue(Map::iterator it) {
    if (it->second.queued) return;
    it->second.queued = true;
    queued_.push_back(it);
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::deleteAll() {
    values_.clear();
    queued_.clear();
    clearQueued_ = true;
}

void PreferenceStore::flush() {
    if (hasUnsavedWrites() && !save(true)) return;
    if (!db_ || !unsynced_) return;
    std::string error;
    if (db_->sync(error)) {
        unsynced_ = false;
    } else {
        log::warning("prefs: cannot sync " + path_ + " to the disk (" + error + ")");
    }
}

void PreferenceStore::endFrame() {
    if (hasUnsavedWrites()) save();
}

bool PreferenceStore::hasUnsavedWrites() const { return clearQueued_ || !queued_.empty(); }

bool PreferenceStore::isFailing() const { return failing_; }

bool PreferenceStore::fileRead() const { return loaded_; }

std::uint64_t PreferenceStore::saveCount() const { return saves_; }

std::uint64_t PreferenceStore::failedAttempts() const { return failedAttempts_; }

void PreferenceStore::compactLog() {
    if (!db_ || failing_ || db_->logPages() < PrefsDatabase::kCheckpointPages) return;
    std::string error;
    if (db_->truncateLog(error)) {
        unsynced_ = false;
    } else {
        log::warning("prefs: cannot copy the write-ahead log of " + path_ + " into the file (" + error + ")");
    }
}

std::uint64_t PreferenceStore::backgroundCheckpoints() const { return db_ ? db_->backgroundCheckpoints() : 0; }

bool PreferenceStore::checkpointPending() const { return db_ && db_->checkpointPending(); }

std::vector<PrefEntry> PreferenceStore::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, slot] : values_) {
        out.push_back({key, static_cast<PrefType>(slot.value.index()), valueText(slot.value)});
    }
    return out;
}

std::string PreferenceStore::filePath() const { return path_; }

bool PreferenceStore::connect() {
    if (!open_) return false;
    std::string error = "cannot create the folder";
    if (paths::makeDirs(folder_)) db_ = PrefsDatabase::connect(path_, durability_ == Durability::Disk, error);
    if (db_ && db_->fresh()) {
        // A new file holds nothing of what memory holds but the keys of a store it replaced, if any.
        PrefRows carried = db_->takeCarried();
        if (!loaded_) merge(std::move(carried));
        loaded_ = true;
        queueAll();
    } else if (db_ && !loaded_) {
        if (std::optional<PrefRows> rows = db_->readAll(error)) {
            merge(std::move(*rows));
        } else {
            db_.reset();
        }
    }
    if (db_) return true;
    if (!loaded_) {
        if (std::optional<PrefRows> rows = PrefsDatabase::readOnly(path_)) merge(std::move(*rows));
    }
    failed(error);
    return false;
}

void PreferenceStore::merge(PrefRows rows) {
    loaded_ = true;
    // A deleteAll made before the file could be read drops what the file holds; the keys written since stay.
    if (!clearQueued_) {
        for (auto& [key, value] : rows) {
            auto [it, added] = values_.try_emplace(std::move(key), Slot{std::move(value)});
            if (added) continue;
            Slot& slot = it->second;
            // Keys set before the file could be read are newer than the file's; counts the run changed get the
            // change applied to the saved count (777 saved and a reward of 500 make 1277, not 500).
            if (!slot.replaced && slot.added != 0) {
                if (const int* saved = std::get_if<int>(&value)) {
                    slot.value = saturatingAdd(*saved, slot.added);
                    queue(it);
                }
            } else if (!slot.replaced) {
                slot.value = std::move(value);
            }
        }
    }
    for (auto& [key, slot] : values_) {
        slot.added = 0;
        slot.replaced = false;
    }
}

void PreferenceStore::queueAll() {
    for (auto it = values_.begin(); it != values_.end(); ++it) queue(it);
}

bool PreferenceStore::save(bool now) {
    if (!now && failing_ && steadySeconds() < retryAt_) return false;
    if (!db_ && !connect()) return false;
    if (truncateLog_) {
        std::string error;
        if (!db_->truncateLog(error)) {
            failed(error, db_->lastFailureWasFull());
            return false;
        }
        truncateLog_ = false;
        log::info("prefs: cut the write-ahead log of " + path_ + " after a failed save");
    }
    std::vector<PrefWrite> rows;
    rows.reserve(queued_.size());
    for (const auto& it : queued_) rows.push_back({it->first, &it->second.value});
    std::string error;
    if (!db_->write(clearQueued_, rows, error)) {
        // The next try reconnects, which inspects the file again: that also catches a file damaged under us.
        const bool full = db_->lastFailureWasFull();
        // Whatever made it fail, the log may have grown into the space it had: it is cut before the next write.
        truncateLog_ = true;
        db_.reset();
        failed(error, full);
        return false;
    }
    for (const auto& it : queued_) it->second.queued = false;
    queued_.clear();
    clearQueued_ = false;
    unsynced_ = true;
    ++saves_;
    retryDelay_ = 0.0;
    if (failing_) {
        failing_ = false;
        log::info("prefs: saving to " + path_ + " works again");
        if (toldPlayer_ && notice::current() == kDiskFullNotice) notice::clear();
    }
    return true;
}

void PreferenceStore::failed(const std::string& reason, bool diskFull) {
    ++failedAttempts_;
    // The first retry is the next frame; then the waits double up to half a second, so that once the cause goes
    // (space is freed) every value is on the disk within a second.
    retryAt_ = steadySeconds() + retryDelay_;
    retryDelay_ = retryDelay_ == 0.0 ? 0.1 : std::min(retryDelay_ * 2.0, 0.5);
    if (diskFull && !toldPlayer_) {
        toldPlayer_ = true;
        notice::show(kDiskFullNotice);
    }
    if (failing_) return;
    failing_ = true;
    log::error("prefs: cannot save to " + path_ + " (" + reason +
               "); the values stay in memory and saving is tried again, less often while it keeps failing");
}

PreferenceStore& prefs() {
    static PreferenceStore store;
    return store;
}

}  // namespace eng
