/*
 * Turns presses on the GPS, dead-reckoning and centripetal menu cells into changes of the slot,
 * its track settings or its GPS scene. A handler tests the button and its other conditions,
 * changes the state, and rebuilds the slot where the built track depends on it; false means the
 * press was not taken. Most plain switches share a few templates that receive the field as a
 * parameter. File exports are mainly raised as flags in menu_requests, which
 * run_track_menu_requests later clears and carries out for the engaged slot, whereas the
 * continuous export starts at the press.
 */
#include "app/kinds/track_menu_actions.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/kinds/gps_scene.h"
#include "app/kinds/centripetal.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/tracks/gps_display_actions.h"
#include "app/tracks/track_actions.h"
#include "app/kinds/turning_point_actions.h"
#include "app/common/workbench.h"
#include "app/kinds/rose_node_actions.h"
#include "controls/control_access.h"
#include "vis/gps_display.h"
#include "vis/track_scene.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// The index is not tested here, so the press must carry the number of an existing slot.
Visualisation& slot_of(Workbench& wb, const MenuPress& p) { return wb.vis.myViz[static_cast<std::size_t>(p.slot)]; }
bool left(const MenuPress& p) { return p.button == PressButton::Left; }
bool ctrl_alone(const Modifiers& m) { return m.ctrl && !m.shift && !m.alt; }
// The flag alone is not enough: there must also be at least one fix in the table.
bool gps_present(const Workbench& wb) { return wb.gps.gps && wb.gps.table.GPS_coords > 0; }

// Chooses the build by the slot's kind. On any other kind a switch still changes its field, but
// nothing is rebuilt.
void rebuild(Workbench& wb, const MenuPress& p) {
    switch (slot_of(wb, p).kind) {
        case VisKind::GpsScene: create_gps_graph_arrays_new_vis(wb, p.slot); break;
        case VisKind::DeadReckoning: create_dead_reckoned_arrays_new_vis(wb, p.slot); break;
        case VisKind::CentripetalTrack: create_centripetal_vis(wb, p.slot); break;
        default: break;
    }
}

// A switch of the slot (`F` a field of the slot record), its track's settings or its GPS scene,
// flipped by a left press and followed by a rebuild of the slot when `Rebuild`.
template <auto F, bool Rebuild>
bool flip_slot(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p);
    z.*F = !(z.*F);
    // With Rebuild false the press changes the field and nothing more; the handler itself asks for
    // no redraw.
    if (Rebuild) rebuild(wb, p);
    return true;
}
template <auto F>
bool flip_track(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // These switches live in the settings record inside the slot, and a rebuild follows each flip.
    DrSettings& s = slot_of(wb, p).dr_settings;
    s.*F = !(s.*F);
    rebuild(wb, p);
    return true;
}
template <auto F>
bool flip_track_with_gps(Workbench& wb, const MenuPress& p) {
    // Without fixes the press is refused before the setting is touched, so a GPS option cannot be
    // switched in either direction.
    if (!gps_present(wb)) return false;
    return flip_track<F>(wb, p);
}
template <auto F, bool Rebuild>
bool flip_slot_with_gps(Workbench& wb, const MenuPress& p) {
    if (!gps_present(wb)) return false;
    return flip_slot<F, Rebuild>(wb, p);
}
template <auto F>
bool flip_gps_scene(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // These switches sit in the slot's blocks beside the scene's data, not in the slot record that
    // flip_slot changes.
    GpsSceneSlot& s = wb.vis.slot_blocks[static_cast<std::size_t>(p.slot)].gps_scene;
    s.*F = !(s.*F);
    rebuild(wb, p);
    return true;
}
// `v` steps from `from` to `to` and wraps back to `from`.
void cycle(std::int32_t& v, std::int32_t from, std::int32_t to) { v = v < from || v >= to ? from : v + 1; }

// ---- Dead reckoning --------------------------------------------------------------------------

