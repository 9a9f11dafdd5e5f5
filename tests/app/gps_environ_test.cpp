// The environment search of the GPS page and the sea roughness of the terrain, driven through
// their controls after the files are chosen through the dialogs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

// The recording's date is the day that SetUp writes on the environment file's fixes.
fixtures::LoggerFixture orv_logger() {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::ORV);
    o.name = "gps environ";
    o.data_units = 12;
    o.date = {2021, 3, 31};
    return fixtures::make_logger_fixture(o);
}

// Six fixes with a temperature and a depth each.
constexpr double temps[] = {10, 12, 15, 20, 12, 25};
// Some values sit exactly on bounds used below: depth 1 at index 0 must stay out of a search for
// less than 1, and only the 0.5 at index 3 passes it.
constexpr double depths[] = {1, 3, 3, 0.5, 8, 2};

class EnvironSearch : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    // wb and c refer into b, so b must stay declared above them: members are initialised in
    // declaration order.
    Workbench& wb = b.wb;
    ControlModel& c = b.wb.controls;

    void SetUp() override {
        ASSERT_TRUE(load_logger(b, dir, orv_logger(), "100000"));
        std::ostringstream env;
        env << "Date,Time,Latitude,Longitude,Height,Temp,Depth\r\n";
        for (int i = 0; i < 6; ++i)
            env << "31/03/2021,23:59:5" << i << ",51.2" << i << ",-4.2,6," << temps[i] << "," << depths[i] << "\r\n";
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the button press loads it.
        std::ofstream(dir.file("env.bab"), std::ios::binary) << env.str();
        // The queued choice answers the dialog the button opens, so it must be pushed before the
        // press.
        b.fakes.files.choices.push_back({true, dir.file("env.bab"), 2});
        press(wb, "load_new_gps_button");
        ASSERT_TRUE(wb.gps.gps_environ_loaded);
        ASSERT_EQ(wb.gps.table.GPS_coords, 6);
    }

    // Collects the indices of the non-zero flags in ascending order, the order in which the tests
    // build their expected lists. An empty flag vector and one of all zeros both give an empty
    // result.
    std::vector<int> marked() const {
        std::vector<int> m;
        const auto& s = wb.gps_display.gps_inequalities_selected;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] != 0) m.push_back(static_cast<int>(i));
        return m;
    }
    // Builds the control names from the middle part, so "equal_to" sets gps_environ_equal_to_cb
    // and gps_environ_equal_to_tb. The text is written even when the box is unchecked, so the
    // check box alone must decide whether a bound counts.
    void bound(const char* which, bool on, const char* value) {
        c.set_checked(std::string("gps_environ_") + which + "_cb", on);
        c.set_text(std::string("gps_environ_") + which + "_tb", value);
    }
};

TEST_F(EnvironSearch, SearchMarksTheFixesWithinTheBoundsAndKeepsThemUntilCleared) {
    // The loaded file names its values in the search list and lets the search run.
    ASSERT_EQ(c.state("gps_environ_selecting_specific_behaviour_combo").items, (std::vector<std::string>{"Temp", "Depth"}));
    EXPECT_TRUE(c.enabled("gps_environ_selecting_specific_behaviour_button"));

    struct Case {
        int plane;
        bool eq, gt, lt;
        const char *eq_v, *gt_v, *lt_v;
    };
    const Case cases[] = {
        {0, false, true, true, "0", "11", "20"},   // strictly between: 12, 15, 12
        {0, false, true, false, "0", "15", "0"},   // above: 20, 25
        {1, false, false, true, "0", "0", "1"},    // below: depth 0.5
        {0, true, false, false, "12", "0", "0"},   // equal to 12
        {1, true, true, true, "8", "2", "3"},      // nothing strictly between 2 and 3; 8 equal
    };
    for (const Case& k : cases) {
        // Marks add up from search to search, so without this the previous case's hits would show
        // up in the next one.
        press(wb, "gps_environ_clear_marked_button");
        c.set_selected("gps_environ_selecting_specific_behaviour_combo", k.plane);
        bound("equal_to", k.eq, k.eq_v);
        bound("greater_than", k.gt, k.gt_v);
        bound("less_than", k.lt, k.lt_v);
        press(wb, "gps_environ_selecting_specific_behaviour_button");
        const double* v = k.plane == 0 ? temps : depths;
        std::vector<int> want;
        for (int i = 0; i < 6; ++i) {
            const double eq = std::stod(k.eq_v), gt = std::stod(k.gt_v), lt = std::stod(k.lt_v);
            // Two active bounds must both hold; a single one stands alone, and with neither the
            // range matches nothing.
            bool hit = k.gt && k.lt ? (v[i] > gt && v[i] < lt) : k.gt ? v[i] > gt : k.lt ? v[i] < lt : false;
            // Equality widens the range instead of narrowing it: in the last case no depth lies
            // between 2 and 3, yet index 4 with depth 8 is wanted. The exact comparison works
            // because both sides come from the same short literals.
            if (k.eq && v[i] == eq) hit = true;
            if (hit) want.push_back(i);
        }
        EXPECT_EQ(marked(), want) << "plane " << k.plane << " " << k.gt_v << ".." << k.lt_v << " = " << k.eq_v;
    }
    // A second search adds to the marks, and each search is listed.
    press(wb, "gps_environ_clear_marked_button");
    c.set_selected("gps_environ_selecting_specific_behaviour_combo", 0);
    bound("equal_to", false, "0");
    bound("greater_than", true, "19");
    bound("less_than", false, "0");
    press(wb, "gps_environ_selecting_specific_behaviour_button");
    c.set_selected("gps_environ_selecting_specific_behaviour_combo", 1);
    // Left on at 19, this bound would combine with "less than 1" and no depth could match.
    bound("greater_than", false, "0");
    bound("less_than", true, "1");
    press(wb, "gps_environ_selecting_specific_behaviour_button");
    // Temperatures 20 and 25 mark 3 and 5; depth 0.5 hits 3 again, which stays marked once.
    EXPECT_EQ(marked(), (std::vector<int>{3, 5}));
    EXPECT_EQ(c.text("gps_environ_selecting_specific_behaviour_tb"), "Temp: > 19 (2 fixes)\nDepth: < 1 (1 fixes)");
    // The GPS page's track is rebuilt by many changes; the marks stay with the same fixes.
    c.set_selected("gps_environ_col_combo", 2);
    // Repeats the depth search, whose only hit is already marked, so a repeated hit must not
    // switch a mark off.
    press(wb, "gps_environ_selecting_specific_behaviour_button");
    EXPECT_EQ(marked(), (std::vector<int>{3, 5}));

    press(wb, "gps_environ_clear_marked_button");
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(c.text("gps_environ_selecting_specific_behaviour_tb"), "");
}

