// Which slalom levels are unlocked: level 1 always; any other once its key
// "UnlockedLevels/Level{n}" exists, whatever it holds.
#pragma once

namespace LevelLockManager {

// Stores the level's key (1) and saves the store at once.
void UnlockLevel(int levelNumber);
bool IsLocked(int levelNumber);

}  // namespace LevelLockManager