bool height_mode(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    std::int32_t m = slot_of(wb, p).dr_settings.dr_height_mode;
    // Steps 1, 2, 3 and back to 1; a stored value outside that range, such as 0, also lands on 1.
    cycle(m, 1, 3);
    slot_of(wb, p).dr_settings.dr_height_mode = m;
    rebuild(wb, p);
    return true;
}
bool white_line_position(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // Steps 0, 1, 2 and back to 0, without a rebuild.
    cycle(slot_of(wb, p).dr_show_white_line_position, 0, 2);
    return true;
}
bool profile_mode(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    cycle(slot_of(wb, p).dr_profile_mode, 0, 2);
    rebuild(wb, p);
    return true;
}
bool centralise(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p);
    z.dr_centralise = !z.dr_centralise;
    rebuild(wb, p);
    return true;
}

// A panel of the scene opened or closed at the pointer, in scene units.
void toggle_panel(bool& open, std::int32_t& box, double& x, double& y, const MenuPress& p) {
    open = !open;
    box = 0;
    // Held to at least 1 so that the divisions below cannot be by zero; being a double, it also
    // keeps their fractions.
    const double H = std::max(p.H, 1);
    // Measured from the middle of the view and divided by the height, as y is, so both axes share
    // one scale. In a view of 1200 by 800, a pointer at 1000 across gives 400 / 800 x 3 = 1.5.
    x = ((p.px - p.W / 2) / H) * 3.0;
    // The sign is turned because pixel rows count downwards, and the panel is set 0.4 lower. At
    // row 200 of 800 this gives 0.75 - 0.4 = 0.35.
    y = -((p.py - p.H / 2) / H) * 3.0 - 0.4;
}
bool step_table_panel(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    DrPanels& d = wb.vis.dr_panels;
    // The open flag is held directly in wb.vis, while the box and position are in dr_panels. Both
    // belong to the workbench, so the slots share one panel.
    toggle_panel(wb.vis.which_3d_view_dr_threshold_coeff, d.which_3d_view_dr_threshold_coeff_box,
                 d.which_3d_dr_threshold_coeff_panel_x, d.which_3d_dr_threshold_coeff_panel_y, p);
    return true;
}
bool long_lat_alt_panel(Workbench& wb, const MenuPress& p) {
    // A press with Ctrl held is not taken and leaves the panel as it is.
    if (!left(p) || p.mods.ctrl) return false;
    DrPanels& d = wb.vis.dr_panels;
    toggle_panel(d.which_3d_dr_define_long_lat_alt, d.which_3d_dr_define_long_lat_alt_box,
                 d.which_3d_dr_define_long_lat_alt_panel_x, d.which_3d_dr_define_long_lat_alt_panel_y, p);
    return true;
}
bool long_lat_labels(Workbench& wb, const MenuPress& p) {
    if (!left(p) || p.mods.ctrl) return false;
    Visualisation& z = slot_of(wb, p);
    z.dr_long_lat_labels_2 = !z.dr_long_lat_labels_2;
    z.dr_use_fixed_box = !z.dr_use_fixed_box;
    // The box fixed is the square the track is shown in now: the labels stay put while the track
    // is rebuilt with other settings or over another range.
    if (z.dr_use_fixed_box) {
        const DrSceneBox& box = wb.vis.slot_blocks[static_cast<std::size_t>(p.slot)].dr_layers.scene_box;
        // Stored as four consecutive entries in this order, longitude limits before latitude
        // limits. They are taken before the rebuild, while the scene box still describes the track
        // on show.
        const double corners[4] = {box.longitude_min, box.longitude_max, box.latitude_min, box.latitude_max};
        std::copy(std::begin(corners), std::end(corners), z.dr_table_3.begin() + dr_fixed_box_entry);
    }
    rebuild(wb, p);
    return true;
}
// Only a dead-reckoned track steps by marked events; on the other kinds that show the cell the
// press is the cell's and changes nothing (its wheel steps their marked-event value).
bool step_by_marked_events(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    if (slot_of(wb, p).kind != VisKind::DeadReckoning) return true;
    DrSettings& s = slot_of(wb, p).dr_settings;
    s.dr_step_by_marked_events = !s.dr_step_by_marked_events;
    rebuild(wb, p);
    return true;
}

