// The control panels through the real window: a panel opened by a click on its bar button is drawn
// where its widgets answer, the widget under the pointer is lit, and a click on a widget acts.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/view/panel_actions.h"
#include "support/view_hand.h"
#include "frame/panel_widgets.h"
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

// The rows and columns of the image within `around` where colour (r, g, b) shows.
QRect colour_bounds(const QImage& img, QRect around, int r, int g, int b) {
    QRect box;
    around &= img.rect();
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (near_colour(img.pixel(x, y), r, g, b)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ViewPanels, AnOpenPanelIsDrawnWhereItsWidgetsAnswerAndTheHoveredOneIsLit) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    // "Clear Marked Events between white lines" and the button below it, as drawn on this view.
    const WidgetRect b5 = panel_widget_rect(panel_widget(5), W, H), b6 = panel_widget_rect(panel_widget(6), W, H);
    const double x0 = b5.x0, x1 = b5.x1, y0 = b5.y0, y1 = b5.y1;
    const QPoint centre = pixel_of((x0 + x1) / 2, (y0 + y1) / 2, W, H);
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
    EXPECT_LT(count_colour(img, W, H, b6.x0, b6.y0, b6.x1, b6.y1, 64, 64, 217), 5);
    // Lit as high as a button whose caption stands 12 pixels: its captions are 0.035 of the
    // button's 0.06, so at least 12 * 0.06 / 0.035 pixels (whole rows, the outline drawn over the
    // fill's top and bottom rows); and the caption's strokes in it span most of 12 rows.
    const QRect lit = colour_bounds(img, QRect(centre - QPoint(W / 2, H / 8), centre + QPoint(W / 2, H / 8)), 64, 64, 217);
    EXPECT_GE(lit.height() + 2, std::floor(12 * 0.06 / 0.035)) << lit.height();
    int top = img.height(), bottom = -1;
    for (int y = lit.top(); y <= lit.bottom(); ++y)
        for (int x = lit.left(); x <= lit.right(); ++x)
            if (near_colour(img.pixel(x, y), 230, 230, 230)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, 10) << "caption rows " << top << " .. " << bottom;

    // The pointer moves to the second button where it is drawn: the light follows it.
    const QPoint second = pixel_of((b6.x0 + b6.x1) / 2, (b6.y0 + b6.y1) / 2, W, H);
    img = frame_with_pointer_at(*win.w, v, second);
    EXPECT_LT(count_colour(img, W, H, x0, y0, x1, y1, 64, 64, 217), 5);
    EXPECT_GT(count_colour(img, W, H, b6.x0, b6.y0, b6.x1, b6.y1, 64, 64, 217), area);

    // A click on the "less than" choice turns it on: drawn green once the pointer has left it.
    const WidgetRect lt = panel_widget_rect(panel_widget(7), W, H), gt = panel_widget_rect(panel_widget(8), W, H);
    click_at(v, pixel_of((lt.x0 + lt.x1) / 2, (lt.y0 + lt.y1) / 2, W, H));
    img = frame_with_pointer_at(*win.w, v, pixel_of(0.0, -1.2, W, H));
    EXPECT_GT(count_colour(img, W, H, lt.x0, lt.y0, lt.x1, lt.y1, 26, 140, 26), 20);
    EXPECT_LT(count_colour(img, W, H, gt.x0, gt.y0, gt.x1, gt.y1, 26, 140, 26), 3);

    // Closed again by its bar button: nothing of it is drawn.
    click_at(v, cell_pixel(ViewAction::MarkedEventsPanel, W, H));
    ASSERT_FALSE(open_panel(wb).has_value());
    img = frame_with_pointer_at(*win.w, v, centre);
    EXPECT_LT(count_colour(img, W, H, x0, y0, x1, y1, 64, 64, 217), 5);
}

}  // namespace
}  // namespace vekt::testing
