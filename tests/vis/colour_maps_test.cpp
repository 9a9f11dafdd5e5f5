// The colour-map formulas, checked against the colour rules computed here on their own: the
// built-in maps as clamped ramps, the band maps by finding each step's band from the boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "vis/colour_maps.h"

namespace vekt {
namespace {

// Checks the colour-map functions against expectations worked out separately in this namespace.
// The helpers come first: jet_expected and band_expected compute colours, record packs colour
// points and boundaries into one layout, and expect_map compares a filled map step by step. The
// tests then go from map contents to single steps, storing into the bank, and the text form, which
// is written, read back and fed to the reader in damaged copies. The tolerance is one level in
// 255, while the end colours are compared exactly.
constexpr double tolerance = 1.0 / 255.0;

// At step 250 the raw values are -1, 1 and 1, which clamp to 0, 1, 1. At step 600 they are 0.4,
// 1.6 and -0.4, which clamp to 0.4, 1, 0.
std::array<double, 3> jet_expected(int s) {
    const double t = s / 1000.0;
    auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {c(4 * t - 2), c(std::min(4 * t, 4 - 4 * t)), c(2 - 4 * t)};
}

// Colour of step s of a band record: the band holding s is found by counting the boundaries at or
// below it; within it the colour runs from its start point to its end point.
std::array<double, 3> band_expected(const ColourmapRecord& r, int s) {
    // The scan below stops at the first boundary above s, so the count is right only for
    // boundaries in ascending order.
    const int b[5] = {r[21], r[22], r[23], r[24], r[25]};
    int k = 0;
    while (k < 5 && b[k] <= s) ++k;
    // Equal boundaries make an empty band that the count steps over: with 100, 100, 500, 500, 900,
    // step 100 gives k = 2, lo = 100 and hi = 500.
    const int lo = k == 0 ? 0 : b[k - 1];
    const int hi = k == 5 ? 999 : b[k];  // the last band's end point sits on step 999
    // The width is zero only at step 999 with the last boundary on 999; the step then keeps its
    // start colour instead of dividing by zero.
    const double f = hi > lo ? static_cast<double>(s - lo) / (hi - lo) : 0.0;
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c) {
        // Neighbouring bands share a colour point. With a first boundary of 166, step 83 is
        // halfway, so rainbow's blue goes from 64 towards 255 and reaches 159.5 / 255.
        const double a = r[static_cast<std::size_t>(3 * k + c)], z = r[static_cast<std::size_t>(3 * k + 3 + c)];
        out[static_cast<std::size_t>(c)] = (a + (z - a) * f) / 255.0;
    }
    return out;
}

ColourmapRecord record(std::array<int, 21> colours, std::array<int, 5> bounds) {
    ColourmapRecord r{};
    for (int k = 0; k < 21; ++k) r[static_cast<std::size_t>(k)] = colours[static_cast<std::size_t>(k)];
    for (int k = 0; k < 5; ++k) r[static_cast<std::size_t>(21 + k)] = bounds[static_cast<std::size_t>(k)];
    return r;
}

// The map index m selects a block of 3000 values in a bank. A failed ASSERT_NEAR leaves only this
// helper, and the calling test carries on.
void expect_map(const std::vector<double>& map, int m, const ColourmapRecord& r) {
    for (int s = 0; s < colourmap_steps; ++s)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(map[static_cast<std::size_t>((m * 1000 + s) * 3 + c)], band_expected(r, s)[static_cast<std::size_t>(c)], tolerance)
                << "map " << m << " step " << s << " component " << c;
}

const std::array<int, 21> rainbow{0,   0,   64,  0,  128, 255, 0,   255, 128, 255, 255, 0,
                                  255, 128, 0,   200, 0,  0,   255, 255, 255};

TEST(ColourMaps, BuiltInMapsFollowTheirRamps) {
    ColourMapState s;
    colourmap_generate_main_array(s);
    create_jet_colour_array(s);
    for (int st = 0; st < colourmap_steps; ++st) {
        const double t = st / 1000.0;
        for (int c = 0; c < 3; ++c) {
            const std::size_t i = static_cast<std::size_t>(st * 3 + c);
            ASSERT_NEAR(s.colourmap_bank_array[i], jet_expected(st)[static_cast<std::size_t>(c)], tolerance) << st;
            ASSERT_NEAR(s.jet_array[i], jet_expected(st)[static_cast<std::size_t>(c)], tolerance) << st;
            // Maps 1 and 2 start at 3000 and 6000 and use one value for all three components: the
            // first rises from 0.2 to 0.9992, the second falls from 1.0 to 0.2008.
            ASSERT_NEAR(s.colourmap_bank_array[3000 + i], 0.2 + 0.8 * t, tolerance) << st;
            ASSERT_NEAR(s.colourmap_bank_array[6000 + i], 1.0 - 0.8 * t, tolerance) << st;
        }
    }
}

TEST(ColourMaps, BandMapsMatchTheBandRuleForEveryBoundaryShape) {
    struct Case {
        const char* what;
        std::array<int, 5> bounds;
    };
    // With every boundary at 0, k is 5 at each step and the whole map runs from the sixth colour
    // point to the seventh.
    const Case cases[] = {
        {"spread", {166, 333, 500, 666, 833}},
        {"first band empty", {0, 200, 400, 600, 800}},
        {"equal neighbours", {100, 100, 500, 500, 900}},
        {"last band one step", {100, 300, 500, 700, 999}},
        {"everything at the start", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ColourmapRecord r = record(rainbow, c.bounds);
        // The value -1 lies outside the colour range, so an entry left unwritten fails the check
        // below.
        std::vector<double> map(3000, -1.0);
        fill_band_colourmap(r, map);
        for (double v : map) ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1);
        expect_map(map, 0, r);
    }
}

TEST(ColourMaps, OneStepLastBandIsItsStartColourAndStepNineNinetyNineReachesTheEndColour) {
    ColourmapRecord r = record(rainbow, {100, 300, 500, 700, 999});
    std::vector<double> map(3000);
    fill_band_colourmap(r, map);
    EXPECT_DOUBLE_EQ(map[999 * 3], 200 / 255.0);  // c5
    // The last band now covers 900 to 999, so step 999 has f = 99 / 99 = 1 and meets the white end
    // point exactly.
    r = record(rainbow, {100, 300, 500, 700, 900});
    fill_band_colourmap(r, map);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(map[999 * 3 + static_cast<std::size_t>(c)], 1.0);  // c6
}

TEST(ColourMaps, UnorderedOrOutOfRangeBoundariesStayInsideTheMap) {
    // These boundaries break the ascending order that band_expected needs, so only the range of
    // the values is checked, not their colours.
    const ColourmapRecord r = record(rainbow, {900, -50, 5000, 100, 1000});
    std::vector<double> map(3000, 7.0);
    fill_band_colourmap(r, map);
    for (double v : map) ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1);
}

