#pragma once
// The actions of the "Marked Events / Bitwise" page, the marked-event and flag files and the
// marked-event operations other areas call. The whole-file arrays (`marked_events_global`,
// `global_bitwise_matrix`) are the truth; channels 87 and 161 hold the loaded split's slice and
// are written back before any whole-file array is read, and reloaded after one changed.
#include <cstdint>

#include "controls/control_names.h"

namespace vekt {

struct Workbench;

// The loaded split's white lines as split samples a <= b, clipped to the split. False when no
// split is loaded.
bool marked_events_white_line_range(const Workbench& wb, std::int64_t& a, std::int64_t& b);

// Channel 87 (and 161, 169) into the whole-file arrays, and the whole-file arrays back into the
// channels; both are no-ops while the channels are not tied to the whole file (load by days).
void marked_events_write_back(Workbench& wb);
void marked_events_reload(Workbench& wb);

// After marks changed: trace strips, the visualisations' marked-event arrays, a redraw.
void refresh_marked_events(Workbench& wb);
// After flags changed: the flag trace data and a redraw.
void refresh_bitwise_flags(Workbench& wb);

// The current marked-event value, from the page's box (unparsable or outside 0..9 -> 1, written
// back to all three boxes that show it).
int current_marked_event_value(Workbench& wb);
// One of the three value boxes was edited: the others take its value.
void marked_event_value_box_changed(Workbench& wb, ControlId box);

// The in-view marking: the current value over the white lines of channel 87 (0 erases).
void manual_create_marked_events_selected(Workbench& wb);
// Write back, then the 400 coverage counters of whole-file samples [start, stop).
void hist_of_marked_events(Workbench& wb, std::int64_t start, std::int64_t stop);
// The nine label boxes into `MarkedEvents_labels`.
void update_ME_label_array(Workbench& wb);

// Buttons of the page.
void clear_all_marked_events_Click(Workbench& wb);
void clear_marked_events_white_lines_Click(Workbench& wb);
void clear_all_marked_events_value_Click(Workbench& wb);
void clear_marked_events_value_white_lines_Click(Workbench& wb);
void merge_marked_events_Click(Workbench& wb);
void mark_global_events_xyz_Click(Workbench& wb);
void clear_me_proximity_white_lines_Click(Workbench& wb);
void clear_me_proximity_whole_file_Click(Workbench& wb);
void set_band_width_mode(Workbench& wb, bool less);
void banding_white_lines_Click(Workbench& wb);
void banding_split_Click(Workbench& wb);
void banding_whole_file_Click(Workbench& wb);
void bitwise_send_me_button_actual(Workbench& wb);
void bitwise_clear_bit_Click(Workbench& wb);

// Fingerprints of the whole file's marks and user flag layers (after a write back), to compare
// with those last saved (`MarkedEventsState`).
std::uint64_t current_marks_fingerprint(Workbench& wb);
std::uint64_t current_flags_fingerprint(Workbench& wb);

// The files.
void global_marked_events_export_actual(Workbench& wb);
void load_global_marked_events_actual(Workbench& wb);
void export_global_bitwise_actual(Workbench& wb);
void load_global_bitwise_actual(Workbench& wb);

}  // namespace vekt
