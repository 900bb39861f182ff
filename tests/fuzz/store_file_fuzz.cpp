// Fuzz target: the bytes are a store file found at start-up; the store opens it (or sets it aside), reads every
// value, saves one and closes.
#include "platform/core/log.h"
#include "platform/core/prefs.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("busgame-store-fuzz-" + std::to_string(getpid()));
    static const bool quiet = (eng::log::setEcho(false), true);
    (void)quiet;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    std::ofstream(dir / "prefs.sqlite3", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    eng::PreferenceStore store;
    store.open(dir.string());
    for (const eng::PrefEntry& e : store.entries()) {
        (void)store.getInt(e.key);
        (void)store.getString(e.key);
        (void)store.getFloats(e.key);
    }
    store.addInt("cash", 10);
    store.endFrame();
    store.close();
    eng::log::clearMemory();
    return 0;
}
