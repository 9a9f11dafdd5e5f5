/*
 * Turns the three decoded acceleration channels in place, sample by sample, so a second call would
 * turn the data again.
 */
#include "channels/orientation_bake.h"

#include "channels/fixed_point.h"

namespace vekt {

void bake_orientation(ChannelStore& store, const Mat4& m) {
    const std::int64_t n = store.target_events;
    std::int32_t* x = store.channel(ch::acc_decoded_x);
    std::int32_t* y = store.channel(ch::acc_decoded_x + 1);
    std::int32_t* z = store.channel(ch::acc_decoded_x + 2);
    const double m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6], m8 = m[8], m9 = m[9], m10 = m[10];
    for (std::int64_t i = 0; i < n; ++i) {
        // All three axes are read before any is written, since each result mixes the three old
        // values.
        const double ax = x[i] / g_counts, ay = y[i] / g_counts, az = z[i] / g_counts;
        x[i] = to_channel((m0 * ax + m4 * ay + m8 * az) * g_counts);
        y[i] = to_channel((m1 * ax + m5 * ay + m9 * az) * g_counts);
        z[i] = to_channel((m2 * ax + m6 * ay + m10 * az) * g_counts);
    }
}

}  // namespace vekt
