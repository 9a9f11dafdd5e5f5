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

#include "app/kinds/dead_reckoning.h"
#include "annotate/bookmark_support.h"
#include "app/view/frame_request.h"
#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "support/kml_points.h"
#include "support/menu_hand.h"
#include "frame/settings_menu_cells.h"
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
    const int v = make_engaged(VisKind::CentripetalTrack);
    ASSERT_GE(v, 0);
    ASSERT_EQ(slot(v).kind, VisKind::CentripetalTrack);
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
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    ASSERT_EQ(slot(v).kind, VisKind::DeadReckoning);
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
    const int v = make_engaged(VisKind::DeadReckoning);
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

// Per row of a text export: its "DR Long", "DR Lat" and "DR Alt" cells.
std::vector<std::array<std::string, 3>> dr_columns(const std::string& path) {
    const auto lines = crlf_lines(path);
    std::vector<std::array<std::string, 3>> rows;
    if (lines.empty()) return rows;
    const auto tabs = [](const std::string& l) {
        std::vector<std::string> c;
        std::stringstream in(l);
        for (std::string x; std::getline(in, x, '\t');) c.push_back(x);
        return c;
    };
    const auto head = tabs(lines[0]);
    const auto col = static_cast<std::size_t>(std::find(head.begin(), head.end(), "DR Long") - head.begin());
    EXPECT_LT(col + 2, head.size());
    if (col + 2 >= head.size()) return rows;
    EXPECT_EQ(head[col + 1], "DR Lat");
    EXPECT_EQ(head[col + 2], "DR Alt");
    for (std::size_t r = 1; r < lines.size(); ++r) {
        const auto c = tabs(lines[r]);
        rows.push_back({c.at(col), c.at(col + 1), c.at(col + 2)});
    }
    return rows;
}

// Every `every`-th exported row from the track's first point on holds the last point made at or
// before its sample.
void expect_track_positions(const std::vector<std::array<std::string, 3>>& rows, const DrTrack& t, std::int64_t every) {
    std::size_t p = 0;
    for (std::int64_t i = t.sample.front(); i < static_cast<std::int64_t>(rows.size()); i += every) {
        while (p + 1 < t.sample.size() && t.sample[p + 1] <= i) ++p;
        EXPECT_NEAR(std::stod(rows[static_cast<std::size_t>(i)][0]), t.longitude[p], 1e-7) << i;
        EXPECT_NEAR(std::stod(rows[static_cast<std::size_t>(i)][1]), t.latitude[p], 1e-7) << i;
    }
}

// The store cell puts the track's positions into the text export's "DR Long", "DR Lat" and
// "DR Alt" columns, each sample holding the last point made at or before it; the clear cell
// takes them out again.
TEST_F(TrackMenu, TheStoreCellFillsTheTrackColumnsOfTheTextExportAndTheClearCellEmptiesThem) {
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    slot(v).dr_settings.dr_start_longitude = 8.5;
    slot(v).dr_settings.dr_start_latitude = 47.3;
    open_options_page();
    click(cell("which_3d_dr_use_pitch_ready"));
    ASSERT_FALSE(slot(v).dr_store_in_main_array);
    const std::string split = wb.controls.text("split_loaded_tb");
    const auto dr_cells = [&](const std::string& file) { return dr_columns(dir.file(file)); };

    click(cell("which_3d_dr_store_in_main_array_ready"));
    ASSERT_TRUE(slot(v).dr_store_in_main_array);
    vekt::testing::press(wb, "save_data_button");
    const auto stored = dr_cells("walk_split#" + split + "_0.txt");
    const DrTrack& t = slot(v).dr_track;
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(wb.store.target_events));
    ASSERT_GT(t.sample.size(), 100u);
    for (std::int64_t i = 0; i < t.sample.front(); ++i) ASSERT_EQ(std::stod(stored[static_cast<std::size_t>(i)][0]), 999.0) << i;
    expect_track_positions(stored, t, 53);

    click(cell("which_3d_dr_clear_main_array_ready"));
    vekt::testing::press(wb, "save_data_button");
    const auto cleared = dr_cells("walk_split#" + split + "_1.txt");
    ASSERT_EQ(cleared.size(), stored.size());
    for (const auto& r : cleared) ASSERT_EQ(std::stod(r[0]), 999.0);
}

