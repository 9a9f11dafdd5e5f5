// The "Colour maps" page as a user works it: designer sliders moved, "Store current map" pressed,
// "Export colour maps" and "Import colour maps" with the file chosen in the chooser. The bank is
// checked against the band rule computed here from the slider positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "app/common/workbench.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

constexpr double tolerance = 1.0 / 255.0;

// Calls the button's handler directly, with no main-loop pass after it. A missing handler fails
// the test but returns only from this function, so the caller carries on.
void press(Workbench& wb, const char* button) {
    const ControlDef& d = wb.controls.table().at(button);
    ASSERT_TRUE(d.on_click) << button;
    d.on_click(wb);
}

// A choice in a list, then the main loop's pass that reacts to it.
void choose(Workbench& wb, const char* list, int entry) {
    wb.controls.set_selected(list, entry);
    main_loop_pass(wb);
}

// Slider names in the order of the 26 design values: 0 to 20 are red, green and blue of points 1
// to 7, 21 to 25 the boundaries. So 7 is green of point 3 (7 % 3 = 1, 7 / 3 + 1 = 3) and 25 is
// horiz_track5.
std::string designer_slider(int k) {
    static const char* const c[3] = {"red", "green", "blue"};
    if (k < 21) return std::string("opengl_colourmap_") + c[k % 3] + "_slider_" + std::to_string(k / 3 + 1);
    return "opengl_colourmap_horiz_track" + std::to_string(k - 20);
}

// The band rule, from 26 designer values (seven colour points, five boundaries).
std::array<double, 3> band_colour(const std::array<int, 26>& v, int s) {
    // k counts the leading boundaries at or below s, which picks the band from colour point k to k
    // + 1. With sea and s = 375, 150 and 300 are passed, so k = 2; f = 75 / 150 = 0.5 and red goes
    // halfway from 0 to 255, giving 0.5.
    int k = 0;
    while (k < 5 && v[static_cast<std::size_t>(21 + k)] <= s) ++k;
    const int lo = k == 0 ? 0 : v[static_cast<std::size_t>(20 + k)];
    const int hi = k == 5 ? 999 : v[static_cast<std::size_t>(21 + k)];
    // A last boundary of 999, as in dusk, leaves the final band without width at step 999; f = 0
    // then takes the colour at its start and avoids 0 / 0.
    const double f = hi > lo ? static_cast<double>(s - lo) / (hi - lo) : 0.0;
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c) {
        const double a = v[static_cast<std::size_t>(3 * k + c)], z = v[static_cast<std::size_t>(3 * k + 3 + c)];
        out[static_cast<std::size_t>(c)] = (a + (z - a) * f) / 255.0;
    }
    return out;
}

// The bank is one flat array: 1000 steps per map, three components per step. Map 3 therefore
// starts at 9000, after the three built-in maps. The ASSERT stops at the first mismatch, so a
// wrong map doesn't report up to 3000 failures.
void expect_bank_map(const Workbench& wb, int m, const std::array<int, 26>& v) {
    const std::vector<double>& bank = wb.vis.colour_maps.colourmap_bank_array;
    for (int s = 0; s < 1000; ++s)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(bank[static_cast<std::size_t>((m * 1000 + s) * 3 + c)], band_colour(v, s)[static_cast<std::size_t>(c)], tolerance)
                << "map " << m << " step " << s;
}

// Tests every seventh step, 0 to 994, against the built-in formulas. The three maps start at 0,
// 3000 and 6000; for the two grey maps one component is checked, red in the first and blue in the
// second.
void expect_builtins(const Workbench& wb) {
    const std::vector<double>& bank = wb.vis.colour_maps.colourmap_bank_array;
    for (int s = 0; s < 1000; s += 7) {
        const double t = s / 1000.0;
        EXPECT_NEAR(bank[static_cast<std::size_t>(s * 3)], std::clamp(4 * t - 2, 0.0, 1.0), tolerance);
        EXPECT_NEAR(bank[static_cast<std::size_t>(s * 3 + 1)], std::clamp(std::min(4 * t, 4 - 4 * t), 0.0, 1.0), tolerance);
        EXPECT_NEAR(bank[static_cast<std::size_t>(s * 3 + 2)], std::clamp(2 - 4 * t, 0.0, 1.0), tolerance);
        EXPECT_NEAR(bank[static_cast<std::size_t>(3000 + s * 3)], 0.2 + 0.8 * t, tolerance);
        EXPECT_NEAR(bank[static_cast<std::size_t>(6000 + s * 3 + 2)], 1 - 0.8 * t, tolerance);
    }
}

