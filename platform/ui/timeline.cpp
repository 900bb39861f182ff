/*
 * Plays tracks of timed clips through mixers, and runs signals at set times. Clip and mixer types
 * are registered by name; the scene readers look those names up, and build creates the mixers and
 * clip behaviours from them. Each playing frame moves the time, runs the signals passed since
 * signalMark_, then has evaluate compute every clip's weight and local time and hand them to the
 * track's mixer. Signals come before evaluation because a binding may stop the timeline, which
 * discards the running mixers.
 */
#include "platform/ui/timeline.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace eng {

ENG_REGISTER(Timeline)

// ---- kinds of clips and mixers ----

namespace timeline {

namespace {

// The table is built on first use, so a registration made during static initialisation finds it
// ready whatever the order of the source files.
std::map<std::string, ClipType, std::less<>>& clipTypes() {
    static std::map<std::string, ClipType, std::less<>> table;
    return table;
}

std::map<std::string, std::function<std::unique_ptr<TrackMixer>()>, std::less<>>& mixers() {
    static std::map<std::string, std::function<std::unique_ptr<TrackMixer>()>, std::less<>> table;
    return table;
}

}  // namespace

void registerClipType(ClipType type) {
    // The key is copied out before type is moved from. Registering a name again replaces the
    // earlier type.
    std::string name = type.name;
    clipTypes()[name] = std::move(type);
}

// The pointer leads into the table itself; map entries stay in place when other types are added.
const ClipType* findClipType(std::string_view name) {
    auto it = clipTypes().find(name);
    return it == clipTypes().end() ? nullptr : &it->second;
}

void registerMixer(const char* name, std::function<std::unique_ptr<TrackMixer>()> create) {
    mixers()[name] = std::move(create);
}

std::unique_ptr<TrackMixer> createMixer(std::string_view name) {
    auto it = mixers().find(name);
    return it == mixers().end() ? nullptr : it->second();
}

bool hasMixer(std::string_view name) { return mixers().find(name) != mixers().end(); }

// Gives the clip's share of the mix at a time, 0 to 1, and sets playing when the clip is running
// or held. The two differ: a clip can be playing at weight 0, for example at the first instant of
// an ease-in.
float clipWeight(const TimelineTrack& track, size_t index, double time, bool& playing) {
    playing = false;
    if (index >= track.clips.size()) return 0.f;
    const TimelineClip& c = track.clips[index];
    const double length = std::max(0.0, c.duration);
    const double end = c.start + length;
    double mixIn = std::max(0.0, c.easeIn);
    double mixOut = std::max(0.0, c.easeOut);
    // A neighbour that overlaps an end of a blending clip cross-fades with it over the overlap.
    if (c.asset && c.asset->supportsBlending()) {
        for (size_t j = 0; j < track.clips.size(); ++j) {
            if (j == index) continue;
            const TimelineClip& o = track.clips[j];
            // Clip A from 0 to 4 and clip B from 3 to 7 overlap for 1 s, so B gets a mixIn and A a
            // mixOut of at least 1. With no longer eases, at 3.25 A weighs 0.75 and B 0.25. A clip
            // that begins before this one and ends after it causes no fade.
            if (o.start < c.start && o.end() > c.start && o.end() <= end) mixIn = std::max(mixIn, o.end() - c.start);
            if (o.start > c.start && o.start < end && o.end() >= end) mixOut = std::max(mixOut, end - o.start);
        }
    }
    // Fades longer than the clip are shrunk in proportion so that they meet without overlapping:
    // fades of 3 and 1 in a clip of length 2 become 1.5 and 0.5. A clip of no length loses both
    // fades.
    if (mixIn + mixOut > length && mixIn + mixOut > 0.0) {
        const double k = length / (mixIn + mixOut);
        mixIn *= k;
        mixOut *= k;
    }
    if (time >= c.start && time <= end) {
        playing = true;
        double w = 1.0;
        if (mixIn > 0.0 && time < c.start + mixIn) w = (time - c.start) / mixIn;
        if (mixOut > 0.0 && time > end - mixOut) w = std::min(w, (end - time) / mixOut);
        return static_cast<float>(std::clamp(w, 0.0, 1.0));
    }
    if (!c.asset || !c.asset->supportsExtrapolation()) return 0.f;
    // Holding fills the gap up to the neighbouring clip (or the timeline's ends).
    if (time < c.start && c.preExtrapolation == Extrapolation::Hold) {
        // The hold reaches back to the latest end among the clips that finish before this one
        // starts, or to time 0 when there are none.
        double from = 0.0;
        for (const TimelineClip& o : track.clips) {
            if (&o != &c && o.end() <= c.start) from = std::max(from, o.end());
        }
        if (time >= from) {
            playing = true;
            // A clip that eases in starts from weight 0, so holding it at 0 avoids a jump at its
            // start; without an ease it holds at full weight.
            return mixIn > 0.0 ? 0.f : 1.f;
        }
    }
    if (time > end && c.postExtrapolation == Extrapolation::Hold) {
        // With no later clip the hold has no end. Otherwise it stops just short of the next clip's
        // start, where that clip takes over.
        double until = std::numeric_limits<double>::infinity();
        for (const TimelineClip& o : track.clips) {
            if (&o != &c && o.start >= end) until = std::min(until, o.start);
        }
        if (time < until) {
            playing = true;
            return mixOut > 0.0 ? 0.f : 1.f;
        }
    }
    return 0.f;
}

}  // namespace timeline

