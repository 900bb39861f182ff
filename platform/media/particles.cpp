// Particle systems: headless they keep their play state on the game clock.
#include "platform/core/engine.h"
#include "platform/media/render.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(ParticleSystem)

namespace {

// The system itself, or it and every active system below it.
std::vector<ParticleSystem*> affected(ParticleSystem& self, bool withChildren) {
    if (!withChildren) return {&self};
    std::vector<ParticleSystem*> all = self.object().getComponentsInChildren<ParticleSystem>();
    // The search can leave out the system the call was made on, so it is put in front; the call
    // then acts on it in either case.
    if (std::find(all.begin(), all.end(), &self) == all.end()) all.insert(all.begin(), &self);
    return all;
}

}  // namespace

// Resuming from a pause keeps time_ and emitting_, so the effect goes on where it was. Only a
// start from Stopped sets the clock back to zero, and a call while playing changes nothing.
void ParticleSystem::playSelf() {
    if (!isActiveAndEnabled()) return;
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (state_ == State::Playing) return;
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0.0;
    aliveUntil_ = startLifetime;
}

// A stopped system may still have particles out, so a call that clears must get past the first
// test. Setting aliveUntil_ to time_ ends them, since isAlive asks for time_ < aliveUntil_.
void ParticleSystem::stopSelf(bool clearParticles) {
    if (state_ == State::Stopped && !clearParticles) return;
    emitting_ = false;
    if (clearParticles) aliveUntil_ = time_;
    state_ = State::Stopped;
}

void ParticleSystem::play(bool withChildren) {
    for (ParticleSystem* p : affected(*this, withChildren)) p->playSelf();
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    for (ParticleSystem* p : affected(*this, withChildren)) p->stopSelf(clearParticles);
}

void ParticleSystem::pause(bool withChildren) {
    for (ParticleSystem* p : affected(*this, withChildren)) {
        if (p->state_ == State::Playing) p->state_ = State::Paused;
    }
}

void ParticleSystem::clear(bool withChildren) {
    for (ParticleSystem* p : affected(*this, withChildren)) p->aliveUntil_ = p->time_;
}

float ParticleSystem::time() const {
    // With duration 5 and time_ 12 a looping system reports 2, a single-shot one 5. The test on
    // duration keeps fmod from dividing by zero.
    if (looping && duration > 0.f) return static_cast<float>(std::fmod(time_, static_cast<double>(duration)));
    return static_cast<float>(std::min(time_, static_cast<double>(duration)));
}

bool ParticleSystem::isEmitting() const { return state_ == State::Playing && emitting_; }

bool ParticleSystem::isAlive() const { return isEmitting() || time_ < aliveUntil_; }

void ParticleSystem::onEnable() {
    // Starts this system alone; a child has its own playOnAwake to decide by.
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    stopSelf(true);
    time_ = 0.0;
    aliveUntil_ = 0.0;
}

// Time also runs while Stopped as long as particles are out, so they can die off; a pause freezes
// it. A negative simulationSpeed counts as 0, so the clock never runs backwards.
void ParticleSystem::update() {
    if (state_ == State::Paused) return;
    if (state_ == State::Stopped && !isAlive()) return;
    time_ += static_cast<double>(engine().deltaTime()) * std::max(0.f, simulationSpeed);
    if (emitting_) {
        if (!looping && time_ >= duration) {
            emitting_ = false;
            // Counts from duration, not from time_, so a long frame adds no life: with duration 5
            // and startLifetime 5, a frame landing on 5.3 still gives 10.
            aliveUntil_ = static_cast<double>(duration) + startLifetime;
        } else {
            // While emitting, the newest particle is taken as born now, which moves the end
            // forward every frame.
            aliveUntil_ = time_ + startLifetime;
        }
    }
    if (state_ == State::Playing && !emitting_ && time_ >= aliveUntil_) state_ = State::Stopped;
}

void ParticleSystem::bind(ClassBuilder<ParticleSystem>& b) {
    b.field("duration", &ParticleSystem::duration)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startColor", &ParticleSystem::startColor)
        .field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .field("aroundViewer", &ParticleSystem::aroundViewer)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("startSize", &ParticleSystem::startSize)
        .field("stretch", &ParticleSystem::stretch)
        .field("fallSpeed", &ParticleSystem::fallSpeed)
        .field("areaSize", &ParticleSystem::areaSize)
        .op("Play", &ParticleSystem::opPlay)
        .op("Stop", &ParticleSystem::opStop)
        .op("Pause", &ParticleSystem::opPause)
        .op("Clear", &ParticleSystem::opClear);
}

}  // namespace eng
