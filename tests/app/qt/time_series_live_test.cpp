// Live tracking of a time series in the real window: a two-segment series put together on the
// behaviour builder page, chosen for live tracking, then the pointer moved over the traces with
// Ctrl + Shift held. The markers must follow the pointer (the sample under it computed here from
// the view's mapping) and the count of segments holding must be the one this test finds in the
// loaded channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "store/channel_table.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

TEST(TimeSeriesLive, CtrlShiftOverTheTracesMovesTheMarkersAndTheCountFollows) {
    Window win("1000000");
    Workbench& wb = win.wb;
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 1000);
    std::vector<double> vedba;
    for (std::int64_t i = 0; i < T; ++i) vedba.push_back(wb.store.at(ch::vedba, i) / channel_info(ch::vedba).scale);
    std::vector<double> sorted = vedba;
    std::sort(sorted.begin(), sorted.end());
    char median[32];
    std::snprintf(median, sizeof median, "%.4f", sorted[sorted.size() / 2]);
    const double m = std::strtod(median, nullptr);

    // Above the median for 4 samples, then below it for 3.
    wb.controls.set_text("expression_build_expression_tb", std::string("Ch ( 9 ) > ") + median);
    wb.controls.set_text("time_series_segment_length_tb", "4");
    click(*win.w, "time_series_add_segment_button");
    wb.controls.set_text("expression_build_expression_tb", std::string("Ch ( 9 ) < ") + median);
    wb.controls.set_text("time_series_segment_length_tb", "3");
    click(*win.w, "time_series_add_segment_button");
    wb.controls.set_text("time_series_name_tb", "Up and down");
    click(*win.w, "time_series_store_button");
    ASSERT_EQ(wb.rules.series.size(), 1u);
    click(*win.w, "expression_builder_time_series_live_track_cb");
    ASSERT_TRUE(wb.controls.checked("expression_builder_time_series_live_track_cb"));
    click(*win.w, "use_for_live_tracking_button");
    ASSERT_EQ(wb.rules.markers.size(), 2u);

    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    const std::int64_t runs_before = wb.rules.live_runs;
    std::set<std::string> counts;
    int moves = 0;
    for (double f = 0.02; f < 0.98; f += 0.004) {
        const int px = column_at(f, W, H);
        move(v, QPoint(px, H / 2), Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
        ++moves;
        const double at = static_cast<double>(L) + fraction_at(px, W, H) * static_cast<double>(static_cast<float>(R - L + 1));
        const std::int64_t first = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(at)), 0, T - 7);
        ASSERT_EQ(wb.rules.markers[0].sample, first) << "pixel " << px;
        ASSERT_EQ(wb.rules.markers[1].sample, first + 4) << "pixel " << px;
        bool up = true, down = true;
        for (std::int64_t i = first; i < first + 4; ++i) up = up && vedba[static_cast<std::size_t>(i)] > m;
        for (std::int64_t i = first + 4; i < first + 7; ++i) down = down && vedba[static_cast<std::size_t>(i)] < m;
        const std::string want = std::to_string((up ? 1 : 0) + (down ? 1 : 0)) + " of 2";
        ASSERT_EQ(wb.controls.text("time_series_live_matches_tb"), want) << "pixel " << px;
        counts.insert(want);
    }
    EXPECT_GE(counts.size(), 2u) << "the count never changed along the traces";
    EXPECT_EQ(wb.rules.live_runs - runs_before, moves);

    // The series stored again under its name with the segments swapped: the next move reads the
    // new rules, not the ones tracking began with.
    click(*win.w, "time_series_clear_segments_button");
    wb.controls.set_text("expression_build_expression_tb", std::string("Ch ( 9 ) < ") + median);
    wb.controls.set_text("time_series_segment_length_tb", "4");
    click(*win.w, "time_series_add_segment_button");
    wb.controls.set_text("expression_build_expression_tb", std::string("Ch ( 9 ) > ") + median);
    wb.controls.set_text("time_series_segment_length_tb", "3");
    click(*win.w, "time_series_add_segment_button");
    click(*win.w, "time_series_store_button");
    ASSERT_EQ(wb.rules.series.size(), 1u);
    for (double f = 0.1; f < 0.9; f += 0.05) {
        move(v, QPoint(column_at(f, W, H), H / 2), Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
        const std::int64_t first = wb.rules.markers[0].sample;
        bool down = true, up = true;
        for (std::int64_t i = first; i < first + 4; ++i) down = down && vedba[static_cast<std::size_t>(i)] < m;
        for (std::int64_t i = first + 4; i < first + 7; ++i) up = up && vedba[static_cast<std::size_t>(i)] > m;
        ASSERT_EQ(wb.controls.text("time_series_live_matches_tb"), std::to_string((up ? 1 : 0) + (down ? 1 : 0)) + " of 2")
            << "fraction " << f;
    }

    // Without Ctrl + Shift the markers stay where they are.
    const std::int64_t kept = wb.rules.markers[0].sample;
    move(v, QPoint(column_at(0.5, W, H), H / 2));
    EXPECT_EQ(wb.rules.markers[0].sample, kept);
}

}  // namespace
}  // namespace vekt::testing
