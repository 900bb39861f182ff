/*
 * Runs a road scene as a chain of delayed calls: entry shows the scene and brakes the bus,
 * CamShake follows after 2.9 s, and EndCutscene 1.2 s later hides the scene and releases the bus.
 * Each step schedules the next, so a missing camera or animator does not stop the chain.
 */
#include "mission/mid_level_cutscene.h"

#include "mission/game_manager.h"
#include "mission/camera_effects.h"
#include "mission/player_tag.h"
#include "mission/scene_helpers.h"
#include "platform/ui/animator.h"
#include "platform/physics/physics.h"

ENG_REGISTER(MidLevelCutscene)

void MidLevelCutscene::bind(eng::ClassBuilder<MidLevelCutscene>& b) {
    b.field("Cutscene", &MidLevelCutscene::Cutscene)
        .field("Camera", &MidLevelCutscene::Camera)
        .field("objanim", &MidLevelCutscene::objanim)
        .op("CamShake", &MidLevelCutscene::CamShake)
        .op("EndCutscene", &MidLevelCutscene::EndCutscene);
}

void MidLevelCutscene::onTriggerEnter(eng::Collider& other) {
    if (!actors::isPlayer(other)) return;
    if (Cutscene) Cutscene->setActive(true);
    if (auto* animator = mission::required<eng::Animator>(objanim, "MidLevelCutscene", "objanim", "animator")) {
        animator->setEnabled(true);
    }
    // High drag holds the bus through physics and leaves its controls alone. The body comes from
    // the collider that entered, while EndCutscene finds it through the level controller.
    if (eng::Rigidbody* body = other.attachedRigidbody()) body->setDrag(kHoldDrag);
    invoke(&MidLevelCutscene::CamShake, kShakeAfter);
    // The delayed calls run on with the volume gone, and the volume cannot fire again.
    object().setActive(false);
}

void MidLevelCutscene::CamShake() {
    if (auto* shake = mission::required<ShakeOurCamera>(Camera, "MidLevelCutscene", "Camera", "camera shake")) {
        shake->setEnabled(true);
    }
    // Scheduled even when the shake is missing, since only EndCutscene lifts the drag.
    invoke(&MidLevelCutscene::EndCutscene, kEndAfterShake);
}

// Sets the drag to 0, whatever value the bus had before the entry.
void MidLevelCutscene::EndCutscene() {
    if (Cutscene) Cutscene->setActive(false);
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->Player) {
        if (auto* body = gm->Player->getComponent<eng::Rigidbody>()) body->setDrag(0.f);
    }
}
