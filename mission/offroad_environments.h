// The off-road scenery's two texture sets: the normal one, and snow on
// off-road levels 3 and 4 (and level 6 of any other mode played in the
// off-road scene); off-road level 6 starts without the sun and a storm comes
// up 35 seconds in.
#pragma once

#include "platform/core/registry.h"
#include "platform/media/material.h"
#include "platform/media/texture.h"

#include <memory>
#include <vector>

// One texture set: a texture for each of the nine scenery materials, in their order.
struct Environmentdetails {
    std::shared_ptr<eng::Texture> RoadTex, TerrainTex, TreesTex, TunnelTex, RockTex, ParkTex, OuterTex, OtherTex,
        FenceTex;
    static constexpr const char* kRecordName = "Environmentdetails";
    static void bind(eng::RecordBuilder<Environmentdetails>& b);
};

class OffroadEnvironments : public eng::Component {
    ENG_COMPONENT(OffroadEnvironments)
public:
    std::shared_ptr<eng::Material> Road, Terrain, Trees, Tunnel, Rock, Park, Outer, Other, Fence;
    std::vector<Environmentdetails> Env;  // 0 normal, 1 snow
    eng::ObjRef DirectionalLight;

    static constexpr float kStormDelay = 35.f;

    void start() override;
    // The storm particles of the level controller come on.
    void StormOn();
    int textureSet() const { return abc; }

    static void bind(eng::ClassBuilder<OffroadEnvironments>& b);

private:
    void snowSetUp();
    int abc = 0;
};
