/*
 * Keeps the level previews in step with the lock state and records which level was picked. Refresh
 * reads LevelLockManager afresh each time the screen is enabled, so an unlock made while it was
 * away shows on return. The pick goes into the static LastLevel, which outlives this component.
 */
#include "slalom/level_selection_manager.h"

#include "slalom/level_lock_manager.h"

ENG_REGISTER(LevelSelectionManager)

void LevelSelectionManager::bind(eng::ClassBuilder<LevelSelectionManager>& b) {
    b.property("LastLevel", &LevelSelectionManager::lastLevelFlag, &LevelSelectionManager::setLastLevelFlag)
        .field("levelData", &LevelSelectionManager::levelData)
        .field("levels", &LevelSelectionManager::levels)
        .field("returnAction", &LevelSelectionManager::returnAction)
        .field("onReturn", &LevelSelectionManager::onReturn)
        .op("Refresh", &LevelSelectionManager::Refresh)
        .op("SelectLevel", &LevelSelectionManager::SelectLevel)
        .op("Return", &LevelSelectionManager::Return);
}

void LevelSelectionManager::start() {
    const eng::Ref<LevelSelectionManager> self(this);
    for (size_t i = 0; i < levels.size(); ++i) {
        if (eng::Button* b = levels[i].button.get()) {
            // Level numbers start at 1, so levels[0] selects level 1. The number is captured by
            // value because each listener needs its own.
            const int n = static_cast<int>(i) + 1;
            b->addListener([self, n] {
                if (LevelSelectionManager* m = self.get()) m->SelectLevel(n);
            });
        }
    }
    Refresh();
}

void LevelSelectionManager::onEnable() {
    Refresh();
    // listening_ pairs each registration with one removal, so a second enable without a disable
    // cannot add the listener twice.
    if (returnAction && !listening_) {
        const eng::Ref<LevelSelectionManager> self(this);
        listener_ = returnAction->onPerformed([self](const eng::InputActionContext&) {
            if (LevelSelectionManager* m = self.get()) m->Return();
        });
        listening_ = true;
        returnAction->enable();
    }
}

void LevelSelectionManager::onDisable() {
    if (returnAction && listening_) {
        returnAction->removeListener(listener_);
        returnAction->disable();
        listening_ = false;
    }
}

// Does nothing more if onDisable has already run, because listening_ is then false.
void LevelSelectionManager::onDestroy() { onDisable(); }

void LevelSelectionManager::Refresh() {
    for (size_t i = 0; i < levels.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const bool locked = LevelLockManager::IsLocked(n);
        const LevelPreview& p = levels[i];
        if (eng::Button* b = p.button.get()) b->setInteractable(!locked);
        if (eng::SceneObject* m = p.lockMark.get()) m->setActive(locked);
        // With level 3 unlocked and level 4 locked, level 2 shows as completed and level 3 as open
        // but not completed. The last preview asks about a number one past the list.
        if (eng::SceneObject* m = p.completedMark.get()) m->setActive(!LevelLockManager::IsLocked(n + 1));
    }
}

void LevelSelectionManager::SelectLevel(int levelNumber) { LastLevel = levelNumber; }

void LevelSelectionManager::Return() { onReturn.invoke(); }
