// LAS point files (".ldat") chosen through the data-file dialog: coordinates at the ends of the
// float range are normalised to finite values, and a coordinate that is not a number at all is
// refused with the file's name and the point. A file gives one sample a point: "Load data" and
// "Save data (current split)" write one row a point, and a file shorter than its header or than
// the points its header announces is refused with its size and writes no table.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/load/file_selection.h"
#include "export/save_choices.h"
#include "support/page_hand.h"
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
    EXPECT_EQ(tb.wb.controls.text("textBox4"), "4");  // one sample a point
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
        EXPECT_EQ(tb.wb.controls.text("textBox4"), "2");
        EXPECT_EQ(tb.wb.input.lidar.lidar_store.size(), 6u);
    }
}

// The lines of a table the program wrote (CR LF after each).
std::vector<std::string> table_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t e = text.find("\r\n"); e != std::string::npos; at = e + 2, e = text.find("\r\n", at))
        out.push_back(text.substr(at, e - at));
    EXPECT_EQ(at, text.size()) << "text after the last line end";
    return out;
}

TEST(LidarPoints, AFileGivesOneRowAPointAndAFileShorterThanItsCountsIsRefusedWithItsSize) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t points;  // what the file holds; -1: refused
    };
    auto header = [](std::int32_t p, std::int32_t g, std::vector<std::int32_t> cells) {
        std::string b;
        put32(b, static_cast<std::uint32_t>(p));
        put32(b, static_cast<std::uint32_t>(g));
        for (std::int32_t c : cells) put32(b, static_cast<std::uint32_t>(c));
        return b;
    };
    std::string two_points = header(1000, 1, {1000});
    for (int k = 0; k < 6; ++k) put32(two_points, std::bit_cast<std::uint32_t>(static_cast<float>(k)));
    const std::vector<std::array<float, 3>> five = {{0, 0, 0}, {1, 2, 3}, {2, 1, 0}, {5, 5, 5}, {3, 4, 1}};
    const Case cases[] = {
        {"six bytes", std::string("\x05\0\0\0\x01\0", 6), -1},
        {"12 bytes of a 2 x 2 grid's header", header(3, 2, {3}), -1},
        {"12 bytes, a header and no point", header(0, 1, {0}), -1},
        {"1000 points announced, two held", two_points, -1},
        {"five points", las_file(five), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("cloud.ldat");
        std::ofstream(path, std::ios::binary) << c.bytes;
        ASSERT_EQ(std::filesystem::file_size(path), c.bytes.size());
        const std::filesystem::path out = dir.path() / "out";
        std::filesystem::create_directories(out);
        TestBench tb;
        Workbench& wb = tb.wb;
        tb.fakes.prompts.default_answer = Answer::Yes;
        choose(tb, path);
        if (c.points < 0) {
            ASSERT_EQ(tb.fakes.prompts.shown.size(), 1u);
            const std::string& text = tb.fakes.prompts.last_text();
            EXPECT_NE(text.find("cloud.ldat: "), std::string::npos) << text;
            EXPECT_NE(text.find(std::to_string(c.bytes.size()) + " bytes"), std::string::npos) << text;
            EXPECT_EQ(wb.controls.text("textBox4"), "0");
            EXPECT_FALSE(wb.controls.enabled("convertnow"));
            EXPECT_TRUE(std::filesystem::is_empty(out));
            continue;
        }
        ASSERT_TRUE(tb.fakes.prompts.shown.empty()) << tb.fakes.prompts.last_text();
        // Never more samples than points: a larger count would be loaded and written whole.
        ASSERT_EQ(wb.controls.text("textBox4"), std::to_string(c.points));
        wb.controls.set_text("eventsperfile", "1000000");
        press(wb, "convertnow");
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, c.points);
        wb.controls.set_text("textBox3", out.string());
        wb.controls.set_text("split_filename", "cloud");
        for (const SaveChoice& sc : save_choices()) wb.controls.set_checked(sc.box, true);
        press(wb, "save_data_button");
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(out)) files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u);
        // The column headers, then one row a point.
        const std::vector<std::string> lines = table_lines(read_text_file(files[0].string()));
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), 1 + c.points);
    }
}

}  // namespace
}  // namespace vekt::testing
