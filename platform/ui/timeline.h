// Timelines: tracks of clips played on the game clock, each track mixed into
// the object it is bound to once per evaluated frame, plus signals that run
// scene bindings when playback passes them (a cutscene's director).
//
// A game adds a kind of clip with three small types: a ClipBehaviour (the
// clip's run-time values), a ClipAsset that makes it, and a TrackMixer that
// turns the weighted clips into an effect on the bound object:
//
//   "components": [{ "type": "Timeline", "tracks": [
//       { "name": "Lines", "mixer": "SubtitleMixer", "binding": "Canvas/Subtitle",
//         "clips": [ { "asset": "SubtitleData", "start": 0, "duration": 3, "easeOut": 0.5,
//                      "subtitleData": { "text": "Next stop!" } } ] } ],
//     "signals": [ { "time": 3, "onSignal": [ { "target": "Cutscene", "component": "CutsceneScript",
//                                               "op": "AfterCutscene" } ] } ] }]
//
// A clip's keys other than asset, start, duration, easeIn, easeOut,
// preExtrapolation and postExtrapolation are the fields of its asset type.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// The run-time values of one clip, made from its asset when the timeline starts playing.
class ClipBehaviour {
public:
    virtual ~ClipBehaviour() = default;
};

// A clip's asset: the values the scene gives it; makes the clip's behaviour.
class ClipAsset {
public:
    virtual ~ClipAsset() = default;
    // A fresh behaviour for one playing of the clip (owned by the caller).
    virtual std::unique_ptr<ClipBehaviour> createBehaviour() const = 0;
    // Overlapping clips of this kind cross-fade.
    virtual bool supportsBlending() const { return false; }
    // The clip may hold its first or last frame outside its time.
    virtual bool supportsExtrapolation() const { return false; }
};

// One input of a track's mixer in one evaluated frame, in the order of the track's clips.
struct MixerInput {
    const ClipBehaviour* behaviour = nullptr;  // null: an empty input
    float weight = 0.f;
    bool playing = false;    // the timeline's time lies in the clip (or where it holds)
    double localTime = 0.0;  // seconds into the clip, clamped to it

    bool valid() const { return behaviour != nullptr; }
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(behaviour);
    }
};

// Mixes the clips of a track into its bound object once per evaluated frame.
class TrackMixer {
public:
    virtual ~TrackMixer() = default;
    // `binding` is the track's object, or nullptr when it is bound to nothing (or to an object that is gone).
    virtual void processFrame(const std::vector<MixerInput>& inputs, SceneObject* binding) = 0;
};

// Holds or leaves a clip outside its own time.
enum class Extrapolation { None, Hold };
ENG_ENUM_NAMES(Extrapolation, {Extrapolation::None, "none"}, {Extrapolation::Hold, "hold"})

// One clip placed on a track.
struct TimelineClip {
    std::string assetType;
    std::shared_ptr<ClipAsset> asset;
    double start = 0.0;     // seconds
    double duration = 1.0;  // seconds
    double easeIn = 0.0;    // seconds of fade-in from its start
    double easeOut = 0.0;   // seconds of fade-out to its end
    Extrapolation preExtrapolation = Extrapolation::None;
    Extrapolation postExtrapolation = Extrapolation::None;

    double end() const { return start + duration; }
};

// A track: its clips in input order, the mixer kind that combines them, the object they act on.
struct TimelineTrack {
    std::string name;
    std::string mixer;  // registered mixer name
    ObjRef binding;
    std::vector<TimelineClip> clips;
};

// A point in time whose bindings run when playback passes it.
struct TimelineSignal {
    static constexpr const char* kRecordName = "TimelineSignal";
    double time = 0.0;  // seconds
    SceneEvent<> onSignal;
    static void bind(RecordBuilder<TimelineSignal>& b);
};

