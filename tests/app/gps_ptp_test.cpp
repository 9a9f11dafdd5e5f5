// Point-to-point stepping on the GPS page: "Set", "Inc" and "Dec" put the visible window of
// "Window" samples around the fix (found here from the fix numbers the synchronisation wrote),
// never past the split's first and last fix, and show that fix's position as the GPS file gave it;
// the window's "Set" moves its slider and the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

fixtures::LoggerFixture orv_logger() {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::ORV);
    o.name = "gps stepping";
    o.data_units = 12;
    o.date = {2021, 3, 31};
    return fixtures::make_logger_fixture(o);
}

struct Fix {
    const char* longitude;
    const char* latitude;
    const char* height;
};
// The file's fixes as the readouts write them (7 and 2 decimals).
constexpr Fix fixes[] = {{"-4.2000000", "51.2000000", "6.00"},
                         {"-4.2002000", "51.2001000", "7.00"},
                         {"-4.2001000", "51.2003000", "8.00"},
                         {"-4.2003000", "51.2006000", "9.00"}};

class GpsStepping : public ::testing::Test {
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
        ASSERT_EQ(b.wb.controls.text("gps_ptp_loaded_start"), "1");
        ASSERT_EQ(b.wb.controls.text("gps_ptp_loaded_stop"), "4");
    }
    std::int64_t sample_of_fix(int fix) const {
        for (std::int64_t i = 0; i < b.wb.store.target_events; ++i)
            if (b.wb.store.at(19, i) == fix) return i;
        return -1;
    }
    // The visible window and the readouts show fix `fix` with a window of `width` samples.
    void expect_shown(int fix, std::int64_t width) {
        SCOPED_TRACE("fix " + std::to_string(fix));
        const Workbench& wb = b.wb;
        const std::int64_t at = sample_of_fix(fix), T = wb.store.target_events;
        ASSERT_GE(at, 0);
        const std::int64_t L = std::max<std::int64_t>(0, at - width / 2);
        const std::int64_t R = std::min<std::int64_t>(T - 1, at + width / 2);
        EXPECT_EQ(wb.controls.text("gps_ptp_current"), std::to_string(fix));
        EXPECT_EQ(wb.traces.window.Left_extreme_value, L);
        EXPECT_EQ(wb.traces.window.Right_extreme_value, R);
        EXPECT_EQ(wb.controls.value("Left_extreme"), L);
        EXPECT_EQ(wb.controls.value("Right_extreme"), R);
        const Fix& f = fixes[fix - 1];
        EXPECT_EQ(wb.controls.text("gps_ptp_longitude"), f.longitude);
        EXPECT_EQ(wb.controls.text("gps_ptp_latitude"), f.latitude);
        EXPECT_EQ(wb.controls.text("gps_ptp_altitude"), f.height);
    }
};

TEST_F(GpsStepping, SetIncAndDecMoveTheVisibleWindowFromFixToFixWithinTheSplit) {
    Workbench& wb = b.wb;
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(sample_of_fix(4), 0);
    wb.controls.set_text("gps_ptp_window", "10");
    wb.controls.set_text("gps_ptp_current", "2");
    press(wb, "gps_ptp_set_button");
    expect_shown(2, 10);
    EXPECT_LT(wb.traces.window.Right_extreme_value - wb.traces.window.Left_extreme_value, T - 1);
    // The white lines stay inside the window.
    const std::int64_t span = wb.traces.window.Right_extreme_value - wb.traces.window.Left_extreme_value;
    EXPECT_LE(wb.traces.window.values_slider_value, span);
    EXPECT_LE(wb.traces.window.values2_slider_value, span);

    press(wb, "gps_ptp_inc_button");
    expect_shown(3, 10);
    press(wb, "gps_ptp_inc_button");
    expect_shown(4, 10);
    // The split's last fix: "Inc" stays on it.
    press(wb, "gps_ptp_inc_button");
    expect_shown(4, 10);

    for (int k = 0; k < 3; ++k) press(wb, "gps_ptp_dec_button");
    expect_shown(1, 10);
    press(wb, "gps_ptp_dec_button");
    expect_shown(1, 10);

    // "Show" does the same as "Set".
    wb.controls.set_text("gps_ptp_current", "3");
    press(wb, "gps_ptp_show");
    expect_shown(3, 10);

    // The window's "Set": its slider takes the width and the window follows.
    wb.controls.set_text("gps_ptp_window", "24");
    press(wb, "gps_ptp_window_set_button");
    EXPECT_EQ(wb.controls.value("gps_ptp_slider_window"), 24);
    expect_shown(3, 24);
}

TEST_F(GpsStepping, AFixOutsideTheTableChangesNothing) {
    Workbench& wb = b.wb;
    wb.controls.set_text("gps_ptp_window", "10");
    wb.controls.set_text("gps_ptp_current", "2");
    press(wb, "gps_ptp_set_button");
    expect_shown(2, 10);
    for (const char* text : {"9", "0", "-3"}) {
        wb.controls.set_text("gps_ptp_current", text);
        press(wb, "gps_ptp_set_button");
        const std::int64_t at = sample_of_fix(2);
        EXPECT_EQ(wb.traces.window.Left_extreme_value, std::max<std::int64_t>(0, at - 5)) << text;
        EXPECT_EQ(wb.controls.text("gps_ptp_longitude"), fixes[1].longitude) << text;
    }
}

}  // namespace
}  // namespace vekt::testing
