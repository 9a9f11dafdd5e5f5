// The view worked with the hand, through the real window: mouse and wheel events are sent to the
// view widget as the desktop would send them, and the window, the white lines, the marks and the
// frame's pixels are checked against positions computed here from the view's geometry.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "app/common/workbench.h"
#include "platform/qt/qt_platform.h"
#include "store/split_state.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "support/view_hand.h"
#include "ui/qt/main_window.h"
#include "ui/qt/view_host.h"
#include "frame/view_hit_cells.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

// Pixels of the time strip's lighter part (the visible window) along its middle row.
int window_strip_pixels(const QImage& img) {
    const int y = static_cast<int>(std::lround(img.height() / 2 + 1.465 * img.height() / 3.0));
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        n += std::abs(qRed(p) - 153) < 12 && std::abs(qGreen(p) - 153) < 12 && std::abs(qBlue(p) - 178) < 12;
    }
    return n;
}

// A near-white pixel in every one of several rows of column x (+-1): a white line.
bool white_column(const QImage& img, int x) {
    for (double sy : {-0.3, -0.6, -0.9, -1.2}) {
        const int y = static_cast<int>(std::lround(img.height() / 2 - sy * img.height() / 3.0));
        bool found = false;
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb p = img.pixel(x + dx, y);
            found = found || (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200);
        }
        if (!found) return false;
    }
    return true;
}

