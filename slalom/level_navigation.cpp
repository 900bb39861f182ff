/*
 * Scene changes here start from a UI button click or an input action, and both routes end in a
 * load by build index, through the scene's loader if start() found one and directly on the engine
 * if not. The component tells the next scene what kind of load it was through static state written
 * just before the request: GameManagerSlalom::IsRetry, and LevelSelectionManager::LastLevel on
 * exit. The label and the unlocker load nothing; they turn the active scene's build index into a
 * level number through their LevelData.
 */
#include "slalom/level_navigation.h"

#include "platform/core/engine.h"
#include "platform/core/quit.h"
#include "slalom/game_manager_slalom.h"
#include "slalom/level_lock_manager.h"
#include "slalom/level_selection_manager.h"

#include <string>

namespace slalom {

eng::SceneLoader* findSceneLoader() { return eng::engine().findObjectOfType<eng::SceneLoader>(); }

// Leaves IsRetry alone, so a caller has to set it before calling.
void loadThrough(eng::SceneLoader* loader, int buildIndex) {
    if (loader) loader->LoadScene(buildIndex);
    else eng::engine().loadScene(buildIndex);
}

namespace {

constexpr int kMainMenu = 1;

// Falls back to the button on the component's own object, then subscribes OnClick. The listener
// holds a Ref and not a raw pointer, and tests it on each click, so a click that arrives once the
// component is gone does nothing.
template <class T>
void clickTo(T& self, eng::Ref<eng::Button>& button) {
    // The type of self depends on T, so the template keyword is needed for getComponent<...> to
    // parse as a template call.
    if (!button) button = eng::Ref<eng::Button>(self.object().template getComponent<eng::Button>());
    if (eng::Button* b = button.get()) {
        const eng::Ref<T> ref(&self);
        b->addListener([ref] {
            if (T* t = ref.get()) t->OnClick();
        });
    }
}

int currentScene() { return eng::engine().activeSceneBuildIndex(); }

}  // namespace
}  // namespace slalom

// ---- the shared steps

namespace slalom {

void LoaderButton::start() {
    sceneLoader = eng::Ref<eng::SceneLoader>(findSceneLoader());
    clickTo(*this, button);
}

// The listener is added once here, while onEnable and onDisable only switch the action on and off,
// so repeated toggling does not stack listeners. With no action assigned nothing is registered,
// and the other hooks make the same null test.
void LoaderAction::awake() {
    std::shared_ptr<eng::InputAction>& a = action();
    if (!a) return;
    const eng::Ref<LoaderAction> self(this);
    listener_ = a->onPerformed([self](const eng::InputActionContext&) {
        if (LoaderAction* l = self.get()) l->perform();
    });
}

void LoaderAction::start() { sceneLoader = eng::Ref<eng::SceneLoader>(findSceneLoader()); }

void LoaderAction::onEnable() {
    if (action()) action()->enable();
}

void LoaderAction::onDisable() {
    if (action()) action()->disable();
}

// Uses the handle kept by awake(), so only this component's listener is removed from the action.
void LoaderAction::onDestroy() {
    if (action()) action()->removeListener(listener_);
}

}  // namespace slalom

// ---- LoadLevelButton

ENG_REGISTER(LoadLevelButton)

void LoadLevelButton::bind(eng::ClassBuilder<LoadLevelButton>& b) {
    b.field("index", &LoadLevelButton::index);
    bindButton(b);
}

void LoadLevelButton::OnClick() {
    if (eng::SceneLoader* loader = sceneLoader.get()) {
        // Written before the load is requested, so the flag is already in place however soon the
        // loader acts. The branch without a loader does not write it.
        GameManagerSlalom::IsRetry = false;
        loader->LoadScene(index);
    } else {
        eng::engine().loadScene(index);
    }
}

// ---- LoadNextLevelButton

ENG_REGISTER(LoadNextLevelButton)

