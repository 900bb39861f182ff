// Fuzz target: a scenario script is read and checked line by line (not run), as the runner does before running.
#include "app/runner/runner.h"
#include "platform/core/log.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (eng::log::setEcho(false), true);
    (void)quiet;
    std::ostringstream out;
    runner::Runner r(out);
    r.validate(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    eng::log::clearMemory();
    return 0;
}
