#pragma once

#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A particle effect. play, stop and clear act on the particle systems below
// it too. A system that does not loop stops emitting after its duration and
// stops playing once its last particles are gone.
class ParticleSystem : public Component {
    ENG_COMPONENT(ParticleSystem)
public:
    float duration = 5.f;       // seconds of emission per cycle
    float startLifetime = 5.f;  // seconds each particle lives
    bool looping = true;
    bool playOnAwake = true;
    Color startColor{1.f};
    float simulationSpeed = 1.f;
    // Weather falls all round whoever looks: with `aroundViewer` the view draws `maxParticles` specks of
    // `startSize` (a flake, or a streak `stretch` times as tall) falling at `fallSpeed` m/s through a box of
    // `areaSize` metres about the eye, for as long as the system plays.
    bool aroundViewer = false;
    int maxParticles = 0;
    float startSize = 0.1f;
    float stretch = 1.f;
    float fallSpeed = 1.f;
    float areaSize = 40.f;

    void play(bool withChildren = true);
    // Stops emitting; the particles already out live on unless `clearParticles`.
    void stop(bool withChildren = true, bool clearParticles = false);
    void pause(bool withChildren = true);
    // Removes the particles already out.
    void clear(bool withChildren = true);
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const;
    // Particles are out (or still coming).
    bool isAlive() const;
    // Seconds into the current cycle.
    float time() const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void bind(ClassBuilder<ParticleSystem>& b);

private:
    enum class State { Stopped, Playing, Paused };
    void playSelf();
    void stopSelf(bool clearParticles);
    void opPlay() { play(); }
    void opStop() { stop(); }
    void opClear() { clear(); }
    void opPause() { pause(); }
    State state_ = State::Stopped;
    bool emitting_ = false;
    double time_ = 0.0;
    double aliveUntil_ = 0.0;  // seconds of `time_` when the last particle dies
};

}  // namespace eng
