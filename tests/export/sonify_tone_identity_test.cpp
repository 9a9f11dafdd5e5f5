// The tone's samples are exactly those of the plain formula, a sine per sound sample:
// trunc(sin(k x (f / 180 x pi)) x 32767), for tones of every kind of frequency: whole degrees a
// sample (phases that repeat), fractions, the lowest tone with the widest range (the longest
// tones), and very high tones of one or two samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "export/sonify_file.h"

namespace vekt::testing {
namespace {

std::vector<std::int16_t> plain_tone(const std::vector<double>& values, const SonifySettings& s) {
    double m = values[0];
    for (double v : values) m = std::min(m, v);
    std::vector<std::int16_t> out;
    for (double v : values) {
        const double f = (v - m) * s.peak + s.base;
        const std::int64_t n = 1 + static_cast<std::int64_t>(360.0 * s.expand / f);
        const double step = f / 180.0 * std::numbers::pi;
        for (std::int64_t k = 0; k < n; ++k)
            out.push_back(static_cast<std::int16_t>(std::sin(static_cast<double>(k) * step) * 32767.0));
    }
    return out;
}

TEST(SonifyToneIdentity, EverySampleEqualsThePlainFormulaOverManyFrequencies) {
    struct Case {
        SonifySettings s;
        std::vector<double> values;
    };
    std::vector<Case> cases;
    // Whole-degree steps 1 .. 400 and their neighbours a hair away.
    {
        std::vector<double> v;
        for (int f = 0; f < 400; ++f) v.push_back(f);
        v.push_back(0.5e-9);
        cases.push_back({{1, 1, 3}, v});
    }
    // A walking animal's acceleration in g at the default tone, and fractions of every size.
    {
        std::vector<double> v;
        for (int i = 0; i < 6000; ++i) v.push_back(1.05 + 0.25 * std::sin(i * 0.013));
        cases.push_back({{20, 1, 1}, v});
        cases.push_back({{7, 3, 5}, v});
    }
    // A span long enough to be cut into blocks for several threads: each block's tones must start
    // exactly where the previous block's end.
    {
        std::vector<double> v;
        for (int i = 0; i < 60000; ++i) v.push_back(1.05 + 0.25 * std::sin(i * 0.0071) + (i % 7) * 0.01);
        cases.push_back({{20, 1, 1}, v});
    }
    {
        std::vector<double> v;
        for (int i = 0; i < 600; ++i) v.push_back(std::fmod(i * 0.7548776662466927, 1.0) * 50 + i % 3 * 1e-7);
        cases.push_back({{1, 1, 1}, v});
        cases.push_back({{3, 100, 2}, v});
    }
    // The longest tones: the lowest frequency with the widest range (36001 samples each).
    cases.push_back({{1, 1, 100}, {0.0, 0.25, 1e-12, 0.125, 3.0 / 7.0}});
    // Very high tones: one or two samples of a phase far round the circle.
    cases.push_back({{100, 100, 1}, {0, 1e3, 5e4, 1e6, 3.3e7, 1e12}});
    cases.push_back({{1, 1, 100}, {0, 359.999, 36000, 35999.5, 72000, 1e9}});
    std::size_t compared = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::vector<std::int16_t> want = plain_tone(cases[c].values, cases[c].s);
        const std::vector<std::int16_t> got = sonify_tone(cases[c].values, cases[c].s);
        ASSERT_EQ(got.size(), want.size()) << c;
        for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(got[k], want[k]) << "case " << c << " sample " << k;
        compared += want.size();
    }
    EXPECT_GT(compared, 1'000'000u);
}

}  // namespace
}  // namespace vekt::testing
