#include "channels/mag_speed.h"

#include <algorithm>
#include <cmath>

#include "channels/fixed_point.h"

namespace vekt {

void speed_mag_vector_sum(ChannelStore& store, const std::array<double, 3>& offsets) {
    const std::int64_t T = store.target_events;
    const std::int32_t* in[3] = {store.channel(ch::speed_mag_x), store.channel(ch::speed_mag_x + 1), store.channel(ch::speed_mag_x + 2)};
    std::int32_t* out = store.channel(ch::speed_mag_magnitude);
    for (std::int64_t i = 0; i < T; ++i) {
        double s2 = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double v = (in[a][i] - offsets[static_cast<std::size_t>(a)]) / g_counts;
            s2 += v * v;
        }
        out[i] = to_channel(std::sqrt(s2) * g_counts);
    }
}

namespace {

// Centred integer mean of `n` = 2h + 1 samples of `in` into `out` for h .. T-h-1, by a running sum.
void centred_mean(const std::int32_t* in, std::int32_t* out, std::int64_t T, std::int64_t h) {
    const std::int64_t n = 2 * h + 1;
    if (T < n) return;
    std::int64_t sum = 0;
    for (std::int64_t k = 0; k < n; ++k) sum += in[k];
    for (std::int64_t i = h;; ++i) {
        out[i] = static_cast<std::int32_t>(sum / n);
        if (i + h + 1 >= T) break;
        sum += in[i + h + 1] - in[i - h];
    }
}

}  // namespace

int smooth_speed_mag(ChannelStore& store, int window) {
    if (window < 1 || window > 50) window = 10;
    const std::int64_t T = store.target_events;
    const std::int64_t h = window / 2;
    std::int32_t* sm = store.channel(ch::speed_mag_magnitude_sm);
    std::fill(sm, sm + T, 0);
    for (int a = 0; a < 3; ++a) std::fill(store.channel(ch::speed_mag_av_x + a), store.channel(ch::speed_mag_av_x + a) + T, 0);
    centred_mean(store.channel(ch::speed_mag_magnitude), sm, T, h);
    for (int a = 0; a < 3; ++a) centred_mean(store.channel(ch::speed_mag_x + a), store.channel(ch::speed_mag_av_x + a), T, h);
    std::copy(sm, sm + T, store.channel(ch::speed_mag_magnitude));
    return window;
}

}  // namespace vekt
