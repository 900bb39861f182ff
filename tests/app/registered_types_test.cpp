// The start-up check of the registered component types: in a program linked whole every layer's types are there,
// and a type that is not is named with its layer.
#include "app/runner/registered_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(RegisteredTypes, EveryLayersTypesAreInAWholeProgramAndAMissingOneIsNamed) {
    std::set<std::string> layers;
    for (const runner::RegisteredType& t : runner::expectedTypes()) layers.insert(t.layer);
    EXPECT_EQ(layers,
              (std::set<std::string>{"platform", "services", "common", "mission", "frontend", "chase", "slalom"}))
        << "the list is read from every layer that registers types";
    EXPECT_EQ(runner::missingTypes(runner::expectedTypes()), std::vector<std::string>{});
    EXPECT_EQ(runner::missingTypes({{"mission", "GameManager"}, {"chase", "NoSuchCop"}}),
              std::vector<std::string>{"chase: NoSuchCop"});
}
