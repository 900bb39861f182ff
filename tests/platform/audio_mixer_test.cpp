// What the player hears: the voices the game has sounding with their gains
// (volume, mute, listener volume, distance) and sides, the mixer's output
// from them, and the generated clips every scene names.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/media/audio.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/camera.h"
#include "platform/media/clip_library.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Sounds live both in the engine's objects and in the audio module's own global state, so both are
// reset before and after each test.
class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        audio::reset();
        log::clearMemory();
    }
    void TearDown() override {
        engine().reset();
        audio::reset();
    }

    // Makes a looping source that stays silent until the test calls play(), so volume and mute can
    // be set first and the voice does not end while it is being looked at.
    static AudioSource* source(const std::string& name, Vec3 at, float blend, const std::string& clipName) {
        SceneObject* o = engine().createObject(name);
        o->transform.setPosition(at);
        auto* s = o->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = asset<AudioClip>(clipName);
        s->setSpatialBlend(blend);
        s->loop = true;
        return s;
    }

    // Returns a pointer into the given list, or null when no voice has that source. The list must
    // outlive the pointer, so callers keep it in a variable.
    static const audio::Voice* voiceOf(const std::vector<audio::Voice>& all, const std::string& source) {
        for (const audio::Voice& v : all) {
            if (v.source == source) return &v;
        }
        return nullptr;
    }
};

TEST_F(AudioMixerTest, VoicesCarryVolumeMuteListenerAndDistance) {
    // The listener stays at the origin, so a source's distance is simply the length of its
    // position.
    engine().createObject("Ears")->addComponent<AudioListener>();
    struct Case {
        const char* name;
        Vec3 at;
        float blend;
        float volume;
        bool mute;
        float gain;
    };
    // A positional sound is at full gain at 1 unit and then falls as one over the distance: 1 / 10
    // = 0.1 for Horn. Half blends the flat and the positional gain equally: 0.5 * 1 + 0.5 * 0.1 =
    // 0.55.
    const Case cases[] = {
        {"Radio", {100.f, 0.f, 0.f}, 0.f, 0.8f, false, 0.8f},    // flat: distance does not matter
        {"Engine", {0.f, 0.f, 1.f}, 1.f, 1.f, false, 1.f},       // within the near distance
        {"Horn", {0.f, 0.f, 10.f}, 1.f, 1.f, false, 0.1f},       // falls with distance
        {"Half", {0.f, 0.f, 10.f}, 0.5f, 1.f, false, 0.55f},     // half positional
        {"Far", {0.f, 0.f, 600.f}, 1.f, 1.f, false, 0.f},        // past the far limit
        {"Muted", {0.f, 0.f, 1.f}, 1.f, 1.f, true, 0.f},
    };
    for (const Case& c : cases) {
        AudioSource* s = source(c.name, c.at, c.blend, "engine_idle");
        s->setVolume(c.volume);
        s->mute = c.mute;
        s->play();
    }
    auto all = audio::voices();
    // Muted and out-of-range sources are still listed, with gain 0, so the count matches all the
    // cases.
    ASSERT_EQ(all.size(), std::size(cases));
    for (const Case& c : cases) {
        const audio::Voice* v = voiceOf(all, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_NEAR(v->gain, c.gain, 1e-4f) << c.name;
        EXPECT_EQ(v->clip, "engine_idle");
        EXPECT_TRUE(v->loop);
    }
    // The list is a snapshot, so it is fetched again after the change. Radio goes from 0.8 to 0.8
    // * 0.5 = 0.4.
    AudioListener::setVolume(0.5f);
    all = audio::voices();
    EXPECT_NEAR(voiceOf(all, "Radio")->gain, 0.4f, 1e-4f) << "the listener's volume scales everything";
    AudioListener::setPaused(true);
    EXPECT_TRUE(audio::voices().empty()) << "a paused listener hears nothing";
}

TEST_F(AudioMixerTest, PositionalSoundsSitOnTheirSide) {
    engine().createObject("Ears")->addComponent<AudioListener>();
    source("Right", {5.f, 0.f, 0.f}, 1.f, "horn")->play();
    source("Left", {-5.f, 0.f, 0.f}, 1.f, "horn")->play();
    source("Ahead", {0.f, 0.f, 5.f}, 1.f, "horn")->play();
    const auto all = audio::voices();
    // Pan runs from -1 on the left to 1 on the right. A source straight ahead along positive z
    // sits in the middle.
    EXPECT_GT(voiceOf(all, "Right")->pan, 0.9f);
    EXPECT_LT(voiceOf(all, "Left")->pan, -0.9f);
    EXPECT_NEAR(voiceOf(all, "Ahead")->pan, 0.f, 1e-4f);
}

TEST_F(AudioMixerTest, WithoutAListenerTheMainCameraHears) {
    SceneObject* cam = engine().createObject("Cam");
    // With no AudioListener in the scene, the camera with this tag stands in for it; 20 units away
    // the horn's gain is 1 / 20 = 0.05.
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->transform.setPosition({0.f, 0.f, 20.f});
    source("Horn", {0.f, 0.f, 0.f}, 1.f, "horn")->play();
    EXPECT_NEAR(audio::voices().at(0).gain, 0.05f, 1e-4f);
}

TEST_F(AudioMixerTest, OneShotsAndPointSoundsAreVoicesUntilTheirClipEnds) {
    AudioSource* s = source("Door", {0.f, 0.f, 0.f}, 0.f, "engine_idle");
    s->setVolume(0.5f);
    // The source's volume and the one-shot's own scale multiply: 0.5 * 0.5 = 0.25. The source is
    // set to loop, but its one-shot does not, and its own clip is not started here.
    s->playOneShot(asset<AudioClip>("bus_door"), 0.5f);
    AudioSource::playClipAtPoint(asset<AudioClip>("crash1"), {0.f, 0.f, 0.f}, 0.9f);
    auto all = audio::voices();
    ASSERT_EQ(all.size(), 2u);
    // Voices are listed in the order they were started, which the indices here rely on.
    EXPECT_EQ(all[0].clip, "bus_door");
    EXPECT_EQ(all[0].kind, audio::PlayKind::OneShot);
    EXPECT_NEAR(all[0].gain, 0.25f, 1e-4f);
    EXPECT_FALSE(all[0].loop);
    EXPECT_EQ(all[1].clip, "crash1");
    EXPECT_EQ(all[1].kind, audio::PlayKind::AtPoint);
    EXPECT_NE(all[0].id, all[1].id);
    // The door's clip is the generated one: the voice ends with it, on the game clock.
    const float door = clips::get("bus_door").seconds();
    const float crash = clips::get("crash1").seconds();
    // The crash has to end first, or the check for one remaining voice would not mean anything.
    ASSERT_GT(door, crash);
    for (float t = 0.f; t < crash + 0.1f; t += 1.f / 60) engine().frame(1.f / 60);
    all = audio::voices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].clip, "bus_door");
    // Part of the door's clip has already played, so another full length is more than enough to
    // finish it.
    for (float t = 0.f; t < door; t += 1.f / 60) engine().frame(1.f / 60);
    EXPECT_TRUE(audio::voices().empty());
}

