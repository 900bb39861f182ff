// The scene manager: the build list, synchronous and asynchronous loads, and
// the swap of the active scene at the end of the frame.
#include "platform/core/engine.h"
#include "platform/core/internal/engine_impl.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <algorithm>
#include <future>
#include <system_error>

namespace eng {

void Engine::setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int Engine::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int Engine::activeSceneBuildIndex() const { return buildIndexOf(activeScene_); }

bool Engine::loadScene(std::string_view name) {
    if (buildIndexOf(name) < 0) {
        log::error("scene \"" + std::string(name) + "\" is not in the build list");
        return false;
    }
    impl_->loadPending = true;
    impl_->loadName = std::string(name);
    impl_->loadDef.reset();
    return true;
}

bool Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    return loadScene(buildList_[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoadOperation> Engine::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = std::string(name);
    if (buildIndexOf(name) < 0) {
        log::error("scene \"" + std::string(name) + "\" is not in the build list");
        op->done = true;
        op->progressValue = 1.f;
        return op;
    }
    impl_->asyncLoads.push_back({op, {}});
    return op;
}

std::shared_ptr<SceneLoadOperation> Engine::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("no scene at build index " + std::to_string(buildIndex));
        auto op = std::make_shared<SceneLoadOperation>();
        op->done = true;
        op->progressValue = 1.f;
        return op;
    }
    return loadSceneAsync(buildList_[static_cast<size_t>(buildIndex)]);
}

bool Engine::loadSceneNow(std::string_view name) {
    std::string err;
    auto def = readSceneFile(std::string(name), err);
    if (!def) {
        lastLoadError_ = err;
        log::error(err);
        return false;
    }
    return activateDef(def, def->name.empty() ? std::string(name) : def->name);
}

bool Engine::loadSceneFromDef(const std::shared_ptr<const SceneDef>& def) {
    return activateDef(def, def->name);
}

bool Engine::activateDef(const std::shared_ptr<const SceneDef>& def, const std::string& name) {
    Impl& m = *impl_;
    SceneBuilder builder(def);
    std::vector<SceneObject*> roots;
    std::string err;
    if (!builder.buildScene(roots, err)) {
        SceneBuilder::discard(roots);
        lastLoadError_ = err;
        log::error(err);
        return false;
    }
    lastLoadError_.clear();
    // The old scene goes whole: hooks, delayed calls and routines with it.
    const std::vector<SceneObject*> old = m.sceneRoots.live();
    for (SceneObject* r : old) {
        if (detail::objectSlots().get(r->id()) == r) destroyNow(r);
    }
    m.sceneRoots.clear();
    m.activeSceneId = ++m.sceneCounter;
    activeScene_ = name;
    for (SceneObject* r : roots) attachAndActivate(r, nullptr);
    for (EngineService* s : std::vector<EngineService*>(m.services)) s->sceneLoaded();
    return true;
}

void Engine::applyLoads() {
    Impl& m = *impl_;
    // Asynchronous loads advance one step a frame: the read is under way, then read (or failed), then held at 0.9
    // until activation is allowed.
    for (size_t i = 0; i < m.asyncLoads.size();) {
        Impl::AsyncLoad& load = m.asyncLoads[i];
        const std::shared_ptr<SceneLoadOperation> op = load.op;
        if (op->step == 0) {
            // The file is read and parsed on a thread of its own between this frame and the next, which takes the
            // result: a loading screen keeps drawing meanwhile, and the frame that asked is not slowed down by it.
            const std::string path = sceneFilePath(op->sceneName);
            try {
                load.read = std::async(std::launch::async, readSceneFileAt, path, op->sceneName);
            } catch (const std::system_error&) {
                load.read = std::async(std::launch::deferred, readSceneFileAt, path, op->sceneName);  // no thread
            }
            op->step = 1;
            op->progressValue = 0.5f;
            ++i;
            continue;
        }
        if (op->step == 1) {
            SceneFileRead read = load.read.get();
            if (!read.def) {
                lastLoadError_ = read.err;
                log::error(read.err);
                op->done = true;
                op->progressValue = 1.f;
                m.asyncLoads.erase(m.asyncLoads.begin() + static_cast<long>(i));
                continue;
            }
            op->def = std::move(read.def);
            op->step = 2;
            op->progressValue = 0.9f;
            ++i;
            continue;
        }
        if (op->allowSceneActivation) {
            m.asyncLoads.erase(m.asyncLoads.begin() + static_cast<long>(i));
            activateDef(op->def, op->def->name.empty() ? op->sceneName : op->def->name);
            op->progressValue = 1.f;
            op->done = true;
            continue;
        }
        ++i;
    }
    if (m.loadPending) {
        m.loadPending = false;
        const std::string name = m.loadName;
        loadSceneNow(name);
    }
}

}  // namespace eng
