#pragma once
// Fixed-point helpers and channel numbers of the derived channels. Acceleration, VeDBA, ODBA,
// VeSBA, vector sums and heading are stored x4096 (4096 = 1 g or 1 degree), pitch and roll x500,
// pressure x100000 in the sensor's unit, barometric altitude in centimetres.
#include <array>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <limits>
#include <string>

#include "controls/number_text.h"
#include "store/channel_table.h"

namespace vekt {

inline constexpr double g_counts = 4096.0;
inline constexpr double angle_counts = 500.0;
inline constexpr double deg_per_rad = 57.295780490442965;

// Rounds toward zero into a channel value. A non-number stores 0 and values beyond the int32 range
// store the nearest end, so no conversion is ever undefined. Written as selects rather than
// branches (min, max and an ordered-compare mask), so the per-sample loops stay free of
// data-dependent jumps and can be vectorised.
inline std::int32_t to_channel(double v) {
    double c = v < 2147483647.0 ? v : 2147483647.0;  // a non-number becomes the upper end here...
    c = c > -2147483648.0 ? c : -2147483648.0;
    c = v == v ? c : 0.0;                             // ...and 0 here
    return static_cast<std::int32_t>(c);
}

// Length of the vector of three count channels at sample i after the offsets, in counts:
// sqrt(sum(((ch - off) / 4096)^2)) x 4096. The magnetometer's and the speed sensor's sums.
inline double offset_vector_length(const std::int32_t* const* in, const std::array<double, 3>& offsets, std::int64_t i) {
    double s2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double v = (in[a][i] - offsets[static_cast<std::size_t>(a)]) / g_counts;
        s2 += v * v;
    }
    return std::sqrt(s2) * g_counts;
}

// Smallest and largest of v[0 .. n-1] (n >= 1), in a loop the compiler vectorises.
struct ChannelRange {
    std::int32_t lo, hi;
};
inline ChannelRange channel_range(const std::int32_t* v, std::int64_t n) {
    std::int32_t lo = v[0], hi = v[0];
    for (std::int64_t i = 1; i < n; ++i) {
        lo = v[i] < lo ? v[i] : lo;
        hi = v[i] > hi ? v[i] : hi;
    }
    return {lo, hi};
}

// asin and acos of a cosine or sine that rounding may have pushed past +-1. A non-number stays a
// non-number (a zero vector has no direction).
inline double clamp_unit(double x) { return std::isnan(x) ? x : (x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x)); }
inline double safe_asin(double x) { return std::asin(clamp_unit(x)); }
inline double safe_acos(double x) { return std::acos(clamp_unit(x)); }


}  // namespace vekt
