// The start-up component of the analytics service in a loaded scene: the check
// runs on a worker, its answer arrives on the main thread at a later frame, and
// the scene hears about it through the events it wired.
#include "services/firebase_init.h"

#include "platform/system/analytics.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/core/paths.h"
#include "platform/core/scene_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace analytics = eng::analytics;

std::vector<std::string>& heard() {
    static std::vector<std::string> h;
    return h;
}

// A scene object that subscribes to the start-up events in the scene file.
class InitListener : public eng::Component {
    ENG_COMPONENT(InitListener)
public:
    void Ready() { heard().push_back("Ready"); }
    void Failed(std::string why) { heard().push_back("Failed " + why); }
    void Ping() { heard().push_back("Ping"); }
    static void bind(eng::ClassBuilder<InitListener>& b) {
        b.op("Ready", &InitListener::Ready).op("Failed", &InitListener::Failed).op("Ping", &InitListener::Ping);
    }
};
ENG_REGISTER(InitListener)

const char* kScene = R"({ "scene": "Boot", "objects": [
  { "name": "Listener", "components": [ { "type": "InitListener" } ] },
  { "name": "Firebase", "components": [ { "type": "FirebaseInit",
      "OnInitialized": [ { "target": "Listener", "component": "InitListener", "op": "Ready" } ],
      "OnInitializationFailed": [ { "target": "Listener", "component": "InitListener", "op": "Failed" },
                                  { "target": "Listener", "component": "InitListener", "op": "Ping" } ] } ] } ] })";

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        previousState_ = eng::paths::stateDir();
        eng::paths::setStateDir(dir_.file("state"));
        fresh();
    }
    // A new run: no scene, nothing pending, the service as it starts.
    void fresh() {
        eng::engine().reset();
        eng::installCoreServices();
        settle();
        analytics::reset();
        // Collection starts off so that only the component can switch it on.
        analytics::setCollectionEnabled(false);
        eng::log::clearMemory();
        heard().clear();
    }
    void TearDown() override {
        eng::engine().reset();
        settle();
        analytics::reset();
        eng::paths::setStateDir(previousState_);
    }

    // Lets answers still on their way from an earlier case arrive and go nowhere.
    static void settle() {
        eng::waitForWorkers();
        eng::drainMainThreadQueue();
    }

    static void load(const std::string& json) {
        std::string err;
        auto def = eng::parseScene(json, "boot.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
    }

    // One frame after the worker has answered, as the headless runner plays them.
    static void frame() {
        eng::waitForWorkers();
        eng::engine().frame(1.f / 60);
    }

    static FirebaseInit* component() { return eng::engine().findObjectOfType<FirebaseInit>(); }

    test::TempDir dir_{"startup"};
    std::string previousState_;
};

TEST_F(StartUp, AFinishedCheckRaisesOnInitializedWhateverStatusItReports) {
    for (analytics::DependencyStatus status : {analytics::DependencyStatus::Available,
                                               analytics::DependencyStatus::UpdateRequired,
                                               analytics::DependencyStatus::Unavailable}) {
        SCOPED_TRACE(static_cast<int>(status));
        fresh();
        analytics::setDependencyStatus(status);
        load(kScene);
        int fromCode = 0;
        std::thread::id ranOn;
        component()->OnInitialized.addListener([&] {
            ++fromCode;
            ranOn = std::this_thread::get_id();
            EXPECT_FALSE(analytics::collectionEnabled()) << "collection goes on after the event";
        });

        frame();  // start asks
        eng::waitForWorkers();
        EXPECT_TRUE(heard().empty()) << "the answer waits for the main thread";
        EXPECT_FALSE(analytics::collectionEnabled());

        frame();  // the answer arrives
        EXPECT_EQ(heard(), std::vector<std::string>{"Ready"});
        EXPECT_EQ(fromCode, 1);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        EXPECT_TRUE(analytics::collectionEnabled());
        EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "Firebase Initialised"), 1);

        for (int i = 0; i < 5; ++i) frame();
        EXPECT_EQ(heard().size(), 1u) << "the check runs once per start";
        EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "Firebase Initialised"), 1);
    }
}

TEST_F(StartUp, AFailedCheckRaisesOnlyTheFailureAndLeavesCollectionOff) {
    analytics::setDependencyCheckError("platform services missing");
    load(kScene);
    std::string caught;
    component()->OnInitializationFailed.addListener([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::runtime_error& err) {
            caught = err.what();
        }
    });
    int initialized = 0;
    component()->OnInitialized.addListener([&] { ++initialized; });

    frame();
    frame();
    EXPECT_EQ(heard(), (std::vector<std::string>{"Failed platform services missing", "Ping"}));
    EXPECT_EQ(caught, "platform services missing") << "code listeners get the exception itself";
    EXPECT_EQ(initialized, 0);
    EXPECT_FALSE(analytics::collectionEnabled());
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "Firebase Initialised"), 0);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0) << "the failure event is the only report";
}

TEST_F(StartUp, AnAnswerArrivingAfterTheSceneIsGoneTouchesNoObject) {
    struct Case {
        const char* what;
        std::string checkError;
        bool collectionAfter;
    };
    const std::vector<Case> cases = {
        {"check finished", "", true},
        {"check failed", "no services", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        analytics::setDependencyCheckError(c.checkError);
        load(kScene);
        frame();  // start asks
        eng::engine().reset();  // the scene and its listener go before the answer is read
        settle();
        EXPECT_TRUE(heard().empty());
        EXPECT_EQ(analytics::collectionEnabled(), c.collectionAfter);
        EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "Firebase Initialised"), c.collectionAfter ? 1 : 0);
    }
}

}  // namespace
