/*
 * Polls the counter every frame and turns its two numbers into the label's string. Nothing is
 * shown while the counter or the label is missing.
 */
#include "slalom/collected_counter.h"

#include <string>

ENG_REGISTER(CollectedCounter)

void CollectedCounter::bind(eng::ClassBuilder<CollectedCounter>& b) {
    b.field("collectableManager", &CollectedCounter::collectableManager).field("text", &CollectedCounter::text);
}

void CollectedCounter::awake() {
    if (!text) text = eng::Ref<eng::Text>(object().getComponent<eng::Text>());
}

void CollectedCounter::update() {
    const CollectableManager* m = collectableManager.get();
    eng::Text* t = text.get();
    if (!m || !t) return;
    std::string shown = std::to_string(m->collected) + " / " + std::to_string(m->amount);
    // Compared first, so the label is set only when a number has changed, not every frame.
    if (t->text != shown) t->setText(std::move(shown));
}
