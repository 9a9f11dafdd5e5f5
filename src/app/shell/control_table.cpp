/*
 * Assembles the main window's control table by letting each area add its rows to one table in a
 * fixed sequence. Handlers of the shell are attached at the end, and the finished table is shared
 * by reference with every caller.
 */
#include "app/common/control_areas.h"
#include "app/shell/assembly.h"

namespace vekt {

const ControlTable& main_window_controls() {
    // A function-local static: the lambda runs once, on the first call, and C++ makes that
    // initialisation thread-safe. Later calls return the same const table, so a reference to it
    // stays valid while the program runs.
    static const ControlTable table = [] {
        ControlTable t;
        add_shell_controls(t);
        add_input_controls(t);
        add_decode_controls(t);
        add_store_controls(t);
        add_channel_controls(t);
        add_view_controls(t);
        add_export_controls(t);
        add_export_by_days_controls(t);
        add_layout_controls(t);
        add_bookmark_controls(t);
        add_marked_events_controls(t);
        add_rotation_controls(t);
        add_mag_calibration_controls(t);
        add_differential_controls(t);
        add_gps_controls(t);
        add_bookmark_multisession_controls(t);
        add_marked_events_colour_controls(t);
        add_colour_map_controls(t);
        add_track_controls(t);
        add_gps_display_controls(t);
        add_gps_environ_controls(t);
        add_gps_track_controls(t);
        add_tdo_controls(t);
        add_gps_ptp_controls(t);
        add_bookmark_display_controls(t);
        add_late_mag_calibration_controls(t);
        add_marked_events_options_controls(t);
        add_whole_file_stats_controls(t);
        add_file_utility_controls(t);
        add_sd_card_controls(t);
        add_sonify_controls(t);
        add_audio_controls(t);
        add_serial_controls(t);
        add_rules_controls(t);
        add_settings_file_controls(t);
        add_fft_controls(t);
        add_network_controls(t);
        add_cyto_controls(t);
        add_motion_capture_controls(t);
        add_osphere_controls(t);
        add_view_pages_controls(t);
        add_fly_wire_controls(t);
        // Kept after the add calls, so the rows of every area are already in the table when
        // handlers are attached.
        attach_shell_handlers(t);
        return t;
    }();
    return table;
}

}  // namespace vekt