void LoadNextLevelButton::bind(eng::ClassBuilder<LoadNextLevelButton>& b) { bindButton(b); }

void LoadNextLevelButton::OnClick() {
    if (eng::SceneLoader* loader = sceneLoader.get()) {
        GameManagerSlalom::IsRetry = false;
        loader->LoadScene(slalom::kMainMenu);
    } else {
        // The next entry in build order: from build index 4 this loads 5.
        eng::engine().loadScene(slalom::currentScene() + 1);
    }
}

// ---- ReloadLevelButton

ENG_REGISTER(ReloadLevelButton)

void ReloadLevelButton::bind(eng::ClassBuilder<ReloadLevelButton>& b) { bindButton(b); }

void ReloadLevelButton::OnClick() {
    if (eng::SceneLoader* loader = sceneLoader.get()) {
        GameManagerSlalom::IsRetry = true;
        loader->LoadScene(slalom::currentScene());
    } else {
        eng::engine().loadScene(slalom::currentScene());
    }
}

// ---- ReloadButton

ENG_REGISTER(ReloadButton)

void ReloadButton::bind(eng::ClassBuilder<ReloadButton>& b) {
    bindAction(b, "reloadAction", &ReloadButton::reloadAction, "OnReload", &ReloadButton::OnReload);
}

void ReloadButton::OnReload() {
    // Set on both routes here, since loadThrough chooses between loader and engine afterwards.
    GameManagerSlalom::IsRetry = true;
    slalom::loadThrough(sceneLoader.get(), slalom::currentScene());
}

// ---- ExitLevelButton

ENG_REGISTER(ExitLevelButton)

void ExitLevelButton::bind(eng::ClassBuilder<ExitLevelButton>& b) {
    bindAction(b, "exitAction", &ExitLevelButton::exitAction, "OnExit", &ExitLevelButton::OnExit);
}

void ExitLevelButton::OnExit() {
    LevelSelectionManager::LastLevel = -1;
    // The time scale belongs to the engine and not to this scene, so it is put back to normal
    // speed before the menu is requested.
    eng::engine().timeScale = 1.f;
    GameManagerSlalom::IsRetry = false;
    slalom::loadThrough(sceneLoader.get(), slalom::kMainMenu);
}

// ---- QuitButton

ENG_REGISTER(QuitButton)

void QuitButton::bind(eng::ClassBuilder<QuitButton>& b) {
    b.field("button", &QuitButton::button).op("OnClick", &QuitButton::OnClick);
}

void QuitButton::start() { slalom::clickTo(*this, button); }

void QuitButton::OnClick() { eng::application::requestQuit(); }

// ---- LevelNumberDisplay

ENG_REGISTER(LevelNumberDisplay)

void LevelNumberDisplay::bind(eng::ClassBuilder<LevelNumberDisplay>& b) {
    b.field("levelData", &LevelNumberDisplay::levelData).field("text", &LevelNumberDisplay::text);
}

void LevelNumberDisplay::start() {
    if (!text) text = eng::Ref<eng::Text>(object().getComponent<eng::Text>());
    if (eng::Text* t = text.get()) t->setText("Level " + std::to_string(levelData.levelNumberOf(slalom::currentScene())));
}

// ---- LevelUnlocker

ENG_REGISTER(LevelUnlocker)

void LevelUnlocker::bind(eng::ClassBuilder<LevelUnlocker>& b) {
    b.field("levelData", &LevelUnlocker::levelData).op("UnlockNextLevel", &LevelUnlocker::UnlockNextLevel);
}

// A scene whose level number is below 1 unlocks nothing; winning level 3 unlocks level 4.
void LevelUnlocker::UnlockNextLevel() {
    const int level = levelData.levelNumberOf(slalom::currentScene());
    // The key after the last level is written too: the selection screen shows a level as completed once the
    // level after it is unlocked.
    if (level >= 1) LevelLockManager::UnlockLevel(level + 1);
}
