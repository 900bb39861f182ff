// The engine: owns every scene object, runs the frame loop, the delayed calls
// and routines, deferred destruction and the scene manager.
#pragma once

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct SceneDef;

// An asynchronous scene load: progress reaches 0.9 and holds there while
// activation is not allowed; done once the scene is active.
class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done; }
    float progress() const override { return progressValue; }
    bool allowSceneActivation = true;
    bool done = false;
    float progressValue = 0.f;
    std::string sceneName;
    int step = 0;
    std::shared_ptr<const SceneDef> def;
};

// A service that takes part in every frame (physics, input, ads, audio...).
class EngineService {
public:
    virtual ~EngineService() = default;
    // Start of the frame, before anything else (input, posted work, SDK callbacks).
    virtual void beginFrame() {}
    // One fixed physics step of `dt` seconds, after the components' fixed updates;
    // delivers its trigger and collision callbacks before returning.
    virtual void physicsStep(float dt) {}
    // After late updates.
    virtual void render() {}
    // Very end of the frame, after destruction and scene loads.
    virtual void endFrame() {}
    // An object is about to be destroyed (its components are still there).
    virtual void objectDestroyed(SceneObject& o) {}
    // The active scene was replaced.
    virtual void sceneLoaded() {}
};

// Where a service stands among the others: in every phase of a frame the services run in this order (and in the
// order they were added within one place), whichever of them the game happened to use first. Input is latched
// before the actions read it, posted work and the ad network's callbacks arrive before the physics steps, and the
// renderer and the sound see the frame's final state.
enum class ServiceOrder : int { Input, InputActions, Posted, Physics, Animation, Audio, Rendering, Game, Tools };

class Engine {
public:
    // The one engine of the process.
    static Engine& get();

    // Destroys every object and scene, clears timers, time and the build list (tests use it between cases).
    void reset();

    // ---- the frame ----
    // Runs one frame of `realDelta` real seconds.
    void frame(float realDelta);
    // Largest frame delta applied (seconds); longer frames are clamped.
    float maximumDeltaTime = 1.f / 3.f;
    float fixedDeltaTime = 0.02f;
    // The app goes to the background (true) or comes back (false): every active and enabled component hears it.
    void applicationPause(bool paused);
    // Runs the before-first-frame hooks that are due now, as the next frame
    // would before anything else (the headless runner shows a freshly swapped
    // scene with its start steps done).
    void runStartSteps() { runPendingStarts(); }
    void addService(EngineService* s, ServiceOrder order = ServiceOrder::Game);
    void removeService(EngineService* s);
    // The services in the order their hooks run.
    std::vector<EngineService*> services() const;

    // ---- objects ----
    // A new active root object in the active scene.
    SceneObject* createObject(std::string name);
    // Copies a template into the active scene; its hooks run at once if active.
    SceneObject* instantiate(const ObjectTemplate& t, SceneObject* parent = nullptr);
    SceneObject* instantiate(const ObjectTemplate& t, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Destroys at the end of the frame (children included).
    void destroy(SceneObject* o);
    void destroy(Component* c);
    // Keeps a root object alive across scene loads.
    void dontDestroyOnLoad(SceneObject* o);

    // Active objects with the tag.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // An object by name (or a path "A/B/C" from a root), active ones only, as the engine's find does.
    SceneObject* find(std::string_view nameOrPath) const;
    // Components of a type on active objects.
    template <class T> T* findObjectOfType() const;
    template <class T> std::vector<T*> findObjectsOfType() const;
    // The first active and enabled component whose type (or base) has the registered name.
    Component* findComponentByName(std::string_view typeName) const;
    // Root objects of the active scene, then the surviving ones.
    std::vector<SceneObject*> roots() const;
    std::vector<SceneObject*> sceneRoots() const;
    std::vector<SceneObject*> persistentRoots() const;

    // ---- scenes ----
    // The build list: index -> scene name (files content/scenes/NAME.json).
    void setBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return buildList_; }
    int buildIndexOf(std::string_view name) const;
    std::string activeSceneName() const { return activeScene_; }
    int activeSceneBuildIndex() const;
    // Replaces the active scene at the end of the frame. False when the name or index is unknown.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads over the next frames; activation waits for allowSceneActivation.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int buildIndex);
    // Loads a scene now, from a file or parsed definition; on failure logs the
    // loader's message, keeps the current scene and returns false.
    bool loadSceneNow(std::string_view name);
    bool loadSceneFromDef(const std::shared_ptr<const SceneDef>& def);
    // The message of the last failed scene load ("" after a good one).
    const std::string& lastLoadError() const { return lastLoadError_; }