TEST(ViewHand, WheelZoomsAboutThePointerAndBackAndADraggedWhiteLineTakesTheSampleUnderThePointer) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 1000);
    const TraceWindow start = wb.traces.window;
    ASSERT_EQ(start.Left_extreme_value, 0);
    ASSERT_EQ(start.Right_extreme_value, T - 1);
    const int whole = window_strip_pixels(frame(*win.w));
    ASSERT_GT(whole, W / 2);

    // Three notches toward the screen at 40 % along the traces: the window narrows and the
    // sample under the pointer stays under it.
    const int px = column_at(0.4, W, H);
    const QPoint at(px, H / 2);
    const double f = fraction_at(px, W, H);
    const double under = start.Left_extreme_value + f * static_cast<double>(start.Right_extreme_value - start.Left_extreme_value);
    for (int k = 0; k < 3; ++k) wheel(v, at, true);
    const TraceWindow zoomed = wb.traces.window;
    const double width = static_cast<double>(zoomed.Right_extreme_value - zoomed.Left_extreme_value);
    EXPECT_NEAR(width, static_cast<double>(T - 1) * 0.95 * 0.95 * 0.95, 4.0);
    EXPECT_NEAR(zoomed.Left_extreme_value + f * width, under, 3.0);
    // The time strip's lighter part is the visible window.
    const int narrowed = window_strip_pixels(frame(*win.w));
    EXPECT_NEAR(static_cast<double>(narrowed) / whole, (width + 1) / static_cast<double>(T), 0.02);

    // The same three notches back: exactly the window before, and the same picture of it.
    for (int k = 0; k < 3; ++k) wheel(v, at, false);
    EXPECT_EQ(wb.traces.window.Left_extreme_value, start.Left_extreme_value);
    EXPECT_EQ(wb.traces.window.Right_extreme_value, start.Right_extreme_value);
    EXPECT_EQ(window_strip_pixels(frame(*win.w)), whole);

    // Zoomed in again, the left white line is dragged from 30 % to 62 % of the traces.
    for (int k = 0; k < 5; ++k) wheel(v, at, true);
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    const QPoint from(column_at(0.3, W, H), H / 2 + 40), to(column_at(0.62, W, H), H / 2 + 40);
    move(v, from);
    press(v, from, Qt::LeftButton);
    for (int k = 1; k <= 8; ++k) {
        const QPoint p(from.x() + (to.x() - from.x()) * k / 8, from.y());
        move(v, p, Qt::LeftButton);
    }
    release(v, to, Qt::LeftButton);
    settle(100);
    const std::int64_t i = white_line_at(to.x(), W, H, L, R);
    EXPECT_EQ(wb.traces.window.values_slider_value, i);
    EXPECT_EQ(wb.traces.window.Left_extreme_value, L);  // the drag moved the line, not the window
    // The readouts follow: the "Left white line" slider and the whole-file sample number of the
    // line in the values overlay.
    auto* slider = qobject_cast<QSlider*>(win.w->widget("values_slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), i);
    ASSERT_FALSE(wb.traces.overlay.rows.empty());
    ASSERT_GE(wb.traces.overlay.rows[0].values.size(), 3u);
    EXPECT_EQ(wb.traces.overlay.rows[0].values[2], split_start(wb.split, wb.split.split_loaded_tb_value) + L + i + 1);
    // The line is drawn at the sample's column.
    const QImage img = frame(*win.w);
    const double x_line = W / 2.0 + (1.5 * W / H) * ((0.34 - 0.167 - 1.333) / 1.5 +
                                                      (static_cast<double>(i) / static_cast<double>(R - L + 1)) *
                                                          (1.333 + 1.202) / 1.5) *
                                        H / 3.0;
    EXPECT_TRUE(white_column(img, static_cast<int>(std::lround(x_line))));
}

TEST(ViewHand, MarksMadeWithThePointerSurviveSwitchingSplitsFromTheNavigatorAndSpacedMarkingHitsEveryDthSample) {
    Window win("4000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const int n = static_cast<int>(wb.split.number_of_files);
    ASSERT_GE(n, 2) << "the example must split into several parts";
    ASSERT_EQ(wb.split.split_loaded_tb_value, 1);

    // The marking value: two notches up over the marked-events band button.
    const QPoint me_button = cell_pixel(ViewAction::MarkedEventsBand, W, H);
    const int v0 = std::stoi(wb.controls.text("bookmarks_me_value_tb"));
    for (int k = 0; k < 2; ++k) wheel(v, me_button, true);
    const int value = std::min(v0 + 2, 9);
    EXPECT_EQ(wb.controls.text("bookmarks_me_value_tb"), std::to_string(value));
    EXPECT_EQ(wb.controls.text("expression_build_marked_events_category_value_tb"), std::to_string(value));

    // Marking with the pointer: the left white line at 20 %, then Shift + Alt with the right
    // button pressed there and dragged to 45 %: that stretch takes the value.
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    const int y = H / 2 + 30;
    const QPoint a(column_at(0.2, W, H), y), b(column_at(0.45, W, H), y);
    const QImage before = frame(*win.w);
    click_at(v, a);
    const Qt::KeyboardModifiers sa = Qt::ShiftModifier | Qt::AltModifier;
    move(v, a, Qt::NoButton, sa);
    press(v, a, Qt::RightButton, sa);
    for (int k = 1; k <= 6; ++k) move(v, QPoint(a.x() + (b.x() - a.x()) * k / 6, y), Qt::RightButton, sa);
    release(v, b, Qt::RightButton, sa);
    settle(100);
    const std::int64_t i1 = L + white_line_at(a.x(), W, H, L, R), i2 = L + white_line_at(b.x(), W, H, L, R);
    ASSERT_LT(i1, i2);
    const std::int32_t* me = wb.store.channel(ch::marked_events);
    for (std::int64_t i = i1; i <= i2; ++i) ASSERT_EQ(me[i], value) << i;
    if (i1 > 0) {
        EXPECT_EQ(me[i1 - 1], 0);
    }
    EXPECT_EQ(me[i2 + 1], 0);
    // The marked-event band shows the class colour over the pressed stretch (value 3 is blue),
    // and only there.
    const QImage after = frame(*win.w);
    auto class_pixels = [&](const QImage& img, int x0, int x1) {
        int count = 0;
        const int row = static_cast<int>(std::lround(H / 2 - 0.1 * H / 3.0));
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = img.pixel(x, row);
            const int r = qRed(p), g = qGreen(p), bl = qBlue(p);
            const bool match = value == 3 ? (bl > r + 60 && bl > g + 60) : (r + g + bl > 150);
            count += match;
        }
        return count;
    };
    const int stretch = b.x() - a.x();
    EXPECT_GT(class_pixels(after, a.x() + 2, b.x() - 2) - class_pixels(before, a.x() + 2, b.x() - 2), stretch * 6 / 10);
    const int outside_x0 = b.x() + 10, outside_x1 = std::min(b.x() + 10 + stretch, W - 1);
    EXPECT_LE(class_pixels(after, outside_x0, outside_x1), class_pixels(before, outside_x0, outside_x1) + 2);

    // The navigator: opened from the bar, a press on the third split selects it, "Load split"
    // loads it.
    const std::int64_t start1 = split_start(wb.split, 1);
    click_at(v, cell_pixel(ViewAction::SplitNavigation, W, H));
    ASSERT_TRUE(wb.vis.trace_view._3d_2d_split_navigate_enabled);
    const SplitCell third = drawn_split_cell(navigator_split_cell(2, n), W, H);
    click_at(v, pixel_of(third.x, third.y, W, H));
    EXPECT_EQ(wb.vis.trace_view.which_3d_2d_graphs_split_navigate_split_hit_val_sel, 2);
    click_at(v, cell_pixel(ViewAction::NavigatorLoad, W, H));
    ASSERT_TRUE(wait_for([&] { return idle(wb, *win.loop, *win.w) && wb.split.split_loaded_tb_value == 3; }, 120000));
    settle();
    EXPECT_FALSE(wb.vis.trace_view._3d_2d_split_navigate_enabled);
    const std::int64_t start3 = split_start(wb.split, 3);
    EXPECT_EQ(wb.store.target_events, split_length(wb.split, 3));
    for (std::int64_t i = i1; i <= i2; ++i)
        ASSERT_EQ(wb.store.marked_events_global[static_cast<std::size_t>(start1 + i)], value) << i;

    // Back to the first split the same way: the marks are where they were.
    click_at(v, cell_pixel(ViewAction::SplitNavigation, W, H));
    const SplitCell first = drawn_split_cell(navigator_split_cell(0, n), W, H);
    click_at(v, pixel_of(first.x, first.y, W, H));
    click_at(v, cell_pixel(ViewAction::NavigatorLoad, W, H));
    ASSERT_TRUE(wait_for([&] { return idle(wb, *win.loop, *win.w) && wb.split.split_loaded_tb_value == 1; }, 120000));
    settle();
    me = wb.store.channel(ch::marked_events);
    for (std::int64_t i = i1; i <= i2; ++i) ASSERT_EQ(me[i], value) << i;
    if (i1 > 0) {
        EXPECT_EQ(me[i1 - 1], 0);
    }
    EXPECT_EQ(me[i2 + 1], 0);
    (void)start3;

    // Spaced marking: Shift + two notches over the band button make the spacing 40, then
    // Ctrl + left press marks every 40th sample of the whole file.
    const int d0 = wb.interaction().me_mark_every;
    for (int k = 0; k < 2; ++k) wheel(v, me_button, true, Qt::ShiftModifier);
    const int d = d0 + 2;
    EXPECT_EQ(wb.interaction().me_mark_every, d);
    click_at(v, me_button, Qt::LeftButton, Qt::ControlModifier);
    settle(100);

    // Checked through the ".gme" export of the whole file.
    wb.controls.set_text("textBox3", win.dir.path().string());
    wb.controls.set_text("split_filename", "hand");
    click(*win.w, "export_global_marked_events_button");
    // The export runs on the loop driver's worker: wait for its end, not for a fixed time.
    ASSERT_TRUE(wait_for([&] { return !wb.loop.long_step && !win.loop->stepping() && !loop_has_pending_work(wb); }, 120000));
    settle(200);
    std::string gme;
    for (const auto& e : std::filesystem::directory_iterator(win.dir.path()))
        if (e.path().extension() == ".gme") gme = e.path().string();
    ASSERT_FALSE(gme.empty());
    std::ifstream in(gme, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto i32 = [&](std::size_t at) {
        std::int32_t x = 0;
        std::memcpy(&x, bytes.data() + at, 4);
        return x;
    };
    const std::int32_t N = i32(0), labels = i32(4);
    ASSERT_EQ(N, wb.split.total_events);
    std::size_t at = 8;
    for (int k = 0; k < labels; ++k) at += 4 + static_cast<std::size_t>(i32(at));
    ASSERT_EQ(bytes.size() - at, static_cast<std::size_t>(N));
    for (std::int64_t j = 0; j < N; ++j) {
        const int got = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(j)]);
        const bool pointer_mark = j >= start1 + i1 && j <= start1 + i2;
        const int want = (j % d == 0 || pointer_mark) ? value : 0;
        ASSERT_EQ(got, want) << "sample " << j;
    }
}

