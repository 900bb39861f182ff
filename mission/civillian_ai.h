// Pedestrians on the pavement. `CivillianAI` cowers and faces the bus when it
// comes within 3 m and walks on when it has gone; hit by the bus it dies,
// cries out and vanishes 5 s later. `NPC` stops and watches the bus inside its
// alert volume; hit, it shouts, falls, shows a skull and vanishes.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/registry.h"

#include <vector>

namespace eng {
class Collider;
struct Collision;
}  // namespace eng

class CivillianAI : public eng::Component {
    ENG_COMPONENT(CivillianAI)
public:
    std::vector<eng::Ref<eng::AudioSource>> voices;  // the first three are its cries
    eng::ObjRef Target;    // the player's bus
    float distance = 0.f;  // m to the bus, last frame

    static constexpr float kFearDistance = 3.f;
    static constexpr float kDisableAfter = 5.f;

    void update() override;
    void onCollisionEnter(const eng::Collision& c) override;
    void Deactivate();

    bool dead() const { return dead_; }
    static void bind(eng::ClassBuilder<CivillianAI>& b);

private:
    bool dead_ = false;
};

class NPC : public eng::Component {
    ENG_COMPONENT(NPC)
public:
    bool Check = false;  // the bus is inside its alert volume
    eng::Ref<eng::AudioSource> Shout;

    static constexpr float kSkullAfter = 2.f;
    static constexpr float kDisableAfter = 5.f;

    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void onCollisionEnter(const eng::Collision& c) override;
    void TurnOnSkull();
    void DisableBody();

    static void bind(eng::ClassBuilder<NPC>& b);

private:
    bool dying() const;
};
