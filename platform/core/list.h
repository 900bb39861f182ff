// Bounds-checked reads of scene-filled lists indexed by stored or chosen
// values. A tampered or old save must not crash the game: an index outside
// the list is an error line naming the list and the index, and the caller
// skips the step as for a missing optional reference.
#pragma once

#include "platform/core/log.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Keeps a record that only grows (sounds played, SDK calls) to its newest entries: once it holds twice `keep`,
// the oldest half goes. Long play then costs a bounded amount of memory.
template <class V>
void trimHistory(V& history, std::size_t keep = 4096) {
    if (history.size() < 2 * keep) return;
    history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(keep));
}


void logBadIndex(std::string_view list, long index, size_t size);

// The entry at `index`, or nullptr with an error line.
template <class T>
T* at(std::vector<T>& list, long index, std::string_view listName) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        logBadIndex(listName, index, list.size());
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

template <class T>
const T* at(const std::vector<T>& list, long index, std::string_view listName) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        logBadIndex(listName, index, list.size());
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

}  // namespace eng
