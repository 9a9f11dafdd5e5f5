// The control panels through the real window: a panel opened by a click on its bar button is drawn
// where its widgets answer, the widget under the pointer is lit, and a click on a widget acts.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

#include "app/view/panel_actions.h"
#include "support/view_hand.h"
#include "view/panel_widgets.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

// Pixels of colour (r, g, b) inside the rectangle x0..x1, y0..y1 (scene units).
int count_colour(const QImage& img, int W, int H, double x0, double y0, double x1, double y1, int r, int g, int b) {
    const QPoint a = pixel_of(x0, y1, W, H), z = pixel_of(x1, y0, W, H);
    int n = 0;
    for (int y = a.y() + 1; y < z.y(); ++y)
        for (int x = a.x() + 1; x < z.x(); ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) n += near_colour(img.pixel(x, y), r, g, b);
    return n;
}

TEST(ViewPanels, AnOpenPanelIsDrawnWhereItsWidgetsAnswerAndTheHoveredOneIsLit) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    // "Clear Marked Events between white lines": a button centred at (-1.81, 1.02), half size 0.6 x 0.03.
    const double x0 = -1.81 - 0.6, x1 = -1.81 + 0.6, y0 = 1.02 - 0.03, y1 = 1.02 + 0.03;
    const QPoint centre = pixel_of(-1.81, 1.02, W, H);
    const int area = static_cast<int>((x1 - x0) * H / 3.0 * (y1 - y0) * H / 3.0);

    // Closed: nothing lit there, even with the pointer over the place.
    QImage img = frame_with_pointer_at(*win.w, v, centre);
    EXPECT_LT(count_colour(img, W, H, x0, y0, x1, y1, 64, 64, 217), 5);

    click_at(v, cell_pixel(ViewAction::MarkedEventsPanel, W, H));
    ASSERT_EQ(open_panel(wb), Panel::MarkedEvents);
    move(v, centre);
    ASSERT_EQ(wb.interaction().panels.hovered, 5);
    img = frame_with_pointer_at(*win.w, v, centre);
    // The button is lit (its caption is drawn over much of it).
    EXPECT_GT(count_colour(img, W, H, x0, y0, x1, y1, 64, 64, 217), area / 3);
    // The neighbouring button just below is drawn but not lit.
    EXPECT_LT(count_colour(img, W, H, -1.03 - 1.38, 0.92 - 0.03, -1.03 + 1.38, 0.92 + 0.03, 64, 64, 217), 5);

    // The pointer moves to the second button: the light follows it.
    const QPoint second = pixel_of(-1.03, 0.92, W, H);
    img = frame_with_pointer_at(*win.w, v, second);
    EXPECT_LT(count_colour(img, W, H, x0, y0, x1, y1, 64, 64, 217), 5);
    EXPECT_GT(count_colour(img, W, H, -1.03 - 1.38, 0.92 - 0.03, -1.03 + 1.38, 0.92 + 0.03, 64, 64, 217), area);

    // A click on the "less than" choice turns it on: drawn green once the pointer has left it.
    click_at(v, pixel_of(0.43, 0.92, W, H));
    img = frame_with_pointer_at(*win.w, v, pixel_of(0.0, -1.2, W, H));
    EXPECT_GT(count_colour(img, W, H, 0.43 - 0.04, 0.92 - 0.03, 0.43 + 0.04, 0.92 + 0.03, 26, 140, 26), 20);
    EXPECT_LT(count_colour(img, W, H, 0.53 - 0.04, 0.92 - 0.03, 0.53 + 0.04, 0.92 + 0.03, 26, 140, 26), 3);

    // Closed again by its bar button: nothing of it is drawn.
    click_at(v, cell_pixel(ViewAction::MarkedEventsPanel, W, H));
    ASSERT_FALSE(open_panel(wb).has_value());
    img = frame_with_pointer_at(*win.w, v, centre);
    EXPECT_LT(count_colour(img, W, H, x0, y0, x1, y1, 64, 64, 217), 5);
}

}  // namespace
}  // namespace vekt::testing
