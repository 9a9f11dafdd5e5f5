#pragma once
// The Keller range panel: the user tells the full-scale range of a Keller depth sensor, which the
// logger does not record. The range keeps its last set value across files until the program ends.
#include "controls/control_model.h"
#include "controls/control_names.h"

namespace vekt {

struct Workbench;

// Names of the panel's controls.
inline constexpr ControlId keller_depth_choice_controls[] = {
    ctl::keller_depth_choice_panel, ctl::keller_depth_choice_100, ctl::keller_depth_choice_30, ctl::keller_depth_choice_10,
    ctl::keller_depth_choice_set_button};

// Shows (or hides) the panel with its radio buttons and "Set".
void show_keller_depth_choice_panel(ControlModel& c, bool visible = true);

// "Set": 30 bar unless one of the radio buttons says 100 or 10; hides the panel.
void keller_depth_choice_set_button_Click(Workbench& wb);

// End of the header pass of a file with a Keller sensor: the panel is shown with the radio
// button of the range in force selected, and the same choice is put to the user at once as a
// modal window (the panel may lie on a page that is not in view). Confirming sets the range as
// "Set" does; closing the window without a choice leaves the panel for the user.
void ask_keller_depth_choice(Workbench& wb);

}  // namespace vekt