TEST_F(AudioMixerTest, EveryPlayIsANewVoice) {
    AudioSource* s = source("Engine", {0.f, 0.f, 0.f}, 0.f, "engine_idle");
    s->play();
    // The source has one voice for its clip, so index 0 is the old play now and the new one below.
    // The id is all that differs, and the mixer keeps its place in a clip by id.
    const auto first = audio::voices().at(0).id;
    s->play();
    EXPECT_NE(audio::voices().at(0).id, first) << "a replayed clip starts over in the mixer";
}

// ---- the mixer ----

float rms(const std::vector<float>& stereo, int channel) {
    // Samples are interleaved, left then right, so channel 0 or 1 picks the start and the step of
    // two stays on that side. An empty buffer gives 0 instead of a division by zero. Left samples
    // 0.3 and 0.4 give sqrt((0.09 + 0.16) / 2), about 0.35.
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2, ++n) sum += stereo[i] * stereo[i];
    return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.f;
}

// Renders one block of interleaved stereo, two floats per frame. The mixer remembers its voices
// between calls, so calling again with the same id goes on where the last block ended.
std::vector<float> mix(audio::Mixer& m, const std::vector<audio::MixVoice>& voices, size_t frames) {
    std::vector<float> out(frames * 2);
    m.render(voices, out.data(), frames);
    return out;
}

