// The exports of the track scenes reached the user's way: the slot made with the selector ring,
// engaged, its options page opened and the export cell pressed and released through the view's
// own press, move and release handlers; the files written are read back and checked against the
// slot's track.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/view_input.h"
#include "app/workbench.h"
#include "support/kml_points.h"
#include "support/menu_hand.h"
#include "view/settings_menu_cells.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

class TrackMenu : public MenuHandTest {
protected:
    TempDir dir;

    void SetUp() override {
        MenuHandTest::SetUp();
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "walk");
        wb.controls.set_text("split_counter", "0");
    }
    // The options page: the reset cell's values held (right press), then its first value row.
    void open_options_page() {
        click(cell("which_3d_reset_ready"), PressButton::Right);
        click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    }
};

std::vector<std::string> comma_cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, ',');) out.push_back(c);
    return out;
}

// The centripetal track's comma file: written at the release of the press on the export cell,
// one row per sample of the track, and asked for again with the same counter No keeps it.
TEST_F(TrackMenu, TheCentripetalExportCellWritesTheTrackAtTheRelease) {
    const int v = make_engaged(17);
    ASSERT_GE(v, 0);
    ASSERT_EQ(slot(v).kind, 17);
    const std::string path = dir.file("centripetal_track_walk_data_0.csv");
    press(cell("which_3d_centripetal_export_ready"));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written while the button is down";
    release(cell("which_3d_centripetal_export_ready"));
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto lines = crlf_lines(path);
    const std::int64_t n = slot(v).point_count;
    ASSERT_GT(n, 0);
    EXPECT_EQ(lines[3], "Num data points,," + std::to_string(n) + ",,,,,");
    EXPECT_EQ(lines[13], "X,Y,Radius,Roll,VeSBA,");
    ASSERT_EQ(lines.size(), 14u + static_cast<std::size_t>(n) + 1u);
    // Each row's VeSBA is the smoothed acceleration sum of its sample.
    const std::int64_t L = slot(v).event_start;
    for (std::int64_t k = 0; k < n; k += 97) {
        const auto c = comma_cells(lines[14 + static_cast<std::size_t>(k)]);
        ASSERT_GE(c.size(), 5u);
        EXPECT_NEAR(std::stod(c[4]), wb.store.at(65, L + k) / 4096.0, 1e-4) << k;
    }
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
    EXPECT_EQ(b.fakes.tray.balloons.back().text, "File(s) created");

    wb.controls.set_text("split_counter", "0");
    std::filesystem::resize_file(path, 3);
    b.fakes.prompts.answers.push_back(Answer::No);
    click(cell("which_3d_centripetal_export_ready"));
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    EXPECT_EQ(wb.controls.text("split_counter"), "0");
}

