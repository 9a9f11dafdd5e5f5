#pragma once
// The "What to save" choices as the window runs them: the in-view panel's clicks and the copy of
// the 68 boxes into their mirrors, with the boxes read and written here.
#include "export/save_choices.h"

namespace vekt {

class ControlModel;

// A click on entry k of the in-view panel toggles it and sets its check box to the new state.
void what_to_save_toggle(WHAT_TO_SAVE_SELECTION& sel, ControlModel& controls, int k);
// "Select all" / "Deselect all": every choice and its box to `on`.
void what_to_save_set_all(WHAT_TO_SAVE_SELECTION& sel, ControlModel& controls, bool on);
// Copies the 68 choice boxes into their mirrors; without GPS data `save_gps_long_lat_alt` and
// its mirror are cleared instead.
void sync_save_params(ControlModel& controls, ExportMirrors& mirrors, bool gps_loaded);

}  // namespace vekt
