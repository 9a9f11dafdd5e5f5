// The centripetal track built from a loaded split whenever the visible window moves, and its
// comma file; the tortuosity surface from the fixes of a GPS file on the split, smoothed and
// searched through the tortuosity page. Values are checked against computations made here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/kinds/centripetal.h"
#include "annotate/bookmark_support.h"
#include "app/tracks/track_actions.h"
#include "app/common/workbench.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

constexpr double pi = 3.14159265358979323846;

fixtures::LoggerFixture orv_logger() {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::ORV);
    o.name = "tracks";
    o.data_units = 24;
    o.date = {2021, 3, 31};  // the clock starts 23:59:58
    return fixtures::make_logger_fixture(o);
}

double metres(double lon1, double lat1, double lon2, double lat2) {
    const double r = pi / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371000.0 * std::asin(std::sqrt(a));
}

class Tracks : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    void SetUp() override {
        ASSERT_TRUE(load_logger(b, dir, orv_logger(), "100000"));
        b.wb.controls.set_text("textBox3", dir.path().string());
        b.wb.controls.set_text("split_filename", "t");
        b.wb.controls.set_text("split_counter", "0");
    }
    int new_slot(VisKind kind) {
        VisEnv env;
        env.random = &b.fakes.random;
        env.target_events = b.wb.store.target_events;
        env.events_per_file = b.wb.store.target_events;
        // What the in-view selector does when the user picks the kind.
        return create_new_visualisation(b.wb.vis, env, CreateArgs{.kind = kind});
    }
};

TEST_F(Tracks, TheCentripetalTrackFollowsTheVisibleWindow) {
    Workbench& wb = b.wb;
    const int v = new_slot(VisKind::CentripetalTrack);
    ASSERT_GE(v, 0);
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 100);
    wb.controls.set_text("freq_det_val", "40");  // typed into the rate box
    wb.controls.table().at("freq_det_val").on_change(wb);
    // Any change the main loop's change pass sees (here the white lines moved) rebuilds what
    // follows the visible window.
    set_white_lines(wb, 10, 90);
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    ASSERT_LT(L, R);
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const VisSlotBlocks& blk = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    ASSERT_EQ(z.point_count, R - L);
    // Here: the turn of each sample from the smoothed acceleration sum at 2.5 m/s and 40 Hz.
    const double vel = 2.5, f = 40.0, scale = 0.1;
    double theta = -3.1415927, x = 0, y = 0;
    for (std::int64_t k = 0; k < R - L; ++k) {
        const double a = wb.store.at(65, L + k) / 4096.0;
        const double r = vel * vel / (a - 1.0);
        if (std::isfinite(r) && r != 0) {
            theta -= vel / (r * f);
            x = std::cos(theta) * r;
            y = std::sin(theta) * r;
        }
        const std::size_t p = static_cast<std::size_t>(k + 1);
        ASSERT_NEAR(blk.new_3d_data_array[3 * p], x * scale, 1e-9 * std::max(1.0, std::abs(x))) << k;
        ASSERT_NEAR(blk.new_3d_data_array[3 * p + 1], y * scale, 1e-9 * std::max(1.0, std::abs(y))) << k;
    }

    // The comma file, through the routine the scene's export cell runs at the release (the cell
    // itself is pressed through the view in track_menu_test.cpp).
    which_3d_centripetal_export(wb, v);
    const auto lines = crlf_lines(dir.file("centripetal_track_t_data_0.csv"));
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[0], "Buffer,,,,,,,");
    EXPECT_EQ(lines[3], "Num data points,," + std::to_string(R - L) + ",,,,,");
    EXPECT_EQ(lines[4], "Velocity Sqd,,6.25,,,,,");
    EXPECT_EQ(lines[13], "X,Y,Radius,Roll,VeSBA,");
    EXPECT_EQ(lines.size(), 14u + static_cast<std::size_t>(R - L) + 1u);
    std::stringstream row(lines[14]);
    std::string cell;
    std::getline(row, cell, ',');
    std::getline(row, cell, ',');
    std::getline(row, cell, ',');
    std::getline(row, cell, ',');
    EXPECT_NEAR(std::stod(cell), wb.store.at(68, L) / 500.0, 1e-4);  // roll of the first point
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
    // Asked again with the same counter: No keeps the file as it was.
    wb.controls.set_text("split_counter", "0");
    const auto before = std::filesystem::last_write_time(dir.file("centripetal_track_t_data_0.csv"));
    b.fakes.prompts.answers.push_back(Answer::No);
    which_3d_centripetal_export(wb, v);
    EXPECT_EQ(std::filesystem::last_write_time(dir.file("centripetal_track_t_data_0.csv")), before);
    EXPECT_EQ(wb.controls.text("split_counter"), "0");
}