// Moves every designer slider to `v`; the main loop's next pass reacts.
std::array<int, 26> design(Workbench& wb, const std::array<int, 26>& v) {
    for (int k = 0; k < 26; ++k) wb.controls.set_value(designer_slider(k), v[static_cast<std::size_t>(k)]);
    main_loop_pass(wb);
    return v;
}

// Binary mode keeps the \r\n line ends that the export tests look for.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seven colour points as red, green, blue, then five rising boundaries, so each of the six bands
// has a width.
const std::array<int, 26> sea{0, 0, 64, 0, 128, 255, 0, 255, 128, 255, 255, 0, 255, 128, 0, 200, 0, 0, 255, 255, 255,
                              150, 300, 450, 600, 900};
// Repeated boundaries leave bands without width. At step 0 both zeros are passed, so the map
// starts at (40, 50, 60), the third point; at step 500 two more are passed and red jumps from
// about 70 to 100.
const std::array<int, 26> dusk{255, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180,
                               0, 0, 500, 500, 999};

// wb refers into b, so b is declared before it: members are initialised in that order. SetUp gives
// the folder, name part and counter from which the export builds colourmap_w_data_1.csv.
class ColourMapPage : public ::testing::Test {
protected:
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    void SetUp() override {
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "w");
        wb.controls.set_text("split_counter", "1");
    }
    // The design comes first, since its main-loop pass brings the current map up to date before
    // the button stores it under the name in the text box.
    void store(const std::array<int, 26>& v, const std::string& name) {
        design(wb, v);
        wb.controls.set_text("opengl_colourmap_maps_tb", name);
        press(wb, "opengl_colourmap_add_new");
    }
};

TEST_F(ColourMapPage, DesignerSlidersMakeTheCurrentMap) {
    design(wb, sea);
    const std::vector<double>& cur = wb.vis.colour_maps.colourmap_bank;
    for (int s = 0; s < 1000; ++s)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(cur[static_cast<std::size_t>(s * 3 + c)], band_colour(sea, s)[static_cast<std::size_t>(c)], tolerance) << s;
    // The band preview: each segment's ends at 152 - value / 255 * 63 pixels.
    const ColourmapPreviewLine& green_band_2 = wb.vis.colour_maps.preview[6 + 2];
    // Entry 6 + 2 is band 2 of the second component, at six bands per component. Sea's green is
    // 255 at both ends, which puts the line at 152 - 63 = 89.
    EXPECT_EQ(green_band_2.from_step, 300);
    EXPECT_EQ(green_band_2.to_step, 450);
    EXPECT_NEAR(green_band_2.y_start, 152 - 255 / 255.0 * 63, 1e-9);
    EXPECT_NEAR(green_band_2.y_end, 152 - 255 / 255.0 * 63, 1e-9);
    // A slider moved alone rebuilds the map as well.
    wb.controls.set_value(designer_slider(25), 950);
    main_loop_pass(wb);
    std::array<int, 26> moved = sea;
    moved[25] = 950;
    for (int s = 0; s < 1000; ++s)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(cur[static_cast<std::size_t>(s * 3 + c)], band_colour(moved, s)[static_cast<std::size_t>(c)], tolerance) << s;
}

TEST_F(ColourMapPage, StoredMapsJoinEveryListAndTheBank) {
    store(sea, "Sea");
    store(dusk, "Dusk");
    const char* lists[] = {"opengl_colourmap_combo", "gps_environ_col_combo", "opengl_tort_colourmap",
                           "opengl_2dhist_colourmap_select", "opengl_dubai_colourmap", "opengl_3d_dotplot_colourmap",
                           "opengl_ball_colourmap", "opengl_1d2d_dotplot_colourmap", "opengl_3dhist_colourmap_select",
                           "opengl_dubai_toppad_colourmap", "opengl_urchin_colourmap_select",
                           "opengl_gps_elevation_colourmap_combo", "opengl_gps_colourmap", "opengl_osphere_col_map_combo"};
    for (const char* l : lists)
        EXPECT_EQ(wb.controls.state(l).items, (std::vector<std::string>{"Jet", "Gray", "Rev-Gray", "Sea", "Dusk"})) << l;
    EXPECT_EQ(wb.vis.colour_maps.colourmaps_global_count, 5);
    expect_builtins(wb);
    expect_bank_map(wb, 3, sea);
    expect_bank_map(wb, 4, dusk);

    // Selecting a stored map puts its values on the sliders.
    choose(wb, "opengl_colourmap_combo", 3);
    // The sliders still held dusk from the last store, so sea's values can only have come from the
    // stored map.
    for (int k = 0; k < 26; ++k) EXPECT_EQ(wb.controls.value(designer_slider(k)), sea[static_cast<std::size_t>(k)]) << k;
}

