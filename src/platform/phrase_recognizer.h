#pragma once
// Recognition of a fixed list of spoken phrases (PocketSphinx on a grammar made of exactly those
// phrases) from 16 kHz mono 16-bit audio, and the listener that cuts a stream of such audio into
// utterances and decodes them on a thread of its own.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace vekt {

inline constexpr int speech_rate = 16000;  // samples per second the recogniser takes

// The folder of the installed US English acoustic model and dictionary.
std::string default_speech_model_folder();

class PhraseRecognizer {
public:
    // A recogniser of `phrases` (words of the model's dictionary, plus the few of our own it
    // knows: "autorotate", "geomag", "vedba", "2d", "3d"). Null, with `error` set, when the model
    // cannot be read or a phrase cannot be built into the grammar.
    static std::unique_ptr<PhraseRecognizer> create(const std::vector<std::string>& phrases, std::string& error,
                                                    const std::string& model_folder = default_speech_model_folder());
    ~PhraseRecognizer();
    PhraseRecognizer(const PhraseRecognizer&) = delete;
    PhraseRecognizer& operator=(const PhraseRecognizer&) = delete;

    // One whole utterance (a little silence on both sides helps).
    HeardSpeech decode(const std::int16_t* samples, std::size_t n);

private:
    PhraseRecognizer() = default;
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::vector<std::string> phrases_;
};

// Cuts a stream of 16 kHz audio into utterances by their loudness against the background and
// decodes each on its own thread. `push` never waits for decoding; the handler runs on that
// thread, once per utterance, in order. Destroying the listener drops what is not decoded yet.
class SpeechListener {
public:
    using Handler = std::function<void(const HeardSpeech&)>;
    SpeechListener(std::unique_ptr<PhraseRecognizer> recognizer, Handler heard);
    ~SpeechListener();
    SpeechListener(const SpeechListener&) = delete;
    SpeechListener& operator=(const SpeechListener&) = delete;

    void push(const std::int16_t* samples, std::size_t n);
    // The input has ended: an utterance still open is decoded as it stands.
    void finish();
    // True once everything pushed (and finished) has been decoded and handed on.
    bool idle() const;

private:
    void run();
    void cut(const std::int16_t* s, std::size_t n, std::vector<std::vector<std::int16_t>>& out);

    std::unique_ptr<PhraseRecognizer> recognizer_;
    Handler heard_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::vector<std::int16_t>> utterances_;
    bool stopping_ = false;
    bool decoding_ = false;
    // Endpointing state, under m_: the frame being filled, the recent quiet frames kept as the
    // lead-in of the next utterance, the utterance being collected.
    std::vector<std::int16_t> frame_;
    std::deque<std::vector<std::int16_t>> lead_in_;
    std::vector<std::int16_t> current_;
    bool in_speech_ = false;
    int quiet_frames_ = 0;
    int loud_frames_ = 0;
    double noise_ = 0.0;  // running RMS of the quiet frames
    std::thread worker_;
};

// A sound file read whole and brought to 16 kHz mono 16-bit (channels averaged, the rate
// converted). Empty, with `error` set, when it cannot be read.
std::vector<std::int16_t> read_speech_file(const std::string& path, std::string& error);

}  // namespace vekt
