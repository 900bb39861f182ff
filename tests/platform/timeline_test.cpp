// Timelines: clip weights (eases, cross-fades, holds), playback on the clock
// with its wrap modes, signals, mixers and their bindings, and the scene form.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/ui/timeline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

// A clip that carries a label; the mixer writes down what it was given.
struct LabelBehaviour : ClipBehaviour {
    std::string label;
};

// The asset holds the label read from the scene and hands a copy to each behaviour it creates. The
// static counter shows how often playback asked for new behaviours.
struct LabelClip : ClipAsset {
    static constexpr const char* kRecordName = "LabelClip";
    std::string label;
    std::unique_ptr<ClipBehaviour> createBehaviour() const override {
        // A const method may change the counter because it is static and not part of the object.
        ++made;
        auto b = std::make_unique<LabelBehaviour>();
        b->label = label;
        return b;
    }
    bool supportsBlending() const override { return true; }
    bool supportsExtrapolation() const override { return true; }
    static void bind(RecordBuilder<LabelClip>& b) { b.field("label", &LabelClip::label); }
    inline static int made = 0;
};
ENG_TIMELINE_CLIP(LabelClip)

// A kind that neither blends nor holds.
struct PlainClip : LabelClip {
    // Hides the inherited name, so that this kind is found under its own name and not under that
    // of its base.
    static constexpr const char* kRecordName = "PlainClip";
    bool supportsBlending() const override { return false; }
    bool supportsExtrapolation() const override { return false; }
    static void bind(RecordBuilder<PlainClip>& b) {
        // The label is declared in the base, so &PlainClip::label is a pointer to a member of
        // LabelClip. The cast turns it into one of PlainClip, the record type of this builder.
        b.field("label", static_cast<std::string PlainClip::*>(&PlainClip::label));
    }
};
ENG_TIMELINE_CLIP(PlainClip)

struct Seen {
    std::string binding;  // "" when bound to nothing
    std::vector<std::pair<std::string, float>> inputs;  // label and weight of each playing input
};
// Shared by the mixers of all tracks, with one entry per processFrame call in the order of the
// calls. The tests pick entries by position, so the order of the tracks matters.
std::vector<Seen> seen;

struct LabelMixer : TrackMixer {
    void processFrame(const std::vector<MixerInput>& inputs, SceneObject* binding) override {
        Seen s;
        s.binding = binding ? binding->name : "";
        for (const MixerInput& in : inputs) {
            // Inputs that are not playing are dropped here; lastInputs still shows them.
            if (const auto* b = in.as<LabelBehaviour>(); b && in.playing) s.inputs.emplace_back(b->label, in.weight);
        }
        // Added even when no input plays, so the size of the list counts mixer calls, and an
        // unchanged size proves that nothing was mixed.
        seen.push_back(std::move(s));
    }
};
ENG_TIMELINE_MIXER(LabelMixer)

// A component the signals call.
class TimelineTestCue : public Component {
    ENG_COMPONENT(TimelineTestCue)
public:
    std::vector<std::string> heard;
    void Speak() { heard.push_back("speak:" + std::to_string(engine().frameCount())); }
    void End() {
        heard.push_back("end");
        // Switches off the object the component sits on. In the cutscene test that is also the
        // timeline's object, so the timeline is deactivated from inside its own signal.
        object().setActive(false);
    }
    static void bind(ClassBuilder<TimelineTestCue>& b) {
        b.op("Speak", &TimelineTestCue::Speak).op("End", &TimelineTestCue::End);
    }
};
ENG_REGISTER(TimelineTestCue)

constexpr float kStep = 1.f / 60.f;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}
// Rounds instead of truncating: 0.5 / kStep could come out just under 30, and cutting it off would
// lose a frame. A time below half a step runs no frame.
void seconds(float s) { frames(static_cast<int>(std::lround(s / kStep))); }

