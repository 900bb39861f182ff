// The loaders of the mission scenes' scenery: at scene start each opens its
// packed environment file from the read-only data folder on a worker, polls it
// every 0.1 s of real time behind a loading panel, places the environment
// template, marks it static and batches it. A missing or damaged file, or a
// template the file lacks, is one error line; the panel goes and the level
// stays playable without that scenery.
#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/media/packed_file.h"

#include <memory>
#include <string>

class EnvironmentBundleLoader : public eng::Component {
    ENG_COMPONENT(EnvironmentBundleLoader)
public:
    std::string templateName;
    eng::Vec3 position{0.f};
    eng::Quat rotation{1.f, 0.f, 0.f, 0.f};
    eng::ObjRef resourcesLoadPanelM;
    eng::ObjRef instantiatedObject;

    void awake() override;
    void start() override;
    void onDestroy() override;
    // Hides the loading panel.
    void OffRecourceM();
    // The opened file (nullptr before it is open, or when it could not be).
    const eng::PackedFile* file() const { return file_.get(); }

    static void bind(eng::ClassBuilder<EnvironmentBundleLoader>& b);

protected:
    // The file under the read-only data folder, starting with "/".
    virtual const char* filePath() const { return ""; }

private:
    eng::Routine load(std::string path);
    std::unique_ptr<eng::PackedFile> file_;
};

class CityAssetBundleManager : public EnvironmentBundleLoader {
    ENG_COMPONENT(CityAssetBundleManager)
public:
    static void bind(eng::ClassBuilder<CityAssetBundleManager>& b);

protected:
    const char* filePath() const override { return "/AssetBundles/cityenvload"; }
};

class OffroadAssetBundleManager : public EnvironmentBundleLoader {
    ENG_COMPONENT(OffroadAssetBundleManager)
public:
    static void bind(eng::ClassBuilder<OffroadAssetBundleManager>& b);

protected:
    const char* filePath() const override { return "/AssetBundles/offroadenvload"; }
};

// Marks an object and everything under it static.
void markStatic(eng::SceneObject& root);
