/*
 * Dresses the off-road scene for the level being started. start reads the mode and level from the
 * hand-over, lets snowSetUp switch the texture set and weather where needed, and then writes the
 * chosen set's textures into the scenery materials. The index abc carries the choice between these
 * steps, so it has to be settled before the textures are applied. A storm is left to a delayed
 * call.
 */
#include "mission/offroad_environments.h"

#include "mission/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "state/handover.h"

ENG_REGISTER(OffroadEnvironments)

void Environmentdetails::bind(eng::RecordBuilder<Environmentdetails>& b) {
    b.field("RoadTex", &Environmentdetails::RoadTex)
        .field("TerrainTex", &Environmentdetails::TerrainTex)
        .field("TreesTex", &Environmentdetails::TreesTex)
        .field("TunnelTex", &Environmentdetails::TunnelTex)
        .field("RockTex", &Environmentdetails::RockTex)
        .field("ParkTex", &Environmentdetails::ParkTex)
        .field("OuterTex", &Environmentdetails::OuterTex)
        .field("OtherTex", &Environmentdetails::OtherTex)
        .field("FenceTex", &Environmentdetails::FenceTex);
}

void OffroadEnvironments::bind(eng::ClassBuilder<OffroadEnvironments>& b) {
    b.field("Road", &OffroadEnvironments::Road)
        .field("Terrain", &OffroadEnvironments::Terrain)
        .field("Trees", &OffroadEnvironments::Trees)
        .field("Tunnel", &OffroadEnvironments::Tunnel)
        .field("Rock", &OffroadEnvironments::Rock)
        .field("Park", &OffroadEnvironments::Park)
        .field("Outer", &OffroadEnvironments::Outer)
        .field("Other", &OffroadEnvironments::Other)
        .field("Fence", &OffroadEnvironments::Fence)
        .field("Env", &OffroadEnvironments::Env)
        .field("DirectionalLight", &OffroadEnvironments::DirectionalLight)
        .field("abc", &OffroadEnvironments::abc)
        .op("StormOn", &OffroadEnvironments::StormOn);
}

namespace {

// Falls back to a search of the scene, so it also works while Instance is not filled. The result
// can still be null, and callers check it.
GameManager* levelController() {
    if (GameManager* gm = GameManager::Instance.get()) return gm;
    const auto all = eng::engine().findObjectsOfType<GameManager>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace

// Must run before start looks up the texture set, since it selects set 1. The textures change even
// if the light, the controller or the particles are missing.
void OffroadEnvironments::snowSetUp() {
    abc = 1;
    if (DirectionalLight) DirectionalLight->setActive(false);
    if (GameManager* gm = levelController()) {
        if (gm->SnowParticles) gm->SnowParticles->setActive(true);
    }
}

// For example, OffroadMode level 4 takes the snow branch and uses set 1; level 5 matches no branch
// and keeps the set in abc, 0 by default; level 6 keeps it too, but loses the light and gets the
// storm.
void OffroadEnvironments::start() {
    const int level = handover::LevelIndex;
    if (handover::Modename == "OffroadMode") {
        if (level == 3 || level == 4) {
            snowSetUp();
        } else if (level == 6) {
            if (DirectionalLight) DirectionalLight->setActive(false);
            invoke(&OffroadEnvironments::StormOn, kStormDelay);
        }
    } else if (level == 6) {
        snowSetUp();
    }
    // When Env has no entry for abc the materials keep the textures they have.
    if (const Environmentdetails* set = eng::at(Env, abc, "Env")) {
        // The table holds pointers to the shared pointers, so nothing is copied. Each material
        // must stand beside its own texture: a swapped pair would still compile, as the types are
        // the same.
        const std::pair<const std::shared_ptr<eng::Material>*, const std::shared_ptr<eng::Texture>*> pairs[] = {
            {&Road, &set->RoadTex},     {&Terrain, &set->TerrainTex}, {&Trees, &set->TreesTex},
            {&Tunnel, &set->TunnelTex}, {&Rock, &set->RockTex},       {&Park, &set->ParkTex},
            {&Outer, &set->OuterTex},   {&Other, &set->OtherTex},     {&Fence, &set->FenceTex},
        };
        // Shared materials: every object using them changes, for the rest of the run.
        for (const auto& [material, texture] : pairs) {
            // Only the material is checked; an empty texture in the set is handed on as it is.
            if (*material) (*material)->setMainTexture(*texture);
        }
    }
}

// Looks the controller up again when the delay has run out and does not keep a pointer across the
// wait.
void OffroadEnvironments::StormOn() {
    if (GameManager* gm = levelController()) {
        if (gm->StormPartilces) gm->StormPartilces->setActive(true);
    }
}
