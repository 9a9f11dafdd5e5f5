#include "app/view/frame_menu_actions.h"

#include "app/common/workbench.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

Visualisation& slot_of(Workbench& wb, const MenuPress& p) { return wb.vis.myViz[static_cast<std::size_t>(p.slot)]; }

// `v` steps from `from` to `to` and wraps back to `from`.
void cycle(std::int32_t& v, std::int32_t from, std::int32_t to) { v = v < from || v >= to ? from : v + 1; }

// A right press holds the cell, or lets it go when it is held already; holding one cell lets go of
// any other.
bool toggle_hold(Workbench& wb, HeldCell cell) {
    hold_menu_cell(wb, held_menu_cell(wb) == cell ? HeldCell::None : cell);
    return true;
}

// The frame style: five styles, two steps a press without modifiers.
bool act_frame(Workbench& wb, const MenuPress& p) {
    if (p.button == PressButton::Right) return toggle_hold(wb, HeldCell::Sphere);
    if (p.button != PressButton::Left) return false;
    Visualisation& z = slot_of(wb, p);
    cycle(z.sphere_frame, 0, 4);
    if (p.mods.none()) cycle(z.sphere_frame, 0, 4);
    return true;
}

// The axes shown or hidden; the right press holds the vectors' values, with Ctrl the axes'.
bool act_axes(Workbench& wb, const MenuPress& p) {
    if (p.button == PressButton::Right) return toggle_hold(wb, p.mods.ctrl ? HeldCell::Axes : HeldCell::Vector);
    if (p.button != PressButton::Left) return false;
    Visualisation& z = slot_of(wb, p);
    z.axes_shown = !z.axes_shown;
    return true;
}

bool act_cogs(Workbench& wb, const MenuPress& p) {
    if (p.button == PressButton::Right) return toggle_hold(wb, HeldCell::Cogs);
    if (p.button != PressButton::Left) return false;
    Visualisation& z = slot_of(wb, p);
    z.cogs_on = !z.cogs_on;
    return true;
}

// The grid: three intensities for the dot plots and the 3D histogram, two for the others. The
// press also closes the options page.
bool act_grid(Workbench& wb, const MenuPress& p) {
    if (p.button == PressButton::Right) return toggle_hold(wb, HeldCell::Quads);
    if (p.button != PressButton::Left) return false;
    Visualisation& z = slot_of(wb, p);
    const bool three = z.kind == VisKind::DotPlot2d || z.kind == VisKind::DotPlot3d || z.kind == VisKind::Histogram3d;
    cycle(z.grid_intensity, 0, three ? 2 : 1);
    wb.vis.which_3d_selected_reset_ready1_hold = false;
    return true;
}

constexpr MenuActionRow frame_actions[] = {
    {"which_3d_sphere_ready", act_frame},
    {"which_3d_vector_ready", act_axes},
    {"which_3d_cogs_ready", act_cogs},
    {"which_3d_quads_ready", act_grid},
};

}  // namespace

std::span<const MenuActionRow> settings_menu_frame_actions() { return frame_actions; }

}  // namespace vekt
