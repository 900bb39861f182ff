#include "mission/asset_bundle_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/paths.h"
#include "platform/media/packed_assets.h"
#include "platform/media/render.h"
#include "state/handover.h"
#include "state/mode.h"

#include <filesystem>

ENG_REGISTER(EnvironmentBundleLoader)
ENG_REGISTER(CityAssetBundleManager)
ENG_REGISTER(OffroadAssetBundleManager)

void EnvironmentBundleLoader::bind(eng::ClassBuilder<EnvironmentBundleLoader>& b) {
    b.field("templateName", &EnvironmentBundleLoader::templateName)
        .field("position", &EnvironmentBundleLoader::position)
        .field("rotation", &EnvironmentBundleLoader::rotation)
        .field("resourcesLoadPanelM", &EnvironmentBundleLoader::resourcesLoadPanelM)
        .field("instantiatedObject", &EnvironmentBundleLoader::instantiatedObject)
        .op("OffRecourceM", &EnvironmentBundleLoader::OffRecourceM);
}

void CityAssetBundleManager::bind(eng::ClassBuilder<CityAssetBundleManager>& b) { b.base<EnvironmentBundleLoader>(); }
void OffroadAssetBundleManager::bind(eng::ClassBuilder<OffroadAssetBundleManager>& b) {
    b.base<EnvironmentBundleLoader>();
}

void markStatic(eng::SceneObject& root) {
    root.isStatic = true;
    for (eng::SceneObject* c : root.children()) markStatic(*c);
}

void EnvironmentBundleLoader::awake() { startRoutine(load(eng::paths::readOnlyDataDir() + filePath()), "load"); }

void EnvironmentBundleLoader::start() {
    // Still loading: the panel covers the screen until the scenery is placed (or given up).
    if (!instantiatedObject && !file_ && resourcesLoadPanelM) resourcesLoadPanelM->setActive(true);
}

void EnvironmentBundleLoader::onDestroy() {
    if (file_) file_->unload();
    file_.reset();
}

void EnvironmentBundleLoader::OffRecourceM() {
    if (resourcesLoadPanelM) resourcesLoadPanelM->setActive(false);
}

eng::Routine EnvironmentBundleLoader::load(std::string path) {
    auto open = eng::pack::openAsync(path);
    // The first look is 0.1 s in, so the panel always shows before the scenery (or the error) does.
    do {
        co_await eng::WaitRealSeconds{0.1f};
    } while (!open->isDone());
    std::unique_ptr<eng::pack::PackReader> reader = open->take();
    if (std::error_code ec; !reader && !std::filesystem::exists(path, ec)) {
        // The packs are built from content/scenery/, not kept in the source tree: say which and how.
        eng::log::error("ENV Asset Bundle not loaded: " + path + " is missing (template \"" + templateName +
                        "\"); build the scenery packs with: cmake --build --preset default --target env_packs "
                        "(./play.sh builds them)");
        OffRecourceM();
        co_return;
    }
    if (!reader) {
        eng::log::error("ENV Asset Bundle not loaded: " + open->error() + " (template \"" + templateName + "\")");
        OffRecourceM();
        co_return;
    }
    file_ = std::make_unique<eng::PackedFile>(std::move(reader));
    std::string err;
    const eng::ObjectTemplate t = file_->loadTemplate(templateName, err);
    eng::SceneObject* placed = t ? eng::engine().instantiate(t, position, rotation) : nullptr;
    if (!placed) {
        eng::log::error("ENV Asset Bundle not loaded: " + (err.empty() ? path + ": not placed" : err) + " (template \"" +
                        templateName + "\")");
        OffRecourceM();
        co_return;
    }
    instantiatedObject = placed->ref();
    placed->setActive(true);
    // On the road only the running level's scenery stands: each level's edges and far hills reach out past
    // where its neighbours' roads lie. A parking lot keeps the whole city around it.
    const Mode mode = modes::current();
    if (mode == Mode::City || mode == Mode::Offroad) {
        const std::string running = "Level" + std::to_string(handover::LevelIndex);
        for (eng::SceneObject* level : placed->children()) {
            if (level->name.starts_with("Level")) level->setActive(level->name == running);
        }
    }
    if (file_) OffRecourceM();
    markStatic(*placed);
    eng::render::combineStatic(placed);
    eng::log::info("ENV Asset Bundle instantiated");
}