// Builds a clip without a scene, creating the asset through the type registry. The type must be
// registered and must be LabelClip or derived from it, as the cast to set the label is unchecked.
TimelineClip clip(const char* type, const char* label, double start, double duration, double easeIn = 0,
                  double easeOut = 0) {
    TimelineClip c;
    c.assetType = type;
    auto asset = timeline::findClipType(type)->create();
    static_cast<LabelClip&>(*asset).label = label;
    c.asset = asset;
    c.start = start;
    c.duration = duration;
    c.easeIn = easeIn;
    c.easeOut = easeOut;
    return c;
}

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        log::clearMemory();
        // The records are cleared after the engine reset, so anything the old scene still adds
        // while it goes away is dropped as well.
        seen.clear();
        LabelClip::made = 0;
    }
    void TearDown() override { engine().reset(); }

    // Puts the given fields into the Timeline component on Cutscene and loads the scene. The text
    // after them closes that component, its list, the object, the object list and the scene, so
    // the fields may also close the component themselves and open another. Returns null on
    // failure; the error text is filled only when loading fails, while a parse failure fails the
    // test directly.
    Timeline* load(const std::string& timelineFields, std::string* error = nullptr) {
        std::string err;
        auto def = parseScene(R"({"objects": [
            {"name": "Subtitle"},
            {"name": "Cues", "components": [{"type": "TimelineTestCue"}]},
            {"name": "Cutscene", "components": [{"type": "Timeline", )" +
                                  timelineFields + "}]}]}",
                              "timeline_test.json", err);
        EXPECT_TRUE(def) << err;
        if (!def) return nullptr;
        if (!engine().loadSceneFromDef(def)) {
            if (error) *error = engine().lastLoadError();
            return nullptr;
        }
        return engine().find("Cutscene")->getComponent<Timeline>();
    }
};

TEST_F(TimelineTest, ClipWeightsRampOverEasesAndCrossFadeWhereClipsOverlap) {
    TimelineTrack track;
    // A runs 0 to 4 with an ease-in of 1, B runs 3 to 7 with an ease-out of 2. Neither has an ease
    // where they overlap, so the overlap itself makes the ramp: at 3.3, B has (3.3 - 3) / 1 = 0.3
    // and A the remaining 0.7. At 6, B has (7 - 6) / 2 = 0.5.
    track.clips = {clip("LabelClip", "A", 0, 4, 1, 0), clip("LabelClip", "B", 3, 4, 0, 2)};
    const struct {
        double time;
        float a, b;
        bool playingA, playingB;
    } cases[] = {
        {0.5, 0.5f, 0.f, true, false},  // A's ease-in
        {2.0, 1.f, 0.f, true, false},
        {3.3, 0.7f, 0.3f, true, true},  // the cross-fade over the overlap 3..4
        {3.5, 0.5f, 0.5f, true, true},
        {4.5, 0.f, 1.f, false, true},   // A holds nothing: B is its next neighbour
        {6.0, 0.f, 0.5f, false, true},  // B's ease-out 5..7
        {8.0, 0.f, 0.f, false, false},
    };
    for (const auto& c : cases) {
        bool pa = false;
        bool pb = false;
        EXPECT_NEAR(timeline::clipWeight(track, 0, c.time, pa), c.a, 1e-5f) << "A at " << c.time;
        EXPECT_NEAR(timeline::clipWeight(track, 1, c.time, pb), c.b, 1e-5f) << "B at " << c.time;
        EXPECT_EQ(pa, c.playingA) << c.time;
        EXPECT_EQ(pb, c.playingB) << c.time;
    }
    bool playing = false;
    // The track has two clips; an index past the end gives weight 0 instead of reading beyond the
    // list.
    EXPECT_FLOAT_EQ(timeline::clipWeight(track, 5, 1.0, playing), 0.f) << "no such clip";
}

TEST_F(TimelineTest, HoldingFillsTheGapToTheNeighbourAndKindsThatCannotBlendOrHoldDoNot) {
    TimelineTrack held;
    // A covers 2 to 4 and B covers 6 to 8. Holding before gives A full weight at 1, and holding
    // after gives it the gap from 4 to 6, up to the start of B.
    held.clips = {clip("LabelClip", "A", 2, 2), clip("LabelClip", "B", 6, 2)};
    held.clips[0].preExtrapolation = Extrapolation::Hold;
    held.clips[0].postExtrapolation = Extrapolation::Hold;
    bool playing = false;
    EXPECT_FLOAT_EQ(timeline::clipWeight(held, 0, 1.0, playing), 1.f);
    EXPECT_TRUE(playing);
    EXPECT_FLOAT_EQ(timeline::clipWeight(held, 0, 5.0, playing), 1.f);
    EXPECT_FLOAT_EQ(timeline::clipWeight(held, 0, 7.0, playing), 0.f) << "B takes over";
    EXPECT_FALSE(playing);

    TimelineTrack plain;
    plain.clips = {clip("PlainClip", "A", 0, 4), clip("PlainClip", "B", 3, 4)};
    // The clip asks to be held, but its kind does not support that, so the setting has no effect
    // at 4.5. In the overlap both clips keep full weight, adding up to 2.
    plain.clips[0].postExtrapolation = Extrapolation::Hold;
    EXPECT_FLOAT_EQ(timeline::clipWeight(plain, 0, 3.5, playing), 1.f) << "no cross-fade";
    EXPECT_FLOAT_EQ(timeline::clipWeight(plain, 1, 3.5, playing), 1.f);
    EXPECT_FLOAT_EQ(timeline::clipWeight(plain, 0, 4.5, playing), 0.f) << "no hold";
}

TEST_F(TimelineTest, PlaybackMixesEveryFrameIntoTheBindingAndHoldsAtTheEnd) {
    Timeline* t = load(R"("tracks": [
        {"name": "Lines", "mixer": "LabelMixer", "binding": "Subtitle", "clips": [
           {"asset": "LabelClip", "start": 0, "duration": 1, "label": "Hello"},
           {"asset": "LabelClip", "start": 1, "duration": 1, "label": "Bye"}]},
        {"name": "Loose", "mixer": "LabelMixer", "clips": []}])");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPlaying()) << "plays on awake";
    // One behaviour per clip, made when playback starts.
    EXPECT_EQ(LabelClip::made, 2);
    ASSERT_FALSE(seen.empty());
    // No frame has been run by the test yet: loading alone has already mixed both tracks once, in
    // their order in the scene.
    EXPECT_EQ(seen[0].binding, "Subtitle");
    EXPECT_EQ(seen[1].binding, "") << "a track bound to nothing still mixes, with no object";
    seconds(0.5f);
    // Each frame adds two entries, Lines and then Loose, so the last but one belongs to Lines.
    EXPECT_EQ(seen[seen.size() - 2].inputs, (std::vector<std::pair<std::string, float>>{{"Hello", 1.f}}));
    t->pause();
    const size_t before = seen.size();
    seconds(1.f);
    EXPECT_EQ(seen.size(), before) << "a paused timeline mixes nothing";
    EXPECT_NEAR(t->time(), 0.5, 1e-3);
    t->play();
    seconds(3.f);
    EXPECT_TRUE(t->isPlaying());
    // No length is given, so it comes from the end of the last clip, 1 + 1 = 2. The clock had
    // reached 0.5 and 3 more seconds would pass that end; the timeline stays there and still
    // counts as playing.
    EXPECT_DOUBLE_EQ(t->time(), 2.0) << "holds at its end";

    t->stop();
    EXPECT_DOUBLE_EQ(t->time(), 0.0);
    EXPECT_TRUE(t->lastInputs(0).empty());
    t->play();
    EXPECT_EQ(LabelClip::made, 4) << "each playing makes fresh behaviours";

    t->setTime(1.5);
    // Setting the time mixes at once, without a frame. The inputs list both clips, playing or not,
    // and Bye's local time is 1.5 - 1 = 0.5.
    ASSERT_EQ(t->lastInputs(0).size(), 2u);
    EXPECT_FALSE(t->lastInputs(0)[0].playing);
    EXPECT_TRUE(t->lastInputs(0)[1].playing);
    EXPECT_DOUBLE_EQ(t->lastInputs(0)[1].localTime, 0.5);
}

