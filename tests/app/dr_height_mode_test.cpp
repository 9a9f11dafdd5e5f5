// Height mode 3 of the dead-reckoned track (depth from the smoothed pressure) chosen with the
// scene's height-mode cell on the example recording: at the ends of the split, where the pressure
// smoothing window does not fit, the depth is that of the nearest smoothed sample, worked out here
// from the decoded pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/menu_hand.h"

namespace vekt::testing {
namespace {

class DrHeightMode : public MenuHandTest {
protected:
    void open_options_page() {
        click(cell("which_3d_reset_ready"), PressButton::Right);
        click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    }
    // Channel 7 under a centred boxcar of odd width w at sample i, truncated toward zero.
    std::int64_t smoothed_pressure(std::int64_t i, int w) const {
        std::int64_t sum = 0;
        for (std::int64_t k = i - w / 2; k <= i + w / 2; ++k) sum += wb.store.at(7, k);
        return sum / w;
    }
};

TEST_F(DrHeightMode, DepthAtTheSplitEdgesIsThatOfTheNearestSmoothedSample) {
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    open_options_page();
    ASSERT_EQ(slot(v).dr_settings.dr_height_mode, 1);
    click(cell("which_3d_dr_pressure_not_pitch_ready"));
    click(cell("which_3d_dr_pressure_not_pitch_ready"));
    ASSERT_EQ(slot(v).dr_settings.dr_height_mode, 3);
    ASSERT_TRUE(slot(v).dr_settings.dr_3d);

    const int w = wb.controls.value("pressure_smoothing_slider");
    ASSERT_EQ(w % 2, 1) << "an odd window keeps the reference below simple";
    const std::int64_t T = wb.store.target_events;
    const std::int64_t edge = w / 2;
    const double f = slot(v).dr_settings.dr_metres_per_bar;
    const double first_depth = -(static_cast<double>(smoothed_pressure(edge, w)) / 100000.0) * f;
    const double last_depth = -(static_cast<double>(smoothed_pressure(T - 1 - edge, w)) / 100000.0) * f;
    ASSERT_LT(first_depth, -1.0) << "the recording carries a pressure";

    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.sample.size(), 100u);
    ASSERT_EQ(t.sample.front(), 0);
    int at_edges = 0;
    for (std::size_t k = 0; k < t.sample.size(); ++k) {
        const std::int64_t i = t.sample[k];
        if (i < edge) {
            EXPECT_NEAR(t.height[k], first_depth, 1e-9) << "point " << k << " at sample " << i;
            ++at_edges;
        } else if (i > T - 1 - edge) {
            EXPECT_NEAR(t.height[k], last_depth, 1e-9) << "point " << k << " at sample " << i;
            ++at_edges;
        }
    }
    EXPECT_GE(at_edges, 1);
    // Nowhere does the depth jump between neighbouring points by a share of the whole depth.
    for (std::size_t k = 1; k < t.height.size(); ++k)
        ASSERT_LT(std::fabs(t.height[k] - t.height[k - 1]), 0.01 * std::fabs(first_depth))
            << "between points " << k - 1 << " and " << k;
}

}  // namespace
}  // namespace vekt::testing
