// The slalom level-selection screen: one preview per level with its lock and
// completed marks, select buttons that only open unlocked levels, and a
// return action back to the menu panel it came from.
#pragma once

#include "platform/core/binding.h"
#include "platform/media/input_actions.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "slalom/level_data.h"

#include <memory>
#include <vector>

// One level's preview on the screen.
struct LevelPreview {
    static constexpr const char* kRecordName = "LevelPreview";
    eng::Ref<eng::Button> button;  // its select button
    eng::ObjRef lockMark;
    eng::ObjRef completedMark;
    static void bind(eng::RecordBuilder<LevelPreview>& b) {
        b.field("button", &LevelPreview::button)
            .field("lockMark", &LevelPreview::lockMark)
            .field("completedMark", &LevelPreview::completedMark);
    }
};

class LevelSelectionManager : public eng::Component {
    ENG_COMPONENT(LevelSelectionManager)
public:
    // The level last picked here; -1 when none (or after leaving a level by its exit action).
    inline static int LastLevel = -1;

    LevelData levelData;
    std::vector<LevelPreview> levels;  // level 1 first
    std::shared_ptr<eng::InputAction> returnAction;
    eng::SceneEvent<> onReturn;  // the scene's way back

    // Shows every level's marks and makes only unlocked levels selectable.
    void Refresh();
    // Remembers level n as the last picked (the level's own button loads it).
    void SelectLevel(int levelNumber);
    void Return();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void start() override;

    static void bind(eng::ClassBuilder<LevelSelectionManager>& b);

private:
    int lastLevelFlag() const { return LastLevel; }
    void setLastLevelFlag(int n) { LastLevel = n; }
    int listener_ = 0;
    bool listening_ = false;
};
