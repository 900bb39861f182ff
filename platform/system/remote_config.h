// The remote configuration service and the anonymous sign-in of the game's
// online services. The configuration is one small JSON object fetched over
// HTTP(S) from an address in the game's settings, off the main thread with a
// short timeout. The last good answer is kept in the cache folder, so a run
// without a connection answers from it, or from the defaults (no keys) when
// there is none. Every completion is delivered on the main thread.
//
// An answer that is not a JSON object, is larger than the limit, or holds a
// key of the wrong type ("mode" must be a 32-bit integer) is refused with one
// warning line; the cached (or default) values answer instead and the cache
// file keeps the last good answer. The cache file is replaced atomically.
//
// One run fetches from the server at most once successfully: once a fetch of
// this run has succeeded, later fetch requests answer at once with it.
#pragma once

#include "platform/core/routine.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng::remote {

// Where the configuration of a completed fetch came from.
enum class ConfigOrigin { Default, Cached, Remote };

// "defaults", "cached", "fetched".
const char* originName(ConfigOrigin o);

// The outcome of one fetch request.
struct ConfigResponse {
    ConfigOrigin origin = ConfigOrigin::Default;
    std::string problem;  // why the server's answer was not used; empty when it was (or none was asked)
};

// The app configuration the last fetch left: integer keys (the only kind the game reads).
class AppConfig {
public:
    // The value of `key`, `def` when it is absent.
    int getInt(std::string_view key, int def = 0) const;
    bool hasKey(std::string_view key) const;
    // The JSON text it was read from ("{}" for the defaults).
    const std::string& text() const { return text_; }

    // Reads a JSON object; false with `problem` set when it is not one, or a key the game reads has the wrong type.
    static std::optional<AppConfig> parse(std::string_view json, std::string& problem);

private:
    std::map<std::string, int, std::less<>> ints_;
    std::string text_ = "{}";
};

// What the server said to one HTTP request (or why there was no answer).
struct HttpAnswer {
    bool connected = false;  // an HTTP answer arrived (any status)
    long status = 0;         // HTTP status code
    std::string body;
    bool tooLarge = false;   // the body passed the size limit and the transfer was cut
    std::string error;       // transport error when not connected (or cut)
};

// Fetches one address; runs on a worker thread and must return within about `timeoutSeconds`.
using Transport = std::function<HttpAnswer(const std::string& url, double timeoutSeconds, std::size_t maxBytes)>;

// The real transport: libcurl, http and https only, no redirects to other schemes.
HttpAnswer curlFetch(const std::string& url, double timeoutSeconds, std::size_t maxBytes);

struct Settings {
    std::string url;               // the configuration's address; empty: none configured (cache or defaults)
    double timeoutSeconds = 3.0;   // the whole request, connection included
    std::size_t maxBytes = 64 * 1024;
    bool offline = false;          // no connection (the runner's `remote offline`)
    Transport transport;           // empty: curlFetch
};

// The live settings.
Settings& settings();

// Folder of the cache file (remote-config.json); XDG cache folder (~/.cache/busgame) unless set.
std::string cacheDir();
void setCacheDir(const std::string& dir);
std::string cacheFile();

// An asynchronous step of the service; a routine can wait for it.
class Operation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    // Empty when the step succeeded.
    const std::string& error() const { return error_; }
    void finish(std::string error = {});

private:
    bool done_ = false;
    std::string error_;
};

// Whether the service believes it can reach the network: an address is configured and no offline switch is set.
bool internetReachable();

// Starts the online services (done at the next frame; at once when already started this run).
std::shared_ptr<Operation> initializeServices();
bool servicesInitialized();

// Signs the player in anonymously: the anonymous player id is made once and kept in the cache folder.
// Fails when the services were not started.
std::shared_ptr<Operation> signInAnonymously();
bool isSignedIn();
const std::string& playerId();

// Listeners of completed fetches, called on the main thread with the response; returns an id.
int addFetchCompletedListener(std::function<void(const ConfigResponse&)> f);
void removeFetchCompletedListener(int id);

// Attributes sent with a fetch, as query parameters of the address (none when empty).
using Attributes = std::map<std::string, std::string>;

// Requests the configuration. Completes on the main thread: the listeners run, then the operation is done.
// When this run already fetched from the server, or cannot reach it, and has an answer, it completes at once.
std::shared_ptr<Operation> fetchConfigs(const Attributes& user = {}, const Attributes& app = {});

// The address a fetch asks: the configured one with the attributes as query parameters.
std::string requestUrl(const std::string& url, const Attributes& user, const Attributes& app);

// The configuration the last completed fetch left (defaults before any).
const AppConfig& appConfig();
// The origin of the last completed fetch; nullopt before any.
std::optional<ConfigOrigin> lastOrigin();
// Fetches in flight.
int pendingFetches();

// A new run: forgets what this run started, signed in and fetched, and puts the settings back to their defaults.
// The cache folder and its files stay. Completions of the earlier run still in flight are dropped.
void reset();
// The same, keeping the settings: the next run of the app on this device.
void newRun();

}  // namespace eng::remote
