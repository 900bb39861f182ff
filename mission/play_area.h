// The ground a route level is played on: the corridor `limit` metres either
// side of its road. A bus that leaves it or drops below `floor` (through the
// ground, off the world) is put back at the last checkpoint it passed, or at
// the level's first, and a card says so for a few seconds.
#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

class PlayArea : public eng::Component {
    ENG_COMPONENT(PlayArea)
public:
    std::vector<eng::Vec3> points;  // the road's centre line, in the object's axes
    float limit = 40.f;             // m from the centre line
    float floor = -5.f;             // m, world height
    eng::ObjRef Message;            // the card shown when the bus is put back
    float messageSeconds = 3.f;
    int putBack = 0;  // times the bus was put back in this level

    void fixedUpdate() override;
    // Whether a world point lies outside the playable ground.
    bool outside(eng::Vec3 world) const;
    // Puts the bus back at the last checkpoint and shows the card.
    void PutBack();
    void HideMessage();

    static void bind(eng::ClassBuilder<PlayArea>& b);
};
