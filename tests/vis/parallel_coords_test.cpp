// Parallel coordinates on plain values: limits, line placement and colours, histograms, the
// thinning of long ranges, a constant channel's axis, the marked-event filter and the brushes,
// each against values worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vis/parallel_coords.h"

namespace vekt {
namespace {

// Axis a of sample i: a table for short cases.
ParallelCoordsInput input_of(const std::vector<std::vector<double>>& rows, std::vector<std::int32_t>* marks = nullptr) {
    ParallelCoordsInput in;
    in.axes = static_cast<int>(rows.front().size());
    in.value = [rows](int a, std::int64_t i) { return rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)]; };
    in.event_start = 0;
    in.event_end = static_cast<std::int64_t>(rows.size());
    if (marks != nullptr) in.marks = *marks;
    return in;
}

TEST(ParallelCoords, LinesLimitsColoursAndHistogramsOfAShortRange) {
    // Three axes; the fifth sample is the range's end and is not drawn.
    const std::vector<std::vector<double>> rows = {{0, 10, -4}, {2, 30, 0}, {4, 20, 4}, {1, 10, 2}, {100, 100, 100}};
    ParallelCoordsInput in = input_of(rows);
    in.event_end = 4;
    in.opacity = 0.2f;
    const std::vector<PcoordsBrush> open(3);
    const ParallelCoords pc = create_parallel_coords(in, open);
    ASSERT_EQ(pc.axes, 3);
    EXPECT_EQ(pc.axis_min, (std::vector<double>{0, 10, -4}));
    EXPECT_EQ(pc.axis_max, (std::vector<double>{4, 30, 4}));
    ASSERT_EQ(pc.line_samples, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(pc.mode, 16);  // 4 lines of 2 segments, 2 vertices each
    ASSERT_EQ(pc.vertices.size(), 16u * 3);
    // Line 1 (sample 1): axes at x = -1, 0, 1 (three axes: x from -3 / 2 = -1).
    const float* v = &pc.vertices[4 * 3];  // the line's first vertex
    const double t[3] = {2.0 / 4, 20.0 / 20, 4.0 / 8};
    EXPECT_FLOAT_EQ(v[0], -1);
    EXPECT_FLOAT_EQ(v[1], static_cast<float>((t[0] - 0.5) * 2));
    EXPECT_FLOAT_EQ(v[3], 0);
    EXPECT_FLOAT_EQ(v[4], static_cast<float>((t[1] - 0.5) * 2));
    EXPECT_FLOAT_EQ(v[6], 0);  // the second segment starts on the middle axis
    EXPECT_FLOAT_EQ(v[9], 1);
    // With the brushes open every line is highlighted: red (y + 1) / 4 + 1 / 2, raised to 0.5.
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    const float* c = &pc.colours[4 * 4 + 4];  // the line's second vertex (middle axis, y = 1)
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 0.2f);
    // Histograms: bin trunc(t x 99) per axis.
    for (std::size_t k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a) {
            const double tt = (rows[k][static_cast<std::size_t>(a)] - pc.axis_min[static_cast<std::size_t>(a)]) /
                              (pc.axis_max[static_cast<std::size_t>(a)] - pc.axis_min[static_cast<std::size_t>(a)]);
            EXPECT_GE(pc.hist[static_cast<std::size_t>(a) * 100 + static_cast<std::size_t>(tt * 99)], 1) << k << " " << a;
        }
    EXPECT_EQ(pc.hist[1 * 100 + 0], 2);  // axis 1 at its minimum twice
    EXPECT_EQ(pc.hist_peak[1], 2);
}

TEST(ParallelCoords, AConstantAxisDrawsNoSegmentToItsRightAndNoHistogram) {
    const std::vector<std::vector<double>> rows = {{1, 5, 3}, {2, 5, 1}, {3, 5, 2}};
    const std::vector<PcoordsBrush> open(3);
    const ParallelCoords pc = create_parallel_coords(input_of(rows), open);
    EXPECT_EQ(pc.mode, 6);  // one segment per line: axis 0 to 1; none from the constant axis 1
    for (std::int32_t a : pc.segment_axis) EXPECT_EQ(a, 0);
    for (float y : pc.vertices) EXPECT_TRUE(std::isfinite(y));
    for (int b = 0; b < 100; ++b) EXPECT_EQ(pc.hist[100 + static_cast<std::size_t>(b)], 0);
    EXPECT_FLOAT_EQ(pc.vertices[4], 0.0f) << "the constant axis stands in the middle";
}

