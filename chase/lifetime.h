// Removes its object a number of game seconds after it appeared (explosions,
// one-off sound players). Independent of the routines of whoever made it.
#pragma once

#include "platform/core/registry.h"

namespace chase {

class Lifetime : public eng::Component {
    ENG_COMPONENT(Lifetime)
public:
    float seconds = 2.f;  // game seconds from creation to destruction
    float _age = 0.f;

    void update() override;

    static void bind(eng::ClassBuilder<Lifetime>& b);
};

}  // namespace chase
