// The integer path of the number formatting writes, for every count over 4096 and every whole
// number, the very text std::to_chars writes: general notation and fixed notation, every
// precision, ties, carries into the next power of ten, negative values and negative zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "export/table_writer.h"

namespace vekt::testing {
namespace {

std::string fast(double v, bool fixed, int precision) {
    char buf[512];
    return std::string(buf, format_real_to(buf, buf + sizeof buf, v, fixed, precision));
}

std::string plain(double v, bool fixed, int precision) {
    char buf[512];
    return std::string(buf, format_real_plain_to(buf, buf + sizeof buf, v, fixed, precision));
}

void expect_same(double v) {
    for (bool fixed : {false, true}) {
        for (int p = 0; p <= 20; ++p) ASSERT_EQ(fast(v, fixed, p), plain(v, fixed, p)) << v << " fixed " << fixed << " precision " << p;
        for (int p : {25, 40, 60, 61, -1}) ASSERT_EQ(fast(v, fixed, p), plain(v, fixed, p)) << v << " fixed " << fixed << " precision " << p;
    }
}

TEST(NumberText, EdgesOfTheIntegerPath) {
    const double edges[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1.0 / 4096, -1.0 / 4096,
                            4095.0 / 4096, 999999.5, 9999995.0 / 4, 99999.5, 0.0001220703125, 0.000244140625,
                            123456.0, 1234567.0, 8388607.999755859375, -8388607.999755859375, 100000.0, 1e6, 999999.0,
                            1000000.0 - 1.0 / 4096, 0.00006103515625, 0.00048828125, 5e-1, 2048.5, 3.0 / 8};
    for (double v : edges) expect_same(v);
}

TEST(NumberText, CountsOverFourThousandAndNinetySixAndWholeNumbers) {
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<std::int64_t> small(-70000, 70000), large(-34359738367LL, 34359738367LL);
    for (int k = 0; k < 20000; ++k) {
        expect_same(static_cast<double>(small(gen)) / 4096.0);
        expect_same(static_cast<double>(large(gen)) / 4096.0);
        expect_same(static_cast<double>(small(gen)));
        expect_same(static_cast<double>(small(gen)) / 8.0);
    }
}

TEST(NumberText, OtherValuesAreUnchanged) {
    for (double v : {0.1, -0.3, 1.0 / 3, 101325.0 / 100000, 1e300, -1e-300, 8388608.0 * 4096, 1.0 / 8192,
                     std::nan(""), HUGE_VAL, -HUGE_VAL})
        expect_same(v);
}

// Fixed notation (every row after the first date or time cell) of values that are not counts
// over a power of two: pressure, temperature and altitude in decimal units, coordinates, square
// roots, and the awkward ones: negative zero, values rounding to zero from below, decimal ties that
// are and are not exact in binary, carries into a new digit, the largest and smallest magnitudes.
TEST(NumberText, FixedNotationOfAwkwardValues) {
    const double awkward[] = {-0.0, 0.0, -1e-30, -0.0000004, 0.0000005, 0.0000015, -0.0000025, 1.005, 2.675,
                              0.045, 1.0000005, 9.9999995, 99.5, -99.5, 0.05, 0.25, 0.375, 2.5, 3.5, 1e-7,
                              999999.9999995, 4503599627370495.5, 4503599627370496.0, 9007199254740993.0,
                              1844.6744073709551, 1844.6744073709552, 1e15, 1e18, 1e19, 1e22, 1e300, -1e300,
                              5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 0.7, 1.0 / 3,
                              std::sqrt(2.0), 101325.0 / 100000, 123456789.0 / 10000000, -33.9 / 1, 1.0 / 500,
                              std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double v : awkward)
        for (int p = 0; p <= 22; ++p) ASSERT_EQ(fast(v, true, p), plain(v, true, p)) << v << " precision " << p;
}

TEST(NumberText, FixedNotationOfDecimalUnitsAndRoots) {
    std::mt19937_64 gen(11);
    std::uniform_int_distribution<std::int64_t> counts(-9000000, 9000000), coords(-1800000000, 1800000000);
    const double divisors[] = {100.0, 1000.0, 500.0, 100000.0, 10000000.0, 4096.0 / 6.6, 3.0};
    for (int k = 0; k < 20000; ++k) {
        const double c = static_cast<double>(counts(gen));
        const double values[] = {c / divisors[static_cast<std::size_t>(k) % 7], static_cast<double>(coords(gen)) / 10000000.0,
                                 std::sqrt(std::fabs(c)) / 4096.0, (c - 12.34) / 4096.0, static_cast<double>(static_cast<float>(c / 977.0))};
        for (double v : values)
            for (int p : {0, 1, 2, 4, 6, 8, 12, 16, 19}) ASSERT_EQ(fast(v, true, p), plain(v, true, p)) << v << " precision " << p;
    }
}

}  // namespace
}  // namespace vekt::testing
