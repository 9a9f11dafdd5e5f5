// The magnetometer sphere the user's way: key M on the view over the loaded example makes a dot
// plot of the smoothed magnetometer (Ctrl + M: the unsmoothed one); the reference sphere set on
// the page and the synthetic sphere are drawn in the slot where its turn puts them; the limit of
// slots refuses key M with its message.
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/qt_wait.h"
#include "support/view_hand.h"
#include "vis/vis_slots.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

// A key typed on the view: the user first clicks into the window until the view has the focus
// (another window on a shared screen may hold it for a moment).
void key_on_view(QWidget* view, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    for (int attempt = 0; attempt < 50 && !view->hasFocus(); ++attempt) {
        view->activateWindow();
        view->setFocus(Qt::MouseFocusReason);
        settle(100);
    }
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClick(view, k, m);
    settle(100);
}

// The scene point turned by the slot's rotation (column-major 4x4; orthographic x and y).
QPoint turned(const Visualisation& v, double x, double y, double z, int W, int H) {
    const auto& m = v.rotation;
    const double qx = m[0] * x + m[4] * y + m[8] * z, qy = m[1] * x + m[5] * y + m[9] * z;
    return pixel_of(v.desk_x + v.size * qx, v.desk_y + v.size * qy, W, H);
}

TEST(MagSphereScene, KeyMMakesTheMagnetometerSphereAndItsReferenceAndSyntheticSpheresAreDrawn) {
    Window win{"1000000"};
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    const QImage before = frame(*win.w);
    key_on_view(win.view(), Qt::Key_M);
    ASSERT_EQ(wb.vis.myVizCreated, 1);
    const Visualisation& z = wb.vis.myViz[0];
    const VisSlotBlocks& b = wb.vis.slot_blocks[0];
    const SlotAnimation& anim = wb.vis.slot_animation[0];
    ASSERT_TRUE(wait_for([&] { return anim.grow_steps_left == 0 && anim.board_steps_left == 0; }, 20000));
    EXPECT_EQ(z.kind, VisKind::DotPlot3d);
    EXPECT_EQ(z.channel_1, 11);
    EXPECT_EQ(z.channel_2, 15);
    EXPECT_EQ(z.channel_3, 19);
    EXPECT_TRUE(b.mag.on);
    EXPECT_TRUE(b.mag.status.empty()) << b.mag.status;
    // The points are the smoothed magnetometer (channels 108-110) in units, halved.
    ASSERT_GT(z.point_count, 100);
    const double* p = b.new_3d_data_array.data();
    for (std::int32_t i = 0; i < z.point_count; i += 13) {
        const std::int64_t s = z.event_start + i;
        for (int a = 0; a < 3; ++a) ASSERT_NEAR(p[i * 3 + a], wb.store.at(108 + a, s) / 4096.0 * 0.5, 1e-9) << s;
    }

    // The reference sphere: three white circles of the radius set on the page.
    wb.controls.set_text("opengl_mag_sphere_value", "0.5");
    click(*win.w, "opengl_mag_sphere_radius_set_button");
    const QImage ref = frame(*win.w);
    int probed = 0, white = 0;
    for (int k = 0; k < 36; ++k) {
        const double t = 2 * std::numbers::pi * (k + 0.5) / 36, r = 0.5 * 0.5;
        for (const auto& q : {turned(z, r * std::cos(t), r * std::sin(t), 0, W, H), turned(z, 0, r * std::cos(t), r * std::sin(t), W, H)}) {
            ++probed;
            white += count_colour(ref, q, 1, 255, 255, 255) > 0;
        }
    }
    EXPECT_GE(white * 10, probed * 8) << white << " of " << probed;
    EXPECT_EQ(count_colour(before, turned(z, 0.25, 0, 0, W, H), 1, 255, 255, 255), 0);

    // The synthetic sphere (scale 1: radius half a unit) in yellow.
    click(*win.w, "which_3d_mag_synth_go");
    const QImage syn = frame(*win.w);
    probed = 0;
    int yellow = 0;
    for (int k = 0; k < 24; ++k) {
        const double a = 0.0628 * (5 + 2 * k), bb = 0.0628 * (3 * k % 100);
        const double r = 0.5 * 0.5;
        ++probed;
        yellow += count_colour(syn, turned(z, r * std::cos(a), r * std::sin(a) * std::cos(bb), r * std::sin(a) * std::sin(bb), W, H),
                               2, 255, 217, 0) > 0;
    }
    EXPECT_GE(yellow * 10, probed * 7) << yellow << " of " << probed;

    // Ctrl + M: the unsmoothed magnetometer; then up to the limit, where key M is refused.
    key_on_view(win.view(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.myVizCreated, 2);
    EXPECT_EQ(wb.vis.myViz[1].channel_1, 10);
    EXPECT_EQ(wb.vis.myViz[1].channel_3, 18);
    while (wb.vis.myVizCreated < max_vis_slots) {
        const int n = wb.vis.myVizCreated;
        key_on_view(win.view(), Qt::Key_M);
        ASSERT_EQ(wb.vis.myVizCreated, n + 1);
    }
    win.t.fakes.prompts.shown.clear();
    key_on_view(win.view(), Qt::Key_M);
    EXPECT_EQ(wb.vis.myVizCreated, max_vis_slots);
    ASSERT_FALSE(win.t.fakes.prompts.shown.empty());
    EXPECT_EQ(win.t.fakes.prompts.last_text(), vis_limit_message(max_vis_slots));
}

// The settings menu stands fixed at its default anchor after a load: column c, row r of its grid.
QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

int white_on_circle(const QImage& img, const Visualisation& z, double r, int W, int H) {
    int n = 0;
    for (int k = 0; k < 36; ++k) {
        const double t = 2 * std::numbers::pi * (k + 0.5) / 36;
        n += count_colour(img, turned(z, r * std::cos(t), r * std::sin(t), 0, W, H), 1, 255, 255, 255) > 0;
    }
    return n;
}

// The options page of the magnetometer sphere: its cell shows and hides the reference sphere, the
// wheel on it steps the radius by 0.05 units.
TEST(MagSphereScene, ItsMenuCellShowsTheReferenceSphereAndTheWheelStepsItsRadius) {
    Window win{"1000000"};
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    key_on_view(win.view(), Qt::Key_M);
    ASSERT_EQ(wb.vis.myVizCreated, 1);
    const Visualisation& z = wb.vis.myViz[0];
    const SlotAnimation& anim = wb.vis.slot_animation[0];
    ASSERT_TRUE(wait_for([&] { return anim.grow_steps_left == 0 && anim.board_steps_left == 0; }, 20000));
    ASSERT_EQ(wb.vis.which_3d_engaged, 1);
    // The reset cell held (right press), then its first value row: the options page.
    click_at(win.view(), menu_cell(0, 0, W, H), Qt::RightButton);
    click_at(win.view(), menu_cell(1, 0, W, H));
    EXPECT_FALSE(wb.vis.mag_tools.reference_on);
    click_at(win.view(), menu_cell(4, 3, W, H));
    ASSERT_TRUE(wb.vis.mag_tools.reference_on);
    EXPECT_DOUBLE_EQ(wb.vis.mag_tools.reference_radius, 0.3);
    EXPECT_GE(white_on_circle(frame(*win.w), z, 0.3 * 0.5, W, H), 30);

    wheel(win.view(), menu_cell(4, 3, W, H), true);
    EXPECT_NEAR(wb.vis.mag_tools.reference_radius, 0.35, 1e-12);
    const QImage wider = frame(*win.w);
    EXPECT_GE(white_on_circle(wider, z, 0.35 * 0.5, W, H), 30);

    click_at(win.view(), menu_cell(4, 3, W, H));
    EXPECT_FALSE(wb.vis.mag_tools.reference_on);
    EXPECT_LE(white_on_circle(frame(*win.w), z, 0.35 * 0.5, W, H), 3);
}

}  // namespace
}  // namespace vekt::testing
