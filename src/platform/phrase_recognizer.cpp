// PocketSphinx behind our own small interface. Each utterance is decoded twice: on a grammar of
// exactly the phrases (with optional pauses around them), which always names the nearest phrase,
// and on a free loop of single sounds, which follows any speech. The phrase is taken only when it
// explains the sound nearly as well as the free loop does and leaves no stretch of loud sound to
// the pauses; otherwise the speech is rejected. Filler words are off (they would let silence
// swallow the end of a long phrase, "height by temperature" heard as "hi").
#include "platform/phrase_recognizer.h"

#include <pocketsphinx.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vekt {
namespace {

// Words of our phrases that the model's dictionary lacks, with their sounds.
constexpr const char* own_words[][2] = {
    {"autorotate", "AO T OW R OW T EY T"}, {"geomag", "JH IY OW M AE G"}, {"vedba", "V EH D B AH"},
    {"3d", "TH R IY D IY"},                {"2d", "T UW D IY"},
};

constexpr const char* pause_word = "pause_";
constexpr const char* phrase_search = "phrases";
constexpr const char* free_search = "free";
// Rejection limits. The free loop may beat the phrase by at most this much per 10 ms frame (in
// the decoder's scaled log units): a phrase said plainly stays within about 8, other speech
// forced onto a phrase falls 17 or more below.
constexpr double worst_score_per_frame = -12.0;
// Loud frames (10 ms) the pauses around a phrase may take: a phrase leaves a few of its edges to
// them, other speech forced onto a short phrase leaves half a second and more.
constexpr int most_loud_frames_in_pauses = 25;
constexpr const char* other_prefix = "other_";
// The model's sounds, one "other" word each.
constexpr const char* sounds[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH", "EH", "ER", "EY",
                                  "F",  "G",  "HH", "IH", "IY", "JH", "K",  "L",  "M",  "N",  "NG", "OW", "OY",
                                  "P",  "R",  "S",  "SH", "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> words_of(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

std::string joined(const std::vector<std::string>& w) {
    std::string s;
    for (const std::string& x : w) s += (s.empty() ? "" : " ") + x;
    return s;
}

}  // namespace

struct PhraseRecognizer::Engine {
    ps_decoder_t* ps = nullptr;
    ~Engine() {
        if (ps != nullptr) ps_free(ps);
    }
};

std::string default_speech_model_folder() {
    if (const char* env = std::getenv("VEKT_SPEECH_MODEL")) return env;
    return "/usr/share/pocketsphinx/model/en-us";
}

std::unique_ptr<PhraseRecognizer> PhraseRecognizer::create(const std::vector<std::string>& phrases, std::string& error,
                                                           const std::string& model_folder) {
    error.clear();
    if (phrases.empty()) {
        error = "no phrases to recognise";
        return nullptr;
    }
    const std::string hmm = model_folder + "/en-us";
    const std::string dict = model_folder + "/cmudict-en-us.dict";
    // Wide beams: with the narrow defaults the search loses every path of some long phrases. More
    // Gaussians per frame than the default four tell close phrases apart. The dither (against the
    // logarithm of digital silence) starts from a fixed seed, so one sound is always heard alike.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-logfn",
                                   "/dev/null", "-beam", "1e-80", "-pbeam", "1e-80", "-wbeam", "1e-60",
                                   "-fsgusefiller", "no", "-topn", "16", "-dither", "yes", "-seed", "1", nullptr);
    if (config == nullptr) {
        error = "the speech recogniser cannot be configured";
        return nullptr;
    }
    std::unique_ptr<PhraseRecognizer> r(new PhraseRecognizer());
    r->engine_ = std::make_unique<Engine>();
    r->engine_->ps = ps_init(config);
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    if (r->engine_->ps == nullptr) {
        error = "the speech model in " + model_folder + " cannot be read";
        return nullptr;
    }
    ps_decoder_t* ps = r->engine_->ps;
    for (const auto& w : own_words) {
        char* known = ps_lookup_word(ps, w[0]);
        if (known == nullptr) {
            ps_add_word(ps, w[0], w[1], FALSE);
        } else {
            ckd_free(known);
        }
    }
    ps_add_word(ps, pause_word, "SIL", FALSE);
    std::string other;
    for (const char* s : sounds) {
        const std::string w = other_prefix + lower(s);
        ps_add_word(ps, w.c_str(), s, FALSE);
        other += (other.empty() ? "" : " | ") + w;
    }
    std::string commands;
    for (const std::string& p : phrases) {
        const std::vector<std::string> w = words_of(lower(p));
        if (w.empty()) continue;
        for (const std::string& x : w) {
            char* known = ps_lookup_word(ps, x.c_str());
            if (known == nullptr) {
                error = "the word \"" + x + "\" is not in the speech dictionary";
                return nullptr;
            }
            ckd_free(known);
        }
        commands += (commands.empty() ? "" : " | ") + joined(w);
    }
    const std::string pause = "[" + std::string(pause_word) + "]";
    const std::string phrase_grammar = "#JSGF V1.0; grammar vekt; public <utterance> = " + pause + " <command> " +
                                       pause + "; <command> = " + commands + ";";
    const std::string free_grammar = "#JSGF V1.0; grammar anything; public <utterance> = " + pause + " ( " + other +
                                     " )+ " + pause + ";";
    if (ps_set_jsgf_string(ps, phrase_search, phrase_grammar.c_str()) < 0 ||
        ps_set_jsgf_string(ps, free_search, free_grammar.c_str()) < 0) {
        error = "the grammar of spoken commands cannot be built";
        return nullptr;
    }
    r->phrases_ = phrases;
    return r;
}