TEST_F(TimelineTest, SignalsRunOnceWhenPassedAndOneMayEndTheCutscene) {
    // The signals are listed out of time order and must still run by their times. The length is
    // stated because there are no clips to derive it from.
    Timeline* t = load(R"("wrapMode": "loop", "length": 2, "signals": [
        {"time": 1.5, "onSignal": [{"target": "Cues", "component": "TimelineTestCue", "op": "Speak"}]},
        {"time": 0, "onSignal": [{"target": "Cues", "component": "TimelineTestCue", "op": "Speak"}]}])");
    ASSERT_NE(t, nullptr);
    auto* cues = engine().find("Cues")->getComponent<TimelineTestCue>();
    EXPECT_EQ(cues->heard.size(), 1u) << "the signal at 0 runs as playback starts";
    seconds(1.4f);
    EXPECT_EQ(cues->heard.size(), 1u);
    seconds(0.2f);
    EXPECT_EQ(cues->heard.size(), 2u);
    // The clock goes from 1.6 to 2.1, which wraps to about 0.1 and passes the signal at 0 again.
    seconds(0.5f);
    EXPECT_EQ(cues->heard.size(), 3u) << "looping runs the signal at 0 again";
    EXPECT_LT(t->time(), 0.2);

    // A cutscene whose last signal hands control back and hides the cutscene.
    engine().reset();
    // The fields close the Timeline component and begin a TimelineTestCue on the same object; the
    // text added by load closes that one. The signal can then target Cutscene itself.
    t = load(R"("wrapMode": "none", "signals": [
        {"time": 1, "onSignal": [{"target": "Cutscene", "component": "TimelineTestCue", "op": "End"}]}],
        "tracks": [{"mixer": "LabelMixer", "binding": "Subtitle", "clips": [
           {"asset": "LabelClip", "start": 0, "duration": 3, "label": "Line"}]}]},
        {"type": "TimelineTestCue")");
    ASSERT_NE(t, nullptr);
    auto* end = engine().find("Cutscene")->getComponent<TimelineTestCue>();
    seconds(1.1f);
    EXPECT_EQ(end->heard, std::vector<std::string>{"end"});
    EXPECT_FALSE(t->isPlaying());
    const size_t after = seen.size();
    seconds(1.f);
    // The clip would run until 3, so without the signal the mixer would still be called during
    // this second.
    EXPECT_EQ(seen.size(), after);
    t->object().setActive(true);
    EXPECT_TRUE(t->isPlaying()) << "showing the cutscene again plays it from the start";
    EXPECT_DOUBLE_EQ(t->time(), 0.0);
}

