// libFuzzer target of the packed-file reader: every input is read as it is
// and again with its checksums repaired, so the parsers behind them are reached.
#include "support/pack_mutation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    packtest::readEverything(bytes);
    packtest::repairChecksums(bytes);
    packtest::readEverything(std::move(bytes));
    return 0;
}
