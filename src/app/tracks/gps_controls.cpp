// Controls of the "GPS" page, "Load GPS data" on the page "File select/Load" and "Preload GPS data
// file" on the start page. Rows the window declared earlier for the header pass and the exports
// are brought onto the page here; the other rows are appended.
#include <stdexcept>
#include <string>

#include "app/tracks/gps_actions.h"
#include "app/common/workbench.h"
#include "app/common/control_areas.h"
#include "vis/interaction_state.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

ControlDef& adopt(ControlTable& t, ControlId name, const char* page) {
    ControlDef* d = t.find(name);
    if (d == nullptr) throw std::logic_error(std::string("undeclared control: ") + std::string(name));
    d->page = page;
    d->initial.visible = true;
    return *d;
}

ControlDef read_only(std::string name, std::string caption, const char* page, std::string text) {
    ControlDef d = text_box(std::move(name), std::move(caption), page, std::move(text));
    d.initial.enabled = false;
    return d;
}

void set_mean_velocity_window(Workbench& wb) {
    ControlModel& c = wb.controls;
    const int w = std::clamp(parse_int_or(c.text(ctl::gps_mean_velocity_window_tb), 3), 3, 10000);
    c.set_text(ctl::gps_mean_velocity_window_tb, std::to_string(w));
    c.set_value(ctl::gps_mean_velocity_window_slider, w);
    if (wb.gps.gps) smooth_gps_vel(wb);
}

void set_velocity_stepping(Workbench& wb) {
    ControlModel& c = wb.controls;
    int s = parse_int_or(c.text(ctl::gps_vel_stepping_tb), 1);
    if (s < 1 || s > 50) s = 1;
    c.set_text(ctl::gps_vel_stepping_tb, std::to_string(s));
    c.set_value(ctl::gps_vel_stepping_slider, s);
    if (wb.gps.gps) calculate_gps_mean_vel(wb);
}

}  // namespace

