/*
 * Checks scene requests before loading and lets work continue once a load is done. The async
 * variants wait for the load and then call the action. A caller that goes away with the old scene
 * passes such a routine to runAcrossLoad(), whose carrier object holds it until it ends.
 */
#include "chase/level_loader.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace chase {

ENG_REGISTER(LevelLoaderCarrier)

namespace {
bool validIndex(int index) {
    return index >= 0 && static_cast<size_t>(index) < eng::engine().buildList().size();
}
}  // namespace

void LevelLoader::LoadLevel(const std::string& levelName) {
    if (eng::engine().buildIndexOf(levelName) < 0) {
        eng::log::warning(kInvalidScene);
        return;
    }
    eng::engine().loadScene(levelName);
}

void LevelLoader::LoadLevel(int levelIndex) {
    if (!validIndex(levelIndex)) {
        eng::log::warning(kInvalidScene);
        return;
    }
    eng::engine().loadScene(levelIndex);
}

eng::Routine LevelLoader::LoadLevelAsync(int levelIndex, Action action) {
    if (!validIndex(levelIndex)) {
        eng::log::warning(kInvalidScene);
        // An invalid index still takes one frame, then ends without calling the action.
        co_await eng::NextFrame{};
        co_return;
    }
    auto op = eng::engine().loadSceneAsync(levelIndex);
    co_await eng::WaitUntilDone{op};
    if (action) action();
}

void LevelLoader::ReloadLevel() { LoadLevel(eng::engine().activeSceneBuildIndex()); }

eng::Routine LevelLoader::ReloadLevelAsync(Action action) {
    auto op = eng::engine().loadSceneAsync(eng::engine().activeSceneBuildIndex());
    // Here the returned operation is tested instead of the index.
    if (!op) {
        eng::log::warning(kInvalidScene);
        co_return;
    }
    co_await eng::WaitUntilDone{op};
    if (action) action();
}

void LevelLoader::runAcrossLoad(eng::Routine routine) {
    eng::SceneObject* o = eng::engine().createObject("LevelLoader");
    // Marked to survive before the routine starts, so a load begun by the routine cannot take its
    // carrier away.
    eng::engine().dontDestroyOnLoad(o);
    auto* carrier = o->addComponent<LevelLoaderCarrier>();
    carrier->startRoutine(carrier->carry(std::move(routine)), "carry");
}

eng::Routine LevelLoaderCarrier::carry(eng::Routine inner) {
    co_await inner;
    // Comes last because the carrier runs this very routine; removing it earlier would cut off the
    // inner one.
    eng::engine().destroy(&object());
}

}  // namespace chase
