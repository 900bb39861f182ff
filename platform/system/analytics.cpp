/*
 * Records each event twice, first as a JSON line appended to a file and then in a bounded list in
 * memory, so an event that could not be written is never counted. Positions handed to callers
 * count from the start or the last clear, and stay usable while old events leave the list because
 * the number dropped is added back. One mutex guards the shared service state. The dependency
 * check copies its settings under that mutex, goes through a worker and ends on the main thread.
 */
#include "platform/system/analytics.h"

#include "platform/core/file_open.h"
#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/core/paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace eng::analytics {
namespace {

// Memory keeps the newest events only, as the log keeps its newest lines; the window drops its oldest quarter at once.
constexpr std::size_t kMemoryEvents = 4096;
// The record is cut at this size, as the log is: analytics.jsonl becomes analytics.jsonl.1, the older ones move up
// to .3 and the oldest goes.
std::uintmax_t g_maxRecordBytes = 4u << 20;
// Highest suffix kept; with the live file that makes four files at most.
constexpr int kKeptRecords = 3;

struct Service {
    std::mutex mutex;
    std::vector<Event> events;
    // Turns a position since start into an index in the list: with 1024 dropped, event 1500 sits
    // at index 476.
    std::size_t dropped = 0;  // events that have left the front of `events` since start
    std::function<double()> clock;
    bool failSends = false;
    bool collection = true;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    std::string dependencyError;
    int secondaryInits = 0;
};

Service& service() {
    static Service s;
    return s;
}

std::string jsonLine(std::string_view name, double time) {
    nlohmann::json j;
    j["event"] = std::string(name);
    j["time"] = time;
    // An event name built from a broken UTF-8 string must still make a readable line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void logEvent(std::string_view name) {
    Service& s = service();
    // Held for the whole send, so lines and list entries keep the same order. The mutex is not
    // recursive: the clock function runs under it and must not call back into this service.
    std::lock_guard lock(s.mutex);
    // Tested before the collection switch, so an injected failure throws even while collection is
    // off.
    if (s.failSends) throw std::runtime_error("analytics send failed: service unreachable");
    if (!s.collection) return;

    const double time = s.clock ? s.clock() : 0.0;
    const std::string dir = paths::stateDir();
    const std::string path = recordPath();
    if (!paths::makeDirs(dir)) throw std::runtime_error("analytics send failed: cannot create " + dir);
    std::string error;
    files::File out = files::openAppend(path, files::Kind::Analytics, error);
    // The size is checked before the append, so a record may pass the limit by the line that
    // crosses it.
    if (out && out.size() >= g_maxRecordBytes) {
        // The handle is closed before the renames; kept open, it would go on writing to the file
        // now called .1.
        out = files::File();
        std::error_code ec;
        std::filesystem::remove(path + "." + std::to_string(kKeptRecords), ec);
        // Runs from the oldest down so that no file lands on one still needed: .2 becomes .3, then
        // .1 becomes .2, which leaves .1 free for the live file. Errors are ignored because the
        // older files do not exist during the first cuts.
        for (int n = kKeptRecords - 1; n >= 1; --n) {
            std::filesystem::rename(path + "." + std::to_string(n), path + "." + std::to_string(n + 1), ec);
        }
        std::filesystem::rename(path, path + ".1", ec);
        out = files::openAppend(path, files::Kind::Analytics, error);
    }
    if (!out) throw std::runtime_error("analytics send failed: " + error);
    if (!out.append(jsonLine(name, time) + '\n'))
        throw std::runtime_error("analytics send failed: cannot write " + path);

    // Dropping a quarter at once spares shifting the whole list on every event. At 4096 events the
    // oldest 1024 go, 3072 stay and the new one makes 3073, while eventCount() reads 4097.
    if (s.events.size() >= kMemoryEvents) {
        const std::size_t drop = kMemoryEvents / 4;
        s.events.erase(s.events.begin(), s.events.begin() + static_cast<std::ptrdiff_t>(drop));
        s.dropped += drop;
    }
    s.events.push_back({std::string(name), time});
}

std::vector<Event> events() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    return s.events;
}

std::vector<Event> eventsSince(std::size_t index) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    // An index older than memory reaches starts at the oldest event kept: with 1024 dropped, index
    // 1000 gives 0. An index at or past the end gives an empty list.
    const std::size_t from = index < s.dropped ? 0 : index - s.dropped;
    if (from >= s.events.size()) return {};
    return {s.events.begin() + static_cast<std::ptrdiff_t>(from), s.events.end()};
}

std::size_t eventCount() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    return s.dropped + s.events.size();
}

void clear() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    // Counting starts again at 0, so a cursor taken before this call no longer fits.
    s.dropped = 0;
    s.events.clear();
}

void setRecordSizeLimitForTests(std::uintmax_t bytes) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    g_maxRecordBytes = bytes;
}

void setClock(std::function<double()> clock) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

void setFailSends(bool fail) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.failSends = fail;
}

void setCollectionEnabled(bool on) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.collection = on;
}

bool collectionEnabled() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    return s.collection;
}

void setDependencyStatus(DependencyStatus status) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.dependencyStatus = status;
}

void setDependencyCheckError(std::string message) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.dependencyError = std::move(message);
}

void checkAndFixDependencies(std::function<void(DependencyResult)> continuation) {
    DependencyStatus status;
    std::string error;
    {
        // The settings in force when the game asked decide the answer, not those at the time
        // the worker gets to it.
        Service& s = service();
        std::lock_guard lock(s.mutex);
        status = s.dependencyStatus;
        error = s.dependencyError;
    }
    // Mutable, because the continuation is moved on into the main-thread task rather than copied.
    runOnWorker([status, error = std::move(error), continuation = std::move(continuation)]() mutable {
        DependencyResult result;
        try {
            if (!error.empty()) throw std::runtime_error(error);
            result.status = status;
        } catch (...) {
            // An exception must not escape on the worker, so it travels in the result and the
            // continuation can rethrow or inspect it on the main thread.
            result.error = std::current_exception();
        }
        postToMain([result, continuation = std::move(continuation)] {
            if (continuation) continuation(result);
        });
    });
}

std::string recordPath() { return paths::stateDir() + "/analytics.jsonl"; }

// Leaves the record file and the count of secondary starts alone; the latter has its own reset.
void reset() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.dropped = 0;
    s.events.clear();
    s.clock = nullptr;
    s.failSends = false;
    s.collection = true;
    s.dependencyStatus = DependencyStatus::Available;
    s.dependencyError.clear();
}

namespace secondary {

void initialise() {
    int count;
    {
        Service& s = service();
        std::lock_guard lock(s.mutex);
        // The number is copied under the lock so that the log line is written after release and
        // still names this start.
        count = ++s.secondaryInits;
    }
    log::info("Secondary analytics initialised (start " + std::to_string(count) + ")");
}

int initialisedCount() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    return s.secondaryInits;
}

void reset() {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    s.secondaryInits = 0;
}

}  // namespace secondary
}  // namespace eng::analytics
