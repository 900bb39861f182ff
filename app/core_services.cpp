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
    // A write is durable by the end of the frame that made it.
    void endFrame() override { prefs().endFrame(); }
};

}  // namespace

void installCoreServices() {
    static CoreServices services;
    engine().addService(&services);
    // Without a clock every recorded event would read game time 0.
    analytics::setClock([] { return engine().time(); });
    installPhysics();
}

}  // namespace eng
