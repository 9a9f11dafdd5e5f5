/*
 * Rotates a loaded split by the definition assigned to each sample and builds the list texts for
 * definitions. apply_global_rotation_matrices() cuts the split into runs of one definition and
 * passes each to rotate_split_samples(), which overwrites its own source channels. Applying it
 * twice to the same decoded data would therefore turn the samples twice.
 */
#include "channels/rotation_correction.h"

#include <cmath>
#include <charconv>

#include "channels/fixed_point.h"

namespace vekt {

void sin_cos_degrees(double degrees, double& s, double& c) {
    const double quarters = degrees / 90.0;
    // The size limit keeps the cast to long long in range; larger angles, infinities and NaN take
    // the general path.
    if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
        const long long q = static_cast<long long>(quarters) % 4;
        static constexpr double sines[4] = {0, 1, 0, -1};
        static constexpr double cosines[4] = {1, 0, -1, 0};
        // C++ remainders keep the sign, so 4 is added before the second % 4. For -90 degrees q =
        // -1 and k = 3, giving sine -1 and cosine 0.
        const std::size_t k = static_cast<std::size_t>((q + 4) % 4);
        s = sines[k];
        c = cosines[k];
        return;
    }
    const double r = degrees * 3.14159265358979323846 / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}

std::array<double, 3> rotate_by_definition(const RotationDefinition& d, const std::array<double, 3>& v) {
    double sx, cx, sy, cy, sz, cz;
    sin_cos_degrees(d.x, sx, cx);
    sin_cos_degrees(d.y, sy, cy);
    sin_cos_degrees(d.z, sz, cz);
    const double x1 = v[0] * cz - v[1] * sz, y1 = v[0] * sz + v[1] * cz;
    const double x2 = x1 * cy + v[2] * sy, z1 = v[2] * cy - x1 * sy;
    const double y2 = y1 * cx - z1 * sx, z2 = y1 * sx + z1 * cx;
    return {x2, y2, z2};
}

void rotate_split_samples(ChannelStore& store, std::int64_t from, std::int64_t to, const RotationDefinition& d,
                          const std::array<double, 3>& off) {
    std::int32_t* acc[3] = {store.channel(ch::acc_decoded_x), store.channel(ch::acc_decoded_x + 1),
                            store.channel(ch::acc_decoded_x + 2)};
    std::int32_t* acc_out[3] = {store.channel(ch::acc_x), store.channel(ch::acc_x + 1), store.channel(ch::acc_x + 2)};
    std::int32_t* mag[3] = {store.channel(134), store.channel(135), store.channel(136)};
    std::int32_t* mag_out[3] = {store.channel(ch::mag_x), store.channel(ch::mag_x + 1), store.channel(ch::mag_x + 2)};
    // No clipping happens here: the caller keeps [from, to) inside the split. Both vectors are
    // complete before any axis is overwritten.
    for (std::int64_t i = from; i < to; ++i) {
        const auto a = rotate_by_definition(d, {acc[0][i] / g_counts, acc[1][i] / g_counts, acc[2][i] / g_counts});
        const auto m = rotate_by_definition(
            d, {(mag[0][i] - off[0]) / g_counts, (mag[1][i] - off[1]) / g_counts, (mag[2][i] - off[2]) / g_counts});
        for (std::size_t k = 0; k < 3; ++k) {
            acc[k][i] = acc_out[k][i] = to_channel(a[k] * g_counts);
            mag[k][i] = mag_out[k][i] = to_channel(m[k] * g_counts + off[k]);
        }
    }
}

std::int64_t apply_global_rotation_matrices(ChannelStore& store, std::int64_t base, std::span<const float> assignment,
                                            const std::vector<RotationDefinition>& defs,
                                            const std::array<double, 3>& mag_offsets) {
    const std::int64_t T = store.target_events;
    std::int64_t rotated = 0;
    std::int64_t i = 0;
    while (i < T) {
        const std::int64_t g = base + i;
        // Samples beyond the assignment count as 0, no rotation.
        const int k = g >= 0 && g < static_cast<std::int64_t>(assignment.size())
                          ? static_cast<int>(assignment[static_cast<std::size_t>(g)])
                          : 0;
        // Runs of one definition are rotated together.
        std::int64_t j = i + 1;
        while (j < T && base + j < static_cast<std::int64_t>(assignment.size()) &&
               static_cast<int>(assignment[static_cast<std::size_t>(base + j)]) == k)
            ++j;
        // Definitions count from 1, hence k - 1; a number without a definition leaves its run
        // untouched and uncounted. With base 10, T = 5, two definitions and assignments 0, 2, 2,
        // 1, 1 from sample 10 on, [1, 3) takes definition 2, [3, 5) takes definition 1, and 4 is
        // returned.
        if (k >= 1 && k <= static_cast<int>(defs.size())) {
            rotate_split_samples(store, i, j, defs[static_cast<std::size_t>(k - 1)], mag_offsets);
            rotated += j - i;
        }
        i = j;
    }
    return rotated;
}

std::string stored_rotation_entry(int n, const std::string& name, const std::string& x, const std::string& y,
                                  const std::string& z) {
    return "(" + std::to_string(n) + ")   " + name + " - X = " + x + ", Y = " + y + ", Z = " + z;
}

std::string file_rotation_entry(const RotationDefinition& d) {
    auto fixed6 = [](double v) {
        char buf[64];
        // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
        // terminating zero, so the string is cut at r.ptr.
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        return std::string(buf, r.ptr);
    };
    // R shows z and Y shows x: x = 1.5, y = 0, z = 90 gives " R = 90.000000, P = 0.000000, Y =
    // 1.500000".
    return " R = " + fixed6(d.z) + ", P = " + fixed6(d.y) + ", Y = " + fixed6(d.x);
}

}  // namespace vekt