namespace timeline {

// Makes clip assets by registered name; its fields are those of the type's record binding.
struct ClipType {
    std::string name;
    std::function<std::shared_ptr<ClipAsset>()> create;
    const ClassInfo* fields = nullptr;
    // The asset as the pointer the record fields expect.
    std::function<void*(ClipAsset&)> self;
};

// Registers a clip asset type T (with `static void bind(eng::RecordBuilder<T>&)` and `kRecordName`).
template <class T>
void registerClipAsset(const char* name);
void registerClipType(ClipType type);
const ClipType* findClipType(std::string_view name);

// Registers a mixer kind by name.
void registerMixer(const char* name, std::function<std::unique_ptr<TrackMixer>()> create);
std::unique_ptr<TrackMixer> createMixer(std::string_view name);
bool hasMixer(std::string_view name);

// The weight of a clip of `track` at `time`: 1 inside it, ramps over its eases
// and over overlaps with its neighbours (when its kind blends), its edge
// weight where it holds, 0 elsewhere. Sets `playing` to whether it plays.
float clipWeight(const TimelineTrack& track, size_t clip, double time, bool& playing);

template <class T>
void registerClipAsset(const char* name) {
    ClipType t;
    t.name = name;
    t.create = [] { return std::make_shared<T>(); };
    t.fields = &Registry::defineRecord<T>(T::kRecordName);
    t.self = [](ClipAsset& a) -> void* { return static_cast<T*>(&a); };
    registerClipType(std::move(t));
}

}  // namespace timeline

// What happens when playback reaches the end.
enum class TimelineWrap { Hold, Loop, None };
ENG_ENUM_NAMES(TimelineWrap, {TimelineWrap::Hold, "hold"}, {TimelineWrap::Loop, "loop"}, {TimelineWrap::None, "none"})

// Plays its tracks and signals. Enabling it plays from the start when
// playOnAwake is set; disabling it stops it.
class Timeline : public Component {
    ENG_COMPONENT(Timeline)
public:
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineSignal> signals;
    bool playOnAwake = true;
    TimelineWrap wrapMode = TimelineWrap::Hold;
    // Runs on real time, so a time scale of 0 does not stop it.
    bool unscaledTime = false;
    // Seconds; 0 or less: up to the end of the last clip or signal.
    double length = 0.0;

    // Plays from the current time (from the start after stop); makes the clips' behaviours when stopped.
    void play();
    // Holds the current time.
    void pause();
    // Ends playback: time back to 0, the clips' behaviours dropped.
    void stop();
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    // Jumps to a time without running the signals in between, and evaluates there.
    void setTime(double seconds);
    double duration() const;
    // Mixes every track at the current time.
    void evaluate();
    // The inputs a track's mixer got at the last evaluation (empty when the track is unknown).
    const std::vector<MixerInput>& lastInputs(size_t track) const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void bind(ClassBuilder<Timeline>& b);

private:
    struct RunningTrack {
        std::unique_ptr<TrackMixer> mixer;
        std::vector<std::unique_ptr<ClipBehaviour>> behaviours;
        std::vector<MixerInput> inputs;
    };
    void build();
    // Runs the signals in (from, to]; false when playback stopped in one.
    bool runSignals(double from, double to);
    std::vector<RunningTrack> running_;
    bool built_ = false;
    bool playing_ = false;
    double time_ = 0.0;
    double signalMark_ = -1.0;  // signals up to this time already ran
};

// Scene-file forms of tracks and clips.
template <>
struct FieldTraits<TimelineClip> {
    static bool read(TimelineClip& out, const Value& v, FieldContext& ctx, std::string& err);
    static Value write(const TimelineClip& in);
};
template <>
struct FieldTraits<TimelineTrack> {
    static bool read(TimelineTrack& out, const Value& v, FieldContext& ctx, std::string& err);
    static Value write(const TimelineTrack& in);
};

}  // namespace eng

// Registers a clip asset type and a mixer type by their class names; put them in the type's .cpp.
#define ENG_TIMELINE_CLIP(T) \
    [[maybe_unused]] static const bool eng_timeline_clip_##T = (::eng::timeline::registerClipAsset<T>(#T), true);
#define ENG_TIMELINE_MIXER(T)                                                                          \
    [[maybe_unused]] static const bool eng_timeline_mixer_##T =                                       \
        (::eng::timeline::registerMixer(#T, [] { return std::unique_ptr<::eng::TrackMixer>(new T()); }), true);
