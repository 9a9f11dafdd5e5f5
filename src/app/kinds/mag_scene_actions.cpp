/*
 * Keeps the magnetometer overlay of dot-plot slots in step with one set of sphere tools, shared by
 * the slots through wb.vis.mag_tools. A menu press or wheel step changes those tools, then
 * refresh_mag_scenes runs build_mag_scene again for the slots whose overlay is on. A new sphere
 * goes through create_new_visualisation instead, and the slot it returns is engaged. When the
 * scale follows the data, the slot's dot plot has to be built first, because the overlay reads the
 * limits that plot left behind.
 */
#include "app/kinds/mag_scene_actions.h"

#include <algorithm>

#include "app/kinds/menu_wheel_rows.h"
#include "app/common/workbench.h"
#include "app/kinds/menu_press.h"
#include "app/kinds/vis_rebuild.h"
#include "app/kinds/slot_making.h"
#include "vis/mag_scene.h"
#include "vis/vis_state.h"

namespace vekt {

void build_mag_scene(Workbench& wb, int v) {
    VisState& vs = wb.vis;
    if (v < 0 || v >= vs.myVizCreated) return;
    const Visualisation& z = vs.myViz[static_cast<std::size_t>(v)];
    VisSlotBlocks& b = vs.slot_blocks[static_cast<std::size_t>(v)];
    if (z.kind != VisKind::DotPlot3d || !magnetometer_axes(z.channel_1, z.channel_2, z.channel_3)) {
        b.mag = MagSlotScene{};
        return;
    }
    MagSceneScale scale;
    scale.fixed = z.scale_mode == 0;
    // Mode 1 takes the limits of the dot plot's last build and mode 2 the user's own; in mode 0
    // the scale is marked fixed and no limits are copied.
    if (z.scale_mode == 1) scale.limits = b.dots.last.limits;
    if (z.scale_mode == 2) scale.limits = z.user_limits;
    b.mag = build_mag_slot_scene(vs.mag_tools, scale);
    if (!wb.input.heading_or_magnetometry_present)
        b.mag.status = "The loaded file holds no magnetometer channels: no magnetometer sphere";
    wb.requests.opengl_state_change = true;
}

void refresh_mag_scenes(Workbench& wb) {
    for (int v = 0; v < wb.vis.myVizCreated; ++v)
        if (wb.vis.slot_blocks[static_cast<std::size_t>(v)].mag.on) build_mag_scene(wb, v);
    ++wb.requests.redraw_screen;
}

void create_magnetometry_sphere(Workbench& wb, bool ctrl) {
    VisState& vs = wb.vis;
    // The configured limit is forced into 1 .. max_vis_slots before the comparison, so a setting
    // of 0 still allows one slot.
    if (vs.myVizCreated >= std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots)) {
        show_vis_limit_message(wb);
        return;
    }
    (ctrl ? vs.magnetometry_sphere_request_ctrl : vs.magnetometry_sphere_request) = true;
    const int slot = create_new_visualisation(vs, vis_env(wb), CreateArgs{.kind = VisKind::DotPlot3d});
    // The request flags stand just for the creation call and are dropped before its result is
    // tested, so a refused slot leaves no request behind.
    vs.magnetometry_sphere_request = vs.magnetometry_sphere_request_ctrl = false;
    if (slot < 0) {
        show_vis_limit_message(wb);
        return;
    }
    // In the middle of the view, as the ring places its slots.
    place_in_middle_engaged(wb, slot);
}

namespace {

bool reference_sphere_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || p.mods.ctrl || p.mods.alt) return false;
    MagSphereTools& t = wb.vis.mag_tools;
    t.reference_on = !t.reference_on;
    refresh_mag_scenes(wb);
    return true;
}

constexpr MenuActionRow mag_actions[] = {
    {"which_3d_mag_sphere_ready", reference_sphere_cell},
};

}  // namespace

std::span<const MenuActionRow> settings_menu_mag_actions() { return mag_actions; }

double reference_sphere_radius_of(Workbench& wb, int) { return wb.vis.mag_tools.reference_radius; }
// Stepping the radius also switches the reference sphere on; the rebuild is left to
// mag_scenes_changed, the follow-up of the wheel row.
void set_reference_sphere_radius(Workbench& wb, int, double r) {
    MagSphereTools& t = wb.vis.mag_tools;
    t.reference_radius = r;
    t.reference_on = true;
}
void mag_scenes_changed(Workbench& wb, int) { refresh_mag_scenes(wb); }

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

constexpr MenuWheelRow wheel_rows[] = {
    // The magnetometer sphere: the reference sphere's radius, 0.05 units a step.
    {"which_3d_mag_sphere_ready", MenuMods::Any, "reference sphere radius", MenuWheelStep::Add, 1, 60, false, false, 0.1, 5.0,
     false, reference_sphere_radius_of, set_reference_sphere_radius, mag_scenes_changed, nullptr, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> mag_scene_wheel_rows() { return wheel_rows; }

}  // namespace vekt
