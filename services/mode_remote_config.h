// The menu's mode buttons as the remote "mode" chooses: variant B locks the
// off-road, flying, lot-parking and endless buttons until the player's
// progress unlocks each; variant C does the same for the first two only.
#pragma once

#include "platform/core/registry.h"

class ModeRemoteConfig : public eng::Component {
    ENG_COMPONENT(ModeRemoteConfig)
public:
    // The menu's mode buttons; child 1 of each is the overlay shown while it is locked.
    eng::ObjRef OffroadMode, FlyingMode, LotMasterMode, EndlessMode;

    // Variant B: all four locked, each unlocked by its progress key.
    void CheckVariableB();
    // Variant C: the off-road and flying buttons only.
    void CheckVariableC();

    void start() override;

    static void bind(eng::ClassBuilder<ModeRemoteConfig>& b);
};
