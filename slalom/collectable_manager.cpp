#include "slalom/collectable_manager.h"

ENG_REGISTER(CollectableManager)

void CollectableManager::bind(eng::ClassBuilder<CollectableManager>& b) {
    b.field("OnAllCollected", &CollectableManager::OnAllCollected)
        .field("collectables", &CollectableManager::collectables)
        .field("amount", &CollectableManager::amount)
        .field("collected", &CollectableManager::collected)
        .op("OnCollect", &CollectableManager::OnCollect);
}

void CollectableManager::awake() {
    collectables.clear();
    const eng::Ref<CollectableManager> self(this);
    for (Collectable* c : object().getComponentsInChildren<Collectable>()) {
        collectables.emplace_back(c);
        c->onCollected.addListener([self] {
            if (CollectableManager* m = self.get()) m->OnCollect();
        });
    }
    amount = static_cast<int>(collectables.size());
}

void CollectableManager::OnCollect() {
    ++collected;
    if (collected == amount) OnAllCollected.invoke();
}