TEST(ColourMaps, StepOfAValueIsClampedAndSafe) {
    EXPECT_EQ(colourmap_step(0.0, 0.0, 1.0), 0);
    EXPECT_EQ(colourmap_step(1.0, 0.0, 1.0), 999);
    // The position 0.5 * 999 = 499.5 loses its fraction; scaling by 1000 would give 500.
    EXPECT_EQ(colourmap_step(0.5, 0.0, 1.0), 499);
    EXPECT_EQ(colourmap_step(-3.0, 0.0, 1.0), 0);
    EXPECT_EQ(colourmap_step(9.0, 0.0, 1.0), 999);
    // Not-a-number compares false with both limits, so an ordinary clamp would let it through to
    // the integer conversion.
    EXPECT_EQ(colourmap_step(std::nan(""), 0.0, 1.0), 0);
    EXPECT_EQ(colourmap_step(0.5, 1.0, 1.0), 0);
}

TEST(ColourMaps, StoringFillsTheNextRecordUntilTheBankIsFull) {
    ColourMapState s;
    s.designer = record(rainbow, {166, 333, 500, 666, 833});
    ASSERT_TRUE(store_colourmap(s, "mine"));
    EXPECT_EQ(s.colourmaps_global_count, 4);
    // The bank holds the maps that exist: the three built-in ones and the stored one.
    ASSERT_EQ(s.colourmap_bank_array.size(), 4u * 3000u);
    expect_map(s.colourmap_bank_array, 3, s.designer);
    while (s.colourmap_names.size() < 50) ASSERT_TRUE(store_colourmap(s, "more"));
    // A refused store must leave the bank as it was, so the contents are kept for comparison.
    const std::vector<double> before = s.colourmap_bank_array;
    EXPECT_FALSE(store_colourmap(s, "one too many"));
    EXPECT_EQ(s.colourmap_names.size(), 50u);
    EXPECT_EQ(s.colourmap_bank_array, before);
}