// The GPS overlay starts the track at the first fix in its range. Fixes not yet put onto the
// split's samples are synchronised and linked to the visible window first.
bool gps_overlay(Workbench& wb, const MenuPress& p) {
    if (!left(p) || !gps_present(wb)) return false;
    // gps_link_extremes doubles as the sign that this preparation has been done, so later presses
    // skip it. The fixes are synchronised before they are linked, and the tick box is set along
    // with the flag so that the two agree.
    if (!wb.gps.gps_link_extremes) {
        sync_gps_data(wb);
        wb.gps.gps_link_extremes = true;
        set_control_checked(wb.controls, ctl::gps_link_extremes_cb, true);
        link_gps_data(wb);
    }
    Visualisation& z = slot_of(wb, p);
    z.dr_overlay_gps = !z.dr_overlay_gps;
    z.dr_inherit_last_gps = !z.dr_inherit_last_gps;
    // The slot and its track settings each hold a copy of this switch; it is copied across before
    // the rebuild so that they match.
    z.dr_settings.dr_inherit_last_gps = z.dr_inherit_last_gps;
    // Switching the overlay on forces the track out of 3D. Switching it off does not bring 3D
    // back.
    if (z.dr_overlay_gps) z.dr_settings.dr_3d = false;
    rebuild(wb, p);
    return true;
}

// The per-sample positions belong to the loaded split: only the engaged slot's track of that
// split goes there.
bool track_of_loaded_split(const Workbench& wb, const MenuPress& p) {
    // which_3d_engaged counts from 1, so a value of 3 means slot 2. The slot must also come from
    // the split that is loaded now, or its positions would be written against the wrong samples.
    return left(p) && p.slot == wb.vis.which_3d_engaged - 1 &&
           wb.vis.myViz[static_cast<std::size_t>(p.slot)].split_origin == wb.split.split_loaded_tb_value;
}
bool store_in_main_array(Workbench& wb, const MenuPress& p) {
    if (!track_of_loaded_split(wb, p)) return false;
    Visualisation& z = slot_of(wb, p);
    z.dr_store_in_main_array = !z.dr_store_in_main_array;
    // The transfer happens when the switch goes on. Switching it off leaves the stored positions
    // in place; the clear cell removes them.
    if (z.dr_store_in_main_array) dr_main_array_and_transfer_long_lat_alt(wb, z);
    return true;
}
bool clear_main_array(Workbench& wb, const MenuPress& p) {
    if (!track_of_loaded_split(wb, p)) return false;
    dr_clear_main_array(wb);
    return true;
}

bool continuous_export(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // Set before the call, so the flag is already up while the calculation and export run.
    wb.exporting.dead_reckon_continuous_was_selected = true;
    continuous_calc_and_export_to_split_x_dr(wb, p.slot);
    return true;
}

bool first_last_only(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    DrSettings& s = slot_of(wb, p).dr_settings;
    s.dr_gps_first_last_only = !s.dr_gps_first_last_only;
    // Leaving the first-and-last mode puts the stepping back to 1 before the rebuild; entering it
    // keeps the current stepping.
    if (!s.dr_gps_first_last_only) s.dr_gps_stepping = 1;
    rebuild(wb, p);
    return true;
}

bool kml_export(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // Only a request is raised here; run_track_menu_requests does the export.
    wb.vis.menu_requests.export_dr_kml_data_new_vis_go = true;
    return true;
}

// The dead-reckoned track's comma file, requested by its cell's press and written at the
// release like the other exports of the menu.
bool track_comma_export(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    wb.vis.menu_requests.export_dr_track_go = true;
    return true;
}

bool correction_hairs(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    const Modifiers& m = p.mods;
    Visualisation& z = slot_of(wb, p);
    // Shift plays no part in the choice. Without Ctrl and Alt the hairs are switched, Ctrl
    // requests the correction export, Alt makes a rose and passes on that call's own result, and
    // Ctrl with Alt is refused.
    if (!m.ctrl && !m.alt) {
        z.dr_correction_hairs_b = !z.dr_correction_hairs_b;
        return true;
    }
    if (m.ctrl && !m.alt) {
        wb.vis.menu_requests.export_dr_gps_correction_bearing_and_range_go = true;
        return true;
    }
    if (m.alt && !m.ctrl) return make_bearing_error_rose(wb, p.slot);
    return false;
}

