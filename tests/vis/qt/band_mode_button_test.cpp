// The band-height buttons of the bar as a user meets them: a left click on "WL", "BM" or "ME"
// turns its band-height mode on, the button is then drawn lit (the green of an open panel's
// button), a press on the traces leaves the white lines where they are and the view says why;
// a second click turns the mode off, the button goes dark and the white lines follow presses
// again.
#include <QImage>
#include <gtest/gtest.h>

#include <string>

#include "app/view/frame_request.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

struct BandButton {
    ViewAction cell;
    const char* band;  // as the notice names it
    const char* label;
};

// White pixels of the help line along the bottom-left edge of the view (scene y -1.44 up to
// -1.395, from 0.05 in from the left edge over 2 scene units).
int help_line_pixels(const QImage& img, int W, int H) {
    const double left = -1.5 * W / static_cast<double>(H) + 0.05;
    const QPoint a = pixel_of(left, -1.39, W, H), b = pixel_of(left + 2.0, -1.445, W, H);
    int n = 0;
    for (int y = a.y(); y <= b.y(); ++y)
        for (int x = a.x(); x <= b.x(); ++x) n += near_colour(img.pixel(x, y), 255, 255, 255);
    return n;
}

TEST(BandModeButtons, AModeThatIsOnLightsItsButtonAndTheWhiteLinesSayWhyTheyStay) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    const int W = win.W(), H = win.H();
    const QPoint away = pixel_of(0.0, 1.2, W, H);
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;

    const BandButton buttons[] = {
        {ViewAction::WhiteLinesHeight, "White lines", "WL"},
        {ViewAction::BookmarksBand, "Bookmarks", "BM"},
        {ViewAction::MarkedEventsBand, "Marked Events", "ME"},
    };
    double along = 0.2;  // each button's presses land on another part of the traces
    for (const BandButton& b : buttons) {
        SCOPED_TRACE(b.label);
        along += 0.15;
        const int px = column_at(along, W, H);
        const QPoint on_traces(px, pixel_of(0.0, 0.5, W, H).y());
        const QPoint button = cell_pixel(b.cell, W, H);
        const int half = static_cast<int>(0.03 * H / 3.0);
        move(win.view(), away);
        const QImage before = frame(w);
        EXPECT_EQ(count_colour(before, button, half, 26, 89, 26), 0);
        const int quiet = help_line_pixels(before, W, H);

        click_at(win.view(), button);
        move(win.view(), away);
        const QImage lit = frame(w);
        EXPECT_GT(count_colour(lit, button, half, 26, 89, 26), half * half);

        // A left press on the traces does not move the left white line; the view says why.
        const std::int64_t left_line = wb.traces.window.values_slider_value;
        ASSERT_NE(white_line_at(px, W, H, L, R), left_line);
        click_at(win.view(), on_traces);
        move(win.view(), away);
        EXPECT_EQ(wb.traces.window.values_slider_value, left_line);
        const std::string notice = make_render_state(wb).help_line;
        EXPECT_EQ(notice, std::string("White lines held: the ") + b.band +
                              " band height controls are on (clicks set the band edges). Left click \"" + b.label +
                              "\" to end them.");
        EXPECT_GT(help_line_pixels(frame(w), W, H), quiet + 50);

        // Off again: the button is dark and the white line follows the press.
        click_at(win.view(), button);
        move(win.view(), away);
        EXPECT_EQ(count_colour(frame(w), button, half, 26, 89, 26), 0);
        EXPECT_EQ(make_render_state(wb).help_line.find("White lines held"), std::string::npos);
        click_at(win.view(), on_traces);
        EXPECT_EQ(wb.traces.window.values_slider_value, white_line_at(px, W, H, L, R));
    }
}

}  // namespace
}  // namespace vekt::testing