    // ---- time ----
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime * (timeScale > 0 ? 1.f : 0.f) : delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    double time() const { return gameTime_; }
    double realTime() const { return realTime_; }
    long frameCount() const { return frameCount_; }
    float timeScale = 1.f;
    // Which phase of the frame is running (tests look at it).
    enum class Phase { Idle, BeginFrame, Start, Physics, Update, Timers, LateUpdate, Render, EndOfFrame, Destroy, Load };
    Phase phase() const { return phase_; }
    // How many components each per-frame hook runs over: the started and enabled ones, on active objects, whose type
    // overrides that hook.
    struct HookCounts {
        size_t update = 0, fixedUpdate = 0, lateUpdate = 0;
    };
    HookCounts hookCounts() const;

    // ---- scheduler (used by Component and the routine awaiters) ----
    void scheduleCall(Component& owner, const OperationInfo& op, float delay, float repeat);
    void cancelCalls(Component& owner, std::string_view method);  // empty: all
    bool hasCalls(const Component& owner, std::string_view method) const;
    RoutineHandle startRoutine(Component& owner, Routine r, std::string_view name);
    void stopRoutine(RoutineHandle h);
    void stopRoutines(Component& owner, std::string_view name, bool all);
    bool routineRunning(RoutineHandle h) const;
    size_t pendingCallCount() const;
    size_t runningRoutineCount() const;

    // Internal hooks used by the object model.
    void objectActivated(SceneObject& o);
    void componentEnabled(Component& c);
    void componentDisabled(Component& c);
    void componentAdded(Component& c);
    void detachRoot(SceneObject* o);
    void attachRoot(SceneObject* o);
    // A fresh object that is part of no scene yet (the loader builds with these).
    SceneObject* newDetachedObject();
    // Frees an object that was never attached (no hooks run).
    void freeDetached(SceneObject* o);
    // Puts built objects into the active scene and runs their hooks.
    void attachAndActivate(SceneObject* root, SceneObject* parent);

    // The active routine waits register here.
    void waitGame(Routine::Handle h, float seconds);
    void waitReal(Routine::Handle h, float seconds);
    void waitNextFrame(Routine::Handle h);
    void waitEndOfFrame(Routine::Handle h);
    void waitCondition(Routine::Handle h, std::function<bool()> cond);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine();
    ~Engine();
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> buildList_;
    std::string activeScene_;
    std::string lastLoadError_;
    float delta_ = 0.f;
    float unscaledDelta_ = 0.f;
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    long frameCount_ = 0;
    bool inFixedStep_ = false;
    Phase phase_ = Phase::Idle;

    friend class SceneBuilder;
    void destroyNow(SceneObject* o);
    void destroyComponentNow(Component* c);
    void runPendingStarts();
    void joinHooks(Component& c);
    void compactLists();
    void applyLoads();
    bool activateDef(const std::shared_ptr<const SceneDef>& def, const std::string& name);
    template <class T> void collectOfType(SceneObject* o, std::vector<T*>& out, bool firstOnly) const;
};

inline Engine& engine() { return Engine::get(); }

template <class T>
void Engine::collectOfType(SceneObject* o, std::vector<T*>& out, bool firstOnly) const {
    if (!o->activeInHierarchy() || o->pendingDestroy()) return;
    for (const auto& c : o->components()) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            if (!c->destroyed_) {
                out.push_back(t);
                if (firstOnly) return;
            }
        }
    }
    for (SceneObject* ch : o->children()) {
        if (firstOnly && !out.empty()) return;
        collectOfType(ch, out, firstOnly);
    }
}

template <class T>
T* Engine::findObjectOfType() const {
    std::vector<T*> out;
    for (SceneObject* r : roots()) {
        collectOfType(r, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
    std::vector<T*> out;
    for (SceneObject* r : roots()) collectOfType(r, out, false);
    return out;
}

}  // namespace eng