bool turning_points(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    const Modifiers& m = p.mods;
    Visualisation& z = slot_of(wb, p);
    // A plain press shows or hides the points, Ctrl flips turning_points_flag_a, and Ctrl with
    // Shift flips turning_points_on. Any other combination, such as Shift alone or one with Alt,
    // requests the summary export.
    if (m.none()) {
        if (!z.turning_points_shown) {
            // Returns at once, so the rebuild at the end does not follow a press that shows the
            // points.
            dr_turning_points_show(wb, p.slot);
            return true;
        }
        z.turning_points_shown = false;
        z.turning_points_flag_b = false;
    } else if (ctrl_alone(m) || (m.ctrl && m.shift && !m.alt)) {
        // The two Ctrl switches act on points already shown; otherwise the press is refused and
        // nothing changes.
        if (!z.turning_points_shown) return false;
        if (m.shift) z.turning_points_on = !z.turning_points_on;
        else z.turning_points_flag_a = !z.turning_points_flag_a;
        // The turning points are recalculated after the switch has changed and before the rebuild
        // below.
        calculate_turning_point_data(wb);
    } else {
        wb.vis.menu_requests.export_turning_point_summaries_from_dr_go = true;
    }
    rebuild(wb, p);
    return true;
}

// ---- Centripetal track -----------------------------------------------------------------------

bool centripetal_export(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    wb.vis.menu_requests.which_3d_centripetal_export_ready_go = true;
    return true;
}
// The track as it is now joins the buffer the export writes.
bool centripetal_add_to_buffer(Workbench& wb, const MenuPress& p) {
    if (!left(p) || p.mods.ctrl) return false;
    CentripetalTrack& t = wb.vis.slot_blocks[static_cast<std::size_t>(p.slot)].centripetal;
    CentripetalTrack kept = t;
    // The copy drops its own buffer before it is stored. Otherwise each entry would carry copies
    // of all the earlier ones, and the buffer would roughly double with every press.
    kept.buffered.clear();
    t.buffered.push_back(std::move(kept));
    return true;
}

