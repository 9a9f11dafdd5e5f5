// The 1D/2D histogram slot the user's way: the example recording loaded, a histogram made with
// the selector ring, its bars probed in the view, its option cells pressed and its wheel rows
// stepped. Counts are checked against a counting written here the way numpy's histogram and
// histogram2d count (equal bins between edges, the last bin closed), from the channels the slot
// reads (Accel X smoothed and Accel Y smoothed: channels 14 and 15 over 4096).
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

// The settings menu stands fixed at its default anchor after a load: column c, row r of its grid.
QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }
void open_options_page(Window& win) {
    click_at(win.view(), menu_cell(0, 0, win.W(), win.H()), Qt::RightButton);
    click_at(win.view(), menu_cell(1, 0, win.W(), win.H()));
}
// The histogram's -1 .. 1 square is drawn in the middle 0.70588 of the slot's size.
constexpr double grid_half = 0.70588;
QPoint slot_pixel(const Visualisation& v, double x, double y, int W, int H) {
    return pixel_of(v.desk_x + v.size * grid_half * x, v.desk_y + v.size * grid_half * y, W, H);
}

std::vector<double> channel_values(const Workbench& wb, int channel, std::int64_t from, std::int64_t to) {
    std::vector<double> v;
    for (std::int64_t i = from; i < to; ++i) v.push_back(wb.store.at(channel, i) / 4096.0);
    return v;
}

std::vector<double> edges(double lo, double hi, int bins) {
    std::vector<double> e(static_cast<std::size_t>(bins) + 1);
    for (int k = 0; k <= bins; ++k) e[static_cast<std::size_t>(k)] = lo + (hi - lo) * k / bins;
    e.back() = hi;
    return e;
}
int np_bin(const std::vector<double>& e, double v) {
    if (!(v >= e.front()) || v > e.back()) return -1;
    if (v == e.back()) return static_cast<int>(e.size()) - 2;
    return static_cast<int>(std::upper_bound(e.begin(), e.end(), v) - e.begin()) - 1;
}
struct Range {
    double lo, hi;
};
// The automatic range: the maximum raised by 0.0001 of the range.
Range auto_range(const std::vector<double>& x) {
    const auto [a, b] = std::minmax_element(x.begin(), x.end());
    return {*a, *b + 0.0001 * (*b - *a)};
}
std::vector<std::int32_t> np_histogram2d(const std::vector<double>& x, const std::vector<double>* y, int bx, int by, Range rx,
                                         Range ry) {
    const int rows = y ? by : 1;
    std::vector<std::int32_t> h(static_cast<std::size_t>(bx * rows), 0);
    const auto ex = edges(rx.lo, rx.hi, bx), ey = edges(ry.lo, ry.hi, by);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int c = np_bin(ex, x[i]), r = y ? np_bin(ey, (*y)[i]) : 0;
        if (c >= 0 && r >= 0) ++h[static_cast<std::size_t>(r * bx + c)];
    }
    return h;
}

bool orange(QRgb p) { return near_colour(p, 255, 140, 38); }
int count_near(const QImage& img, QPoint c, int half, bool (*pred)(QRgb)) {
    int n = 0;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) n += pred(img.pixel(x, y));
    return n;
}

class HistScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();

    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const Hist1d2dScene& scene(int v) const { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist; }
    void release_engaged() {
        click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
        ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    }
};

// Made with the ring, the histogram counts Accel X smoothed over its range into 30 bins, and each
// bar stands where its count puts it: orange half way up a full bar, nothing above it.
TEST_F(HistScene, TheRingsHistogramCountsItsRangeAndDrawsEachBar) {
    const int v = win.make_engaged(VisKind::Histogram);
    release_engaged();
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::Histogram);
    ASSERT_EQ(z.bins_x, 30);
    ASSERT_FALSE(z.hist_is_2d);
    ASSERT_LT(z.event_start + 100, z.event_end);
    const auto x = channel_values(wb, 14, z.event_start, z.event_end);
    const Range rx = auto_range(x);
    const auto want = np_histogram2d(x, nullptr, 30, 1, rx, {0, 1});
    ASSERT_EQ(scene(v).grid.counts, want);
    EXPECT_EQ(z.hist_total_count, static_cast<std::int32_t>(x.size()));
    EXPECT_DOUBLE_EQ(z.hist_limits[0], rx.lo);
    EXPECT_DOUBLE_EQ(z.hist_limits[1], rx.hi);
    EXPECT_TRUE(scene(v).status.empty());

    const QImage img = frame(*win.w);
    const double top = *std::max_element(want.begin(), want.end());
    int probed = 0;
    for (int c = 0; c < 30; ++c) {
        const double share = want[static_cast<std::size_t>(c)] / top;
        const double xc = -1 + (c + 0.5) * 2.0 / 30;
        // The slot's handle (0.03 about its centre) is drawn over the scene.
        const bool under_handle = std::abs(z.size * grid_half * xc) < 0.04;
        if (share > 0.2 && !under_handle) {
            ++probed;
            EXPECT_GE(count_near(img, slot_pixel(z, xc, -1 + share, W, H), 1, orange), 1) << "bar " << c;
        }
        if (share < 0.7 && !under_handle) {
            EXPECT_EQ(count_near(img, slot_pixel(z, xc, -1 + 2 * share + 0.15, W, H), 0, orange), 0) << "above bar " << c;
        }
    }
    EXPECT_GE(probed, 3);
}

