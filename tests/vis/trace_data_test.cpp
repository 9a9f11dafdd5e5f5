/*
 * Fills small channel stores by hand and checks what the trace code derives from them: table
 * defaults, auto scales, strips, horizontal lines, shares of marked events and range summaries. A
 * test sets the window in a TraceDataState, calls a recalc or transfer function and reads the
 * result back from that same state, so later calls in a test build on what earlier ones left
 * there. The table is initialised before the calls that scale by its rows. The last two fields of
 * a window are the white lines, given as offsets from its left edge and not as sample numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colours2d/colour_scheme.h"
#include "store/channel_store.h"
#include "vis/trace_data.h"

namespace vekt {
namespace {

// Channels a test does not fill are expected to read as 0, and target_events is set to n so that
// the store counts as holding n events, not only room for them.
ChannelStore make_store(std::int64_t n) {
    ChannelStore st;
    st.allocate(n);
    st.target_events = static_cast<std::int32_t>(n);
    return st;
}

// Row numbers depend on the number of user channels: 35 built-in rows come first, then the user
// rows, then 100 differential rows. With 2 user channels the user rows are 35 and 36, the
// differential rows 37 to 136, and row 137 is past the last one.
TEST(TraceTable, DefaultsNamesAndEnables) {
    TraceTable t;
    initialise_3d_2d_amp_offs_sliders(t, 2);
    EXPECT_EQ(t._3d_2d_amp_offs_sliders.size(), 10000u);
    EXPECT_EQ(t.which_3d_2d_graphs_controls_total, 37);
    EXPECT_FLOAT_EQ(t.at(0, tf_amplitude), 0.087f);
    EXPECT_FLOAT_EQ(t.at(0, tf_offset), 0.443f);
    EXPECT_FLOAT_EQ(t.at(3, tf_scale), 0.0001511f);
    EXPECT_FLOAT_EQ(t.at(9, tf_group3_ticks), 1.0f);  // roll: circular handling
    EXPECT_FLOAT_EQ(t.at(8, tf_group3_ticks), 0.0f);
    EXPECT_FLOAT_EQ(t.at(25, tf_smoothing), 2.0f);
    EXPECT_FLOAT_EQ(t.at(31, tf_offset), 0.1639f);
    EXPECT_FLOAT_EQ(t.at(19, tf_bars_shown), 0.0f);
    EXPECT_FLOAT_EQ(t.at(35, tf_window), 26.0f);  // user row
    EXPECT_FLOAT_EQ(t.at(36, tf_bars_shown), 2.0f);
    EXPECT_FLOAT_EQ(t.at(37, tf_amplitude), 1.0f);  // first differential row
    EXPECT_FLOAT_EQ(t.at(37, tf_scale), 0.1f);
    EXPECT_FLOAT_EQ(t.at(136, tf_window_max), 1000.0f);  // last differential row
    EXPECT_FLOAT_EQ(t.at(137, tf_window_max), 0.0f);

    t._3d_2d_channels_enabled.assign(600, 0);
    t._3d_2d_channels_enabled[36] = 1;  // a user channel keeps its flag
    // The flags of rows 35 and 36 differ before this call (0 and 1) and must still differ after
    // it, while flags of built-in rows that were 0 come out as 1.
    create_3d_2d_smoothing_channels(t, true, {"a", "b"}, {"Acc X"});
    EXPECT_EQ(t._3d_2d_smoothing_channels[22], "Power");
    EXPECT_EQ(t._3d_2d_smoothing_channels[21], "Acc vectorial sum");
    EXPECT_EQ(t._3d_2d_smoothing_channels[36], "User Ch b");
    EXPECT_EQ(t._3d_2d_smoothing_channels[37], "Diff Acc X");
    EXPECT_EQ(t._3d_2d_diffs_count, 1);
    for (int r : {0, 1, 2, 3, 4, 19, 34, 36, 37, 536}) EXPECT_EQ(t._3d_2d_channels_enabled[r], 1) << r;
    for (int r : {5, 18, 20, 33, 35}) EXPECT_EQ(t._3d_2d_channels_enabled[r], 0) << r;
}

// With 300 user channels the differential rows start at 335, so the last one is row 434. A table
// of fixed height would be read past its end there.
TEST(TraceTable, ManyUserChannelsGrowTheTable) {
    TraceTable t;
    initialise_3d_2d_amp_offs_sliders(t, 300);
    ASSERT_GE(t.rows(), 35 + 300 + 100);
    EXPECT_FLOAT_EQ(t.at(t.differential_row(99), tf_window_max), 1000.0f);
}

// A window of R - L + 1 samples is 4 wide, so sample i starts at -2 + 4 * (i - L) / (R - L + 1).
// The + 1 gives the last sample a width of its own and keeps a one-sample window from dividing by
// 0.
TEST(VisibleWindow, XMappingSpansMinus2To2) {
    EXPECT_DOUBLE_EQ(trace_x(10, 10, 10), -2.0);
    EXPECT_DOUBLE_EQ(trace_x(10, 10, 19), -2.0);
    EXPECT_DOUBLE_EQ(trace_x(20, 10, 19), 2.0);  // one past the window's end
    ChannelStore st = make_store(100);
    TraceDataState s;
    ColourScheme2d scheme;
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {10, 500, 0, 0, 0};  // R beyond the split is limited
    recalc_3d_accel_trace(s, st, scheme);
    EXPECT_EQ(s.window.Right_extreme_value, 99);
    // The state holds the same mapping as a scale and an offset. For the window 10..99 the scale
    // is 4 / 90, and sample 55, 45 samples in, lands on x = 0.
    EXPECT_DOUBLE_EQ(10 * s.x_scale + s.x_offset, -2.0);
    EXPECT_DOUBLE_EQ(55 * s.x_scale + s.x_offset, trace_x(55, 10, 99));
}

// The flat half and the rising half of channel 6 let one store serve both cases: a window with a
// real span, and one in which no channel changes.
TEST(AutoScales, WindowSpanFlatWindowsAndFixedRows) {
    ChannelStore st = make_store(1000);
    for (int i = 0; i < 1000; ++i) {
        st.at(6, i) = i < 500 ? 2000 : 2000 + (i - 500) * 2;  // temperature: flat, then rising
        st.at(7, i) = 0;                                        // pressure flat at zero
        st.at(8, i) = -4096;                                    // analogue flat below zero
    }
    TraceDataState s;
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {600, 699, 650, 0, 0};
    recalc_auto_scales(s, st);
    // Temperature over 600..699: 2200..2398 / 100.
    EXPECT_FLOAT_EQ(s.table.at(2, tf_scale), static_cast<float>(1.0 / (198 / 100.0)));
    EXPECT_FLOAT_EQ(s.table.at(2, tf_baseline), 22.0f);
    s.window = {0, 499, 250, 0, 0};
    recalc_auto_scales(s, st);
    // Nothing varies in this window, so a plain 1 / (max - min) would be a division by 0, and an
    // infinite scale would spoil each point drawn with it.
    for (int row : {2, 3, 13, 28, 30, 31, 32}) {
        EXPECT_TRUE(std::isfinite(s.table.at(row, tf_scale))) << row;
        EXPECT_TRUE(std::isfinite(s.table.at(row, tf_baseline))) << row;
    }
    EXPECT_FLOAT_EQ(s.table.at(2, tf_scale), 1.0f / 2000.0f);  // flat: the raw maximum is the span
    EXPECT_FLOAT_EQ(s.table.at(3, tf_scale), 1.0f);            // flat at zero: span 1
    // The flat level here is negative. Its magnitude is the span, so the scale stays positive and
    // the trace is not turned upside down.
    EXPECT_FLOAT_EQ(s.table.at(13, tf_scale), 1.0f / 4096.0f);
    EXPECT_FLOAT_EQ(s.table.at(13, tf_baseline), -1.0f);
    EXPECT_FLOAT_EQ(s.table.at(1, tf_baseline), 1.0f);
    EXPECT_FLOAT_EQ(s.table.at(20, tf_scale), 1.0f);
}

// The window 25..74 holds 50 samples, each 0.08 wide. Sample 30 therefore starts at x = -1.6,
// which is where the run 20..29 has to end: a quad reaches to the start of the sample after its
// last one.
TEST(Strips, MarkedEventsGpsAndTurningPoints) {
    ChannelStore st = make_store(100);
    for (int i = 20; i < 30; ++i) st.at(87, i) = 2;
    for (int i = 50; i < 60; ++i) st.at(87, i) = 12;  // not a marked-event value: not drawn
    for (int i = 40; i < 70; ++i) st.at(18, i) = 2000;
    for (int i = 60; i < 70; ++i) st.at(82, i) = 1;
    TraceDataState s;
    ColourScheme2d scheme;
    create_2d_colourscheme_array(scheme);
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {25, 74, 50, 0, 0};
    std::vector<std::uint8_t> tp(100, 0);
    tp[25] = tp[30] = 1;
    // The two turning points are single samples, so a walk in steps wider than one sample could
    // pass over them.
    s.which_3d_2d_graphs_subsample_enabled = false;
    recalc_3d_accel_trace(s, st, scheme, {tp, {}});

    // Ten neighbouring samples of equal value make one quad, not ten, and the run of value 12 adds
    // none although it lies wholly inside the window.
    ASSERT_EQ(s.marked_events_strip.size(), 1u);
    const StripQuad& q = s.marked_events_strip[0];
    EXPECT_FLOAT_EQ(q.x0, -2.0f);  // clipped to L
    EXPECT_FLOAT_EQ(q.x1, static_cast<float>(trace_x(30, 25, 74)));
    EXPECT_FLOAT_EQ(q.top[1], 1.0f);  // value 2: green by default
    EXPECT_FLOAT_EQ(q.top[3], 0.6f);
    EXPECT_FLOAT_EQ(q.y_top, s._3d_marked_events_end1);

    // GPS: the no-fix stroke under the whole window, fix 40..59, fix with the red dot 60..69.
    ASSERT_EQ(s.gps_strip.size(), 3u);
    EXPECT_FLOAT_EQ(s.gps_strip[0].x0, -2.0f);
    EXPECT_FLOAT_EQ(s.gps_strip[0].x1, 2.0f);
    EXPECT_FLOAT_EQ(s.gps_strip[0].y_top, 0.1f);
    EXPECT_FLOAT_EQ(s.gps_strip[0].top[0], 75 / 255.0f);  // role 31 "GPS no-fix": red 75
    EXPECT_FLOAT_EQ(s.gps_strip[1].y_top, 1.0f);
    EXPECT_FLOAT_EQ(s.gps_strip[1].top[0], 75 / 500.0f);  // role 32 red / 500
    EXPECT_FLOAT_EQ(s.gps_strip[1].bottom[0], 0.0f);
    EXPECT_FLOAT_EQ(s.gps_strip[2].y_top, 1.1f);
    EXPECT_FLOAT_EQ(s.gps_strip[2].bottom[0], 1.0f);  // role 33 "GPS Red dot"

    // Turning points five samples apart stay separate quads. The first is at L itself, which shows
    // that the left edge belongs to the window.
    ASSERT_EQ(s.turning_points_strip.size(), 2u);
    EXPECT_FLOAT_EQ(s.turning_points_strip[0].x0, -2.0f);

    // Edited marks show after invalidation.
    st.at(87, 70) = 1;
    // Sample 70 is in the window and away from the run 25..29, so it has to appear as a second
    // quad. The transfer alone rebuilds the strip; no full recalc is needed after an edit.
    invalidate_marked_event_runs(s);
    _3d_2d_marked_events_graph_data_transfer(s, st);
    EXPECT_EQ(s.marked_events_strip.size(), 2u);
}

// At 800 pixels this window has 250 samples to a pixel. Drawn one by one, the marks would need
// about 66,667 quads and the fixes 8,000, far more than the view can show.
TEST(Strips, WideWindowsJoinBandsToAboutOnePerPixelColumn) {
    ChannelStore st = make_store(200000);
    for (int i = 0; i < 200000; ++i) {
        st.at(87, i) = i % 3 == 0 ? 1 : 0;      // a mark every third sample
        st.at(18, i) = i % 25 == 0 ? 2000 : 0;  // a fix every 25th
    }
    TraceDataState s;
    // The scheme is left without its colours, since only the number of quads is checked here.
    ColourScheme2d scheme;
    s.opengl_3d_width_val = 800;
    s.window = {0, 199999, 0, 0, 0};
    _3d_2d_marked_events_graph_data_transfer(s, st);
    _3d_2d_gps_graph_data_transfer(s, st, scheme);
    EXPECT_LE(s.marked_events_strip.size(), 800u);
    // One more than the pixel columns: the no-fix stroke under the whole window is a quad of its
    // own.
    EXPECT_LE(s.gps_strip.size(), 801u);
    // Zoomed in, every mark shows on its own.
    s.window = {0, 299, 0, 0, 0};
    _3d_2d_marked_events_graph_data_transfer(s, st);
    // Samples 0, 3, ... 297 are marked, which makes 100 runs. With 300 samples on 800 pixels each
    // has more than a pixel, so joining them would hide real gaps.
    EXPECT_EQ(s.marked_events_strip.size(), 100u);
}

TEST(Strips, TurningPointStepFollowsTheViewWidth) {
    TraceDataState s;
    s.opengl_3d_width_val = 100;
    s.window = {0, 8000, 0, 0, 0};
    std::vector<std::uint8_t> tp(8001, 1);
    _3d_2d_detected_turning_points_graph_data_transfer(s, tp);
    EXPECT_EQ(s.turning_points_step, 31);  // 8000 / 88.9 = 90, limited to 31
    s.window = {0, 500, 0, 0, 0};
    _3d_2d_detected_turning_points_graph_data_transfer(s, tp);
    // The quotient is cut, not rounded: 500 / 88.9 = 5.6 gives 5.
    EXPECT_EQ(s.turning_points_step, 5);
    s.window = {7, 7, 7, 0, 0};  // one sample
    // The window spans 0 here, and so would a step taken straight from the quotient. A loop
    // advancing by 0 would never end, yet the single sample must still give its quad.
    _3d_2d_detected_turning_points_graph_data_transfer(s, tp);
    EXPECT_EQ(s.turning_points_strip.size(), 1u);
}

// Acceleration x of a sine with a mean of `mean` g between the white lines.
ChannelStore sine_store(double mean) {
    // The sine has an amplitude of 1 g at 4096 counts per g and a period of 2 * pi / 0.05 = 125.7
    // samples.
    ChannelStore st = make_store(2000);
    for (int i = 0; i < 2000; ++i) st.at(0, i) = static_cast<std::int32_t>(std::lround((mean + std::sin(i * 0.05)) * 4096));
    return st;
}

// Over whole periods the sine cancels out, so the areas above and below a line are equal just when
// the line is at the mean. Lines that cut a period short would move the balance away from 0.3.
TEST(HorizontalLines, ManualAreasAndAutoBalance) {
    ChannelStore st = sine_store(0.3);
    TraceDataState s;
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {0, 1999, 1000, 0, 1884};  // 15 periods of the sine
    auto& c = s.horiz.horiz_white_line_controls;
    c.line1_on = 1;
    // A level in g is drawn at level * amp + zero. With the defaults 0.087 and 0.443, zero is
    // -0.171, and the level 0.3 is drawn at about -0.145.
    const double amp = s.table.at(0, tf_amplitude), zero = s.table.at(0, tf_offset) * 3 - 1.5;
    // A manual line at data level 0.3 is balanced.
    s.horiz.horiz_white_line1_f = static_cast<float>(0.3 * amp + zero);
    generate_horiz_line_acc_fill(s, st, 1);
    EXPECT_EQ(c.line1_balanced, 1);
    // The areas carry their sign, the one below being negative, so balance means that the two
    // nearly cancel, not that they are equal.
    EXPECT_GT(c.line1_area_above, 0.0f);
    EXPECT_LT(c.line1_area_below, 0.0f);
    // Auto finds the same level from anywhere.
    s.horiz.horiz_white_line1_f = 1.0f;
    // The search starts far off the data: a height of 1.0 is a level of about 13.5 g, while the
    // samples stay within -0.7 .. 1.3 g.
    c.line1_auto = 1;
    generate_horiz_line_acc_fill(s, st, 1);
    EXPECT_EQ(c.line1_balanced, 1);
    EXPECT_NEAR((s.horiz.horiz_white_line1_f - zero) / amp, 0.3, 0.02);
    // Fill covers the samples between the lines; crossings of line 1 are marked.
    EXPECT_EQ(s.horiz.graph_data_d_horiz_line_fill.values.size(), 1885u * 4);
    // The sine passes its mean twice in a period, 30 times over the 15 periods, but about 15 flags
    // are expected: one a period. The margin of one allows for a crossing at either white line.
    int crossings = 0;
    for (auto f : s.horiz.graph_data_d_horiz_line_crossover_bool) crossings += f;
    EXPECT_GE(crossings, 14);
    EXPECT_LE(crossings, 16);
}

// With all samples on one level there is no pair of areas to weigh against each other, so the
// search has to give up. It must report no balance and leave a finite height, since the line is
// still drawn.
TEST(HorizontalLines, FlatStretchStopsAtOnceUnbalanced) {
    ChannelStore st = make_store(100);
    TraceDataState s;
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {0, 99, 50, 10, 90};
    auto& c = s.horiz.horiz_white_line_controls;
    c.line1_on = 1;
    c.line1_auto = 1;
    generate_horiz_line_acc_fill(s, st, 1);
    EXPECT_EQ(c.line1_balanced, 0);
    EXPECT_TRUE(std::isfinite(s.horiz.horiz_white_line1_f));
}

TEST(HorizontalLines, MarkCrossingsAboveSevenWrites9) {
    ChannelStore st = sine_store(0.0);
    TraceDataState s;
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {0, 1999, 1000, 0, 999};
    // The preset values make leftovers visible: after the call, none of 1 to 6 or 8 may remain
    // between the white lines.
    for (int i = 0; i < 2000; ++i) st.at(87, i) = i % 10;  // every value 0..9
    auto& c = s.horiz.horiz_white_line_controls;
    c.line1_on = 1;
    c.mark_crossings = 1;
    s.horiz.horiz_white_line1_f = static_cast<float>(s.table.at(0, tf_offset) * 3 - 1.5);  // level 0
    generate_horiz_line_acc_fill(s, st, 12);  // held to 7
    for (int i = 0; i <= 999; ++i) {
        const bool crossing = s.horiz.graph_data_d_horiz_line_crossover_bool[static_cast<std::size_t>(i)] != 0;
        const int v = st.at(87, i);
        if (crossing)
            EXPECT_EQ(v, 9) << i;
        else
            EXPECT_TRUE(v == 0 || v == 7 || v == 9) << i << " " << v;
    }
    // This sample is inside the window but past the second white line at 999, so it keeps its
    // preset 1005 % 10 = 5.
    EXPECT_EQ(st.at(87, 1005), 5);  // outside the white lines: untouched
    // The same call that writes the marks also refreshes their strip, as no transfer function is
    // called here.
    EXPECT_FALSE(s.marked_events_strip.empty());
}

// The window is half open, 10..29 for the arguments 10 and 30. The pie fields cover that window
// and the piet fields the whole split; the integer shares are in ten-thousandths, so 15 of 20
// gives 7500.
TEST(MarkedEventShares, WindowSplitAndWholeFileWithTheSplitStart) {
    ChannelStore st = make_store(100);
    for (int i = 0; i < 100; ++i) st.at(87, i) = i < 25 ? 3 : 0;
    MarkedEventShares m;
    // The split starts at whole-file sample 950 of 1000: only 50 samples fit.
    create_marked_events_new_vis(m, st, 10, 30, 950, 1000);
    EXPECT_EQ(m.pie[3], 15);  // samples 10..24 of 10..29
    EXPECT_EQ(m.pie[0], 5);
    EXPECT_DOUBLE_EQ(m.pie_f[3], 15.0 / 20.0);
    EXPECT_EQ(m.pie_i[3], 7500);
    EXPECT_EQ(m.piet[3], 25);
    EXPECT_EQ(m.piet_i[3], 2500);
    ASSERT_EQ(m.marked_events_global.size(), 1000u);
    // Split sample k goes to whole-file sample 950 + k. The marks 0..24 land on 950..974, and
    // samples from 50 on would fall past the end of the file.
    EXPECT_EQ(m.marked_events_global[950], 3);
    EXPECT_EQ(m.marked_events_global[974], 3);
    EXPECT_EQ(m.marked_events_global[975], 0);
    EXPECT_EQ(m.marked_events_global[949], 0);
    EXPECT_FALSE(m.first_run);
    update_full_data_marked_events_pie(m, st, 950, 1000);
    EXPECT_EQ(m.piet_ad[3], 25);
    // The divisor is now the whole file: 25 of 1000 is 250 ten-thousandths, against 2500 within
    // the split.
    EXPECT_EQ(m.piet_i_ad[3], 250);
    EXPECT_TRUE(m.pie_full_data_processed);
    // A one-sample window divides by 1.
    create_marked_events_new_vis(m, st, 5, 5, 0, 1000);
    // The half-open range 5..5 holds no sample, so the counts are 0 and only the divisor has to be
    // protected.
    EXPECT_EQ(m.pie[3], 0);
    EXPECT_DOUBLE_EQ(m.pie_f[3], 0.0);
    // The marks cleared (the channel all zero again): every sample counts as value 0, and the
    // whole-file copy of the split's part is cleared with them.
    for (int i = 0; i < 100; ++i) st.at(87, i) = 0;
    // The same object is used again, so the counts must start from 0 each time; added to the old
    // ones, pie[0] would be 25.
    create_marked_events_new_vis(m, st, 10, 30, 950, 1000);
    EXPECT_EQ(m.pie[0], 20);
    EXPECT_EQ(m.pie[3], 0);
    EXPECT_EQ(m.piet[0], 100);
    EXPECT_EQ(m.piet_i[0], 10000);
    EXPECT_EQ(m.marked_events_global[950], 0);
    EXPECT_EQ(m.marked_events_global[974], 0);
    // A split start beyond the file copies nothing.
    MarkedEventShares far;
    copy_split_marks_to_global(far, st, 5000, 1000);
    EXPECT_TRUE(far.marked_events_global.empty());
}

// The length 5000 is 19 * 256 + 136, and several ranges start or end next to a multiple of 256.
// This exercises whole blocks, the samples read singly at either end, and the shorter tail.
TEST(SeriesSummaryRange, MatchesAScanForManyRanges) {
    std::vector<double> v(5000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(static_cast<double>(i) * 0.37) * 100 + static_cast<double>(i % 7);
    auto value = [&](std::int64_t i) { return v[static_cast<std::size_t>(i)]; };
    SeriesSummary s;
    s.build(5000, value);
    for (auto [a, b] : {std::pair<std::int64_t, std::int64_t>{0, 4999}, {255, 256}, {256, 511}, {100, 4000},
                        {4999, 0}, {1234, 1234}, {-5, 9000}}) {
        RangeStats r = s.range(a, b, value);
        // The ends may come in either order and may lie outside the series: -5..9000 is read as
        // 0..4999.
        const std::int64_t lo = std::clamp<std::int64_t>(std::min(a, b), 0, 4999);
        const std::int64_t hi = std::clamp<std::int64_t>(std::max(a, b), 0, 4999);
        double mn = 1e300, mx = -1e300, sum = 0;
        for (std::int64_t i = lo; i <= hi; ++i) {
            mn = std::min(mn, v[static_cast<std::size_t>(i)]);
            mx = std::max(mx, v[static_cast<std::size_t>(i)]);
            sum += v[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(r.min, mn);
        EXPECT_EQ(r.max, mx);
        // The summary may add the same doubles in another order than the scan, which can change
        // the last digits. A minimum or maximum does not depend on order.
        EXPECT_NEAR(r.sum, sum, 1e-6);
        EXPECT_EQ(r.count, hi - lo + 1);
    }
}

// A channel of integers summarised from its samples gives, over any range, exactly what the same
// series read as doubles through a value function gives: the extremes of the type, the last
// partial block, and a channel that holds nothing (summarised as zeros).
TEST(SeriesSummaryRange, IntegersSummarisedFromTheirSamplesMatchTheValueFunction) {
    std::vector<std::int32_t> v(5000);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::int32_t>(std::lround(std::sin(static_cast<double>(i) * 0.37) * 2.0e9));
    v[300] = std::numeric_limits<std::int32_t>::max();
    v[301] = std::numeric_limits<std::int32_t>::min();
    // These 256 samples add up to 549,755,813,632, which no 32-bit sum could hold.
    for (std::size_t i = 512; i < 768; ++i) v[i] = std::numeric_limits<std::int32_t>::max();
    const std::vector<std::int32_t> zeros(5000, 0);
    const std::vector<std::int32_t>* const both[] = {&v, &zeros};
    for (const std::vector<std::int32_t>* series : both) {
        auto value = [series](std::int64_t i) { return static_cast<double>((*series)[static_cast<std::size_t>(i)]); };
        SeriesSummary by_value, by_samples;
        by_value.build(5000, value);
        // A null pointer stands for the channel that holds nothing, and must give the same answers
        // as 5000 real zeros.
        by_samples.build(5000, series == &zeros ? nullptr : series->data());
        EXPECT_TRUE(by_samples.current(5000, value));
        for (auto [a, b] : {std::pair<std::int64_t, std::int64_t>{0, 4999}, {255, 256}, {256, 511}, {512, 767},
                            {100, 4000}, {4900, 4999}, {1234, 1234}}) {
            const RangeStats x = by_value.range(a, b, value), y = by_samples.range(a, b, value);
            EXPECT_EQ(y.min, x.min) << a << ".." << b;
            EXPECT_EQ(y.max, x.max) << a << ".." << b;
            // Exact equality is fair here: the sums are whole numbers below about 1.1e13, and a
            // double holds whole numbers exactly up to 2^53.
            EXPECT_EQ(y.sum, x.sum) << a << ".." << b;
            EXPECT_EQ(y.count, x.count);
        }
    }
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

// The first reads fill the kept summaries and runs, then the samples are overwritten in place. The
// length is unchanged, so a check on length alone would hand back the old maximum 4999 instead of
// 0.
TEST(StaleData, ANewSplitOfTheSameLengthIsNotReadFromOldSummariesOrRuns) {
    ChannelStore st = make_store(5000);
    for (int i = 0; i < 5000; ++i) st.at(111, i) = i;
    TraceDataState s;
    EXPECT_EQ(channel_range(s, st, 111, 0, 4999).max, 4999.0);
    _3d_2d_marked_events_graph_data_transfer(s, st);
    EXPECT_TRUE(s.marked_events_strip.empty());
    // The next split, same length, different data, nobody called invalidate_trace_data.
    for (int i = 0; i < 5000; ++i) {
        st.at(111, i) = -i;
        st.at(87, i) = 1;
    }
    EXPECT_EQ(channel_range(s, st, 111, 0, 4999).max, 0.0);
    EXPECT_EQ(channel_range(s, st, 111, 0, 4999).min, -4999.0);
    s.window = {0, 4999, 0, 0, 0};
    _3d_2d_marked_events_graph_data_transfer(s, st);
    // With every sample marked 1 the whole split is one run. The earlier, empty list of runs would
    // give no quad.
    EXPECT_EQ(s.marked_events_strip.size(), 1u);
}

}  // namespace
}  // namespace vekt
