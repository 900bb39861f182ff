/*
 * Checks how sources, the listener and the audio module keep account of sounds on the game clock.
 * A test starts sounds from a source made in code or loaded from a scene text, steps the engine by
 * fixed frames, and reads the source's state, the number of live voices and the record of what was
 * played. Clip lengths are set by the tests, so a duration translates directly into a number of
 * frames. Engine and audio state are global, so both are reset before and after each test, the
 * engine first.
 */
#include "platform/media/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

constexpr float kStep = 1.f / 60;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kStep);
}

// The length is set by hand so that a test's timing does not depend on the clip's actual sound.
std::shared_ptr<AudioClip> clip(const std::string& name, float seconds) {
    auto c = asset<AudioClip>(name);
    c->length = seconds;
    return c;
}

// The ASSERT macros need a void function, so this one records the parse error itself and returns
// false; callers wrap it in ASSERT_TRUE to stop there.
bool load(const std::string& json) {
    std::string err;
    auto def = parseScene(json, "audio_test.json", err);
    if (!def) {
        ADD_FAILURE() << err;
        return false;
    }
    return engine().loadSceneFromDef(def);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        audio::reset();
        log::clearMemory();
    }
    void TearDown() override {
        // The engine goes first, so whatever its sources leave in the audio module as they go is
        // wiped by the second reset.
        engine().reset();
        audio::reset();
    }

    // A source with no clip that does not start by itself, so each test decides when the first
    // sound is played.
    AudioSource* source(const char* name = "Speaker") {
        AudioSource* s = engine().createObject(name)->addComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
};

TEST_F(AudioTest, SourceStopsAfterItsClipLengthOverPitch) {
    struct Case {
        float length;
        float pitch;
        bool loop;
        int stillPlayingAfter;  // frames
        int stoppedAfter;       // frames; 0: never
    };
    // A clip lasts its length over the size of its pitch: 0.5 s at pitch 0.5 takes 1 s, or 60
    // frames, and pitch -1 takes as long as 1. A loop does not end, and neither does pitch 0,
    // which makes no progress.
    const Case cases[] = {
        {1.f, 1.f, false, 59, 60},
        {1.f, 2.f, false, 29, 30},
        {0.5f, 0.5f, false, 59, 60},
        {1.f, -1.f, false, 59, 60},
        {0.25f, 1.f, true, 120, 0},
        {1.f, 0.f, false, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch << (c.loop ? " loop" : ""));
        // Each case starts from an empty engine, so a voice that is still sounding from one case
        // does not count in the next.
        engine().reset();
        AudioSource* s = source();
        s->clip = clip("horn", c.length);
        s->setPitch(c.pitch);
        s->loop = c.loop;
        s->play();
        EXPECT_TRUE(s->isPlaying());
        frames(c.stillPlayingAfter);
        EXPECT_TRUE(s->isPlaying());
        if (c.stoppedAfter) {
            // Only the remaining frames are run, so the end is pinned to a single frame: playing
            // at 59, stopped at 60.
            frames(c.stoppedAfter - c.stillPlayingAfter);
            EXPECT_FALSE(s->isPlaying());
            EXPECT_EQ(audio::voiceCount(), 0);
        }
    }
}

TEST_F(AudioTest, PausedGameHoldsItsSounds) {
    AudioSource* s = source();
    s->clip = clip("siren", 1.f);
    s->play();
    frames(30);
    // Frames go on but game time stands still. 600 frames are ten seconds, far more than the
    // one-second clip would last if sounds followed real frames.
    engine().timeScale = 0.f;
    frames(600);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    engine().timeScale = 1.f;
    // The half second that was left: 30 frames before the stop and 30 after it make up the whole
    // clip.
    frames(30);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePlaceAndStopStartsOver) {
    AudioSource* s = source();
    s->clip = clip("radio", 2.f);
    s->play();
    frames(30);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    // Five seconds, longer than the clip itself, so a position that still advanced during the
    // pause would have reached the end.
    frames(300);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
    s->play();
    // The two-second clip takes 120 frames, so it is still sounding at 119. Had the replay gone on
    // from 0.5 s, it would have ended after 90.
    frames(119);
    EXPECT_TRUE(s->isPlaying()) << "a replay gets the whole clip again";
}

TEST_F(AudioTest, PlayOnAwakeFollowsActivation) {
    clip("station1", 30.f);
    ASSERT_TRUE(load(R"({ "objects": [ { "name": "Radio", "children": [
        { "name": "Audio1", "active": false, "components": [
          { "type": "AudioSource", "clip": "station1", "loop": true, "volume": 4 } ] } ] } ] })"));
    // Audio1 is still inactive here; the search from its root reaches it all the same.
    SceneObject* station = engine().sceneRoots().front()->find("Audio1");
    auto* s = station->getComponent<AudioSource>();
    EXPECT_FLOAT_EQ(s->volume(), 1.f) << "volume is clamped from the scene too";
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio::played().empty());

    station->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    station->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    station->setActive(true);
    // Each activation starts the clip anew and adds a record, so index 1 is the second one. The
    // source is recorded by its path from the root.
    ASSERT_EQ(audio::played().size(), 2u);
    EXPECT_EQ(audio::played()[1].clip, "station1");
    EXPECT_EQ(audio::played()[1].source, "Radio/Audio1");
    EXPECT_EQ(audio::played()[1].kind, audio::PlayKind::Clip);
}

