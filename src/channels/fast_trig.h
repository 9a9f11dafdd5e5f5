#pragma once
// atan2, asin and acos for the per-sample angle channels, accurate to about 1e-13 rad (far below
// a millionth of a count at 4096 counts per degree) and several times faster than the library
// functions. Non-numbers propagate; atan2 keeps the library's quadrant and signed-zero results.
#include <cmath>

namespace vekt {

inline double fast_atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(x) || std::isinf(y)) return std::atan2(y, x);
    constexpr double pi = 3.14159265358979323846;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool swap = ay > ax;
    const double hi = swap ? ay : ax, lo = swap ? ax : ay;
    double r = 0.0;
    if (hi != 0.0) {
        double t = lo / hi;  // 0 .. 1
        double base = 0.0;
        constexpr double tan_pi_12 = 0.26794919243112270;
        constexpr double sqrt3 = 1.7320508075688772;
        if (t > tan_pi_12) {
            // atan(t) = pi/6 + atan((t sqrt3 - 1) / (t + sqrt3)), the argument within +-tan(pi/12).
            t = (t * sqrt3 - 1.0) / (t + sqrt3);
            base = pi / 6.0;
        }
        const double t2 = t * t;
        // Taylor series to t^19; the first omitted term is below 1e-13 for |t| <= tan(pi/12).
        const double p = 1.0 - t2 * (1.0 / 3 - t2 * (1.0 / 5 - t2 * (1.0 / 7 - t2 * (1.0 / 9 - t2 * (1.0 / 11 - t2 * (1.0 / 13 - t2 * (1.0 / 15 - t2 * (1.0 / 17 - t2 * (1.0 / 19)))))))));
        r = base + t * p;
    }
    if (swap) r = pi / 2.0 - r;
    if (std::signbit(x)) r = pi - r;
    return std::copysign(r, y);
}

// asin and acos of values that rounding may have pushed past +-1 (clamped there).
inline double fast_asin(double s) {
    if (std::isnan(s)) return s;
    s = s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s);
    return fast_atan2(s, std::sqrt((1.0 - s) * (1.0 + s)));
}
inline double fast_acos(double c) {
    if (std::isnan(c)) return c;
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    return fast_atan2(std::sqrt((1.0 - c) * (1.0 + c)), c);
}

}  // namespace vekt
