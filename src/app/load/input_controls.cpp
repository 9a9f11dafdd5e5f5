// Controls of the start page "Load a data file" and the page "File select/Load": file selection,
// the header pass's results and the split size.
#include "app/common/page_names.h"
#include "app/common/workbench.h"
#include "app/load/file_selection.h"
#include "app/load/header_pass.h"
#include "app/load/load_pipeline.h"
#include "app/common/mirrors.h"
#include "app/load/split_controls.h"
#include "app/load/time_base.h"
#include "store/split_state.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {
const char* const start_page = "Load a data file";
const char* const file_page = pages::load;

// Disabling stops the user from typing, while code can still set the text. It goes into `initial`
// because `end_pipeline` copies text, range, visibility and enabled state from there for the
// header-pass controls, so a box such as `textBox4` comes back as "0" and still disabled.
ControlDef read_only_box(std::string name, std::string caption, std::string page, std::string text) {
    ControlDef d = text_box(std::move(name), std::move(caption), std::move(page), std::move(text));
    d.initial.enabled = false;
    return d;
}

// A file-type button: preselects its dialog entry and runs the selection step.
void add_type_button(ControlTable& t, ControlId name, const char* caption, int entry, bool visible = true) {
    ControlDef& b = t.add(button(name, caption, start_page, visible));
    // `entry` is captured by value, as the click comes long after this function has returned. It
    // is stored in `wb.input` before the call because `select_data_file_actual` receives nothing
    // but the workbench.
    b.on_click = [entry](Workbench& wb) {
        wb.input.select_data_file_selection = entry;
        select_data_file_actual(wb);
    };
}
}  // namespace

// Only fills the table; the handlers run later, on a click or change. Each reference returned by
// `t.add` is finished with before the next add, so nothing here relies on rows staying in place
// while the table grows.
void add_input_controls(ControlTable& t) {
    // `return_to_start_pages` writes this same caption back, so a new wording has to be changed
    // there too. The entry, 2, is the one the TXT button uses.
    add_type_button(t, ctl::select_file_to_convert_button, "Select data file", 2);
    ControlDef& quick = t.add(button(ctl::quick_select_file_to_convert_button, "Quick Select data file", start_page));
    quick.on_click = quick_select_file_to_convert_button_Click;
    add_type_button(t, ctl::select_file_by_type_button_vekt, "VEKT", 14);
    add_type_button(t, ctl::select_file_by_type_button_txt, "TXT", 2);
    add_type_button(t, ctl::select_file_by_type_button_col, "Col", 7);
    add_type_button(t, ctl::select_file_by_type_button_raw, "Raw", 3);
    add_type_button(t, ctl::select_file_by_type_button_orv, "ORV", 15);
    add_type_button(t, ctl::select_file_by_type_button_cat, "KSA", 17);
    add_type_button(t, ctl::select_file_by_type_button_cap, "CAP", 11);
    add_type_button(t, ctl::select_file_by_type_button_sas, "SAS", 13, false);

    ControlDef& wd = t.add(button(ctl::set_working_directory_button, "Set working directory", start_page));
    wd.initial.enabled = false;
    ControlDef& load = t.add(button(ctl::convertnow, "Load data", start_page));
    // `end_pipeline` returns the button to this state once a file is closed. The handler still
    // checks for itself: a click counts only in the Waiting phase with no load pending, and a
    // sample count of 0 or less brings a warning instead of a load.
    load.initial.enabled = false;
    load.on_click = convertnow_Click_1;
    // The analysis of a large file and the split load that follows run while this page shows:
    // their progress, and the button that stops them (usable only while one runs).
    t.add(progress_bar(ctl::start_page_progress_bar, "Progress", start_page));
    ControlDef& cancel = t.add(button(ctl::cancel_long_step_button, "Cancel", start_page));
    cancel.initial.enabled = false;
    cancel.on_click = cancel_long_step_button_Click;

    t.add(text_box(ctl::textBox2, "Filename", start_page, "Filename"));
    t.add(text_box(ctl::primary_panel_working_dir_tb, "Working directory", start_page, ""));
    t.add(read_only_box(ctl::textBox4, "Found:", file_page, "0"));
    // `end_pipeline` resets the box with its own literal, so both texts must stay equal.
    t.add(text_box(ctl::eventsperfile, "Split size:", file_page, "1000000"));
    t.add(text_box(ctl::xfiles, "files", file_page, "0", false));
    ControlDef& adjust = t.add(button(ctl::recalculate, "Adjust", file_page, false));
    // `start_load` refuses to run with fewer than one file and points the user to this button.
    adjust.on_click = [](Workbench& wb) { recalc_file_count(wb.controls); };
    t.add(label(ctl::label393, "Divide acc column data by this value:", file_page, false));
    t.add(text_box(ctl::scale_column_acc_tb, "Divide acc column data by this value:", file_page, "1", false));
    ControlDef& interp = t.add(check_box(ctl::interpolate_cb, "Interpolate undersampled data?", file_page, true, false));
    interp.mirror = bind_value(&InputMirrors::interpolate_incoming_data);
    interp.watched = true;
    ControlDef& keller = t.add(label(ctl::keller_depth_choice_panel, "Keller sensor range", file_page, false));
    // Built as a label, then turned into a group; `show_keller_depth_choice_panel` reveals it
    // together with its radio buttons and "Set".
    keller.kind = ControlKind::Group;
    ControlDef& freq_group =
        t.add(label(ctl::finger_set_frequency_groupbox, "Sampling frequency", file_page, false));
    freq_group.kind = ControlKind::Group;
    t.add(text_box(ctl::enter_frequency_tb, "Sampling frequency", file_page, "1", false));
    t.add(text_box(ctl::freq_det_val, "Frequency (Hz)", file_page, "800")).on_change = freq_det_val_changed;
    ControlDef& reset = t.add(button(ctl::reset_load_file_button, "Load new file", file_page));
    // Also cancels a split that is still loading and wakes the main loop to return to the start pages.
    reset.on_click = load_new_file;
    t.add(text_box(ctl::qm_filename_tb, "File name", file_page, "", false));
    t.add(text_box(ctl::qm_filename_tb2, "Folder", file_page, "", false));
    // Shows the last split whose load chain got through. On a switch to split 3, `leave_main_loop`
    // writes 2, and `post_load_chain` adds one and writes 3.
    t.add(read_only_box(ctl::split_loaded_tb, "Split loaded", file_page, "0"));
    t.add(read_only_box(ctl::total_loaded, "Total loaded", file_page, "0"));
    for (ControlId n : {ctl::start_d, ctl::start_h, ctl::start_m, ctl::start_s}) t.add(read_only_box(n, "Start", file_page, "0"));
    for (ControlId n : {ctl::stop_d, ctl::stop_h, ctl::stop_m, ctl::stop_s}) t.add(read_only_box(n, "Stop", file_page, "0"));
    ControlDef& view = t.add(button(ctl::view_command_string_button, "View logging parameters", file_page, false));
    view.on_click = view_command_string_button_Click;
    t.add(text_box(ctl::view_command_string_tb, "Logging parameters", file_page, "", false));
}

}  // namespace vekt