TEST_F(AudioTest, OneShotIsRecordedAndOverlapsTheClip) {
    AudioSource* s = source("Bus");
    s->clip = clip("engine", 10.f);
    s->loop = true;
    s->setVolume(0.8f);
    s->play();
    AudioListener::setVolume(0.5f);
    frames(10);

    s->playOneShot(clip("coin", 0.5f), 0.5f);
    s->playOneShot(clip("coin", 0.5f));
    EXPECT_EQ(s->clip->name, "engine") << "a one-shot leaves the source's clip alone";
    // The looping engine clip and two one-shots of the same coin: one-shots neither replace the
    // clip nor each other.
    EXPECT_EQ(audio::voiceCount(), 3);
    ASSERT_EQ(audio::played().size(), 3u);
    const audio::PlayRecord& r = audio::played()[1];
    EXPECT_EQ(r.clip, "coin");
    EXPECT_EQ(r.source, "Bus");
    EXPECT_EQ(r.kind, audio::PlayKind::OneShot);
    // Source volume times one-shot scale gives 0.8 * 0.5 = 0.4. The audible value also takes in
    // the listener's volume: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(r.volume, 0.4f);
    EXPECT_FLOAT_EQ(r.audible, 0.2f);
    EXPECT_NEAR(r.time, 10 * kStep, 1e-5);

    // 30 frames are the coin's half second, so both one-shots are over and only the looping clip
    // is left.
    frames(30);
    EXPECT_EQ(audio::voiceCount(), 1);
    s->mute = true;
    s->playOneShot(clip("coin", 0.5f));
    // A muted one-shot is still recorded; only its audible value drops to zero.
    EXPECT_FLOAT_EQ(audio::played().back().audible, 0.f);
}

TEST_F(AudioTest, OneShotKeepsASilentSourcePlayingUntilItEnds) {
    AudioSource* s = source();
    s->playOneShot(clip("click", 0.1f));
    // The source has no clip of its own: a one-shot alone makes it count as playing, for 0.1 s or
    // 6 frames.
    EXPECT_TRUE(s->isPlaying());
    frames(6);
    EXPECT_FALSE(s->isPlaying());
    // A null clip is answered with a warning and must not crash.
    s->playOneShot(nullptr);
    EXPECT_EQ(log::count(LogLevel::Warning, "without a clip"), 1);
}

TEST_F(AudioTest, PositionalOneShotNeedsNoSource) {
    AudioSource::playClipAtPoint(clip("explosion", 0.5f), {3, 0, 4}, 1.5f);
    ASSERT_EQ(audio::played().size(), 1u);
    const audio::PlayRecord& r = audio::played()[0];
    EXPECT_EQ(r.kind, audio::PlayKind::AtPoint);
    EXPECT_EQ(r.source, "");
    EXPECT_EQ(r.position, Vec3(3, 0, 4));
    // The volume asked for, 1.5, is held to 1. The record has the position but no source name, as
    // no object plays the sound.
    EXPECT_FLOAT_EQ(r.volume, 1.f);
    EXPECT_EQ(audio::voiceCount(), 1);
    frames(30);
    EXPECT_EQ(audio::voiceCount(), 0);
}

TEST_F(AudioTest, InactiveSourceDoesNotPlay) {
    AudioSource* s = source();
    s->clip = clip("horn", 1.f);
    s->object().setActive(false);
    s->play();
    s->playOneShot(s->clip);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio::played().empty());
    // One warning for play() and one for playOneShot(); neither call leaves a record.
    EXPECT_EQ(log::count(LogLevel::Warning, "not active and enabled"), 2);
}

TEST_F(AudioTest, DestroyedSourceLeavesNoVoiceBehind) {
    AudioSource* s = source();
    s->clip = clip("horn", 5.f);
    s->play();
    s->playOneShot(s->clip);
    // Both five-second sounds would still be running two frames later, so a count of zero shows
    // that they went with the object. The source must not be touched after this line.
    engine().destroy(&s->object());
    frames(2);
    EXPECT_EQ(audio::voiceCount(), 0);
}

TEST_F(AudioTest, ListenerVolumeStaysWithinZeroAndOne) {
    const std::pair<float, float> cases[] = {{-1.f, 0.f}, {0.f, 0.f}, {0.3f, 0.3f}, {1.f, 1.f}, {2.f, 1.f}};
    for (const auto& [given, kept] : cases) {
        AudioListener::setVolume(given);
        EXPECT_FLOAT_EQ(AudioListener::volume(), kept) << given;
    }
    audio::reset();
    // The listener's volume is shared by the whole program, and the audio reset is what puts it
    // back to full.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
}

}  // namespace

TEST(AudioHistory, LongPlayKeepsABoundedRecordOfTheNewestSounds) {
    eng::engine().reset();
    eng::audio::reset();
    std::string err;
    auto def = eng::parseScene(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource"}]}]})", "s.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(eng::engine().loadSceneFromDef(def));
    auto* source = eng::engine().roots().back()->getComponent<eng::AudioSource>();
    auto clip = eng::asset<eng::AudioClip>("tick");
    // No frame runs in between, so the record has to be trimmed while sounds are being added. The
    // bounds let it drop many old entries at once as long as at least 4096 stay.
    for (int i = 0; i < 50000; ++i) source->playOneShot(clip);
    EXPECT_LE(eng::audio::played().size(), 8192u);
    EXPECT_GE(eng::audio::played().size(), 4096u);
    EXPECT_EQ(eng::audio::played().back().clip, "tick");
    eng::audio::reset();
    eng::engine().reset();
}
