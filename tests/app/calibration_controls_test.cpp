// Controls of the calibration and behaviour builder pages a user reaches by their buttons:
// ellipsoid values typed into their boxes and applied correct the split as the correction
// written out here says; "Save centroids" writes the stored centroids in the file "Load
// centroids" reads; the range method of the magnetometer calibration stays as the user chose it
// from load to load; "Options" opens the group "Marked Events controls" and its "Close" closes it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

TEST(CalibrationControls, TypedEllipsoidValuesCorrectTheSplit) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const double radius[3] = {4000, 5000, 6000}, centre[3] = {100, -50, 20};
    const char* radius_boxes[3] = {"geomag_ellipsoid_maxx_tb", "geomag_ellipsoid_maxy_tb", "geomag_ellipsoid_maxz_tb"};
    const char* centre_boxes[3] = {"geomag_ellipsoid_centre_x_tb", "geomag_ellipsoid_centre_y_tb", "geomag_ellipsoid_centre_z_tb"};

    // A semi-axis of 0 is no ellipsoid: refused with a message, nothing read again.
    for (int a = 0; a < 3; ++a) {
        ASSERT_TRUE(wb.controls.enabled(radius_boxes[a]));
        wb.controls.set_text(radius_boxes[a], a == 1 ? "0" : "4000");
        wb.controls.set_text(centre_boxes[a], "0");
    }
    press(wb, "apply_ellipsoid_values_button");
    EXPECT_NE(b.fakes.prompts.last_text().find("semi-axes above 0"), std::string::npos);
    EXPECT_FALSE(wb.requests.load_new_data);

    for (int a = 0; a < 3; ++a) {
        wb.controls.set_text(radius_boxes[a], std::to_string(static_cast<int>(radius[a])));
        wb.controls.set_text(centre_boxes[a], std::to_string(static_cast<int>(centre[a])));
    }
    press(wb, "apply_ellipsoid_values_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    // No fit: the semi-axes lie along the sensor's axes. Each axis is scaled about the centre onto
    // the sphere of the semi-axes' geometric mean.
    const double r = std::cbrt(radius[0] * radius[1] * radius[2]);
    int checked = 0;
    for (std::int64_t i = 0; i < wb.store.target_events; i += 37) {
        for (int a = 0; a < 3; ++a) {
            const double p = wb.store.at(134 + a, i);
            const double want = std::trunc(r / radius[a] * (p - centre[a]) + centre[a]);
            ASSERT_EQ(wb.store.at(147 + a, i), want) << i << " " << a;
            ASSERT_EQ(wb.store.at(3 + a, i), want) << i << " " << a;
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // Not the identity: the example's field is far from the centre.
    int moved = 0;
    for (std::int64_t i = 0; i < wb.store.target_events; i += 37) moved += wb.store.at(3, i) != wb.store.at(134, i);
    EXPECT_GT(moved, checked / 2);
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream l(line);
        std::string c;
        while (std::getline(l, c, ',')) cells.push_back(c);
        EXPECT_EQ(line.back(), ',') << "every value is followed by a comma";
        rows.push_back(cells);
    }
    return rows;
}

TEST(CalibrationControls, SaveCentroidsWritesTheStoredCentroidsAndLoadCentroidsReadsThemBack) {
    TempDir dir;
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "c");
    wb.controls.set_text("split_counter", "4");

    // Two centroids, each over a range between the white lines, written out here from the
    // normalised magnetometer (channels 73-75) and the clock and pressure channels.
    struct Range { int a, b; };
    const Range ranges[2] = {{100, 900}, {2000, 2600}};
    std::vector<std::array<double, 11>> want;
    for (const Range& rg : ranges) {
        set_white_lines(wb, rg.a, rg.b);
        press(wb, "find_centroid_button");
        press(wb, "store_centroid_button");
        double s[3] = {0, 0, 0};
        for (int i = rg.a; i <= rg.b; ++i)
            for (int k = 0; k < 3; ++k) s[k] += wb.store.at(73 + k, i) / 4096.0;
        const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        ASSERT_GT(len, 0);
        want.push_back({s[0] / len, s[1] / len, s[2] / len, double(wb.store.at(12, rg.a)), double(wb.store.at(11, rg.a)),
                        double(wb.store.at(10, rg.a)), std::trunc(wb.store.at(7, rg.a) / 100000.0),
                        double(wb.store.at(12, rg.b)), double(wb.store.at(11, rg.b)), double(wb.store.at(10, rg.b)),
                        std::trunc(wb.store.at(7, rg.b) / 100000.0)});
    }

    press(wb, "save_centroids_button");
    const std::string path = dir.file("c_centroids_4.csv");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(b.fakes.prompts.last_text(), "Centroid data saved");
    EXPECT_EQ(wb.controls.text("split_counter"), "4");  // this export leaves the counter
    const auto rows = csv_rows(read_text_file(path));
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0][0], "2");
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(rows[k + 1].size(), 11u);
        for (std::size_t j = 0; j < 11; ++j) {
            const double v = std::stod(rows[k + 1][j]);
            // 8 significant digits.
            EXPECT_NEAR(v, want[k][j], std::max(1e-7, std::abs(want[k][j]) * 1e-7)) << k << " " << j;
        }
    }

    // Saved again: the question, answered No, leaves the file.
    const std::string before = read_text_file(path);
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "store_centroid_button");
    press(wb, "save_centroids_button");
    EXPECT_EQ(read_text_file(path), before);

    // Read back by "Load centroids": the list holds the two saved centroids.
    b.fakes.files.choices.push_back({true, path, 0});
    press(wb, "load_centroids");
    ASSERT_EQ(wb.magcal.centroids.size(), 2u);
    EXPECT_EQ(wb.controls.state("centroid_combo").items.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(wb.magcal.centroids[k].xyz[a], want[k][a], 1e-7);
}

