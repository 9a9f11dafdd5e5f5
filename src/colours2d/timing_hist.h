#pragma once
// Two timing histograms of the loaded data: samples per second over the whole file (for the
// in-view timing panel) and events per second of the split ("T Hist").
#include <array>
#include <cstdint>
#include <span>

namespace vekt {

inline constexpr int timing_hist_bins = 1000;
inline constexpr int time_histogram_bins = 100;

struct WholeFileTimingHist {
    std::array<std::int32_t, timing_hist_bins> timing_hist_counts{};  // seconds that held exactly b samples
    std::array<float, timing_hist_bins> timing_hist_scaled{};         // ln(count + 1), scaled to 0..1
    std::int32_t timing_hist_first = 0;  // lowest non-empty b (0 when all empty)
    std::int32_t timing_hist_last = 0;   // highest non-empty b (0 when all empty)
};

// `seconds` holds the second byte of every sample of the whole file. The first, partial second
// is skipped and the run still open at the end is not counted. The sample count is the array's
// own length, so nothing outside it is read.
void full_file_timing_hist(std::span<const std::uint8_t> seconds, WholeFileTimingHist& out);

struct SecondsHist {
    std::array<std::int32_t, time_histogram_bins> time_histogram{};
    int most_frequent = 0;  // bin with the largest count among 1..99 (0 when all empty)
    int axis_min = 0;       // chart x range: most frequent bin +- 5, limited to 0..99
    int axis_max = 0;
};

// Runs of equal values of the seconds channel over samples [first, last) (clamped to the
// channel); a closed run of length b (1..99) adds 1 to bin b. The run still open at the end is
// not counted.
SecondsHist seconds_histogram(std::span<const std::int32_t> seconds_channel, std::int64_t first, std::int64_t last);

}  // namespace vekt
