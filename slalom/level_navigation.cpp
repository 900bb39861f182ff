#include "slalom/level_navigation.h"

#include "platform/core/engine.h"
#include "platform/core/quit.h"
#include "slalom/game_manager_slalom.h"
#include "slalom/level_lock_manager.h"
#include "slalom/level_selection_manager.h"

#include <string>

namespace slalom {

eng::SceneLoader* findSceneLoader() { return eng::engine().findObjectOfType<eng::SceneLoader>(); }

void loadThrough(eng::SceneLoader* loader, int buildIndex) {
    if (loader) loader->LoadScene(buildIndex);
    else eng::engine().loadScene(buildIndex);
}

namespace {

constexpr int kMainMenu = 1;

template <class T>
void clickTo(T& self, eng::Ref<eng::Button>& button) {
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

// ---- LoadLevelButton

ENG_REGISTER(LoadLevelButton)

void LoadLevelButton::bind(eng::ClassBuilder<LoadLevelButton>& b) {
    b.field("index", &LoadLevelButton::index)
        .field("button", &LoadLevelButton::button)
        .field("sceneLoader", &LoadLevelButton::sceneLoader)
        .op("OnClick", &LoadLevelButton::OnClick);
}

void LoadLevelButton::start() {
    sceneLoader = eng::Ref<eng::SceneLoader>(slalom::findSceneLoader());
    slalom::clickTo(*this, button);
}

void LoadLevelButton::OnClick() {
    if (eng::SceneLoader* loader = sceneLoader.get()) {
        GameManagerSlalom::IsRetry = false;
        loader->LoadScene(index);
    } else {
        eng::engine().loadScene(index);
    }
}

// ---- LoadNextLevelButton

ENG_REGISTER(LoadNextLevelButton)

void LoadNextLevelButton::bind(eng::ClassBuilder<LoadNextLevelButton>& b) {
    b.field("button", &LoadNextLevelButton::button)
        .field("sceneLoader", &LoadNextLevelButton::sceneLoader)
        .op("OnClick", &LoadNextLevelButton::OnClick);
}

void LoadNextLevelButton::start() {
    sceneLoader = eng::Ref<eng::SceneLoader>(slalom::findSceneLoader());
    slalom::clickTo(*this, button);
}

void LoadNextLevelButton::OnClick() {
    if (eng::SceneLoader* loader = sceneLoader.get()) {
        GameManagerSlalom::IsRetry = false;
        loader->LoadScene(slalom::kMainMenu);
    } else {
        eng::engine().loadScene(slalom::currentScene() + 1);
    }
}

// ---- ReloadLevelButton

ENG_REGISTER(ReloadLevelButton)

void ReloadLevelButton::bind(eng::ClassBuilder<ReloadLevelButton>& b) {
    b.field("button", &ReloadLevelButton::button)
        .field("sceneLoader", &ReloadLevelButton::sceneLoader)
        .op("OnClick", &ReloadLevelButton::OnClick);
}

void ReloadLevelButton::start() {
    sceneLoader = eng::Ref<eng::SceneLoader>(slalom::findSceneLoader());
    slalom::clickTo(*this, button);
}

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
    b.field("reloadAction", &ReloadButton::reloadAction)
        .field("sceneLoader", &ReloadButton::sceneLoader)
        .op("OnReload", &ReloadButton::OnReload);
}

void ReloadButton::awake() {
    if (!reloadAction) return;
    const eng::Ref<ReloadButton> self(this);
    listener_ = reloadAction->onPerformed([self](const eng::InputActionContext&) {
        if (ReloadButton* r = self.get()) r->OnReload();
    });
}

void ReloadButton::start() { sceneLoader = eng::Ref<eng::SceneLoader>(slalom::findSceneLoader()); }

void ReloadButton::onEnable() {
    if (reloadAction) reloadAction->enable();
}

void ReloadButton::onDisable() {
    if (reloadAction) reloadAction->disable();
}

void ReloadButton::onDestroy() {
    if (reloadAction) reloadAction->removeListener(listener_);
}

void ReloadButton::OnReload() {
    GameManagerSlalom::IsRetry = true;
    slalom::loadThrough(sceneLoader.get(), slalom::currentScene());
}

// ---- ExitLevelButton

ENG_REGISTER(ExitLevelButton)

void ExitLevelButton::bind(eng::ClassBuilder<ExitLevelButton>& b) {
    b.field("exitAction", &ExitLevelButton::exitAction)
        .field("sceneLoader", &ExitLevelButton::sceneLoader)
        .op("OnExit", &ExitLevelButton::OnExit);
}

void ExitLevelButton::awake() {
    if (!exitAction) return;
    const eng::Ref<ExitLevelButton> self(this);
    listener_ = exitAction->onPerformed([self](const eng::InputActionContext&) {
        if (ExitLevelButton* e = self.get()) e->OnExit();
    });
}

void ExitLevelButton::start() { sceneLoader = eng::Ref<eng::SceneLoader>(slalom::findSceneLoader()); }

void ExitLevelButton::onEnable() {
    if (exitAction) exitAction->enable();
}

void ExitLevelButton::onDisable() {
    if (exitAction) exitAction->disable();
}

void ExitLevelButton::onDestroy() {
    if (exitAction) exitAction->removeListener(listener_);
}

void ExitLevelButton::OnExit() {
    LevelSelectionManager::LastLevel = -1;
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

void QuitButton::OnClick() { eng::app::requestQuit(); }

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

void LevelUnlocker::UnlockNextLevel() {
    const int level = levelData.levelNumberOf(slalom::currentScene());
    // The key after the last level is written too: the selection screen shows a level as completed once the
    // level after it is unlocked.
    if (level >= 1) LevelLockManager::UnlockLevel(level + 1);
}
