// The component types each layer registers, and the start-up check that they all reached the program.
#pragma once

#include <string>
#include <vector>

namespace runner {

struct RegisteredType {
    const char* layer;  // "mission"
    const char* name;   // "GameManager"
};

// Every type the layers' sources register (generated at build time).
const std::vector<RegisteredType>& expectedTypes();
// The expected types the registry does not know, one "layer: Type" line each; empty when all are there.
std::vector<std::string> missingTypes(const std::vector<RegisteredType>& expected);

}  // namespace runner
