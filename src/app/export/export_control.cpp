/*
 * Keeps the save page's tick boxes consistent and turns its buttons into ticks, flags and stop
 * requests. The check pass compares the range boxes with the state it stored last time, settles on
 * one of them, then copies the result to the mirrors and the in-view panel. The button handlers
 * write no file themselves: they leave a request in shared state. Stopping depends on what is
 * running, and the handler tests for a long step first, then a single save, then a batch run.
 */
#include "app/export/export_control.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/common/long_step.h"
#include "app/common/workbench.h"
#include "export/save_choices.h"
#include "export/save_job.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr std::array<ControlId, 4> kMultisessionFree = {ctl::save_PAM, ctl::save_datetime, ctl::save_euler, ctl::save_gyro};

constexpr std::array<ControlId, 3> kSavePanels = {ctl::save_tab_save_by_within_split_panel,
                                                    ctl::save_tab_save_by_event_number_panel,
                                                    ctl::save_tab_save_by_split_list_panel};

bool multisession_free(ControlId box) {
    return std::find(kMultisessionFree.begin(), kMultisessionFree.end(), box) != kMultisessionFree.end();
}

void set_all_choices(Workbench& wb, bool on) {
    for (const SaveChoice& c : save_choices()) set_control_checked(wb.controls, c.box, on);
}

// The exempt boxes are skipped in both directions, so lifting the protection does not enable one
// that was disabled elsewhere.
void protect_choices(Workbench& wb, bool enabled) {
    for (const SaveChoice& c : save_choices())
        if (!multisession_free(c.box)) set_control_enabled(wb.controls, c.box, enabled);
}

}  // namespace

void check_for_save_request_checkboxes(Workbench& wb) {
    ControlModel& c = wb.controls;
    ExportState& ex = wb.exporting;
    std::array<bool, 3> now{};
    for (std::size_t k = 0; k < range_boxes.size(); ++k) now[k] = control_checked(c, range_boxes[k]);
    // The first box found newly ticked wins; the other two are cleared.
    for (std::size_t k = 0; k < range_boxes.size(); ++k) {
        // Newly ticked means ticked now but not at the last pass. With seen {1,0,0} and now
        // {1,1,0}, box 0 is skipped, box 1 wins and the result is {0,1,0}.
        if (!now[k] || ex.range_box_seen[k]) continue;
        for (std::size_t j = 0; j < range_boxes.size(); ++j) {
            if (j == k) continue;
            set_control_checked(c, range_boxes[j], false);
            now[j] = false;
        }
        break;
    }
    // All three may stay clear only while raw output is ticked; otherwise the first one is ticked
    // again.
    if (!now[0] && !now[1] && !now[2] && !control_checked(c, ctl::output_raw_cb)) {
        set_control_checked(c, range_boxes[0], true);
        now[0] = true;
    }
    // Stored after the corrections: a box ticked just above would otherwise count as newly ticked
    // at the next pass and beat the user's choice.
    ex.range_box_seen = now;
    wb.mirrors.save_split_cb_val = now[0] ? 1 : 0;
    wb.mirrors.extremes_cb_value = now[2] ? 1 : 0;
    // The in-view "What to save" panel shows the same three switches.
    ex.range_box_in_view = now;
    save_tab_type_of_save_combo_changed(wb);
}

void save_select_all_Click(Workbench& wb) { set_all_choices(wb, true); }
void save_deselect_all_Click(Workbench& wb) { set_all_choices(wb, false); }

void write_protect_what_to_save_selection(Workbench& wb) { protect_choices(wb, false); }
void unwrite_protect_what_to_save_selection(Workbench& wb) { protect_choices(wb, true); }

void save_tab_type_of_save_combo_changed(Workbench& wb) {
    ControlModel& c = wb.controls;
    // The selection is the panel's index, so a value outside 0 to 2 hides all three.
    const int chosen = c.selected(ctl::save_tab_type_of_save_combo);
    for (std::size_t k = 0; k < kSavePanels.size(); ++k) {
        const bool show = static_cast<int>(k) == chosen;
        if (c.visible(kSavePanels[k]) != show) c.set_visible(kSavePanels[k], show);
    }
}

void save_button_Click(Workbench& wb) {
    set_control_checked(wb.controls, ctl::silent_save, true);
    set_control_checked(wb.controls, ctl::next_portion_cb, true);
}

void export_all_raw_Click(Workbench& wb) { wb.requests.export_all_bookmarks_as_raw_val = true; }

void export_all_pressure_button_Click(Workbench& wb) { (void)wb; }

void stop_export_button_Click(Workbench& wb) {
    ExportState& ex = wb.exporting;
    if (wb.by_days.dating || wb.loop.long_step) {
        // A long step runs ("Split file - Go!" dating the file, a bookmark or marked-events export
        // writing its file): it ends at its next report.
        stop_long_step(wb);
        set_control_enabled(wb.controls, ctl::stop_export_button, false);
        return;
    }
    // A job that belongs to a batch lacks the single mark and falls through to the batch stop
    // below.
    if (ex.pending_save_job && ex.pending_save_single) {
        // The one file of "Save data": the worker stops at its next look and removes the file.
        ex.pending_save_job->cancel = true;
        set_control_enabled(wb.controls, ctl::stop_export_button, false);
        return;
    }
    if (!wb.requests.load_and_save_all_data) return;
    // Only a flag is set, so the file being written is still completed.
    wb.exporting.batch_stop_requested = true;
    set_control_enabled(wb.controls, ctl::stop_export_button, false);
    set_control_text(wb.controls, ctl::export_all_status_tb, "Stopping after the current file...");
    if (wb.loop.wake) wb.loop.wake();
}

}  // namespace vekt
