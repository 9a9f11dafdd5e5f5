// Brushing parallel coordinates (kind 16) the user's way: the example recording loaded, the slot
// made with the selector ring, its option cells pressed at their pixels, brushes dragged along an
// axis with the mouse; the lines highlighted and the marked events written or proposed checked
// against the brushes' range rule computed here from the channels the axes show (acceleration X,
// Y, Z, magnetometer X less its offset, normalised X, magnetometer Y less its offset, each / 4096).
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/view_hand.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

class PcoordsBrush : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    int v = -1;
    std::vector<double> lo, hi;  // each axis's extremes over the range
    std::vector<std::int32_t> marks_at_start;

    void SetUp() override {
        marks_at_start.assign(wb.store.channel_span(87).begin(), wb.store.channel_span(87).end());
        v = win.make_engaged(VisKind::ParallelCoordinates);
        ASSERT_EQ(slot().kind, VisKind::ParallelCoordinates);
        ASSERT_LT(slot().event_start + 100, slot().event_end);
    }
    const Visualisation& slot() const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const ParallelCoords& pc() const { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords.pc; }

    // The value axis a shows at sample i, and its extremes over the samples drawn (the marked
    // event `only` alone when it is not negative).
    double value(int a, std::int64_t i) const {
        static const int channels[6] = {0, 1, 2, 3, 73, 4};
        const double magx = std::stod(win.wb.controls.text("geomag_offset_x_tb"));
        const double magy = std::stod(win.wb.controls.text("geomag_offset_y_tb"));
        const double offsets[6] = {0, 0, 0, magx, 0, magy};
        return (wb.store.at(channels[a], i) - offsets[a]) / 4096.0;
    }
    void extremes(int only = -1) {
        lo.assign(6, 0);
        hi.assign(6, 0);
        bool first = true;
        for (std::int64_t i = slot().event_start; i < slot().event_end; ++i) {
            if (only >= 0 && wb.store.at(87, i) != only) continue;
            for (int a = 0; a < 6; ++a) {
                const double x = value(a, i);
                lo[a] = first ? x : std::min(lo[a], x);
                hi[a] = first ? x : std::max(hi[a], x);
            }
            first = false;
        }
    }
    // Where along axis a (-1 .. 1) sample i stands.
    double along(int a, std::int64_t i) const { return (value(a, i) - lo[a]) / (hi[a] - lo[a]) * 2 - 1; }

    // The pixel of axis a of the six at height y (-1 .. 1) in the slot.
    QPoint axis_pixel(int a, double y) const {
        const Visualisation& z = slot();
        const double x = (a - 3 + 0.5) * 2.0 / 6.0;
        return pixel_of(z.desk_x + z.size * x, z.desk_y + z.size * y, W, H);
    }
    // Height in the slot (-1 .. 1) of pixel row py, as the view maps the pointer.
    double height_of(int py) const {
        const double sy = -(static_cast<double>(py - H / 2) / H) * 3.0;
        return (sy - slot().desk_y) / slot().size;
    }
    // A left drag along axis a from height y0 to y1; returns the brush the pixels make (upper, lower).
    std::pair<double, double> drag(int a, double y0, double y1) {
        const QPoint p0 = axis_pixel(a, y0), p1 = axis_pixel(a, y1);
        move(view, p0);
        press(view, p0, Qt::LeftButton);
        move(view, QPoint(p0.x(), (p0.y() + p1.y()) / 2), Qt::LeftButton);
        move(view, p1, Qt::LeftButton);
        release(view, p1, Qt::LeftButton);
        const double h0 = std::clamp(height_of(p0.y()), -1.0, 1.0), h1 = std::clamp(height_of(p1.y()), -1.0, 1.0);
        return {std::max(h0, h1), std::min(h0, h1)};
    }
    // Samples within 1e-5 of a brush edge are left out of exact comparisons (single precision).
    static bool near_edge(double y, std::pair<double, double> b) {
        return std::abs(y - b.first) < 1e-5 || std::abs(y - b.second) < 1e-5;
    }
};