// The scene's points of slot v (x, y, z per track point).
std::vector<double> scene_points(const Workbench& wb, int v) {
    const auto& a = wb.vis.slot_blocks[static_cast<std::size_t>(v)].new_3d_data_array;
    const std::size_t n = wb.vis.myViz[static_cast<std::size_t>(v)].dr_track.longitude.size();
    return std::vector<double>(a.data(), a.data() + 3 * n);
}
// The middle of the extent of coordinate `axis` (0 x, 1 y) of scene points.
double middle(const std::vector<double>& xyz, std::size_t axis) {
    double lo = 1e300, hi = -1e300;
    for (std::size_t i = axis; i < xyz.size(); i += 3) lo = std::min(lo, xyz[i]), hi = std::max(hi, xyz[i]);
    return (lo + hi) / 2;
}
// Metres between two positions on a sphere (the ratio of two such lengths is all that is used).
double arc(double lon1, double lat1, double lon2, double lat2) {
    const double r = 3.141592653589793 / 180;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// The long/lat labels cell fixes the square the scene is mapped from where the track stands now:
// the track rebuilt with the raw VeDBA walks another path but is drawn in that same square, with
// metres equal across and up; pressed again, the track fills its own square once more.
TEST_F(TrackMenu, TheLongLatCellFixesTheSquareOfTheSceneWhileTheTrackChanges) {
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    open_options_page();
    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.longitude.size(), 100u);
    const auto [lon_lo, lon_hi] = std::minmax_element(t.longitude.begin(), t.longitude.end());
    const auto [lat_lo, lat_hi] = std::minmax_element(t.latitude.begin(), t.latitude.end());
    const std::array<double, 4> square{*lon_lo, *lon_hi, *lat_lo, *lat_hi};

    click(cell("which_3d_dr_long_lat_labels_ready"));
    ASSERT_TRUE(slot(v).dr_use_fixed_box);
    EXPECT_TRUE(slot(v).dr_long_lat_labels_2);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(slot(v).dr_table_3[6 + k], square[k]) << k;

    ASSERT_TRUE(slot(v).dr_settings.dr_smooth_raw_vedba);
    click(cell("which_3d_dr_smooth_raw_vedba_ready"));
    ASSERT_FALSE(slot(v).dr_settings.dr_smooth_raw_vedba);
    ASSERT_GT(t.longitude.size(), 100u);
    ASSERT_NE(*std::max_element(t.longitude.begin(), t.longitude.end()), square[1]) << "another path";
    const double mid_lat = (square[2] + square[3]) / 2;
    const double across = arc(square[0], mid_lat, square[1], mid_lat), up = arc(square[0], square[2], square[0], square[3]);
    const double kx = across >= up ? 1.0 : across / up, ky = across >= up ? up / across : 1.0;
    const std::vector<double> xyz = scene_points(wb, v);
    for (std::size_t i = 0; i < t.longitude.size(); i += 41) {
        EXPECT_NEAR(xyz[3 * i], ((t.longitude[i] - square[0]) / (square[1] - square[0]) * 2 - 1) * kx, 1e-6) << i;
        EXPECT_NEAR(xyz[3 * i + 1], ((t.latitude[i] - square[2]) / (square[3] - square[2]) * 2 - 1) * ky, 1e-6) << i;
    }

    click(cell("which_3d_dr_long_lat_labels_ready"));
    ASSERT_FALSE(slot(v).dr_use_fixed_box);
    const std::vector<double> own = scene_points(wb, v);
    double reach = 0;
    for (const double c : own) reach = std::max(reach, std::abs(c));
    EXPECT_NEAR(reach, 1.0, 1e-9) << "the longer side spans -1 .. 1";
}

// The centre cell shifts the scene so that the middle of the track lies at the slot's centre
// (seen with the square fixed before the track was walked again with its pitch, where it lies
// off centre); the positions
// the text export writes in "DR Long", "DR Lat" and "DR Alt" stay exactly as they were.
TEST_F(TrackMenu, TheCentreCellMovesTheTracksMiddleToTheCentreAndTheExportedPositionsStay) {
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    open_options_page();
    click(cell("which_3d_dr_store_in_main_array_ready"));
    ASSERT_TRUE(slot(v).dr_store_in_main_array);
    click(cell("which_3d_dr_long_lat_labels_ready"));
    click(cell("which_3d_dr_pressure_not_pitch_ready"));
    ASSERT_EQ(slot(v).dr_settings.dr_height_mode, 2);
    ASSERT_TRUE(slot(v).dr_use_fixed_box);
    const std::vector<double> before = scene_points(wb, v);
    const double mx = middle(before, 0), my = middle(before, 1);
    ASSERT_GT(std::hypot(mx, my), 0.01) << "the track stands off the centre of its fixed square: " << mx << ", " << my;
    const std::string split = wb.controls.text("split_loaded_tb");
    vekt::testing::press(wb, "save_data_button");
    const auto off = dr_columns(dir.file("walk_split#" + split + "_0.txt"));
    ASSERT_EQ(off.size(), static_cast<std::size_t>(wb.store.target_events));

    ASSERT_FALSE(slot(v).dr_centralise);
    click(cell("which_3d_dr_centralise_ready"));
    ASSERT_TRUE(slot(v).dr_centralise);
    const std::vector<double> centred = scene_points(wb, v);
    ASSERT_EQ(centred.size(), before.size());
    for (std::size_t i = 0; i < before.size(); i += 3) {
        ASSERT_NEAR(centred[i], before[i] - mx, 1e-12) << i / 3;
        ASSERT_NEAR(centred[i + 1], before[i + 1] - my, 1e-12) << i / 3;
        ASSERT_EQ(centred[i + 2], before[i + 2]) << i / 3;
    }
    EXPECT_NEAR(middle(centred, 0), 0.0, 1e-12);
    EXPECT_NEAR(middle(centred, 1), 0.0, 1e-12);

    vekt::testing::press(wb, "save_data_button");
    const auto on = dr_columns(dir.file("walk_split#" + split + "_1.txt"));
    ASSERT_EQ(on.size(), off.size());
    for (std::size_t i = 0; i < on.size(); ++i) ASSERT_EQ(on[i], off[i]) << "sample " << i;
    // And they are the track's own positions.
    expect_track_positions(on, slot(v).dr_track, 97);

    click(cell("which_3d_dr_centralise_ready"));
    EXPECT_FALSE(slot(v).dr_centralise);
    EXPECT_EQ(scene_points(wb, v), before);
}

