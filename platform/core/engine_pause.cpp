// The app's trips to the background, delivered to the components.
#include "platform/core/engine.h"

namespace eng {

void Engine::applicationPause(bool paused) {
    // Gathered first: a hook may activate, deactivate or destroy other objects, and one taken out meanwhile is skipped.
    std::vector<Ref<Component>> listeners;
    std::vector<SceneObject*> stack;
    const std::vector<SceneObject*> all = roots();
    for (auto it = all.rbegin(); it != all.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) listeners.emplace_back(c.get());
        for (auto ch = o->children().rbegin(); ch != o->children().rend(); ++ch) stack.push_back(*ch);
    }
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.get();
        if (!c || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->onApplicationPause(paused);
    }
}

}  // namespace eng
