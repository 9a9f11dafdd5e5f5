#pragma once
// The steps of the load pipeline and the main loop that belong to other areas of the program.
// The pipeline calls each at its fixed place; an empty step does nothing. The areas' functions
// are installed by default_pipeline_hooks() (app/shell/pipeline_hooks.cpp), which the shell hands
// to every workbench it makes. A step is declared when the area that fills it is built, at its
// place in the order.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/common/view_requests.h"
#include "frame/render_state.h"

namespace vekt {

struct Workbench;
struct DecodeProgress;
struct DecodeJob;

using Step = std::function<void(Workbench&)>;

// One entry of the magnetometer correction list by event: whole-file sample and the X, Y, Z
// correction in field units (added x 4096 to the magnetometer channels).
struct MagCorrectionEntry {
    std::int64_t sample = 0;
    double x = 0, y = 0, z = 0;
};

// The clock a loaded file brings.
enum class ClockSource {
    Planes,           // logger files: the header pass filled the whole-file time planes
    SyntheticWhole,   // column text, CAP, KSA-cat, old vekt: synthetic clock built once per file
    SyntheticSplit,   // hex-text ".dat", comma text: synthetic clock written on every split
    None,             // converted, live and the other self-timed sources: no clock to copy
};

struct PipelineHooks {
    // Set-up of every load.
    Step build_sphere_mesh;           // the subdivided icosahedron, once per run
    Step prepare_split_geometry;      // split size, counts, `target_events` of split 1
    Step position_input;              // read the header sectors and seek to the data
    std::function<ClockSource(const Workbench&)> clock_source;

    // Decoding. Runs on the worker thread: may touch only the channel store, the decode state,
    // the input stream and `progress`; reads the layout flags. Returns when the split is full,
    // the data end or `progress.cancel` is set.
    std::function<void(DecodeJob&)> decode_split;

    // Post-load chain, in the order they are called.
    Step mag_y_cleanup;
    Step interpolate_slow_sensors;
    Step rotate_correct_whole;        // rotation definitions, then the ellipsoid correction
    std::function<std::vector<MagCorrectionEntry>(const Workbench&)> global_mag_corrections;
    Step post_load_bookmarks;         // compass smoothing, orientation scene, bookmark channels
    Step select_analysis_pages;
    Step mean_pressure;
    Step pressure_filters;            // median filters and smoothing of the pressure
    Step min_max_pressure;            // pressure extremes of the distance selection
    Step create_font_and_colourmaps;
    Step reset_slider_bars;           // slider multiplier, slider bars, magnetometer offsets
    Step derive_channels;             // the acceleration, VeDBA and magnetometer families
    // After the split's first frame: pitch, roll, the heading and what follows them.
    Step derive_orientation;
    Step gps_synchronise;
    Step differential_channels;       // differential channels and turning points
    Step derive_late;                 // PPAM, analogue smoothing, variance, audio trigger channel
    Step audio_after_split;           // the wave files once per load, the audio trigger channel
    Step open_view_first_time;
    Step rebuild_visualisations;      // every slot that follows the loaded data
    Step restore_deferred_settings;   // list choices of a settings file that waited for the lists

    // Main loop.
    Step request_frame;               // marks a frame due; the view draws it after the pass
    Step area_reactions;              // reactions areas keep in their own tables, before the rows'
    Step batch_step;                  // `load_and_save_all_data_function`
    Step spoken_commands;             // the pending spoken request carried out and cleared
    Step export_all_bookmarks_raw;
    Step update_slider_bar_checkboxes;
    Step render_tick;
    Step resync_white_lines;          // copy the white lines and rebuild what follows them
    Step animate_left_white_line;     // one step of the left white line's animation, when asked
    std::function<bool(Workbench&, int)> rose_opening_step;  // false once slot v's rose has arrived
    std::function<bool(Workbench&)> view_animations;         // true while an animation runs
    Step save_request_boxes;          // the three export range boxes kept mutually exclusive

    // The load pipeline asks the export and the shell.
    Step stop_export;                 // "Stop export": a running export ends before a new header pass
    std::function<bool(const Workbench&)> file_export_run;   // every split is being written to a file
    // A whole-file export reads the next split ahead: the job takes what it read and starts the
    // next; and the store's clearing is left to it when it has split `s` on its way.
    std::function<void(Workbench&, DecodeJob&)> use_read_ahead;
    std::function<bool(const Workbench&, int)> read_ahead_clears_store;
    Step reset_load_file;             // "Load new file": back to the start pages
    Step initialise_combo_boxes;      // the drop-down lists at their first choices

