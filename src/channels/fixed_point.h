#pragma once
// Fixed-point helpers and channel numbers of the derived channels. Acceleration, VeDBA, ODBA,
// VeSBA, vector sums and heading are stored x4096 (4096 = 1 g or 1 degree), pitch and roll x500,
// pressure x100000 in the sensor's unit, barometric altitude in centimetres.
#include <cmath>
#include <cstdint>
#include <charconv>
#include <limits>
#include <string>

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

// Shortest decimal text of a number in the C locale, as written back into a box.
inline std::string number_text(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace ch {
inline constexpr int acc_x = 0, acc_y = 1, acc_z = 2;
inline constexpr int mag_x = 3;
inline constexpr int temperature = 6, pressure = 7, analog = 8, vedba = 9;
inline constexpr int acc_sm_x = 14;
inline constexpr int gps_fix = 18, gps_speed = 22, vel_per_vedba = 23;
inline constexpr int vesba = 28, dyn_x = 29;
inline constexpr int pressure_sm = 32, altitude_sm = 33, pressure_change = 34, altitude_change = 35;
inline constexpr int submean_x = 41, vesba_plus = 47, acc_decoded_x = 49;
inline constexpr int odba = 57, roll = 61, vesba_sm = 65, vesba_plus_sm = 66;
inline constexpr int pitch_sm = 67, roll_sm = 68, heading_sm = 69, cumulative_heading = 71;
inline constexpr int mag_norm_x = 73, marked_events = 87, acc_static_magnitude = 88;
inline constexpr int mag_sm_x = 108, vedba_sm = 111, aav = 114, angular_velocity = 119;
inline constexpr int odba_sm = 128, compass_acc_x = 130, heading = 133, pitch = 140;
inline constexpr int analog_sm = 141, acc_sm_vec_sum = 143, acc_vec_sum = 145, activity = 146;
inline constexpr int variance = 156, acc_vec_sum_plus = 158, acc_sm_vec_sum_plus = 159;
inline constexpr int kalman_heading = 160, ppam = 162, ppam_sm = 170, variance_sm = 171;
inline constexpr int pressure2 = 173, pressure2_sm = 174, pressure_diff = 176, pressure_diff_sm = 177;
}  // namespace ch

}  // namespace vekt
