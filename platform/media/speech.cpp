#include "platform/media/speech.h"

#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/system/shared_library.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace eng::speech {
namespace {

// espeak-ng is opened when the synthesiser first starts rather than linked into the program: a run that never
// speaks (most headless runs) does not load it and the libraries it brings.
struct EspeakLibrary {
    decltype(&::espeak_ng_InitializePath) initializePath = nullptr;
    decltype(&::espeak_ng_Initialize) initialize = nullptr;
    decltype(&::espeak_ng_ClearErrorContext) clearErrorContext = nullptr;
    decltype(&::espeak_ng_InitializeOutput) initializeOutput = nullptr;
    decltype(&::espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&::espeak_ng_GetSampleRate) getSampleRate = nullptr;
    decltype(&::espeak_ListVoices) listVoices = nullptr;
    decltype(&::espeak_ng_SetVoiceByProperties) setVoiceByProperties = nullptr;
    decltype(&::espeak_GetCurrentVoice) getCurrentVoice = nullptr;
    decltype(&::espeak_ng_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&::espeak_ng_SetParameter) setParameter = nullptr;
    decltype(&::espeak_ng_Synthesize) synthesize = nullptr;
    decltype(&::espeak_ng_GetStatusCodeMessage) getStatusCodeMessage = nullptr;

