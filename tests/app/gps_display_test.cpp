// The GPS display data: the GPS scene of a slot, the environment colour planes of the GPS page's
// track, and the elevation grid's files written and read through the "Coord limits" buttons
// (no elevation service is contacted: the test writes the service's reply itself).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "vis/colour_maps.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

// The date sets the recording on the day of the first two rows of the environment file that the
// scene test writes; fixes are given by date and clock time.
fixtures::LoggerFixture orv_logger() {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::ORV);
    o.name = "gps display";
    o.data_units = 12;
    o.date = {2021, 3, 31};
    return fixtures::make_logger_fixture(o);
}

// Empty fields between separators are kept, which an elevation left blank relies on, but a
// separator at the very end adds no last empty field, and an empty string gives no fields.
std::vector<std::string> split_on(const std::string& s, char sep) {
    std::vector<std::string> v;
    std::stringstream in(s);
    std::string c;
    while (std::getline(in, c, sep)) v.push_back(c);
    return v;
}

// Goes from loaded fixes to a scene slot to a change of the visible window, then compares the
// slot's positions and the shared colour planes with values worked out here from the four rows of
// the file.
TEST(GpsDisplay, TheGpsSceneMapsTheWindowsFixesOntoOneScaleAndTheEnvironmentColoursThem) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_logger(b, dir, orv_logger(), "100000"));
    // The four fixes cross midnight and a month end and skip one second. Temperature varies while
    // depth stays at 1, so the colour checks meet both a normal range and one of zero width.
    const std::string env =
        "Date,Time,Latitude,Longitude,Height,Temp,Depth\r\n31/03/2021,23:59:58,51.2,-4.2,6,10,1\r\n"
        "31/03/2021,23:59:59,51.2001,-4.2004,7,12,1\r\n01/04/2021,00:00:00,51.2003,-4.2001,8,15,1\r\n"
        "01/04/2021,00:00:02,51.2006,-4.2003,10,20,1\r\n";
    // The unnamed stream closes at the end of the statement, so the whole file is on disk before
    // the button reads it.
    std::ofstream(dir.file("env.bab"), std::ios::binary) << env;
    b.fakes.files.choices.push_back({true, dir.file("env.bab"), 2});
    press(wb, "load_new_gps_button");
    ASSERT_TRUE(wb.gps.gps);
    ASSERT_TRUE(wb.gps.gps_environ_loaded);

    VisEnv e;
    e.random = &b.fakes.random;
    e.target_events = wb.store.target_events;
    // Taken after the load, so that the slot is created with the fixes just read.
    e.GPS_coords = wb.gps.table.GPS_coords;
    // What the in-view selector does when the user picks the GPS kind.
    const int v = create_new_visualisation(wb.vis, e, CreateArgs{.kind = VisKind::GpsScene});
    ASSERT_GE(v, 0);
    // Any change the main loop's change pass sees rebuilds what follows the visible window.
    set_white_lines(wb, 10, 90);
    const VisSlotBlocks& blk = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    const GpsSceneSlot& s = blk.gps_scene;
    // The window's fix numbers count from 1, hence the step down to an index; without a positive
    // first number the scene is expected to hold all four fixes, 0 to 3.
    const int first = wb.gps.gps_first_coord > 0 ? wb.gps.gps_first_coord - 1 : 0;
    const int last = wb.gps.gps_first_coord > 0 ? wb.gps.gps_last_coord - 1 : 3;
    ASSERT_EQ(s.gps_coord_count, last - first + 1);
    // Over all four fixes: longitude -4.2004 .. -4.2, latitude 51.2 .. 51.2006, height 6 .. 10.
    const double lon[] = {-4.2, -4.2004, -4.2001, -4.2003}, lat[] = {51.2, 51.2001, 51.2003, 51.2006}, h[] = {6, 7, 8, 10};
    // Both axes share the larger range so that the track keeps its shape in degrees. Here
    // longitude spans 0.0004 and latitude 0.0006, so longitude is squeezed to two thirds: the
    // second fix, at the lowest longitude, lands at x = -0.667, y = -0.667 and height 0.25.
    const double lon_range = -4.2 - -4.2004, lat_range = 51.2006 - 51.2;
    const double long_fact = lon_range >= lat_range ? 1.0 : lon_range / lat_range;
    const double lat_fact = lon_range >= lat_range ? lat_range / lon_range : 1.0;
    for (int i = first; i <= last; ++i) {
        // Slot positions count from the window's first fix, while the scale comes from all the
        // fixes, so moving the window must not rescale the track.
        const std::size_t k = static_cast<std::size_t>(i - first);
        EXPECT_NEAR(blk.new_3d_data_array_gps[3 * k], ((lon[i] + 4.2004) / lon_range * 2 - 1) * long_fact, 1e-9);
        EXPECT_NEAR(blk.new_3d_data_array_gps[3 * k + 1], ((lat[i] - 51.2) / lat_range * 2 - 1) * lat_fact, 1e-9);
        EXPECT_NEAR(blk.new_3d_data_array_gps[3 * k + 2], (h[i] - 6) / 4.0, 1e-12);
    }
    EXPECT_EQ(std::stod(wb.controls.text("gps_long_min_lim_val_tb")), -4.2004);
    EXPECT_EQ(std::stod(wb.controls.text("gps_lat_max_lim_val_tb")), 51.2006);

    // The temperature plane through the "Jet" map: 10 .. 20 degrees over the map's 1000 steps;
    // the depth plane, one value throughout, takes the map's top.
    std::vector<double> jet(3000);
    fill_builtin_colourmap(0, jet);
    const auto& col = wb.gps_display.gps_3d_array_col;
    const double temp[] = {10, 12, 15, 20};
    // Seven planes of four fixes with four colour components; fix i of plane p starts at 4 * (p *
    // 4 + i), whatever the window shows.
    ASSERT_EQ(col.size(), 4u * 7u * 4u);
    for (int i = 0; i < 4; ++i) {
        // Truncated, not rounded: 10, 12, 15 and 20 degrees give steps 0, 199, 499 and 999.
        const int step = std::min(999, static_cast<int>((temp[i] - 10) / 10 * 999));
        const double* c = col.data() + 4 * (1 * 4 + i);
        EXPECT_DOUBLE_EQ(c[0], jet[3 * step]) << i;
        EXPECT_DOUBLE_EQ(c[1], jet[3 * step + 1]) << i;
        EXPECT_DOUBLE_EQ(c[2], jet[3 * step + 2]) << i;
        EXPECT_DOUBLE_EQ(c[3], 1.0);
        const double* d = col.data() + 4 * (2 * 4 + i);
        EXPECT_DOUBLE_EQ(d[0], jet[3 * 999]);
        EXPECT_DOUBLE_EQ(col[4 * i], 1.0);  // plane 0: white
    }
}

