// The player's input source: the value of the move action of the
// action-based input system (keys, a gamepad's stick or pad arrows).
#pragma once

#include "platform/media/input_actions.h"
#include "slalom/vehicle_input_source.h"

#include <memory>

class VehiclePlayerInput : public VehicleInputSource {
    ENG_COMPONENT(VehiclePlayerInput)
public:
    eng::Vec2 movementInput{0.f};
    std::shared_ptr<eng::InputAction> moveAction;  // a value action

    eng::Vec2 GetInput() override { return movementInput; }
    // The move action's 2-D value.
    void OnMove(eng::Vec2 value) { movementInput = value; }

    void onEnable() override;
    void onDisable() override;

    static void bind(eng::ClassBuilder<VehiclePlayerInput>& b);

private:
    void listen(bool on);
    int performed_ = 0;
    int canceled_ = 0;
};
