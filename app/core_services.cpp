#include "app/core_services.h"

#include "platform/system/ads.h"
#include "platform/system/analytics.h"
#include "platform/core/engine.h"
#include "platform/system/main_thread.h"
#include "platform/physics/physics.h"
#include "platform/core/prefs.h"

namespace eng {

namespace {

class CoreServices : public EngineService {
public:
    void beginFrame() override {
        // Results of worker jobs (dependency checks, synthesised speech) reach the game here.
        drainMainThreadQueue();
        ads::pump(engine().realTime());
    }
    // A write is durable by the end of the frame that made it. A frame that loaded a scene is a long one anyway:
    // the store's log is copied back into its file there if it grew long.
    void endFrame() override {
        prefs().endFrame();
        if (sceneLoaded_) prefs().compactLog();
        sceneLoaded_ = false;
    }
    void sceneLoaded() override { sceneLoaded_ = true; }

private:
    bool sceneLoaded_ = false;
};

}  // namespace

void installCoreServices() {
    static CoreServices services;
    engine().addService(&services, ServiceOrder::Posted);
    // Without a clock every recorded event would read game time 0.
    analytics::setClock([] { return engine().time(); });
    installPhysics();
}

}  // namespace eng
