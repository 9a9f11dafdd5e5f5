#pragma once
// Each area of the program declares its own controls in its own file; the main window table is
// these lists in this order. Append new areas at the end: the order is part of the
// control-settings file format.
#include "controls/control_table.h"

namespace vekt {

// The main window's table is these lists in this order: main_window_controls() in
// app/shell/assembly.h.
void add_shell_controls(ControlTable& table);    // app/shell/shell_controls.cpp
void add_input_controls(ControlTable& table);    // app/load/input_controls.cpp
void add_decode_controls(ControlTable& table);   // app/load/decode_controls.cpp
void add_store_controls(ControlTable& table);    // app/load/store_controls.cpp
void add_channel_controls(ControlTable& table);  // app/channels/channel_controls.cpp
void add_view_controls(ControlTable& table);     // app/view/vis_controls.cpp
void add_export_controls(ControlTable& table);   // app/export/export_controls.cpp
void add_export_by_days_controls(ControlTable& table);  // app/export/export_by_days.cpp
void add_layout_controls(ControlTable& table);  // app/shell/layout_controls.cpp: rows of areas not built yet
void add_bookmark_controls(ControlTable& table);  // app/annotate/bookmark_controls.cpp (brings rows of the above onto its page)
void add_marked_events_controls(ControlTable& table);  // app/annotate/marked_events_controls.cpp
void add_rotation_controls(ControlTable& table);  // app/calibration/rotation_controls.cpp
void add_mag_calibration_controls(ControlTable& table);  // app/calibration/mag_calibration_controls.cpp
void add_differential_controls(ControlTable& table);  // app/channels/differential_controls.cpp
void add_gps_controls(ControlTable& table);  // app/tracks/gps_controls.cpp
void add_bookmark_multisession_controls(ControlTable& table);  // app/export/bookmark_multisession.cpp
void add_marked_events_colour_controls(ControlTable& table);  // app/annotate/marked_events_colours.cpp
void add_colour_map_controls(ControlTable& table);  // app/view/colour_map_controls.cpp (brings the map lists onto its page)
void add_track_controls(ControlTable& table);  // app/tracks/track_actions.cpp: the tortuosity page
void add_gps_display_controls(ControlTable& table);  // app/tracks/gps_display_actions.cpp: elevation grid, fix table
void add_gps_environ_controls(ControlTable& table);  // app/tracks/gps_environ_actions.cpp: environment search, sea roughness
void add_gps_track_controls(ControlTable& table);  // app/tracks/gps_track_controls.cpp: the track picture's marks and colours
void add_tdo_controls(ControlTable& table);  // app/calibration/tdo_actions.cpp: the time/date/offsets file
void add_gps_ptp_controls(ControlTable& table);  // app/tracks/gps_controls.cpp: the rest of point-to-point stepping
void add_bookmark_display_controls(ControlTable& table);  // app/annotate/bookmark_controls.cpp: the bookmark bands' switches
void add_late_mag_calibration_controls(ControlTable& table);  // app/calibration/mag_calibration_controls.cpp: ellipsoid boxes, "Save centroids"
void add_marked_events_options_controls(ControlTable& table);  // app/annotate/marked_events_controls.cpp: "Options"
void add_whole_file_stats_controls(ControlTable& table);  // app/export/whole_file_stats.cpp: "Stats whole file"
void add_file_utility_controls(ControlTable& table);  // app/export/file_utility_controls.cpp: split, cut, merge, convert
void add_sd_card_controls(ControlTable& table);  // app/export/sd_card_controls.cpp: SD-card extraction and recovery
void add_sonify_controls(ControlTable& table);  // app/instruments/sonify_actions.cpp: the Sound page
void add_audio_controls(ControlTable& table);  // app/instruments/audio_controls.cpp: "Load audio file"
void add_serial_controls(ControlTable& table);  // app/instruments/serial_controls.cpp: the "Wireless" page
void add_rules_controls(ControlTable& table);  // app/rules/rules_controls.cpp: the behaviour builder page
void add_settings_file_controls(ControlTable& table);  // app/shell/settings_file_actions.cpp: "Save settings", "Load settings"
void add_fft_controls(ControlTable& table);  // app/instruments/fft_actions.cpp: the sweep and scrape pages
void add_network_controls(ControlTable& table);  // app/instruments/network_actions.cpp: the network demonstration
void add_cyto_controls(ControlTable& table);  // app/instruments/cyto_actions.cpp: the cytometry pages
void add_motion_capture_controls(ControlTable& table);  // app/instruments/motion_capture_actions.cpp: the "Vicon" page
void add_osphere_controls(ControlTable& table);  // app/kinds/sphere_actions.cpp: the "Orientation Sphere" page
void add_view_pages_controls(ControlTable& table);  // app/kinds/urchin_actions.cpp: urchins, 3D histogram limits, sky sphere
void add_fly_wire_controls(ControlTable& table);  // app/instruments/fly_wire_actions.cpp: "Flywire Acc offsets"

// Handlers of the shell for controls that other areas declare (the working-folder button and
// "Load new file" on the file pages). Runs after every area has added its rows.
void attach_shell_handlers(ControlTable& table);  // app/shell/shell_controls.cpp

}  // namespace vekt
