#include "app/runner/app.h"
#include "platform/core/file_open.h"

#include "app/runner/registered_types.h"
#include "platform/system/browser.h"
#include "platform/media/screen_keyboard.h"
#include "platform/system/remote_config.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/quit.h"
#include "platform/core/random.h"
#include "platform/media/render.h"
#include "platform/media/audio.h"
#include "platform/system/ads.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/file.h>
#include <unistd.h>

namespace app {

bool readBuildList(std::string& err) {
    const std::string path = eng::paths::contentDir() + "/build.json";
    std::string problem;
    const std::optional<std::string> text = eng::files::readAll(path, eng::files::Kind::Settings, problem);
    if (!text) {
        err = "cannot read the build list " + problem;
        return false;
    }
    // The parser stops at a NUL byte as at the end of its input; JSON never holds one.
    if (text->find('\0') != std::string::npos) {
        err = path + ": bytes after the end of the JSON document";
        return false;
    }
    try {
        const auto j = nlohmann::json::parse(*text);
        std::vector<std::string> names;
        for (const auto& n : j.at("scenes")) names.push_back(n.get<std::string>());
        eng::engine().setBuildList(std::move(names));
    } catch (const std::exception& e) {
        err = path + ": " + e.what();
        return false;
    }
    return true;
}

namespace {
eng::Durability g_storeDurability = eng::Durability::Disk;

struct SavedGameLock {
    std::string dir;
    int fd = -1;
};

SavedGameLock& heldLock() {
    static SavedGameLock lock;
    return lock;
}
}  // namespace

bool lockSavedGame(const std::string& dir, std::string& err) {
    SavedGameLock& held = heldLock();
    if (held.fd >= 0 && held.dir == dir) return true;
    if (held.fd >= 0) {
        close(held.fd);
        held = {};
    }
    if (!eng::paths::makeDirs(dir)) return true;
    const std::string file = dir + "/busgame.lock";
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        eng::log::warning("the saved game in " + dir + " is not locked: " + file + ": " + std::strerror(errno));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        std::string owner;
        char buf[32] = {};
        if (pread(fd, buf, sizeof buf - 1, 0) > 0) owner = std::string(buf).substr(0, std::string(buf).find('\n'));
        close(fd);
        if (why == EWOULDBLOCK) {
            err = "the game is already running on the saved game in " + dir +
                  (owner.empty() ? std::string() : " (process " + owner + ")") +
                  ". Switch to that window, or start this one with another --data-dir.";
            return false;
        }
        eng::log::warning("the saved game in " + dir + " is not locked: " + file + ": " + std::strerror(why));
        return true;
    }
    // Who holds it, for the second game's message.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        eng::log::warning("the lock file " + file + " could not be written: " + std::strerror(errno));
    }
    held.dir = dir;
    held.fd = fd;
    return true;
}

bool init(const Options& o) {
    // A layer linked without its whole archive loses its component types, and every scene naming one fails.
    if (const std::vector<std::string> missing = runner::missingTypes(runner::expectedTypes()); !missing.empty()) {
        std::string list;
        for (const std::string& m : missing) list += "\n  " + m;
        std::fprintf(stderr, "busgame: %zu component types are missing from this program:%s\n", missing.size(),
                     list.c_str());
        return false;
    }
    if (!o.dataDir.empty()) {
        eng::paths::setDataDir(o.dataDir);
        eng::paths::setStateDir(o.dataDir + "/state");
        eng::paths::setConfigDir(o.dataDir + "/config");
        // The remote configuration's cache belongs with the saves it was fetched for.
        eng::remote::setCacheDir(o.dataDir + "/cache");
    }
    if (std::string err; !lockSavedGame(eng::paths::dataDir(), err)) {
        std::cerr << "busgame: " << err << '\n';
        return false;
    }
    eng::log::openFile(eng::paths::stateDir());
    if (o.seedSet) eng::random::seed(o.seed);
    g_storeDurability = o.scratchData ? eng::Durability::Scratch : eng::Durability::Disk;
    eng::prefs().open(eng::paths::dataDir(), g_storeDurability);
    eng::installCoreServices();
    // Without a display no browser is started: outside links are logged and recorded.
    eng::browser::setHeadless(o.headless);
    std::string err;
    if (!readBuildList(err)) {
        std::cerr << err << '\n';
        return false;
    }
    return true;
}

bool startScene(const std::string& name) {
    eng::Engine& e = eng::engine();
    const std::string scene = name.empty() ? (e.buildList().empty() ? std::string() : e.buildList()[0]) : name;
    if (scene.empty()) {
        eng::log::error("the build list is empty");
        return false;
    }
    return e.loadSceneNow(scene);
}

void shutdown() {
    // The engine is reset while the store is still open.
    eng::engine().reset();
    eng::prefs().close();
}

bool restart(std::string& err) {
    shutdown();
    // What lives only in memory starts over, as in a new process; the device and the networks stay as they are.
    handover::resetAll();
    eng::VehiclePackage::automaticGear = true;
    eng::VehiclePackage::mobileControlScheme = 0;
    eng::audio::reset();
    eng::application::clearQuitRequest();
    const int memory = eng::device::memoryMB();
    eng::render::reset();
    eng::device::setMemoryMB(memory);
    const eng::ads::Settings adSettings = eng::ads::settings();
    eng::ads::reset();
    eng::ads::settings() = adSettings;
    // The remote configuration is fetched again (its cache file stays); an open on-screen keyboard goes.
    eng::remote::newRun();
    eng::ScreenKeyboard::reset();

    // The random generator runs on: a second start is not a replay of the first.
    eng::prefs().open(eng::paths::dataDir(), g_storeDurability);
    std::string listErr;
    if (!readBuildList(listErr)) {
        err = listErr;
        return false;
    }
    if (!startScene("")) {
        err = eng::engine().lastLoadError();
        return false;
    }
    return true;
}

}  // namespace app
