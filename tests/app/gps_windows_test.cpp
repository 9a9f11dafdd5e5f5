// "Export windows" writes one block of samples around each fix of the range, each block as the
// text export writes the same samples; the dead-reckoned positions fill the text export's
// "DR Long", "DR Lat", "DR Alt" columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

fixtures::LoggerFixture orv_logger() {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(FixtureLayout::ORV);
    o.name = "gps windows";
    o.data_units = 12;
    o.date = {2021, 3, 31};
    return fixtures::make_logger_fixture(o);
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
    }
    return v;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> v;
    std::stringstream s(line);
    std::string c;
    while (std::getline(s, c, '\t')) v.push_back(c);
    return v;
}

class GpsWindows : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    void SetUp() override {
        ASSERT_TRUE(load_logger(b, dir, orv_logger(), "100000"));
        const std::string csv =
            "Date,Time,Latitude,Longitude,Height\r\n31/03/2021,23:59:58,51.2,-4.2,6\r\n31/03/2021,23:59:59,51.2001,-4.2002,7\r\n"
            "01/04/2021,00:00:00,51.2003,-4.2001,8\r\n01/04/2021,00:00:02,51.2006,-4.2003,9\r\n";
        std::ofstream(dir.file("fixes.csv"), std::ios::binary) << csv;
        b.fakes.files.choices.push_back({true, dir.file("fixes.csv"), 1});
        press(b.wb, "load_new_gps_button");
        ASSERT_TRUE(b.wb.gps.gps);
        b.wb.controls.set_text("textBox3", dir.path().string());
        b.wb.controls.set_text("split_filename", "w");
        b.wb.controls.set_text("split_counter", "0");
    }
    std::int64_t sample_of_fix(int fix) const {
        for (std::int64_t i = 0; i < b.wb.store.target_events; ++i)
            if (b.wb.store.at(19, i) == fix) return i;
        return -1;
    }
};

TEST_F(GpsWindows, OneBlockPerFixAsTheTextExportWritesTheSameSamples) {
    Workbench& wb = b.wb;
    EXPECT_EQ(wb.controls.text("gps_ptp_loaded_start"), "1");
    EXPECT_EQ(wb.controls.text("gps_ptp_loaded_stop"), "4");
    wb.controls.set_text("gps_ptp_window", "10");
    press(wb, "gps_export_windows");
    const std::vector<std::string> lines = lines_of(dir.file("w_GPS windows_0.txt"));
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
    ASSERT_FALSE(lines.empty());
    const std::string header = lines[0];
    // Blocks of rows separated by one empty line: fixes 2, 3 and 4 (range 1 to 4).
    std::vector<std::vector<std::string>> blocks(1);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        if (lines[k].empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(lines[k]);
        }
    }
    if (blocks.back().empty()) blocks.pop_back();
    ASSERT_EQ(blocks.size(), 3u);
    for (int f = 2; f <= 4; ++f) {
        SCOPED_TRACE("fix " + std::to_string(f));
        const std::int64_t at = sample_of_fix(f);
        ASSERT_GE(at, 5);
        ASSERT_EQ(blocks[static_cast<std::size_t>(f - 2)].size(), 10u);
        for (std::int64_t i = at - 5; i < at + 5; ++i) EXPECT_EQ(wb.store.at(46, i), 255);
    }
    // The text export of fix 2's window, the visible window set by stepping to the fix: the first
    // block starts from the same number state as a new text file.
    wb.controls.set_text("gps_ptp_current", "2");
    press(wb, "gps_ptp_show");
    wb.controls.set_checked("save_between_white_lines_cb", false);
    run_pipeline(wb);
    press(wb, "save_data_button");
    const std::string n = wb.controls.text("split_loaded_tb");
    const std::vector<std::string> text = lines_of(dir.file("w_extremes_split#" + n + "_1.txt"));
    // The visible window also takes its last sample: one row more.
    ASSERT_EQ(text.size(), 12u);
    EXPECT_EQ(text[0], header);
    const auto gps_col = cells(header);
    for (std::size_t r = 0; r < 10; ++r) EXPECT_EQ(text[r + 1], blocks[0][r]) << "row " << r;
    // The GPS position columns carry the fix on its second.
    std::size_t lon_col = 0;
    while (lon_col < gps_col.size() && gps_col[lon_col] != "GPS Longitude") ++lon_col;
    ASSERT_LT(lon_col, gps_col.size());
    EXPECT_EQ(cells(blocks[1][5])[lon_col], "-4.20010000");
}