TEST(CalibrationControls, TheRangeMethodStaysAsChosenAcrossLoads) {
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    wb.controls.set_text("eventsperfile", "4000");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(wb.controls.selected("opengl_mag_find_method_combo"), 0);

    wb.controls.set_selected("opengl_mag_find_method_combo", 1);
    switch_split(wb, 3);
    EXPECT_EQ(wb.controls.selected("opengl_mag_find_method_combo"), 1);
    // The offsets are sought in the chosen bookmarks (none here), not between the white lines.
    set_white_lines(wb, 10, 900);
    press(wb, "calc_primary_mag_offsets_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "No bookmarks of the loaded split are selected for the magnetometer correction");

    wb.controls.set_selected("opengl_mag_find_method_combo", 0);
    switch_split(wb, 1);
    EXPECT_EQ(wb.controls.selected("opengl_mag_find_method_combo"), 0);
}

TEST(CalibrationControls, OptionsOpensTheMarkedEventsControlsAndCloseClosesThem) {
    TestBench b;
    Workbench& wb = b.wb;
    const char* group[] = {"marked_events_groupbox", "bookmark_extend_cb", "bookmark_extend_tb", "bookmark_extend_left_cb",
                           "bookmark_extend_right_cb", "marked_events_groupbox_close_button"};
    for (const char* name : group) EXPECT_FALSE(wb.controls.visible(name)) << name;
    EXPECT_EQ(wb.controls.table().at("marked_events_button").caption, "Options");
    press(wb, "marked_events_button");
    for (const char* name : group) EXPECT_TRUE(wb.controls.visible(name)) << name;
    EXPECT_EQ(wb.controls.text("bookmark_extend_tb"), "10");
    EXPECT_EQ(wb.controls.table().at("marked_events_groupbox").caption, "Marked Events controls");
    EXPECT_EQ(wb.controls.table().at("bookmark_extend_left_cb").caption, "Extend left?");
    EXPECT_EQ(wb.controls.table().at("bookmark_extend_right_cb").caption, "Extend right?");
    press(wb, "marked_events_groupbox_close_button");
    for (const char* name : group) EXPECT_FALSE(wb.controls.visible(name)) << name;
}

}  // namespace
}  // namespace vekt::testing
