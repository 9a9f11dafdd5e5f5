#pragma once
// The trackball written out for the drag tests, independently of the program: the pointer on a
// sphere of radius r about the slot's centre (outside it, on the rim), the turn from point a to
// point b as the quaternion (unit(a x b) sqrt((1 - a.b) / 2), sqrt((1 + a.b) / 2)).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace vekt::testing {

using M3 = std::array<std::array<double, 3>, 3>;  // [row][column]

inline std::array<double, 3> ball(double dx, double dy, double r) {
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < r) return {dx / r, dy / r, std::sqrt(1 - (dx / r) * (dx / r) - (dy / r) * (dy / r))};
    return {dx / d, dy / d, 0};
}

// The turn taking the trackball point of pointer offset (ax, ay) to that of (bx, by) (pixels from
// the slot's centre, y up).
inline M3 trackball(double ax, double ay, double bx, double by, double r) {
    const auto a = ball(ax, ay, r), b = ball(bx, by, r);
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    std::array<double, 3> u{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // The written formula divides by zero when the pointer is back at the press point: no turn.
    if (len == 0) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double s = std::sqrt((1 - d) / 2) / len, w = std::sqrt((1 + d) / 2);
    const double x = u[0] * s, y = u[1] * s, z = u[2] * s;
    return {{{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
             {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
             {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y}}};
}

// The 3x3 part of a column-major matrix of the program (rotation in entries 0-2, 4-6, 8-10).
inline M3 of_slot(const std::array<float, 16>& m) {
    M3 r{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) r[row][c] = m[static_cast<std::size_t>(4 * c + row)];
    return r;
}

inline M3 product(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

inline const M3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

inline void expect_matrix(const M3& got, const M3& want, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], 2e-5) << what << " [" << i << "][" << j << "]";
}

}  // namespace vekt::testing