// A drag along axis 1 sets its brush; the lines highlighted are exactly those whose sample lies
// within it; "mark events" writes the brushed value into the marked events of the range, a
// narrower brush gives the samples it leaves their own marks back, and nothing outside the range
// changes; the reset cell opens the brushes again.
TEST_F(PcoordsBrush, ADragOnAnAxisBrushesItAndTheBrushedSamplesBecomeMarkedEvents) {
    extremes();
    const Visualisation& z = slot();
    const auto b = drag(1, 0.6, -0.1);
    EXPECT_NEAR(z.pcoords_axis_values[2], b.first, 1e-6);
    EXPECT_NEAR(z.pcoords_axis_values[3], b.second, 1e-6);
    EXPECT_FALSE(z.pcoords_drag_active);
    const ParallelCoords& p = pc();
    std::int64_t highlighted = 0;
    for (std::size_t k = 0; k < p.line_samples.size(); ++k) {
        const double y = along(1, p.line_samples[k]);
        if (near_edge(y, b)) continue;
        const bool in = y <= b.first && y >= b.second;
        ASSERT_EQ(p.highlighted[k] != 0, in) << "line " << k;
        highlighted += in;
    }
    EXPECT_GT(highlighted, 0);
    EXPECT_LT(highlighted, static_cast<std::int64_t>(p.line_samples.size()));

    // Mark events: the brushed samples of the range take value 2 (the wheel steps the value).
    click_at(view, menu_cell(0, 4, W, H));
    ASSERT_TRUE(z.pcoords_mark_events);
    wheel(view, menu_cell(0, 4, W, H), true);
    ASSERT_EQ(z.pcoords_mark_event_value, 2);
    const auto b2 = drag(1, 0.3, -0.5);
    const auto T = wb.store.target_events;
    std::int64_t marked = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        const std::int32_t m = wb.store.at(87, i);
        if (i < z.event_start || i >= z.event_end) {
            ASSERT_EQ(m, marks_at_start[static_cast<std::size_t>(i)]) << "outside the range, sample " << i;
            continue;
        }
        const double y = along(1, i);
        if (near_edge(y, b2)) continue;
        const bool in = y <= b2.first && y >= b2.second;
        ASSERT_EQ(m, in ? 2 : marks_at_start[static_cast<std::size_t>(i)]) << "sample " << i;
        marked += in;
    }
    EXPECT_GT(marked, 0);

    // The reset cell opens every brush: the whole range is marked, every line highlighted.
    click_at(view, menu_cell(0, 1, W, H));
    EXPECT_EQ(z.pcoords_axis_values[2], 1.f);
    EXPECT_EQ(z.pcoords_axis_values[3], -1.f);
    for (std::int64_t i = z.event_start; i < z.event_end; ++i) ASSERT_EQ(wb.store.at(87, i), 2) << i;
    EXPECT_TRUE(std::all_of(pc().highlighted.begin(), pc().highlighted.end(), [](auto h) { return h != 0; }));
}

// The filter by marked events draws the samples of one event only and proposes a value for the
// brushed ones (the traces' temporary marks); pressing the cell again writes the proposals into
// the marked events. The histogram and all-data cells switch, the channel-count row takes an axis
// away.
TEST_F(PcoordsBrush, TheFilterProposesTheBrushedEventsAndKeepsThemWhenSwitchedOff) {
    const Visualisation& z = slot();
    // Every sample of the range becomes event 1 (mark events with the brushes open), then the
    // filter takes over.
    click_at(view, menu_cell(0, 4, W, H));
    ASSERT_TRUE(z.pcoords_mark_events);
    for (std::int64_t i = z.event_start; i < z.event_end; ++i) ASSERT_EQ(wb.store.at(87, i), 1) << i;
    click_at(view, menu_cell(0, 5, W, H));
    ASSERT_TRUE(z.pcoords_filter_by_mark_events);
    ASSERT_FALSE(z.pcoords_mark_events);
    wheel(view, menu_cell(0, 5, W, H), true, Qt::ControlModifier);
    wheel(view, menu_cell(0, 5, W, H), true, Qt::ControlModifier);
    ASSERT_EQ(z.pcoords_filter_value, 3);
    ASSERT_EQ(z.pcoords_mark_event_filter, 1);
    extremes(1);
    const auto b = drag(0, 0.2, -0.7);
    const auto& proposed = wb.vis.pcoords_marks.parallel_coordinates_temp_marked_events;
    ASSERT_EQ(static_cast<std::int64_t>(proposed.size()), wb.store.target_events);
    std::vector<std::int32_t> want(proposed.size(), 0);
    std::int64_t n = 0;
    for (std::int64_t i = z.event_start; i < z.event_end; ++i) {
        const double y = along(0, i);
        if (near_edge(y, b)) {
            want[static_cast<std::size_t>(i)] = proposed[static_cast<std::size_t>(i)];
            continue;
        }
        want[static_cast<std::size_t>(i)] = y <= b.first && y >= b.second ? 3 : 0;
        n += want[static_cast<std::size_t>(i)] != 0;
    }
    ASSERT_GT(n, 0);
    ASSERT_EQ(proposed, want);
    EXPECT_FALSE(wb.traces.temp_marked_events_strip.empty());

    click_at(view, menu_cell(0, 5, W, H));
    ASSERT_FALSE(z.pcoords_filter_by_mark_events);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        const std::int32_t m = wb.store.at(87, i);
        if (i < z.event_start || i >= z.event_end) ASSERT_EQ(m, marks_at_start[static_cast<std::size_t>(i)]) << i;
        else ASSERT_EQ(m, want[static_cast<std::size_t>(i)] != 0 ? 3 : 1) << i;
    }
    EXPECT_TRUE(std::all_of(proposed.begin(), proposed.end(), [](auto t) { return t == 0; }));

    click_at(view, menu_cell(0, 2, W, H));
    EXPECT_TRUE(z.pcoords_histograms);
    click_at(view, menu_cell(0, 3, W, H));
    ASSERT_TRUE(z.pcoords_all_data);
    EXPECT_EQ(pc().step, 1);
    EXPECT_EQ(static_cast<std::int64_t>(pc().line_samples.size()), z.event_end - z.event_start);

    // The channel count: the reset cell held, the options page open, the wheel down one axis.
    if (!wb.interaction().menu.which_3d_reset_ready_hold) click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
    if (!wb.vis.which_3d_selected_reset_ready1_hold) click_at(view, menu_cell(1, 0, W, H));
    wheel(view, menu_cell(2, 0, W, H), false);
    EXPECT_EQ(z.pcoords_channel_count, 5);
    EXPECT_EQ(pc().axes, 5);
}

