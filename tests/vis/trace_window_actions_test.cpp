/*
 * Checks the actions behind the trace window: applying a row's smoothing settings, moving the
 * window bars, copying a split's marked events into the whole-file array and filling the overlay
 * at the white lines. Each test builds its own bench, writes table, window or split state
 * directly, calls the action and reads back channels, controls and texts. Smoothing acts on the
 * row held in which_3d_2d_graphs_controls_locked_val, so that is set before the call. State
 * carries over between calls within a test, so later expectations depend on earlier steps.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/test_support.h"
#include "app/annotate/marked_event_shares.h"
#include "app/channels/derived_channels.h"
#include "app/view/trace_window_actions.h"

namespace vekt {
namespace {

// Samples stand one second apart: channels 12, 11 and 10 hold hours, minutes and seconds, so
// sample 999 reads 0:16:39.
struct Loaded : testing::TestBench {
    explicit Loaded(std::int64_t n) {
        wb.store.allocate(n);
        wb.store.target_events = static_cast<std::int32_t>(n);
        for (std::int64_t i = 0; i < n; ++i) {
            wb.store.at(9, i) = static_cast<std::int32_t>((i * 7919) % 4096);  // VeDBA
            wb.store.at(12, i) = static_cast<std::int32_t>(i / 3600);
            wb.store.at(11, i) = static_cast<std::int32_t>(i / 60 % 60);
            wb.store.at(10, i) = static_cast<std::int32_t>(i % 60);
        }
        initialise_3d_2d_amp_offs_sliders(wb.traces.table, 0);
    }
};

TEST(ActuateSmoothing, CarriesTheWindowToTheSliderAndRecomputes) {
    Loaded t(500);
    TraceTable& tab = t.wb.traces.table;
    ASSERT_GE(t.wb.controls.index_of("vedba_smoothing"), 0);
    tab.which_3d_2d_graphs_controls_locked_val = 4;
    tab.at(4, tf_window) = 33;
    tab.at(4, tf_smoothing_pending) = 1;
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    EXPECT_EQ(t.wb.controls.value("vedba_smoothing"), 33);
    EXPECT_EQ(t.wb.controls.state("vedba_smoothing").maximum, 200);
    EXPECT_EQ(tab.at(4, tf_smoothing_pending), 0.0f);
    EXPECT_TRUE(t.wb.requests.opengl_state_change);
    // The smoothed VeDBA follows a 33-sample window: it is no longer all zeros.
    bool any = false;
    for (std::int64_t i = 0; i < 500; ++i) any = any || t.wb.store.at(111, i) != 0;
    EXPECT_TRUE(any);

    // A window beyond the row's largest is limited to it; the slider's range follows the row.
    tab.at(4, tf_window) = 5000;
    // The expected 300 lies above the maximum of 200 checked earlier, so a limit left over from
    // the first call would fail here.
    tab.at(4, tf_window_max) = 300;
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    EXPECT_EQ(t.wb.controls.value("vedba_smoothing"), 300);
}

TEST(ActuateSmoothing, RepeatCountOrCircularChoiceAloneRecomputes) {
    Loaded t(500);
    TraceTable& tab = t.wb.traces.table;
    tab.which_3d_2d_graphs_controls_locked_val = 4;
    tab.at(4, tf_window) = 33;
    // Settles the 33-sample window first, so that the next call differs by the repeat count alone;
    // tf_smoothing_pending is not set anywhere in this test.
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    // Only the repeat count changes: three passes of the 33-sample mean over VeDBA.
    tab.at(4, tf_repeats) = 3;
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    std::vector<std::int64_t> v(500);
    for (std::int64_t i = 0; i < 500; ++i) v[static_cast<std::size_t>(i)] = t.wb.store.at(9, i);
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<std::int64_t> out(500, 0);
        // Only samples with 16 neighbours on both sides get a mean, here 16 to 483. The rest stay
        // 0 and enter the next pass as zeros, which pulls down the means near the ends.
        for (std::int64_t i = 16; i <= 500 - 16 - 1; ++i) {
            std::int64_t sum = 0;
            for (std::int64_t k = -16; k <= 16; ++k) sum += v[static_cast<std::size_t>(i + k)];
            // The division drops the fraction in every pass, so the exact comparison below holds
            // only if the channel is rounded after each pass too.
            out[static_cast<std::size_t>(i)] = sum / 33;
        }
        v = out;
    }
    for (std::int64_t i = 0; i < 500; ++i) ASSERT_EQ(t.wb.store.at(111, i), v[static_cast<std::size_t>(i)]) << i;

    // Only the circular choice of the roll row changes: roll alternating 179 and -179 degrees
    // averages to about 0 on a line and to 180 on the circle.
    for (std::int64_t i = 0; i < 500; ++i) t.wb.store.at(61, i) = (i % 2 ? 179 : -179) * 500;
    tab.which_3d_2d_graphs_controls_locked_val = 9;
    // Four consecutive samples hold two of each sign and cancel on a line. With five, one would be
    // left over: 179 / 5 = 35.8 degrees, stored as 17900, far outside the limit of 500.
    tab.at(9, tf_window) = 4;
    tab.at(9, tf_group3_ticks) = 0;
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    EXPECT_LT(std::abs(t.wb.store.at(68, 250)), 500);
    tab.at(9, tf_group3_ticks) = 1;
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    // Stored values are degrees times 500, so this asks for more than 179 degrees; the sign is
    // dropped because 180 and -180 are the same direction.
    EXPECT_GT(std::abs(t.wb.store.at(68, 250)), 179 * 500);
}

TEST(ActuateSmoothing, PressureDifferenceWindowIsAtLeastTwoAndRowsWithoutSmoothingDoNothing) {
    Loaded t(100);
    TraceTable& tab = t.wb.traces.table;
    tab.which_3d_2d_graphs_controls_locked_val = 32;
    tab.at(32, tf_window) = 0;
    // The row's maximum of 1 is below the smallest window of 2, and the smallest wins. The
    // corrected value must reach both the table and the derived row.
    tab.at(32, tf_window_max) = 1;
    ASSERT_TRUE(_3d_2d_actuate_smoothing(t.wb));
    EXPECT_EQ(tab.at(32, tf_window), 2.0f);
    EXPECT_EQ(t.wb.derived.trace_rows.rows[32].window, 2.0f);
    tab.which_3d_2d_graphs_controls_locked_val = 19;
    tab.at(19, tf_smoothing_pending) = 1;
    EXPECT_FALSE(_3d_2d_actuate_smoothing(t.wb));
    // A refused call leaves the pending mark standing.
    EXPECT_EQ(tab.at(19, tf_smoothing_pending), 1.0f);
    tab.which_3d_2d_graphs_controls_locked_val = -1;
    EXPECT_FALSE(_3d_2d_actuate_smoothing(t.wb));
}

TEST(WindowBars, CentreKeepsWidthEndsKeepOrder) {
    Loaded t(1000);
    TraceWindow& w = t.wb.traces.window;
    w = {100, 300, 200, 0, 0};
    w.Centre_bar_value = 950;
    // The width of 200 puts the ends at 850 and 1050, and the right one is cut to the last sample,
    // 999.
    update_slider_bar_checkboxes(t.wb, WindowBar::Centre);
    EXPECT_EQ(w.Left_extreme_value, 850);
    EXPECT_EQ(w.Right_extreme_value, 999);  // limited to the split
    w.Left_extreme_value = 999;             // left bar dragged past the right one
    update_slider_bar_checkboxes(t.wb, WindowBar::Left);
    EXPECT_EQ(w.Left_extreme_value, 998);
    // The middle of 998 and 999 is 998.5 and becomes 998, whereas the reset below turns 499.5 into
    // 500.
    EXPECT_EQ(w.Centre_bar_value, 998);
    EXPECT_EQ(t.wb.traces.bar_texts.target_range, "2");
    EXPECT_EQ(t.wb.traces.bar_texts.slider1_val_Text, "999");
    EXPECT_EQ(t.wb.traces.bar_texts.slider2_time, "0:16:39");
    reset_slider_bars(t.wb);
    EXPECT_EQ(w.Left_extreme_value, 0);
    EXPECT_EQ(w.Right_extreme_value, 999);
    EXPECT_EQ(w.Centre_bar_value, 500);
    // The right bar's text is its index itself, while the other two show the index plus one: 998
    // as 999 and 500 as 501.
    EXPECT_EQ(t.wb.traces.bar_texts.slider2_val_Text, "999");
    EXPECT_EQ(t.wb.traces.bar_texts.slider3_val, "501");
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(WorkbenchShares, CopyAtTheSplitStartOfTheSplitRuleAlsoForDays) {
    Loaded t(100);
    for (int i = 0; i < 100; ++i) t.wb.store.at(87, i) = 4;
    t.wb.split.initial_events_per_file = 100;
    t.wb.split.events_per_file = 100;
    t.wb.split.total_events = 1000;
    t.wb.split.split_loaded_tb_value = 4;  // split 4 starts at 1 * 100 + 50
    t.wb.traces.window = {0, 99, 50, 0, 0};
    create_marked_events_new_vis(t.wb);
    const auto& g = t.wb.traces.shares.marked_events_global;
    ASSERT_EQ(g.size(), 1000u);
    EXPECT_EQ(g[149], 0);
    EXPECT_EQ(g[150], 4);
    EXPECT_EQ(g[249], 4);
    EXPECT_EQ(g[250], 0);
    // Splits by days: split 3 holds day 2, which starts after the first day's 300 samples.
    t.wb.split.day_sample_counts = {300, 100, 600};
    t.wb.split.split_loaded_tb_value = 3;
    // Without this the 4s at 150 to 249 from the first copy would still be present when the second
    // starts.
    t.wb.traces.shares.marked_events_global.assign(1000, 0);
    update_full_data_marked_events_pie(t.wb);
    EXPECT_EQ(g[299], 0);
    EXPECT_EQ(g[300], 4);
    EXPECT_EQ(g[399], 4);
    EXPECT_EQ(t.wb.traces.shares.piet_ad[4], 100);
}

TEST(WorkbenchReadouts, RunTheWhiteLineStatisticsAndFillTheOverlay) {
    Loaded t(200);
    t.wb.split.initial_events_per_file = 200;
    t.wb.split.split_loaded_tb_value = 2;  // starts at 100 in the whole file
    t.wb.split.file_sector_divisor = 54;
    t.wb.traces.window = {10, 199, 100, 5, 60};
    ASSERT_TRUE(update_text_value_boxes_with_slider_and_time_position(t.wb));
    const auto& rows = t.wb.traces.overlay.rows;
    // White lines are stored as offsets from the window's left end: 10 + 5 = 15 in the split, 115
    // in the whole file, shown counted from one as 116.
    EXPECT_EQ(rows[0].values[2], 100 + 15 + 1);
    // Whole-number division: 171 / 54 gives sector 3.
    EXPECT_EQ(rows[2].values[1], (100 + 70 + 1) / 54);
    EXPECT_EQ(white_line_range(t.wb).values2_slider_value, 60);
    EXPECT_EQ(t.wb.traces.overlay.trace_delta_Text, "55");
    t.wb.traces.window.values2_slider_value = 190;  // 10 + 190 is past the split
    // The line would fall on sample 200, one past the last, 199.
    EXPECT_FALSE(update_text_value_boxes_with_slider_and_time_position(t.wb));
}

}  // namespace
}  // namespace vekt
