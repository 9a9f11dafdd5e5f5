#pragma once
// Whole-file acceleration, magnetometer and pressure for dead reckoning over a whole logger file
// (not just a split). The sector walk lives here; the per-layout sector decoders (whole-file
// twins of the record decoders) are supplied by the decoder area through `DrSectorDecoder`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vekt {

class Prompts;
class Console;

// Layouts with a whole-file decoder: 40:13:4:4, TWA and the 32 GB pebble.
enum class DrLayout { Unsupported, Layout40130404, Twa, Pebble32Gb };

struct WholeFileDrArrays {
    std::int64_t total = 0;                 // T: samples of the file the arrays hold
    std::vector<float> all_dr_acc_array;    // g, three per sample, two copies (at 3i and 3(i + T))
    std::vector<float> all_mag_array;       // gauss, same layout
    std::vector<float> all_pressure_array;  // channel 7 value / 100, one per sample
    int all_mag_event_divisor = 0;

    void allocate(std::int64_t samples);
    // Writes sample i into both copies; samples past T are ignored.
    void put(std::int64_t i, const float acc[3], const float mag[3], float pressure);
};

// Decodes one 512-byte sector whose first sample is whole-file sample `index`; returns the
// number of samples it wrote.
using DrSectorDecoder = std::function<std::int64_t(const unsigned char* sector, std::int64_t index, WholeFileDrArrays&)>;

// Reads the file from its third sector until the first sector whose markers (bytes 10-11) differ
// from those of the third, decoding every `step`-th sector. Returns `load_all_channels_fn`.
bool load_all_channel_data(const std::string& path, DrLayout layout, int step, const DrSectorDecoder& decode,
                           WholeFileDrArrays& arrays, Console& console, Prompts& prompts);

}  // namespace vekt
