/*
 * Writes the error line for a bad list index, which at() requests before returning nullptr.
 */
#include "platform/core/list.h"

namespace eng {

void logBadIndex(std::string_view list, long index, size_t size) {
    log::error("index " + std::to_string(index) + " is outside " + std::string(list) + " (" + std::to_string(size) +
               " entries); step skipped");
}

}  // namespace eng