// The dead-reckoned track's KML through its cell: the scene flattened with its 3D cell, the KML
// read by GDAL holds a coordinate per track point, each at the track's position and its height
// lifted by the pseudo altitude; the bearing and range corrections go with Ctrl on the hairs cell.
TEST_F(TrackMenu, TheKmlCellWritesTheDeadReckonedTrack) {
    const int v = make_engaged(11);
    ASSERT_GE(v, 0);
    ASSERT_EQ(slot(v).kind, 11);
    // The start position, as the scene's long/lat/alt panel sets it.
    slot(v).dr_settings.dr_start_longitude = 8.5;
    slot(v).dr_settings.dr_start_latitude = 47.3;
    open_options_page();
    ASSERT_TRUE(slot(v).dr_settings.dr_3d);
    click(cell("which_3d_dr_use_pitch_ready"));
    ASSERT_FALSE(slot(v).dr_settings.dr_3d);
    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.longitude.size(), 100u);
    EXPECT_DOUBLE_EQ(t.longitude.front(), 8.5);

    const std::string kml = dir.file("dead_reckoned_walk_data_0.kml");
    press(cell("which_3d_dr_kml_export_ready"));
    EXPECT_FALSE(std::filesystem::exists(kml));
    release(cell("which_3d_dr_kml_export_ready"));
    ASSERT_TRUE(std::filesystem::exists(kml));
    EXPECT_EQ(b.fakes.tray.balloons.back().text, "File(s) created");

    click(cell("which_3d_dr_correction_hairs_ready"), PressButton::Left, ctrl);
    const auto corrections = crlf_lines(dir.file("dead_reckoning_bearing_range_correction_data_walk_data_0.csv"));
    ASSERT_GE(corrections.size(), 2u);
    EXPECT_EQ(corrections[0], "Dead reckoning bearing and range correction data - number of segments: 0");

    const auto points = kml_line_points(kml);
    if (!points) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const std::vector<std::array<double, 3>>& line = *points;
    ASSERT_EQ(line.size(), t.longitude.size());
    for (std::size_t k = 0; k < line.size(); k += 37) {
        EXPECT_NEAR(line[k][0], t.longitude[k], 1e-9) << k;
        EXPECT_NEAR(line[k][1], t.latitude[k], 1e-9) << k;
        EXPECT_NEAR(line[k][2], t.height[k] + 1000.0, 1e-6) << k;
    }
}

// The turning points through their cell: shown with a plain press, the summaries file requested
// with Shift and written at the release, a row per turn found.
TEST_F(TrackMenu, TheTurningPointCellShowsTheTurnsAndExportsTheirSummaries) {
    const int v = make_engaged(11);
    ASSERT_GE(v, 0);
    open_options_page();
    click(cell("which_3d_dr_turning_points_ready"));
    ASSERT_TRUE(slot(v).turning_points_shown);
    std::size_t turns = 0;
    for (auto d : wb.derived.turning.turning_points_detected) turns += d != 0 ? 1 : 0;
    ASSERT_GT(turns, 0u);
    const std::string path = dir.file("turning_point_summaries_walk.csv");
    press(cell("which_3d_dr_turning_points_ready"), PressButton::Left, shift);
    EXPECT_FALSE(std::filesystem::exists(path));
    release(cell("which_3d_dr_turning_points_ready"), PressButton::Left, shift);
    const auto lines = crlf_lines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Count,Time point,Date point", 0), 0u);
    EXPECT_LE(lines.size(), turns + 1);
    EXPECT_GT(lines.size(), 1u);
    // A plain press hides them again.
    click(cell("which_3d_dr_turning_points_ready"));
    EXPECT_FALSE(slot(v).turning_points_shown);
}

