#pragma once
// atan2, asin and acos for the per-sample angle channels, accurate to about 1e-13 rad (far below
// a millionth of a count at 4096 counts per degree) and several times faster than the library
// functions. Non-numbers propagate; atan2 keeps the library's quadrant and signed-zero results.
#include <cmath>
#include <cstddef>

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
        // t = lo / hi lies in 0 .. 1; above tan(pi/12) use atan(t) = pi/6 + atan((t sqrt3 - 1) /
        // (t + sqrt3)), whose argument is within +-tan(pi/12). Either way one division.
        constexpr double tan_pi_12 = 0.26794919243112270;
        constexpr double sqrt3 = 1.7320508075688772;
        double t, base = 0.0;
        if (lo > tan_pi_12 * hi) {
            t = (lo * sqrt3 - hi) / (lo + hi * sqrt3);
            base = pi / 6.0;
        } else {
            t = lo / hi;
        }
        // Taylor series to t^19; the first omitted term is below 1e-13 for |t| <= tan(pi/12).
        // Estrin's scheme keeps the dependent chain short.
        const double u = t * t, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
        const double q01 = 1.0 - u * (1.0 / 3), q23 = 1.0 / 5 - u * (1.0 / 7), q45 = 1.0 / 9 - u * (1.0 / 11);
        const double q67 = 1.0 / 13 - u * (1.0 / 15), q89 = 1.0 / 17 - u * (1.0 / 19);
        const double p = (q01 + q23 * u2) + (q45 + q67 * u2) * u4 + q89 * u8;
        r = base + t * p;
    }
    if (swap) r = pi / 2.0 - r;
    if (std::signbit(x)) r = pi - r;
    return std::copysign(r, y);
}

// fast_atan2 of n pairs (ys[k], xs[k]) into out[k], several pairs per vector register (eight with
// AVX-512 where the processor has it, four with AVX2, else two with SSE2). Every operation of the scalar form is done
// in the same order on each lane and its branches become lane selects, so each result is
// bit-for-bit the scalar one; lanes holding a non-number or an infinity are handed to the scalar
// form. Made for the per-sample angle loops, where the scalar form costs several times more.
void fast_atan2_batch(const double* ys, const double* xs, double* out, std::size_t n);
// The same with at most `lanes` pairs a register (2, 4 or 8), so that the narrower forms can be
// checked on a processor that has the wider ones.
void fast_atan2_batch_lanes(const double* ys, const double* xs, double* out, std::size_t n, int lanes);

// Square roots of n values in place, several to a register (eight with AVX-512, four with AVX2,
// else two): the same correctly rounded results as std::sqrt, without its error-reporting branch
// (so for non-negative inputs the results are equal).
void sqrt_batch(double* v, std::size_t n);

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
