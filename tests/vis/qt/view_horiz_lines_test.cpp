// The two horizontal lines placed by hand in the real window (Ctrl + Alt with the left and the
// right button, pressed and dragged), shown and hidden with the middle button, and the "Set
// visual height" buttons that put the bookmark and marked-event bands between them. Heights are
// computed here from the view's mapping; the bands are found in the frame's pixels.
#include <QCheckBox>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/control_table.h"
#include "store/channel_table.h"
#include "support/view_hand.h"
#include "vis/interaction_state.h"
#include "vis/trace_data.h"
#include "vis/trace_table.h"

namespace vekt::testing {
namespace {

// Scene height of pixel row py: one scene unit is H/3 rows, y up, zero at row H div 2.
double scene_y(int py, int H) { return -static_cast<double>(py - H / 2) * 3.0 / H; }

// Pixel row of scene height y.
int row_of(double y, int H) { return static_cast<int>(std::lround(H / 2 - y * H / 3.0)); }

bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 12 || std::abs(qGreen(a) - qGreen(b)) > 12 || std::abs(qBlue(a) - qBlue(b)) > 12;
}

// Rows where `after` differs from `before` in any column x0..x1 (the band added between them).
struct RowSpan {
    int first = -1, last = -1, count = 0;
};
RowSpan changed_rows(const QImage& before, const QImage& after, int x0, int x1) {
    RowSpan r;
    for (int y = 0; y < after.height(); ++y) {
        bool any = false;
        for (int x = x0; x <= x1 && !any; ++x) any = differs(before.pixel(x, y), after.pixel(x, y));
        if (!any) continue;
        if (r.first < 0) r.first = y;
        r.last = y;
        ++r.count;
    }
    return r;
}

// A pixel of the given colour within a row of `row` in column x.
bool line_at(const QImage& img, int x, int row, int r, int g, int b) {
    for (int y = row - 1; y <= row + 1; ++y) {
        const QRgb p = img.pixel(x, y);
        if (std::abs(qRed(p) - r) < 30 && std::abs(qGreen(p) - g) < 30 && std::abs(qBlue(p) - b) < 30) return true;
    }
    return false;
}

// Both white lines by hand: the left one at fraction a of the traces, the right one at b.
void white_lines_at(QWidget* v, double a, double b, int W, int H) {
    click_at(v, QPoint(column_at(a, W, H), H / 2 + 20), Qt::LeftButton);
    click_at(v, QPoint(column_at(b, W, H), H / 2 + 20), Qt::RightButton);
}

constexpr auto ctrl_alt = Qt::ControlModifier | Qt::AltModifier;

struct Placement {
    const char* name;
    double line1_at, line2_at;  // fraction of the view's height from its top, where each line goes
    double stretch0, stretch1;  // fractions of the traces where this case's bookmark and marks go
};

TEST(ViewHand, CtrlAltPlacesTheHorizontalLinesAndTheHeightButtonsPutTheBandsBetweenThemLowerFirst) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    ASSERT_GT(wb.store.target_events, 1000);

    // Marking value 3 (blue), set with the wheel over the marked-events band button.
    const QPoint me_button = cell_pixel(ViewAction::MarkedEventsBand, W, H);
    for (int k = 0; k < 12 && wb.controls.text("bookmarks_me_value_tb") != "3"; ++k)
        wheel(v, me_button, std::stoi(wb.controls.text("bookmarks_me_value_tb")) < 3);
    ASSERT_EQ(wb.controls.text("bookmarks_me_value_tb"), "3");

