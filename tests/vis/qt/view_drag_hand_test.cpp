// Turning a visualisation with the hand in the real window: a slot made with the ring, dragged
// with the left button, drawn turned (its axes where the turn computed here puts them), and with
// "Auto quads" ticked on its page the turn baked into the acceleration at the release.
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "store/channel_table.h"
#include "support/trackball_expectations.h"
#include "support/view_hand.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

TEST(ViewDragHand, ALeftDragTurnsTheSlotAndItIsDrawnTurnedThenAutoQuadsBakesTheTurn) {
    Window win("1000000");
    Workbench& wb = win.wb;
    VisState& vs = wb.vis;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    auto at = [&](double sx, double sy) { return pixel_of(sx, sy, W, H); };

    // An XYZ plot from the ring: it stands engaged at the view's centre.
    ASSERT_EQ(win.make_engaged(VisKind::DotPlot3d), 0);
    ASSERT_EQ(vs.myVizCreated, 1);
    ASSERT_EQ(vs.which_3d_engaged, 1);
    const Visualisation& v = vs.myViz[0];
    const double size = v.size;
    const double r = size * (H / 3) * 0.5;
    const QPoint c(v.screen_x, v.screen_y);

    // Axis k of the slot's scene, half way out, with the slot turned by m (orthographic: x and y
    // of the turned axis).
    auto axis_mid = [&](const M3& m, int k) {
        return at(v.desk_x + 0.5 * size * m[0][static_cast<std::size_t>(k)], v.desk_y + 0.5 * size * m[1][static_cast<std::size_t>(k)]);
    };
    const M3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    QImage img = frame(*win.w);
    EXPECT_GE(count_colour(img, axis_mid(id, 0), 2, 255, 64, 64), 5) << "x axis to the right";
    EXPECT_GE(count_colour(img, axis_mid(id, 1), 2, 64, 255, 64), 5) << "y axis up";

    // The drag: from 20 px right and 10 up of the centre to 15 left and 25 up.
    const QPoint a = c + QPoint(20, -10), b = c + QPoint(-15, -25);
    move(view, a);
    press(view, a, Qt::LeftButton);
    move(view, c + QPoint(5, -18), Qt::LeftButton);
    move(view, b, Qt::LeftButton);
    release(view, b, Qt::LeftButton);
    const M3 m = trackball(20, 10, -15, 25, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(v.rotation[static_cast<std::size_t>(4 * j + i)], m[i][j], 2e-5) << i << j;

    img = frame(*win.w);
    EXPECT_GE(count_colour(img, axis_mid(m, 0), 2, 255, 64, 64), 5) << "x axis turned";
    EXPECT_GE(count_colour(img, axis_mid(m, 1), 2, 64, 255, 64), 5) << "y axis turned";
    EXPECT_EQ(count_colour(img, axis_mid(id, 0), 1, 255, 64, 64), 0) << "nothing left where the x axis was";

    // "Auto quads" ticked on its page: the next turn goes into the acceleration at the release and
    // the slot is drawn unturned again.
    click(*win.w, "auto_quads_cb");
    ASSERT_TRUE(wb.controls.checked("auto_quads_cb"));
    const std::int64_t n = wb.store.target_events;
    const std::vector<std::int32_t> before(wb.store.channel(ch::acc_decoded_x), wb.store.channel(ch::acc_decoded_x) + n);
    move(view, a);
    press(view, a, Qt::LeftButton);
    move(view, b, Qt::LeftButton);
    release(view, b, Qt::LeftButton);
    const M3 both = [&] {
        const M3 t = trackball(20, 10, -15, 25, r);
        M3 p{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) p[i][j] += t[i][k] * m[k][j];
        return p;
    }();
    const std::int32_t* y = wb.store.channel(ch::acc_decoded_x + 1);
    const std::int32_t* z = wb.store.channel(ch::acc_decoded_x + 2);
    const std::int32_t* x = wb.store.channel(ch::acc_decoded_x);
    // The y and z before the bake are not kept here: x' = m00 x + m01 y + m02 z needs them, so
    // the turn is checked backwards: the turned vector turned back is the old x within a count.
    for (std::int64_t i = 0; i < n; i += 997) {
        const double back = both[0][0] * x[i] + both[1][0] * y[i] + both[2][0] * z[i];
        EXPECT_NEAR(back, before[static_cast<std::size_t>(i)], 3.0) << i;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(v.rotation[static_cast<std::size_t>(4 * j + i)], i == j ? 1.f : 0.f);
    img = frame(*win.w);
    EXPECT_GE(count_colour(img, axis_mid(id, 0), 2, 255, 64, 64), 5) << "drawn unturned again";
}

}  // namespace
}  // namespace vekt::testing
