/*
 * Fetches a small integer configuration for the game and falls back from server to cache file to
 * built-in defaults. The calls that need waiting return an Operation, which finishes when their
 * work is done. State for the current run sits in one unlocked Session, so the blocking network
 * and file work of a fetch runs on a worker with copied inputs, and its result is posted back to
 * the main thread. There the new configuration is stored before the listeners hear of it. Sign-in
 * needs the services started first, while a fetch checks neither. Posted work carries the
 * generation it began in and is dropped if newRun or reset has moved on.
 */
#include "platform/system/remote_config.h"

#include "platform/core/file_open.h"
#include "platform/core/log.h"
#include "platform/system/main_thread.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace eng::remote {
namespace {

// The keys the game reads, all integers.
constexpr const char* kIntKeys[] = {"mode"};

constexpr const char* kCacheName = "remote-config.json";
constexpr const char* kPlayerIdName = "player-id";

struct Listener {
    int id;
    std::function<void(const ConfigResponse&)> f;
};

struct Session {
    unsigned generation = 0;  // bumped by reset; completions of older runs are dropped
    bool servicesStarted = false;
    bool signedIn = false;
    std::string playerId;
    AppConfig config;
    // Empty until a fetch has completed in this run; fetchConfigs uses that to tell "nothing yet"
    // from "defaults chosen".
    std::optional<ConfigOrigin> origin;
    // Counts fetches handed to a worker whose result has not reached the main thread yet. Requests
    // answered from what the run already holds are not counted.
    int pending = 0;
    std::vector<Listener> listeners;
    int nextListener = 1;
};

Session& session() {
    static Session s;
    return s;
}

// Kept outside Session, so a chosen folder survives newRun and reset. Empty means not chosen yet.
std::string& cacheFolder() {
    static std::string dir;
    return dir;
}

// A variable that is set but empty counts as unset. With HOME=/home/x and no XDG_CACHE_HOME the
// result is /home/x/.cache/busgame; with neither it is ./.cache/busgame.
std::string defaultCacheDir() {
    const char* v = std::getenv("XDG_CACHE_HOME");
    if (v && *v) return std::string(v) + "/busgame";
    const char* home = std::getenv("HOME");
    return std::string((home && *home) ? home : ".") + "/.cache/busgame";
}

bool writeAtomically(const std::string& path, const std::string& text, std::string& problem) {
    return files::writeAtomically(path, text, files::Kind::Cache, problem);
}

// The whole file, when it is a regular file of at most `maxBytes` (and within its kind's cap).
bool readFile(const std::string& path, files::Kind kind, std::size_t maxBytes, std::string& out) {
    std::string problem;
    std::optional<std::string> text = files::readAll(path, kind, problem);
    if (!text || text->size() > maxBytes) return false;
    out = std::move(*text);
    return true;
}

// What a finished fetch hands back to the main thread.
struct FetchResult {
    ConfigResponse response;
    AppConfig config;
    std::string warning;  // one line for the log; empty when there is nothing to warn about
    std::string info;
};

// The cache, or the defaults when there is no usable cache. Worker thread.
void answerFromCache(FetchResult& r, const std::string& cachePath, std::size_t maxBytes) {
    std::string text;
    std::error_code ec;
    // A missing cache is normal on a first start, so it gives the defaults without a warning. With
    // the error code overload, a failed check also returns false and ends here instead of
    // throwing.
    if (!std::filesystem::exists(cachePath, ec)) {
        r.response.origin = ConfigOrigin::Default;
        return;
    }
    std::string problem;
    std::optional<AppConfig> cached;
    if (readFile(cachePath, files::Kind::Cache, maxBytes, text))
        cached = AppConfig::parse(text, problem);
    else problem = "unreadable or too large";
    if (!cached) {
        const std::string line = "Remote configuration: cache file " + cachePath + " ignored (" + problem + ")";
        // The server's answer may already have been refused. Both reasons are joined with "; " so
        // that the log still gets a single line.
        r.warning = r.warning.empty() ? line : r.warning + "; " + line;
        r.response.origin = ConfigOrigin::Default;
        return;
    }
    r.config = *cached;
    r.response.origin = ConfigOrigin::Cached;
}

// One whole fetch: the server, then the cache. Worker thread; touches no game state.
FetchResult runFetch(const std::string& url, bool network, double timeout, std::size_t maxBytes,
                     const Transport& transport, const std::string& cachePath) {
    FetchResult r;
    if (!network) {
        answerFromCache(r, cachePath, maxBytes);
        return r;
    }
    // A transport set in the settings replaces curl entirely.
    const HttpAnswer a = transport ? transport(url, timeout, maxBytes) : curlFetch(url, timeout, maxBytes);
    std::string problem;
    // Tested before the connection state and the status, so an oversized answer is reported as
    // such whatever the other fields say.
    if (a.tooLarge) {
        problem = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
    } else if (!a.connected) {
        // Being offline is expected, so this goes to the info line. The local problem stays empty,
        // which skips the refusal warning below; the listeners still get the reason through the
        // response.
        r.response.problem = a.error.empty() ? "no connection" : a.error;
        r.info = "Remote configuration: no answer from the server (" + r.response.problem + ")";
    } else if (a.status < 200 || a.status > 299) {
        problem = "HTTP status " + std::to_string(a.status);
    } else if (a.body.size() > maxBytes) {
        problem = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
    } else if (std::optional<AppConfig> cfg = AppConfig::parse(a.body, problem)) {
        r.config = *cfg;
        r.response.origin = ConfigOrigin::Remote;
        std::string cacheProblem;
        // Only text that parsed is written, so a refused answer cannot replace a good cache. A
        // failed write costs just a warning: the response still counts as Remote and the new
        // values are used.
        if (!writeAtomically(cachePath, cfg->text(), cacheProblem)) {
            r.warning = "Remote configuration: the answer was not cached (" + cacheProblem + ")";
        }
        return r;
    }
    if (!problem.empty()) {
        r.response.problem = problem;
        r.warning = "Remote configuration: the server's answer was refused (" + problem + "); keeping the " +
                    "cached or default values";
    }
    // Reached after every failure above. The response keeps its problem text, so a listener can
    // see Cached or Default together with the reason the server was not used.
    answerFromCache(r, cachePath, maxBytes);
    return r;
}

void deliver(const std::shared_ptr<Operation>& op, const ConfigResponse& response) {
    // A listener may add or remove listeners: call the ones present when the fetch completed.
    const std::vector<Listener> listeners = session().listeners;
    for (const Listener& l : listeners) {
        const auto& now = session().listeners;
        // A listener called earlier in this loop may have removed this one, or newRun may have
        // emptied the list, so the id is looked up again before the call.
        const bool still = std::any_of(now.begin(), now.end(), [&](const Listener& x) { return x.id == l.id; });
        if (still && l.f) l.f(response);
    }
    // Finished last, so whoever waits on the operation finds that the listeners have already run.
    op->finish();
}

std::string randomId() {
    std::random_device rd;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. One draw
    // fills the high half of the seed, the other the low half.
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    // Two 64-bit numbers at 16 hex digits each make 32 characters, plus the closing NUL.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(gen()),
                  static_cast<unsigned long long>(gen()));
    return buf;
}