TEST_F(TimelineTest, WithoutHoldATimelineStopsAtItsEnd) {
    Timeline* t = load(R"("wrapMode": "none", "tracks": [{"mixer": "LabelMixer", "clips": [
           {"asset": "LabelClip", "start": 0, "duration": 1, "label": "Line"}]}])");
    ASSERT_NE(t, nullptr);
    seconds(1.2f);
    EXPECT_FALSE(t->isPlaying());
    // Stopping puts the clock back to 0, whereas a holding timeline stays at its end.
    EXPECT_DOUBLE_EQ(t->time(), 0.0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().inputs, (std::vector<std::pair<std::string, float>>{{"Line", 1.f}}))
        << "the last frame is mixed before it stops";
}

TEST_F(TimelineTest, ASceneWithABadTrackOrClipDoesNotLoadAndSaysWhy) {
    // These fields are all valid JSON, so parsing succeeds and the mistake is found on loading.
    // The messages are matched as parts of the error text.
    const struct {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"("tracks": [{"mixer": "NoSuchMixer"}])", "unknown track mixer \"NoSuchMixer\""},
        {R"("tracks": [{"clips": []}])", "needs \"mixer\""},
        {R"("tracks": [{"mixer": "LabelMixer", "clips": [{"asset": "Nope"}]}])", "unknown clip asset type \"Nope\""},
        {R"("tracks": [{"mixer": "LabelMixer", "clips": [{"asset": "LabelClip", "colour": 1}]}])",
         "has no field \"colour\""},
        {R"("tracks": [{"mixer": "LabelMixer", "clips": [{"asset": "LabelClip", "start": -1}]}])", "start"},
        {R"("tracks": [{"mixer": "LabelMixer", "binding": "Missing"}])", "Missing"},
    };
    for (const auto& c : cases) {
        // Removes what the previous case left behind, so a case cannot find an older Cutscene.
        engine().reset();
        std::string error;
        EXPECT_EQ(load(c.fields, &error), nullptr) << c.fields;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("Cutscene"), std::string::npos) << "names the object: " << error;
    }
}

}  // namespace
