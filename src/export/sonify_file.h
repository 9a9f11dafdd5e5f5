#pragma once
// The tone of a sonified channel span and its raw sound file. Each data value v(i) of the span
// becomes a tone of f(i) = (v(i) - m) x P + B (m the span's smallest value) lasting
// n(i) = 1 + trunc(360 X / f(i)) sound samples; sample k of that tone is
// trunc(sin(k pi f(i) / 180) x 32767). The raw file holds the samples as big-endian signed 16-bit.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

struct SonifySettings {
    int base = 1;    // B, "Minimum frequency"
    int peak = 1;    // P, "Peak frequency"
    int expand = 1;  // X, "Increase frequency range"
};

// Sound samples of every data value, in order (native 16-bit). The total count is 64-bit: a
// long span of low tones exceeds 2^31 samples. Empty for an empty span. Throws std::bad_alloc
// when the tone does not fit in memory.
std::int64_t sonify_sample_count(std::span<const double> values, const SonifySettings& s);
std::vector<std::int16_t> sonify_tone(std::span<const double> values, const SonifySettings& s);

// Playback rate (samples per second) that makes `sound_samples` last as long as `data_samples`
// take at `data_rate` samples per second: trunc(N x F / (R - L)). 0 when either count or the
// rate is not positive.
std::int64_t sonify_playback_rate(std::int64_t sound_samples, std::int64_t data_samples, std::int64_t data_rate);

// Writes the samples high byte first. False with `error` set when the file cannot be written
// whole (a partial file is removed).
bool write_sonify_file(const std::string& path, std::span<const std::int16_t> samples, std::string& error);

}  // namespace vekt

namespace vekt {

struct ChannelStore;

// One entry of "Sonify channel:": a channel (or the length of the triple c, c + 1, c + 2)
// divided by `divisor`.
struct SonifyOption {
    const char* caption;
    int channel;
    bool triple;
    double divisor;
};
const std::vector<SonifyOption>& sonify_options();

// The option's values over samples [first, last) of the loaded split (`first` and `last`
// within 0 ... target_events).
std::vector<double> sonify_values(const ChannelStore& store, const SonifyOption& option, std::int64_t first,
                                  std::int64_t last);

// What the Sound page keeps between presses.
struct SoundState {
    int sound_export_counter = 0;  // sound files written this run
    bool sound_stop_playback = false;
};

}  // namespace vekt