// ---- scene-file forms ----

void TimelineSignal::bind(RecordBuilder<TimelineSignal>& b) {
    b.field("time", &TimelineSignal::time).field("onSignal", &TimelineSignal::onSignal);
}

// Reads a clip in two layers: the timing keys belong to the clip, and other keys are looked up
// among the fields of its asset type. The clip is built aside, so a failure fills err and leaves
// out untouched.
bool FieldTraits<TimelineClip>::read(TimelineClip& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (!v.isRecord()) {
        err = "expected a clip record, got " + v.describe();
        return false;
    }
    const Value* assetName = v.get("asset");
    if (!assetName || !assetName->isString()) {
        err = "a clip needs \"asset\", the name of its asset type";
        return false;
    }
    // The type is resolved before the loop because the asset must exist before its fields can be
    // set, wherever "asset" stands in the record.
    const timeline::ClipType* type = timeline::findClipType(assetName->asString());
    if (!type) {
        err = "unknown clip asset type \"" + assetName->asString() + "\"";
        return false;
    }
    TimelineClip clip;
    clip.assetType = type->name;
    clip.asset = type->create();
    for (const auto& [key, fv] : v.asRecord()) {
        bool ok = true;
        if (key == "asset") continue;
        if (key == "start" || key == "duration" || key == "easeIn" || key == "easeOut") {
            double d = 0.0;
            ok = FieldTraits<double>::read(d, fv, ctx, err);
            if (ok && (!std::isfinite(d) || d < 0.0)) {
                err = "expected a number of seconds, not negative, got " + fv.describe();
                ok = false;
            }
            if (ok) {
                if (key == "start") clip.start = d;
                if (key == "duration") clip.duration = d;
                if (key == "easeIn") clip.easeIn = d;
                if (key == "easeOut") clip.easeOut = d;
            }
        } else if (key == "preExtrapolation") {
            ok = FieldTraits<Extrapolation>::read(clip.preExtrapolation, fv, ctx, err);
        } else if (key == "postExtrapolation") {
            ok = FieldTraits<Extrapolation>::read(clip.postExtrapolation, fv, ctx, err);
        } else if (const FieldInfo* f = type->fields->field(key)) {
            ok = f->set(type->self(*clip.asset), fv, ctx, err);
        } else {
            err = "clip asset " + type->name + " has no field \"" + key + "\"";
            return false;
        }
        if (!ok) {
            // Each level puts its own key in front, so the message names the clip's key and,
            // inside a track, the track's key before it.
            err = key + ": " + err;
            return false;
        }
    }
    out = std::move(clip);
    return true;
}

Value FieldTraits<TimelineClip>::write(const TimelineClip& in) {
    ValueRecord r;
    r.emplace_back("asset", Value(in.assetType));
    r.emplace_back("start", Value(in.start));
    r.emplace_back("duration", Value(in.duration));
    r.emplace_back("easeIn", Value(in.easeIn));
    r.emplace_back("easeOut", Value(in.easeOut));
    r.emplace_back("preExtrapolation", FieldTraits<Extrapolation>::write(in.preExtrapolation));
    r.emplace_back("postExtrapolation", FieldTraits<Extrapolation>::write(in.postExtrapolation));
    const timeline::ClipType* type = timeline::findClipType(in.assetType);
    // With no registered type there is no field list to walk, so just the common keys are written.
    if (type && in.asset) {
        const void* self = type->self(*in.asset);
        for (const FieldInfo& f : type->fields->fields) r.emplace_back(f.name, f.get(self));
    }
    return Value(std::move(r));
}