TEST_F(AudioMixerTest, MixerFollowsGainPanAndTheClipsEnd) {
    constexpr int rate = 44100;
    // One mixer per setting, each given the same two blocks of a tenth of a second, so the levels
    // compared come from the same stretch of the horn and differ only by gain or pan.
    audio::Mixer full(rate), half(rate), left(rate);
    // The first block glides in from silence; the second is at the voice's gain.
    mix(full, {{1, "horn", 1.f, 0.f, 1.f, true}}, 4410);
    mix(half, {{1, "horn", 0.5f, 0.f, 1.f, true}}, 4410);
    mix(left, {{1, "horn", 1.f, -1.f, 1.f, true}}, 4410);
    const auto a = mix(full, {{1, "horn", 1.f, 0.f, 1.f, true}}, 4410);
    const auto b = mix(half, {{1, "horn", 0.5f, 0.f, 1.f, true}}, 4410);
    const auto c = mix(left, {{1, "horn", 1.f, -1.f, 1.f, true}}, 4410);
    ASSERT_GT(rms(a, 0), 0.05f);
    EXPECT_NEAR(rms(b, 0) / rms(a, 0), 0.5f, 0.02f);
    EXPECT_EQ(rms(c, 1), 0.f) << "panned hard left: nothing on the right";
    // In the middle, constant power leaves about 0.71 of the level on each side; hard left puts
    // all of it on one, about 1.4 times as loud there.
    EXPECT_GT(rms(c, 0), rms(a, 0)) << "constant power: the left gets what the right lost";

    // A clip that does not loop falls silent at its end; a looping one sounds on.
    audio::Mixer once(rate), looped(rate);
    const auto chimeFrames = static_cast<size_t>(clips::get("checkpoint").seconds() * rate);
    // The extra 100 frames carry both mixers past the clip's end, so the next block shows what
    // happens after it.
    mix(once, {{7, "checkpoint", 1.f, 0.f, 1.f, false}}, chimeFrames + 100);
    mix(looped, {{7, "checkpoint", 1.f, 0.f, 1.f, true}}, chimeFrames + 100);
    // The finished voice is still listed under the same id. It must stay silent and not start
    // again, because the game may go on listing it for a while.
    EXPECT_EQ(rms(mix(once, {{7, "checkpoint", 1.f, 0.f, 1.f, false}}, 2000), 0), 0.f);
    EXPECT_GT(rms(mix(looped, {{7, "checkpoint", 1.f, 0.f, 1.f, true}}, 2000), 0), 0.01f);
    EXPECT_EQ(once.audibleVoices(), 0);
    EXPECT_EQ(looped.audibleVoices(), 1);
    // A voice no longer listed is forgotten: listed again, it starts over.
    mix(once, {}, 10);
    EXPECT_GT(rms(mix(once, {{7, "checkpoint", 1.f, 0.f, 1.f, false}}, 4000), 0), 0.01f);
}

TEST_F(AudioMixerTest, MixOfManyLoudVoicesStaysInRange) {
    audio::Mixer m(22050);
    std::vector<audio::MixVoice> voices;
    // Twelve copies of one clip start together and so add up in step. A plain sum could reach
    // twelve times the clip's peak, which makes the mixer's limit do real work.
    for (std::uint64_t i = 0; i < 12; ++i) voices.push_back({i, "crash0", 1.f, 0.f, 1.f, true});
    // Several blocks are needed because voices glide in from silence in the first one and are not
    // yet at full level.
    for (int k = 0; k < 3; ++k) {
        for (const float x : mix(m, voices, 2048)) ASSERT_LE(std::fabs(x), 1.f);
    }
}

// ---- the clips ----

void collectClips(const nlohmann::json& j, std::set<std::string>& out) {
    // Walks the whole document at any depth and gathers strings stored under the key "clip". A
    // sound named under another key is not found. The set keeps a clip used in several scenes
    // once.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "clip" && it->is_string()) out.insert(it->get<std::string>());
            collectClips(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) collectClips(e, out);
    }
}

TEST_F(AudioMixerTest, EveryClipTheScenesNameIsGenerated) {
    std::set<std::string> named;
    // The scenes are listed by hand, so a new scene is checked only once its name is added here.
    for (const char* scene : {"GamePlay", "OffroadGameplay", "MainMenu", "Splash", "SlalomLevel1", "SlalomLevel2", "SlalomLevel3"}) {
        std::ifstream in(std::string(BUSGAME_CONTENT_DIR) + "/scenes/" + scene + ".json");
        ASSERT_TRUE(in) << scene;
        collectClips(nlohmann::json::parse(in), named);
    }
    // Without this the loop below would pass on an empty set, for example if the scenes stored
    // their clips under another key.
    ASSERT_FALSE(named.empty());
    for (const std::string& n : named) EXPECT_TRUE(clips::has(n)) << "no generator for the clip \"" << n << "\"";
}

TEST_F(AudioMixerTest, GeneratedClipsAreSoundAndLoopsCloseOnThemselves) {
    for (const std::string& n : clips::names()) {
        const clips::Pcm& p = clips::get(n);
        ASSERT_FALSE(p.samples.empty()) << n;
        float peak = 0.f;
        // Peak is the largest sample on either side of zero; the bounds reject a clip that is
        // practically silent and one that would go out of range.
        for (const float s : p.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << n << " is silent";
        EXPECT_LE(peak, 1.f) << n;
    }
    for (const char* loop : {"engine_idle", "ambience_city", "horn", "slalom_engine"}) {
        // The step from the last sample back to the first is no bigger than the clip's own steps.
        const auto& s = clips::get(loop).samples;
        // The clip's own largest step between neighbours sets the measure: if that is 0.1, the
        // jump at the seam may be at most 0.105.
        float steepest = 0.f;
        for (size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), steepest * 1.05f) << loop << " clicks where it loops";
    }
    EXPECT_FALSE(clips::has("no_such_clip"));
    // get() returns sound even for an unknown name, so a missing generator shows only through
    // has(), which is why the scene test asks that.
    EXPECT_FALSE(clips::get("no_such_clip").samples.empty()) << "an unknown clip is a blip, never silence";
}

}  // namespace