TEST(ViewHand, TheBookmarkButtonOfTheViewMakesTheSameBookmarkAsThePage) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    click_at(v, QPoint(column_at(0.25, W, H), H / 2), Qt::LeftButton);
    click_at(v, QPoint(column_at(0.5, W, H), H / 2), Qt::RightButton);
    const std::int64_t a = white_line_at(column_at(0.25, W, H), W, H, L, R);
    const std::int64_t b = white_line_at(column_at(0.5, W, H), W, H, L, R);
    EXPECT_EQ(wb.traces.window.values_slider_value, a);
    EXPECT_EQ(wb.traces.window.values2_slider_value, b);
    click_at(v, cell_pixel(ViewAction::BookmarksBand, W, H), Qt::RightButton);
    ASSERT_EQ(wb.bookmarks.table.size(), 1u);
    const std::int64_t first = split_start(wb.split, wb.split.split_loaded_tb_value);
    EXPECT_EQ(wb.bookmarks.table[0].start, first + L + a);
    EXPECT_EQ(wb.bookmarks.table[0].stop, first + L + b);
    // The page's button makes the same bookmark again.
    click(*win.w, "bookmark_add_button");
    settle(100);
    ASSERT_EQ(wb.bookmarks.table.size(), 2u);
    EXPECT_EQ(wb.bookmarks.table[1].start, wb.bookmarks.table[0].start);
    EXPECT_EQ(wb.bookmarks.table[1].stop, wb.bookmarks.table[0].stop);
}

}  // namespace
}  // namespace vekt::testing
