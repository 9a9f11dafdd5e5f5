// The frame cells of the settings menu, the user's way: a slot made with the selector ring and
// engaged, the cell held with a right press at its pixel centre, and wheel events over the value
// rows beside it through the view's own wheel handler. Each value is checked against its step per
// notch and its bounds written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "support/menu_hand.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

class HeldCells : public MenuHandTest {
protected:
    // The value row k (1 .. 4) of column 1: row 1 is a press cell (the options page), the others
    // only take the wheel.
    Px value_row(int k) const {
        static const char* const rows[] = {"which_3d_selected_ready1", "which_3d_selected_ready2",
                                           "which_3d_selected_ready3", "which_3d_selected_ready4"};
        return k == 1 ? cell(rows[0]) : wheel_cell(rows[k - 1]);
    }
};

struct HeldCase {
    const char* what;
    const char* cell;  // the frame cell held with a right press
    Modifiers hold_mods;
    int row;           // value row 1 .. 4
    bool toggle;       // the row flips a switch, one flip an event
    double per_notch;  // change a notch at pointer sensitivity 1 (three scroll lines a notch)
    bool whole;        // an integer value (truncated after each event)
    double lo, hi;
    int notches;  // per event
    int events;
    double (*read)(const Visualisation&);
};

const HeldCase held_cases[] = {
    {"frame sphere scale: two percent a notch, up to 100", "which_3d_sphere_ready", none, 1, false, 2, true, 1, 100, 1,
     20, [](const Visualisation& v) -> double { return v.sphere_scale_percent; }},
    {"frame sphere divisions: two a notch, down to 1", "which_3d_sphere_ready", none, 2, false, 2, true, 1, 100, -3,
     10, [](const Visualisation& v) -> double { return v.sphere_divisions; }},
    {"frame sphere point size: one a notch, up to 10", "which_3d_sphere_ready", none, 3, false, 1, true, 1, 10, 2, 7,
     [](const Visualisation& v) -> double { return v.sphere_point_size; }},
    {"frame sphere shade: a twentieth a notch, 0 to 1", "which_3d_sphere_ready", none, 4, false, 0.05, false, 0, 1, 1,
     25, [](const Visualisation& v) -> double { return v.view_value_42; }},
    {"vector line width: one a notch, 1 to 10", "which_3d_vector_ready", none, 1, false, 1, true, 1, 10, 1, 12,
     [](const Visualisation& v) -> double { return v.vector_line_width; }},
    {"vector switch: flips each event", "which_3d_vector_ready", none, 2, true, 0, false, 0, 1, 1, 3,
     [](const Visualisation& v) -> double { return v.vector_flag ? 1 : 0; }},
    {"vector length: one a notch, up to 200", "which_3d_vector_ready", none, 3, false, 1, true, 0, 200, 40, 3,
     [](const Visualisation& v) -> double { return v.view_setting_10; }},
    {"cog depth: one a notch", "which_3d_cogs_ready", none, 1, false, 1, true, 1, 100, -2, 5,
     [](const Visualisation& v) -> double { return v.cog_depth_percent; }},
    {"cog teeth: one a notch, 20 to 100", "which_3d_cogs_ready", none, 2, false, 1, true, 20, 100, 15, 2,
     [](const Visualisation& v) -> double { return v.cog_teeth; }},
    {"cog radius: one a notch, 1 to 20", "which_3d_cogs_ready", none, 3, false, 1, true, 1, 20, -1, 6,
     [](const Visualisation& v) -> double { return v.cog_radius_percent; }},
    {"grid alpha: one a notch, 0 to 100", "which_3d_quads_ready", none, 1, false, 1, true, 0, 100, -20, 3,
     [](const Visualisation& v) -> double { return v.frame_alpha_percent; }},
    {"grid colour: one a notch", "which_3d_quads_ready", none, 2, false, 1, true, 0, 100, 4, 2,
     [](const Visualisation& v) -> double { return v.frame_colour_percent; }},
    {"grid scale: one a notch, up to 200", "which_3d_quads_ready", none, 3, false, 1, true, 0, 200, 60, 2,
     [](const Visualisation& v) -> double { return v.frame_scale_percent; }},
    {"axes scale (Ctrl hold): one a notch", "which_3d_vector_ready", ctrl, 1, false, 1, true, 0, 100, 3, 2,
     [](const Visualisation& v) -> double { return v.vector_scale_percent; }},
    {"axes offset: one a notch, down to 0", "which_3d_vector_ready", ctrl, 2, false, 1, true, 0, 100, -30, 2,
     [](const Visualisation& v) -> double { return v.vector_offset_percent; }},
    {"axes centre: two a notch", "which_3d_vector_ready", ctrl, 3, false, 2, true, 0, 100, 5, 3,
     [](const Visualisation& v) -> double { return v.vector_centre_percent; }},
    {"axes second vector switch: flips each event", "which_3d_vector_ready", ctrl, 4, true, 0, false, 0, 1, -1, 1,
     [](const Visualisation& v) -> double { return v.vector_flag_b ? 1 : 0; }},
};

TEST_F(HeldCells, EachHeldFrameCellStepsItsValuesOverTheValueRowsWithinTheirBounds) {
    for (const HeldCase& c : held_cases) {
        SCOPED_TRACE(c.what);
        const int v = make_engaged(VisKind::DotPlot3d);
        ASSERT_EQ(wb.base.view.mouse_sensitivity, 1);
        click(cell(c.cell), PressButton::Right, c.hold_mods);
        const Visualisation& z = slot(v);
        const float size = z.size;
        double expect = c.read(z);
        for (int e = 0; e < c.events; ++e) {
            wheel(value_row(c.row), c.notches);
            if (c.toggle) {
                expect = 1 - expect;
            } else {
                expect += c.per_notch * c.notches;
                if (c.whole) expect = std::trunc(expect);
                expect = std::clamp(expect, c.lo, c.hi);
            }
            ASSERT_NEAR(c.read(z), expect, 1e-6) << "event " << e;
        }
        EXPECT_EQ(z.size, size) << "the wheel over a value row does not size the slot";
        click(cell("which_3d_delete_ready"), PressButton::Left, ctrl);  // every slot goes
        ASSERT_EQ(wb.vis.myVizCreated, 0);
    }
}

