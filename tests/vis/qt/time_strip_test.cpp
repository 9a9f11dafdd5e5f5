// The time strip under the traces as a user meets it: it stands for the whole split, a left click
// puts the window's start where it is clicked and a right click its end. One click beyond the
// window does not squeeze the window to two samples: the window keeps its width and moves there.
// Resting on the strip, the view says what it does and how the whole split comes back, and that
// way (the left button dragged past the strip's left end, the right button past its right end)
// brings it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/view/frame_request.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// The split sample a press at pixel column px puts a window edge on: the fraction along the trace
// columns times the split's length, truncated, kept one below the last sample.
std::int64_t strip_sample(int px, int W, int H, std::int64_t T) {
    std::int64_t s = static_cast<std::int64_t>(fraction_at(px, W, H) * static_cast<double>(T));
    s = std::clamp<std::int64_t>(s, 0, T - 1);
    return s >= T - 1 ? T - 2 : s;
}

TEST(TimeStrip, AClickBeyondTheWindowMovesItWholeAndTheStripSaysHowTheWholeSplitComesBack) {
    Window win("4000");
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 1000);
    ASSERT_EQ(w.Left_extreme_value, 0);
    ASSERT_EQ(w.Right_extreme_value, T - 1);

    // Zoomed in on the first tenth of the split with the wheel.
    const int traces_y = pixel_of(0.0, 0.5, W, H).y();
    for (int k = 0; k < 40; ++k) wheel(win.view(), QPoint(column_at(0.05, W, H), traces_y), true);
    const std::int64_t width = w.Right_extreme_value - w.Left_extreme_value;
    ASSERT_GT(width, 20);
    ASSERT_LT(w.Right_extreme_value, T / 4);

    // Resting on the strip, the view says what the strip does and how the whole split returns.
    const int strip_y = pixel_of(0.0, -1.465, W, H).y();
    move(win.view(), QPoint(column_at(0.5, W, H), strip_y));
    EXPECT_EQ(make_render_state(wb).help_line,
              "Time strip = whole split: Left click sets the window start, Right click the window end   "
              "Whole split: drag Left past the strip left end, then Right past its right end");
    move(win.view(), QPoint(column_at(0.5, W, H), traces_y));
    EXPECT_EQ(make_render_state(wb).help_line.find("Time strip"), std::string::npos);

    // One click each: beyond the window the window moves whole; inside it the edge moves.
    struct Case {
        double f;
        Qt::MouseButton button;
        bool moves_whole;
    };
    const Case cases[] = {
        {0.8, Qt::LeftButton, true},     // start put past the end: the window follows
        {0.3, Qt::RightButton, true},    // end put before the start
        {0.998, Qt::LeftButton, true},   // at the strip's right end: the window ends on the split's end
        {0.02, Qt::RightButton, true},   // near the split's start
        {0.01, Qt::LeftButton, false},   // inside the window: the start moves, the window narrows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const std::int64_t L = w.Left_extreme_value, R = w.Right_extreme_value, n = R - L;
        const int px = column_at(c.f, W, H);
        const std::int64_t s = strip_sample(px, W, H, T);
        std::int64_t eL = L, eR = R;
        if (c.button == Qt::LeftButton) {
            eL = s;
            if (eL >= R) {
                eR = std::min(eL + n, T - 1);
                eL = eR - n;
            }
        } else {
            eR = std::max<std::int64_t>(s, 1);
            if (eR <= L) {
                eL = std::max<std::int64_t>(eR - n, 0);
                eR = eL + n;
            }
        }
        ASSERT_EQ((c.button == Qt::LeftButton ? s >= R : s <= L), c.moves_whole);
        click_at(win.view(), QPoint(px, strip_y), c.button);
        EXPECT_EQ(w.Left_extreme_value, eL);
        EXPECT_EQ(w.Right_extreme_value, eR);
        if (c.moves_whole) {
            EXPECT_EQ(w.Right_extreme_value - w.Left_extreme_value, width);
        }
        EXPECT_GT(w.Right_extreme_value - w.Left_extreme_value, 1);
    }

    // The way back the strip names: the left button pressed on the strip and dragged past its
    // left end, then the right button dragged past its right end.
    const QPoint mid(column_at(0.5, W, H), strip_y);
    const QPoint past_left(column_at(0.0, W, H) - 20, strip_y), past_right(column_at(1.0, W, H) + 20, strip_y);
    move(win.view(), mid);
    press(win.view(), mid, Qt::LeftButton);
    move(win.view(), past_left, Qt::LeftButton);
    release(win.view(), past_left, Qt::LeftButton);
    EXPECT_EQ(w.Left_extreme_value, 0);
    move(win.view(), mid);
    press(win.view(), mid, Qt::RightButton);
    move(win.view(), past_right, Qt::RightButton);
    release(win.view(), past_right, Qt::RightButton);
    EXPECT_EQ(w.Left_extreme_value, 0);
    EXPECT_EQ(w.Right_extreme_value, T - 1);
}

}  // namespace
}  // namespace vekt::testing
