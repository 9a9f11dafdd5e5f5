/*
 * Builds signals of known frequency content and checks that predominant_frequency_hz returns the
 * strongest component in hertz, or 0 where there is none to report. One table drives the test, and
 * sines supplies most of its inputs.
 */
#include "channels/predominant_frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace vekt::testing {
namespace {

std::vector<double> sines(std::size_t n, double rate, std::vector<std::pair<double, double>> hz_amplitude, double offset) {
    std::vector<double> v(n, offset);
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [hz, a] : hz_amplitude) v[i] += a * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    return v;
}

TEST(PredominantFrequency, TheStrongestComponentOrNone) {
    struct Case {
        std::string name;
        std::vector<double> values;
        double rate;
        double want;
    };
    std::vector<double> with_nan = sines(400, 40, {{3, 1}}, 0);
    // One NaN among 400 otherwise good samples is enough to make the expected result 0 instead of
    // 3.
    with_nan[17] = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // 400 samples at 40 Hz: bins are 0.1 Hz apart.
        {"one sine", sines(400, 40, {{3, 1}}, 0), 40, 3.0},
        {"a large offset does not win", sines(400, 40, {{2.5, 0.1}}, 1000), 40, 2.5},
        {"the stronger of two", sines(400, 40, {{1, 0.4}, {7, 0.9}}, 0), 40, 7.0},
        {"a sine at half the rate samples as a constant", sines(400, 40, {{20, 1}}, 0.5), 40, 0.0},
        {"constant", std::vector<double>(100, 2.5), 40, 0.0},
        {"three values", {1, 2, 1}, 40, 0.0},
        {"no rate", sines(400, 40, {{3, 1}}, 0), 0, 0.0},
        {"NaN", with_nan, 40, 0.0},
    };
    // Each nonzero want lies on a bin, such as 3.0 Hz on bin 30, so the tolerance can be far finer
    // than the bin spacing.
    for (const Case& c : cases) EXPECT_NEAR(predominant_frequency_hz(c.values, c.rate), c.want, 1e-9) << c.name;
}

}  // namespace
}  // namespace vekt::testing
