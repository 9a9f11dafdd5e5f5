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

}  // namespace
}  // namespace vekt::testing
