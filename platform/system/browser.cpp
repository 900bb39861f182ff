/*
 * Checks an address, then either records it (headless) or starts an opener program for it and
 * leaves a detached thread waiting for that program to exit. That thread touches shared state only
 * under the mutex and passes its warnings to the main thread. The fallback has no lock and is
 * therefore used from the main thread alone. A count of running openers links the waiting threads
 * to waitForOpeners().
 */
#include "platform/system/browser.h"

#include "platform/core/log.h"
#include "platform/system/internal/browser_launch.h"
#include "platform/system/main_thread.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace eng::browser {
namespace {

struct State {
    std::mutex mutex;
    std::condition_variable exited;
    bool headless = false;
    std::string opener = "xdg-open";
    std::vector<std::string> opened;
    // Openers started but not yet reaped; a change to 0 is what waitForOpeners() waits for.
    int running = 0;
};

// Never destroyed: a reaper thread may still finish while the program exits.
State& state() {
    static State* s = new State;
    return *s;
}

// Only `text` is folded to lower case, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isControl(char c) {
    // Where char is signed, bytes of UTF-8 text from 0x80 up are negative and would pass as below
    // 0x20 without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool acceptable(std::string_view url) {
    std::size_t rest;
    if (startsWithNoCase(url, "http://")) rest = 7;
    else if (startsWithNoCase(url, "https://")) rest = 8;
    else return false;
    if (url.size() == rest) return false;  // no host
    for (char c : url) {
        if (isControl(c)) return false;
    }
    return true;
}

// An address as it can safely appear in one log line.
std::string printable(std::string_view url) {
    std::string out;
    for (char c : url) out += isControl(c) ? '?' : c;
    return out;
}

// Reaps one opener so that it does not linger as a zombie; the game never waits for it.
std::function<void(const std::string&)>& fallback() {
    static std::function<void(const std::string&)> f;
    return f;
}

void showByHand(const std::string& url) {
    if (fallback()) fallback()(url);
}

void reap(pid_t pid, std::string opener, std::string url) {
    int status = 0;
    pid_t r;
    do {
        // A signal can interrupt the wait before the opener ends, so EINTR means trying again.
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r == pid) {
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            // The warning is queued before the count falls, so once waitForOpeners() returns true,
            // draining the main-thread queue shows it.
            postToMain([opener, url, code = WEXITSTATUS(status)] {
                log::warning("Browser: " + opener + " exited with status " + std::to_string(code));
                showByHand(url);
            });
        } else if (WIFSIGNALED(status)) {
            postToMain([opener, sig = WTERMSIG(status)] {
                log::warning("Browser: " + opener + " was ended by signal " + std::to_string(sig));
            });
        }
    }
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Reached even when waitpid failed; otherwise the count would never get back to 0.
        --s.running;
    }
    s.exited.notify_all();
}

}  // namespace

void setFallback(std::function<void(const std::string& url)> show) { fallback() = std::move(show); }

bool openUrl(std::string_view url) {
    if (!acceptable(url)) {
        log::warning("Browser: refused to open \"" + printable(url) + "\" (only http and https addresses open)");
        return false;
    }
    State& s = state();
    std::string address(url);
    std::string opener;
    {
        std::lock_guard lock(s.mutex);
        if (s.headless) {
            s.opened.push_back(address);
        } else {
            opener = s.opener;
        }
    }
    // setOpener() never stores an empty name, so an empty one here means the headless branch was
    // taken.
    if (opener.empty()) {
        log::info("Browser (headless): would open " + address);
        return true;
    }

    pid_t pid = 0;
    // Called without the mutex, so starting a process does not hold up the reaper threads. On
    // failure the address is not added to the opened list.
    int rc = launch(opener, address, pid);
    if (rc != 0) {
        log::warning("Browser: could not start " + opener + ": " + std::strerror(rc));
        showByHand(address);
        return false;
    }
    {
        std::lock_guard lock(s.mutex);
        s.opened.push_back(address);
        if (pid == 0) return true;  // shown without a process of its own: nothing to wait for
        // Counted before the thread exists: a quick opener could otherwise be reaped first and
        // take the count to -1.
        ++s.running;
    }
    try {
        // The thread gets its own copies of the strings, as it outlives this call.
        std::thread(reap, pid, opener, address).detach();
    } catch (const std::system_error& e) {
        // Without a reaper the opener stays a zombie until the game exits; the page still opens.
        log::warning(std::string("Browser: cannot watch the opener: ") + e.what());
        std::lock_guard lock(s.mutex);
        --s.running;
    }
    return true;
}

void setHeadless(bool headless) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.headless = headless;
}

bool headless() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.headless;
}

void setOpener(std::string program) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.opener = program.empty() ? std::string("xdg-open") : std::move(program);
}

std::vector<std::string> opened() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.opened;
}

void clearOpened() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.opened.clear();
}

bool waitForOpeners(std::chrono::milliseconds timeout) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    // The condition is tested before waiting, so with nothing running this returns true at once,
    // and early wake-ups go back to waiting.
    return s.exited.wait_for(lock, timeout, [&] { return s.running == 0; });
}

}  // namespace eng::browser
