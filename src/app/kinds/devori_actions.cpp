/*
 * Draws a device-orientation slot and carries its chosen orientation into the heading computation.
 * A wheel step changes one slot field, then runs a follow-up that works out the dependent fields
 * on an OrientationSelection copy, stores them back and rebuilds the scene. Choosing from the list
 * sets the axes, while stepping an axis runs the axis check that sets the match flags. A left
 * press hands the matched entry to the compass controls, mirrors and signs, in that order, before
 * the heading is computed again. Functions that take a slot number do nothing for a slot of
 * another kind.
 */
#include "app/kinds/devori_actions.h"

#include <string>

#include "app/kinds/menu_wheel_rows.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "app/common/workbench.h"
#include "channels/fixed_point.h"
#include "controls/control_names.h"
#include "platform/platform.h"
#include "vis/device_meshes.h"
#include "vis/device_orientation.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

// The bounds are tested before the slot is indexed, so a negative or not yet created slot number
// gives false instead of a read outside the array.
bool is_devori(const Workbench& wb, int v) {
    return v >= 0 && v < wb.vis.myVizCreated && wb.vis.myViz[static_cast<std::size_t>(v)].kind == VisKind::DeviceOrientation;
}

// The braces fill the axes by position: axis 1 is surge, axis 2 heave and axis 3 sway, the pairing
// store_selection uses on the way back.
OrientationSelection selection_of(const Visualisation& z) {
    OrientationSelection s;
    s.housing_model = z.housing_model;
    s.device_orientation_index = z.device_orientation_index;
    s.orientation_match_index = z.orientation_match_index;
    s.axes = {z.orientation_axis_1, z.orientation_axis_2, z.orientation_axis_3};
    s.surge_match = z.orientation_surge_match;
    s.heave_match = z.orientation_heave_match;
    s.sway_match = z.orientation_sway_match;
    return s;
}

// The inverse of selection_of. Both must cover the same fields, or a value worked out on the copy
// is lost when it is stored.
void store_selection(Visualisation& z, const OrientationSelection& s) {
    z.housing_model = s.housing_model;
    z.device_orientation_index = s.device_orientation_index;
    z.orientation_match_index = s.orientation_match_index;
    z.orientation_axis_1 = s.axes.surge;
    z.orientation_axis_2 = s.axes.heave;
    z.orientation_axis_3 = s.axes.sway;
    z.orientation_surge_match = s.surge_match;
    z.orientation_heave_match = s.heave_match;
    z.orientation_sway_match = s.sway_match;
}

// False means the press is not this cell's: another button, or a slot of another kind.
bool apply_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || !is_devori(wb, p.slot)) return false;
    // The press is the cell's even when the axes match no entry: then nothing is applied.
    apply_device_orientation(wb, p.slot);
    return true;
}

// The same cell also has a wheel row below: the wheel steps through the orientation list, the left
// press applies what is matched.
constexpr MenuActionRow devori_actions[] = {
    {"which_3d_all_orientation_device_ready", apply_cell},
};

}  // namespace

// Reads the slot's fields as they stand, so callers that derive new values must store them in the
// slot first.
void create_device_orientation_new_vis(Workbench& wb, int v) {
    if (!is_devori(wb, v)) return;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    build_device_orientation_scene(z.device_orientation_index, z.animal_mesh_index, heading_at_left_line(wb),
                                   wb.vis.slot_blocks[static_cast<std::size_t>(v)].devori);
    wb.requests.opengl_state_change = true;
}

// The line's sample is the window's left edge plus the slider value: edge 1000 and slider 250 give
// sample 1250. An index outside the loaded split, or an empty store, gives 0 before the channel is
// read.
double heading_at_left_line(const Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    const std::int64_t i = w.Left_extreme_value + w.values_slider_value;
    if (i < 0 || i >= wb.store.target_events || wb.store.graph_data.empty()) return 0.0;
    return wb.store.at(ch::heading_sm, i) / g_counts;
}

// The exact comparison of doubles is enough here, because the same stored count gives the same
// quotient. A line moved to a sample of equal heading causes no rebuild.
void devori_follow_left_line(Workbench& wb, int v) {
    if (!is_devori(wb, v)) return;
    if (wb.vis.slot_blocks[static_cast<std::size_t>(v)].devori.heading != heading_at_left_line(wb))
        create_device_orientation_new_vis(wb, v);
}

std::span<const MenuActionRow> settings_menu_devori_actions() { return devori_actions; }

