// The remote configuration client against a real HTTP server on the loopback
// interface, started by each test: fetched, cached on a later run with the
// server down, defaults with neither, a slow server, and refused answers.
#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/system/remote_config.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace remote = eng::remote;

// A one-thread HTTP/1.0 server on 127.0.0.1: every request gets the same answer, optionally held back until
// release() is called.
class LocalHttpServer {
public:
    LocalHttpServer(int status, std::string body) : status_(status), body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one it was,
        // and url() is built from that.
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback interface";
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, once the socket is listening. A client that connects before the thread
        // reaches accept waits in the backlog instead of being refused.
        thread_ = std::thread([this] { serve(); });
    }

    ~LocalHttpServer() { stop(); }

    // Requests wait for release() before they are answered.
    void hold() {
        std::lock_guard lock(m_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(m_);
            held_ = false;
        }
        cv_.notify_all();
    }

    // The server goes down: later connections are refused.
    void stop() {
        // stop() may run twice, as in deadUrl(), where the destructor follows an explicit call.
        // The -1 set at the end turns the second call into a no-op.
        if (fd_ < 0) return;
        // A serving thread that is holding a request sleeps on cv_, where the shutdown below
        // cannot wake it. Without this release the join would wait forever.
        release();
        stopping_ = true;
        // The shutdown wakes the accept; the socket is closed only once the serving thread is done with it.
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        fd_ = -1;
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.json"; }
    int requests() const { return requests_; }
    std::string lastRequestLine() {
        std::lock_guard lock(m_);
        return lastLine_;
    }

private:
    void serve() {
        while (!stopping_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            // The headers may arrive in several pieces, so the blank line that ends them is
            // searched for in everything received so far. A client that closes early ends the loop
            // too, and its partial request is still counted and answered.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // Counted before the wait, so a test sees a held request in requests() although no
            // answer has been sent.
            ++requests_;
            {
                std::unique_lock lock(m_);
                lastLine_ = request.substr(0, request.find("\r\n"));
                // The wait gives up m_ while it sleeps, which lets release() and lastRequestLine()
                // take the lock. When nothing is held the predicate is already true and the answer
                // goes out at once.
                cv_.wait(lock, [this] { return !held_; });
            }
            std::ostringstream out;
            out << "HTTP/1.0 " << status_ << " X\r\nContent-Type: application/json\r\nContent-Length: "
                << body_.size() << "\r\nConnection: close\r\n\r\n"
                << body_;
            const std::string text = out.str();
            size_t sent = 0;
            while (sent < text.size()) {
                // send may take only part of the text, hence the loop and the offset. A client
                // that has timed out may be gone by now; MSG_NOSIGNAL turns that into an error
                // return instead of a SIGPIPE that would end the test process.
                const ssize_t n = ::send(c, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(c);
        }
    }

    int status_;
    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // stopping_ and requests_ are shared between the test and the serving thread without the
    // mutex, so they are atomic. held_ and lastLine_ are guarded by m_, while status_ and body_
    // are set before the thread starts and only read afterwards.
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    std::string lastLine_;
};

// A port on which nothing listens: a server that was started and stopped.
std::string deadUrl() {
    LocalHttpServer s(200, "{}");
    const std::string url = s.url();
    s.stop();
    return url;
}

class RemoteConfig : public ::testing::Test {
protected:
    void SetUp() override {
        remote::reset();
        remote::setCacheDir(cache_.path());
        eng::log::clearMemory();
    }
    void TearDown() override {
        // Workers come first because what they finish is delivered through the main-thread queue.
        // Draining it before the reset keeps a late completion from reaching the next test.
        eng::waitForWorkers();
        eng::drainMainThreadQueue();
        remote::reset();
    }

    // A new run of the game on the same cache folder.
    void newRun(const std::string& url) {
        remote::reset();
        remote::settings().url = url;
        // Written on every new run, so a test that wants another timeout has to set it after
        // calling newRun().
        remote::settings().timeoutSeconds = 2.0;
    }

    // Fetches and waits, as frames would, until the completion has been delivered.
    remote::ConfigResponse fetch() {
        std::optional<remote::ConfigResponse> got;
        // Added before the fetch starts, because a request that can be answered at once calls its
        // listeners inside fetchConfigs(). The lambda refers to the local got, so it has to be
        // removed before this method returns.
        const int id = remote::addFetchCompletedListener([&](const remote::ConfigResponse& r) { got = r; });
        auto op = remote::fetchConfigs();
        // Bounded, so a completion that never comes fails the checks below instead of hanging the
        // test. The caller then gets a default response.
        for (int i = 0; i < 1000 && !op->isDone(); ++i) {
            eng::waitForWorkers();
            eng::drainMainThreadQueue();
        }
        remote::removeFetchCompletedListener(id);
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(got.has_value()) << "no fetch-completed call";
        return got.value_or(remote::ConfigResponse{});
    }

    void writeCache(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before a fetch can read it.
        std::ofstream(remote::cacheFile()) << text;
    }

    std::string readCache() {
        std::ifstream in(remote::cacheFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    int warnings() const { return eng::log::count(eng::LogLevel::Warning); }

    test::TempDir cache_{"remote-cache"};
};

TEST_F(RemoteConfig, FetchedThenCachedOnTheNextRunThenDefaultsWithNeither) {
    {
        LocalHttpServer server(200, R"({"mode": 1, "colour": "blue"})");
        newRun(server.url());
        const auto r = fetch();
        EXPECT_EQ(r.origin, remote::ConfigOrigin::Remote);
        EXPECT_EQ(remote::appConfig().getInt("mode"), 1);
        EXPECT_EQ(server.requests(), 1);
        // The cache holds the values written out again, not the bytes received: the server sent a
        // space after the colon and the file has none.
        EXPECT_NE(readCache().find("\"mode\":1"), std::string::npos) << readCache();
    }
    // The server is gone: the next run answers from the cache.
    newRun(deadUrl());
    auto r = fetch();
    EXPECT_EQ(r.origin, remote::ConfigOrigin::Cached);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_EQ(remote::appConfig().getInt("mode"), 1);

    // No cache and no server: the defaults, where "mode" is absent.
    std::filesystem::remove(remote::cacheFile());
    newRun(deadUrl());
    r = fetch();
    EXPECT_EQ(r.origin, remote::ConfigOrigin::Default);
    EXPECT_FALSE(remote::appConfig().hasKey("mode"));
    EXPECT_EQ(remote::appConfig().getInt("mode", 0), 0);
    EXPECT_EQ(warnings(), 0) << "a missing server is not a bad answer";
}

TEST_F(RemoteConfig, NoAddressOrOfflineAnswersFromTheCacheWithoutAsking) {
    LocalHttpServer server(200, R"({"mode": 2})");
    writeCache(R"({"mode": 3})");
    newRun("");
    EXPECT_FALSE(remote::internetReachable());
    EXPECT_EQ(fetch().origin, remote::ConfigOrigin::Cached);
    EXPECT_EQ(remote::appConfig().getInt("mode"), 3);

    newRun(server.url());
    // The server is up and its address is set, so the zero requests checked below can only come
    // from this flag.
    remote::settings().offline = true;
    EXPECT_FALSE(remote::internetReachable());
    EXPECT_EQ(fetch().origin, remote::ConfigOrigin::Cached);
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(RemoteConfig, AttributesTravelAsQueryParameters) {
    LocalHttpServer server(200, R"({"mode": 0})");
    newRun(server.url());
    auto op = remote::fetchConfigs({{"level", "3 & up"}}, {{"build", "x/y"}});
    while (!op->isDone()) {
        eng::waitForWorkers();
        eng::drainMainThreadQueue();
    }
    // The first map is sent with the prefix "user." and the second with "app.". Reserved
    // characters are percent-encoded: in "3 & up" each space becomes %20 and the ampersand %26,
    // which would otherwise start a new parameter.
    EXPECT_EQ(server.lastRequestLine(), "GET /config.json?user.level=3%20%26%20up&app.build=x%2Fy HTTP/1.1");
}

TEST_F(RemoteConfig, ALaterRequestOfARunThatFetchedAnswersAtOnce) {
    LocalHttpServer server(200, R"({"mode": 2})");
    newRun(server.url());
    fetch();
    bool called = false;
    const int id = remote::addFetchCompletedListener([&](const remote::ConfigResponse& r) {
        called = true;
        EXPECT_EQ(r.origin, remote::ConfigOrigin::Remote);
    });
    auto op = remote::fetchConfigs();
    // No worker is waited for and no queue drained in between: the operation is done and the
    // listener called by the time fetchConfigs() returns. The single request counted below is the
    // one from the first fetch.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(called);
    EXPECT_EQ(server.requests(), 1);
    remote::removeFetchCompletedListener(id);
}

TEST_F(RemoteConfig, ASlowServerHoldsNoFrameAndTimesOutToTheCache) {
    // The cache says 2 and the server 1, so the value read at the end tells which of them
    // answered.
    writeCache(R"({"mode": 2})");
    LocalHttpServer server(200, R"({"mode": 1})");
    server.hold();
    newRun(server.url());
    remote::settings().timeoutSeconds = 0.3;
    auto op = remote::fetchConfigs();
    // The request is on its way and the game's frames go on: nothing here waits for the server.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(remote::pendingFetches(), 1);
    int frames = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Unlike fetch(), this loop only drains the queue and does not wait for workers, as a running
    // game would. The 20 second limit is far above the 0.3 second timeout and only stops a hang.
    while (!op->isDone() && std::chrono::steady_clock::now() < giveUp) {
        eng::drainMainThreadQueue();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_GT(frames, 1);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(remote::lastOrigin(), remote::ConfigOrigin::Cached);
    EXPECT_EQ(remote::appConfig().getInt("mode"), 2);
    server.release();
}

struct BadAnswer {
    const char* name;
    int status;
    std::string body;
};

TEST_F(RemoteConfig, ARefusedAnswerKeepsTheCachedOrDefaultValuesWithOneWarning) {
    // Where a body carries a usable-looking mode it is 1, while the checks expect 2 or 0, so a
    // value that slipped through would show. 4294967297 is 2^32 + 1 and would become 1 if cut to
    // 32 bits. The last two bodies hold a valid mode and have to be refused for their size and
    // their status alone.
    const BadAnswer cases[] = {
        {"not JSON", 200, "<html>busy</html>"},
        {"an array", 200, "[1, 2]"},
        {"mode as text", 200, R"({"mode": "1"})"},
        {"mode with a fraction", 200, R"({"mode": 1.5})"},
        {"mode past 32 bits", 200, R"({"mode": 4294967297})"},
        {"mode as an object", 200, R"({"mode": {"v": 1}})"},
        {"too large", 200, "{\"mode\": 1, \"pad\": \"" + std::string(5000, 'x') + "\"}"},
        {"a server error", 500, R"({"mode": 1})"},
    };
    for (const BadAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool cached : {true, false}) {
            SCOPED_TRACE(cached ? "with a cache" : "without a cache");
            if (cached) writeCache(R"({"mode":2})");
            else std::filesystem::remove(remote::cacheFile());
            LocalHttpServer server(c.status, c.body);
            newRun(server.url());
            remote::settings().maxBytes = 1024;
            // Cleared for each case, so the count of exactly one warning below belongs to this
            // answer only.
            eng::log::clearMemory();
            const auto r = fetch();
            EXPECT_EQ(r.origin, cached ? remote::ConfigOrigin::Cached : remote::ConfigOrigin::Default);
            EXPECT_EQ(remote::appConfig().getInt("mode", 0), cached ? 2 : 0);
            EXPECT_EQ(warnings(), 1);
            EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "refused"), 1);
            if (cached) EXPECT_EQ(readCache(), R"({"mode":2})") << "the last good answer stays";
            else EXPECT_FALSE(std::filesystem::exists(remote::cacheFile()));
        }
    }
}

TEST_F(RemoteConfig, TheCacheIsReplacedWholeAndABrokenCacheCountsAsNone) {
    writeCache("{\"mode\": 3, trunc");
    newRun(deadUrl());
    EXPECT_EQ(fetch().origin, remote::ConfigOrigin::Default);
    // A server that is down logs no warning, as the first test checks, so this one comes from the
    // broken cache.
    EXPECT_EQ(warnings(), 1);

    LocalHttpServer server(200, R"({"mode": 1})");
    newRun(server.url());
    EXPECT_EQ(fetch().origin, remote::ConfigOrigin::Remote);
    EXPECT_EQ(readCache(), R"({"mode":1})");
    for (const auto& e : std::filesystem::directory_iterator(cache_.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(RemoteConfig, AnonymousSignInKeepsOnePlayerIdAcrossRuns) {
    newRun("http://127.0.0.1:9/none");
    EXPECT_FALSE(remote::signInAnonymously()->error().empty()) << "no sign-in before the services start";
    auto started = remote::initializeServices();
    EXPECT_FALSE(started->isDone()) << "the services start asynchronously";
    // The start completes on the main-thread queue, so it is not done until the queue is drained;
    // signing in works the same way.
    eng::drainMainThreadQueue();
    ASSERT_TRUE(started->isDone());
    auto signIn = remote::signInAnonymously();
    eng::drainMainThreadQueue();
    ASSERT_TRUE(signIn->isDone());
    ASSERT_TRUE(remote::isSignedIn());
    const std::string id = remote::playerId();
    EXPECT_EQ(id.size(), 32u);

    // The new run forgets the sign-in but keeps the cache folder, so the same id afterwards must
    // have been read back from there.
    newRun("http://127.0.0.1:9/none");
    EXPECT_FALSE(remote::isSignedIn());
    remote::initializeServices();
    eng::drainMainThreadQueue();
    remote::signInAnonymously();
    eng::drainMainThreadQueue();
    EXPECT_EQ(remote::playerId(), id);
}

// A FIFO or a device where the cache or the player id should be, or a cache that is not only JSON, counts as no
// file: nothing hangs and nothing is read whole. A temporary file a killed run left behind is removed at start.
TEST_F(RemoteConfig, HostileCacheAndPlayerIdFilesAreRefusedAndStaleTemporariesRemoved) {
    const std::string cache = remote::cacheFile();
    const std::string id = cache_.path() + "/player-id";
    for (const char* what : {"fifo", "device"}) {
        SCOPED_TRACE(what);
        // Whatever the previous round left has to go first, since mkfifo and create_symlink both
        // fail on an existing path. Removing a symlink removes the link, not the device it points
        // to.
        std::filesystem::remove(cache);
        std::filesystem::remove(id);
        if (std::string_view(what) == "fifo") {
            // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero
            // never reaches an end, so a plain read of either would not return.
            ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
            ASSERT_EQ(mkfifo(id.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", cache);
            std::filesystem::create_symlink("/dev/zero", id);
        }
        newRun(deadUrl());
        EXPECT_EQ(fetch().origin, remote::ConfigOrigin::Default);
        remote::initializeServices();
        eng::drainMainThreadQueue();
        remote::signInAnonymously();
        eng::drainMainThreadQueue();
        EXPECT_EQ(remote::playerId().size(), 32u) << "a new id replaces what was there";
    }
    // JSON followed by NUL bytes (a file cut short by a crash and padded) is no cache.
    std::filesystem::remove(cache);
    // The length is passed because a string built from the literal alone would stop at the first
    // NUL: 11 characters of JSON and 3 NUL bytes make 14.
    std::ofstream(cache, std::ios::binary) << std::string("{\"mode\": 3}\0\0\0", 14);
    newRun(deadUrl());
    EXPECT_EQ(fetch().origin, remote::ConfigOrigin::Default);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "bytes after the end of the JSON document"), 1);

    const std::string stale = cache + ".tmp-999999999";
    std::ofstream(stale) << "{";
    newRun(deadUrl());
    // No fetch is made here: starting the services and draining the queue is enough to remove the
    // leftover file.
    remote::initializeServices();
    eng::drainMainThreadQueue();
    EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
