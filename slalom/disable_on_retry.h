// Hides its object when the level was entered through a retry (intro
// dialogues and hints a retrying player has already seen).
#pragma once

#include "platform/core/registry.h"

class DisableOnRetry : public eng::Component {
    ENG_COMPONENT(DisableOnRetry)
public:
    void start() override;
    static void bind(eng::ClassBuilder<DisableOnRetry>& b) {}
};
