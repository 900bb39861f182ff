/*
 * Composes the indexed store keys, and finds a mode's level key through the mode table, where an
 * unknown name ends at a row with an empty key.
 */
#include "state/keys.h"

#include "state/mode.h"

namespace keys {

std::string key(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }

std::string unlockedLevel(int level) { return "UnlockedLevels/Level" + std::to_string(level); }

std::string_view levelKeyOf(std::string_view modeName) { return modes::info(modes::parse(modeName)).levelKey; }

}  // namespace keys
