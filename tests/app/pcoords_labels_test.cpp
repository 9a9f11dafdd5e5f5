// Parallel coordinates (kind 16) on the example, worked through the view's own handlers: each axis
// is named under its foot by the selection it reads, from the slot's glyph labels, and follows the
// axis count; the wheel over the opacity cell makes every line more or less opaque (a notch of
// three lines 0.01), bounded to 0.01 .. 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/view/frame_request.h"
#include "support/menu_hand.h"
#include "vis/channel_selection.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

class PcoordsLabels : public MenuHandTest {
protected:
    std::vector<TrackText> texts(int v) const {
        const RenderState s = make_render_state(wb);
        return static_cast<std::size_t>(v) < s.track_scenes.size() ? s.track_scenes[static_cast<std::size_t>(v)].texts
                                                                    : std::vector<TrackText>{};
    }
    // The names under the axes, left to right, and where they start.
    std::vector<std::string> axis_names(int v, std::vector<double>* xs = nullptr) const {
        std::vector<std::string> out;
        for (const TrackText& t : texts(v))
            if (t.y < -1.0) {
                out.push_back(t.text);
                if (xs != nullptr) xs->push_back(t.x);
            }
        return out;
    }
};

TEST_F(PcoordsLabels, AxesAreNamedByTheirSelections) {
    const int v = make_engaged(VisKind::ParallelCoordinates);
    const Visualisation& z = slot(v);
    const auto& table = channel_selection_table();
    const auto expect_names = [&](const char* when) {
        std::vector<std::string> want;
        for (int a = 0; a < z.pcoords_channel_count; ++a)
            want.push_back(table[static_cast<std::size_t>(z.pcoords_channels[static_cast<std::size_t>(a)])].name);
        std::vector<double> xs;
        EXPECT_EQ(axis_names(v, &xs), want) << when;
        for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_LT(xs[k - 1], xs[k]) << when;
    };
    ASSERT_EQ(z.pcoords_channel_count, 6);
    expect_names("made");
    // One axis fewer (the options page, the reset cell held, the axis-count wheel down).
    click(cell("which_3d_reset_ready"), PressButton::Right);
    click(cell("which_3d_selected_ready1"));
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    wheel(cell("which_3d_parallel_coords_num_channels"), -1);
    ASSERT_EQ(z.pcoords_channel_count, 5);
    expect_names("five axes");
}

TEST_F(PcoordsLabels, OpacityWheelMakesTheLinesMoreOpaque) {
    const int v = make_engaged(VisKind::ParallelCoordinates);
    const Visualisation& z = slot(v);
    const PcoordsScene& s = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords;
    ASSERT_FLOAT_EQ(z.pcoords_opacity, 0.1f);
    ASSERT_FALSE(s.colours.empty()) << s.status;
    // The lines' alpha: the opacity for a line inside every brush, half of it for the others.
    const auto alphas_are = [&](float opacity, const char* when) {
        std::size_t full = 0;
        for (std::size_t i = 3; i < s.colours.size(); i += 4) {
            const bool is_full = std::abs(s.colours[i] - opacity) < 1e-6f, is_half = std::abs(s.colours[i] - opacity / 2) < 1e-6f;
            ASSERT_TRUE(is_full || is_half) << when << ": alpha " << s.colours[i];
            full += is_full;
        }
        EXPECT_GT(full, 0u) << when;
    };
    alphas_are(0.1f, "made");
    wheel(cell("which_3d_parallel_coords_opacity_ready"), 2);
    EXPECT_NEAR(z.pcoords_opacity, 0.12, 1e-6);
    alphas_are(z.pcoords_opacity, "two notches up");
    for (int k = 0; k < 10; ++k) wheel(cell("which_3d_parallel_coords_opacity_ready"), -2);
    EXPECT_NEAR(z.pcoords_opacity, 0.01, 1e-6);
    alphas_are(z.pcoords_opacity, "down to the least");
    // The wheel over the cell leaves the slot's size alone.
    const float size = z.size;
    wheel(cell("which_3d_parallel_coords_opacity_ready"), 1);
    EXPECT_EQ(z.size, size);
}

}  // namespace
}  // namespace vekt::testing
