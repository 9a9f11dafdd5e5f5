#pragma once
// The centred boxcar kernels that every smoothed channel uses.
//
// Window w, repeat count r: n = w taps; an odd window averages i - w/2 .. i + w/2, an even window
// i - w/2 .. i + w/2 - 1 (one more tap before the sample than after). Samples w/2 .. stop - w/2 - 1
// are computed, the rest of dest[start, stop) stays 0. An even window with r > 1 is widened by one
// so that the repeated passes stay centred; each pass smooths the previous pass's result, so the
// zero edges are averaged into the next pass. r <= 0 leaves dest cleared.
#include <cstdint>
#include <vector>

namespace vekt {

// Integer kernel: int64 window sums, the mean truncated toward zero. A sliding sum gives exactly
// the same value as summing each window, in O(N). `scratch` is resized to `target_events`.
// A window below 1 acts as 1 (a copy).
void channel_smooth_int(const std::int32_t* src, std::int64_t start, std::int64_t stop, int repeats,
                        int smoothing_level, std::int32_t* dest, std::int64_t target_events,
                        std::vector<std::int32_t>& scratch);

// Float twin: window sums accumulated in single precision and divided by n as a float. It does
// not clear dest, so the edge samples keep what dest held.
void channel_smooth_float(const float* src, std::int64_t start, std::int64_t stop, int repeats,
                          int smoothing_level, float* dest, std::int64_t target_events,
                          std::vector<float>& scratch);

}  // namespace vekt
