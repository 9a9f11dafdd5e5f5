#pragma once
// The GPS page's actions on the workbench: reading a GPS file through the dialog, putting the
// fixes onto the loaded split and the whole file, the mean velocity, "Save GPS" and the GPS window
// export.
#include <string>
#include <vector>

namespace vekt {

struct Workbench;
struct PipelineHooks;
struct GpsTable;
struct Visualisation;

inline constexpr const char* gps_page = "GPS";

// The reader behind "Preload GPS data file" and "Load GPS data": dialog, parse, fix table. True
// when fixes were read.
bool pre_load_gps_data(Workbench& wb);
void load_gps_raw_file_Click(Workbench& wb);    // "Preload GPS data file"
void load_new_gps_button_Click(Workbench& wb);  // "Load GPS data"

void sync_gps_data(Workbench& wb);           // the loaded split's GPS channels
void sync_gps_button_actual(Workbench& wb);  // split sync, mean velocity, link
void sync_total_gps(Workbench& wb);          // whole-file fix marks
void determine_gps_qm_in_memory(Workbench& wb);
void link_gps_data(Workbench& wb);
void calculate_gps_mean_vel(Workbench& wb);
void smooth_gps_vel(Workbench& wb);

// "Save GPS": text listing, comma file, raw file and KML track. `increment` raises the counter.
void export_gps_datafiles(Workbench& wb, bool increment);
// "Export windows": one block of samples per fix.
void gps_export_windows_Click(Workbench& wb);
// Point-to-point stepping: the visible window of "Window" samples around the fix in "Current"
// (1-based; the split's first fix when the box is not a number), with the fix's position shown.
// A fix that is not in the loaded split changes nothing.
void gps_ptp_display_data(Workbench& wb);
// The window and the position readouts of that step alone, without the refresh of the view and
// the readouts at the white lines (the window export steps through many fixes). False when the fix
// is not in the loaded split.
bool gps_ptp_place_window(Workbench& wb);
void gps_ptp_inc_Click(Workbench& wb);         // "Inc": the next fix, up to the split's last
void gps_ptp_dec_Click(Workbench& wb);         // "Dec": the previous fix, down to the split's first
void gps_ptp_set_Click(Workbench& wb);         // "Set" beside the fix box
void gps_ptp_window_set_Click(Workbench& wb);  // "Set" beside the window box
// "Apply GPS filter": keeps the fixes inside the four coordinate-limit boxes.
void gps_filter_limits_button_actual_function(Workbench& wb);
// Puts a new fix table in place of the loaded one (filtered, resampled or edited) and
// resynchronises what had been synchronised.
void replace_gps_table(Workbench& wb, GpsTable&& table);
// "Linear interpolation / resample GPS coords": one fix per second.
void gps_resample_button_Click(Workbench& wb);

// The GPS steps of the load pipeline.
void install_gps_pipeline_steps(PipelineHooks& h);
// Forgets the fix table (a new file is chosen).
void forget_gps(Workbench& wb);

// With any of `paths` present: the question, true on Yes. True when none is present.
bool ask_overwrite_any(Workbench& wb, const std::vector<std::string>& paths, const std::string& question);
// The tray balloon "File(s) created" naming `path`.
void files_created(Workbench& wb, const std::string& path);

}  // namespace vekt
