#pragma once
// The steps of the load pipeline and the main loop that belong to other areas of the program.
// The pipeline calls each at its fixed place; an empty step does nothing. The areas install
// their functions in default_pipeline_hooks() (app/shell/pipeline_hooks.cpp), so every workbench
// gets them. A step is declared when the area that fills it is built, at its place in the order.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "view/render_state.h"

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

    // End of the pipeline.
    Step close_instruments;           // the serial capture and the links the file made end with it
    Step reset_base_variables;
    Step forget_gps;

    // Multisession title lines (without line end).
    std::function<std::string(Workbench&)> multisession_header_titles;
    std::function<std::string(Workbench&)> multisession_master_titles;

    // "Set using above values": the magnetometer offsets of the boxes applied to the channels.
    Step geomag_offsets;
};

// The steps every workbench starts with.
PipelineHooks default_pipeline_hooks();

// Calls a step when it is set.
inline void run_step(const Step& s, Workbench& wb) {
    if (s) s(wb);
}

}  // namespace vekt