TEST_F(Tracks, TortuosityOfAStraightRunAndASquareLoopFromTheGpsFile) {
    Workbench& wb = b.wb;
    // One fix a second from 23:59:58: north along a meridian, then a 100 m square loop.
    const double lat0 = 51.2, lon0 = -4.2, R = 6371000.0;
    const auto lat_of = [&](double north) { return lat0 + north / R * 180.0 / pi; };
    const auto lon_of = [&](double east) { return lon0 + east / (R * std::cos(lat0 * pi / 180.0)) * 180.0 / pi; };
    const double path[][2] = {{0, -200}, {0, -100}, {0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const char* times[] = {"31/03/2021,23:59:58", "31/03/2021,23:59:59", "01/04/2021,00:00:00", "01/04/2021,00:00:01",
                           "01/04/2021,00:00:02", "01/04/2021,00:00:03", "01/04/2021,00:00:04"};
    std::ostringstream csv;
    csv.precision(12);
    csv << "Date,Time,Latitude,Longitude,Height\r\n";
    std::vector<double> lon, lat;
    for (int k = 0; k < 7; ++k) {
        lat.push_back(lat_of(path[k][1]));
        lon.push_back(lon_of(path[k][0]));
        csv << times[k] << "," << lat.back() << "," << lon.back() << ",5\r\n";
    }
    std::ofstream(dir.file("fixes.csv"), std::ios::binary) << csv.str();
    b.fakes.files.choices.push_back({true, dir.file("fixes.csv"), 1});
    press(wb, "load_new_gps_button");
    ASSERT_TRUE(wb.gps.gps);
    ASSERT_EQ(wb.controls.text("gps_ptp_loaded_stop"), "7") << "every fix on the split";
    press(wb, "gps_tortuosity_calculate");
    const TortuositySurface& s = wb.tortuosity;
    ASSERT_EQ(s.tort_2d_array.size(), static_cast<std::size_t>(tort_rows) * tort_columns);
    // The table's positions went through the file's 12 digits: take them back from the table.
    for (int k = 0; k < 7; ++k) {
        lon[static_cast<std::size_t>(k)] = wb.gps.table.longitude(k);
        lat[static_cast<std::size_t>(k)] = wb.gps.table.latitude(k);
    }
    const auto cell = [&](int r, int c) { return s.tort_2d_array[static_cast<std::size_t>(r) * tort_columns + c]; };
    const auto here = [&](int from, int to) {
        double p = 0;
        for (int k = from; k < to; ++k) p += metres(lon[k], lat[k], lon[k + 1], lat[k + 1]);
        const double chord = metres(lon[from], lat[from], lon[to], lat[to]);
        return chord < 1e-6 ? 0.0 : p / chord;
    };
    EXPECT_NEAR(cell(1, 0), 1.0, 1e-6);               // the straight run
    EXPECT_NEAR(cell(1, 0), here(0, 2), 1e-6);
    EXPECT_NEAR(cell(1, 2), std::sqrt(2.0), 1e-3);    // one corner of the square
    EXPECT_NEAR(cell(2, 2), 3.0, 1e-3);               // three sides
    EXPECT_NEAR(cell(2, 2), here(2, 5), 1e-5);
    EXPECT_EQ(cell(3, 2), 0.0f);                      // the closed loop
    EXPECT_EQ(cell(0, 6), 0.0f);                      // past the last fix
    EXPECT_EQ(s.tort_sweep_step_stop_val, 6);
    EXPECT_EQ(s.tort_sweep_events_stop, 7);

    // Smoothing over 2 x 2 cells, then the maximum search.
    wb.controls.set_text("tort_surface_smoothing_tb", "2");
    press(wb, "tort_surface_smoothing_set");
    EXPECT_FLOAT_EQ(s.tort_2d_array_average[1 * tort_columns + 3], cell(0, 2) + cell(0, 3) + cell(1, 2) + cell(1, 3));
    wb.controls.set_text("tort_surface_smoothing_tb", "x");
    press(wb, "tort_surface_smoothing_set");
    EXPECT_EQ(wb.controls.text("tort_surface_smoothing_tb"), "4");
    float top = 0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) top = std::max(top, cell(r, c));
    // Ticking the box runs its change handler, as the window does.
    wb.controls.set_checked("tort_watershed_cb", true);
    wb.controls.table().at("tort_watershed_cb").on_change(wb);
    EXPECT_FLOAT_EQ(s.tort_max_height_watershed, top);
    EXPECT_NEAR(std::stod(wb.controls.text("tort_max_height_tb")), top, 1e-5);
}

}  // namespace
}  // namespace vekt::testing