// Accepts exactly the form randomId writes: 32 lowercase hex digits. A file with a trailing
// newline has 33 characters and fails, so sign-in would replace the id.
bool validPlayerId(const std::string& s) {
    if (s.size() != 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

const char* originName(ConfigOrigin o) {
    switch (o) {
        case ConfigOrigin::Default: return "defaults";
        case ConfigOrigin::Cached: return "cached";
        case ConfigOrigin::Remote: return "fetched";
    }
    return "?";
}

int AppConfig::getInt(std::string_view key, int def) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? def : it->second;
}

bool AppConfig::hasKey(std::string_view key) const { return ints_.find(key) != ints_.end(); }

// All or nothing: one bad known key refuses the whole document and sets the problem text. Unknown
// keys are ignored here but stay in the stored text.
std::optional<AppConfig> AppConfig::parse(std::string_view json, std::string& problem) {
    // The parser takes a NUL byte for the end of its input, so a document followed by NULs (a file cut short by a
    // crash and padded by the file system) would pass; JSON holds no raw NUL anywhere, so one is refused outright.
    if (json.find('\0') != std::string_view::npos) {
        problem = "bytes after the end of the JSON document";
        return std::nullopt;
    }
    // The last argument turns exceptions off; bad input comes back as a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        problem = "not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    AppConfig c;
    for (const char* key : kIntKeys) {
        auto it = doc.find(key);
        // A missing or null key is left out of the map, so getInt returns the caller's default and
        // hasKey says false.
        if (it == doc.end() || it->is_null()) continue;
        // A value such as 1.0 is parsed as a float and refused, even though it is whole.
        const bool whole = it->is_number_integer() || it->is_number_unsigned();
        if (!whole) {
            problem = std::string("\"") + key + "\" is not an integer";
            return std::nullopt;
        }
        const auto v = it->get<long long>();
        // The unsigned test is needed because large values wrap when read as signed:
        // 18446744073709551615 becomes -1 and would pass the first two comparisons. 2147483648
        // already fails the second one.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ||
            (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(
                                                                               std::numeric_limits<int>::max()))) {
            problem = std::string("\"") + key + "\" is out of range";
            return std::nullopt;
        }
        c.ints_[key] = static_cast<int>(v);
    }
    c.text_ = doc.dump();
    return c;
}

