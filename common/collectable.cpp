/*
 * Handles taking a pick-up: onTriggerEnter lets only the player through to Collect, which can also
 * be called by name. Collect marks the pick-up and disables its collider first, then tells the
 * listeners, and last starts the tweens that end by deactivating the object.
 */
#include "common/collectable.h"

#include "platform/ui/tween.h"

ENG_REGISTER(Collectable)

void Collectable::bind(eng::ClassBuilder<Collectable>& b) {
    b.field("onCollected", &Collectable::onCollected).field("collected", &Collectable::collected).op("Collect",
                                                                                                     &Collectable::Collect);
}

void Collectable::onTriggerEnter(eng::Collider& other) {
    // The player's collider may sit on a child of the tagged root that carries its body.
    const bool player = other.object().compareTag("Player") ||
                        (other.attachedRigidbody() && other.attachedRigidbody()->object().compareTag("Player"));
    if (player) Collect();
}

void Collectable::Collect() {
    if (collected) return;
    // Set before the listeners run, so a listener that calls Collect again returns at once.
    collected = true;
    if (auto* c = object().getComponentInChildren<eng::Collider>(true)) c->setEnabled(false);
    if (refill) refill();
    onCollected.invoke();
    eng::tween::rotate(object(), eng::Vec3(0.f, 180.f, 0.f), 1.f);
    eng::SceneObject& self = object();
    // The tween callbacks run later and look the object up again through this reference, as it may
    // be gone by then.
    const eng::ObjRef ref = self.ref();
    eng::tween::jump(self, self.transform.position() + eng::Vec3(0.f, 2.f, 0.f), 1.f, 1, 1.f)
        .onStart([ref] {
            if (eng::SceneObject* o = ref.get()) eng::tween::punchScale(*o, eng::Vec3(1.2f), 1.f, 0, 0.f);
        })
        .onComplete([ref] {
            if (eng::SceneObject* o = ref.get()) o->setActive(false);
        });
}