    // Asked for by an area that may not reach the one answering.
    Step drop_bookmarks_outside_file; // at "Load data": bookmarks no split of the file holds
    Step enter_full_view;             // the corner's full view: the pages go, the view grows
    Step choose_working_directory;    // "Set working directory" of the merge pages
    Step leave_full_view;
    Step read_tdo_for_days;           // "Select TDO file for acc/mag offsets" of the by-days panel
    Step time_series_evaluate;        // live tracking: the markers' segments tested where they lie
    Step recalc_vedba;                // "Zero geese VeDBA": the VeDBA family computed anew
    Step determine_mag_centroid;      // "Correct mag" of the live page: offsets from the captured data
    Step load_all_mag;                // full magnetometry: the whole file's magnetometer, on the worker
    Step all_mag_send_to_offsets;     // full magnetometry: the chosen sub-spheres become the whole-file offsets
    // The network demonstration as the view draws it (nothing while its display is off).
    std::function<NetworkDraw(const Workbench&)> network_draw;
    // A motion-capture recording (".vic") chosen in the data-file dialog, by its path; returns why
    // nothing was read, empty when the recording loaded.
    std::function<std::string(Workbench&, const std::string&)> load_motion_capture;
    // Fly-wire files after each split: offsets again, running mean, working lists.
    Step fly_wire_after_load;
    // The fly-wire offsets of a time/date/offsets file (counts, sensor 1 X, Y, Z, sensor 2 X, Y, Z).
    std::function<void(Workbench&, const std::array<std::int32_t, 6>&)> restore_fly_wire_offsets;
    // The first fly-wire sensor's saved points turned by a rotation (a full column-major matrix):
    // the store of the rotation-correction slot.
    std::function<void(Workbench&, const std::array<float, 16>&)> turn_fly_wire_saved_points;

    Step write_back_annotations;      // the split's marks, flags and nodes into the whole file

    // End of the pipeline.
    Step close_instruments;           // the serial capture and the links the file made end with it
    Step reset_base_variables;
    Step forget_gps;

    // Multisession title lines (without line end).
    std::function<std::string(Workbench&)> multisession_header_titles;
    std::function<std::string(Workbench&)> multisession_master_titles;

    // "Set using above values": the magnetometer offsets of the boxes applied to the channels.
    Step geomag_offsets;

