#pragma once
// Independent computations of the smoothed magnetometer and the vector-pair orientation, written
// from the published formulas (not from the program's routines), shared by the load tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vekt::testing {

inline constexpr double kDegreesPerRadian = 57.29577951308232;

// Integer boxcar of window w, one pass: mean of samples i - w/2 .. i - w/2 + w - 1, truncated;
// the edges stay 0.
inline std::vector<std::int32_t> boxcar(const std::vector<std::int32_t>& src, int w) {
    const std::int64_t T = static_cast<std::int64_t>(src.size()), h = w / 2;
    std::vector<std::int32_t> out(src.size(), 0);
    for (std::int64_t i = h; i <= T - h - 1; ++i) {
        std::int64_t s = 0;
        for (std::int64_t k = 0; k < w; ++k) s += src[static_cast<std::size_t>(i - h + k)];
        out[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(s / w);
    }
    return out;
}

// The magnetometer smoothing: (decoded - offset) in single precision, summed in single
// precision over the window, divided by w, truncated; the edges stay 0.
inline std::vector<std::int32_t> mag_smooth(const std::vector<std::int32_t>& src, double offset, int w) {
    const std::int64_t T = static_cast<std::int64_t>(src.size()), h = w / 2;
    std::vector<std::int32_t> out(src.size(), 0);
    for (std::int64_t i = h; i <= T - h - 1; ++i) {
        float s = 0.0f;
        for (std::int64_t k = 0; k < w; ++k) s += static_cast<float>(src[static_cast<std::size_t>(i - h + k)] - offset);
        out[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::trunc(s / static_cast<float>(w)));
    }
    return out;
}

struct Hpr {
    double heading, pitch, roll;  // degrees
};

// The vector-pair orientation with the default axis choices (magnetometer X, Y, Z each negated;
// pitch from X, roll from Y, gravity's third component Z): G = a, M = -m, D = -G,
// E = D x M, N = E x D; yaw = atan2(E.x, N.x), pitch = asin(-D.x), roll = atan2(D.y, D.z) of the
// direction-cosine matrix with columns N, E, D; heading = 360 - (yaw + 180) (or its negation).
inline Hpr vector_pair(const std::array<double, 3>& a, const std::array<double, 3>& m) {
    auto unit = [](std::array<double, 3> v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
    };
    auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    const auto G = unit(a);
    const auto M = unit({-m[0], -m[1], -m[2]});
    const std::array<double, 3> D{-G[0], -G[1], -G[2]};
    const auto E = unit(cross(D, M));
    const auto N = unit(cross(E, D));
    const double yaw = std::atan2(E[0], N[0]), pitch = std::asin(std::clamp(-D[0], -1.0, 1.0)),
                 roll = std::atan2(D[1], D[2]);
    const double h1 = yaw * kDegreesPerRadian + 180.0;
    return {h1 < 0 ? -h1 : 360.0 - h1, pitch * kDegreesPerRadian, -roll * kDegreesPerRadian};
}

}  // namespace vekt::testing