TEST(ColourMapFile, WritesTheRowsAndReadsThemBack) {
    // Maps with an empty record are written with zeros in every row, so each row still has one
    // value per map.
    std::vector<ColourmapFileMap> maps{{"Gray", {}}, {"Rev-Gray", {}}, {"Sea", record(rainbow, {10, 20, 30, 40, 50})}};
    const std::string text = colourmap_file_text(maps);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Number of maps: ,3,");
    EXPECT_NE(text.find("\r\nMap name: ,Gray,Rev-Gray,Sea,\r\nRed #1: ,0,0,0,\r\nGreen #1: ,0,0,0,\r\nBlue #1: ,0,0,64,"),
              std::string::npos);
    // The last row has no line end after it, which lets rfind locate its start.
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "Slider #5: ,0,0,50,");
    const ColourmapFileRead r = read_colourmap_file(text);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.maps.size(), 3u);
    EXPECT_EQ(r.maps[2].name, "Sea");
    EXPECT_EQ(r.maps[2].record, maps[2].record);
    EXPECT_EQ(colourmap_file_text(r.maps), text);
}

TEST(ColourMapFile, SemicolonsAndBareLineEndsAreRead) {
    std::string text = "Number of maps: ;1;\nMap name: ;Pale;\n";
    // Rows 0 to 20 hold the colour 200 and rows 21 to 25 the boundaries 100 to 500, so slot 25
    // must read back as 500.
    for (int k = 0; k < 26; ++k) text += colourmap_row_caption(k) + ";" + std::to_string(k < 21 ? 200 : 100 * (k - 20)) + ";\n";
    const ColourmapFileRead r = read_colourmap_file(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.maps[0].name, "Pale");
    EXPECT_EQ(r.maps[0].record[25], 500);
}

TEST(ColourMapFile, RefusesWhatIsNotAColourMapFile) {
    const std::string good = colourmap_file_text(std::vector<ColourmapFileMap>{{"A", record(rainbow, {1, 2, 3, 4, 5})}});
    // Each damaged text differs from the good one in one place. If the searched text is absent,
    // replace throws, so a changed caption cannot pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty"},
        {"hello", "no count"},
        {replaced("maps: ,1,", "maps: ,0,"), "no maps"},
        {replaced("maps: ,1,", "maps: ,50,"), "too many maps"},
        {replaced("maps: ,1,", "maps: ,2,"), "fewer names than maps"},
        {replaced("Red #2: ,0,", "Red #2: ,256,"), "colour above 255"},
        {replaced("Red #2: ,0,", "Red #2: ,x,"), "not a number"},
        {replaced("Slider #1: ,1,", "Slider #1: ,1000,"), "boundary past the map"},
        {replaced("Slider #1: ,1,", "Slider #1: ,-1,"), "negative boundary"},
        {good.substr(0, good.find("Slider #3")), "cut short"},
    };
    for (const auto& [text, what] : cases) {
        SCOPED_TRACE(what);
        const ColourmapFileRead r = read_colourmap_file(text);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        // A refusal must hand back no maps at all, even when the damage comes after rows that read
        // correctly.
        EXPECT_TRUE(r.maps.empty());
    }
}

}  // namespace
}  // namespace vekt
