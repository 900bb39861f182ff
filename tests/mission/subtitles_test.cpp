// The cutscene's subtitle track and its spoken line: the mixer's weighting,
// its bindings, the clip's template, a cross-fade played by a timeline, and
// the text-to-speech request.
#include "mission/orato_set.h"
#include "mission/subtitle_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/media/speech.h"
#include "platform/ui/timeline.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

namespace {

// One input of the mixer as a case describes it. With `valid` false the input has no clip behind
// it, which is different from a clip that is there but not playing. The two defaults let an
// ordinary line be written with three values.
struct Line {
    std::string text;
    eng::Color color;
    float weight;
    bool playing = true;
    bool valid = true;
};

class SubtitlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::engine().reset();
        eng::log::clearMemory();
    }
    void TearDown() override {
        eng::engine().reset();
        // The speaker is shared by the whole process, so the backend chosen by the speech test and
        // its count of spoken lines must not reach the next test.
        eng::speech::speaker().reset();
    }

    // Mixes the lines into a fresh text and returns it.
    eng::Text* mix(const std::vector<Line>& lines) {
        eng::SceneObject* o = eng::engine().createObject("Subtitle");
        auto* text = o->addComponent<eng::Text>();
        // A marker text: a case that expects an empty line proves that the mixer cleared the text,
        // not that it left it alone.
        text->setText("before");
        // The inputs hold plain pointers to the clips, so the clips are kept in the fixture and
        // live on after this call. The next mix drops them.
        clips.clear();
        std::vector<eng::MixerInput> inputs;
        for (const Line& l : lines) {
            auto clip = std::make_unique<SubtitleDataPlayable>();
            clip->text = l.text;
            clip->color = l.color;
            eng::MixerInput in;
            in.behaviour = l.valid ? clip.get() : nullptr;
            in.weight = l.weight;
            in.playing = l.playing;
            inputs.push_back(in);
            // Moving the unique_ptr hands over ownership but leaves the clip where it is in
            // memory, so the pointer already copied into `inputs` stays good.
            clips.push_back(std::move(clip));
        }
        // The mixer is called directly with a temporary, so no timeline or engine frame takes part
        // and the result is there on return.
        SubtitleMixer().processFrame(inputs, o);
        return text;
    }
    std::vector<std::unique_ptr<SubtitleDataPlayable>> clips;
};

TEST_F(SubtitlesTest, TheMixerShowsTheLineAboveHalfWeightWithTheAlphaOfTheWeightAboveHalf) {
    const eng::Color red(1.f, 0.f, 0.f, 0.8f);
    const eng::Color blue(0.f, 0.f, 1.f, 1.f);
    // A line at weight w gets (w - 0.5) * 2 times its own alpha: 0.7 gives 0.4, and with red's 0.8
    // that makes 0.32. Exactly 0.5 is not enough to show. When two lines pass the half, text and
    // colour come from the later one while the alphas add up: 0.6 * 0.8 + 0.8 = 1.28, which is
    // expected without a cap at 1.
    const struct {
        const char* name;
        std::vector<Line> lines;
        const char* text;
        eng::Color color;
    } cases[] = {
        {"cross-fade 0.7 and 0.3", {{"Next stop", red, 0.7f}, {"Terminal", blue, 0.3f}}, "Next stop",
         eng::Color(1.f, 0.f, 0.f, 0.4f * 0.8f)},
        {"cross-fade 0.5 and 0.5", {{"Next stop", red, 0.5f}, {"Terminal", blue, 0.5f}}, "", eng::Color(0.f)},
        {"cross-fade 0.3 and 0.7", {{"Next stop", red, 0.3f}, {"Terminal", blue, 0.7f}}, "Terminal",
         eng::Color(0.f, 0.f, 1.f, 0.4f)},
        {"one clip at full weight", {{"Terminal", blue, 1.f}}, "Terminal", blue},
        {"a later clip overrides", {{"Next stop", red, 0.8f}, {"Terminal", blue, 0.9f}}, "Terminal",
         eng::Color(0.f, 0.f, 1.f, 0.6f * 0.8f + 0.8f)},
        {"a clip not playing counts for nothing", {{"Next stop", red, 1.f, false}, {"Terminal", blue, 0.6f}}, "Terminal",
         eng::Color(0.f, 0.f, 1.f, 0.2f)},
        {"an empty input counts for nothing", {{"Next stop", red, 1.f, true, false}}, "", eng::Color(0.f)},
        {"no clips at all", {}, "", eng::Color(0.f)},
    };
    for (const auto& c : cases) {
        eng::Text* text = mix(c.lines);
        EXPECT_EQ(text->text, c.text) << c.name;
        // Compares the four channels with a small tolerance, since the expected alphas are
        // products of floats.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(text->color[i], c.color[i], 1e-5f) << c.name << " channel " << i;
    }
}

TEST_F(SubtitlesTest, ATrackBoundToNothingOrToSomethingElseLeavesTheScreenAlone) {
    eng::SceneObject* shown = eng::engine().createObject("Subtitle");
    auto* text = shown->addComponent<eng::Text>();
    text->setText("Welcome aboard");
    text->color = eng::Color(1.f);
    // This object has no Text component, so it stands for a track bound to the wrong kind of
    // object.
    eng::SceneObject* other = eng::engine().createObject("Camera");
    SubtitleDataPlayable clip;
    eng::MixerInput in;
    // The clip is present, playing and at full weight, so the binding is the one thing that can
    // keep the mixer from writing.
    in.behaviour = &clip;
    in.weight = 1.f;
    in.playing = true;
    SubtitleMixer mixer;
    mixer.processFrame({in}, nullptr);
    mixer.processFrame({in}, other);
    EXPECT_EQ(text->text, "Welcome aboard");
    EXPECT_EQ(text->color, eng::Color(1.f));
}