// Cell names and fields do not always match: the white line position cell flips
// dr_track_white_line, while the stack cell runs white_line_position, and the hold cell uses
// spare_flag_9. Go by the handler when changing a row.
constexpr MenuActionRow track_actions[] = {
    // GPS.
    {"which_3d_gps_toggle_full_gps_ready", flip_gps_scene<&GpsSceneSlot::gps_full>},
    {"which_3d_gps_flatten_ready", flip_gps_scene<&GpsSceneSlot::gps_flatten>},
    {"which_3d_gps_ground_grid_and_solid_ready", flip_slot<&Visualisation::gps_ground_solid, false>},
    {"which_3d_gps_long_lat_labels_ready", flip_slot<&Visualisation::gps_long_lat_labels, false>},
    {"which_3d_gps_shadow_ready", flip_slot<&Visualisation::gps_shadow, false>},
    {"which_3d_gps_centralise_ready", flip_gps_scene<&GpsSceneSlot::gps_centralise>},
    {"which_3d_gps_hold_ready", flip_slot<&Visualisation::spare_flag_9, false>},
    {"which_3d_gps_auto_scale_ready", flip_gps_scene<&GpsSceneSlot::gps_separate>},
    {"which_3d_gps_single_point_ready", flip_gps_scene<&GpsSceneSlot::gps_single_point>},
    {"which_3d_gps_vector_ring_cross_ready", flip_slot<&Visualisation::gps_vector_ring_cross, false>},
    // Dead reckoning.
    {"which_3d_dr_use_pitch_ready", flip_track<&DrSettings::dr_3d>},
    {"which_3d_dr_colour_by_alt_ready", flip_slot<&Visualisation::colour_by_channel, true>},
    {"which_3d_dr_dyn_colour_selected_ready", flip_slot<&Visualisation::dynamic_colour, true>},
    {"which_3d_dr_solid_grid_ready", flip_slot<&Visualisation::dr_solid_grid, true>},
    {"which_3d_dr_centralise_ready", centralise},
    {"which_3d_dr_pressure_not_pitch_ready", height_mode},
    {"which_3d_dr_show_white_line_position_ready", flip_slot<&Visualisation::dr_track_white_line, false>},
    {"which_3d_dr_show_stack_ready", white_line_position},
    {"which_3d_dr_vedba_limit_ready", flip_track<&DrSettings::dr_vedba_limit>},
    {"which_3d_dr_vedba_threshold_coeff_ready", step_table_panel},
    {"which_3d_dr_height_graph_ready", profile_mode},
    {"which_3d_dr_marked_events_ready", step_by_marked_events},
    {"which_3d_dr_define_long_lat_alt_ready", long_lat_alt_panel},
    {"which_3d_dr_long_lat_labels_ready", long_lat_labels},
    {"which_3d_dr_vector_ring_cross_ready", flip_slot<&Visualisation::dr_vector_ring_cross_2, false>},
    {"which_3d_dr_smooth_raw_vedba_ready", flip_track<&DrSettings::dr_smooth_raw_vedba>},
    {"which_3d_dr_show_bookmark_categories_ready", flip_slot<&Visualisation::dr_show_bookmark_categories, true>},
    {"which_3d_dr_ground_grid_ready", flip_slot<&Visualisation::dr_ground_grid, false>},
    {"which_3d_dr_store_in_main_array_ready", store_in_main_array},
    {"which_3d_dr_clear_main_array_ready", clear_main_array},
    {"which_3d_dr_overlay_gps_ready", gps_overlay},
    {"which_3d_dr_cont_calc_and_export_to_split_ready", continuous_export},
    {"which_3d_dr_altitude_metres_ready", flip_track<&DrSettings::dr_altitude_metres>},
    {"which_3d_dr_gps_correction_ready", flip_track_with_gps<&DrSettings::dr_gps_correction>},
    {"which_3d_dr_backing_ready", flip_slot<&Visualisation::dr_backing, false>},
    {"which_3d_dr_gps_vedba_gps_spd_ready", flip_slot_with_gps<&Visualisation::dr_vedba_gps_speed, true>},
    {"which_3d_dr_scale_bar_ready", flip_slot<&Visualisation::dr_scale_bar, false>},
    {"which_3d_dr_graph_bearing_range_error_ready", flip_slot_with_gps<&Visualisation::dr_bearing_range_error_graph, true>},
    {"which_3d_dr_wind_vector_ready", flip_track<&DrSettings::dr_wind_vector>},
    {"which_3d_dr_gps_first_last_only_ready", first_last_only},
    {"which_3d_dr_gps_ground_truth_marked_events_ready", flip_track<&DrSettings::dr_gps_ground_truth_marked_events>},
    {"which_3d_dr_DEM_ready", flip_slot<&Visualisation::dr_dem, false>},
    {"which_3d_dr_kml_export_ready", kml_export},
    {"which_3d_dr_export_track_ready", track_comma_export},
    {"which_3d_dr_correction_hairs_ready", correction_hairs},
    {"which_3d_dr_turning_points_ready", turning_points},
    // Centripetal track.
    {"which_3d_centripetal_tri_fill_ready", flip_slot<&Visualisation::centripetal_tri_fill, false>},
    {"which_3d_centripetal_export_ready", centripetal_export},
    {"which_3d_centripetal_add_to_buffer_ready", centripetal_add_to_buffer},
};

}  // namespace

std::span<const MenuActionRow> settings_menu_track_actions() { return track_actions; }

void run_track_menu_requests(Workbench& wb) {
    MenuRequests& r = wb.vis.menu_requests;
    // A request does not record which slot was pressed, so the export runs on the slot engaged
    // now. An engaged number of 0 gives -1 here and counts as none.
    const int v = wb.vis.which_3d_engaged - 1;
    const bool engaged = v >= 0 && v < wb.vis.myVizCreated;
    // Each request runs once, cleared before it runs so that a question it asks cannot repeat it.
    if (std::exchange(r.export_turning_point_summaries_from_dr_go, false) && engaged) export_dr_turning_point_summaries(wb, v);
    // The exchange stands first in the test so that the flag is cleared even when no slot is
    // engaged: such a request is dropped and does not wait for a later one.
    if (std::exchange(r.export_dr_kml_data_new_vis_go, false) && engaged) export_dr_kml_data(wb, v);
    if (std::exchange(r.export_dr_track_go, false) && engaged) export_dr_comma_data(wb, v);
    if (std::exchange(r.export_dr_gps_correction_bearing_and_range_go, false) && engaged) export_dr_correction_data(wb, v);
    if (std::exchange(r.which_3d_centripetal_export_ready_go, false) && engaged) which_3d_centripetal_export(wb, v);
}

}  // namespace vekt