// No recording is loaded: the grid buttons work from the text boxes alone. The name "e" becomes
// part of the file names, and the limits enclose 0.2 by 0.1 degrees.
class Elevation : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    void SetUp() override {
        ControlModel& c = b.wb.controls;
        c.set_text("textBox3", dir.path().string());
        c.set_text("split_filename", "e");
        c.set_text("gps_long_min_lim_val_tb", "-4.3");
        c.set_text("gps_long_max_lim_val_tb", "-4.1");
        c.set_text("gps_lat_min_lim_val_tb", "51.1");
        c.set_text("gps_lat_max_lim_val_tb", "51.2");
    }
};

TEST_F(Elevation, RequestReplyAndElevationFileGiveTheTerrain) {
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    c.set_text("divisions_long_tb", "10");
    press(wb, "gps_visualiser_generate_grid_button");
    // Computed with the same subtraction as the expected box text, because the comparison is
    // exact. The ratio is about 2, and a value slightly above it would floor to 4 rows, so the 5
    // that later counts rest on is asserted.
    const double ratio = std::abs(-4.1 - -4.3) / std::abs(51.2 - 51.1);
    EXPECT_EQ(std::stod(c.text("aspect_ratio_tb")), ratio);
    EXPECT_EQ(c.text("divisions_lat_tb"), std::to_string(static_cast<int>(std::floor(10 / ratio))));
    ASSERT_EQ(c.text("divisions_lat_tb"), "5");

    press(wb, "gps_visualiser_create_file_button");
    const auto req = crlf_lines(dir.file("GPS_Grid_data_e_0.txt"));
    ASSERT_EQ(req.size(), 1u + 6u * 11u);
    EXPECT_EQ(req[0], "Longitude\tLatitude");
    EXPECT_EQ(req[1], "-4.3\t51.1");
    EXPECT_EQ(req[2], "-4.28\t51.1");
    EXPECT_EQ(req[12], "-4.3\t51.12");
    EXPECT_EQ(req.back(), "-4.1\t51.2");
    EXPECT_FALSE(std::filesystem::exists(dir.file("GPS_Grid_data_e_1.txt")));

    // The reply as the service gives it: a header, then marker, latitude, longitude, elevation.
    std::string reply = "type\tlatitude\tlongitude\taltitude (m)\t\r\n";
    std::vector<double> elevation;
    for (std::size_t k = 1; k < req.size(); ++k) {
        const auto f = split_on(req[k], '\t');
        // Point 7 is sent with a blank elevation and expected as 0; the others get 100 plus their
        // number, which makes a swapped order show up.
        const double e = k == 7 ? 0.0 : 100.0 + static_cast<double>(k);
        elevation.push_back(e);
        // The reply puts latitude before longitude, the reverse of the request.
        reply += "T\t" + f[1] + "\t" + f[0] + "\t" + (k == 7 ? std::string() : std::to_string(static_cast<int>(e))) + "\t\r\n";
    }
    std::ofstream(dir.file("reply.txt"), std::ios::binary) << reply;
    b.fakes.files.choices.push_back({true, dir.file("reply.txt"), 0});
    press(wb, "gps_visualiser_reload_button");
    const auto elev = crlf_lines(dir.file("elev_e_data_.csv"));
    ASSERT_EQ(elev.size(), 2u + 66u);
    // Latitude count first, then longitude count; the limits line below runs the other way,
    // longitude pair first. Point k of the request is line k + 1 here.
    EXPECT_EQ(elev[0], "6,11");
    EXPECT_EQ(elev[1], "-4.3,-4.1,51.1,51.2,");
    EXPECT_EQ(elev[2], "51.1,-4.3,101");
    EXPECT_EQ(elev[8], "51.1,-4.18,0");  // an empty elevation counts as 0

    // Reads back the elevation file the previous button wrote, so the reload has to come first.
    press(wb, "preload_elevation_data");
    const ElevationGrid& g = wb.gps_display.elevation;
    ASSERT_TRUE(g.elevation_data_loaded);
    EXPECT_FALSE(c.enabled("preload_elevation_data"));
    EXPECT_EQ(g.elevation_lat_points, 6);
    EXPECT_EQ(g.elevation_long_points, 11);
    double sum = 0;
    for (std::size_t k = 0; k < elevation.size(); ++k) {
        EXPECT_EQ(g.elevation_data[k], elevation[k]);
        sum += elevation[k];
    }
    // The blank point supplies the minimum and also counts in the mean below; the maximum is point
    // 66.
    EXPECT_EQ(g.elevation_data_min_value, 0);
    EXPECT_EQ(g.elevation_data_max_value, 166);
    EXPECT_NEAR(g.gps_all_altitude_addition_offset, sum / 66.0, 1e-9);
    EXPECT_EQ(c.text("lat_max_val_tb"), "51.2");
    // Cells of five grid steps: one row of two cells, two triangles each.
    const auto& m = wb.gps_display.elev_vertices;
    // Six by eleven points leave five by ten steps, hence two cells; a cell is six vertices of
    // three coordinates, and of four colour components in the colour array.
    ASSERT_EQ(m.size(), 2u * 18u);
    EXPECT_NEAR(m[2], 101.0 / 166.0 * 0.2, 1e-12);                       // first vertex: row 0, column 0
    EXPECT_NEAR(m[1], (0.0 / 6.0 - 1.0) * 2.0 + 1.0, 1e-12);
    EXPECT_EQ(wb.gps_display.elev_vertices_col.size(), 2u * 24u);
}

