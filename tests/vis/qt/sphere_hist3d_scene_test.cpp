// The 3D histogram (kind 8) and the sphere family (ball 3, Dubai plot 5, orientation sphere 6)
// the user's way: the example recording loaded, each slot made with the selector ring, its
// drawing found in the slot's box of the view, its values checked against computations written
// here from the channels it reads, and an option cell pressed and a wheel row stepped.
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }
void open_options_page(Window& win) {
    click_at(win.view(), menu_cell(0, 0, win.W(), win.H()), Qt::RightButton);
    click_at(win.view(), menu_cell(1, 0, win.W(), win.H()));
}

bool coloured(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return std::max({r, g, b}) - std::min({r, g, b}) > 120;
}

class SphereKinds : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const VisSlotBlocks& blocks(int v) const { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
    double ch(int c, std::int64_t i, double div = 4096.0) const { return wb.store.at(c, i) / div; }
    // The view just before each slot was made, to tell what the slot draws from what was there.
    std::map<int, QImage> before;
    int make(VisKind kind) {
        QImage was = frame(*win.w);
        const int v = win.make_engaged(kind);
        before[v] = std::move(was);
        return v;
    }
    // The slot's box holds strongly coloured pixels that were not there before the slot was made.
    void expect_drawn(int v) {
        const Visualisation& z = slot(v);
        const QImage img = frame(*win.w);
        const QImage& was = before.at(v);
        const QPoint a = pixel_of(z.desk_x - z.size, z.desk_y + z.size, W, H), b = pixel_of(z.desk_x + z.size, z.desk_y - z.size, W, H);
        int changed = 0;
        for (int py = std::max(a.y(), 0); py <= std::min(b.y(), img.height() - 1); ++py)
            for (int px = std::max(a.x(), 0); px <= std::min(b.x(), img.width() - 1); ++px)
                changed += coloured(img.pixel(px, py)) && img.pixel(px, py) != was.pixel(px, py);
        EXPECT_GE(changed, 30) << "kind " << kind_number(z.kind);
    }
};

// The 3D histogram counts Accel X, Y and Z smoothed over its range into 25^3 cells by the rule
// i = int((v + h - min) / (max - min) x (n - 1)), h half a bin; its boxes show in the view; the
// bins wheel row adds a bin; copy-limits and lock-ranges keep the counts.
TEST_F(SphereKinds, ThreeDHistogramCountsItsRangeAndDrawsItsCells) {
    const int v = make(VisKind::Histogram3d);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::Histogram3d);
    ASSERT_LT(z.event_start + 100, z.event_end);
    const auto count = [&](int n) {
        std::vector<double> a[3];
        for (std::int64_t i = z.event_start; i < z.event_end; ++i)
            for (int k = 0; k < 3; ++k) a[k].push_back(ch(14 + k, i));
        double lo[3], hi[3];
        for (int k = 0; k < 3; ++k) lo[k] = *std::min_element(a[k].begin(), a[k].end()), hi[k] = *std::max_element(a[k].begin(), a[k].end());
        std::vector<std::int32_t> h(static_cast<std::size_t>(n * n * n), 0);
        for (std::size_t i = 0; i < a[0].size(); ++i) {
            int idx[3];
            for (int k = 0; k < 3; ++k) idx[k] = static_cast<int>((a[k][i] + (hi[k] - lo[k]) / n * 0.5 - lo[k]) / (hi[k] - lo[k]) * (n - 1));
            ++h[static_cast<std::size_t>((idx[2] * n + idx[1]) * n + idx[0])];
        }
        return h;
    };
    auto want = count(25);
    const auto& cells = blocks(v).opengl_3d_graph_array_new_vis;
    ASSERT_TRUE(std::equal(want.begin(), want.end(), cells.begin()));
    EXPECT_EQ(z.hist3d_max, *std::max_element(want.begin(), want.end()));
    EXPECT_TRUE(blocks(v).hist3d.status.empty());
    expect_drawn(v);

    open_options_page(win);
    wheel(view, menu_cell(2, 3, W, H), true);
    ASSERT_EQ(z.hist3d_bins, 26);
    want = count(26);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), cells.begin()));
    click_at(view, menu_cell(2, 8, W, H));
    EXPECT_DOUBLE_EQ(z.auto_limits[8], z.auto_limits[0]);
    EXPECT_DOUBLE_EQ(z.auto_limits[13], z.auto_limits[5]);
    click_at(view, menu_cell(2, 6, W, H));
    ASSERT_TRUE(z.hist_lock_ranges);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), cells.begin()));
}