// The texts the frame draws in slot v's scene.
std::vector<TrackText> drawn_texts(const Workbench& wb, int v) {
    const RenderState s = make_render_state(wb);
    return static_cast<std::size_t>(v) < s.track_scenes.size() ? s.track_scenes[static_cast<std::size_t>(v)].texts
                                                                : std::vector<TrackText>{};
}
// Whether a text of `texts` reads `text` and stands at scene point p of slot v (just above and
// right of it).
bool text_at(const std::vector<TrackText>& texts, const std::string& text, const std::vector<double>& xyz, std::size_t p) {
    return std::any_of(texts.begin(), texts.end(), [&](const TrackText& t) {
        return t.text == text && std::abs(t.x - xyz[3 * p] - 0.02) < 1e-9 && std::abs(t.y - xyz[3 * p + 1] - 0.02) < 1e-9 &&
               t.z == xyz[3 * p + 2];
    });
}

// The bookmark-categories cell writes each shown category's name on the track point at the middle
// of its bookmark; the turning-point cell numbers the turns on their points as the rows of the
// summaries file count them. Pressed again, the labels go.
TEST_F(TrackMenu, TheBookmarkAndTurningPointCellsLabelTheirPointsOnTheTrack) {
    import_bouts(b, dir, {{2000, 2999, 0}, {6000, 6999, 2}, {9000, 9399, 0}}, {"Rest", "Walk", "Climb"});
    ASSERT_EQ(wb.bookmarks.table.size(), 3u);
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    open_options_page();
    EXPECT_TRUE(drawn_texts(wb, v).empty());
    click(cell("which_3d_dr_show_bookmark_categories_ready"));
    ASSERT_TRUE(slot(v).dr_show_bookmark_categories);
    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.sample.size(), 1000u);
    ASSERT_GT(t.sample.back(), 9399) << "the track reaches past the last bookmark";
    const auto point_at = [&](std::int64_t s) {
        return static_cast<std::size_t>(std::lower_bound(t.sample.begin(), t.sample.end(), s) - t.sample.begin());
    };
    std::vector<double> xyz = scene_points(wb, v);
    std::vector<TrackText> texts = drawn_texts(wb, v);
    // "Walk" is not shown in 3D.
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_TRUE(text_at(texts, "Rest", xyz, point_at(2499)));
    EXPECT_TRUE(text_at(texts, "Climb", xyz, point_at(6499)));
    EXPECT_TRUE(text_at(texts, "Rest", xyz, point_at(9199)));
    click(cell("which_3d_dr_show_bookmark_categories_ready"));
    EXPECT_TRUE(drawn_texts(wb, v).empty());

    click(cell("which_3d_dr_turning_points_ready"));
    ASSERT_TRUE(slot(v).turning_points_shown);
    std::vector<std::size_t> turns;
    const auto& detected = wb.derived.turning.turning_points_detected;
    for (std::int64_t i = slot(v).event_start; i < slot(v).event_end && i < static_cast<std::int64_t>(detected.size()); ++i)
        if (detected[static_cast<std::size_t>(i)] != 0 && i <= t.sample.back()) turns.push_back(point_at(i));
    ASSERT_GE(turns.size(), 2u);
    xyz = scene_points(wb, v);
    texts = drawn_texts(wb, v);
    EXPECT_EQ(texts.size(), turns.size());
    for (std::size_t k = 0; k < turns.size(); ++k) EXPECT_TRUE(text_at(texts, std::to_string(k + 1), xyz, turns[k])) << k;
    // Row k of the summaries file is the turn labelled k.
    click(cell("which_3d_dr_turning_points_ready"), PressButton::Left, shift);
    const auto lines = crlf_lines(dir.file("turning_point_summaries_walk.csv"));
    ASSERT_EQ(lines.size(), turns.size() + 1);
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const auto c = comma_cells(lines[k + 1]);
        ASSERT_EQ(c.size(), 13u);
        EXPECT_EQ(c[0], std::to_string(k + 1));
        EXPECT_NEAR(std::stod(c[11]), t.longitude[turns[k]], 1e-9) << k;
    }
}

// "Add to buffer" keeps the track as it is; the export then writes every kept track in turn and
// the longest of them.
TEST_F(TrackMenu, BufferedCentripetalTracksAreExportedOneAfterTheOther) {
    const int v = make_engaged(VisKind::CentripetalTrack);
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
