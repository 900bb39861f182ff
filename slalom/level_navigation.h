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
#include <string>

namespace slalom {
// The scene's loader, or nullptr.
eng::SceneLoader* findSceneLoader();
// Loads a build index through the loader when there is one, else at once.
void loadThrough(eng::SceneLoader* loader, int buildIndex);
}  // namespace slalom

namespace slalom {
// A button that loads a scene: it finds the scene's loader when it starts and listens to its button (the one beside
// it when left empty); OnClick says what it loads.
class LoaderButton : public eng::Component {
public:
    eng::Ref<eng::Button> button;
    eng::Ref<eng::SceneLoader> sceneLoader;

    void start() override;
    virtual void OnClick() = 0;

protected:
    template <class T>
    static void bindButton(eng::ClassBuilder<T>& b) {
        b.field("button", static_cast<eng::Ref<eng::Button> T::*>(&LoaderButton::button))
            .field("sceneLoader", static_cast<eng::Ref<eng::SceneLoader> T::*>(&LoaderButton::sceneLoader))
            .op("OnClick", &T::OnClick);
    }
};

// A scene load by input action: the action is heard while the component is enabled; `action()` names the
// component's own action field and `perform()` what it loads.
class LoaderAction : public eng::Component {
public:
    eng::Ref<eng::SceneLoader> sceneLoader;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    virtual std::shared_ptr<eng::InputAction>& action() = 0;
    virtual void perform() = 0;

    // Registers the action field under its scene name, the loader and the operation a scene may call.
    template <class T>
    static void bindAction(eng::ClassBuilder<T>& b, std::string actionName, std::shared_ptr<eng::InputAction> T::*field,
                           std::string opName, void (T::*run)()) {
        b.field(std::move(actionName), field)
            .field("sceneLoader", static_cast<eng::Ref<eng::SceneLoader> T::*>(&LoaderAction::sceneLoader))
            .op(std::move(opName), run);
    }

private:
    int listener_ = 0;
};
}  // namespace slalom

// Loads a level by build index.
class LoadLevelButton : public slalom::LoaderButton {
    ENG_COMPONENT(LoadLevelButton)
public:
    int index = 0;  // build index

    void OnClick() override;
    static void bind(eng::ClassBuilder<LoadLevelButton>& b);
};

// With a loader: the main menu; without one, the next scene of the build list.
class LoadNextLevelButton : public slalom::LoaderButton {
    ENG_COMPONENT(LoadNextLevelButton)
public:
    void OnClick() override;
    static void bind(eng::ClassBuilder<LoadNextLevelButton>& b);
};

// The same level again, as a retry.
class ReloadLevelButton : public slalom::LoaderButton {
    ENG_COMPONENT(ReloadLevelButton)
public:
    void OnClick() override;
    static void bind(eng::ClassBuilder<ReloadLevelButton>& b);
};

// A retry by input action.
class ReloadButton : public slalom::LoaderAction {
    ENG_COMPONENT(ReloadButton)
public:
    std::shared_ptr<eng::InputAction> reloadAction;

    void OnReload();
    static void bind(eng::ClassBuilder<ReloadButton>& b);

protected:
    std::shared_ptr<eng::InputAction>& action() override { return reloadAction; }
    void perform() override { OnReload(); }
};

// Back to the main menu by input action.
class ExitLevelButton : public slalom::LoaderAction {
    ENG_COMPONENT(ExitLevelButton)
public:
    std::shared_ptr<eng::InputAction> exitAction;

    void OnExit();
    static void bind(eng::ClassBuilder<ExitLevelButton>& b);

protected:
    std::shared_ptr<eng::InputAction>& action() override { return exitAction; }
    void perform() override { OnExit(); }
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
