/*
 * Tracks what would be sounding without making any sound. Sources and positional sounds enter one
 * shared backend when started, each start taking a fresh id and leaving a record. The backend's
 * beginFrame() then counts them down on game time and drops those that have ended. Separately,
 * collect() turns the current state into voices with gain and pan for the listener's place,
 * without advancing anything.
 */
#include "platform/media/audio.h"

#include "platform/core/list.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/camera.h"
#include "platform/media/clip_library.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(AudioSource)
ENG_REGISTER(AudioListener)

// The null backend: keeps what would be sounding and advances it on the game clock.
class AudioBackend : public EngineService {
public:
    // The first call creates the backend and registers it with the engine, so any audio call may
    // come first.
    static AudioBackend& get() {
        // Never destroyed: the engine may still hold the pointer at exit.
        static AudioBackend* b = [] {
            auto* p = new AudioBackend();
            engine().addService(p, ServiceOrder::Audio);
            return p;
        }();
        return *b;
    }

    // Holds a source at most once. An entry may outlive its source, so check get() for null before
    // use.
    std::vector<Ref<AudioSource>> sounding;
    struct Positional {
        double left;  // seconds
        std::shared_ptr<AudioClip> clip;
        Vec3 position;
        float volume;
        std::uint64_t id;
    };
    std::vector<Positional> positional;
    // Shared by clips, one-shots and positional sounds, and not rewound by reset(), so an id is
    // not reused for a later sound.
    std::uint64_t nextId = 1;
    std::vector<audio::PlayRecord> records;
    float listenerVolume = 1.f;
    bool listenerPaused = false;

    // A source restarted while still listed must not be added again: two entries would advance it
    // twice a frame and end its sounds early.
    void track(AudioSource& s) {
        const Ref<AudioSource> r(&s);
        if (std::find(sounding.begin(), sounding.end(), r) == sounding.end()) sounding.push_back(r);
    }

    void record(const std::string& clip, const std::string& source, audio::PlayKind kind, float volume, bool mute,
                Vec3 position) {
        audio::PlayRecord r;
        r.clip = clip;
        r.source = source;
        r.kind = kind;
        r.volume = volume;
        // Distance is left out here: volume 0.5 under a listener volume of 0.5 gives 0.25 wherever
        // the source stands.
        r.audible = mute ? 0.f : volume * listenerVolume;
        r.position = position;
        r.time = engine().time();
        records.push_back(std::move(r));
        trimHistory(records);
    }

    void beginFrame() override {
        // Neither a paused listener nor a frame without game time moves or removes anything, so
        // stopped sources can stay listed until time runs again.
        if (listenerPaused) return;
        const double dt = engine().deltaTime();
        if (dt <= 0.0) return;
        // The predicate advances the source as well as judging it, which works because erase_if
        // applies it exactly once to each element.
        std::erase_if(sounding, [dt](const Ref<AudioSource>& r) {
            AudioSource* s = r.get();
            return !s || !advance(*s, dt);
        });
        for (Positional& p : positional) p.left -= dt;
        std::erase_if(positional, [](const Positional& p) { return p.left <= kEpsilon; });
    }

    std::vector<audio::Voice> collect();

    int voices() const {
        size_t n = positional.size();
        for (const Ref<AudioSource>& r : sounding) {
            const AudioSource* s = r.get();
            if (!s || s->paused_) continue;
            n += (s->playing_ ? 1 : 0) + s->oneShots_.size();
        }
        return static_cast<int>(n);
    }

private:
    // Absorbs rounding in summed steps: ten steps of 0.1 add up to slightly less than 1.0, and a
    // one-second sound should still end on the tenth.
    static constexpr double kEpsilon = 1e-9;

    // Moves a source on by `dt` game seconds; false once nothing of it sounds.
    static bool advance(AudioSource& s, double dt) {
        // A paused source stays listed while it has something to resume, because unPause() only
        // clears the flag and does not track the source again.
        if (s.paused_) return s.playing_ || !s.oneShots_.empty();
        // Only the speed counts here, not the direction: a 3-second clip lasts 2 seconds at pitch
        // 1.5 or -1.5, and at pitch 0 it never ends. position_ therefore grows even when playing
        // backwards.
        const double step = dt * std::fabs(s.pitch_);
        if (s.playing_) {
            const double length = s.clip ? s.clip->seconds() : 0.0;
            s.position_ += step;
            if (length <= 0.0) {
                s.playing_ = false;
                s.position_ = 0.0;
            } else if (s.position_ + kEpsilon >= length) {
                if (s.loop) {
                    // Keeps the overshoot so that the loop stays in time: 2.05 s into a 2 s clip
                    // becomes 0.05 s.
                    s.position_ = std::fmod(s.position_, length);
                } else {
                    s.playing_ = false;
                    s.position_ = 0.0;
                }
            }
        }
        // One-shots have no pitch of their own; they run at the source's current pitch, even if it
        // changed after they started.
        for (AudioSource::OneShot& o : s.oneShots_) o.left -= step;
        std::erase_if(s.oneShots_, [](const AudioSource::OneShot& o) { return o.left <= kEpsilon; });
        return s.playing_ || !s.oneShots_.empty();
    }
};

