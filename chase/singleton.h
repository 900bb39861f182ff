// One instance per scene of a chase service (the sound manager, the menu
// manager), created on demand. The first component of the type in a scene
// becomes `instance`; a second one destroys its own object when created.
// Instances do not outlive their scene: the next scene's component takes over.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/quit.h"
#include "platform/core/registry.h"

namespace chase {

template <class T>
class Singleton : public eng::Component {
public:
    // The current instance; reads as empty once its object is destroyed.
    inline static eng::Ref<T> instance;
    // Set for the rest of the process once the app has begun to quit.
    inline static bool m_applicationIsQuitting = false;

    // The live instance: an existing component of the scene, or a new object named after the type carrying a
    // fresh one. Nothing once the app is quitting.
    static T* GetInstance() {
        if (quitting()) return nullptr;
        if (T* live = liveInstance()) return live;
        T* found = eng::engine().template findObjectOfType<T>();
        if (!found) {
            eng::SceneObject* o = eng::engine().createObject(T::staticClass().name);
            found = o->template addComponent<T>();
        }
        instance = eng::Ref<T>(found);
        return found;
    }

    // Destroys the instance's object.
    void DestroyObject() { eng::engine().destroy(&object()); }

    // Creation hook: the first one is the instance; a later one removes its own object.
    void awake() override {
        T* live = liveInstance();
        if (!live) {
            instance = eng::Ref<T>(static_cast<T*>(this));
        } else if (live != static_cast<T*>(this)) {
            eng::engine().destroy(&object());
        }
    }

    // Quit hook: a component destroyed while the app quits marks the rest of the process as quitting.
    void onDestroy() override {
        if (eng::application::quitRequested()) m_applicationIsQuitting = true;
    }

protected:
    static bool quitting() { return m_applicationIsQuitting || eng::application::quitRequested(); }
    // An instance whose object is on its way out counts as absent.
    static T* liveInstance() {
        T* t = instance.get();
        return t && !t->object().pendingDestroy() ? t : nullptr;
    }
};

}  // namespace chase
