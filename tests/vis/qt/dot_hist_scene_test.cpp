// The dot plot's axis histograms in the view: an XYZ plot made with the ring on the example
// recording; its x and y histograms, counted here from the channels the plot reads (Accel X and Y
// smoothed, channels 14 and 15 over 4096, halved in the fixed scale), stand as red bars below the
// cloud and green bars left of it, each as long as its count against the tallest.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "support/qt_wait.h"
#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint turned(const Visualisation& v, double x, double y, double z, int W, int H) {
    const auto& m = v.rotation;
    const double qx = m[0] * x + m[4] * y + m[8] * z, qy = m[1] * x + m[5] * y + m[9] * z;
    return pixel_of(v.desk_x + v.size * qx, v.desk_y + v.size * qy, W, H);
}

TEST(DotHistScene, TheAxisHistogramsStandBesideTheCloud) {
    Window win{"1000000"};
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    const int v = win.make_engaged(VisKind::DotPlot3d);
    click_at(win.view(), pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    const SlotAnimation& anim = wb.vis.slot_animation[static_cast<std::size_t>(v)];
    ASSERT_TRUE(wait_for([&] { return anim.grow_steps_left == 0 && anim.board_steps_left == 0; }, 20000));
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    ASSERT_EQ(z.scale_mode, 0);
    const int res = z.resolution;
    ASSERT_GT(res, 1);
    const std::int64_t n = static_cast<std::int64_t>(z.event_end) - z.event_start + 1;
    ASSERT_EQ(z.point_count, n);

    // Each axis: values, limits, the counts of the bins, the scene extent of the cloud.
    struct Axis {
        std::vector<double> v;
        double lo = 0, hi = 0;
        std::vector<int> count;
    };
    Axis ax[3];
    for (int a = 0; a < 3; ++a) {
        for (std::int64_t i = 0; i < n; ++i) ax[a].v.push_back(wb.store.at(14 + a, z.event_start + i) / 4096.0);
        ax[a].lo = *std::min_element(ax[a].v.begin(), ax[a].v.end());
        ax[a].hi = *std::max_element(ax[a].v.begin(), ax[a].v.end());
        ASSERT_GT(ax[a].hi, ax[a].lo) << a;
        ax[a].count.assign(static_cast<std::size_t>(res), 0);
        for (double x : ax[a].v) ++ax[a].count[static_cast<std::size_t>(std::clamp(static_cast<int>((x - ax[a].lo) / (ax[a].hi - ax[a].lo) * (res - 1)), 0, res - 1))];
    }
    const auto scene = [&](int a, double share) { return 0.5 * (ax[a].lo + (ax[a].hi - ax[a].lo) * share); };

    const QImage img = frame(*win.w);
    for (int a = 0; a < 2; ++a) {
        SCOPED_TRACE(a == 0 ? "x bars" : "y bars");
        const std::vector<int>& c = ax[a].count;
        const int peak = *std::max_element(c.begin(), c.end());
        std::vector<int> order(static_cast<std::size_t>(res));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int p, int q) { return c[static_cast<std::size_t>(p)] > c[static_cast<std::size_t>(q)]; });
        int probed = 0, found = 0;
        for (int k = 0; k < 10; ++k) {
            const int j = order[static_cast<std::size_t>(k)];
            const double len = 0.3 * c[static_cast<std::size_t>(j)] / peak;
            const double along = scene(a, (j + 0.5) / res);
            // Two thirds out along the bar, clear of the cloud.
            const QPoint q = a == 0 ? turned(z, along, scene(1, 0) - len * 0.67, scene(2, 0), W, H)
                                    : turned(z, scene(0, 0) - len * 0.67, along, scene(2, 0), W, H);
            ++probed;
            found += count_colour(img, q, 2, a == 0 ? 255 : 0, a == 0 ? 0 : 255, 0) > 0;
        }
        EXPECT_GE(found * 10, probed * 7) << found << " of " << probed;
    }
}

}  // namespace
}  // namespace vekt::testing
