#include "app/core_services.h"

#include "platform/system/ads.h"
#include "platform/system/analytics.h"
#include "platform/core/engine.h"
#include "platform/system/main_thread.h"
#include "platform/physics/physics.h"
#include "platform/core/prefs.h"

#include <malloc.h>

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
        if (sceneLoaded_) {
            prefs().compactLog();
            // The scene that went freed much of the heap, in arenas of the threads that read scenes too: without
            // handing the free pages back, a long run's resident memory climbs in steps while what it uses stays.
            malloc_trim(0);
        }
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
