#pragma once
// Wave files recorded beside a logger: the RIFF/RF64 chunk walk on plain bytes (format, data
// start and size) and the sample reader through libsndfile. Samples keep the file's own
// resolution (a 16-bit file gives values in -32768..32767, a 24-bit file -8388608..8388607) and
// stay interleaved, one value per channel per frame. Errors come back as text naming the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// What the chunk walk found in a file's header.
struct WaveLayout {
    bool rf64 = false;
    int channels = 0;
    std::int64_t sample_rate = 0;       // frames per second
    int bits_per_sample = 0;
    int bytes_per_sample = 0;           // per channel
    std::uint64_t data_start = 0;       // byte offset of the first sample
    std::uint64_t data_size = 0;        // bytes of sample data the header declares
    std::uint64_t file_size = 0;
    std::uint64_t format_start = 0;     // byte offset of the "fmt " chunk's body
    std::uint32_t format_size = 0;      // and its size as declared
};

// Walks the chunks of a RIFF or RF64 file held in `bytes` (the whole file, or at least its
// header; `file_size` is the size of the whole file). Chunks are stepped over by their sizes
// (padded to an even count), and the walk stops at the end of the bytes. Returns an empty text
// and fills `out` when the file has a "fmt " and a "data" chunk that fit in the file; otherwise
// the reason, without the file name.
std::string walk_wave_chunks(std::span<const std::uint8_t> bytes, std::uint64_t file_size, WaveLayout& out);

struct AudioData {
    WaveLayout layout;
    std::int64_t frames = 0;            // samples per channel
    std::vector<std::int32_t> samples;  // frames x channels, interleaved
};

// Reads a whole wave file. On failure `error` names the file and the problem and `out` is left
// empty.
bool read_audio_file(const std::string& path, AudioData& out, std::string& error);

// The header of a wave file only (the chunk walk), for a file that is matched, not loaded.
bool probe_audio_file(const std::string& path, WaveLayout& out, std::string& error);

// The same reading on a file held in memory (libsndfile's virtual I/O); `name` is used in the
// message.
bool read_audio_bytes(std::span<const std::uint8_t> bytes, const std::string& name, AudioData& out,
                      std::string& error);

// The start date and time a wave file's name carries: "YYYYMMDD?hhmmss..." (character 8 any
// separator). False when the name does not begin so.
struct WaveNameTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool wave_name_time(const std::string& path, WaveNameTime& out);

// The strip's waveform: for every frame the pair x = i / N x 4 - 2, y = v / A x 0.2, where v is
// the frame's value of largest magnitude over the channels and A the largest magnitude over the
// file. A silent file (A = 0) draws a flat line at 0.
std::vector<float> waveform_pairs(const AudioData& a);

// The frames of `a` from fraction u0 to u1 of the file (0 to 1, in either order), as 16-bit
// interleaved samples (wider samples keep their top 16 bits).
std::vector<std::int16_t> audio_span_16(const AudioData& a, double u0, double u1);

// 400 counts of the triggers (whole-file samples) in [start, stop): bin
// trunc((s - start) / (stop - start) x 400). All zero when stop <= start.
std::vector<std::int32_t> trigger_histogram(const std::vector<std::int64_t>& triggers, std::int64_t start,
                                            std::int64_t stop);

}  // namespace vekt