    const Placement cases[] = {
        {"line 1 lower", 0.70, 0.22, 0.05, 0.2},
        {"line 1 upper", 0.30, 0.80, 0.55, 0.7},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        const int row1 = static_cast<int>(c.line1_at * H), row2 = static_cast<int>(c.line2_at * H);
        // Line 1: pressed 40 rows off with Ctrl + Alt and the left button, dragged to its row.
        const int x1 = column_at(0.3, W, H);
        move(v, QPoint(x1, row1 - 40), Qt::NoButton, ctrl_alt);
        press(v, QPoint(x1, row1 - 40), Qt::LeftButton, ctrl_alt);
        EXPECT_FLOAT_EQ(wb.traces.horiz.horiz_white_line1_f, static_cast<float>(scene_y(row1 - 40, H)));
        for (int k = 1; k <= 4; ++k) move(v, QPoint(x1, row1 - 40 + 10 * k), Qt::LeftButton, ctrl_alt);
        release(v, QPoint(x1, row1), Qt::LeftButton, ctrl_alt);
        // Line 2: one press with the right button.
        click_at(v, QPoint(column_at(0.6, W, H), row2), Qt::RightButton, ctrl_alt);
        settle(100);
        const float h1 = static_cast<float>(scene_y(row1, H)), h2 = static_cast<float>(scene_y(row2, H));
        EXPECT_FLOAT_EQ(wb.traces.horiz.horiz_white_line1_f, h1);
        EXPECT_FLOAT_EQ(wb.traces.horiz.horiz_white_line2_f, h2);
        // The presses moved neither the window nor a white line.
        EXPECT_EQ(wb.traces.window.Left_extreme_value, 0);

        // Both lines are drawn across the traces in their colours, "Left horizontal line" and
        // "Right horizontal line" of the 2D colour scheme (listed there as blue, green, red:
        // 170, 210, 90 and 90, 255, 170).
        const QImage lines = frame(*win.w);
        const int xc = column_at(0.6, W, H);
        EXPECT_TRUE(line_at(lines, xc, row1, 90, 210, 170)) << "first line";
        EXPECT_TRUE(line_at(lines, xc, row2, 170, 255, 90)) << "second line";

        const float lower = std::min(h1, h2), upper = std::max(h1, h2);
        click(*win.w, "bookmark_set_height_button");
        click(*win.w, "marked_events_set_height_button");
        click(*win.w, "set_visual_height_bc_button");
        settle(100);
        EXPECT_FLOAT_EQ(wb.traces.bc_events_start, lower);
        EXPECT_FLOAT_EQ(wb.traces.bc_events_stop, upper);
        EXPECT_FLOAT_EQ(wb.vis.trace_view._3d_bookmarks_end1, lower);
        EXPECT_FLOAT_EQ(wb.vis.trace_view._3d_bookmarks_end2, upper);
        EXPECT_FLOAT_EQ(wb.traces._3d_marked_events_end2, lower);
        EXPECT_FLOAT_EQ(wb.traces._3d_marked_events_end1, upper);

        // A bookmark over this case's stretch: its band spans the rows between the lines.
        const int xa = column_at(c.stretch0, W, H), xb = column_at(c.stretch1, W, H);
        white_lines_at(v, c.stretch0, c.stretch1, W, H);
        const QImage no_bookmark = frame(*win.w);
        click_at(v, cell_pixel(ViewAction::BookmarksBand, W, H), Qt::RightButton);
        const QImage bookmarked = frame(*win.w);
        const RowSpan bm = changed_rows(no_bookmark, bookmarked, xa + 4, xb - 4);
        const int top = row_of(upper, H), bottom = row_of(lower, H);
        EXPECT_NEAR(bm.first, top, 2);
        EXPECT_NEAR(bm.last, bottom, 2);
        EXPECT_GT(bm.count, (bottom - top) * 9 / 10);

        // Marks over the same stretch: the marked-event band spans the same rows.
        const QImage no_marks = frame(*win.w);
        click_at(v, me_button, Qt::RightButton);
        const QImage marked = frame(*win.w);
        const std::int32_t* me = wb.store.channel(ch::marked_events);
        const std::int64_t L = wb.traces.window.Left_extreme_value;
        EXPECT_EQ(me[L + wb.traces.window.values_slider_value], 3);
        const RowSpan ms = changed_rows(no_marks, marked, xa + 4, xb - 4);
        EXPECT_NEAR(ms.first, top, 2);
        EXPECT_NEAR(ms.last, bottom, 2);
        EXPECT_GT(ms.count, (bottom - top) * 9 / 10);
    }
}