// The Dubai plot tiles the sphere at resolution 100 and gives each sample of the split the first
// patch whose cap holds its acceleration direction (channels 0 .. 2); the counts over the range
// add up to the samples given a patch; the patches show in the view; the logarithmic cell and the
// resolution wheel row change what is drawn.
TEST_F(SphereKinds, DubaiPlotAssignsEverySampleOfItsRangeToOnePatch) {
    const int v = make(VisKind::Dubai);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::Dubai);
    ASSERT_TRUE(z.dubai_tiled);
    const SphereScene& s = blocks(v).sphere;
    const SphereTiling& t = s.tiling;
    ASSERT_EQ(t.resolution, 100);
    const double lim = std::sqrt(1 - std::pow(2 * std::numbers::pi / 100, 2));
    std::int64_t assigned = 0, n = 0;
    for (std::int64_t i = z.event_start; i < z.event_end; i += 7, ++n) {
        const double x = ch(0, i), y = ch(1, i), w = ch(2, i), len = std::sqrt(x * x + y * y + w * w);
        int first = -1;
        for (int p = 0; p < t.patches() && len > 0; ++p) {
            const double* c = &t.centres[static_cast<std::size_t>(p) * 3];
            if ((c[0] * x + c[1] * y + c[2] * w) / len > lim) {
                first = p;
                break;
            }
        }
        ASSERT_EQ(s.patch_of[static_cast<std::size_t>(i)], first) << i;
    }
    for (std::int64_t i = z.event_start; i < z.event_end; ++i) assigned += s.patch_of[static_cast<std::size_t>(i)] >= 0;
    EXPECT_EQ(s.sums.counted, assigned);
    ASSERT_GT(n, 10);
    std::int64_t split_assigned = 0;
    for (auto p : s.patch_of) split_assigned += p >= 0;
    EXPECT_DOUBLE_EQ(z.dubai_assigned_share, static_cast<double>(split_assigned) / static_cast<double>(wb.store.target_events));
    expect_drawn(v);

    click_at(view, menu_cell(0, 1, W, H));
    EXPECT_TRUE(z.hist_log_amp_b);
    wheel(view, menu_cell(0, 5, W, H), false);
    EXPECT_EQ(z.dubai_tiling_resolution, 95);
    EXPECT_EQ(s.tiling.resolution, 95);
    EXPECT_EQ(s.sums.counted, std::count_if(s.patch_of.begin() + z.event_start, s.patch_of.begin() + z.event_end, [](int p) { return p >= 0; }));
}

// The orientation sphere's points are the heading (channel 133 / 4096) and pitch (channel 140 /
// 500) directions of its range, halved; the zero-pitch cell lays them on the equator. The ball's
// points lie on the unit sphere pushed out by the height, halved.
TEST_F(SphereKinds, OrientationSphereAndBallPointsFollowTheirChannels) {
    const int v = make(VisKind::OrientationSphere);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::OrientationSphere);
    ASSERT_EQ(z.point_count, z.event_end - z.event_start);
    const auto& pts = blocks(v).new_3d_data_array;
    const double d2r = std::numbers::pi / 180;
    for (std::int64_t i = 0; i < z.point_count; i += 11) {
        const double h = ch(133, z.event_start + i) * d2r, p = ch(140, z.event_start + i, 500.0) * d2r;
        const auto k = static_cast<std::size_t>(i) * 3;
        ASSERT_NEAR(pts[k], 0.5 * std::cos(p) * std::cos(h), 1e-9) << i;
        ASSERT_NEAR(pts[k + 1], 0.5 * std::sin(p), 1e-9) << i;
        ASSERT_NEAR(pts[k + 2], 0.5 * std::cos(p) * std::sin(h), 1e-9) << i;
    }
    expect_drawn(v);
    open_options_page(win);
    click_at(view, menu_cell(2, 7, W, H));
    ASSERT_TRUE(z.osphere_zero_pitch);
    for (std::int64_t i = 0; i < z.point_count; i += 11) ASSERT_NEAR(pts[static_cast<std::size_t>(i) * 3 + 1], 0.0, 1e-12);

    const int b = make(VisKind::Ball);
    const Visualisation& y = slot(b);
    ASSERT_EQ(y.kind, VisKind::Ball);
    ASSERT_EQ(y.point_count, y.event_end - y.event_start);
    const auto& bp = blocks(b).new_3d_data_array;
    for (std::int64_t i = 0; i < y.point_count; i += 13) {
        const auto k = static_cast<std::size_t>(i) * 3;
        const double r = 2 * std::sqrt(bp[k] * bp[k] + bp[k + 1] * bp[k + 1] + bp[k + 2] * bp[k + 2]);
        const double sx = ch(14, y.event_start + i), sy = ch(15, y.event_start + i), sz = ch(16, y.event_start + i);
        if (sx == 0 && sy == 0 && sz == 0) continue;
        ASSERT_GE(r, 1.0 - 1e-9) << i;
        ASSERT_LE(r, 2.0 + 1e-9) << i;
        const double len = std::sqrt(sx * sx + sy * sy + sz * sz);
        ASSERT_NEAR(2 * bp[k] / r, sx / len, 1e-9) << i;
    }
    expect_drawn(b);
}

