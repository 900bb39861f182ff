// The slalom levels' navigation: buttons and input actions that load a level,
// the menu, or the same level again (a retry), the quit button, the level
// number label and the unlock of the next level on a win. Each one that
// loads a scene goes through the scene's single SceneLoader, found when it
// starts, so that the loader's exit effect plays first.
#pragma once

#include "platform/media/input_actions.h"
#include "platform/core/registry.h"
#include "platform/ui/scene_loader.h"
#include "platform/ui/ui.h"
#include "slalom/level_data.h"

#include <memory>

namespace slalom {
// The scene's loader, or nullptr.
eng::SceneLoader* findSceneLoader();
// Loads a build index through the loader when there is one, else at once.
void loadThrough(eng::SceneLoader* loader, int buildIndex);
}  // namespace slalom

// Loads a level by build index.
class LoadLevelButton : public eng::Component {
    ENG_COMPONENT(LoadLevelButton)
public:
    int index = 0;  // build index
    eng::Ref<eng::Button> button;  // beside it when left empty
    eng::Ref<eng::SceneLoader> sceneLoader;

    void start() override;
    void OnClick();
    static void bind(eng::ClassBuilder<LoadLevelButton>& b);
};

// With a loader: the main menu; without one, the next scene of the build list.
class LoadNextLevelButton : public eng::Component {
    ENG_COMPONENT(LoadNextLevelButton)
public:
    eng::Ref<eng::Button> button;
    eng::Ref<eng::SceneLoader> sceneLoader;

    void start() override;
    void OnClick();
    static void bind(eng::ClassBuilder<LoadNextLevelButton>& b);
};

// The same level again, as a retry.
class ReloadLevelButton : public eng::Component {
    ENG_COMPONENT(ReloadLevelButton)
public:
    eng::Ref<eng::Button> button;
    eng::Ref<eng::SceneLoader> sceneLoader;

    void start() override;
    void OnClick();
    static void bind(eng::ClassBuilder<ReloadLevelButton>& b);
};

// A retry by input action.
class ReloadButton : public eng::Component {
    ENG_COMPONENT(ReloadButton)
public:
    std::shared_ptr<eng::InputAction> reloadAction;
    eng::Ref<eng::SceneLoader> sceneLoader;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void OnReload();
    static void bind(eng::ClassBuilder<ReloadButton>& b);

private:
    int listener_ = 0;
};

// Back to the main menu by input action.
class ExitLevelButton : public eng::Component {
    ENG_COMPONENT(ExitLevelButton)
public:
    std::shared_ptr<eng::InputAction> exitAction;
    eng::Ref<eng::SceneLoader> sceneLoader;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void OnExit();
    static void bind(eng::ClassBuilder<ExitLevelButton>& b);

private:
    int listener_ = 0;
};

class QuitButton : public eng::Component {
    ENG_COMPONENT(QuitButton)
public:
    eng::Ref<eng::Button> button;

    void start() override;
    void OnClick();
    static void bind(eng::ClassBuilder<QuitButton>& b);
};

// Shows "Level {n}" for the level of its own scene.
class LevelNumberDisplay : public eng::Component {
    ENG_COMPONENT(LevelNumberDisplay)
public:
    LevelData levelData;
    eng::Ref<eng::Text> text;  // beside it when left empty

    void start() override;
    static void bind(eng::ClassBuilder<LevelNumberDisplay>& b);
};

// Unlocks the level after this scene's one (wired to the level's win).
class LevelUnlocker : public eng::Component {
    ENG_COMPONENT(LevelUnlocker)
public:
    LevelData levelData;

    void UnlockNextLevel();
    static void bind(eng::ClassBuilder<LevelUnlocker>& b);
};