// The first call decides the outcome; later calls change neither the state nor the error.
void Operation::finish(std::string error) {
    if (done_) return;
    error_ = std::move(error);
    done_ = true;
}

Settings& settings() {
    static Settings s;
    return s;
}

std::string cacheDir() {
    if (cacheFolder().empty()) cacheFolder() = defaultCacheDir();
    return cacheFolder();
}

// An empty string makes the next cacheDir call work out the default from the environment again.
void setCacheDir(const std::string& dir) { cacheFolder() = dir; }

std::string cacheFile() { return cacheDir() + "/" + kCacheName; }

// Judged from the settings alone; no connection is tried.
bool internetReachable() { return !settings().url.empty() && !settings().offline; }

std::shared_ptr<Operation> initializeServices() {
    auto op = std::make_shared<Operation>();
    Session& s = session();
    if (s.servicesStarted) {
        op->finish();
        return op;
    }
    const unsigned gen = s.generation;
    postToMain([op, gen] {
        // The run may have changed between posting and running. The operation is still finished,
        // with an error, so that nobody waits on it forever.
        if (session().generation != gen) return op->finish("the run ended");
        session().servicesStarted = true;
        // A run killed while it wrote the cache or the player id leaves its temporary file behind.
        for (const char* name : {kCacheName, kPlayerIdName}) files::removeStaleTemporaries(cacheDir() + "/" + name);
        op->finish();
    });
    return op;
}

bool servicesInitialized() { return session().servicesStarted; }

std::shared_ptr<Operation> signInAnonymously() {
    auto op = std::make_shared<Operation>();
    Session& s = session();
    // The operation from initializeServices must have finished first, since the flag is set in its
    // posted task and not in the call itself.
    if (!s.servicesStarted) {
        log::warning("Online services: sign-in before the services were started");
        op->finish("the online services are not started");
        return op;
    }
    if (s.signedIn) {
        op->finish();
        return op;
    }
    const unsigned gen = s.generation;
    const std::string path = cacheDir() + "/" + kPlayerIdName;
    postToMain([op, gen, path] {
        Session& cur = session();
        if (cur.generation != gen) return op->finish("the run ended");
        std::string id;
        // An unreadable, oversized or malformed file leads to a new id. If that id cannot be
        // saved, sign-in still succeeds and the id lasts for this run only.
        if (!readFile(path, files::Kind::PlayerId, 64, id) || !validPlayerId(id)) {
            id = randomId();
            std::string problem;
            if (!writeAtomically(path, id, problem)) log::warning("Online services: " + problem);
        }
        cur.playerId = id;
        cur.signedIn = true;
        op->finish();
    });
    return op;
}

