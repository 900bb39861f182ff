/*
 * Drives the shared speaker through voice choice, background synthesis, replacement of a pending
 * line, synthesis options and the backend that makes no sound. A spoken line takes two steps: the
 * call to speak records its text at once, and the samples arrive only after the workers have
 * finished and the main-thread queue has been drained, which is what settle does. The tests share
 * one speaker, so the fixture settles and resets it around each of them. Tests that need real
 * samples skip themselves when espeak-ng has no voice data.
 */
#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/media/speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace speech = eng::speech;
namespace fs = std::filesystem;

// The voice the game asks for; no synthesiser here has it.
constexpr const char* kGameVoice = "Microsoft David Desktop";

// The order matters: a job still running could post its result after an early drain, and that
// result would then be missed.
void settle() {
    eng::waitForWorkers();
    eng::drainMainThreadQueue();
}

class Speech : public ::testing::Test {
protected:
    void SetUp() override {
        // Settling comes before the reset so that work left over cannot land on the freshly reset
        // speaker.
        settle();
        speech::speaker().reset();
        // Cleared last, so messages logged while settling or resetting do not count in the test.
        eng::log::clearMemory();
    }
    // Output callbacks capture locals of the test body by reference, and those are gone by now. A
    // test that sets one must therefore settle its lines before it returns.
    void TearDown() override {
        settle();
        speech::speaker().reset();
    }

    // Skips the calling test when this machine has no espeak-ng voice data.
    bool espeakReady() { return speech::speaker().backend() == speech::Backend::Espeak; }
};

// GTEST_SKIP returns from the function it stands in, so this is a macro for use directly in a test
// body; in a helper it would leave only the helper.
#define REQUIRE_ESPEAK()                                                                 \
    if (!espeakReady()) GTEST_SKIP() << "espeak-ng has no voice data here (install espeak-ng-data)"

TEST_F(Speech, AVoiceIsChosenOnlyByItsExactName) {
    REQUIRE_ESPEAK();
    speech::Speaker& s = speech::speaker();
    ASSERT_FALSE(s.voices().empty());
    const std::string defaultVoice = s.currentVoice();
    ASSERT_FALSE(defaultVoice.empty());

    // A real voice other than the default, so that a successful pick is visible.
    std::string other;
    for (const speech::Voice& v : s.voices()) {
        if (v.name != defaultVoice) {
            other = v.name;
            break;
        }
    }
    // With no second voice name, a successful pick could not be told from the fallback to the
    // default.
    ASSERT_FALSE(other.empty());
    std::string upper = other;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        std::string asked;
        bool found;
        std::string speaks;
    };
    // A wrong letter case, a missing last letter and a trailing space must fail just like an
    // unknown name. A failed pick goes back to the default voice rather than keeping the one
    // chosen before.
    const std::vector<Case> cases = {
        {other, true, other},
        {upper, false, defaultVoice},
        {other.substr(0, other.size() - 1), false, defaultVoice},
        {other + " ", false, defaultVoice},
        {kGameVoice, false, defaultVoice},
        {"", false, defaultVoice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("asked for \"" + c.asked + "\"");
        s.selectVoice(other);  // start from a non-default voice each time
        EXPECT_EQ(s.selectVoice(c.asked), c.found);
        EXPECT_EQ(s.currentVoice(), c.speaks);
    }
}

TEST_F(Speech, AMissingVoiceIsReportedOnceHoweverOftenItIsAskedFor) {
    speech::Speaker& s = speech::speaker();
    for (int line = 0; line < 5; ++line) {
        s.selectVoice(kGameVoice);
        s.speak("Next stop, city centre.");
    }
    settle();
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, kGameVoice), 1);
    // The lines are not settled in between, yet each call counts, including lines that a later one
    // replaced.
    EXPECT_EQ(s.spokenCount(), 5u);

    s.selectVoice("Another Missing Voice");
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "Another Missing Voice"), 1);
    // Counts warnings of whatever text: one for each of the two missing names and no others.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning), 2);
}

TEST_F(Speech, EspeakTurnsALineIntoSamplesOffTheMainThread) {
    REQUIRE_ESPEAK();
    speech::Speaker& s = speech::speaker();
    std::vector<std::size_t> played;
    s.setOutput([&](const speech::Utterance& u) { played.push_back(u.samples.size()); });
    // This falls back to the default voice, so the utterance must later name the voice really
    // used, not the one asked for.
    s.selectVoice(kGameVoice);

    s.speak("Welcome aboard. Please take your seat.");
    EXPECT_EQ(s.lastText(), "Welcome aboard. Please take your seat.");
    EXPECT_TRUE(s.speaking());
    EXPECT_EQ(s.lastSampleCount(), 0u);

    settle();
    EXPECT_FALSE(s.speaking());
    const speech::Utterance& u = s.last();
    EXPECT_GT(u.sampleRate, 0);
    EXPECT_EQ(u.voice, s.currentVoice());
    // A sentence of a few words lasts well over a second.
    EXPECT_GT(u.samples.size(), static_cast<std::size_t>(u.sampleRate));
    bool audible = false;
    // 1000 is about 3 percent of the 16-bit range, enough to tell speech from a silent buffer.
    for (std::int16_t v : u.samples) audible = audible || v > 1000 || v < -1000;
    EXPECT_TRUE(audible);
    EXPECT_EQ(played, (std::vector<std::size_t>{u.samples.size()}));
}

