/*
 * Keeps the latest value of the move action, so that GetInput can answer at any moment between
 * input events. Enabling subscribes to the action and turns it on; disabling undoes both and
 * clears the kept value.
 */
#include "slalom/vehicle_player_input.h"

ENG_REGISTER(VehiclePlayerInput)

void VehiclePlayerInput::bind(eng::ClassBuilder<VehiclePlayerInput>& b) {
    b.base<VehicleInputSource>().field("movementInput", &VehiclePlayerInput::movementInput).field(
        "moveAction", &VehiclePlayerInput::moveAction);
}

void VehiclePlayerInput::onEnable() { listen(true); }

void VehiclePlayerInput::onDisable() {
    listen(false);
    // Once unsubscribed, no event reports the release of a held key, so its value would still be
    // there on the next enable.
    movementInput = eng::Vec2(0.f);
}

void VehiclePlayerInput::listen(bool on) {
    if (!moveAction) return;
    if (on) {
        const eng::Ref<VehiclePlayerInput> self(this);
        auto take = [self](const eng::InputActionContext& ctx) {
            if (VehiclePlayerInput* p = self.get()) p->OnMove(ctx.value);
        };
        performed_ = moveAction->onPerformed(take);
        canceled_ = moveAction->onCanceled(take);
        moveAction->enable();
    } else {
        moveAction->removeListener(performed_);
        moveAction->removeListener(canceled_);
        moveAction->disable();
    }
}