PhraseRecognizer::~PhraseRecognizer() = default;

namespace {

// The best path's score through the search `name`, or null when no path reached the end.
bool run_search(ps_decoder_t* ps, const char* name, const std::int16_t* samples, std::size_t n, std::int32_t& score) {
    if (ps_set_search(ps, name) < 0 || ps_start_utt(ps) < 0) return false;
    ps_process_raw(ps, samples, n, FALSE, TRUE);
    ps_end_utt(ps);
    score = 0;
    return ps_get_hyp(ps, &score) != nullptr;
}

// RMS of each 10 ms frame, as the decoder counts its frames.
std::vector<double> frame_levels(const std::int16_t* samples, std::size_t n) {
    constexpr std::size_t step = speech_rate / 100;
    std::vector<double> levels;
    for (std::size_t i = 0; i + step <= n; i += step) {
        double s = 0;
        for (std::size_t k = 0; k < step; ++k) s += static_cast<double>(samples[i + k]) * samples[i + k];
        levels.push_back(std::sqrt(s / step));
    }
    return levels;
}

}  // namespace

HeardSpeech PhraseRecognizer::decode(const std::int16_t* samples, std::size_t n) {
    HeardSpeech h;
    ps_decoder_t* ps = engine_->ps;
    std::int32_t phrase_score = 0;
    if (n == 0 || !run_search(ps, phrase_search, samples, n, phrase_score)) return h;
    const std::string hyp = ps_get_hyp(ps, nullptr);
    const int frames = std::max(ps_get_n_frames(ps), 1);
    const double confidence = std::clamp(logmath_exp(ps_get_logmath(ps), ps_get_prob(ps)), 0.0, 1.0);
    // Frames louder than a tenth of the utterance's loud end (its 90th percentile) are speech.
    const std::vector<double> levels = frame_levels(samples, n);
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double loud = sorted.empty() ? 0.0 : 0.1 * sorted[sorted.size() * 9 / 10];
    int loud_in_pauses = 0;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg != nullptr; seg = ps_seg_next(seg)) {
        if (std::string(ps_seg_word(seg)) != pause_word) continue;
        int first = 0, last = 0;
        ps_seg_frames(seg, &first, &last);
        for (int f = std::max(first, 0); f <= last && f < static_cast<int>(levels.size()); ++f)
            if (levels[static_cast<std::size_t>(f)] > loud) ++loud_in_pauses;
    }
    std::int32_t free_score = 0;
    if (!run_search(ps, free_search, samples, n, free_score)) free_score = phrase_score;
    const double per_frame = static_cast<double>(phrase_score - free_score) / frames;
    if (per_frame < worst_score_per_frame || loud_in_pauses > most_loud_frames_in_pauses) return h;
    std::vector<std::string> said;
    for (const std::string& w : words_of(hyp))
        if (w != pause_word) said.push_back(w);
    const std::string text = joined(said);
    for (const std::string& p : phrases_) {
        if (joined(words_of(lower(p))) == text) {
            h.rejected = false;
            h.phrase = p;
            h.confidence = confidence;
            return h;
        }
    }
    return h;
}

// ---- The listener ----

namespace {

constexpr std::size_t frame_samples = speech_rate / 100;  // 10 ms
constexpr int start_frames = 3;         // loud frames in a row that open an utterance
constexpr int end_frames = 50;          // quiet frames in a row that close it (0.5 s)
// Quiet audio kept on both sides: soft first and last sounds ("f" of "off") fall below the
// loudness cut, and the recogniser needs them and a stretch of the background around the words.
constexpr std::size_t lead_in_frames = 20;  // before the start (200 ms)
constexpr std::size_t tail_frames = 20;     // after the end (200 ms)
constexpr std::size_t longest_utterance = 10 * speech_rate;
constexpr double loudness_floor = 300.0;  // RMS below which a frame is never speech

double rms(const std::vector<std::int16_t>& f) {
    double s = 0;
    for (std::int16_t v : f) s += static_cast<double>(v) * v;
    return std::sqrt(s / static_cast<double>(std::max<std::size_t>(f.size(), 1)));
}

}  // namespace

