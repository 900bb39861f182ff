/*
 * Counts the pick-ups below its object and reports when the last is taken. awake collects them,
 * subscribes to each one's event and fixes the total; from then on each event leads to OnCollect.
 */
#include "slalom/collectable_manager.h"

ENG_REGISTER(CollectableManager)

void CollectableManager::bind(eng::ClassBuilder<CollectableManager>& b) {
    b.field("OnAllCollected", &CollectableManager::OnAllCollected)
        .field("collectables", &CollectableManager::collectables)
        .field("amount", &CollectableManager::amount)
        .field("collected", &CollectableManager::collected)
        .op("OnCollect", &CollectableManager::OnCollect);
}

namespace {
// Active below `top`: the children's hierarchy flags are not set yet while the scene's hooks run from the top.
bool activeBelow(const eng::SceneObject& o, const eng::SceneObject& top) {
    for (const eng::SceneObject* p = &o; p && p != &top; p = p->parent()) {
        if (!p->activeSelf()) return false;
    }
    return true;
}
}  // namespace

void CollectableManager::awake() {
    collectables.clear();
    const eng::Ref<CollectableManager> self(this);
    for (Collectable* c : object().getComponentsInChildren<Collectable>(true)) {
        if (!activeBelow(c->object(), object())) continue;
        collectables.emplace_back(c);
        // The listener holds a reference, not a bare pointer, and checks it, so an event arriving
        // after the manager has gone does nothing.
        c->onCollected.addListener([self] {
            if (CollectableManager* m = self.get()) m->OnCollect();
        });
    }
    amount = static_cast<int>(collectables.size());
}

void CollectableManager::OnCollect() {
    ++collected;
    // Equality makes this fire at one count only: with amount 3 the third call raises the event,
    // and a fourth would raise nothing.
    if (collected == amount) OnAllCollected.invoke();
}