// ---- clip ----

float AudioClip::seconds() {
    // Fetching the clip may synthesise it. The result is stored in length, so later calls skip the
    // lookup, even if the name changes.
    if (length < 0.f) length = clips::get(name).seconds();
    return length;
}

// ---- source ----

void AudioSource::setVolume(float v) {
    // NaN would pass straight through std::clamp, so a value that is not finite is ignored and the
    // old one stays.
    if (std::isfinite(v)) volume_ = std::clamp(v, 0.f, 1.f);
}

void AudioSource::setPitch(float p) {
    if (std::isfinite(p)) pitch_ = std::clamp(p, -3.f, 3.f);
}

void AudioSource::setSpatialBlend(float b) {
    if (std::isfinite(b)) spatialBlend_ = std::clamp(b, 0.f, 1.f);
}

bool AudioSource::startable(const char* what) {
    if (isActiveAndEnabled()) return true;
    log::warning(std::string("AudioSource on \"") + object().path() + "\": " + what +
                 " while the source is not active and enabled");
    return false;
}

void AudioSource::play() {
    // A missing clip is ignored silently, an inactive source with a warning. Otherwise a playing
    // clip restarts under a new id, while one-shots carry on and resume if the source was paused.
    if (!clip || !startable("play")) return;
    playing_ = true;
    paused_ = false;
    position_ = 0.0;
    AudioBackend& b = AudioBackend::get();
    playId_ = b.nextId++;
    b.record(clip->name, object().path(), audio::PlayKind::Clip, volume_, mute, transform().position());
    b.track(*this);
}

// Leaves the source in the backend's list; with nothing left to sound it yields no voice, and the
// next advancing frame drops it.
void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0.0;
    oneShots_.clear();
}

void AudioSource::pause() {
    // An idle source must not become paused: playOneShot() does not clear the flag, so a later
    // one-shot would be held until unPause() or play().
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) {
        log::warning("AudioSource on \"" + object().path() + "\": one-shot without a clip");
        return;
    }
    if (!startable("one-shot")) return;
    AudioBackend& b = AudioBackend::get();
    // The scale has a floor of 0 but no ceiling, so a one-shot can be louder than its source:
    // volume 0.5 at scale 1.5 gives 0.75. With 0 as the first argument, std::max also turns NaN
    // into 0.
    oneShots_.push_back({std::max(0.f, c->seconds()), c, std::max(0.f, volumeScale), b.nextId++});
    b.record(c->name, object().path(), audio::PlayKind::OneShot, volume_ * std::max(0.f, volumeScale), mute,
             transform().position());
    b.track(*this);
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::playClipAtPoint(const std::shared_ptr<AudioClip>& c, Vec3 position, float volume) {
    if (!c) {
        log::warning("positional sound without a clip");
        return;
    }
    AudioBackend& b = AudioBackend::get();
    // There is no earlier value to keep here, so a volume that is not finite becomes silence; the
    // sound is still tracked and recorded.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    b.positional.push_back({std::max(0.f, c->seconds()), c, position, v, b.nextId++});
    b.record(c->name, "", audio::PlayKind::AtPoint, v, false, position);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// Position and one-shots are dropped, so a source enabled again starts its clip over instead of
// resuming.
void AudioSource::onDisable() { stop(); }

void AudioSource::bind(ClassBuilder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .property("pitch", &AudioSource::pitch, &AudioSource::setPitch)
        .property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::setSpatialBlend)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unPause)
        .op("SetVolume", &AudioSource::setVolume);
}

// ---- listener ----

float AudioListener::volume() { return AudioBackend::get().listenerVolume; }

// The value lives in the backend, not in a component, so it applies even when the scene has no
// AudioListener.
void AudioListener::setVolume(float v) {
    if (std::isfinite(v)) AudioBackend::get().listenerVolume = std::clamp(v, 0.f, 1.f);
}

bool AudioListener::paused() { return AudioBackend::get().listenerPaused; }
void AudioListener::setPaused(bool on) { AudioBackend::get().listenerPaused = on; }

void AudioListener::bind(ClassBuilder<AudioListener>&) {}

// ---- records ----

