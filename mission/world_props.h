// Small world actors placed on scene objects: coins, passing-car sounds,
// props that fall when the bus comes, the nitro flame, level switches by the
// saved chase stage, and a few markers.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/registry.h"

#include <vector>

namespace eng {
class Collider;
}

// A coin on the road: the bus picks it up for 1 cash.
class Coins : public eng::Component {
    ENG_COMPONENT(Coins)
public:
    static constexpr float kDisableAfter = 0.05f;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void DisableCoin();
    static void bind(eng::ClassBuilder<Coins>& b);
};

// A passing car's sound, heard while the player's bus is near.
class CarSoundController : public eng::Component {
    ENG_COMPONENT(CarSoundController)
public:
    float triggerDistance = 10.f;  // m
    void start() override;
    void update() override;
    static void bind(eng::ClassBuilder<CarSoundController>& b);

private:
    eng::Ref<eng::AudioSource> source_;
    eng::ObjRef bus_;
};

// Props held up until the bus enters the volume: then they fall and the camera shakes.
class Assetfalling : public eng::Component {
    ENG_COMPONENT(Assetfalling)
public:
    std::vector<eng::ObjRef> AssetObject;  // their rigid bodies start kinematic
    eng::ObjRef RigCamera;                 // carries the shake tween
    void onTriggerEnter(eng::Collider& other) override;
    static void bind(eng::ClassBuilder<Assetfalling>& b);
};

// The nitro flame goes out a second after it shows.
class DisableNitro : public eng::Component {
    ENG_COMPONENT(DisableNitro)
public:
    void onEnable() override;
    void NitroFalse();
    static void bind(eng::ClassBuilder<DisableNitro>& b);
};

// Keeps the box collider of its first grandchild solid.
class EnableCollider : public eng::Component {
    ENG_COMPONENT(EnableCollider)
public:
    void update() override;
    static void bind(eng::ClassBuilder<EnableCollider>& b) { (void)b; }
};

// Stays only in chase stage 2 ("EndlessStage").
class ExcavatorActivation : public eng::Component {
    ENG_COMPONENT(ExcavatorActivation)
public:
    void start() override;
    static void bind(eng::ClassBuilder<ExcavatorActivation>& b) { (void)b; }
};

// Stays in every chase stage but 2.
class TurnOnWater : public eng::Component {
    ENG_COMPONENT(TurnOnWater)
public:
    void start() override;
    static void bind(eng::ClassBuilder<TurnOnWater>& b) { (void)b; }
};

// Stops its object's animation where it is.
class ResetAndFalse : public eng::Component {
    ENG_COMPONENT(ResetAndFalse)
public:
    void ResetPosition();
    static void bind(eng::ClassBuilder<ResetAndFalse>& b);
};

// A camera kept for the editor only: it goes as soon as it is created.
class DummyCam : public eng::Component {
    ENG_COMPONENT(DummyCam)
public:
    void awake() override;
    static void bind(eng::ClassBuilder<DummyCam>& b) { (void)b; }
};

// Marks a traffic car; no behaviour.
class TrafficData : public eng::Component {
    ENG_COMPONENT(TrafficData)
public:
    static void bind(eng::ClassBuilder<TrafficData>& b) { (void)b; }
};
