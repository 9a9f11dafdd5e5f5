/*
 * Puts the "What to save" rules on screen: each function lets its overload without a ControlModel
 * decide, then writes the outcome to the check boxes.
 */
#include "app/export/save_choice_controls.h"

#include "controls/control_model.h"
#include "controls/control_names.h"

namespace vekt {

void what_to_save_toggle(WHAT_TO_SAVE_SELECTION& sel, ControlModel& controls, int k) {
    if (const std::optional<SaveBoxTick> tick = what_to_save_toggle(sel, k)) controls.set_checked(tick->box, tick->ticked);
}

void what_to_save_set_all(WHAT_TO_SAVE_SELECTION& sel, ControlModel& controls, bool on) {
    what_to_save_set_all(sel, on);
    for (const WhatToSaveEntry& e : what_to_save_entries()) controls.set_checked(e.box, on);
}

void sync_save_params(ControlModel& controls, ExportMirrors& mirrors, bool gps_loaded) {
    SaveChoiceTicks ticks{};
    std::size_t i = 0;
    // Ticks go in by position, so the array has to match the order and length of save_choices().
    for (const SaveChoice& c : save_choices()) ticks[i++] = controls.checked(c.box);
    if (sync_save_params(ticks, mirrors, gps_loaded)) controls.set_checked(ctl::save_gps_long_lat_alt, false);
}

}  // namespace vekt