    // Opens the library and finds every function, once; false with `error` saying what is missing.
    bool load(std::string& error) {
        if (library_.isOpen()) return true;
        // Kept open for the life of the process, like the synthesiser itself.
        if (!library_.open("libespeak-ng.so.1", error)) return false;
        const bool found = library_.bind("espeak_ng_InitializePath", initializePath, error) &&
                           library_.bind("espeak_ng_Initialize", initialize, error) &&
                           library_.bind("espeak_ng_ClearErrorContext", clearErrorContext, error) &&
                           library_.bind("espeak_ng_InitializeOutput", initializeOutput, error) &&
                           library_.bind("espeak_SetSynthCallback", setSynthCallback, error) &&
                           library_.bind("espeak_ng_GetSampleRate", getSampleRate, error) &&
                           library_.bind("espeak_ListVoices", listVoices, error) &&
                           library_.bind("espeak_ng_SetVoiceByProperties", setVoiceByProperties, error) &&
                           library_.bind("espeak_GetCurrentVoice", getCurrentVoice, error) &&
                           library_.bind("espeak_ng_SetVoiceByName", setVoiceByName, error) &&
                           library_.bind("espeak_ng_SetParameter", setParameter, error) &&
                           library_.bind("espeak_ng_Synthesize", synthesize, error) &&
                           library_.bind("espeak_ng_GetStatusCodeMessage", getStatusCodeMessage, error);
        if (!found) library_.close();
        return found;
    }

private:
    SharedLibrary library_;
};

// espeak-ng keeps one global synthesiser, so every call into it goes through this
// object and its lock, whichever thread makes it.
class Synthesiser {
public:
    // Starts (or reloads, when the folder changed) the synthesiser; on failure `error` says why.
    // It is never terminated: espeak-ng's terminate can hang joining its internal threads, and
    // reloading the data over a running synthesiser is safe, so it simply lives with the process.
    bool start(const std::string& dataPath, std::string& error) {
        std::lock_guard lock(mutex_);
        if (running_ && dataPath == dataPath_) return true;
        running_ = false;
        loadedVoice_.clear();
        if (!lib_.load(error)) return false;
        lib_.initializePath(dataPath.empty() ? nullptr : dataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = lib_.initialize(&context);
        lib_.clearErrorContext(&context);
        if (status != ENS_OK) {
            error = message(status);
            return false;
        }
        if (!outputReady_) {
            // Output set-up starts espeak's worker threads; once per process is enough.
            status = lib_.initializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
            if (status != ENS_OK) {
                error = message(status);
                return false;
            }
            lib_.setSynthCallback(&Synthesiser::collect);
            outputReady_ = true;
        }
        sampleRate_ = lib_.getSampleRate();
        running_ = true;
        dataPath_ = dataPath;
        return true;
    }

    std::vector<Voice> listVoices() {
        std::lock_guard lock(mutex_);
        std::vector<Voice> out;
        if (!running_) return out;
        const espeak_VOICE** list = lib_.listVoices(nullptr);
        for (int i = 0; list && list[i]; ++i) {
            const espeak_VOICE* v = list[i];
            if (!v->name) continue;
            // The language list starts with a priority byte before the first name.
            std::string language = (v->languages && v->languages[0]) ? v->languages + 1 : "";
            out.push_back({v->name, language});
        }
        return out;
    }

    // The voice espeak picks for English, the game's language.
    std::string defaultVoiceName() {
        std::lock_guard lock(mutex_);
        if (!running_) return {};
        espeak_VOICE wanted{};
        wanted.languages = "en";
        if (lib_.setVoiceByProperties(&wanted) != ENS_OK) return {};
        const espeak_VOICE* current = lib_.getCurrentVoice();
        loadedVoice_ = (current && current->name) ? current->name : "";
        return loadedVoice_;
    }

    // Synthesises one line; `error` is set when it failed.
    Utterance synthesise(const std::string& text, const std::string& voice, const SpeakOptions& options,
                         std::string& error) {
        std::lock_guard lock(mutex_);
        Utterance u;
        u.text = text;
        u.voice = voice;
        if (!running_) {
            error = "the synthesiser is not running";
            return u;
        }
        if (!voice.empty() && voice != loadedVoice_) {
            espeak_ng_STATUS status = lib_.setVoiceByName(voice.c_str());
            if (status != ENS_OK) {
                error = "voice \"" + voice + "\": " + message(status);
                return u;
            }
            loadedVoice_ = voice;
        }
        lib_.setParameter(espeakRATE, scaled(options.rate, espeakRATE_NORMAL, espeakRATE_MINIMUM,
                                                  espeakRATE_MAXIMUM), 0);
        lib_.setParameter(espeakPITCH, scaled(options.pitch, 50, 0, 100), 0);
        lib_.setParameter(espeakVOLUME, scaled(options.volume, 100, 0, 200), 0);

        collecting_ = &u.samples;
        unsigned int flags = espeakCHARS_UTF8 | (options.markup ? espeakSSML : 0u);
        espeak_ng_STATUS status =
            lib_.synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
        collecting_ = nullptr;
        if (status != ENS_OK) {
            error = message(status);
            u.samples.clear();
            return u;
        }
        u.sampleRate = sampleRate_;
        return u;
    }

private:
    std::string message(espeak_ng_STATUS status) {
        char buffer[256] = {};
        lib_.getStatusCodeMessage(status, buffer, sizeof buffer);
        return buffer;
    }

    // Our options are factors of the normal value; espeak takes absolute values in its own ranges.
    static int scaled(float factor, int normal, int lowest, int highest) {
        if (!std::isfinite(factor)) factor = 1.0f;
        long v = std::lround(static_cast<double>(factor) * normal);
        return static_cast<int>(std::clamp<long>(v, lowest, highest));
    }

    // Runs inside espeak_ng_Synthesize, on the thread that holds mutex_.
    static int collect(short* samples, int count, espeak_EVENT*) {
        std::vector<std::int16_t>* out = instance().collecting_;
        if (out && samples && count > 0) out->insert(out->end(), samples, samples + count);
        return 0;
    }

public:
    // Never destroyed: a worker may still be synthesising while the program exits.
    static Synthesiser& instance() {
        static Synthesiser* s = new Synthesiser;
        return *s;
    }

private:
    std::mutex mutex_;
    EspeakLibrary lib_;
    bool running_ = false;
    bool outputReady_ = false;
    std::string dataPath_;
    std::string loadedVoice_;
    int sampleRate_ = 0;
    std::vector<std::int16_t>* collecting_ = nullptr;
};

}  // namespace

Speaker::Speaker() = default;
Speaker::~Speaker() = default;

void Speaker::setBackend(Backend backend) {
    wanted_ = backend;
    started_ = false;
}

Backend Speaker::backend() {
    ensureStarted();
    return active_;
}

void Speaker::setDataPath(std::string path) {
    dataPath_ = std::move(path);
    started_ = false;
}

bool Speaker::ensureStarted() {
    if (started_) return active_ == Backend::Espeak;
    started_ = true;
    active_ = Backend::Null;
    voices_.clear();
    defaultVoice_.clear();
    voice_.clear();
    if (wanted_ == Backend::Null) return false;

    std::string error;
    if (!Synthesiser::instance().start(dataPath_, error)) {
        log::error("Speech: espeak-ng could not start (" + error + "); lines are recorded, not spoken");
        return false;
    }
    active_ = Backend::Espeak;
    voices_ = Synthesiser::instance().listVoices();
    defaultVoice_ = Synthesiser::instance().defaultVoiceName();
    if (defaultVoice_.empty() && !voices_.empty()) defaultVoice_ = voices_.front().name;
    voice_ = defaultVoice_;
    return true;
}

const std::vector<Voice>& Speaker::voices() {
    ensureStarted();
    return voices_;
}

bool Speaker::selectVoice(std::string_view exactName) {
    ensureStarted();
    for (const Voice& v : voices_) {
        if (v.name == exactName) {
            voice_ = v.name;
            return true;
        }
    }
    voice_ = defaultVoice_;
    // The game asks for its voice before every line; one warning per missing name is enough.
    std::string name(exactName);
    if (std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
        warnedNames_.push_back(name);
        log::warning("Speech: no voice named \"" + name + "\"; using " +
                     (defaultVoice_.empty() ? std::string("no voice") : "\"" + defaultVoice_ + "\""));
    }
    return false;
}

std::string Speaker::currentVoice() {
    ensureStarted();
    return voice_;
}

void Speaker::speak(std::string_view text, const SpeakOptions& options) {
    const bool espeak = ensureStarted();
    const std::uint64_t sequence = ++sequence_;
    ++spokenCount_;
    last_ = Utterance{};
    last_.text = std::string(text);
    if (!espeak) {
        pending_ = false;
        return;
    }
    last_.voice = voice_;
    pending_ = true;
    // A sentence takes espeak several milliseconds; off the main thread it costs the frame nothing.
    runOnWorker([this, sequence, text = last_.text, voice = voice_, options] {
        std::string error;
        Utterance u = Synthesiser::instance().synthesise(text, voice, options, error);
        postToMain([this, sequence, error = std::move(error), u = std::move(u)]() mutable {
            if (!error.empty()) log::error("Speech: could not say \"" + u.text + "\": " + error);
            finish(sequence, std::move(u));
        });
    });
}

void Speaker::finish(std::uint64_t sequence, Utterance utterance) {
    if (sequence != sequence_) return;  // a newer line (or a reset) replaced this one
    last_ = std::move(utterance);
    pending_ = false;
    if (output_ && !last_.samples.empty()) output_(last_);
}

Utterance Speaker::synthesiseNow(std::string_view text, const SpeakOptions& options) {
    if (!ensureStarted()) return Utterance{std::string(text), {}, {}, 0};
    std::string error;
    Utterance u = Synthesiser::instance().synthesise(std::string(text), voice_, options, error);
    if (!error.empty()) log::error("Speech: could not say \"" + u.text + "\": " + error);
    return u;
}

void Speaker::setOutput(std::function<void(const Utterance&)> output) { output_ = std::move(output); }

void Speaker::reset() {
    wanted_ = Backend::Espeak;
    dataPath_.clear();
    started_ = false;
    warnedNames_.clear();
    last_ = Utterance{};
    pending_ = false;
    ++sequence_;
    spokenCount_ = 0;
    output_ = nullptr;
}

Speaker& speaker() {
    static Speaker s;
    return s;
}

}  // namespace eng::speech
