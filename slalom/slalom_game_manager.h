// Puts the bus chosen in the garage into the slalom scene and points the
// chase camera at it.
#pragma once

#include "platform/core/registry.h"
#include "platform/physics/vehicle.h"

#include <vector>

class Slalom_GameManager : public eng::Component {
    ENG_COMPONENT(Slalom_GameManager)
public:
    std::vector<eng::ObjRef> Buses;     // in garage order
    eng::Ref<eng::ChaseCamera> rigCamera;
    eng::ObjRef Player;                 // the chosen bus

    void awake() override;
    static void bind(eng::ClassBuilder<Slalom_GameManager>& b);
};