bool FieldTraits<TimelineTrack>::read(TimelineTrack& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (!v.isRecord()) {
        err = "expected a track record, got " + v.describe();
        return false;
    }
    TimelineTrack track;
    for (const auto& [key, fv] : v.asRecord()) {
        bool ok = true;
        if (key == "name") {
            ok = FieldTraits<std::string>::read(track.name, fv, ctx, err);
        } else if (key == "mixer") {
            ok = FieldTraits<std::string>::read(track.mixer, fv, ctx, err);
            // Checked while reading, so a misspelt mixer fails the load instead of surfacing when
            // build runs.
            if (ok && !timeline::hasMixer(track.mixer)) {
                err = "unknown track mixer \"" + track.mixer + "\"";
                ok = false;
            }
        } else if (key == "binding") {
            ok = FieldTraits<ObjRef>::read(track.binding, fv, ctx, err);
        } else if (key == "clips") {
            ok = FieldTraits<std::vector<TimelineClip>>::read(track.clips, fv, ctx, err);
        } else {
            err = "a track has no field \"" + key + "\"";
            return false;
        }
        if (!ok) {
            err = key + ": " + err;
            return false;
        }
    }
    if (track.mixer.empty()) {
        err = "a track needs \"mixer\", the name of its mixer type";
        return false;
    }
    out = std::move(track);
    return true;
}

Value FieldTraits<TimelineTrack>::write(const TimelineTrack& in) {
    ValueRecord r;
    r.emplace_back("name", Value(in.name));
    r.emplace_back("mixer", Value(in.mixer));
    r.emplace_back("binding", FieldTraits<ObjRef>::write(in.binding));
    r.emplace_back("clips", FieldTraits<std::vector<TimelineClip>>::write(in.clips));
    return Value(std::move(r));
}

// ---- the timeline ----

void Timeline::bind(ClassBuilder<Timeline>& b) {
    b.field("tracks", &Timeline::tracks)
        .field("signals", &Timeline::signals)
        .field("playOnAwake", &Timeline::playOnAwake)
        .field("wrapMode", &Timeline::wrapMode)
        .field("unscaledTime", &Timeline::unscaledTime)
        .field("length", &Timeline::length)
        .op("Play", &Timeline::play)
        .op("Pause", &Timeline::pause)
        .op("Stop", &Timeline::stop);
}

// A positive length overrides the content. Otherwise the latest clip end or signal time counts:
// clips ending at 4 with a signal at 6 give 6, so the last signal is still reached.
double Timeline::duration() const {
    if (length > 0.0) return length;
    double d = 0.0;
    for (const TimelineTrack& t : tracks) {
        for (const TimelineClip& c : t.clips) d = std::max(d, c.end());
    }
    for (const TimelineSignal& s : signals) d = std::max(d, s.time);
    return d;
}

// Creates one mixer per track and one behaviour per clip, in the same order as tracks and clips,
// because evaluate pairs them by index. A clip without an asset keeps a null entry to hold its
// place.
void Timeline::build() {
    running_.clear();
    for (const TimelineTrack& t : tracks) {
        RunningTrack r;
        r.mixer = timeline::createMixer(t.mixer);
        if (!r.mixer) log::error("Timeline on \"" + object().path() + "\": unknown track mixer \"" + t.mixer + "\"");
        for (const TimelineClip& c : t.clips) r.behaviours.push_back(c.asset ? c.asset->createBehaviour() : nullptr);
        r.inputs.resize(t.clips.size());
        running_.push_back(std::move(r));
    }
    built_ = true;
}

// Starts, or goes on after a pause from the time reached. After stop the signal mark is -1, so
// signals at time 0 run here; after a pause the mark already stands at the current time and
// nothing repeats.
void Timeline::play() {
    if (playing_) return;
    if (!built_) build();
    playing_ = true;
    if (!runSignals(signalMark_, time_)) return;
    evaluate();
}