TEST(ParallelCoords, LongRangesAreThinnedUnlessAllDataIsAsked) {
    ParallelCoordsInput in;
    in.axes = 2;
    in.value = [](int a, std::int64_t i) { return static_cast<double>(a == 0 ? i : -i); };
    in.event_end = 25000;
    const std::vector<PcoordsBrush> open(2);
    const ParallelCoords thin = create_parallel_coords(in, open);
    EXPECT_EQ(thin.step, 2);
    EXPECT_EQ(thin.line_samples.size(), 12500u);
    EXPECT_EQ(thin.line_samples.back(), 24998);
    in.all_data = true;
    EXPECT_EQ(create_parallel_coords(in, open).line_samples.size(), 25000u);
    in.event_end = 10000;
    in.all_data = false;
    EXPECT_EQ(create_parallel_coords(in, open).step, 1);
}

TEST(ParallelCoords, TheMarkedEventFilterKeepsItsSamplesOrDrawsNothing) {
    const std::vector<std::vector<double>> rows = {{9, 9}, {1, 2}, {5, 5}, {3, 8}};
    std::vector<std::int32_t> marks = {0, 2, 0, 2};
    ParallelCoordsInput in = input_of(rows, &marks);
    in.filter_by_marked_events = true;
    in.marked_event_filter = 2;
    const std::vector<PcoordsBrush> open(2);
    const ParallelCoords pc = create_parallel_coords(in, open);
    EXPECT_EQ(pc.line_samples, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(pc.axis_min, (std::vector<double>{1, 2}));
    EXPECT_EQ(pc.axis_max, (std::vector<double>{3, 8}));
    in.marked_event_filter = 7;
    const ParallelCoords none = create_parallel_coords(in, open);
    EXPECT_EQ(none.mode, 0);
    EXPECT_TRUE(none.line_samples.empty());
}

TEST(ParallelCoords, BrushesHighlightTheLinesInsideAllOfThemAndCountThem) {
    // Axis 0 runs 0 .. 10 over the samples, axis 1 the other way.
    ParallelCoordsInput in;
    in.axes = 2;
    in.value = [](int a, std::int64_t i) { return static_cast<double>(a == 0 ? i : 10 - i); };
    in.event_end = 11;
    in.opacity = 0.4f;
    // Axis 0 kept to its lower half (normalised -1 .. 0, samples 0 .. 5), axis 1 to 0.2 .. 1
    // (10 - i at or above 6: samples 0 .. 4).
    std::vector<PcoordsBrush> brushes = {{0.0f, -1.0f}, {1.0f, 0.2f}};
    ParallelCoords pc = create_parallel_coords(in, brushes);
    for (std::int64_t i = 0; i <= 10; ++i) {
        const bool want = i <= 4;
        EXPECT_EQ(pc.highlighted[static_cast<std::size_t>(i)], want ? 1 : 0) << i;
        EXPECT_EQ(pcoords_passes(pc, in, brushes, i), want) << i;
        const float* c = &pc.colours[static_cast<std::size_t>(i) * 2 * 4];
        const float* p = &pc.vertices[static_cast<std::size_t>(i) * 2 * 3];
        EXPECT_FLOAT_EQ(c[3], want ? 0.4f : 0.2f) << i;
        EXPECT_FLOAT_EQ(p[2], want ? 0.5f : 0.0f) << i;
    }
    // The brushed histogram: the 5 highlighted lines on both axes, bin trunc((y + 1) / 2 x 99).
    int total0 = 0, total1 = 0;
    for (int b = 0; b < 100; ++b) {
        total0 += pc.hist_b[static_cast<std::size_t>(b)];
        total1 += pc.hist_b[100 + static_cast<std::size_t>(b)];
    }
    EXPECT_EQ(total0, 5);
    EXPECT_EQ(total1, 5);
    EXPECT_EQ(pc.hist_b[0], 1);         // sample 0 at the bottom of axis 0
    EXPECT_EQ(pc.hist_b[100 + 99], 1);  // and at the top of axis 1

    // Brushes back to the full range select every line.
    brushes = {PcoordsBrush{}, PcoordsBrush{}};
    parallel_coordinates_intensity_adjust(pc, brushes);
    for (std::uint8_t h : pc.highlighted) EXPECT_EQ(h, 1);
}

// Constant axes between brushed ones: they neither divide by their zero width nor fail any
// sample (a brush on one is passed over), and the lines that skip their segment still colour
// their own segments by their own brushing.
TEST(ParallelCoords, ConstantAxesLeaveTheBrushesOfTheOthersWorking) {
    const std::vector<double> t = {4, 1, 5, 0, 2, 3};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 6; ++i) rows.push_back({static_cast<double>(i), 7, t[static_cast<std::size_t>(i)], 2});
    const ParallelCoordsInput in = input_of(rows);
    // Axis 0 (0 .. 5) kept at or above -0.3, axis 2 (0 .. 5) at or below 0.3; the constant axis 1
    // brushed to a band its lines never reach.
    const std::vector<PcoordsBrush> brushes = {{1.0f, -0.3f}, {-0.9f, -1.0f}, {0.3f, -1.0f}, {}};
    const ParallelCoords pc = create_parallel_coords(in, brushes);
    ASSERT_EQ(pc.segment_axis.size(), 12u);  // per line: axis 0 to 1 and axis 2 to 3
    for (std::size_t k = 0; k < 6; ++k) {
        const double y0 = static_cast<double>(k) / 5 * 2 - 1, y2 = t[k] / 5 * 2 - 1;
        const bool want = y0 >= -0.3 && y2 <= 0.3;
        EXPECT_EQ(pc.highlighted[k], want ? 1 : 0) << k;
        EXPECT_EQ(pcoords_passes(pc, in, brushes, static_cast<std::int64_t>(k)), want) << k;
        ASSERT_EQ(pc.line_first[k + 1] - pc.line_first[k], 2) << k;
        for (std::int64_t s = pc.line_first[k]; s < pc.line_first[k + 1]; ++s)
            for (std::size_t e = 0; e < 2; ++e) {
                const float z = pc.vertices[(2 * static_cast<std::size_t>(s) + e) * 3 + 2];
                EXPECT_TRUE(std::isfinite(pc.vertices[(2 * static_cast<std::size_t>(s) + e) * 3 + 1])) << k;
                EXPECT_FLOAT_EQ(z, want ? 0.5f : 0.0f) << "line " << k << " segment " << s;
            }
    }
    EXPECT_EQ(std::count(pc.highlighted.begin(), pc.highlighted.end(), 1), 3);
}

