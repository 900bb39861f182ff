/*
 * Compares the expected component types with those announced to the registry and lists the absent
 * ones, keeping their order.
 */
#include "app/runner/registered_types.h"

#include "platform/core/registry.h"

namespace runner {

std::vector<std::string> missingTypes(const std::vector<RegisteredType>& expected) {
    std::vector<std::string> missing;
    for (const RegisteredType& t : expected) {
        if (!eng::Registry::isAnnounced(t.name)) missing.push_back(std::string(t.layer) + ": " + t.name);
    }
    return missing;
}

}  // namespace runner