void Timeline::pause() { playing_ = false; }

// Dropping the running tracks makes the next play or setTime build new mixers and behaviours,
// which picks up changes made to tracks.
void Timeline::stop() {
    playing_ = false;
    built_ = false;
    running_.clear();
    time_ = 0.0;
    signalMark_ = -1.0;
}

// Shows the frame at a time without starting playback. Moving the signal mark along makes signals
// at or before that time count as passed, so a jump does not run them.
void Timeline::setTime(double seconds) {
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, duration());
    signalMark_ = time_;
    if (!built_) build();
    evaluate();
}

void Timeline::evaluate() {
    // Tracks and clips may have been edited since build, so both sizes are checked here and a clip
    // added later gets a null behaviour.
    for (size_t k = 0; k < running_.size() && k < tracks.size(); ++k) {
        const TimelineTrack& track = tracks[k];
        RunningTrack& r = running_[k];
        r.inputs.resize(track.clips.size());
        for (size_t i = 0; i < track.clips.size(); ++i) {
            MixerInput& in = r.inputs[i];
            in.behaviour = i < r.behaviours.size() ? r.behaviours[i].get() : nullptr;
            in.weight = timeline::clipWeight(track, i, time_, in.playing);
            // Stays at 0 or at the full duration while a clip is held outside its own range.
            in.localTime = std::clamp(time_ - track.clips[i].start, 0.0, std::max(0.0, track.clips[i].duration));
        }
        if (r.mixer) r.mixer->processFrame(r.inputs, track.binding.get());
    }
}

const std::vector<MixerInput>& Timeline::lastInputs(size_t track) const {
    static const std::vector<MixerInput> none;
    return track < running_.size() ? running_[track].inputs : none;
}

// Runs the signals after from, up to and including to, in time order; signals at equal times keep
// their list order. Returns false when a binding left the timeline not playing, and callers must
// then return without evaluating.
bool Timeline::runSignals(double from, double to) {
    std::vector<const TimelineSignal*> due;
    for (const TimelineSignal& s : signals) {
        if (s.time > from && s.time <= to) due.push_back(&s);
    }
    std::stable_sort(due.begin(), due.end(), [](const auto* a, const auto* b) { return a->time < b->time; });
    std::vector<SceneEvent<>> events;
    // The events are copied because a binding may change the signals list, which would leave the
    // pointers in due dangling.
    for (const TimelineSignal* s : due) events.push_back(s->onSignal);
    // Moved before the bindings run, so that a binding which calls back into the timeline does not
    // run the same signals again.
    signalMark_ = std::max(signalMark_, to);
    for (const SceneEvent<>& e : events) {
        e.invoke();
        // A signal may end the cutscene it belongs to.
        if (!playing_) return false;
    }
    return true;
}

void Timeline::update() {
    if (!playing_) return;
    const double dt = unscaledTime ? engine().unscaledDeltaTime() : engine().deltaTime();
    const double end = duration();
    double next = time_ + dt;
    if (next < end) {
        time_ = next;
        if (!runSignals(signalMark_, time_)) return;
        evaluate();
        return;
    }
    // The end is reached in this frame.
    time_ = end;
    if (!runSignals(signalMark_, end)) return;
    switch (wrapMode) {
        case TimelineWrap::Hold:
            // The timeline goes on playing at its end and evaluates each frame; the signal mark
            // keeps the signals from repeating.
            evaluate();
            break;
        case TimelineWrap::Loop:
            // A timeline of no length cannot wrap, as fmod by zero gives no number.
            if (end <= 0.0) {
                evaluate();
                break;
            }
            // The excess carries into the new round: with an end of 10, a next of 10.3 continues
            // at 0.3. Resetting the mark lets the signals run again, those at time 0 included.
            time_ = std::fmod(next, end);
            signalMark_ = -1.0;
            if (!runSignals(signalMark_, time_)) return;
            evaluate();
            break;
        case TimelineWrap::None:
            // The mixers get a last frame at the end time before stop discards them.
            evaluate();
            stop();
            break;
    }
}

void Timeline::onEnable() {
    if (!playOnAwake) return;
    // Enabling starts from time 0 even when setTime had moved the timeline, because play alone
    // would go on from there.
    stop();
    play();
}

void Timeline::onDisable() { stop(); }

}  // namespace eng
