// Text to speech. The espeak backend synthesises into a buffer (no sound device),
// on a worker thread so that a cutscene line does not cost the frame; the result
// lands on the main thread at a later drainMainThreadQueue(). The null backend only
// records what it was asked to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::speech {

enum class Backend { Espeak, Null };

// One voice the synthesiser offers.
struct Voice {
    std::string name;      // what selectVoice matches, exactly
    std::string language;  // main language code, for example "en-gb"
};

// How to say a text. 1 is the synthesiser's normal rate, pitch and volume.
struct SpeakOptions {
    float rate = 1.0f;
    float pitch = 1.0f;
    float volume = 1.0f;
    bool markup = false;  // the text carries SSML elements
};

// A synthesised (or, with the null backend, recorded) line.
struct Utterance {
    std::string text;
    std::string voice;                 // the voice that spoke it; empty with the null backend
    std::vector<std::int16_t> samples; // mono
    int sampleRate = 0;                // Hz; 0 when there are no samples
};

// The shared speaker. Main thread only.
class Speaker {
public:
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Chooses the backend. Espeak falls back to Null, with one logged error, when the
    // synthesiser cannot start (no voice data).
    void setBackend(Backend backend);
    Backend backend();

    // Folder that holds espeak-ng-data; empty means the system's. Restarts the synthesiser.
    void setDataPath(std::string path);

    // Voices of the current backend (none with Null).
    const std::vector<Voice>& voices();

    // Speaks with the voice of exactly this name. When there is none, the default voice
    // speaks instead, one warning is logged for that name, and false is returned.
    bool selectVoice(std::string_view exactName);

    // Name of the voice that speaks next; empty with the null backend.
    std::string currentVoice();

    // Starts saying `text`. The text is recorded at once; the samples follow on a later
    // drain. A newer line replaces an older one that is still being synthesised.
    void speak(std::string_view text, const SpeakOptions& options = {});

    // Synthesises at once, blocking the caller, with the current voice; nothing is recorded.
    // Empty with the null backend.
    Utterance synthesiseNow(std::string_view text, const SpeakOptions& options = {});

    // True while the latest line's samples have not arrived yet.
    bool speaking() const { return pending_; }

    // The latest line: its text at once, its samples when synthesis is done.
    const Utterance& last() const { return last_; }
    const std::string& lastText() const { return last_.text; }
    std::size_t lastSampleCount() const { return last_.samples.size(); }

    // Lines spoken since start or reset.
    std::size_t spokenCount() const { return spokenCount_; }

    // Called on the main thread with each finished line; the audio layer plays it.
    void setOutput(std::function<void(const Utterance&)> output);

    // Back to defaults: espeak backend, system data, default voice, nothing spoken,
    // no warnings remembered. Lines still being synthesised are dropped when they arrive.
    void reset();

private:
    bool ensureStarted();
    void finish(std::uint64_t sequence, Utterance utterance);

    Backend wanted_ = Backend::Espeak;
    Backend active_ = Backend::Null;
    bool started_ = false;
    std::string dataPath_;
    std::vector<Voice> voices_;
    std::string defaultVoice_;
    std::string voice_;
    std::vector<std::string> warnedNames_;
    Utterance last_;
    bool pending_ = false;
    std::uint64_t sequence_ = 0;
    std::size_t spokenCount_ = 0;
    std::function<void(const Utterance&)> output_;
};

// The one speaker of the game.
Speaker& speaker();

}  // namespace eng::speech