TEST(EnvironSearchWithoutFile, SaysWhatIsMissingAndMarksNothing) {
    TestBench b;
    // No file has been loaded to enable the button, so it is enabled by hand.
    b.wb.controls.set_enabled("gps_environ_selecting_specific_behaviour_button", true);
    press(b.wb, "gps_environ_selecting_specific_behaviour_button");
    ASSERT_EQ(b.fakes.prompts.shown.size(), 1u);
    EXPECT_NE(b.fakes.prompts.last_text().find("environment file"), std::string::npos);
    EXPECT_TRUE(b.wb.gps_display.gps_inequalities_selected.empty());
}

TEST(SeaRoughness, WaterBelowTheLevelTakesTheSlidersRoughnessAndLandKeepsItsHeight) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    c.set_text("textBox3", dir.path().string());
    c.set_text("split_filename", "e");
    // Three rows of four points: heights -3 .. 8 metres.
    std::ostringstream f;
    f << "3,4\r\n-4.3,-4.1,51.1,51.2,\r\n";
    std::vector<double> h;
    for (int k = 0; k < 12; ++k) {
        h.push_back(k - 3.0);
        f << "51.1," << -4.3 + 0.05 * (k % 4) << "," << h.back() << "\r\n";
    }
    std::ofstream(dir.file("elev_e_data_.csv"), std::ios::binary) << f.str();
    press(wb, "preload_elevation_data");
    ASSERT_TRUE(wb.gps_display.elevation.elevation_data_loaded);

    // A reference, so each check below reads the heights as the latest slider change left them.
    const auto& g = wb.gps_display.elevation.elevation_data;
    c.set_text("opengl_gps_altitude_by_depth_and_land_water_level_tb", "2");
    // The order matters: at 80 water may rise to just under 4, above the level of 2, and the pass
    // at 0 must still treat those points as water and flatten them.
    for (int roughness : {40, 80, 0}) {
        c.set_value("opengl_gps_elevation_sea_roughness_slider", roughness);
        c.table().at("opengl_gps_elevation_sea_roughness_slider").on_change(wb);
        bool moved = false;
        for (std::size_t k = 0; k < h.size(); ++k) {
            if (h[k] < 2) {
                EXPECT_GE(g[k], 0.0);
                // The slack keeps this strict check passable at roughness 0, where both sides
                // would otherwise be 0.
                EXPECT_LT(g[k], roughness / 20.0 + 1e-12);
                if (roughness == 0) {
                    EXPECT_EQ(g[k], 0.0);
                }
                // One changed point is enough, since the point whose height is already 0 may stay
                // as it was.
                moved = moved || g[k] != h[k];
            } else {
                EXPECT_EQ(g[k], h[k]) << k;  // land is never roughened, whatever came before
            }
        }
        EXPECT_TRUE(moved);
    }
    // An unreadable level is taken as 0 and the box says so.
    c.set_text("opengl_gps_altitude_by_depth_and_land_water_level_tb", "sea");
    c.set_value("opengl_gps_elevation_sea_roughness_slider", 20);
    c.table().at("opengl_gps_elevation_sea_roughness_slider").on_change(wb);
    EXPECT_EQ(c.text("opengl_gps_altitude_by_depth_and_land_water_level_tb"), "0");
    // With the level at 0, the points of height 0 and 1 are land again. The pass at roughness 0
    // had flattened the 1 to 0, so its loaded height must come back.
    for (std::size_t k = 0; k < h.size(); ++k)
        if (h[k] >= 0) {
            EXPECT_EQ(g[k], h[k]) << k;
        }
}

}  // namespace
}  // namespace vekt::testing