// At most one cell is held: holding another lets go of the first, a second right press lets go of
// the cell, and a left press on the background lets go of everything; a press on a frame cell
// keeps the hold. With nothing held the value rows are gone and the wheel there sizes the slot.
TEST_F(HeldCells, OneCellIsHeldAtATimeAndLettingGoHidesItsValueRows) {
    const int v = make_engaged(VisKind::DotPlot3d);
    Visualisation& z = slot(v);
    const SettingsMenuState& menu = wb.interaction().menu;
    click(cell("which_3d_reset_ready"), PressButton::Right);
    ASSERT_TRUE(menu.which_3d_reset_ready_hold);
    click(cell("which_3d_sphere_ready"), PressButton::Right);
    EXPECT_FALSE(menu.which_3d_reset_ready_hold);
    EXPECT_TRUE(menu.which_3d_sphere_ready_hold);
    const int view_mode = z.view_mode, scale = z.sphere_scale_percent;
    wheel(value_row(1), 1);
    EXPECT_EQ(z.sphere_scale_percent, scale + 2);
    EXPECT_EQ(z.view_mode, view_mode) << "the reset cell's first value is not stepped while it is not held";

    click(cell("which_3d_cogs_ready"), PressButton::Right);
    EXPECT_FALSE(menu.which_3d_sphere_ready_hold);
    ASSERT_TRUE(menu.which_3d_cogs_ready_hold);
    const int depth = z.cog_depth_percent;
    wheel(value_row(1), 1);
    EXPECT_EQ(z.cog_depth_percent, depth + 1);
    EXPECT_EQ(z.sphere_scale_percent, scale + 2);

    // A left press on a frame cell acts and keeps the hold.
    const bool cogs = z.cogs_on;
    click(cell("which_3d_cogs_ready"));
    EXPECT_NE(z.cogs_on, cogs);
    EXPECT_TRUE(menu.which_3d_cogs_ready_hold);

    // Let go with a second right press: the rows are gone, the wheel there sizes the slot.
    click(cell("which_3d_cogs_ready"), PressButton::Right);
    EXPECT_FALSE(menu.which_3d_cogs_ready_hold);
    const Px row2 = value_row(2);
    EXPECT_TRUE(click(value_row(1)).empty()) << "no cell is shown there with nothing held";
    const float size = z.size;
    const int teeth = z.cog_teeth;
    wheel(row2, 1);
    EXPECT_EQ(z.cog_teeth, teeth);
    EXPECT_FLOAT_EQ(z.size, static_cast<float>(size + 3.0 / 250.0));

    // A left press on the background lets go.
    click(cell("which_3d_quads_ready"), PressButton::Right);
    ASSERT_TRUE(menu.which_3d_quads_ready_hold);
    click(background());
    EXPECT_FALSE(menu.which_3d_quads_ready_hold);
}

// The pointer sensitivity multiplies the percentages and counts, not the sizes.
TEST_F(HeldCells, ThePointerSensitivityMultipliesThePercentagesNotThePointSize) {
    const int v = make_engaged(VisKind::DotPlot3d);
    Visualisation& z = slot(v);
    wheel(background(), 1, shift);
    wheel(background(), 1, shift);
    ASSERT_EQ(wb.base.view.mouse_sensitivity, 3);
    click(cell("which_3d_sphere_ready"), PressButton::Right);
    const int scale = z.sphere_scale_percent, points = z.sphere_point_size;
    wheel(value_row(1), -1);
    EXPECT_EQ(z.sphere_scale_percent, scale - 6);
    wheel(value_row(3), 1);
    EXPECT_EQ(z.sphere_point_size, points + 1);
}

// The left presses: the frame style takes two steps without modifiers and one with, round five
// styles; the grid counts round three intensities on a dot plot and two on a point compass, and
// closes the options page.
TEST_F(HeldCells, TheFrameCellsLeftPressesCountRoundTheirStyles) {
    const int v = make_engaged(VisKind::DotPlot3d);
    Visualisation& z = slot(v);
    const int frame = z.sphere_frame;
    click(cell("which_3d_sphere_ready"));
    EXPECT_EQ(z.sphere_frame, (frame + 2) % 5);
    click(cell("which_3d_sphere_ready"), PressButton::Left, shift);
    EXPECT_EQ(z.sphere_frame, (frame + 3) % 5);
    const int grid = z.grid_intensity;
    for (int k = 1; k <= 3; ++k) {
        click(cell("which_3d_quads_ready"));
        EXPECT_EQ(z.grid_intensity, (grid + k) % 3);
    }
    const int w = make_engaged(VisKind::PointCompass);
    Visualisation& compass = slot(w);
    click(cell("which_3d_reset_ready"), PressButton::Right);
    click(cell("which_3d_selected_ready1"));
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    const int g = compass.grid_intensity;
    click(cell("which_3d_quads_ready"));
    EXPECT_EQ(compass.grid_intensity, (g + 1) % 2);
    EXPECT_FALSE(wb.vis.which_3d_selected_reset_ready1_hold);
    click(cell("which_3d_quads_ready"));
    EXPECT_EQ(compass.grid_intensity, g % 2);
}

}  // namespace
}  // namespace vekt::testing
