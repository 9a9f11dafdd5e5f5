#pragma once
// The cytometry pages: the cell counter, the "Cyto" page's offsets and channel reset, the peak
// detection page's windows, the model page's "Load models" and "Run a match".
namespace vekt {

struct Workbench;

void count_cells(Workbench& wb);
void set_cyto_offsets_Click(Workbench& wb);
void cyto_reset_channels_button_Click(Workbench& wb);
void cyto_hist_find_dcs_Click(Workbench& wb);
void cyto_positive_negative_cell_search_set_limits_button_Click(Workbench& wb);
void xcorr_data_window_start_stop_set_Click(Workbench& wb);
void xcorr_data_window_start_stop_sweep_Click(Workbench& wb);
void xcorr_clear_snippet_button_Click(Workbench& wb);
void cyto_load_models_button_Click(Workbench& wb);
void cyto_models_run_a_match_button_Click(Workbench& wb);
void button7_Click(Workbench& wb);

}  // namespace vekt
