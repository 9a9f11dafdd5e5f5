// The rose's opening on its interrogated group, worked through the view's own handlers on the
// example: a press on the interrogate cell opens the rose by 7 a pass of the loop up to 100, the
// group's wedges reaching out to 1.25 times their length; a second press closes it the same way;
// under the every-event filter the press changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/load/main_loop.h"
#include "support/menu_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

class RoseOpening : public MenuHandTest {
protected:
    std::vector<int> run_animation(const Visualisation& z) {
        std::vector<int> seen;
        for (int k = 0; k < 40 && wb.requests.which_3d_continuous_update != 0; ++k) {
            main_loop_pass(wb);
            seen.push_back(z.rose_opening);
        }
        EXPECT_EQ(wb.requests.which_3d_continuous_update, 0) << "the animation did not end";
        return seen;
    }
};

double radius(const std::vector<double>& v, std::size_t i) { return std::hypot(v[i], v[i + 1]); }

TEST_F(RoseOpening, InterrogatePressOpensTheRoseStepByStepAndClosesIt) {
    const int v = make_engaged(VisKind::Rose);
    const Visualisation& z = slot(v);
    const RoseScene& s = wb.vis.slot_blocks[static_cast<std::size_t>(v)].rose;
    ASSERT_FALSE(s.mesh.vertices.empty()) << s.status;
    EXPECT_EQ(z.rose_opening, 0);
    // The interrogated group stepped down to group 0, the one a rose without a filter fills.
    wheel(cell("which_3d_roseplot_interrogate_ready"), -1);
    ASSERT_EQ(z.roseplot_interrogate, 0);
    const std::vector<double> closed = s.mesh.vertices, closed_colours = s.mesh.colours;

    click(cell("which_3d_roseplot_interrogate_ready"));
    ASSERT_TRUE(z.roseplot_interrogate_b);
    ASSERT_EQ(wb.requests.which_3d_continuous_update, v + 1);
    std::vector<int> up;
    for (int k = 7; k < 100; k += 7) up.push_back(k);
    up.push_back(100);
    EXPECT_EQ(run_animation(z), up);

    // Open: every point of the group lies 1.25 times as far out, or stays where it was (the
    // centre and the needle's foot); the colours are those of the closed rose.
    ASSERT_EQ(s.mesh.vertices.size(), closed.size());
    EXPECT_EQ(s.mesh.colours, closed_colours);
    double reach_closed = 0, reach_open = 0;
    for (std::size_t i = 0; i + 2 < closed.size(); i += 3) {
        const double r0 = radius(closed, i), r1 = radius(s.mesh.vertices, i);
        reach_closed = std::max(reach_closed, r0);
        reach_open = std::max(reach_open, r1);
        const bool same = std::abs(r1 - r0) < 1e-12, out = std::abs(r1 - 1.25 * r0) < 1e-12;
        ASSERT_TRUE(same || out) << "point " << i / 3 << ": " << r0 << " -> " << r1;
        EXPECT_EQ(s.mesh.vertices[i + 2], closed[i + 2]);
    }
    EXPECT_NEAR(reach_open, 1.25 * reach_closed, 1e-12);
    EXPECT_GT(reach_closed, 0.5);

    // A second press closes it again, 7 a pass down to 0: the rose as it was.
    click(cell("which_3d_roseplot_interrogate_ready"));
    ASSERT_FALSE(z.roseplot_interrogate_b);
    std::vector<int> down;
    for (int k = 93; k > 0; k -= 7) down.push_back(k);
    down.push_back(0);
    EXPECT_EQ(run_animation(z), down);
    EXPECT_EQ(s.mesh.vertices, closed);

    // The every-event filter (the marked-event cell of the options page stepped to 10) refuses
    // the press: nothing toggles, nothing moves.
    click(cell("which_3d_reset_ready"), PressButton::Right);
    click(cell("which_3d_selected_ready1"));
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    for (int k = 0; k < 20 && z.marked_events_value < 10; ++k) wheel(cell("which_3d_dr_marked_events_ready"), 1);
    ASSERT_EQ(z.marked_events_value, 10);
    click(cell("which_3d_roseplot_interrogate_ready"));
    EXPECT_FALSE(z.roseplot_interrogate_b);
    EXPECT_EQ(wb.requests.which_3d_continuous_update, 0);
    EXPECT_EQ(z.rose_opening, 0);
}

}  // namespace
}  // namespace vekt::testing