TEST_F(Speech, ANewerLineReplacesOneStillBeingSynthesised) {
    REQUIRE_ESPEAK();
    speech::Speaker& s = speech::speaker();
    std::vector<std::string> played;
    s.setOutput([&](const speech::Utterance& u) { played.push_back(u.text); });

    // No settle between the two calls, so the second arrives while the first still has its result
    // to deliver.
    s.speak("This long first line is cut short by the driver who speaks again right away.");
    s.speak("Hold on.");
    settle();

    EXPECT_EQ(s.lastText(), "Hold on.");
    EXPECT_EQ(s.last().text, "Hold on.");
    EXPECT_EQ(played, (std::vector<std::string>{"Hold on."}));
    // espeak's output varies by a few samples between runs of one text, so compare lengths loosely.
    const double shortLine = static_cast<double>(s.synthesiseNow("Hold on.").samples.size());
    EXPECT_NEAR(static_cast<double>(s.lastSampleCount()), shortLine, shortLine * 0.1);
}

TEST_F(Speech, RateVolumeAndMarkupReachTheSynthesiser) {
    REQUIRE_ESPEAK();
    speech::Speaker& s = speech::speaker();
    const std::string text = "The bus leaves the station in five minutes.";
    const std::size_t normal = s.synthesiseNow(text).samples.size();

    speech::SpeakOptions fast;
    fast.rate = 2.0f;
    const std::size_t quick = s.synthesiseNow(text, fast).samples.size();
    // Double rate should need about half the samples; three quarters leaves a margin.
    EXPECT_LT(quick, normal * 3 / 4);

    speech::SpeakOptions loud;
    speech::SpeakOptions quiet;
    quiet.volume = 0.25f;
    auto peak = [](const std::vector<std::int16_t>& samples) {
        int p = 0;
        // Widened to int, because the magnitude of -32768 does not fit into 16 bits.
        for (std::int16_t v : samples) p = std::max(p, std::abs(static_cast<int>(v)));
        return p;
    };
    EXPECT_LT(peak(s.synthesiseNow(text, quiet).samples), peak(s.synthesiseNow(text, loud).samples) / 2);

    // With markup a one-second break is a pause, not words.
    speech::SpeakOptions markup;
    markup.markup = true;
    const std::size_t plain = s.synthesiseNow("Hello there.").samples.size();
    const speech::Utterance paused = s.synthesiseNow("Hello <break time=\"1s\"/> there.", markup);
    // The break may add between 0.8 and 2 seconds: at 22050 samples a second, more than 17640 and
    // fewer than 44100 samples.
    EXPECT_GT(paused.samples.size(), plain + static_cast<std::size_t>(paused.sampleRate) * 8 / 10);
    EXPECT_LT(paused.samples.size(), plain + static_cast<std::size_t>(paused.sampleRate) * 2);
}

TEST_F(Speech, TheNullBackendRecordsTheTextAndMakesNoSound) {
    speech::Speaker& s = speech::speaker();
    s.setBackend(speech::Backend::Null);
    int played = 0;
    s.setOutput([&](const speech::Utterance&) { ++played; });

    EXPECT_EQ(s.backend(), speech::Backend::Null);
    EXPECT_TRUE(s.voices().empty());
    EXPECT_FALSE(s.selectVoice(kGameVoice));
    s.speak("Tickets, please.");
    EXPECT_FALSE(s.speaking());
    EXPECT_EQ(s.lastText(), "Tickets, please.");
    settle();
    EXPECT_EQ(s.lastSampleCount(), 0u);
    EXPECT_EQ(played, 0);
    // Choosing the null backend on purpose is no error, unlike falling back to it.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0);
}

TEST_F(Speech, WithoutVoiceDataEspeakFallsBackToNullWithOneErrorAndRecoversLater) {
    std::string pattern = (fs::temp_directory_path() / "busgame-no-voices-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so from here on the string holds the path of
    // the new, empty directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    speech::Speaker& s = speech::speaker();
    const bool hadEspeak = espeakReady();  // starts it with the system data first, if there is any

    s.setDataPath(pattern);
    EXPECT_EQ(s.backend(), speech::Backend::Null);
    s.speak("Mind the doors.");
    s.speak("Mind the gap.");
    settle();
    EXPECT_EQ(s.lastText(), "Mind the gap.");
    EXPECT_EQ(s.lastSampleCount(), 0u);
    // Two lines were spoken without voice data, but the failed start is logged once.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "espeak-ng could not start"), 1);

    s.setDataPath("");
    // Compared with the state at the beginning, so the check also holds on a machine without voice
    // data.
    EXPECT_EQ(s.backend() == speech::Backend::Espeak, hadEspeak);
    if (hadEspeak) {
        s.speak("Back on the road.");
        settle();
        EXPECT_GT(s.lastSampleCount(), 0u);
    }
    fs::remove_all(pattern);
}

}  // namespace