// The options page: the y cell makes the histogram two-dimensional (Accel Y smoothed on y), its
// fullest cell drawn red; the logarithmic cell takes the logarithm of the counts; a notch of the
// wheel over the x-bins cell adds a bin; copy-limits makes the user's limits the data's with
// widths (max - min) / bins; lock-ranges then counts inside them; the data-selection wheel row
// stepped down to island division finds the islands above half the largest height.
TEST_F(HistScene, OptionCellsAndWheelRowsChangeWhatIsCounted) {
    const int v = win.make_engaged(VisKind::Histogram);
    open_options_page(win);
    const Visualisation& z = slot(v);
    const auto x = channel_values(wb, 14, z.event_start, z.event_end);
    const auto y = channel_values(wb, 15, z.event_start, z.event_end);
    const Range rx = auto_range(x), ry = auto_range(y);

    click_at(view, menu_cell(2, 1, W, H));
    ASSERT_TRUE(z.hist_is_2d);
    auto want = np_histogram2d(x, &y, 30, 30, rx, ry);
    ASSERT_EQ(scene(v).grid.counts, want);
    EXPECT_EQ(scene(v).grid.rows, 30);
    {
        const QImage img = frame(*win.w);
        const auto k = static_cast<int>(std::max_element(want.begin(), want.end()) - want.begin());
        const QPoint p = slot_pixel(z, -1 + (k % 30 + 0.5) / 15.0, -1 + (k / 30 + 0.5) / 15.0, W, H);
        EXPECT_GE(count_near(img, p, 1, [](QRgb c) { return near_colour(c, 255, 0, 0); }), 1) << "fullest cell " << k;
    }

    click_at(view, menu_cell(0, 1, W, H));
    ASSERT_TRUE(z.hist_log_amp);
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_DOUBLE_EQ(scene(v).grid.heights[i], want[i] > 0 ? std::log(static_cast<double>(want[i])) : 0.0) << i;
    click_at(view, menu_cell(0, 1, W, H));
    ASSERT_FALSE(z.hist_log_amp);

    wheel(view, menu_cell(2, 3, W, H), true);
    ASSERT_EQ(z.bins_x, 31);
    want = np_histogram2d(x, &y, 31, 30, rx, ry);
    ASSERT_EQ(scene(v).grid.counts, want);

    click_at(view, menu_cell(2, 8, W, H));
    EXPECT_DOUBLE_EQ(z.hist_limits[8], rx.lo);
    EXPECT_DOUBLE_EQ(z.hist_limits[9], rx.hi);
    EXPECT_DOUBLE_EQ(z.hist_limits[10], ry.lo);
    EXPECT_DOUBLE_EQ(z.hist_limits[11], ry.hi);
    EXPECT_DOUBLE_EQ(z.hist_user_bin_width_x, (rx.hi - rx.lo) / 31);
    EXPECT_DOUBLE_EQ(z.hist_user_bin_width_y, (ry.hi - ry.lo) / 30);

    click_at(view, menu_cell(2, 6, W, H));
    ASSERT_TRUE(z.hist_lock_ranges);
    EXPECT_EQ(scene(v).grid.counts, want);

    // Island division: cells above half the fullest, joined through their eight neighbours.
    wheel(view, menu_cell(2, 10, W, H), false);
    ASSERT_EQ(z.hist_selection_kind, 0);
    ASSERT_TRUE(z.hist_island_detection);
    const double level = *std::max_element(want.begin(), want.end()) * 0.5;
    std::vector<int> label(want.size(), 0);
    int islands = 0;
    for (std::size_t s = 0; s < want.size(); ++s) {
        if (!(want[s] > level) || label[s] != 0) continue;
        ++islands;
        std::vector<std::size_t> todo{s};
        label[s] = islands;
        while (!todo.empty()) {
            const std::size_t c = todo.back();
            todo.pop_back();
            const int r = static_cast<int>(c / 31), k = static_cast<int>(c % 31);
            for (int dr = -1; dr <= 1; ++dr)
                for (int dk = -1; dk <= 1; ++dk) {
                    const int rr = r + dr, kk = k + dk;
                    if (rr < 0 || rr >= 30 || kk < 0 || kk >= 31) continue;
                    const std::size_t j = static_cast<std::size_t>(rr * 31 + kk);
                    if (want[j] > level && label[j] == 0) label[j] = islands, todo.push_back(j);
                }
        }
    }
    ASSERT_GE(islands, 1);
    EXPECT_EQ(z.selection_divider_value, islands);
}

