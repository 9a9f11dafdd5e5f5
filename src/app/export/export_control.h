#pragma once
// The controls of the "File output/Save" page that decide what an export covers: the three
// mutually exclusive range boxes, the choice of panel, the "What to save" select/deselect
// buttons and their write protection during a bookmark multisession, and the hidden buttons.
#include <array>

#include "controls/control_names.h"

namespace vekt {

class ControlTable;
struct Workbench;

// Appends the controls of this area that no other area declares (called at the end of the
// export area's rows).
void add_export_control_controls(ControlTable& t);

// The range boxes "Full split", "Selection" and "Extremes", in that order.
inline constexpr std::array<ControlId, 3> range_boxes = {ctl::save_split_cb, ctl::save_between_white_lines_cb,
                                                           ctl::extremes_cb};

// Once per main-loop pass: a box newly ticked clears the other two; with none of the three and
// not "Raw data" ticked, "Full split" is ticked. The boxes are then noted as seen.
void check_for_save_request_checkboxes(Workbench& wb);

// "Select all" / "Deselect all" on the "What to save" pages: all 68 choice boxes (the in-view
// choice bytes are left as they are).
void save_select_all_Click(Workbench& wb);
void save_deselect_all_Click(Workbench& wb);

// Disable, and enable again, the choice boxes a bookmark multisession must not change: all but
// `save_PAM`, `save_datetime`, `save_euler` and `save_gyro`.
void write_protect_what_to_save_selection(Workbench& wb);
void unwrite_protect_what_to_save_selection(Workbench& wb);

// Shows the panel of the chosen kind of save and hides the other two.
void save_tab_type_of_save_combo_changed(Workbench& wb);

// Hidden buttons.
void save_button_Click(Workbench& wb);                 // "Save split": load the next split, export nothing
void export_all_raw_Click(Workbench& wb);              // the raw bookmark export at the next pass
void export_all_pressure_button_Click(Workbench& wb);  // does nothing

// "Stop export": the batch run ends after the file being written.
void stop_export_button_Click(Workbench& wb);

}  // namespace vekt