// The drawing beyond the lines: the six axes in grey, a brushed axis's range in yellow beside it,
// and the histograms as blue bars right of each axis only while the histogram cell is on.
TEST_F(PcoordsBrush, TheAxesTheirBrushesAndHistogramsAreDrawn) {
    const Visualisation& z = slot();
    const auto count_near = [&](const QImage& img, QPoint c, int half, const float* rgb) {
        return count_colour(img, c, half, static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255), static_cast<int>(rgb[2] * 255));
    };
    const float grey[3] = {0.6f, 0.6f, 0.6f}, yellow[3] = {1.f, 1.f, 0.f}, blue[3] = {0.2f, 0.6f, 1.f};
    const QImage plain = frame(*win.w);
    // Grey pixels up the column of x (slot units) from -0.95 to 0.95.
    const auto grey_up = [&](const QImage& img, double x) {
        int n = 0;
        for (int k = -19; k <= 19; ++k) n += count_near(img, pixel_of(z.desk_x + z.size * x, z.desk_y + z.size * k * 0.05, W, H), 1, grey);
        return n;
    };
    for (int a = 0; a < 6; ++a) EXPECT_GT(grey_up(plain, (a - 3 + 0.5) * 2.0 / 6.0), 10) << "axis " << a;
    // Half-way between two axes there is none.
    EXPECT_EQ(grey_up(plain, -2.0 / 6.0), 0);
    const int half_gap = std::max(2, static_cast<int>(z.size * (2.0 / 6.0) * H / 3.0 * 0.3));
    int bars_before = 0;
    for (int a = 0; a < 6; ++a) bars_before += count_near(plain, axis_pixel(a, 0) + QPoint(half_gap, 0), half_gap - 1, blue);
    EXPECT_EQ(bars_before, 0);

    drag(2, 0.5, -0.5);
    const QImage brushed = frame(*win.w);
    EXPECT_GT(count_near(brushed, axis_pixel(2, 0), 4, yellow), 3);
    EXPECT_EQ(count_near(brushed, axis_pixel(4, 0), 4, yellow), 0);

    click_at(view, menu_cell(0, 2, W, H));
    ASSERT_TRUE(z.pcoords_histograms);
    const QImage bars = frame(*win.w);
    for (int a = 0; a < 6; ++a) {
        const int peak = pc().hist_peak[static_cast<std::size_t>(a)];
        if (peak == 0) continue;
        // A bin of at least half the largest count reaches 0.2 of the gap right of its axis (the
        // slot's selection handle covers the middle of the slot: bins there are not looked at).
        int seen = 0, looked = 0;
        for (int bin = 0; bin < 100; ++bin) {
            const double y = -1 + (bin + 0.5) * 2.0 / 100;
            if (pc().hist[static_cast<std::size_t>(a * 100 + bin)] * 2 < peak || std::abs(y) < 0.3) continue;
            const QPoint at = pixel_of(z.desk_x + z.size * ((a - 3 + 0.5) * 2.0 / 6.0 + 0.1 * 2.0 / 6.0), z.desk_y + z.size * y, W, H);
            ++looked;
            seen += count_near(bars, at, 1, blue) > 0;
        }
        if (looked > 0) {
            EXPECT_GT(seen, 0) << "axis " << a;
        }
    }
}

}  // namespace
}  // namespace vekt::testing
