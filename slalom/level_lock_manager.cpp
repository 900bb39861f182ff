/*
 * Records an unlocked level by writing its key, and answers IsLocked by the key's presence alone.
 */
#include "slalom/level_lock_manager.h"

#include "platform/core/prefs.h"
#include "state/keys.h"

namespace LevelLockManager {

void UnlockLevel(int levelNumber) {
    eng::prefs().setInt(keys::unlockedLevel(levelNumber), 1);
    eng::prefs().flush();
}

bool IsLocked(int levelNumber) {
    // Answered without the store, so an empty store still leaves one level open.
    if (levelNumber == 1) return false;
    return !eng::prefs().hasKey(keys::unlockedLevel(levelNumber));
}

}  // namespace LevelLockManager
