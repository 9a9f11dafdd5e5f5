// LAS point files (".ldat") chosen through the data-file dialog: coordinates at the ends of the
// float range are normalised to finite values, and a coordinate that is not a number at all is
// refused with the file's name and the point.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/load/file_selection.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

constexpr int las_entry = 16;  // "LAS files(*.ldat)", counted from 1

void put32(std::string& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// One cell holding every point.
std::string las_file(const std::vector<std::array<float, 3>>& points) {
    std::string b;
    put32(b, static_cast<std::uint32_t>(points.size()));
    put32(b, 1);
    put32(b, static_cast<std::uint32_t>(points.size()));
    for (const auto& p : points)
        for (float v : p) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, 4);
            put32(b, bits);
        }
    return b;
}

void choose(TestBench& tb, const std::string& path) {
    tb.fakes.files.choices.push_back({true, path, las_entry - 1});
    tb.wb.input.select_data_file_selection = las_entry;
    select_data_file_actual(tb.wb);
}

TEST(LidarPoints, PointsAtTheEndsOfTheFloatRangeNormaliseToFiniteCoordinates) {
    TempDir dir;
    const std::vector<std::array<float, 3>> points = {
        {-FLT_MAX, -FLT_MAX, -FLT_MAX}, {0.0f, 1.0f, 0.0f}, {FLT_MAX, FLT_MAX, FLT_MAX}, {FLT_MAX / 2, -FLT_MAX / 2, 0.0f}};
    const std::string path = dir.file("far.ldat");
    std::ofstream(path, std::ios::binary) << las_file(points);
    TestBench tb;
    choose(tb, path);
    ASSERT_TRUE(tb.fakes.prompts.shown.empty()) << tb.fakes.prompts.last_text();
    EXPECT_EQ(tb.wb.controls.text("textBox4"), "1000000");
    const std::vector<float>& store = tb.wb.input.lidar.lidar_store;
    ASSERT_EQ(store.size(), 12u);
    // x and y: (v - lowest) / (range / 2) - 1; z: (v - lowest) / (range x 5), the range being
    // 2 FLT_MAX in every axis.
    for (std::size_t k = 0; k < points.size(); ++k)
        for (std::size_t a = 0; a < 3; ++a) {
            const long double v = points[k][a], lo = -static_cast<long double>(FLT_MAX), range = 2.0L * FLT_MAX;
            const long double want = a < 2 ? (v - lo) / (range / 2) - 1 : (v - lo) / (range * 5);
            const float got = store[3 * k + a];
            ASSERT_TRUE(std::isfinite(got)) << "point " << k << " axis " << a;
            EXPECT_NEAR(got, static_cast<double>(want), 1e-6) << "point " << k << " axis " << a;
        }
    for (float c : tb.wb.input.lidar.lidar_store_c) ASSERT_TRUE(c >= 0.0f && c <= 1.0f) << c;
}

TEST(LidarPoints, ACoordinateThatIsNotANumberIsRefusedWithTheFileAndThePoint) {
    struct Case {
        const char* name;
        std::size_t point, axis;
        float value;
        const char* axis_name;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"infinite z", 2, 2, inf, "z"},
        {"minus infinite x", 0, 0, -inf, "x"},
        {"not a number y", 3, 1, std::numeric_limits<float>::quiet_NaN(), "y"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<float, 3>> points = {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {4, 2, 4}};
        points[c.point][c.axis] = c.value;
        const std::string path = dir.file("bad.ldat");
        std::ofstream(path, std::ios::binary) << las_file(points);
        TestBench tb;
        choose(tb, path);
        ASSERT_EQ(tb.fakes.prompts.shown.size(), 1u);
        const std::string& text = tb.fakes.prompts.last_text();
        EXPECT_NE(text.find("bad.ldat: point " + std::to_string(c.point) + " has a " + c.axis_name +
                            " coordinate that is not a finite number."),
                  std::string::npos)
            << text;
        EXPECT_EQ(tb.wb.controls.text("textBox4"), "0");
        EXPECT_FALSE(tb.wb.input.flags.lidar);
        EXPECT_TRUE(tb.wb.input.lidar.lidar_store.empty());
        // The next file is taken as usual.
        const std::string good = dir.file("good.ldat");
        std::ofstream(good, std::ios::binary) << las_file({{0, 0, 0}, {1, 2, 3}});
        choose(tb, good);
        EXPECT_EQ(tb.wb.controls.text("textBox4"), "1000000");
        EXPECT_EQ(tb.wb.input.lidar.lidar_store.size(), 6u);
    }
}

}  // namespace
}  // namespace vekt::testing
