// On a bus model: shows the driver the player chose and hides the sticker
// until a sticker has been bought.
#pragma once

#include "platform/core/registry.h"

#include <vector>

class Drivers : public eng::Component {
    ENG_COMPONENT(Drivers)
public:
    std::vector<eng::ObjRef> Driver;  // the driver models, one per driver item
    eng::ObjRef Sticker;              // the bus's sticker object

    void start() override;

    static void bind(eng::ClassBuilder<Drivers>& b);
};