void add_gps_controls(ControlTable& t) {
    const char* page = gps_page;
    ControlDef& preload = adopt(t, ctl::load_gps_raw_file, "Load a data file");
    preload.caption = "Preload GPS data file";
    preload.on_click = load_gps_raw_file_Click;
    t.add(button(ctl::load_new_gps_button, "Load GPS data", "File select/Load")).on_click = load_new_gps_button_Click;

    ControlDef& save_gps = adopt(t, ctl::export_GPS, page);
    save_gps.initial.enabled = false;
    save_gps.on_click = [](Workbench& wb) { export_gps_datafiles(wb, true); };
    adopt(t, ctl::GPS_yes_no, page).initial.enabled = false;
    adopt(t, ctl::number_GPS, page).initial.enabled = false;
    t.add(read_only(ctl::gps_resample_tb, "Lines not read", page, "0"));
    t.add(label(ctl::gps_sync_label, "", page));

    // Synchronisation.
    t.add(button(ctl::gps_sync_to_qm_button, "Split-by-split GPS to QM data sync", page)).on_click = [](Workbench& wb) {
        sync_gps_button_actual(wb);
        sync_total_gps(wb);
    };
    t.add(button(ctl::gps_perform_full_sync, "Perform full GPS sync for histogram", page, false)).on_click = [](Workbench& wb) { sync_total_gps(wb); };
    ControlDef& link = t.add(check_box(ctl::gps_link_extremes_cb, "Link extremes?", page, false));
    link.on_change = [](Workbench& wb) {
        wb.gps.gps_link_extremes = wb.controls.checked(ctl::gps_link_extremes_cb);
        link_gps_data(wb);
    };
    // Ticked with the first GPS load; the GPS velocity trace it shows is drawn with the traces.
    t.add(check_box(ctl::graph_gps_vel_cb, "Graph GPS velocity", page, false, false));
    t.add(read_only(ctl::gps_3dwindow_range_start, "GPS window", page, "0"));
    t.add(read_only(ctl::gps_3dwindow_range_stop, "to", page, "0"));

    // Mean velocity.
    t.add(text_box(ctl::gps_mean_velocity_window_tb, "Mean velocity window", page, "3"));
    t.add(slider(ctl::gps_mean_velocity_window_slider, "Mean velocity window", page, 3, 10000, 3)).on_change = [](Workbench& wb) {
        wb.controls.set_text(ctl::gps_mean_velocity_window_tb, std::to_string(wb.controls.value(ctl::gps_mean_velocity_window_slider)));
        if (wb.gps.gps) smooth_gps_vel(wb);
    };
    t.add(button(ctl::gps_mean_velocity_window_set, "Set", page)).on_click = set_mean_velocity_window;
    t.add(text_box(ctl::gps_vel_stepping_tb, "Velocity stepping", page, "1"));
    t.add(slider(ctl::gps_vel_stepping_slider, "Velocity stepping", page, 1, 50, 1)).on_change = [](Workbench& wb) {
        wb.controls.set_text(ctl::gps_vel_stepping_tb, std::to_string(wb.controls.value(ctl::gps_vel_stepping_slider)));
        if (wb.gps.gps) calculate_gps_mean_vel(wb);
    };
    t.add(button(ctl::gps_vel_stepping_set, "Set", page)).on_click = set_velocity_stepping;

    // Point-to-point stepping and the window export.
    t.add(read_only(ctl::gps_ptp_loaded_start, "In memory:", page, "0"));
    t.add(text_box(ctl::gps_ptp_loaded_stop, "to", page, "0"));
    t.add(text_box(ctl::gps_window_range_start, "Export range:", page, "0"));
    t.add(text_box(ctl::gps_window_range_stop, "to", page, "0"));
    t.add(text_box(ctl::gps_ptp_current, "Current", page, "1"));
    t.add(text_box(ctl::gps_ptp_window, "Window", page, "40"));
    t.add(slider(ctl::gps_ptp_slider, "Fix", page, 0, 1, 0)).on_change = [](Workbench& wb) {
        wb.controls.set_text(ctl::gps_ptp_current, std::to_string(wb.controls.value(ctl::gps_ptp_slider)));
        gps_ptp_display_data(wb);
    };
    t.add(button(ctl::gps_ptp_show, "Show", page)).on_click = gps_ptp_display_data;
    t.add(button(ctl::gps_export_windows, "Export windows", page)).on_click = gps_export_windows_Click;
    // Coordinate limits.
    const char* limits = "Coord limits";
    t.add(text_box(ctl::gps_long_min_lim_val_tb, "Longitude min", limits, "0"));
    t.add(text_box(ctl::gps_long_max_lim_val_tb, "Longitude max", limits, "0"));
    t.add(text_box(ctl::gps_lat_min_lim_val_tb, "Latitude min", limits, "0"));
    t.add(text_box(ctl::gps_lat_max_lim_val_tb, "Latitude max", limits, "0"));
    t.add(button(ctl::gps_filter_limits_button, "Apply GPS filter", limits)).on_click = gps_filter_limits_button_actual_function;
    // Shown, so the resampling the program has can be reached.
    t.add(button(ctl::gps_resample_button, "Linear interpolation / resample GPS coords", page)).on_click = gps_resample_button_Click;
    // Shown when an environment file names its values.
    t.add(combo_box(ctl::gps_environ_combo, "Environment value", page, {}, 0, false));

    // A setting of the view, kept last in the table because control-settings files follow the
    // table's order: where the window manager takes Alt + drag for itself, the Super key stands
    // for Alt in the view.
    t.add(check_box(ctl::view_super_for_alt_cb, "Super key in place of Alt in the view", "3 Dimensions", false)).on_change =
        [](Workbench& wb) { wb.interaction().super_for_alt = wb.controls.checked(ctl::view_super_for_alt_cb); };
}

// The rest of point-to-point stepping, appended after every earlier row (the table's order is
// the order of the control-settings files).
void add_gps_ptp_controls(ControlTable& t) {
    const char* page = gps_page;
    t.add(button(ctl::gps_ptp_inc_button, "Inc", page)).on_click = gps_ptp_inc_Click;
    t.add(button(ctl::gps_ptp_dec_button, "Dec", page)).on_click = gps_ptp_dec_Click;
    t.add(button(ctl::gps_ptp_set_button, "Set", page)).on_click = gps_ptp_set_Click;
    t.add(slider(ctl::gps_ptp_slider_window, "Window", page, 1, 100000, 40)).on_change = [](Workbench& wb) {
        wb.controls.set_text(ctl::gps_ptp_window, std::to_string(wb.controls.value(ctl::gps_ptp_slider_window)));
        gps_ptp_display_data(wb);
    };
    t.add(button(ctl::gps_ptp_window_set_button, "Set", page)).on_click = gps_ptp_window_set_Click;
    t.add(read_only(ctl::gps_ptp_longitude, "Longitude", page, ""));
    t.add(read_only(ctl::gps_ptp_latitude, "Latitude", page, ""));
    t.add(read_only(ctl::gps_ptp_altitude, "Altitude", page, ""));
}

}  // namespace vekt
