#pragma once
// The speed sensor's magnetometer (channels 120-122, x4096): its vector sum after hard-iron
// offsets (123), the moving average of that sum (124) and of each axis (150-152). A rotating
// magnet on a propeller makes this field turn; the smoothed sum follows the turning rate.
#include <array>
#include <cstdint>

#include "store/channel_store.h"

namespace vekt {

// Channel 123 = |(ch120..122 - offsets) / 4096| x 4096 for every sample of the split.
void speed_mag_vector_sum(ChannelStore& store, const std::array<double, 3>& offsets);

// Clears 124 and 150-152, then for samples h .. T-h-1 (h = window / 2) writes the integer mean
// over the 2h+1 samples centred on each of channel 123 into 124 and of 120-122 into 150-152;
// finally 123 takes 124's values. `window` outside 1..50 counts as 10; the window used is returned.
int smooth_speed_mag(ChannelStore& store, int window);

}  // namespace vekt