bool apply_device_orientation(Workbench& wb, int v) {
    if (!is_devori(wb, v)) return false;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    // Tested before the first write, so a partial match leaves controls, mirrors and heading as
    // they were.
    if (!(z.orientation_surge_match && z.orientation_heave_match && z.orientation_sway_match)) return false;
    const int e = z.orientation_match_index;
    // The parameter row follows from the housing and the matched entry together, so one entry can
    // lead to different rows in different housings.
    const int row = orientation_remap_row(z.housing_model, e);
    const OrientationParams& r = orientation_params(row);
    ControlModel& c = wb.controls;
    // The order matters: position k here takes r.axes[k], with the three heading axes first, then
    // pitch, then roll.
    constexpr ControlId combos[5] = {ctl::mag_heading_combo1, ctl::mag_heading_combo2, ctl::mag_heading_combo3,
                                     ctl::mag_heading_pitch_combo, ctl::mag_heading_roll_combo};
    for (int k = 0; k < 5; ++k) c.set_selected(combos[k], r.axes[static_cast<std::size_t>(k)]);
    c.set_checked(ctl::mag_compass_final_pitch_invert_cb, r.pitch_invert != 0);
    c.set_checked(ctl::mag_compass_final_roll_invert_cb, r.roll_invert != 0);
    // Runs after the controls are set, so the mirrors are brought in line with the new selections.
    resync_channel_mirrors(wb);
    Mirrors& m = wb.mirrors;
    // The signs go in after the resync, so nothing it writes can replace them. Sign k belongs to
    // the same axis as combo k above.
    int* signs[5] = {&m.compass_1_neg_val, &m.compass_2_neg_val, &m.compass_3_neg_val, &m.compass_4_neg_val, &m.compass_5_neg_val};
    for (int k = 0; k < 5; ++k) *signs[k] = r.sign(k);
    wb.derived.orientation_qm_rev_roll = false;
    if (wb.platform.console != nullptr)
        wb.platform.console->write_line("Orientation remap " + std::to_string(e) + " = " + std::to_string(row));
    // Comes last among the settings: run earlier, it would work from a mix of old and new axes and
    // signs.
    calculate_magnetic_heading(wb);
    // Keeps the list index held by the slot, not the matched entry e that chose the parameter row.
    wb.magcal.device_24_orientation_value = z.device_orientation_index;
    wb.magcal.device_orientation_selection_value = z.housing_model;
    wb.requests.opengl_state_change = true;
    return true;
}

bool devori_reset_held(Workbench& wb, int v) { return is_devori(wb, v) && wb.interaction().menu.which_3d_reset_ready_hold; }

// List to axes. The selection is stored before the rebuild because the drawing reads the slot, not
// the copy.
void devori_from_list(Workbench& wb, int v) {
    if (!is_devori(wb, v)) return;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    OrientationSelection s = selection_of(z);
    set_qm_orientation_axes_from_list(s);
    store_selection(z, s);
    create_device_orientation_new_vis(wb, v);
}

// The other direction: the axes are given and the check updates the copy, whose match flags decide
// whether apply_device_orientation may act.
void devori_axes_changed(Workbench& wb, int v) {
    if (!is_devori(wb, v)) return;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    OrientationSelection s = selection_of(z);
    surge_heave_sway_orientation_check(s);
    store_selection(z, s);
    create_device_orientation_new_vis(wb, v);
}

// Follow-up of the housing and animal rows: a redraw alone, with the axes and match flags left as
// they are.
void devori_rebuild(Workbench& wb, int v) { create_device_orientation_new_vis(wb, v); }

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// The limits are inclusive. The animal row takes its upper limit from animal_mesh_count, so it
// follows the mesh list, while the limits of the other rows are fixed numbers to be kept in step
// with their tables.
constexpr MenuWheelRow wheel_rows[] = {
    // Device orientation (reset cell held): the surge, heave and sway axes (then the axis check),
    // the housing, the orientation from the list, the animal shown (wrapping round the list).
    {"which_3d_channel_x_selected_ready", MenuMods::Any, "surge axis", MenuWheelStep::Add, -1, 3, false, true, 0, 5, false,
     MENU_SLOT_FIELD(orientation_axis_1), devori_axes_changed, devori_reset_held, nullptr},
    {"which_3d_channel_y_selected_ready", MenuMods::Any, "heave axis", MenuWheelStep::Add, -1, 3, false, true, 0, 5, false,
     MENU_SLOT_FIELD(orientation_axis_2), devori_axes_changed, devori_reset_held, nullptr},
    {"which_3d_channel_z_selected_ready", MenuMods::Any, "sway axis", MenuWheelStep::Add, -1, 3, false, true, 0, 5, false,
     MENU_SLOT_FIELD(orientation_axis_3), devori_axes_changed, devori_reset_held, nullptr},
    {"which_3d_orientation_device_ready", MenuMods::Any, "housing model", MenuWheelStep::Add, -1, 3, false, true, 0, 4,
     false, MENU_SLOT_FIELD(housing_model), devori_rebuild, devori_reset_held, nullptr},
    {"which_3d_all_orientation_device_ready", MenuMods::Any, "device orientation", MenuWheelStep::Add, -1, 3, false, true,
     0, 23, false, MENU_SLOT_FIELD(device_orientation_index), devori_from_list, devori_reset_held, nullptr},
    {"which_3d_all_orientation_animal_ready", MenuMods::Any, "animal shown", MenuWheelStep::Add, -1, 3, false, true, 0,
     animal_mesh_count - 1, true, MENU_SLOT_FIELD(animal_mesh_index), devori_rebuild, devori_reset_held, nullptr},
};

}  // namespace

// The table has static storage, so the returned view stays valid for the whole run.
std::span<const MenuWheelRow> devori_wheel_rows() { return wheel_rows; }

}  // namespace vekt