TEST(ViewHand, TheMiddleButtonWithCtrlAltShowsTheFirstHorizontalLineAndItsFillFollowsTheLine) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const HorizWhiteLineControls& c = wb.traces.horiz.horiz_white_line_controls;
    ASSERT_EQ(c.line1_on, 0);

    // White lines at 20 % and 60 %, the first horizontal line at two thirds of the height.
    white_lines_at(v, 0.2, 0.6, W, H);
    const int row = 2 * H / 3;
    click_at(v, QPoint(column_at(0.4, W, H), row), Qt::LeftButton, ctrl_alt);
    click_at(v, QPoint(column_at(0.4, W, H), H / 2), Qt::MiddleButton, ctrl_alt);
    ASSERT_EQ(c.line1_on, 1);

    // The fill runs over the samples between the white lines at the level of the line in the
    // acceleration's units: level = (zero - height) / -amplitude, zero = offset * 3 - 1.5.
    const TraceWindow& w = wb.traces.window;
    const HorizLineFill& fill = wb.traces.horiz.graph_data_d_horiz_line_fill;
    auto check_fill = [&](int at_row) {
        const std::int64_t a = w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value);
        const std::int64_t b = w.Left_extreme_value + std::max(w.values_slider_value, w.values2_slider_value);
        ASSERT_EQ(fill.fill_first, a);
        ASSERT_EQ(fill.values.size(), static_cast<std::size_t>(b - a + 1) * 4);
        const double amp = wb.traces.table.at(0, tf_amplitude);
        const double zero = wb.traces.table.at(0, tf_offset) * 3.0 - 1.5;
        const double level = (zero - static_cast<float>(scene_y(at_row, H))) / -amp;
        // The raw x axis in g, turned over when its trace is shown inverted.
        const double sign = wb.traces.table.at(0, tf_group3_ticks) != 0.0f ? -1.0 : 1.0;
        const std::int32_t* x = wb.store.channel(0);
        for (std::int64_t i = a; i <= b; i += (b - a) / 50 + 1) {
            const float* f = &fill.values[static_cast<std::size_t>(i - a) * 4];
            EXPECT_NEAR(f[3], level, 1e-4) << i;
            EXPECT_NEAR(f[1], sign * x[i] / 4096.0, 1e-5) << i;
        }
    };
    check_fill(row);
    // Dragging the line moves its level; moving a white line moves the filled range.
    move(v, QPoint(column_at(0.4, W, H), row), Qt::NoButton, ctrl_alt);
    press(v, QPoint(column_at(0.4, W, H), row), Qt::LeftButton, ctrl_alt);
    move(v, QPoint(column_at(0.4, W, H), row - 30), Qt::LeftButton, ctrl_alt);
    release(v, QPoint(column_at(0.4, W, H), row - 30), Qt::LeftButton, ctrl_alt);
    check_fill(row - 30);
    click_at(v, QPoint(column_at(0.3, W, H), H / 2 + 20), Qt::LeftButton);
    check_fill(row - 30);

    // Hidden again with the same press; the second line goes with it.
    click_at(v, QPoint(column_at(0.4, W, H), H / 2), Qt::MiddleButton, ctrl_alt);
    EXPECT_EQ(c.line1_on, 0);
    EXPECT_EQ(c.line2_on, 0);
}

TEST(ViewHand, WithSuperInPlaceOfAltCtrlSuperPlacesTheLinesAndCtrlAltDoesNot) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    show_page_of(*win.w, "view_super_for_alt_cb");
    auto* box = qobject_cast<QCheckBox*>(win.w->widget("view_super_for_alt_cb"));
    ASSERT_NE(box, nullptr);
    box->click();
    settle(100);
    ASSERT_TRUE(wb.interaction().super_for_alt);

    const float before = wb.traces.horiz.horiz_white_line1_f;
    const int row = H / 3;
    click_at(v, QPoint(column_at(0.5, W, H), row), Qt::LeftButton, ctrl_alt);
    EXPECT_EQ(wb.traces.horiz.horiz_white_line1_f, before);
    click_at(v, QPoint(column_at(0.5, W, H), row), Qt::LeftButton, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FLOAT_EQ(wb.traces.horiz.horiz_white_line1_f, static_cast<float>(scene_y(row, H)));
}

