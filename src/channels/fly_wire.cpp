/*
 * Shifts the raw counts of two three-axis sensors by slider offsets and smooths the result, with
 * similar steps for lists of float triples. In the store, data goes from raw to calibrated to
 * smoothed channels, so calc_smooth_fly has to run after apply_fly_offsets, and again whenever the
 * offsets change. The list functions return new vectors and leave their input alone.
 */
#include "channels/fly_wire.h"

#include <algorithm>
#include <cmath>

namespace vekt {

int fly_offset_slider(double g) {
    if (!std::isfinite(g) || g < -0.25 || g > 0.25) return 25;
    // g x 100 is rarely a whole number in binary (-0.14 x 100 = -14.000000000000002): rounding
    // gives the step the user typed, where truncation would give the one below.
    return std::clamp(static_cast<int>(std::lround(g * 100 + 25)), 0, 50);
}

// Slider 30 gives 0.05 x 4096 = 204.8, stored as 204; slider 20 gives -204.
std::int32_t fly_offset_counts(int slider) { return static_cast<std::int32_t>(std::trunc((slider - 25) / 100.0 * 4096)); }

void apply_fly_offsets(ChannelStore& store, std::int64_t T, int sensor, const int (&sliders)[3]) {
    T = std::min<std::int64_t>(T, store.target_events);
    for (int a = 0; a < 3; ++a) {
        const std::int32_t off = fly_offset_counts(sliders[a]);
        const int k = 3 * sensor + a;
        // Starts from the raw channel each time, so a repeated call replaces the offset instead of
        // adding to it.
        for (std::int64_t i = 0; i < T; ++i) store.at(fly_calibrated_channel + k, i) = store.at(fly_raw_channel + k, i) + off;
    }
}

void calc_smooth_fly(ChannelStore& store, std::int64_t T, int W) {
    T = std::min<std::int64_t>(T, store.target_events);
    // The window is always even: W = 5 gives h = 2 and averages 4 samples, as W = 4 does.
    const std::int64_t h = std::max(W, 2) / 2;
    for (int k = 0; k < 6; ++k) {
        for (std::int64_t i = 0; i < T; ++i) store.at(fly_smoothed_channel + k, i) = 0;
        // The first sum needs 2h samples; a shorter range keeps the zeros just written.
        if (T < 2 * h) continue;
        // A running sum over the 2h samples i - h .. i + h - 1.
        std::int64_t sum = 0;
        for (std::int64_t j = 0; j < 2 * h; ++j) sum += store.at(fly_calibrated_channel + k, j);
        for (std::int64_t i = h; i <= T - h - 1; ++i) {
            // Stored before the window moves on: adding sample i + h and dropping i - h makes the
            // sum for i + 1.
            store.at(fly_smoothed_channel + k, i) = static_cast<std::int32_t>(sum / (2 * h));
            if (i + h < T) sum += store.at(fly_calibrated_channel + k, i + h) - store.at(fly_calibrated_channel + k, i - h);
        }
    }
}

std::vector<float> fly_wire_means20(std::span<const float> list) {
    const std::int64_t n = static_cast<std::int64_t>(list.size() / 3);
    std::vector<float> out(static_cast<std::size_t>(3 * n), 0.0f);
    // Fewer than 21 samples leave the whole list 0.
    for (std::int64_t i = 10; i <= n - 11; ++i)
        for (int a = 0; a < 3; ++a) {
            double sum = 0;
            for (std::int64_t j = i - 10; j < i + 10; ++j) sum += list[static_cast<std::size_t>(3 * j + a)];
            out[static_cast<std::size_t>(3 * i + a)] = static_cast<float>(sum / 20);
        }
    return out;
}

std::vector<float> fly_wire_adjusted(std::span<const float> list, const FlyWireAxisAdjust& adj) {
    // An incomplete last triple is dropped: 8 floats give 6.
    std::vector<float> out(list.size() / 3 * 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t a = i % 3;
        out[i] = static_cast<float>((list[i] - adj.offset[a]) * adj.scale[a]);
    }
    return out;
}

}  // namespace vekt