TEST_F(SubtitlesTest, EachClipPlaysACopyOfItsTemplateWhichStartsAsAWhiteDefaultLine) {
    SubtitleData asset;
    EXPECT_EQ(asset.subtitleData.text, "A Subtitle");
    EXPECT_EQ(asset.subtitleData.color, eng::Color(1.f, 1.f, 1.f, 1.f));
    EXPECT_TRUE(asset.supportsBlending());
    EXPECT_TRUE(asset.supportsExtrapolation());
    // Changed before the behaviour is made, so the check below shows that the copy takes the
    // template's values at that moment and not the class defaults.
    asset.subtitleData.text = "Mind the gap";
    std::unique_ptr<eng::ClipBehaviour> made = asset.createBehaviour();
    // The asset returns the general clip type, so the cast also proves that it made a subtitle
    // clip; `made` remains the owner.
    auto* line = dynamic_cast<SubtitleDataPlayable*>(made.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, "Mind the gap");
    line->text = "changed while playing";
    EXPECT_EQ(asset.subtitleData.text, "Mind the gap") << "the template is not the playing copy";
}

TEST_F(SubtitlesTest, ATimelineCrossFadingTwoLinesDipsThroughInvisible) {
    std::string err;
    // The clips run from 0 to 4 s and from 3 to 7 s, so they overlap for one second, and that
    // overlap is the cross-fade. The second clip gives no subtitleData and therefore shows the
    // template's default line in white.
    auto def = eng::parseScene(R"({"objects": [
        {"name": "Canvas", "children": [{"name": "Subtitle", "components": [{"type": "Text", "text": "-"}]}]},
        {"name": "Intro", "components": [{"type": "Timeline", "playOnAwake": false, "tracks": [
           {"name": "Subtitles", "mixer": "SubtitleMixer", "binding": "Canvas/Subtitle", "clips": [
              {"asset": "SubtitleData", "start": 0, "duration": 4,
               "subtitleData": {"text": "Good morning, driver!", "color": [1, 1, 0, 0.5]}},
              {"asset": "SubtitleData", "start": 3, "duration": 4}]}]}]}]})",
                               "subtitles_test.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
    auto* timeline = eng::engine().find("Intro")->getComponent<eng::Timeline>();
    auto* text = eng::engine().find("Canvas/Subtitle")->getComponent<eng::Text>();
    EXPECT_EQ(text->text, "-") << "nothing is mixed before the cutscene plays";
    const struct {
        double time;
        const char* line;
        float alpha;
    } rows[] = {
        {1.0, "Good morning, driver!", 0.5f},
        {3.3, "Good morning, driver!", 0.4f * 0.5f},  // weights 0.7 and 0.3
        {3.5, "", 0.f},                               // 0.5 and 0.5
        {3.8, "A Subtitle", 0.6f},                    // the second clip's defaults at weight 0.8
        {5.0, "A Subtitle", 1.f},
    };
    for (const auto& r : rows) {
        // Setting the time has to mix at once, because the text is read without running a frame in
        // between. At 3.3 s the first line has weight 0.7, so its alpha is 0.4 * 0.5 = 0.2; at 3.8
        // s the second has 0.8, which gives 0.6.
        timeline->setTime(r.time);
        EXPECT_EQ(text->text, r.line) << "at " << r.time;
        EXPECT_NEAR(text->color.a, r.alpha, 1e-4f) << "at " << r.time;
    }
}

TEST_F(SubtitlesTest, TheSpokenLineAsksForItsVoiceByNameAndSaysTheTextAsItIsNow) {
    // The null backend makes no sound but still records the last text and the number of lines
    // spoken, so the test needs no voice on the machine. It is chosen before the scene loads,
    // ahead of anything the component might ask of the speaker.
    eng::speech::speaker().setBackend(eng::speech::Backend::Null);
    std::string err;
    auto def = eng::parseScene(R"({"objects": [
        {"name": "Caption", "components": [{"type": "Text", "text": "Welcome to the city"}]},
        {"name": "Voice", "components": [{"type": "OratoSet", "csText": "Caption"}]},
        {"name": "Mute", "components": [{"type": "OratoSet"}]}]})",
                               "subtitles_test.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
    auto* voice = eng::engine().find("Voice")->getComponent<OratoSet>();
    // Changed after loading, so a component that kept the text from its start would say the old
    // line. The markup is expected to reach the speaker untouched.
    eng::engine().find("Caption")->getComponent<eng::Text>()->setText("Next stop: <b>Harbour</b>");
    // The operation is called once by its name and once directly below, and both calls have to
    // speak, which makes the count of 2.
    ASSERT_TRUE(eng::callOperation(*voice, "StartToSpeak"));
    EXPECT_EQ(eng::speech::speaker().lastText(), "Next stop: <b>Harbour</b>");
    voice->StartToSpeak();
    EXPECT_EQ(eng::speech::speaker().spokenCount(), 2u);
    // This machine's speaker has no voice of that name: the default speaks, with one warning in all.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "no voice named \"Microsoft David Desktop\""), 1);

    // This component has no csText set: the call has to return without speaking, so the count
    // stays at 2.
    eng::engine().find("Mute")->getComponent<OratoSet>()->StartToSpeak();
    EXPECT_EQ(eng::speech::speaker().spokenCount(), 2u) << "no text, nothing said";
}

}  // namespace