bool isSignedIn() { return session().signedIn; }
const std::string& playerId() { return session().playerId; }

int addFetchCompletedListener(std::function<void(const ConfigResponse&)> f) {
    Session& s = session();
    const int id = s.nextListener++;
    // An empty function is stored and gets an id too; deliver skips it.
    s.listeners.push_back({id, std::move(f)});
    return id;
}

// An unknown id changes nothing. A listener may remove itself while being called, because deliver
// walks a copy of the list.
void removeFetchCompletedListener(int id) {
    auto& l = session().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const Listener& x) { return x.id == id; }), l.end());
}

std::string requestUrl(const std::string& url, const Attributes& user, const Attributes& app) {
    auto escape = [](const std::string& in) {
        std::string out;
        // Unsigned on purpose: isalnum is undefined for negative values, and a sign-extended byte
        // would print more than two hex digits. The UTF-8 bytes C3 A9 become %C3%A9, each filling
        // the four-byte buffer with its NUL.
        for (unsigned char c : in) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    };
    std::string q;
    auto add = [&](const char* prefix, const Attributes& attrs) {
        // The prefix keeps a user and an app attribute of the same name apart: level="a b" gives
        // user.level=a%20b or app.level=a%20b.
        for (const auto& [k, v] : attrs) q += (q.empty() ? "" : "&") + std::string(prefix) + escape(k) + "=" + escape(v);
    };
    add("user.", user);
    add("app.", app);
    if (q.empty()) return url;
    // A base address that already has a query is extended with "&" instead of a second "?".
    return url + (url.find('?') == std::string::npos ? "?" : "&") + q;
}

std::shared_ptr<Operation> fetchConfigs(const Attributes& user, const Attributes& app) {
    auto op = std::make_shared<Operation>();
    Session& s = session();
    const Settings& set = settings();
    const bool network = internetReachable();
    // Nothing new can come of asking again: answer with what this run already has.
    if (s.origin && (*s.origin == ConfigOrigin::Remote || !network)) {
        deliver(op, ConfigResponse{*s.origin, {}});
        return op;
    }
    const unsigned gen = s.generation;
    // Everything the worker needs is copied here, so it reads neither the session nor the settings
    // while the main thread may change them.
    const std::string url = requestUrl(set.url, user, app);
    const double timeout = set.timeoutSeconds;
    const std::size_t maxBytes = set.maxBytes;
    const Transport transport = set.transport;
    const std::string cachePath = cacheFile();
    ++s.pending;
    runOnWorker([op, gen, url, network, timeout, maxBytes, transport, cachePath] {
        FetchResult r = runFetch(url, network, timeout, maxBytes, transport, cachePath);
        postToMain([op, gen, r = std::move(r)] {
            Session& cur = session();
            // Checked before the count is lowered: newRun has already set pending to 0, and a late
            // result would take it to -1.
            if (cur.generation != gen) return op->finish("the run ended");
            --cur.pending;
            if (!r.info.empty()) log::info(r.info);
            if (!r.warning.empty()) log::warning(r.warning);
            // Stored before deliver, so a listener that calls appConfig or lastOrigin sees the new
            // values.
            cur.config = r.config;
            cur.origin = r.response.origin;
            deliver(op, r.response);
        });
    });
    return op;
}

// Refers to the session's own object, which a completed fetch or newRun overwrites in place; copy
// what must outlast that.
const AppConfig& appConfig() { return session().config; }
std::optional<ConfigOrigin> lastOrigin() { return session().origin; }
int pendingFetches() { return session().pending; }

// Drops listeners, sign-in and configuration but keeps the settings.
void newRun() {
    Session& s = session();
    // Saved before the session is replaced, which would set it back to 0. Going from 3 to 4 makes
    // work posted under 3 fail its check; restarting at 0 would let results of an old run pass as
    // current.
    const unsigned gen = s.generation + 1;
    s = Session{};
    s.generation = gen;
}

void reset() {
    newRun();
    settings() = Settings{};
}

}  // namespace eng::remote
