#pragma once
// Differential channels: for a source channel and a range R, the value at sample i is the source's
// change across R samples centred on i (a difference in the source's physical unit, not a rate);
// and the turning points of a differential.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/channel_store.h"

namespace vekt {

// One entry of the 63-source table: name, channel (200-203 for the four vector sums of three
// channels), divisor.
struct DifferentialSource {
    const char* name;
    int channel;
    double divisor;
};
inline constexpr int differential_channels_how_many_val_def = 63;
inline constexpr int max_differentials = 50;
const std::array<DifferentialSource, differential_channels_how_many_val_def>& differential_sources();

// Value of source `s` at sample i (the vector sums: length of the three channels).
double differential_source_value(const ChannelStore& store, const DifferentialSource& s, std::int64_t i);

// One differential as the user set it up.
struct DifferentialSettings {
    int source = 0;       // index into the available list (>= 63: a differential of row source - 63)
    int range = 5;        // R
    int offset = 500;     // display
    int amplitude = 75;   // display
    int smoothing = 1;    // window, 1..300
    bool absolute = false;
    std::array<int, 3> colour{128, 128, 128};
    double coeff = 1.0;
};

struct DifferentialState {
    std::vector<DifferentialSettings> selected;        // the selected list, in order
    std::vector<std::vector<float>> rows;               // `differential_channels_array`, one per differential
    // Turning points of the chosen differential over the split: +-2 at a turning point, +-1
    // around it after broadening.
    std::vector<std::int32_t> turning_point_array;
    double max_abs_diff_value = 0;
    std::array<std::int32_t, 1000> turning_point_hist_array{};
    std::int64_t min_gap = 0, max_gap = 0;
    std::int32_t hist_max = 0, peak_at = 0;
    double mean = 0, stddev = 0;
};

// Row values of a differential of `source(i)` over `n` samples with range R and step m:
// R odd: for i = h + 1, h + 1 + m, ... while i < n - h: d = f(i + h) - f(i - h);
// R even: for i = h, h + m, ... while i <= n - h: d = f(i + h - 1) - f(i - h); (h = R div 2)
// each d fills samples i .. i + m - 1. `heading` folds d into -180..180. Other samples are 0.
// R below 1 leaves the row 0 (there is no sample before the first).
template <class F>
void differential_row(F&& f, std::int64_t n, int R, int m, bool heading, bool absolute, std::span<float> row) {
    std::fill(row.begin(), row.end(), 0.0f);
    if (R < 1 || m < 1) return;
    const std::int64_t h = R / 2;
    const bool odd = R % 2 == 1;
    for (std::int64_t i = odd ? h + 1 : h; odd ? i < n - h : i <= n - h; i += m) {
        const std::int64_t hi = odd ? i + h : i + h - 1, lo = i - h;
        if (lo < 0 || hi >= n) continue;
        double d = f(hi) - f(lo);
        if (heading) {
            if (d < -180) d += 360;
            if (d > 180) d -= 360;
        }
        if (absolute) d = d < 0 ? -d : d;
        for (std::int64_t k = i; k < i + m && k < n; ++k) row[static_cast<std::size_t>(k)] = static_cast<float>(d);
    }
}

}  // namespace vekt
