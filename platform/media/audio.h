// Sound: clips, sources on scene objects, one-shots, positional sounds and
// the listener's volume for the whole game.
//
// Headless no sound is made, but every source keeps its play state on the
// game clock (a paused game holds its sounds where they are), and every
// sound started is recorded for tests.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A sound (a named asset). Its sound and length come from the clip library
// (platform/media/clip_library.h) unless the length is set.
struct AudioClip : AssetBase {
    float length = -1.f;  // seconds at pitch 1; below 0: the generated clip's length, found when first needed

    // The length in seconds (the generated clip's when none is set).
    float seconds();
};

// Plays clips from a scene object. Stops when disabled; a source that plays
// on awake starts whenever it becomes enabled.
class AudioSource : public Component {
    ENG_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    // Speed of playback, -3..3 (a negative pitch plays backwards; 0 holds the sound).
    void setPitch(float p);
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float b);  // 0 flat, 1 fully positional
    // Positional sound: full volume within minDistance metres of the listener, falling as minDistance / distance
    // beyond it and silent past maxDistance.
    float minDistance = 1.f;
    float maxDistance = 500.f;

    // Plays `clip` from its start (a warning when the source is not active and enabled).
    void play();
    // Stops the clip and every one-shot of this source.
    void stop();
    void pause();
    void unPause();
    // Plays a clip once over whatever else plays, at `volumeScale` times the source's volume.
    void playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.f);
    // The clip or a one-shot is playing (not paused).
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return static_cast<float>(position_); }

    // Plays a clip once at a world position, with no source of its own.
    static void playClipAtPoint(const std::shared_ptr<AudioClip>& c, Vec3 position, float volume = 1.f);

    void onEnable() override;
    void onDisable() override;

    static void bind(ClassBuilder<AudioSource>& b);

private:
    friend class AudioBackend;
    bool startable(const char* what);
    float volume_ = 1.f;
    float pitch_ = 1.f;
    float spatialBlend_ = 0.f;
    bool playing_ = false;  // the clip (not one-shots)
    bool paused_ = false;
    double position_ = 0.0;
    std::uint64_t playId_ = 0;  // new for each play(), so the mixer starts the clip over
    struct OneShot {
        double left;  // seconds
        std::shared_ptr<AudioClip> clip;
        float scale;
        std::uint64_t id;
    };
    std::vector<OneShot> oneShots_;
};

// Where the game hears from; also carries the game-wide volume.
class AudioListener : public Component {
    ENG_COMPONENT(AudioListener)
public:
    // The volume of all sound, 0..1 (1 at start).
    static float volume();
    static void setVolume(float v);
    // While paused no sound advances.
    static bool paused();
    static void setPaused(bool on);

    static void bind(ClassBuilder<AudioListener>& b);
};

namespace audio {

enum class PlayKind { Clip, OneShot, AtPoint };

// One sound that was started.
struct PlayRecord {
    std::string clip;
    std::string source;  // object path of the source; empty for a positional one-shot
    PlayKind kind = PlayKind::Clip;
    float volume = 0.f;   // the source's volume times the one-shot's scale
    float audible = 0.f;  // what reaches the player: volume, mute and listener volume applied
    Vec3 position{0.f};
    double time = 0.0;    // game time when it started
};

// One sound sounding now, as the mixer hears it.
struct Voice {
    std::uint64_t id = 0;  // the same for as long as this sound goes on
    std::string clip;
    std::string source;    // object path; empty for a positional one-shot
    PlayKind kind = PlayKind::Clip;
    float gain = 0.f;      // volume, mute, listener volume and distance applied
    float attenuation = 1.f;  // the distance's share of the gain
    float pan = 0.f;       // -1 left .. 1 right, from where the listener faces
    float pitch = 1.f;
    bool loop = false;
};

// Every sound sounding now (none while the listener is paused). The listener is the first active AudioListener,
// else the main camera; without either nothing is attenuated.
std::vector<Voice> voices();
// The share of a positional sound that reaches a listener `distance` metres away.
float attenuation(float distance, float minDistance, float maxDistance);

// Sounds started since start or the last clearPlayed(), oldest first: the newest 4096 at least, never more than
// 8192.
const std::vector<PlayRecord>& played();
void clearPlayed();
// Sounds sounding now: playing clips, one-shots and positional sounds.
int voiceCount();
// Stops every sound, clears the record; listener volume back to 1.
void reset();

}  // namespace audio
}  // namespace eng
