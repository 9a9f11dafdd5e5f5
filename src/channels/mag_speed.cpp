/*
 * Reduces the speed sensor's three magnetometer axes to a vector sum in speed_mag_vector_sum,
 * which has to run before smooth_speed_mag, since that averages the sum and the axes and then
 * overwrites the sum with its average.
 */
#include "channels/mag_speed.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "channels/fixed_point.h"
#include "channels/smoothing.h"

namespace vekt {

void speed_mag_vector_sum(ChannelStore& store, const std::array<double, 3>& offsets) {
    const std::int64_t T = store.target_events;
    const std::int32_t* in[3] = {store.channel(ch::speed_mag_x), store.channel(ch::speed_mag_x + 1), store.channel(ch::speed_mag_x + 2)};
    std::int32_t* out = store.channel(ch::speed_mag_magnitude);
    for (std::int64_t i = 0; i < T; ++i) out[i] = to_channel(offset_vector_length(in, offsets, i));
}

int smooth_speed_mag(ChannelStore& store, int window) {
    if (window < 1 || window > 50) window = 10;
    const std::int64_t T = store.target_events;
    // Integer halving followed by 2h + 1 makes the window odd: 10 gives h = 5 and 11 taps, 1 gives
    // a single tap.
    const std::int64_t h = window / 2;
    std::int32_t* sm = store.channel(ch::speed_mag_magnitude_sm);
    std::fill(sm, sm + T, 0);
    for (int a = 0; a < 3; ++a) std::fill(store.channel(ch::speed_mag_av_x + a), store.channel(ch::speed_mag_av_x + a) + T, 0);
    // An odd window of 2h + 1 taps: the centred integer mean over i - h .. i + h.
    const int taps = static_cast<int>(2 * h + 1);
    std::vector<std::int32_t> scratch;
    channel_smooth_int(store.channel(ch::speed_mag_magnitude), 0, T, 1, taps, sm, T, scratch);
    for (int a = 0; a < 3; ++a)
        channel_smooth_int(store.channel(ch::speed_mag_x + a), 0, T, 1, taps, store.channel(ch::speed_mag_av_x + a), T, scratch);
    // A second call without a new vector sum would therefore smooth values that are already
    // smoothed.
    std::copy(sm, sm + T, store.channel(ch::speed_mag_magnitude));
    return window;
}

}  // namespace vekt
