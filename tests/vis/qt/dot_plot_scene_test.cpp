// The dot plots the user's way: the example recording loaded, an XY plot (kind 1), an XYZ plot
// (kind 2) and a rotation-correction plot (kind 12) made with the selector ring, their points
// checked against the channels they read (Accel X, Y, Z smoothed: channels 14, 15, 16 over 4096,
// halved in the fixed scale) and found in the view where the slot's turn puts them.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/view/vis_rebuild.h"
#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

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
TEST_F(DotScene, RingMadePlotsHoldTheirSamplesAndDrawThem) {
    for (int kind : {2, 1, 12}) {
        SCOPED_TRACE(kind);
        const QImage before = frame(*win.w);
        const int v = win.make_engaged(kind);
        release_engaged();
        const Visualisation& z = slot(v);
        ASSERT_EQ(z.kind, kind);
        ASSERT_EQ(z.scale_mode, 0);
        ASSERT_LT(z.event_start + 100, z.event_end);
        const std::int64_t n = static_cast<std::int64_t>(z.event_end) - z.event_start + 1;
        ASSERT_EQ(z.point_count, n);
        EXPECT_TRUE(blocks(v).dots.status.empty()) << blocks(v).dots.status;
        const double* p = blocks(v).new_3d_data_array.data();
        for (std::int64_t i = 0; i < n; i += 7) {
            const std::int64_t s = z.event_start + i;
            EXPECT_NEAR(p[i * 3], wb.store.at(14, s) / 4096.0 * 0.5, 1e-9) << "sample " << s;
            EXPECT_NEAR(p[i * 3 + 1], wb.store.at(15, s) / 4096.0 * 0.5, 1e-9) << "sample " << s;
            EXPECT_NEAR(p[i * 3 + 2], kind == 1 ? 0.0 : wb.store.at(16, s) / 4096.0 * 0.5, 1e-9) << "sample " << s;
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

// Clustering on with two nodes placed by hand: every point gets the cluster of its nearer node
// after the passes, and a second rebuild with nothing changed does not run the clustering again.
TEST_F(DotScene, ClusteringRunsOnceForUnchangedInputs) {
    const int v = win.make_engaged(2);
    release_engaged();
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    z.clustering_on = true;
    z.cluster_mode = 1;
    z.kmeans_nodes_added = 2;
    z.kmeans_hand_x[0] = -0.2f, z.kmeans_hand_y[0] = 0.f, z.kmeans_hand_z[0] = 0.f;
    z.kmeans_hand_x[1] = 0.2f, z.kmeans_hand_y[1] = 0.f, z.kmeans_hand_z[1] = 0.f;
    rebuild_after_vedba(wb);
    const DotPlotScene& s = blocks(v).dots;
    ASSERT_TRUE(s.kmeans.ran);
    const std::int64_t runs = s.cluster_runs;
    ASSERT_GE(runs, 1);
    // Each point's cluster is its nearer final node, but for the few (under one in a thousand)
    // the last pass's move carried across.
    int probed = 0, wrong = 0;
    const double* p = blocks(v).new_3d_data_array.data();
    for (std::int32_t i = 0; i < z.point_count; i += 11) {
        double d[2] = {0, 0};
        const float* c[2][3] = {{&z.kmeans_centre_x[0], &z.kmeans_centre_y[0], &z.kmeans_centre_z[0]},
                                {&z.kmeans_centre_x[1], &z.kmeans_centre_y[1], &z.kmeans_centre_z[1]}};
        for (int j = 0; j < 2; ++j)
            for (int a = 0; a < 3; ++a) d[j] += (p[i * 3 + a] - *c[j][a]) * (p[i * 3 + a] - *c[j][a]);
        if (std::abs(d[0] - d[1]) < 1e-4) continue;
        ++probed;
        wrong += s.kmeans.cluster[static_cast<std::size_t>(i)] != (d[0] < d[1] ? 1 : 2);
    }
    EXPECT_GE(probed, 50);
    EXPECT_LE(wrong * 100, probed);
    rebuild_after_vedba(wb);
    EXPECT_EQ(s.cluster_runs, runs) << "unchanged points and nodes: no new run";
}

}  // namespace
}  // namespace vekt::testing