// The formula of each built-in map, step s of 1000.
std::array<double, 3> builtin_colour(int m, int s) {
    const double t = s / 1000.0;
    if (m == 1) return {0.2 + 0.8 * t, 0.2 + 0.8 * t, 0.2 + 0.8 * t};
    if (m == 2) return {1 - 0.8 * t, 1 - 0.8 * t, 1 - 0.8 * t};
    if (t < 0.25) return {0, 4 * t, 1};
    if (t < 0.5) return {0, 1, 2 - 4 * t};
    if (t < 0.75) return {4 * t - 2, 1, 0};
    return {1, 4 - 4 * t, 0};
}

// Choosing a built-in map in the designer's list makes the current map that map ("Jet" used to
// leave it black); the sliders stay where they were, and moving one makes the map of the bands
// again.
TEST_F(ColourMapPage, ChoosingABuiltInMapMakesItTheCurrentMap) {
    store(sea, "Sea");
    for (int m : {0, 1, 2}) {
        SCOPED_TRACE(m);
        // Each round goes back to Sea first, so the built-in map has to replace other colours and
        // can't be left from the round before.
        choose(wb, "opengl_colourmap_combo", 3);
        choose(wb, "opengl_colourmap_combo", m);
        const std::vector<double>& cur = wb.vis.colour_maps.colourmap_bank;
        ASSERT_EQ(cur.size(), 3000u);
        // Compared at 1e-12 rather than at the 8-bit tolerance, so the current map must follow the
        // formula itself and not values rounded to slider steps.
        for (int s = 0; s < 1000; ++s)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(cur[static_cast<std::size_t>(s * 3 + c)], builtin_colour(m, s)[static_cast<std::size_t>(c)], 1e-12)
                    << "step " << s << " component " << c;
        EXPECT_EQ(wb.controls.value(designer_slider(0)), sea[0]);
        // A main-loop pass with nothing changed keeps it.
        main_loop_pass(wb);
        // Green of step 500: 1 for the first map, 0.6 for the other two.
        EXPECT_NEAR(cur[3 * 500 + 1], builtin_colour(m, 500)[1], 1e-12);
    }
    wb.controls.set_value(designer_slider(25), 950);
    main_loop_pass(wb);
    std::array<int, 26> moved = sea;
    moved[25] = 950;
    const std::vector<double>& cur = wb.vis.colour_maps.colourmap_bank;
    for (int s = 0; s < 1000; ++s)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(cur[static_cast<std::size_t>(s * 3 + c)], band_colour(moved, s)[static_cast<std::size_t>(c)], tolerance) << s;
}

// 47 stored maps, m3 to m49, join the three built-in ones and make 50 entries; the next store must
// change neither the list nor the bank.
TEST_F(ColourMapPage, TheFiftiethMapIsRefused) {
    for (int n = 3; n < 50; ++n) store(sea, "m" + std::to_string(n));
    const std::vector<double> bank = wb.vis.colour_maps.colourmap_bank_array;
    store(dusk, "one too many");
    EXPECT_EQ(wb.controls.state("opengl_colourmap_combo").items.size(), 50u);
    EXPECT_EQ(wb.controls.state("opengl_colourmap_combo").items.back(), "m49");
    EXPECT_EQ(wb.vis.colour_maps.colourmap_bank_array, bank);
}

TEST_F(ColourMapPage, ExportImportExportGivesTheSameBytesAndTheSameColours) {
    store(sea, "Sea");
    store(dusk, "Dusk");
    press(wb, "opengl_colourmap_export");
    const std::string first = dir.file("colourmap_w_data_1.csv");
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(wb.controls.text("split_counter"), "2");
    const std::string text = bytes_of(first);
    // Four maps, not five: the first built-in map isn't written, and after the import it stands at
    // the front of the list again.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Number of maps: ,4,");
    EXPECT_NE(text.find("Map name: ,Gray,Rev-Gray,Sea,Dusk,\r\n"), std::string::npos);

    // A fresh program imports the file: the names sit with their colours.
    TestBench other;
    Workbench& w2 = other.wb;
    w2.controls.set_text("textBox3", dir.path().string());
    w2.controls.set_text("split_filename", "w");
    // A different counter sends the second export to colourmap_w_data_7.csv, beside the first
    // file.
    w2.controls.set_text("split_counter", "7");
    other.fakes.files.choices.push_back({true, first, 0});
    press(w2, "opengl_colourmap_import");
    EXPECT_EQ(w2.controls.state("opengl_ball_colourmap").items, (std::vector<std::string>{"Jet", "Gray", "Rev-Gray", "Sea", "Dusk"}));
    EXPECT_EQ(w2.controls.selected("opengl_ball_colourmap"), 0);
    expect_builtins(w2);
    expect_bank_map(w2, 3, sea);
    expect_bank_map(w2, 4, dusk);
    press(w2, "opengl_colourmap_export");
    EXPECT_EQ(bytes_of(dir.file("colourmap_w_data_7.csv")), text);
}

