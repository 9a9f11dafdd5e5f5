// The background through the real window: the background corner pressed and wheeled as a user
// does, then the frame's pixels where nothing else is drawn compared with the gradient worked out
// here from the corner's values.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "support/view_hand.h"
#include "frame/panel_widgets.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

struct Spot {
    int x, y;
};

// The colour the background should have on pixel row y (0 at the top) of a view H rows high: the
// top colour (intensity plus each colour value, or for the light mode 1 - intensity plus it,
// within 0 .. 1) at the top edge, that colour darkened by the gradient at the bottom edge (not
// in the flat mode), blended linearly between, taken at the row's centre.
std::array<double, 3> expected(const ViewStart& v, int mode, int y, int H) {
    const double base = mode == 3 ? 1.0 - v.which_3d_bkgd_intensity : v.which_3d_bkgd_intensity;
    const double col[3] = {v.which_3d_bkgd_col1, v.which_3d_bkgd_col2, v.which_3d_bkgd_col3};
    const double f = (y + 0.5) / H;  // 0 at the top edge, 1 at the bottom edge
    std::array<double, 3> out{};
    for (int k = 0; k < 3; ++k) {
        const double top = std::min(1.0, std::max(0.0, base + col[k]));
        const double bottom = mode == 2 ? top : top * (1.0 - v.which_3d_bkgd_grad);
        out[static_cast<std::size_t>(k)] = 255.0 * (top + (bottom - top) * f);
    }
    return out;
}

TEST(ViewBackground, TheCornerDrawsTheGradientOfItsValuesBehindEverything) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    int k = -1;
    for (std::size_t i = 0; i < corner_cells().size(); ++i)
        if (corner_cells()[i].button == CornerButton::Background) k = static_cast<int>(i);
    ASSERT_GE(k, 0);
    const QPoint corner = pixel_of(corner_centre_x(k, W, H), corner_centre_y(W, H), W, H);
    const QPoint away = pixel_of(0.0, -1.47, W, H);

    // Where the plain view is black, nothing else is drawn: those pixels show the background.
    move(v, away);
    QImage img = frame(*win.w);
    std::vector<Spot> spots;
    for (int y = 2; y < H - 2; y += 7)
        for (int x = 2; x < W - 2; x += 13)
            if (qRed(img.pixel(x, y)) == 0 && qGreen(img.pixel(x, y)) == 0 && qBlue(img.pixel(x, y)) == 0)
                spots.push_back({x, y});
    ASSERT_GT(spots.size(), 200u);
    // Some at the top and some at the bottom of the view, so the gradient shows.
    ASSERT_LT(std::min_element(spots.begin(), spots.end(), [](Spot a, Spot b) { return a.y < b.y; })->y, H / 4);
    ASSERT_GT(std::max_element(spots.begin(), spots.end(), [](Spot a, Spot b) { return a.y < b.y; })->y, 3 * H / 4);

    // The wheel over the corner: Ctrl the red, Shift the green, Alt the blue, Ctrl + Shift the
    // gradient, no modifier the intensity.
    for (int n = 0; n < 10; ++n) wheel(v, corner, true, Qt::ControlModifier);
    for (int n = 0; n < 20; ++n) wheel(v, corner, true, Qt::ShiftModifier);
    for (int n = 0; n < 5; ++n) wheel(v, corner, true, Qt::AltModifier);
    for (int n = 0; n < 8; ++n) wheel(v, corner, true, Qt::ControlModifier | Qt::ShiftModifier);
    for (int n = 0; n < 15; ++n) wheel(v, corner, false);
    const ViewStart& view = wb.base.view;
    ASSERT_GT(view.which_3d_bkgd_col1, 0.0);
    ASSERT_GT(view.which_3d_bkgd_col2, view.which_3d_bkgd_col1);
    ASSERT_GT(view.which_3d_bkgd_col3, 0.0);
    ASSERT_GT(view.which_3d_bkgd_grad, 0.2);
    ASSERT_LT(view.which_3d_bkgd_intensity, 0.3);

    // Still off: black as before.
    move(v, away);
    img = frame(*win.w);
    for (const Spot& s : spots) ASSERT_EQ(img.pixel(s.x, s.y) & 0xffffff, 0u) << s.x << " " << s.y;

    const CornerState& c = wb.interaction().panels.corner;
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        click_at(v, corner);
        ASSERT_EQ(c.which_3d_bkgd_enabled, mode);
        move(v, away);
        // The first mode fades in over a few frames.
        ASSERT_TRUE(wait_for(
            [&] {
                win.w->view()->request_frame();
                settle(20);
                return !c.which_3d_bkgd_enabled_first;
            },
            20000));
        img = frame(*win.w);
        // Some spots lie under the translucent black of the value box, black over the black of
        // the plain view (on a view of today's screen proportions it covers about a fifteenth of
        // it): there the background shows darker, never lighter or in another hue.
        int off = 0;
        for (const Spot& s : spots) {
            const std::array<double, 3> e = expected(view, mode, s.y, H);
            const QRgb p = img.pixel(s.x, s.y);
            const int got[3] = {qRed(p), qGreen(p), qBlue(p)};
            bool exact = true, darker = true;
            for (std::size_t k = 0; k < 3; ++k) {
                exact = exact && std::abs(got[k] - e[k]) <= 2.5;
                darker = darker && got[k] < e[k];
            }
            if (!exact) {
                ++off;
                EXPECT_TRUE(darker) << s.x << "," << s.y << " got " << got[0] << " " << got[1] << " " << got[2];
            }
        }
        EXPECT_LT(off, static_cast<int>(spots.size()) / 10) << "of " << spots.size();
    }
    // The fourth press turns it off again.
    click_at(v, corner);
    move(v, away);
    img = frame(*win.w);
    for (const Spot& s : spots) ASSERT_EQ(img.pixel(s.x, s.y) & 0xffffff, 0u);
}

}  // namespace
}  // namespace vekt::testing
