// Writes the fuzz target's seed: a small valid packed file.
#include "support/pack_mutation.h"

#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const auto bytes = packtest::sampleFile();
    std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    return 0;
}