TEST_F(ColourMapPage, ExportAsksBeforeOverwriting) {
    store(sea, "Sea");
    press(wb, "opengl_colourmap_export");
    // The first export moved the counter to 2; setting it back aims the second at the same file.
    wb.controls.set_text("split_counter", "1");
    store(dusk, "Dusk");
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "opengl_colourmap_export");
    ASSERT_FALSE(b.fakes.prompts.shown.empty());
    EXPECT_EQ(b.fakes.prompts.shown.back().text, "Overwrite existing colourmap file? (colourmap_w_data_1.csv, csv)");
    EXPECT_EQ(b.fakes.prompts.shown.back().caption, "Overwrite?");
    EXPECT_EQ(bytes_of(dir.file("colourmap_w_data_1.csv")).find("Dusk"), std::string::npos);
}

TEST_F(ColourMapPage, AFileOfUserMapsFollowsTheBuiltInMaps) {
    std::string text = "Number of maps: ,1,\r\nMap name: ,Pale,\r\n";
    // The row label is x throughout, so the reader has to go by row order: 21 colour values, then
    // five boundaries.
    for (int k = 0; k < 26; ++k) text += "x,"+ std::to_string(dusk[static_cast<std::size_t>(k)]) + ",\r\n";
    const std::string path = dir.file("mine.csv");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the import reads it.
    std::ofstream(path, std::ios::binary) << text;
    store(sea, "Sea");
    b.fakes.files.choices.push_back({true, path, 0});
    press(wb, "opengl_colourmap_import");
    EXPECT_EQ(wb.controls.state("opengl_colourmap_combo").items, (std::vector<std::string>{"Jet", "Gray", "Rev-Gray", "Pale"}));
    // The tortuosity and urchin lists keep what they had.
    EXPECT_EQ(wb.controls.state("opengl_tort_colourmap").items.back(), "Sea");
    // Index 3 belonged to Sea until the import; the new map takes its place in the bank.
    expect_bank_map(wb, 3, dusk);
}

TEST_F(ColourMapPage, CancelledOrBadImportChangesNothing) {
    store(sea, "Sea");
    const std::vector<double> bank = wb.vis.colour_maps.colourmap_bank_array;
    const std::vector<std::string> items = wb.controls.state("opengl_colourmap_combo").items;
    press(wb, "opengl_colourmap_import");  // the chooser is cancelled
    EXPECT_EQ(wb.controls.state("opengl_colourmap_combo").items, items);

    const std::string path = dir.file("broken.csv");
    // Two maps are announced but just one value row follows, where a map needs 26.
    std::ofstream(path, std::ios::binary) << "Number of maps: ,2,\r\nMap name: ,a,b,\r\nRed #1: ,1,999,\r\n";
    b.fakes.files.choices.push_back({true, path, 0});
    press(wb, "opengl_colourmap_import");
    // One prompt in all, so the cancelled chooser showed none and the bad file one.
    ASSERT_EQ(b.fakes.prompts.shown.size(), 1u);
    EXPECT_NE(b.fakes.prompts.shown[0].text.find(path), std::string::npos);
    EXPECT_EQ(b.fakes.prompts.shown[0].caption, "Import colour maps");
    EXPECT_EQ(wb.controls.state("opengl_colourmap_combo").items, items);
    EXPECT_EQ(wb.controls.state("opengl_gps_colourmap").items, items);
    EXPECT_EQ(wb.vis.colour_maps.colourmap_bank_array, bank);
}

TEST(ColourMapLoad, TheLoadBuildsTheBankAndTheOverlaySelections) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    expect_builtins(b.wb);
    const std::vector<double>& jet = b.wb.vis.colour_maps.jet_array;
    ASSERT_EQ(jet.size(), 3000u);
    // Red of step 600: 4 * 0.6 - 2 = 0.4.
    EXPECT_NEAR(jet[600 * 3], 0.4, tolerance);
    const std::vector<bool>& sel = b.wb.containers._3d_2d_overlay_display_select_list_selected_integer;
    ASSERT_EQ(sel.size(), 43u);
    EXPECT_TRUE(sel[0] && sel[1]);
    EXPECT_EQ(std::count(sel.begin(), sel.end(), true), 2);
}

}  // namespace
}  // namespace vekt::testing
