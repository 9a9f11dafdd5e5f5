// Controls of the load pipeline, the main loop, the time base and the multisession tables.
// A control another area declared already keeps that declaration.
#include <algorithm>

#include "app/workbench.h"
#include "input/multisession.h"
#include "input/time_base.h"
#include "ui/control_access.h"
#include "store/load_pipeline.h"
#include "store/mirrors.h"
#include "ui/control_areas.h"

namespace vekt {

namespace {

void reload_current_split(Workbench& wb);

// The wiring sits inside the null test of each add, so a control that another area declared first
// keeps its own handlers and mirror. No pointer is held across a later add.
void add_load_controls(ControlTable& t) {
    if (auto* d = add_if_absent(t, button("convertnow", "Load data", "File select/Load"))) d->on_click = convertnow_Click_1;
    if (auto* d = add_if_absent(t, button("reset_load_file_button", "Load new file", "File select/Load")))
        d->on_click = load_new_file;
    // The starting text is the same number as default_split_size, which SplitSizeDecision also
    // starts from; change them together so that the box and the load agree before the first edit.
    add_if_absent(t, text_box("eventsperfile", "Split size:", "Load a data file", "1000000"));
    add_if_absent(t, text_box("textBox2", "Data file", "File select/Load", ""));
    // Splits count from 1, so 0 says that none is loaded yet, as the starting
    // split_loaded_tb_value does.
    add_if_absent(t, text_box("split_loaded_tb", "Split #:", "File select/Load", "0"));
    add_if_absent(t, text_box("numvisualisations", "numvisualisations", "Unused", "18", false));
    add_if_absent(t, progress_bar("split_load_progress_bar", "Split load progress", "File select/Load", false));
    add_if_absent(t, text_box("split_load_progress_bar_tb", "Split load step", "File select/Load", "", false));
    add_if_absent(t, check_box("next_portion_cb", "Next", "Unused", false, false));
    if (auto* d = add_if_absent(t, check_box("display_2d_traces_cb", "Display 2D traces", "Unused", true, false))) {
        // The binding takes a pointer to a member, so it names a field of StoreMirrors without
        // needing an instance here.
        d->mirror = bind_value(&StoreMirrors::display_2d_traces_cb_val);
        d->watched = true;
    }
    if (auto* d = add_if_absent(t, check_box("overlay_separate", "Separate window", "Display options", false))) {
        d->mirror = bind_value(&StoreMirrors::overlay_separate_val);
        d->watched = true;
    }
    // The box text, the number passed to bind_int_text and the default of diff_amp_val are all 1;
    // keep the three equal. The same goes for diff_amp_mag below.
    if (auto* d = add_if_absent(t, text_box("diff_amp", "Diff amp", "Unused", "1", false)))
        d->mirror = bind_int_text(&StoreMirrors::diff_amp_val, 1);
    if (auto* d = add_if_absent(t, text_box("diff_amp_mag", "Diff amp mag", "Unused", "1", false)))
        d->mirror = bind_int_text(&StoreMirrors::diff_amp_mag_val, 1);
    if (auto* d = add_if_absent(t, check_box("apply_accel_median_filter", "Apply acceleration median filter",
                                             "File select/Load", false))) {
        d->mirror = bind_value(&StoreMirrors::apply_accel_median_filter_val);
        d->watched = true;
        // A changed tick has to reach samples that are already decoded, so the reaction asks for
        // the split on show to be loaded again.
        d->reaction = reload_current_split;
    }
    if (auto* d = add_if_absent(t, check_box("clean_mag_y_data", "Clean mag Y data", "File select/Load", false)))
        d->mirror = bind_value(&StoreMirrors::clean_mag_y_data_val);
}

void add_time_controls(ControlTable& t) {
    const char* page = "Time/Date offsets";
    // Six separate text boxes that together start at 1 January 2016, 07:22:00. The year is written
    // in full here, whereas TimePlaneSlice keeps year - 2000, so 2016 corresponds to 16 in the
    // planes.
    add_if_absent(t, text_box("year_offset", "Year", page, "2016"));
    add_if_absent(t, text_box("month_offset", "Month", page, "1"));
    add_if_absent(t, text_box("day_offset", "Day", page, "1"));
    add_if_absent(t, text_box("hour_offset", "Hour", page, "7"));
    add_if_absent(t, text_box("minute_offset", "Minute", page, "22"));
    add_if_absent(t, text_box("second_offset", "Second", page, "0"));
    if (auto* d = add_if_absent(
            t, button("offset_set", "Set time and date for data set from data point at left-click white line", page))) {
        d->initial.enabled = false;
        d->on_click = offset_set_Click;
    }
    if (auto* d = add_if_absent(t, button("set_start_date_button", "Set start date on Quilmar data", page, false)))
        d->on_click = set_start_date_button_Click;
    if (auto* d = add_if_absent(t, button("set_zero_time", "Set time to 00:00:00 from left white line", page, false)))
        d->on_click = set_zero_time_Click;
    if (auto* d = add_if_absent(t, check_box("time_offset_at_whiteline_cb",
                                             "Set time beginning at left white line, Change date/time before this "
                                             "point to match)",
                                             page, true, false))) {
        // Disabled but ticked at the start, which matches the 1 that StoreMirrors gives
        // time_offset_at_whiteline_cb_val; a change to one default needs the same change to the
        // other.
        d->initial.enabled = false;
        d->mirror = bind_value(&StoreMirrors::time_offset_at_whiteline_cb_val);
    }
    // The remaining controls go on the load pages, so `page` no longer applies.
    add_if_absent(t, text_box("freq_det_val", "Sampling frequency (Hz)", "File select/Load", "800"));
    if (auto* d = add_if_absent(t, button("set_acc_sampled_frequency_button", "Set", "File select/Load")))
        d->on_click = set_acc_sampled_frequency_button_Click;
    add_if_absent(t, text_box("estimated_sampling_freq_tb", "Estimated sample frequency from 1 hour of data",
                              "File select/Load", "40", false));
    add_if_absent(t, label("estimated_sampling_freq_label", "Estimated sample frequency from 1 hour of data",
                           "File select/Load", false));
    if (auto* d = add_if_absent(t, check_box("load_goose_ECG_data", "Goose ECG data", "File select/Load", false, false)))
        d->mirror = bind_value(&StoreMirrors::load_goose_ECG_data_val);
    ControlDef group = label("finger_set_frequency_groupbox", "Sampling frequency", "Load a data file", false);
    // The group is built with label() and becomes a group through its kind. This must come before
    // the add, because the definition is then moved into the table.
    group.kind = ControlKind::Group;
    add_if_absent(t, std::move(group));
    add_if_absent(t, text_box("enter_frequency_tb", "Sampling frequency", "Load a data file", "1", false));
    if (auto* d = add_if_absent(t, button("accept_manual_frequency_button", "Ok", "Load a data file", false)))
        d->on_click = accept_manual_frequency_button_Click;
}

void add_multisession_controls(ControlTable& t) {
    const char* page = "Multisession";
    if (auto* d = add_if_absent(t, button("initialise_multi_session_button", "Initialise multi file", page)))
        d->on_click = initialise_multi_session_button_Click_1;
    if (auto* d = add_if_absent(t, button("multi_button", "Multisession", page, false))) d->on_click = multi_button_Click;
    if (auto* d = add_if_absent(t, check_box("multisession_header_file_only_cb",
                                             "Output to multisession header file only", page, false)))
        d->mirror = bind_value(&StoreMirrors::multisession_header_file_only_cb_val);
    add_if_absent(t, text_box("multi_header_desc_textbox", "Description of this export", page,
                              "Please enter a brief description of this export"));
    // Wired through a change handler instead of a mirror, so nothing here ties the box to
    // multi_header_desc_val.
    if (auto* d = add_if_absent(t, check_box("multi_header_desc", "Edit multi", page, false, false)))
        d->on_change = multi_header_desc_CheckedChanged;
    ControlDef box = label("multi_box", "Multisession", page, false);
    box.kind = ControlKind::Group;
    add_if_absent(t, std::move(box));
    if (auto* d = add_if_absent(t, check_box("multi_header_cb", "Multisession running", "Unused", false, false)))
        d->mirror = bind_value(&StoreMirrors::multi_header_cb_val);
    add_if_absent(t, label("multisession_close_label", "Please click Close. No further saves can be made.", page, false));
}

// Options that change what the decoders produce reload the split on show.
void reload_current_split(Workbench& wb) {
    // Carries over the number of the split on show. Before the first load that number is 0, which
    // is no valid split, so the maximum turns it into 1; a loaded split 3 stays 3.
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    // Only raises the flag; the main loop does the loading later, with the split number set above.
    wb.requests.load_new_data = true;
}

}  // namespace

// The three groups have no control name in common, so their order does not decide which definition
// is kept; an earlier declaration by another area does.
void add_store_controls(ControlTable& t) {
    add_load_controls(t);
    add_time_controls(t);
    add_multisession_controls(t);
}

}  // namespace vekt
