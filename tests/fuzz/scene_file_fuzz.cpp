// Fuzz target: a scene file is parsed and, when it parses, loaded through the registry, as the game would.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (eng::log::setEcho(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string err;
    if (auto def = eng::parseScene(text, "fuzz.json", err)) {
        eng::engine().loadSceneFromDef(def);
        eng::engine().frame(1.f / 60.f);
    }
    eng::engine().reset();
    eng::log::clearMemory();
    return 0;
}
