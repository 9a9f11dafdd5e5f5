// The network demonstration drawn in the view of the real window over the loaded example: ticking
// the "NW" page's display box draws a square dot at every point of the network (its X and Y placed
// over the middle of the view, computed here from the points), unticking takes them away.
#include <gtest/gtest.h>

#include <cmath>

#include "app/instruments/instruments_state.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

TEST(NetworkView, TheDisplayBoxDrawsEveryPointInTheView) {
    Window win("1000000");
    MainWindow& w = *win.w;
    Workbench& wb = win.wb;
    wb.controls.set_value("opengl_brain_neurons", 300);
    click(w, "opengl_brain_cb");
    ASSERT_TRUE(wait_for([&] { return wb.instruments && instruments(wb).brain; }, 10000));
    const BrainNetwork& n = instruments(wb).brain_network;
    ASSERT_EQ(n.neurons, 300);

    // Dots are (1, 0.85, 0.3); a point lies 1.2 scene units per unit of X and Y from the centre.
    auto dots_found = [&](const QImage& img) {
        int found = 0;
        for (int p = 0; p < n.neurons; ++p) {
            const QPoint at = pixel_of(1.2 * n.xyz[3 * static_cast<std::size_t>(p)], 1.2 * n.xyz[3 * static_cast<std::size_t>(p) + 1],
                                       win.W(), win.H());
            found += count_colour(img, at, 1, 255, 217, 77) > 0;
        }
        return found;
    };
    const int shown = dots_found(frame(w));
    EXPECT_GE(shown, 270) << "of 300 points";

    click(w, "opengl_brain_cb");
    ASSERT_TRUE(wait_for([&] { return !wb.controls.checked("opengl_brain_cb"); }, 10000));
    EXPECT_LE(dots_found(frame(w)), 10);
}

}  // namespace
}  // namespace vekt::testing
