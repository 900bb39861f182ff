/*
 * Keeps one process-wide flag that stays raised until it is cleared, so repeated requests before
 * that count as one.
 */
#include "platform/core/quit.h"

#include <atomic>

namespace eng::application {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "quit flag must be usable from a signal handler");

}  // namespace

void requestQuit() { requested.store(true); }
bool quitRequested() { return requested.load(); }
void clearQuitRequest() { requested.store(false); }

}  // namespace eng::application