namespace audio {

// This is the live list: every start appends to it and may trim it, so copy entries that must
// outlast further sounds.
const std::vector<PlayRecord>& played() { return AudioBackend::get().records; }
void clearPlayed() { AudioBackend::get().records.clear(); }

// Still counts sounds while the listener is paused, when voices() returns none.
int voiceCount() { return AudioBackend::get().voices(); }

float attenuation(float distance, float minDistance, float maxDistance) {
    if (!std::isfinite(distance)) return 0.f;
    // The floor of 0.01 keeps the division below away from zero, and the far limit is never
    // allowed to fall below the near one.
    const float lo = std::max(minDistance, 0.01f);
    const float hi = std::max(maxDistance, lo);
    if (distance <= lo) return 1.f;
    if (distance >= hi) return 0.f;
    // The inverse-distance fall, eased to nothing over the last tenth before the far limit.
    const float fade = std::clamp((hi - distance) / (0.1f * hi), 0.f, 1.f);
    // With limits 1 and 500, a distance of 10 gives 0.1 with no fade; at 475 the fade is 25 / 50 =
    // 0.5, giving about 0.001.
    return lo / distance * fade;
}

namespace {

struct Ear {
    bool present = false;
    Vec3 position{0.f};
    Vec3 right{1.f, 0.f, 0.f};
};

Ear ear() {
    Ear e;
    const Transform* t = nullptr;
    for (AudioListener* l : engine().findObjectsOfType<AudioListener>()) {
        if (l->isActiveAndEnabled()) {
            t = &l->transform();
            break;
        }
    }
    if (!t) {
        if (const Camera* c = Camera::main()) t = &c->transform();
    }
    // With neither a listener nor a main camera, present stays false and place() leaves sounds
    // flat.
    if (!t) return e;
    e.present = true;
    e.position = t->position();
    e.right = t->right();
    return e;
}

// Distance and side of a sound at `at` for the ear, blended from flat (0) to fully positional (1).
void place(Voice& v, const Ear& e, Vec3 at, float blend, float minDistance, float maxDistance) {
    if (!e.present || blend <= 0.f) return;
    const Vec3 d = at - e.position;
    const float distance = glm::length(d);
    const float a = attenuation(distance, minDistance, maxDistance);
    // At blend 0.5 an attenuation of 0.2 becomes 0.5 + 0.1 = 0.6, so the flat half of the sound is
    // not affected by distance.
    v.attenuation = 1.f - blend + blend * a;
    v.gain *= v.attenuation;
    // Closer than a centimetre the direction is meaningless and the division could be by zero, so
    // the sound stays centred. Otherwise a fully positional sound 45 degrees to the right pans to
    // about 0.71.
    if (distance > 0.01f) v.pan = blend * std::clamp(glm::dot(d / distance, e.right), -1.f, 1.f);
}

}  // namespace

}  // namespace audio

std::vector<audio::Voice> AudioBackend::collect() {
    using namespace audio;
    AudioBackend& b = *this;
    std::vector<Voice> out;
    if (b.listenerPaused) return out;
    const Ear e = ear();
    for (const Ref<AudioSource>& r : b.sounding) {
        const AudioSource* s = r.get();
        if (!s || s->paused_) continue;
        const Vec3 at = s->transform().position();
        // Muted sounds are still listed, with gain 0, so that they keep their ids and the mixer
        // can keep them in step.
        const float base = s->mute ? 0.f : s->volume_ * b.listenerVolume;
        if (s->playing_ && s->clip) {
            Voice v;
            v.id = s->playId_;
            v.clip = s->clip->name;
            v.source = s->object().path();
            v.gain = base;
            v.pitch = s->pitch_;
            v.loop = s->loop;
            place(v, e, at, s->spatialBlend_, s->minDistance, s->maxDistance);
            out.push_back(std::move(v));
        }
        for (const AudioSource::OneShot& o : s->oneShots_) {
            Voice v;
            v.id = o.id;
            v.clip = o.clip ? o.clip->name : std::string();
            v.source = s->object().path();
            v.kind = PlayKind::OneShot;
            v.gain = base * o.scale;
            v.pitch = s->pitch_;
            place(v, e, at, s->spatialBlend_, s->minDistance, s->maxDistance);
            out.push_back(std::move(v));
        }
    }
    for (const AudioBackend::Positional& p : b.positional) {
        Voice v;
        v.id = p.id;
        v.clip = p.clip ? p.clip->name : std::string();
        v.kind = PlayKind::AtPoint;
        v.gain = p.volume * b.listenerVolume;
        // Always fully positional, with the same distance limits that an AudioSource has by
        // default.
        place(v, e, p.position, 1.f, 1.f, 500.f);
        out.push_back(std::move(v));
    }
    // Clamped only after distance is applied: a one-shot at 1.6 that is halved by distance sounds
    // at 0.8, not 0.5.
    for (Voice& v : out) v.gain = std::clamp(v.gain, 0.f, 1.f);
    return out;
}

namespace audio {

std::vector<Voice> voices() { return AudioBackend::get().collect(); }

void reset() {
    AudioBackend& b = AudioBackend::get();
    // Sources must be stopped before the list is cleared; otherwise they would go on reporting
    // that they play with nothing advancing them.
    for (const Ref<AudioSource>& r : b.sounding) {
        if (AudioSource* s = r.get()) s->stop();
    }
    b.sounding.clear();
    b.positional.clear();
    b.records.clear();
    b.listenerVolume = 1.f;
    b.listenerPaused = false;
}

}  // namespace audio
}  // namespace eng
