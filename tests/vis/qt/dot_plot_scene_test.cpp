// The dot plots the user's way: the example recording loaded, an XY plot (kind 1), an XYZ plot
// (kind 2) and a rotation-correction plot (kind 12) made with the selector ring, their points
// checked against the channels they read (Accel X, Y, Z smoothed: channels 14, 15, 16 over 4096,
// halved in the fixed scale) and found in the view where the slot's turn puts them.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "app/kinds/vis_rebuild.h"
#include "store/split_state.h"
#include "support/qt_wait.h"
#include "support/view_hand.h"
#include "frame/view_hit_cells.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

// The settings menu stands fixed at its default anchor after a load: column c, row r of its grid.
QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }
// The reset cell held (right press), then its first value row: the options page.
void open_options_page(Window& win) {
    click_at(win.view(), menu_cell(0, 0, win.W(), win.H()), Qt::RightButton);
    click_at(win.view(), menu_cell(1, 0, win.W(), win.H()));
}

QPoint slot_pixel(const Visualisation& v, double x, double y, int W, int H) {
    return pixel_of(v.desk_x + v.size * x, v.desk_y + v.size * y, W, H);
}
// The scene point turned by the slot's rotation (column-major 4x4; orthographic x and y).
QPoint turned(const Visualisation& v, double x, double y, double z, int W, int H) {
    const auto& m = v.rotation;
    const double qx = m[0] * x + m[4] * y + m[8] * z, qy = m[1] * x + m[5] * y + m[9] * z;
    return slot_pixel(v, qx, qy, W, H);
}
int changed_near(const QImage& a, const QImage& b, QPoint c, int half) {
    int n = 0;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            if (x >= 0 && y >= 0 && x < a.width() && y < a.height()) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class DotScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const VisSlotBlocks& blocks(int v) const { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
    void release_engaged() {
        click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
        ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    }
};

// Each plot made with the ring holds one point per sample of its range at the channels' values
// (fixed half scale), and the points are drawn where they stand.
TEST(DotSceneKinds, RingMadePlotsHoldTheirSamplesAndDrawThem) {
    for (VisKind kind : {VisKind::DotPlot3d, VisKind::DotPlot2d, VisKind::RotationCorrection}) {
        SCOPED_TRACE(kind_number(kind));
        Window win{"1000000"};
        Workbench& wb = win.wb;
        const int W = win.W(), H = win.H();
        const QImage before = frame(*win.w);
        const int v = win.make_engaged(kind);
        click_at(win.view(), pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
        ASSERT_EQ(wb.vis.which_3d_engaged, 0);
        const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
        const SlotAnimation& anim = wb.vis.slot_animation[static_cast<std::size_t>(v)];
        ASSERT_TRUE(wait_for([&] { return anim.grow_steps_left == 0 && anim.board_steps_left == 0; }, 20000));
        ASSERT_EQ(z.kind, kind);
        ASSERT_EQ(z.scale_mode, 0);
        ASSERT_LT(z.event_start + 100, z.event_end);
        const std::int64_t n = static_cast<std::int64_t>(z.event_end) - z.event_start + 1;
        ASSERT_EQ(z.point_count, n);
        const VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
        EXPECT_TRUE(b.dots.status.empty()) << b.dots.status;
        const double* p = b.new_3d_data_array.data();
        for (std::int64_t i = 0; i < n; i += 7) {
            const std::int64_t s = z.event_start + i;
            EXPECT_NEAR(p[i * 3], wb.store.at(14, s) / 4096.0 * 0.5, 1e-9) << "sample " << s;
            EXPECT_NEAR(p[i * 3 + 1], wb.store.at(15, s) / 4096.0 * 0.5, 1e-9) << "sample " << s;
            EXPECT_NEAR(p[i * 3 + 2], kind == VisKind::DotPlot2d ? 0.0 : wb.store.at(16, s) / 4096.0 * 0.5, 1e-9) << "sample " << s;
        }
        const QImage img = frame(*win.w);
        int probed = 0, found = 0;
        for (std::int64_t i = 0; i < n; i += std::max<std::int64_t>(n / 40, 1)) {
            const QPoint q = turned(z, p[i * 3], p[i * 3 + 1], p[i * 3 + 2], W, H);
            ++probed;
            found += changed_near(img, before, q, 1) > 0;
        }
        EXPECT_GE(found * 10, probed * 9) << found << " of " << probed;
    }
}

// Clustering on with random nodes: each point's cluster is its nearer final node but for the few
// the last pass carried across; pointer moves over the plot and a rebuild with nothing changed do
// not run the clustering again, a node more does.
TEST_F(DotScene, ClusteringRunsOnlyWhenItsInputsChange) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = slot(v);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(z.clustering_on);
    ASSERT_EQ(z.cluster_mode, 0);
    const DotPlotScene& s = blocks(v).dots;
    ASSERT_TRUE(s.kmeans.ran);
    const std::size_t k = s.kmeans.nodes.size() / 3;
    ASSERT_EQ(k, static_cast<std::size_t>(z.kmeans_node_count));
    const double* p = blocks(v).new_3d_data_array.data();
    int probed = 0, wrong = 0;
    for (std::int32_t i = 0; i < z.point_count; i += 11) {
        if (s.kmeans.grey[static_cast<std::size_t>(i)]) continue;
        std::size_t best = 0;
        double bd = 1e300;
        for (std::size_t j = 0; j < k; ++j) {
            double d = 0;
            for (std::size_t a = 0; a < 3; ++a) d += std::pow(p[i * 3 + static_cast<std::int32_t>(a)] - s.kmeans.nodes[j * 3 + a], 2);
            if (d < bd) bd = d, best = j;
        }
        ++probed;
        wrong += s.kmeans.cluster[static_cast<std::size_t>(i)] != static_cast<std::int32_t>(best) + 1;
    }
    EXPECT_GE(probed, 50);
    EXPECT_LE(wrong * 100, probed);

    const std::int64_t runs = s.cluster_runs;
    for (int step = 0; step < 5; ++step) move(view, slot_pixel(z, -0.3 + 0.1 * step, 0.2, W, H));
    rebuild_after_vedba(wb);
    EXPECT_EQ(s.cluster_runs, runs) << "unchanged points and nodes: no new run";
    wheel(view, menu_cell(2, 13, W, H), true);
    EXPECT_EQ(s.cluster_runs, runs + 1);
}

// "Realtime cluster honing" pressed: the window's own loop runs the passes one a frame with no
// further input, the points change colour between the first pass and the last, and the honing
// ends on the clusters of the whole run.
TEST_F(DotScene, HoningRunsPassByPassOnTheWindowsFrames) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = slot(v);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(z.clustering_on);
    const DotPlotScene& s = blocks(v).dots;
    ASSERT_TRUE(s.kmeans.ran);
    ASSERT_GE(s.kmeans.passes, 3);
    const std::vector<std::int32_t> whole = s.kmeans.cluster;
    const int passes = s.kmeans.passes;

    click_at(view, menu_cell(3, 3, W, H));
    ASSERT_TRUE(z.kmeans_realtime_honing);
    std::set<int> seen;
    const auto n = static_cast<std::size_t>(z.point_count) * 4;
    const float* colours = blocks(v).new_3d_data_colour_array.data();
    const std::vector<float> first(colours, colours + n);
    ASSERT_TRUE(wait_for(
        [&] {
            if (s.honing_active) seen.insert(s.honing.r.passes);
            return !s.honing_active;
        },
        30000));
    EXPECT_FALSE(seen.empty()) << "the honing was seen under way";
    EXPECT_EQ(s.kmeans.passes, passes);
    EXPECT_EQ(s.kmeans.cluster, whole);
    EXPECT_NE(std::vector<float>(colours, colours + n), first) << "the first pass's colours were replaced";
}