    // The view following what an area changed (app/common/view_requests.h).
    std::function<void(Workbench&, ViewRequest)> serve_view_request;
};

// Every hook by its name, in the order above, with whether it is installed: the start-up check
// that the shell installed every step walks this, so a step added without its installation (an
// unwired post-load step would be passed over without a word) is caught.
template <class F>
void for_each_hook(const PipelineHooks& h, F&& f) {
    f("build_sphere_mesh", static_cast<bool>(h.build_sphere_mesh));
    f("prepare_split_geometry", static_cast<bool>(h.prepare_split_geometry));
    f("position_input", static_cast<bool>(h.position_input));
    f("clock_source", static_cast<bool>(h.clock_source));
    f("decode_split", static_cast<bool>(h.decode_split));
    f("mag_y_cleanup", static_cast<bool>(h.mag_y_cleanup));
    f("interpolate_slow_sensors", static_cast<bool>(h.interpolate_slow_sensors));
    f("rotate_correct_whole", static_cast<bool>(h.rotate_correct_whole));
    f("global_mag_corrections", static_cast<bool>(h.global_mag_corrections));
    f("post_load_bookmarks", static_cast<bool>(h.post_load_bookmarks));
    f("select_analysis_pages", static_cast<bool>(h.select_analysis_pages));
    f("mean_pressure", static_cast<bool>(h.mean_pressure));
    f("pressure_filters", static_cast<bool>(h.pressure_filters));
    f("min_max_pressure", static_cast<bool>(h.min_max_pressure));
    f("create_font_and_colourmaps", static_cast<bool>(h.create_font_and_colourmaps));
    f("reset_slider_bars", static_cast<bool>(h.reset_slider_bars));
    f("derive_channels", static_cast<bool>(h.derive_channels));
    f("derive_orientation", static_cast<bool>(h.derive_orientation));
    f("gps_synchronise", static_cast<bool>(h.gps_synchronise));
    f("differential_channels", static_cast<bool>(h.differential_channels));
    f("derive_late", static_cast<bool>(h.derive_late));
    f("audio_after_split", static_cast<bool>(h.audio_after_split));
    f("open_view_first_time", static_cast<bool>(h.open_view_first_time));
    f("rebuild_visualisations", static_cast<bool>(h.rebuild_visualisations));
    f("restore_deferred_settings", static_cast<bool>(h.restore_deferred_settings));
    f("request_frame", static_cast<bool>(h.request_frame));
    f("area_reactions", static_cast<bool>(h.area_reactions));
    f("batch_step", static_cast<bool>(h.batch_step));
    f("spoken_commands", static_cast<bool>(h.spoken_commands));
    f("export_all_bookmarks_raw", static_cast<bool>(h.export_all_bookmarks_raw));
    f("update_slider_bar_checkboxes", static_cast<bool>(h.update_slider_bar_checkboxes));
    f("render_tick", static_cast<bool>(h.render_tick));
    f("resync_white_lines", static_cast<bool>(h.resync_white_lines));
    f("animate_left_white_line", static_cast<bool>(h.animate_left_white_line));
    f("rose_opening_step", static_cast<bool>(h.rose_opening_step));
    f("view_animations", static_cast<bool>(h.view_animations));
    f("save_request_boxes", static_cast<bool>(h.save_request_boxes));
    f("stop_export", static_cast<bool>(h.stop_export));
    f("file_export_run", static_cast<bool>(h.file_export_run));
    f("use_read_ahead", static_cast<bool>(h.use_read_ahead));
    f("read_ahead_clears_store", static_cast<bool>(h.read_ahead_clears_store));
    f("reset_load_file", static_cast<bool>(h.reset_load_file));
    f("initialise_combo_boxes", static_cast<bool>(h.initialise_combo_boxes));
    f("drop_bookmarks_outside_file", static_cast<bool>(h.drop_bookmarks_outside_file));
    f("enter_full_view", static_cast<bool>(h.enter_full_view));
    f("choose_working_directory", static_cast<bool>(h.choose_working_directory));
    f("leave_full_view", static_cast<bool>(h.leave_full_view));
    f("read_tdo_for_days", static_cast<bool>(h.read_tdo_for_days));
    f("time_series_evaluate", static_cast<bool>(h.time_series_evaluate));
    f("recalc_vedba", static_cast<bool>(h.recalc_vedba));
    f("determine_mag_centroid", static_cast<bool>(h.determine_mag_centroid));
    f("load_all_mag", static_cast<bool>(h.load_all_mag));
    f("all_mag_send_to_offsets", static_cast<bool>(h.all_mag_send_to_offsets));
    f("network_draw", static_cast<bool>(h.network_draw));
    f("load_motion_capture", static_cast<bool>(h.load_motion_capture));
    f("fly_wire_after_load", static_cast<bool>(h.fly_wire_after_load));
    f("restore_fly_wire_offsets", static_cast<bool>(h.restore_fly_wire_offsets));
    f("turn_fly_wire_saved_points", static_cast<bool>(h.turn_fly_wire_saved_points));
    f("write_back_annotations", static_cast<bool>(h.write_back_annotations));
    f("close_instruments", static_cast<bool>(h.close_instruments));
    f("reset_base_variables", static_cast<bool>(h.reset_base_variables));
    f("forget_gps", static_cast<bool>(h.forget_gps));
    f("multisession_header_titles", static_cast<bool>(h.multisession_header_titles));
    f("multisession_master_titles", static_cast<bool>(h.multisession_master_titles));
    f("geomag_offsets", static_cast<bool>(h.geomag_offsets));
    f("serve_view_request", static_cast<bool>(h.serve_view_request));
}
inline constexpr int pipeline_hook_count = 66;
// Every member is a std::function of the same size: a member added without a line above fails here.
static_assert(sizeof(PipelineHooks) == pipeline_hook_count * sizeof(Step), "for_each_hook names every hook");

// Calls a step when it is set.
inline void run_step(const Step& s, Workbench& wb) {
    if (s) s(wb);
}

}  // namespace vekt
