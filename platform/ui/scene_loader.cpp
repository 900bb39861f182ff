/*
 * Leaves the current scene for another, by build index or by name. Both kinds of request cancel
 * the loader's running routines and start one that rewinds and plays the exit timeline, waits out
 * its duration and then loads.
 */
#include "platform/ui/scene_loader.h"

#include "platform/core/engine.h"

namespace eng {

void SceneLoader::bind(ClassBuilder<SceneLoader>& b) {
    b.field("loadedplayableDirector", &SceneLoader::loadedplayableDirector)
        .field("playableDirector", &SceneLoader::playableDirector)
        .op("LoadScene", &SceneLoader::LoadScene)
        .op("LoadSceneByName", &SceneLoader::LoadSceneByName)
        .op("Load", &SceneLoader::Load)
        .op("LoadIndex", &SceneLoader::LoadIndex);
}

ENG_REGISTER(SceneLoader)

void SceneLoader::start() {
    if (Timeline* t = loadedplayableDirector.get()) {
        t->object().setActive(true);
        t->play();
    }
}

void SceneLoader::LoadScene(int buildIndex) {
    stopAllRoutines();
    startRoutine(exitThen(buildIndex, {}), "LoadScene");
}

void SceneLoader::LoadSceneByName(const std::string& sceneName) {
    stopAllRoutines();
    startRoutine(exitThen(-1, sceneName), "LoadScene");
}

// The name is taken by value because the coroutine outlives its caller's string while it waits.
// When the name is empty the index decides which scene loads.
Routine SceneLoader::exitThen(int buildIndex, std::string sceneName) {
    if (Timeline* t = playableDirector.get()) {
        t->object().setActive(true);
        t->stop();
        t->setTime(0.0);
        t->evaluate();
        t->play();
        co_await WaitRealSeconds{static_cast<float>(t->duration())};
    }
    if (sceneName.empty()) engine().loadScene(buildIndex);
    else engine().loadScene(sceneName);
}

}  // namespace eng
