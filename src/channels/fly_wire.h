#pragma once
// The paired fly-wire accelerometers: offsets per sensor and axis on the calibrated channels and
// their running mean. Values are counts of g x 4096.
#include <cstdint>
#include <span>
#include <vector>

#include "store/channel_store.h"

namespace vekt {

inline constexpr int fly_calibrated_channel = 90;  // 90-95: sensor 1 X, Y, Z, sensor 2 X, Y, Z
inline constexpr int fly_smoothed_channel = 102;   // 102-107: running mean of 90-95
inline constexpr int fly_raw_channel = 96;         // 96-101: as decoded

// Slider position of an offset box value in g: 25 is no offset, one step 0.01 g, 0 .. 50. A value
// outside -0.25 .. 0.25 g (or none) gives 25. Rounded to the nearest step, so -0.14 g is 11.
int fly_offset_slider(double g);
// The offset of a slider position in counts: (slider - 25) / 100 x 4096, truncated.
std::int32_t fly_offset_counts(int slider);
// Calibrated channels of `sensor` (0 or 1) over samples 0 .. T - 1: raw + offset of each axis.
void apply_fly_offsets(ChannelStore& store, std::int64_t T, int sensor, const int (&sliders)[3]);
// Channels 102-107 cleared, then for samples h .. T - h - 1 (h = W div 2) the integer mean of
// channels 90-95 over samples i - h .. i + h - 1.
void calc_smooth_fly(ChannelStore& store, std::int64_t T, int W);

// The float working lists of the second fly-wire layout: three floats (X, Y, Z, in g) a sample.
// Copies: for samples 10 .. n - 11 the mean of the 20 triples i - 10 .. i + 9 of the decoded list,
// 0 elsewhere (n = the list's samples).
std::vector<float> fly_wire_means20(std::span<const float> list);
// Per-axis offset and scale of one sensor: axis a becomes (value - offset a) x scale a.
struct FlyWireAxisAdjust {
    double offset[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
};
std::vector<float> fly_wire_adjusted(std::span<const float> list, const FlyWireAxisAdjust& adj);

}  // namespace vekt