// 601 by 501 points make 301101: the first part takes 250001 and the second the other 51100, under
// a header of its own.
TEST_F(Elevation, AGridOfMoreThanAQuarterMillionPointsIsWrittenInParts) {
    ControlModel& c = b.wb.controls;
    c.set_text("divisions_long_tb", "600");
    c.set_text("divisions_lat_tb", "500");
    press(b.wb, "gps_visualiser_create_file_button");
    const auto a = crlf_lines(dir.file("GPS_Grid_data_e_0.txt"));
    const auto z = crlf_lines(dir.file("GPS_Grid_data_e_1.txt"));
    EXPECT_EQ(a.size(), 1u + 250001u);
    EXPECT_EQ(z.size(), 1u + 601u * 501u - 250001u);
    EXPECT_EQ(z[0], "Longitude\tLatitude");
}

// The sizes line promises 3 by 4 points. Eleven lines must leave the grid unloaded with both
// counts in the message, and adding the twelfth to the same file must make it load.
TEST_F(Elevation, AFileShorterThanItsSizesIsRefusedAndAFlatRangeIsNotDivided) {
    std::ofstream(dir.file("elev_e_data_.csv"), std::ios::binary)
        << "3,4\r\n-4.3,-4.1,51.1,51.2,\r\n" + [] {
               std::string s;
               for (int k = 0; k < 11; ++k) s += "1,2,3\r\n";
               return s;
           }();
    press(b.wb, "preload_elevation_data");
    EXPECT_FALSE(b.wb.gps_display.elevation.elevation_data_loaded);
    EXPECT_NE(b.fakes.prompts.last_text().find("announces 12 grid points but holds 11"), std::string::npos);
    // With the twelfth line the grid reads.
    std::ofstream(dir.file("elev_e_data_.csv"), std::ios::app | std::ios::binary) << "1,2,3\r\n";
    press(b.wb, "preload_elevation_data");
    EXPECT_TRUE(b.wb.gps_display.elevation.elevation_data_loaded);

    // Equal latitude limits would make the aspect ratio's divisor zero; the expected outcome is 0
    // latitude divisions and a message.
    b.wb.controls.set_text("gps_lat_max_lim_val_tb", "51.1");
    b.wb.controls.set_text("divisions_long_tb", "10");
    press(b.wb, "gps_visualiser_generate_grid_button");
    EXPECT_EQ(b.wb.controls.text("divisions_lat_tb"), "0");
    EXPECT_NE(b.fakes.prompts.last_text().find("enclose no area"), std::string::npos);
}

}  // namespace
}  // namespace vekt::testing