// Subtraction: with no other histogram of equal bins, Ctrl on the logarithmic cell only sets the
// switch; with one, it makes a third histogram of the cell-wise difference (this one's counts
// minus the partner's, shifted so that the smallest difference is 0).
TEST_F(HistScene, SubtractionWithAndWithoutAPartnerOfEqualBins) {
    const int a = win.make_engaged(VisKind::Histogram);
    click_at(view, menu_cell(0, 1, W, H), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(slot(a).hist_subtract_on);
    EXPECT_EQ(wb.vis.myVizCreated, 1);
    click_at(view, menu_cell(0, 1, W, H), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(slot(a).hist_subtract_on);

    // The first histogram reads Accel Y smoothed: Ctrl on its x cell swaps the channels.
    open_options_page(win);
    click_at(view, menu_cell(2, 0, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(slot(a).channel_1, 7);
    const int b = win.make_engaged(VisKind::Histogram);
    ASSERT_EQ(slot(b).channel_1, 5);
    click_at(view, menu_cell(0, 1, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.myVizCreated, 3);
    const int d = 2;
    ASSERT_TRUE(slot(d).is_hist_difference);
    EXPECT_EQ(slot(b).subtract_partner_ident, slot(a).ident);
    EXPECT_EQ(slot(b).difference_ident, slot(d).ident);
    EXPECT_FALSE(slot(b).hist_subtract_on);

    const Visualisation& zb = slot(b);
    const auto xb = channel_values(wb, 14, zb.event_start, zb.event_end);
    const Visualisation& za = slot(a);
    const auto xa = channel_values(wb, 15, za.event_start, za.event_end);
    const auto hb = np_histogram2d(xb, nullptr, 30, 1, auto_range(xb), {0, 1});
    const auto ha = np_histogram2d(xa, nullptr, 30, 1, auto_range(xa), {0, 1});
    std::vector<double> diff;
    double lo = 1e300;
    for (std::size_t i = 0; i < 30; ++i)
        if (hb[i] > 0 || ha[i] > 0) lo = std::min(lo, static_cast<double>(hb[i] - ha[i]));
    for (std::size_t i = 0; i < 30; ++i) diff.push_back(hb[i] > 0 || ha[i] > 0 ? hb[i] - ha[i] - lo : 0.0);
    ASSERT_EQ(scene(d).grid.heights.size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_DOUBLE_EQ(scene(d).grid.heights[i], diff[i]) << i;
    EXPECT_DOUBLE_EQ(slot(d).hist_diff_min, lo);
}

// The 1D cut of a 2D histogram is drawn in yellow over its row: none in the slot's box before the
// cut cell is pressed, its outline and profile after.
TEST_F(HistScene, TheOneDCutIsDrawnOverItsRow) {
    const int v = win.make_engaged(VisKind::Histogram);
    open_options_page(win);
    const Visualisation& z = slot(v);
    click_at(view, menu_cell(2, 1, W, H));
    ASSERT_TRUE(z.hist_is_2d);
    const auto yellow_in_slot = [&] {
        const QImage img = frame(*win.w);
        int n = 0;
        for (int px = slot_pixel(z, -1.2, 0, W, H).x(); px <= slot_pixel(z, 1.2, 0, W, H).x(); ++px)
            for (int py = slot_pixel(z, 0, 1.2, W, H).y(); py <= slot_pixel(z, 0, -1.2, W, H).y(); ++py)
                n += near_colour(img.pixel(px, py), 255, 255, 0);
        return n;
    };
    const int before = yellow_in_slot();
    click_at(view, menu_cell(2, 16, W, H));
    ASSERT_TRUE(z.hist_1d_cut);
    EXPECT_GT(yellow_in_slot(), before + 20);
}

}  // namespace
}  // namespace vekt::testing
