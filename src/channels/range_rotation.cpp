/*
 * Turns the acceleration and the offset-free magnetometer field of a clipped sample range in
 * place. Results go back to the decoded channels that were read, so a second call turns the
 * samples further. The offsets in mag change only after the last sample is done.
 */
#include "channels/range_rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "channels/fixed_point.h"
#include "store/channel_table.h"

namespace vekt {

std::array<double, 3> turn_zyx(const std::array<double, 3>& v, const RangeRotationAngles& an) {
    const double k = std::numbers::pi / 180.0;
    const double x = an.x * k, y = an.y * k, z = an.z * k;
    const double a = v[0], b = v[1], c = v[2];
    // Each turn feeds the next, so the order matters. With z = 90 and the others 0, (1, 0, 0)
    // gives a1 = 0 and b1 = 1, that is (0, 1, 0) up to rounding.
    const double a1 = a * std::cos(z) - b * std::sin(z), b1 = a * std::sin(z) + b * std::cos(z);
    const double a2 = a1 * std::cos(y) + c * std::sin(y), c1 = c * std::cos(y) - a1 * std::sin(y);
    const double b2 = b1 * std::cos(x) - c1 * std::sin(x), c2 = b1 * std::sin(x) + c1 * std::cos(x);
    return {a2, b2, c2};
}

bool rotate_channel_range(ChannelStore& store, const RangeRotationAngles& a, std::int64_t start, std::int64_t stop,
                          MagOffsetsHeld& mag, bool whole_split) {
    const std::int64_t T = store.target_events;
    if (start > stop || T <= 0) return false;
    const std::int64_t first = std::max<std::int64_t>(start, 0), last = std::min<std::int64_t>(stop, T - 1);
    if (first > last) return false;
    const std::array<double, 3> off = mag.offsets;
    const std::array<double, 3> after = whole_split ? std::array<double, 3>{} : off;
    for (std::int64_t i = first; i <= last; ++i) {
        // All three axes are read before the first write, because each turned axis can depend on
        // all of them.
        std::array<double, 3> acc{}, m{};
        for (int k = 0; k < 3; ++k) {
            acc[static_cast<std::size_t>(k)] = store.at(ch::acc_decoded_x + k, i) / g_counts;
            m[static_cast<std::size_t>(k)] = (store.at(ch::mag_decoded_x + k, i) - off[static_cast<std::size_t>(k)]) / g_counts;
        }
        const auto acc_t = turn_zyx(acc, a), m_t = turn_zyx(m, a);
        for (int k = 0; k < 3; ++k) {
            const auto u = static_cast<std::size_t>(k);
            store.at(ch::acc_decoded_x + k, i) = to_channel(acc_t[u] * g_counts);
            const std::int32_t mv = to_channel(m_t[u] * g_counts + after[u]);
            store.at(ch::mag_x + k, i) = mv;
            store.at(ch::mag_decoded_x + k, i) = mv;
            store.at(ch::acc_x + k, i) = store.at(ch::acc_decoded_x + k, i);
        }
    }
    // The loop covers only first .. last, so the caller must pass the full split with this flag:
    // unturned samples would still contain the offsets zeroed here.
    if (whole_split) {
        mag.kept = off;
        mag.offsets = {};
    }
    return true;
}

}  // namespace vekt