void type_into(const MainWindow& w, const std::string& name, const std::string& text) {
    show_page_of(w, name);
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
    settle(50);
}

// The orientation sphere writes the turn between consecutive samples into channels 62 (pitch
// change), 63 (heading change folded into 0..180 degrees) and 64 (4096 x cosine of the angle
// between consecutive points); "ABS diff hdg, pitch colouring" makes 62 and 64 magnitudes. The
// page's colour range boxes narrow the colours: a range past every value gives every point the
// first colour; "Copy" brings the automatic-range boxes over, and an unreadable box is written back.
TEST_F(SphereKinds, OrientationSphereWritesTheTurnChannelsAndItsPageSetsTheColours) {
    const int v = make(VisKind::OrientationSphere);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::OrientationSphere);
    ASSERT_GT(z.point_count, 100);
    const double d2r = std::numbers::pi / 180;
    const auto direction = [&](std::int64_t s) {
        const double h = ch(133, s) * d2r, p = ch(140, s, 500.0) * d2r;
        return std::array<double, 3>{std::cos(p) * std::cos(h), std::sin(p), std::cos(p) * std::sin(h)};
    };
    const auto expected = [&](std::int64_t s, bool magnitudes) {
        const std::int64_t dp = static_cast<std::int64_t>(wb.store.at(140, s)) - wb.store.at(140, s - 1);
        std::int64_t dh = std::abs(static_cast<std::int64_t>(wb.store.at(133, s)) - wb.store.at(133, s - 1));
        while (dh >= 1'474'560) dh -= 1'474'560;
        if (dh > 737'280) dh = 1'474'560 - dh;
        const auto a = direction(s - 1), b = direction(s);
        double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        if (magnitudes) c = std::abs(c);
        return std::tuple{magnitudes ? std::abs(dp) : dp, dh, std::lround(4096 * c)};
    };
    const auto check = [&](bool magnitudes) {
        int turned = 0;
        for (std::int64_t s = z.event_start + 1; s < z.event_start + z.point_count; ++s) {
            const auto [p, h, c] = expected(s, magnitudes);
            ASSERT_EQ(wb.store.at(62, s), p) << s;
            ASSERT_EQ(wb.store.at(63, s), h) << s;
            ASSERT_NEAR(wb.store.at(64, s), c, 1) << s;
            turned += h != 0;
        }
        EXPECT_GT(turned, 10);
    };
    check(false);
    click(*win.w, "opengl_osphere_abs_diff_hdg_pitch_cb");
    ASSERT_TRUE(wb.controls.checked("opengl_osphere_abs_diff_hdg_pitch_cb"));
    check(true);

    const auto colours = [&] {
        std::set<std::tuple<float, float, float>> seen;
        const auto& c = blocks(v).new_3d_data_colour_array;
        for (std::int64_t i = 0; i < z.point_count; ++i) {
            const auto k = static_cast<std::size_t>(i) * 4;
            seen.insert({c[k], c[k + 1], c[k + 2]});
        }
        return seen.size();
    };
    ASSERT_TRUE(z.colour_by_channel);
    EXPECT_GT(colours(), 10u);
    type_into(*win.w, "osphere_col_AR_start_tb", "2");
    type_into(*win.w, "osphere_col_AR_stop_tb", "3");
    click(*win.w, "osphere_col_range_copy_button");
    EXPECT_EQ(wb.controls.text("osphere_col_R_start_tb"), "2");
    EXPECT_EQ(wb.controls.text("osphere_col_R_stop_tb"), "3");
    click(*win.w, "osphere_col_range_set_button");
    EXPECT_EQ(colours(), 1u);
    type_into(*win.w, "osphere_col_R_start_tb", "x");
    type_into(*win.w, "osphere_col_R_stop_tb", "1");
    click(*win.w, "osphere_col_range_set_button");
    EXPECT_EQ(wb.controls.text("osphere_col_R_start_tb"), "0");
    EXPECT_GT(colours(), 10u);
}

}  // namespace
}  // namespace vekt::testing