SpeechListener::SpeechListener(std::unique_ptr<PhraseRecognizer> recognizer, Handler heard)
    : recognizer_(std::move(recognizer)), heard_(std::move(heard)) {
    worker_ = std::thread([this] { run(); });
}

SpeechListener::~SpeechListener() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    worker_.join();
}

void SpeechListener::cut(const std::int16_t* s, std::size_t n, std::vector<std::vector<std::int16_t>>& out) {
    for (std::size_t i = 0; i < n; ++i) {
        frame_.push_back(s[i]);
        if (frame_.size() < frame_samples) continue;
        const double level = rms(frame_);
        const bool loud = level > std::max(loudness_floor, 3.0 * noise_);
        if (!in_speech_) {
            lead_in_.push_back(frame_);
            loud_frames_ = loud ? loud_frames_ + 1 : 0;
            if (!loud) noise_ = noise_ == 0.0 ? level : 0.95 * noise_ + 0.05 * level;
            if (loud_frames_ >= start_frames) {
                in_speech_ = true;
                quiet_frames_ = 0;
                current_.clear();
                for (const auto& f : lead_in_) current_.insert(current_.end(), f.begin(), f.end());
                lead_in_.clear();
            } else if (lead_in_.size() > lead_in_frames) {
                lead_in_.pop_front();
            }
        } else {
            current_.insert(current_.end(), frame_.begin(), frame_.end());
            quiet_frames_ = loud ? 0 : quiet_frames_ + 1;
            if (quiet_frames_ >= end_frames || current_.size() >= longest_utterance) {
                if (quiet_frames_ >= end_frames) current_.resize(current_.size() - (end_frames - tail_frames) * frame_samples);
                out.push_back(std::move(current_));
                current_.clear();
                in_speech_ = false;
                loud_frames_ = 0;
            }
        }
        frame_.clear();
    }
}

void SpeechListener::push(const std::int16_t* samples, std::size_t n) {
    std::vector<std::vector<std::int16_t>> done;
    {
        std::lock_guard<std::mutex> lock(m_);
        cut(samples, n, done);
        for (auto& u : done) utterances_.push_back(std::move(u));
    }
    if (!done.empty()) cv_.notify_all();
}

void SpeechListener::finish() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (in_speech_) {
            current_.insert(current_.end(), frame_.begin(), frame_.end());
            utterances_.push_back(std::move(current_));
        }
        current_.clear();
        frame_.clear();
        lead_in_.clear();
        in_speech_ = false;
        loud_frames_ = quiet_frames_ = 0;
    }
    cv_.notify_all();
}

bool SpeechListener::idle() const {
    std::lock_guard<std::mutex> lock(m_);
    return utterances_.empty() && !decoding_;
}

void SpeechListener::run() {
    for (;;) {
        std::vector<std::int16_t> u;
        {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [this] { return stopping_ || !utterances_.empty(); });
            if (stopping_) return;
            u = std::move(utterances_.front());
            utterances_.pop_front();
            decoding_ = true;
        }
        const HeardSpeech h = recognizer_->decode(u.data(), u.size());
        if (heard_) heard_(h);
        std::lock_guard<std::mutex> lock(m_);
        decoding_ = false;
    }
}

// ---- Files ----

std::vector<std::int16_t> read_speech_file(const std::string& path, std::string& error) {
    error.clear();
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        error = "\"" + path + "\" cannot be read as sound: " + sf_strerror(nullptr);
        return {};
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0 || info.frames > 3600LL * info.samplerate) {
        sf_close(f);
        error = "\"" + path + "\" holds no sound of a usable length";
        return {};
    }
    std::vector<float> all(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    std::vector<double> mono(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        double s = 0;
        for (int c = 0; c < info.channels; ++c) s += all[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        mono[i] = s / info.channels;
    }
    // Windowed-sinc conversion to 16 kHz, cut off below the lower Nyquist frequency.
    const double ratio = static_cast<double>(speech_rate) / info.samplerate;
    const double cutoff = 0.45 * std::min(1.0, ratio);  // cycles per input sample
    constexpr int half = 32;
    const auto n_out = static_cast<std::size_t>(std::floor(static_cast<double>(mono.size()) * ratio));
    std::vector<std::int16_t> out(n_out);
    const auto n_in = static_cast<long>(mono.size());
    for (std::size_t i = 0; i < n_out; ++i) {
        const double t = static_cast<double>(i) / ratio;
        const auto c = static_cast<long>(std::floor(t));
        double acc = 0;
        for (long k = std::max(0L, c - half + 1); k <= std::min(n_in - 1, c + half); ++k) {
            const double d = t - static_cast<double>(k);
            const double window = 0.5 + 0.5 * std::cos(M_PI * d / half);
            const double sinc = d == 0.0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * d) / (M_PI * d);
            acc += mono[static_cast<std::size_t>(k)] * sinc * window;
        }
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(acc * 32767.0, -32768.0, 32767.0)));
    }
    return out;
}

}  // namespace vekt
