#pragma once
// Independent computation of the slow-sensor interpolation of the 54-sample sector layouts,
// written from the published positions and divisors (not from the program's routine).
#include <array>
#include <cstdint>
#include <vector>

namespace vekt::testing {

// Straight lines between the readings of a 54-sample sector layout (magnetometer every 4
// samples from sample 3 of a sector, temperature and pressure every 8 from sample 7), each run
// starting from the value the previous run wrote; lerp(a, b, j, d) = a + trunc((b - a) j / d).
inline void interpolate_54(std::array<std::vector<std::int32_t>, 8>& v, std::array<std::vector<std::int32_t>, 3>& copy) {
    const std::int64_t N = static_cast<std::int64_t>(v[3].size());
    // One run from reading a_pos toward reading b_pos; a run that would reach past the split's
    // last sample is left out (its next reading is not in the split).
    auto run = [N](std::vector<std::int32_t>& x, std::int64_t a_pos, std::int64_t b_pos, std::int64_t steps,
                   std::int64_t d) {
        if (b_pos >= N || a_pos + steps >= N) return;
        const std::int64_t a = x[static_cast<std::size_t>(a_pos)], b = x[static_cast<std::size_t>(b_pos)];
        for (std::int64_t j = 1; j <= steps; ++j) x[static_cast<std::size_t>(a_pos + j)] = static_cast<std::int32_t>(a + (b - a) * j / d);
    };
    for (int c = 3; c <= 5; ++c) {
        for (std::int64_t s = 0; s < 3; ++s) v[c][s] = v[c][3];
        for (std::int64_t s = N - 3; s < N; ++s) v[c][s] = v[c][N - 4];
    }
    for (int c = 6; c <= 7; ++c) {
        for (std::int64_t s = 0; s < 7; ++s) v[c][s] = v[c][7];
        for (std::int64_t s = N - 7; s < N; ++s) v[c][s] = v[c][N - 8];
    }
    for (std::int64_t B = 3; B < N - 50; B += 54) {
        for (int c = 3; c <= 5; ++c) {
            auto& x = v[c];
            for (std::int64_t i = 0; i < 12; ++i) run(x, B + 3 + 4 * i, B + 7 + 4 * i, 3, 5);
            if (B < N - 55) run(x, B + 51, B + 57, 6, 7);
            for (std::int64_t s = B - 3; s <= B + 50 && s < N; ++s) copy[c - 3][s] = x[s];
        }
        for (int c = 6; c <= 7; ++c) {
            auto& x = v[c];
            for (std::int64_t i = 0; i < 5; ++i) run(x, B + 7 + 8 * i, B + 15 + 8 * i, 8, 9);
            if (B < N - 55) run(x, B + 47, B + 61, 13, 14);
        }
    }
}

}  // namespace vekt::testing