// The brushes own only the marks they wrote: a sample they leave gets its own mark back, a mark
// changed by someone else meanwhile stays, and samples outside the range are never touched.
TEST(ParallelCoords, BrushedMarksGiveTheSamplesTheyLeaveTheirOwnMarksBack) {
    std::vector<std::int32_t> marks = {5, 0, 7, 0, 3, 9};
    PcoordsMarks m;
    std::vector<bool> pass = {true, true, true, true, true, true};
    const auto passes = [&pass](std::int64_t i) { return static_cast<bool>(pass[static_cast<std::size_t>(i)]); };
    EXPECT_TRUE(pcoords_write_marks(marks, m, 1, 5, passes, 1));
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 1, 1, 1, 1, 9}));
    pass = {true, false, true, false, false, true};
    pcoords_write_marks(marks, m, 1, 5, passes, 1);
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 0, 1, 0, 3, 9}));
    // A new value over the same brush; then sample 2 is set by hand and the brush leaves it.
    pcoords_write_marks(marks, m, 1, 5, passes, 4);
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 0, 4, 0, 3, 9}));
    marks[2] = 8;
    pass = {false, false, false, false, false, false};
    EXPECT_FALSE(pcoords_write_marks(marks, m, 1, 5, passes, 4));
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 0, 8, 0, 3, 9}));
    // Written over the hand-set mark and left again: the hand-set mark comes back.
    pass = {true, true, true, true, true, true};
    pcoords_write_marks(marks, m, 2, 3, passes, 4);
    pass[2] = false;
    pcoords_write_marks(marks, m, 2, 3, passes, 4);
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 0, 8, 0, 3, 9}));

    // Proposals: the filter's event only, within the range, 0 elsewhere.
    pass = {true, true, true, false, true, true};
    pcoords_propose_marks(std::vector<std::int32_t>{1, 1, 2, 1, 1, 1}, m, 1, 5, passes, 1, 6);
    EXPECT_EQ(m.parallel_coordinates_temp_marked_events, (std::vector<std::int32_t>{0, 6, 0, 0, 6, 0}));
}

}  // namespace
}  // namespace vekt
