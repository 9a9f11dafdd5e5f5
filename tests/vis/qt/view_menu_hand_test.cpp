// Visualisations made and worked with the hand, through the real window: the selector ring opened
// on the background, a kind previewed by hovering and kept by a press, the slot engaged by its
// handle, its settings menu drawn where its cells answer, and the cells pressed.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

#include "support/view_hand.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

TEST(ViewMenuHand, TheRingMakesASlotItsHandleEngagesItAndItsMenuIsDrawnWhereItsCellsAnswer) {
    Window win("1000000");
    Workbench& wb = win.wb;
    VisState& vs = wb.vis;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    auto at = [&](double sx, double sy) { return pixel_of(sx, sy, W, H); };
    auto item = [&](int k) {
        const float t = static_cast<float>(k) * 6.28f / 18.f;
        return at(std::cos(t), std::sin(t));
    };
    // The menu sits fixed at its default anchor after a load; column c, row r of its grid.
    auto cell = [&](int c, int r) { return fixed_menu_cell(c, r, W, H); };
    const int cell_half = static_cast<int>(0.03 * H / 3.0) - 1;

    // Ctrl + right press on the background: the ring opens and is drawn (its items light blue).
    const QPoint background = at(0.35, -0.45);
    click_at(v, background, Qt::RightButton, Qt::ControlModifier);
    ASSERT_TRUE(vs.which_3d_main_menu);
    QImage img = frame(*win.w);
    EXPECT_GT(count_colour(img, item(5), 3, 77, 153, 230), 20);

    // Hovering the second item previews an XYZ plot; the item is highlighted.
    move(v, item(1));
    ASSERT_EQ(vs.myVizCreated, 1);
    EXPECT_EQ(vs.myViz[0].kind, VisKind::DotPlot3d);
    img = frame(*win.w);
    EXPECT_GT(count_colour(img, item(1), 3, 230, 140, 26), 20);
    // A left press keeps it: the ring is gone, the slot stays, engaged.
    click_at(v, item(1));
    EXPECT_FALSE(vs.which_3d_main_menu);
    ASSERT_EQ(vs.myVizCreated, 1);
    EXPECT_FALSE(vs.myViz[0].auto_rotate);
    EXPECT_EQ(vs.which_3d_engaged, 1);

    // Released with Ctrl + right on the background, engaged again with Ctrl + left on its handle.
    click_at(v, background, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(vs.which_3d_engaged, 0);
    img = frame(*win.w);
    EXPECT_LT(count_colour(img, cell(0, 9), cell_half, 38, 51, 77), 5) << "no menu while nothing is engaged";
    // A slot made by the ring stands at the view's centre: its handle at (W div 2, H - H div 2).
    ASSERT_EQ(vs.myViz[0].desk_x, 0.0);
    const QPoint handle(W / 2, H - H / 2);
    click_at(v, handle, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(vs.which_3d_engaged, 1);

    // The menu is drawn: the cells' fill where the hover test finds them; the hovered cell lit.
    img = frame(*win.w);
    for (int r : {6, 9, 12, 18}) EXPECT_GT(count_colour(img, cell(0, r), cell_half, 38, 51, 77), cell_half * cell_half) << r;
    img = frame_with_pointer_at(*win.w, v, cell(0, 9));
    EXPECT_GT(count_colour(img, cell(0, 9), cell_half, 230, 140, 26), cell_half * cell_half);
    EXPECT_LT(count_colour(img, cell(0, 12), cell_half, 230, 140, 26), 3);

    // Copy (row 12): a second slot over the first, the first stays engaged.
    click_at(v, cell(0, 12));
    ASSERT_EQ(vs.myVizCreated, 2);
    EXPECT_EQ(vs.myViz[1].name, vs.myViz[0].name + " (Copy)");
    EXPECT_EQ(vs.which_3d_engaged, 1);
    // Tracking (row 6) off.
    ASSERT_TRUE(vs.myViz[0].tracking);
    click_at(v, cell(0, 6));
    EXPECT_FALSE(vs.myViz[0].tracking);
    // Hide (row 18): the engaged slot is hidden, its copy is not.
    click_at(v, cell(0, 18));
    EXPECT_TRUE(vs.myViz[0].hidden);
    EXPECT_FALSE(vs.myViz[1].hidden);
    // Delete (row 9): the engaged slot goes, the copy moves up, nothing is engaged.
    const std::int32_t copy = vs.myViz[1].ident;
    click_at(v, cell(0, 9));
    ASSERT_EQ(vs.myVizCreated, 1);
    EXPECT_EQ(vs.myViz[0].ident, copy);
    EXPECT_EQ(vs.which_3d_engaged, 0);
    img = frame(*win.w);
    EXPECT_LT(count_colour(img, cell(0, 9), cell_half, 38, 51, 77), 5);
}

}  // namespace
}  // namespace vekt::testing