// The store cell puts the track's positions into the text export's "DR Long", "DR Lat" and
// "DR Alt" columns, each sample holding the last point made at or before it; the clear cell
// takes them out again.
TEST_F(TrackMenu, TheStoreCellFillsTheTrackColumnsOfTheTextExportAndTheClearCellEmptiesThem) {
    const int v = make_engaged(11);
    ASSERT_GE(v, 0);
    slot(v).dr_settings.dr_start_longitude = 8.5;
    slot(v).dr_settings.dr_start_latitude = 47.3;
    open_options_page();
    click(cell("which_3d_dr_use_pitch_ready"));
    ASSERT_FALSE(slot(v).dr_store_in_main_array);
    const std::string split = wb.controls.text("split_loaded_tb");
    // Per row of a text export: its "DR Long" and "DR Lat" cells.
    const auto dr_cells = [&](const std::string& file) {
        const auto lines = crlf_lines(dir.file(file));
        std::vector<std::array<std::string, 2>> rows;
        if (lines.empty()) return rows;
        const auto tabs = [](const std::string& l) {
            std::vector<std::string> c;
            std::stringstream in(l);
            for (std::string x; std::getline(in, x, '\t');) c.push_back(x);
            return c;
        };
        const auto head = tabs(lines[0]);
        const auto col = static_cast<std::size_t>(std::find(head.begin(), head.end(), "DR Long") - head.begin());
        EXPECT_LT(col + 1, head.size());
        for (std::size_t r = 1; r < lines.size() && col + 1 < head.size(); ++r) {
            const auto c = tabs(lines[r]);
            rows.push_back({c.at(col), c.at(col + 1)});
        }
        return rows;
    };

    click(cell("which_3d_dr_store_in_main_array_ready"));
    ASSERT_TRUE(slot(v).dr_store_in_main_array);
    vekt::testing::press(wb, "save_data_button");
    const auto stored = dr_cells("walk_split#" + split + "_0.txt");
    const DrTrack& t = slot(v).dr_track;
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(wb.store.target_events));
    ASSERT_GT(t.sample.size(), 100u);
    for (std::int64_t i = 0; i < t.sample.front(); ++i) ASSERT_EQ(std::stod(stored[static_cast<std::size_t>(i)][0]), 999.0) << i;
    std::size_t p = 0;
    for (std::int64_t i = t.sample.front(); i < static_cast<std::int64_t>(stored.size()); i += 53) {
        while (p + 1 < t.sample.size() && t.sample[p + 1] <= i) ++p;
        EXPECT_NEAR(std::stod(stored[static_cast<std::size_t>(i)][0]), t.longitude[p], 1e-7) << i;
        EXPECT_NEAR(std::stod(stored[static_cast<std::size_t>(i)][1]), t.latitude[p], 1e-7) << i;
    }

    click(cell("which_3d_dr_clear_main_array_ready"));
    vekt::testing::press(wb, "save_data_button");
    const auto cleared = dr_cells("walk_split#" + split + "_1.txt");
    ASSERT_EQ(cleared.size(), stored.size());
    for (const auto& r : cleared) ASSERT_EQ(std::stod(r[0]), 999.0);
}

// "Add to buffer" keeps the track as it is; the export then writes every kept track in turn and
// the longest of them.
TEST_F(TrackMenu, BufferedCentripetalTracksAreExportedOneAfterTheOther) {
    const int v = make_engaged(17);
    ASSERT_GE(v, 0);
    const CentripetalTrack& t = wb.vis.slot_blocks[static_cast<std::size_t>(v)].centripetal;
    const float v1 = t.centripetal_velocity;
    const double length1 = t.total_length;
    const std::int32_t n1 = t.point_count;
    click(cell("which_3d_centripetal_add_to_buffer_ready"));
    // A faster turn through the same samples.
    wheel(wheel_cell("which_3d_centripetal_velocity_adjust_ready"), 4, shift);
    const float v2 = t.centripetal_velocity;
    ASSERT_NE(v2, v1);
    const double length2 = t.total_length;
    click(cell("which_3d_centripetal_add_to_buffer_ready"));
    click(cell("which_3d_centripetal_export_ready"));

    const auto lines = crlf_lines(dir.file("centripetal_track_walk_data_0.csv"));
    std::vector<std::size_t> blocks;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].rfind("Buffer,", 0) == 0) blocks.push_back(k);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(lines[blocks[0]], "Buffer,,1,,,,,");
    EXPECT_EQ(lines[blocks[1]], "Buffer,,2,,,,,");
    EXPECT_EQ(blocks[1] - blocks[0], 14u + static_cast<std::size_t>(n1));
    EXPECT_NEAR(std::stod(comma_cells(lines[blocks[0] + 4])[2]), double{v1} * v1, 1e-3);
    EXPECT_NEAR(std::stod(comma_cells(lines[blocks[1] + 4])[2]), double{v2} * v2, 1e-3);
    const std::string last = lines.back();
    ASSERT_EQ(last.rfind("Maximum curve length = ", 0), 0u);
    EXPECT_NEAR(std::stod(last.substr(23)), std::max(length1, length2), 1e-6 * std::max(length1, length2));
}

}  // namespace
}  // namespace vekt::testing