// The wheel's rows for the horizontal lines answer wherever the pointer is, only while the first
// line is shown: Ctrl + Alt shows or hides the second line, Ctrl + Shift + Alt marks the first
// line's down-crossings between the white lines. Neither zooms the traces.
TEST(ViewHand, TheWheelWithCtrlAltSwitchesTheSecondHorizontalLineAndWithShiftMarksTheCrossings) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const HorizWhiteLineControls& c = wb.traces.horiz.horiz_white_line_controls;
    const TraceWindow& w = wb.traces.window;
    const QPoint over(column_at(0.5, W, H), H / 2 + 20);
    const auto ctrl_shift_alt = ctrl_alt | Qt::ShiftModifier;

    // With the first line hidden the rows do nothing.
    const std::int64_t L = w.Left_extreme_value, R = w.Right_extreme_value;
    wheel(v, over, true, ctrl_alt);
    wheel(v, over, true, ctrl_shift_alt);
    EXPECT_EQ(c.line2_on, 0);
    EXPECT_EQ(c.mark_crossings, 0);

    white_lines_at(v, 0.2, 0.4, W, H);
    const std::int64_t a = w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value);
    const std::int64_t b = w.Left_extreme_value + std::max(w.values_slider_value, w.values2_slider_value);
    ASSERT_LT(a, b);
    // The first line goes where the raw x axis has its mean between the white lines, so the
    // trace crosses it; the second line near the top.
    const double amp = wb.traces.table.at(0, tf_amplitude);
    const double zero = wb.traces.table.at(0, tf_offset) * 3.0 - 1.5;
    const double sign = wb.traces.table.at(0, tf_group3_ticks) != 0.0f ? -1.0 : 1.0;
    const std::int32_t* x = wb.store.channel(0);
    double mean = 0;
    for (std::int64_t i = a; i <= b; ++i) mean += sign * x[i] / 4096.0;
    mean /= static_cast<double>(b - a + 1);
    const int row1 = row_of(zero + amp * mean, H), row2 = H / 3;
    click_at(v, QPoint(column_at(0.4, W, H), row1), Qt::LeftButton, ctrl_alt);
    click_at(v, QPoint(column_at(0.4, W, H), row2), Qt::RightButton, ctrl_alt);
    click_at(v, QPoint(column_at(0.4, W, H), H / 2), Qt::MiddleButton, ctrl_alt);
    ASSERT_EQ(c.line1_on, 1);
    ASSERT_EQ(c.line2_on, 0);

    // Ctrl + Alt, one notch either way, toggles the second line; its fill spans the white lines.
    wheel(v, over, false, ctrl_alt);
    EXPECT_EQ(c.line2_on, 1);
    const HorizLineFill& fill2 = wb.traces.horiz.graph_data_d_horiz_line2_fill;
    EXPECT_EQ(fill2.fill_first, a);
    EXPECT_EQ(fill2.values.size(), static_cast<std::size_t>(b - a + 1) * 4);
    wheel(v, over, true, ctrl_alt);
    EXPECT_EQ(c.line2_on, 0);

    // Ctrl + Shift + Alt: every down-crossing of the first line's level by the raw x axis between
    // the white lines is marked with the marking value + 2 (the box's value; below 0 counts as 1, above 7 as 7).
    wheel(v, over, true, ctrl_shift_alt);
    ASSERT_EQ(c.mark_crossings, 1);
    int m = parse_int_or(wb.controls.text("bookmarks_me_value_tb"), 7);
    m = m < 0 ? 1 : std::min(m, 7);
    const double level = (zero - static_cast<float>(scene_y(row1, H))) / -amp;
    const std::int32_t* me = wb.store.channel(ch::marked_events);
    int expected = 0, marked = 0;
    for (std::int64_t i = a + 1; i <= b; ++i) {
        const double p = sign * x[i - 1] / 4096.0, cur = sign * x[i] / 4096.0;
        expected += p > level && cur < level;
        if (me[i] == m + 2) {
            ++marked;
            EXPECT_GT(p, level - 1e-4) << i;
            EXPECT_LT(cur, level + 1e-4) << i;
        }
    }
    EXPECT_GT(expected, 0);
    EXPECT_NEAR(marked, expected, 2);
    // Nothing zoomed: the rows never reach the traces' zoom.
    EXPECT_EQ(w.Left_extreme_value, L);
    EXPECT_EQ(w.Right_extreme_value, R);
}

}  // namespace
}  // namespace vekt::testing