TEST_F(GpsWindows, TheDeadReckonedTrackFillsTheTextExportColumns) {
    Workbench& wb = b.wb;
    VisEnv env;
    env.random = &b.fakes.random;
    env.target_events = wb.store.target_events;
    ASSERT_GE(create_new_visualisation(wb.vis, env, CreateArgs{.kind = VisKind::DeadReckoning}), 0);
    Visualisation& slot = wb.vis.myViz[0];
    slot.dr_settings.dr_3d = false;
    slot.dr_settings.dr_step_threshold_on.fill(0);  // every sample steps 0.05 m
    slot.dr_settings.dr_inherit_last_gps = true;    // from the first fix in view
    slot.dr_store_in_main_array = true;             // as the scene's store cell sets it
    // A change of the smoothing window rebuilds every dead-reckoning slot that follows the view.
    wb.controls.set_text("gps_mean_velocity_window_tb", "5");
    press(wb, "gps_mean_velocity_window_set");
    const DrTrack& t = slot.dr_track;
    ASSERT_GT(t.longitude.size(), 10u);
    EXPECT_DOUBLE_EQ(t.longitude.front(), -4.2);
    EXPECT_DOUBLE_EQ(t.latitude.front(), 51.2);
    press(wb, "save_data_button");
    const std::string n = wb.controls.text("split_loaded_tb");
    const std::vector<std::string> text = lines_of(dir.file("w_split#" + n + "_0.txt"));
    ASSERT_GT(text.size(), 2u);
    const auto head = cells(text[0]);
    std::size_t c = 0;
    while (c < head.size() && head[c] != "DR Long") ++c;
    ASSERT_LT(c + 2, head.size());
    EXPECT_EQ(head[c + 1], "DR Lat");
    const std::int64_t first = t.sample.front();
    for (std::size_t p = 0; p < t.sample.size(); p += 7) {
        // A sample keeps the last point made at it.
        while (p + 1 < t.sample.size() && t.sample[p + 1] == t.sample[p]) ++p;
        const auto row = cells(text[static_cast<std::size_t>(t.sample[p]) + 1]);
        EXPECT_NEAR(std::stod(row[c]), t.longitude[p], 1e-12) << p;
        EXPECT_NEAR(std::stod(row[c + 1]), t.latitude[p], 1e-12) << p;
    }
    if (first > 0) {
        EXPECT_EQ(cells(text[1])[c], "999");
    }

    // The track as KML: GDAL reads one line with a coordinate per point.
    export_dr_kml_data(wb, 0);
    const std::string kml = dir.file("dead_reckoned_w_data_1.kml");
    ASSERT_TRUE(std::filesystem::exists(kml));
    if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const std::string out = kml + ".txt";
    ASSERT_EQ(std::system(("ogrinfo -ro -al -geom=ISO_WKT '" + kml + "' > '" + out + "' 2>&1").c_str()), 0);
    const std::vector<std::string> info = lines_of(out);
    std::vector<std::string> points;
    for (const std::string& l : info) {
        const std::size_t at = l.find("LINESTRING Z (");
        if (at == std::string::npos) continue;
        std::string body = l.substr(at + 14);
        body = body.substr(0, body.find(')'));
        std::stringstream in(body);
        std::string p;
        while (std::getline(in, p, ',')) points.push_back(p);
    }
    ASSERT_EQ(points.size(), t.longitude.size());
    // Every point where the track has it (12 significant digits in the file).
    for (std::size_t k = 0; k < points.size(); ++k) {
        double lon = 0, lat = 0;
        std::istringstream(points[k]) >> lon >> lat;
        ASSERT_NEAR(lon, t.longitude[k], 1e-9) << k;
        ASSERT_NEAR(lat, t.latitude[k], 1e-9) << k;
    }
    EXPECT_NEAR(std::stod(points.front()), -4.2, 1e-9);
}

}  // namespace
}  // namespace vekt::testing
