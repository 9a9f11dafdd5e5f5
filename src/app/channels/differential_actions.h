#pragma once
// The "Differential channels" page: the selected list, processing, the chosen differential's
// settings, and the turning points of a differential with their conversion to marked events.
namespace vekt {

struct Workbench;

void differential_channels_add_Click(Workbench& wb);
void differential_channels_process_actual(Workbench& wb);
void differential_channels_clear_Click(Workbench& wb);
void differential_chosen_changed(Workbench& wb);        // colour-select combo
void differential_smoothing_set_Click(Workbench& wb);
void differential_absolute_changed(Workbench& wb);
void differential_coeff_set_Click(Workbench& wb);
void differentials_live_range_Click(Workbench& wb);     // "Update differential's range"
// "2D visual offset", "2D visual amplitude" and "Pick colour" of the chosen differential.
void differential_offset_changed(Workbench& wb);
void differential_amplitude_changed(Workbench& wb);
void differential_pick_colour_Click(Workbench& wb);
// A tick of "Display differentials of these channels": which differentials are drawn.
void differential_channels_remember_selected(Workbench& wb);
void differentials_turning_points_find(Workbench& wb);
void turning_point_width_set_Click(Workbench& wb);
void turning_point_broaden_set_Click(Workbench& wb);
void turning_point_hist_bins_set_Click(Workbench& wb);
void turning_points_convert_to_marked_events_button_actual(Workbench& wb);
// "Mark Events current Bookmark Category": the search and conversion inside each bookmark.
void mark_events_current_bookmark_diff_tp(Workbench& wb);

// Post-load step: the differentials of a freshly loaded split.
void differential_channels_after_load(Workbench& wb);

}  // namespace vekt
