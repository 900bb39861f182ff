/*
 * Works out where the game reads and writes its files and remembers each answer. A getter returns
 * the stored folder when there is one; otherwise it derives one from the environment, the
 * installed layout or the build's constants, and stores it. An empty string means "not decided
 * yet", so a setter called with one makes the next getter derive the folder again.
 */
#include "platform/core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng::paths {
namespace {

struct Folders {
    std::string data;
    std::string state;
    std::string config;
    std::string content;
    std::string readOnlyData;
};

Folders& folders() {
    static Folders f;
    return f;
}

// With `var` unset and HOME at /home/u, the fallback ".local/share" gives
// /home/u/.local/share/busgame; without HOME the folder lies under the working directory.
std::string xdg(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    // Only an absolute path counts: a relative one would move with the folder the game was started from.
    if (v && *v == '/') return std::string(v) + "/busgame";
    const char* home = std::getenv("HOME");
    std::string base = (home && *home) ? home : ".";
    return base + "/" + fallback + "/busgame";
}

// The installed layout: <prefix>/bin/busgame beside <prefix>/share/busgame/. Empty when the program runs from
// its build tree.
std::string installedShareDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path share = self.parent_path().parent_path() / "share" / "busgame";
    // Asking for the content folder keeps a build tree from passing for an installation.
    if (!std::filesystem::is_directory(share / "content", ec)) return {};
    return share.string();
}

std::string fromEnvironment(const char* var, const std::string& installed, const char* built) {
    const char* v = std::getenv(var);
    // Unlike in xdg, a relative path counts here and is used as it stands.
    if (v && *v) return v;
    return installed.empty() ? std::string(built) : installed;
}

}  // namespace

std::string dataDir() {
    Folders& f = folders();
    if (f.data.empty()) f.data = xdg("XDG_DATA_HOME", ".local/share");
    return f.data;
}

void setDataDir(const std::string& dir) { folders().data = dir; }

std::string stateDir() {
    Folders& f = folders();
    if (f.state.empty()) f.state = xdg("XDG_STATE_HOME", ".local/state");
    return f.state;
}

void setStateDir(const std::string& dir) { folders().state = dir; }

std::string configDir() {
    Folders& f = folders();
    if (f.config.empty()) f.config = xdg("XDG_CONFIG_HOME", ".config");
    return f.config;
}

void setConfigDir(const std::string& dir) { folders().config = dir; }

std::string contentDir() {
    Folders& f = folders();
    if (f.content.empty()) {
        const std::string share = installedShareDir();
        // An empty share must stay empty: with the suffix it would be "/content", and the built-in
        // folder would never be chosen.
        f.content = fromEnvironment("BUSGAME_CONTENT", share.empty() ? share : share + "/content", BUSGAME_CONTENT_DIR);
    }
    return f.content;
}

void setContentDir(const std::string& dir) { folders().content = dir; }

std::string readOnlyDataDir() {
    Folders& f = folders();
    if (f.readOnlyData.empty()) {
        f.readOnlyData = fromEnvironment("BUSGAME_DATA", installedShareDir(), BUSGAME_DATA_DIR);
    }
    return f.readOnlyData;
}

void setReadOnlyDataDir(const std::string& dir) { folders().readOnlyData = dir; }

bool makeDirs(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false for a folder that already exists, so this check
    // decides instead of its return value.
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace eng::paths