// The clustering cells: Ctrl on the cluster cell counts the mode round to random nodes, a plain
// press (the reset cell held) switches clustering on, its wheel adds a node. Ctrl on the
// marked-event cell writes each point's cluster into the marked events of its sample (0 for the
// rest of the split); a later rebuild writes them again; Ctrl once more gives back the marks the
// user had before the first write.
TEST_F(DotScene, ClustersBecomeMarkedEventsAndTheEarlierMarksComeBack) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = slot(v);
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(z.cluster_mode, 0);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(z.clustering_on);
    wheel(view, menu_cell(2, 13, W, H), true);
    ASSERT_EQ(z.kmeans_node_count, 5);
    const DotPlotScene& s = blocks(v).dots;
    ASSERT_TRUE(s.kmeans.ran);
    ASSERT_EQ(s.kmeans.nodes.size(), 15u);

    const std::int64_t T = wb.store.target_events;
    std::vector<std::int32_t> before(static_cast<std::size_t>(T));
    for (std::int64_t i = 0; i < T; ++i) before[static_cast<std::size_t>(i)] = wb.store.at(87, i);

    const auto expect_clusters_marked = [&](const char* when) {
        std::vector<std::int32_t> want(static_cast<std::size_t>(T), 0);
        ASSERT_EQ(s.last.refs.size(), static_cast<std::size_t>(z.point_count));
        for (std::size_t p = 0; p < s.last.refs.size(); ++p)
            want[static_cast<std::size_t>(z.event_start + s.last.refs[p])] = s.kmeans.grey[p] ? 0 : s.kmeans.node[p] + 1;
        std::int64_t wrong = 0, marked = 0;
        for (std::int64_t i = 0; i < T; ++i) {
            wrong += wb.store.at(87, i) != want[static_cast<std::size_t>(i)];
            marked += wb.store.at(87, i) > 0;
        }
        EXPECT_EQ(wrong, 0) << when;
        EXPECT_GT(marked, 0) << when;
    };
    click_at(view, menu_cell(3, 5, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(z.kmeans_to_marked_events);
    expect_clusters_marked("first write");
    rebuild_after_vedba(wb);
    expect_clusters_marked("second write");

    click_at(view, menu_cell(3, 5, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_FALSE(z.kmeans_to_marked_events);
    std::int64_t differ = 0;
    for (std::int64_t i = 0; i < T; ++i) differ += wb.store.at(87, i) != before[static_cast<std::size_t>(i)];
    EXPECT_EQ(differ, 0) << "the user's marks are back";
}

// Two cells share (3, 16): while clustering is on the loop-axis cell takes the press (with the
// reset cell held), and only it; with clustering off the quadrant cell does.
TEST_F(DotScene, CellsThatSharePositionsFireOnce) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = slot(v);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(z.clustering_on);
    for (int row : {16, 17, 18}) click_at(view, menu_cell(3, row, W, H));
    EXPECT_FALSE(z.kmeans_use_x);
    EXPECT_FALSE(z.kmeans_use_y);
    EXPECT_FALSE(z.kmeans_use_z);
    EXPECT_FALSE(z.kmeans_quads_xy || z.kmeans_quads_xz || z.kmeans_quads_yz);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_FALSE(z.clustering_on);
    for (int row : {16, 17, 18}) click_at(view, menu_cell(3, row, W, H));
    EXPECT_TRUE(z.kmeans_quads_xy && z.kmeans_quads_xz && z.kmeans_quads_yz);
    EXPECT_FALSE(z.kmeans_use_x || z.kmeans_use_y || z.kmeans_use_z);
}

// The scale cell counts the modes round: data limits put every point within -0.5 .. 0.5 by its
// axis's smallest and largest value; the copy-limits cell then makes those the user's, and the
// third mode gives the same points. The marked-event wheel row filters: value 1 keeps only samples
// marked 1, and a plot with none says so and draws nothing.
TEST_F(DotScene, ScaleModesCopyLimitsAndTheMarkedEventFilter) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = slot(v);
    click_at(view, menu_cell(2, 6, W, H));
    ASSERT_EQ(z.scale_mode, 1);
    const std::int64_t n = static_cast<std::int64_t>(z.event_end) - z.event_start + 1;
    ASSERT_EQ(z.point_count, n);
    std::array<double, 6> lim{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
    for (std::int64_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            const double x = wb.store.at(14 + a, z.event_start + i) / 4096.0;
            lim[static_cast<std::size_t>(2 * a)] = std::min(lim[static_cast<std::size_t>(2 * a)], x);
            lim[static_cast<std::size_t>(2 * a + 1)] = std::max(lim[static_cast<std::size_t>(2 * a + 1)], x);
        }
    const auto check = [&](const char* when) {
        const double* p = blocks(v).new_3d_data_array.data();
        for (std::int64_t i = 0; i < n; i += 5)
            for (int a = 0; a < 3; ++a) {
                const double x = wb.store.at(14 + a, z.event_start + i) / 4096.0;
                const double lo = lim[static_cast<std::size_t>(2 * a)], hi = lim[static_cast<std::size_t>(2 * a + 1)];
                ASSERT_NEAR(p[i * 3 + a], hi == lo ? 0.0 : (x - lo) / (hi - lo) - 0.5, 1e-9) << when << " sample " << i << " axis " << a;
            }
    };
    check("data limits");
    click_at(view, menu_cell(2, 8, W, H));
    for (std::size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(z.auto_limits[8 + k], lim[k]);
    click_at(view, menu_cell(2, 6, W, H));
    ASSERT_EQ(z.scale_mode, 2);
    check("user limits");

    wheel(view, menu_cell(2, 14, W, H), true);
    ASSERT_EQ(z.marked_events_value, 1);
    std::int64_t ones = 0;
    for (std::int64_t i = 0; i < n; ++i) ones += wb.store.at(87, z.event_start + i) == 1;
    EXPECT_EQ(z.point_count, ones);
    if (ones == 0) {
        EXPECT_FALSE(blocks(v).dots.status.empty());
    }
}

// On a recording of several splits: the clusters written as marked events, the second split loaded
// from the navigator and the first loaded back: the first split's marks are its clusters again;
// Ctrl on the marked-event cell then gives back the whole file's earlier marks.
TEST(DotSceneSplits, ClusterMarksSurviveASplitSwitchAndTheEarlierMarksComeBack) {
    Window win("4000");
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const int n = static_cast<int>(wb.split.number_of_files);
    ASSERT_GE(n, 2);
    std::vector<std::uint8_t> global_before(wb.store.marked_events_global.data(),
                                            wb.store.marked_events_global.data() + wb.store.marked_events_global.size());
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const DotPlotScene& s = wb.vis.slot_blocks[static_cast<std::size_t>(v)].dots;
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(z.clustering_on);
    click_at(view, menu_cell(3, 5, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(z.kmeans_to_marked_events);
    const std::int64_t T = wb.store.target_events;
    std::vector<std::int32_t> marks(static_cast<std::size_t>(T));
    for (std::int64_t i = 0; i < T; ++i) marks[static_cast<std::size_t>(i)] = wb.store.at(87, i);
    std::int64_t marked = 0;
    for (std::size_t p = 0; p < s.last.refs.size(); ++p) {
        const std::int32_t want = s.kmeans.grey[p] ? 0 : s.kmeans.node[p] + 1;
        ASSERT_EQ(marks[static_cast<std::size_t>(z.event_start + s.last.refs[p])], want) << "point " << p;
        marked += want > 0;
    }
    ASSERT_GT(marked, 0);

    const auto load_split = [&](int index) {
        click_at(view, cell_pixel(ViewAction::SplitNavigation, W, H));
        ASSERT_TRUE(wb.vis.trace_view._3d_2d_split_navigate_enabled);
        const SplitCell c = drawn_split_cell(navigator_split_cell(index, n), W, H);
        click_at(view, pixel_of(c.x, c.y, W, H));
        click_at(view, cell_pixel(ViewAction::NavigatorLoad, W, H));
        ASSERT_TRUE(wait_for([&] { return idle(wb, *win.loop, *win.w) && wb.split.split_loaded_tb_value == index + 1; }, 60000)) << "split " << wb.split.split_loaded_tb_value << " busy " << !idle(wb, *win.loop, *win.w);
        settle();
    };
    click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    load_split(1);
    load_split(0);
    ASSERT_EQ(wb.store.target_events, T);
    for (std::int64_t i = 0; i < T; ++i) ASSERT_EQ(wb.store.at(87, i), marks[static_cast<std::size_t>(i)]) << "sample " << i;

    if (wb.vis.which_3d_engaged != v + 1) {
        click_at(view, pixel_of(z.desk_x, z.desk_y, W, H), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(wb.vis.which_3d_engaged, v + 1);
    }
    if (!wb.vis.which_3d_selected_reset_ready1_hold) open_options_page(win);
    click_at(view, menu_cell(3, 5, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_FALSE(z.kmeans_to_marked_events);
    ASSERT_EQ(static_cast<std::size_t>(wb.store.marked_events_global.size()), global_before.size());
    std::int64_t differ = 0;
    for (std::size_t i = 0; i < global_before.size(); ++i) differ += wb.store.marked_events_global[i] != global_before[i];
    EXPECT_EQ(differ, 0);
    for (std::int64_t i = 0; i < T; ++i) ASSERT_EQ(wb.store.at(87, i), global_before[static_cast<std::size_t>(split_start(wb.split, 1) + i)]);
}

}  // namespace
}  // namespace vekt::testing
