#pragma once
// Sines and cosines of angles stored as integer counts (heading x4096, pitch and roll x500).
// A count c is split into c = hi * 1024 + lo, and cos/sin come from two small tables by the
// angle-sum formulas: within a few units in the last place of std::cos and std::sin, at a fraction
// of their cost. Counts outside the tables' range fall back to the library functions.
#include <cmath>
#include <cstdint>
#include <vector>

namespace vekt {

class AngleTable {
public:
    // `counts_per_degree`: 4096 for heading channels, 500 for pitch and roll.
    explicit AngleTable(double counts_per_degree, std::int32_t max_abs_count)
        : rad_per_count_(3.14159265358979323846 / (180.0 * counts_per_degree)), hi_max_(max_abs_count / 1024 + 1) {
        lo_c_.resize(1024);
        lo_s_.resize(1024);
        for (int i = 0; i < 1024; ++i) {
            lo_c_[static_cast<std::size_t>(i)] = std::cos(i * rad_per_count_);
            lo_s_[static_cast<std::size_t>(i)] = std::sin(i * rad_per_count_);
        }
        const std::size_t n = static_cast<std::size_t>(2 * hi_max_ + 1);
        hi_c_.resize(n);
        hi_s_.resize(n);
        for (std::int32_t h = -hi_max_; h <= hi_max_; ++h) {
            hi_c_[static_cast<std::size_t>(h + hi_max_)] = std::cos(h * 1024.0 * rad_per_count_);
            hi_s_[static_cast<std::size_t>(h + hi_max_)] = std::sin(h * 1024.0 * rad_per_count_);
        }
    }

    void sincos(std::int32_t count, double& s, double& c) const {
        const std::int32_t hi = count >> 10;  // floor division by 1024
        const std::int32_t lo = count & 1023;
        if (hi < -hi_max_ || hi > hi_max_) {
            s = std::sin(count * rad_per_count_);
            c = std::cos(count * rad_per_count_);
            return;
        }
        const std::size_t h = static_cast<std::size_t>(hi + hi_max_), l = static_cast<std::size_t>(lo);
        c = hi_c_[h] * lo_c_[l] - hi_s_[h] * lo_s_[l];
        s = hi_s_[h] * lo_c_[l] + hi_c_[h] * lo_s_[l];
    }

    // Tables for heading counts (two turns either way) and for pitch and roll counts.
    static const AngleTable& heading() {
        static const AngleTable t(4096.0, 720 * 4096);
        return t;
    }
    static const AngleTable& pitch_roll() {
        static const AngleTable t(500.0, 720 * 500);
        return t;
    }

private:
    double rad_per_count_;
    std::int32_t hi_max_;
    std::vector<double> lo_c_, lo_s_, hi_c_, hi_s_;
};

}  // namespace vekt
