// The values overlay after a real load: the example recording chosen through the file chooser,
// "Load data", the white lines moved with their sliders; every checked row holds what the
// channels say at the lines and between them, computed here on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "vis/trace_render_builder.h"

namespace vekt::testing {
namespace {

void load_example(TestBench& b) { ASSERT_TRUE(load_example_recording(b)); }

// Moves both white lines with their sliders and lets the main loop react.
void move_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    main_loop_pass(wb);
}

struct Between {
    double sum = 0, mean = 0, variance = 0;
};
Between between(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k) {
    Between r;
    const double n = static_cast<double>(b - a + 1);
    for (std::int64_t i = a; i <= b; ++i) r.sum += st.at(c, i) / k;
    r.mean = r.sum / n;
    for (std::int64_t i = a; i <= b; ++i) r.variance += (st.at(c, i) / k - r.mean) * (st.at(c, i) / k - r.mean);
    r.variance /= n;
    return r;
}

TEST(ValuesOverlay, RowsFollowTheWhiteLinesMovedWithTheirSliders) {
    TestBench b;
    load_example(b);
    Workbench& wb = b.wb;
    const ChannelStore& st = wb.store;
    const std::int64_t n = st.target_events;
    ASSERT_GT(n, 10000);
    // After the load the sliders show where the lines are.
    EXPECT_EQ(wb.controls.value("values_slider"), n / 4);
    EXPECT_EQ(wb.controls.state("values_slider").maximum, n - 1);

    // Lines in a walking bout, then in reverse order across a rest and a walk.
    const std::pair<int, int> cases[] = {{2600, 3900}, {9000, 4100}};
    for (const auto& [left, right] : cases) {
        SCOPED_TRACE(std::to_string(left) + " " + std::to_string(right));
        move_white_lines(wb, left, right);
        const std::int64_t a = std::min(left, right), z = std::max(left, right);
        const auto& rows = wb.traces.overlay.rows;
        ASSERT_GE(rows.size(), 51u);

        // VeSBA+: its two lines at the white lines, then the six statistics between them.
        const std::vector<double>& r14 = rows[14].values;
        ASSERT_EQ(r14.size(), 10u);
        EXPECT_DOUBLE_EQ(r14[0], st.at(47, left) / 4096.0);
        EXPECT_DOUBLE_EQ(r14[1], st.at(47, right) / 4096.0);
        EXPECT_DOUBLE_EQ(r14[2], st.at(66, left) / 4096.0);
        EXPECT_DOUBLE_EQ(r14[3], st.at(66, right) / 4096.0);
        const Between raw = between(st, 47, a, z, 4096.0), sm = between(st, 66, a, z, 4096.0);
        EXPECT_NEAR(r14[4], raw.sum, 1e-6 * std::abs(raw.sum) + 1e-9);
        EXPECT_NEAR(r14[5], sm.sum, 1e-6 * std::abs(sm.sum) + 1e-9);
        EXPECT_NEAR(r14[6], raw.mean, 1e-9);
        EXPECT_NEAR(r14[7], sm.mean, 1e-9);
        EXPECT_NEAR(r14[8], raw.variance, 1e-9);
        EXPECT_NEAR(r14[9], std::sqrt(raw.variance), 1e-9);
        EXPECT_GT(raw.variance, 0.0);  // the stretch moves: a variance of 0 would hide a missing value

        // VeDBA: sums and means, then variance and standard deviation of the raw channel.
        const std::vector<double>& r9 = rows[9].values;
        ASSERT_GE(r9.size(), 6u);
        const Between vedba = between(st, 9, a, z, 4096.0);
        EXPECT_NEAR(r9[0], vedba.sum, 1e-6 * vedba.sum);
        EXPECT_NEAR(r9[2], vedba.mean, 1e-9);
        EXPECT_NEAR(r9[4], vedba.variance, 1e-9);
        EXPECT_NEAR(r9[5], std::sqrt(vedba.variance), 1e-9);

        // Analogue: the converter's counts as they are.
        const std::vector<double>& r40 = rows[40].values;
        ASSERT_EQ(r40.size(), 4u);
        EXPECT_EQ(r40[0], st.at(8, left));
        EXPECT_EQ(r40[1], st.at(8, right));
        EXPECT_EQ(r40[2], st.at(141, left));
        EXPECT_EQ(r40[3], st.at(141, right));

        // The rows after 14 keep their own values: magnetometer (row 15) and temperature (19).
        const std::vector<double>& r15 = rows[15].values;
        ASSERT_EQ(r15.size(), 6u);
        EXPECT_DOUBLE_EQ(r15[0], (st.at(3, left) - wb.derived.magxoff) / 4096.0);
        EXPECT_DOUBLE_EQ(r15[5], (st.at(5, right) - wb.derived.magzoff) / 4096.0);
        EXPECT_DOUBLE_EQ(rows[19].values.at(1), st.at(6, right) / 100.0);

        // Drawn, every caption of the VeSBA+ and analogue boxes stands beside its own values.
        TraceDataState shown = wb.traces;
        shown.value_box_rows = {14, 40};
        TraceOverlayDraw draw;
        build_trace_overlay(shown, wb.colours2d.scheme, draw);
        ASSERT_EQ(draw.values.size(), 7u);
        const char* captions[] = {"VeSBA+", "VeSBA+ smoothed", "VeSBA+ raw / smoothed sum", "VeSBA+ raw / smoothed mean",
                                  "VeSBA+ raw Variance / Stand Dev", "Analogue", "Analogue smoothed"};
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(draw.values[k].caption, captions[k]);
        EXPECT_EQ(draw.values[0].left, format_readout(st.at(47, left) / 4096.0));
        EXPECT_EQ(draw.values[2].left, format_readout(raw.sum));
        EXPECT_EQ(draw.values[2].right, format_readout(sm.sum));
        EXPECT_EQ(draw.values[4].right, format_readout(std::sqrt(raw.variance)));
        EXPECT_EQ(draw.values[5].left, format_readout(st.at(8, left)));
    }

    // A slider beyond the visible window stops at its last sample.
    move_white_lines(wb, 0, static_cast<int>(n + 50));
    EXPECT_DOUBLE_EQ(wb.traces.overlay.rows[14].values.at(1), st.at(47, n - 1) / 4096.0);
}

}  // namespace
}  // namespace vekt::testing
