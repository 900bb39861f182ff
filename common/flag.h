// On a bus model: hides the flag until a flag has been bought and the sticker
// until a sticker has been bought.
#pragma once

#include "platform/core/registry.h"

class Flag : public eng::Component {
    ENG_COMPONENT(Flag)
public:
    eng::ObjRef Flags;    // the bus's flag object
    eng::ObjRef Sticker;  // the bus's sticker object

    void start() override;

    static void bind(eng::ClassBuilder<Flag>& b);
};
