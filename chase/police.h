// Police cars: each one turns smoothly towards the bus and drives at it; one
// that touches the bus kills it, two that touch each other both explode and
// score. Every car carries a siren and a pair of blinking lamps.
#pragma once

#include "platform/media/audio.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace chase {

// The numbers of one kind of police car.
struct CopData {
    static constexpr const char* kRecordName = "CopData";
    float _moveSpeed = 8.f;      // m/s
    float _rotationSpeed = 2.f;  // factor per second of the turn towards the bus
    static void bind(eng::RecordBuilder<CopData>& b) {
        b.field("_moveSpeed", &CopData::_moveSpeed).field("_rotationSpeed", &CopData::_rotationSpeed);
    }
};

// The shared data of the police cars: index 0 the common car, 1 the rarer one.
struct GameData {
    static constexpr const char* kRecordName = "GameData";
    std::vector<CopData> _cops;
    const std::vector<CopData>& Cops() const { return _cops; }
    static void bind(eng::RecordBuilder<GameData>& b) { b.field("_cops", &GameData::_cops); }
};

class GameManager_CarvsCops;

class Police : public eng::Component {
    ENG_COMPONENT(Police)
public:
    GameData _data;
    int _copIndex = 0;  // 0 common, 1 rarer: selects the numbers and the points
    eng::Ref<eng::AudioSource> _sirenSource;
    eng::ObjRef _target;  // the bus
    eng::Ref<GameManager_CarvsCops> _gameManager;
    CopData _cop;

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(const eng::Collision& c) override;

    static void bind(eng::ClassBuilder<Police>& b);
};

// Blinks the two lamps of a police car in turn, every 0.4 to 0.6 seconds.
class CopsLight : public eng::Component {
    ENG_COMPONENT(CopsLight)
public:
    std::vector<eng::ObjRef> _light;  // the two lamps
    bool _switchLight = false;

    void start() override;

    static void bind(eng::ClassBuilder<CopsLight>& b);

private:
    eng::Routine blink();
};

}  // namespace chase
