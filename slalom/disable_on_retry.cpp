/*
 * Switches its object off at start if the slalom manager's static retry flag is set.
 */
#include "slalom/disable_on_retry.h"

#include "slalom/game_manager_slalom.h"

ENG_REGISTER(DisableOnRetry)

void DisableOnRetry::start() {
    if (GameManagerSlalom::IsRetry) object().setActive(false);
}
