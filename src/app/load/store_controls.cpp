// Controls of the load pipeline, the main loop, the time base and the multisession tables.
// The load buttons, the file boxes and the sampling-frequency box are the file pages' own.
#include <algorithm>

#include "app/common/workbench.h"
#include "app/common/multisession.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/common/mirrors.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Declared ahead because the median filter row stores it as its reaction before the body appears.
void reload_current_split(Workbench& wb);

void add_load_controls(ControlTable& t) {
    t.add(progress_bar(ctl::split_load_progress_bar, "Split load progress", "File select/Load", false));
    t.add(text_box(ctl::split_load_progress_bar_tb, "Split load step", "File select/Load", "", false));
    t.add(check_box(ctl::next_portion_cb, "Next", "Unused", false, false));
    ControlDef& traces = t.add(check_box(ctl::display_2d_traces_cb, "Display 2D traces", "Unused", true, false));
    traces.mirror = bind_value(&StoreMirrors::display_2d_traces_cb_val);
    // Watched without a reaction: a change still starts a change pass, whose resync ticks
    // overlay_separate when this box is unticked.
    traces.watched = true;
    ControlDef& separate = t.add(check_box(ctl::overlay_separate, "Separate window", "Display options", false));
    separate.mirror = bind_value(&StoreMirrors::overlay_separate_val);
    separate.watched = true;
    t.add(text_box(ctl::diff_amp, "Diff amp", "Unused", "1", false)).mirror = bind_int_text(&StoreMirrors::diff_amp_val, 1);
    t.add(text_box(ctl::diff_amp_mag, "Diff amp mag", "Unused", "1", false)).mirror =
        bind_int_text(&StoreMirrors::diff_amp_mag_val, 1);
    ControlDef& median =
        t.add(check_box(ctl::apply_accel_median_filter, "Apply acceleration median filter", "File select/Load", false));
    median.mirror = bind_value(&StoreMirrors::apply_accel_median_filter_val);
    median.watched = true;
    // The change pass copies the tick into the mirror before it calls this, so the new setting is
    // already in place when the reload is requested.
    median.reaction = reload_current_split;
    // Mirrored but not watched: ticking it starts no change pass by itself, and the mirror follows
    // at the next resync.
    t.add(check_box(ctl::clean_mag_y_data, "Clean mag Y data", "File select/Load", false)).mirror =
        bind_value(&StoreMirrors::clean_mag_y_data_val);
}

void add_time_controls(ControlTable& t) {
    const char* page = "Time/Date offsets";
    // These initial texts parse, so untouched boxes give 2016-01-01. The 2024 fallback in
    // read_date_boxes applies only to a box whose text cannot be read as a non-negative number.
    t.add(text_box(ctl::year_offset, "Year", page, "2016"));
    t.add(text_box(ctl::month_offset, "Month", page, "1"));
    t.add(text_box(ctl::day_offset, "Day", page, "1"));
    // prepare_time_offset folds the three time boxes into seconds: 7, 22 and 0 give (7 * 60 + 22)
    // * 60 + 0 = 26520.
    t.add(text_box(ctl::hour_offset, "Hour", page, "7"));
    t.add(text_box(ctl::minute_offset, "Minute", page, "22"));
    t.add(text_box(ctl::second_offset, "Second", page, "0"));
    ControlDef& offset =
        t.add(button(ctl::offset_set, "Set time and date for data set from data point at left-click white line", page));
    // prepare_time_offset also disables this button and the three time boxes once it runs; when
    // the offset moves the whole file, a second run would shift the clock again.
    offset.initial.enabled = false;
    offset.on_click = offset_set_Click;
    // Changes the dates only, from the white line onwards; the time of day stays as it is.
    t.add(button(ctl::set_start_date_button, "Set start date on Quilmar data", page, false)).on_click =
        set_start_date_button_Click;
    // The handler writes the negated time of the white-line sample into the time boxes: a line at
    // 10:15:30 gives -10, -15 and -30, a shift of -36930 seconds for the whole file.
    t.add(button(ctl::set_zero_time, "Set time to 00:00:00 from left white line", page, false)).on_click =
        set_zero_time_Click;
    // do_time_offset reads the box itself, not the mirror. Ticked, the entered time becomes the
    // time of the white-line sample; unticked, it is added to every sample.
    ControlDef& at_line = t.add(check_box(ctl::time_offset_at_whiteline_cb,
                                          "Set time beginning at left white line, Change date/time before this "
                                          "point to match)",
                                          page, true, false));
    at_line.initial.enabled = false;
    at_line.mirror = bind_value(&StoreMirrors::time_offset_at_whiteline_cb_val);
    // The handler only reads the sampling-frequency box again; it does not reload the split.
    t.add(button(ctl::set_acc_sampled_frequency_button, "Set", "File select/Load")).on_click =
        set_acc_sampled_frequency_button_Click;
    // The initial 40 is not an estimate. determine_actual_sampling_frequency overwrites it and
    // shows the box with its label, and only if it finds a rate.
    t.add(text_box(ctl::estimated_sampling_freq_tb, "Estimated sample frequency from 1 hour of data", "File select/Load",
                   "40", false));
    t.add(label(ctl::estimated_sampling_freq_label, "Estimated sample frequency from 1 hour of data", "File select/Load",
                false));
    t.add(check_box(ctl::load_goose_ECG_data, "Goose ECG data", "File select/Load", false, false)).mirror =
        bind_value(&StoreMirrors::load_goose_ECG_data_val);
    // The handler treats unreadable text as 40 and raises anything below 1 to 1 before storing the
    // rate.
    t.add(button(ctl::accept_manual_frequency_button, "Ok", "Load a data file", false)).on_click =
        accept_manual_frequency_button_Click;
}

void add_multisession_controls(ControlTable& t) {
    const char* page = "Multisession";
    t.add(button(ctl::initialise_multi_session_button, "Initialise multi file", page)).on_click =
        initialise_multi_session_button_Click_1;
    t.add(button(ctl::multi_button, "Multisession", page, false)).on_click = multi_button_Click;
    t.add(check_box(ctl::multisession_header_file_only_cb, "Output to multisession header file only", page, false))
        .mirror = bind_value(&StoreMirrors::multisession_header_file_only_cb_val);
    t.add(text_box(ctl::multi_header_desc_textbox, "Description of this export", page,
                   "Please enter a brief description of this export"));
    t.add(check_box(ctl::multi_header_desc, "Edit multi", page, false, false)).on_change = multi_header_desc_CheckedChanged;
    // Built as a label and turned into a group before it enters the table; the local is moved from
    // and must not be used after the add.
    ControlDef box = label(ctl::multi_box, "Multisession", page, false);
    box.kind = ControlKind::Group;
    t.add(std::move(box));
    t.add(check_box(ctl::multi_header_cb, "Multisession running", "Unused", false, false)).mirror =
        bind_value(&StoreMirrors::multi_header_cb_val);
    t.add(label(ctl::multisession_close_label, "Please click Close. No further saves can be made.", page, false));
}

// Options that change what the decoders produce reload the split on show.
void reload_current_split(Workbench& wb) {
    // Split numbers start at 1 here: a stored 3 asks for split 3 again, while 0 becomes 1.
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    // Only a request: the next main loop pass sees the flag and leaves the loop.
    wb.requests.load_new_data = true;
}

}  // namespace

// The order of these calls fixes the table order, which the change pass follows for reactions and
// resync for its copies. If two controls share a mirror, the later row wins.
void add_store_controls(ControlTable& t) {
    add_load_controls(t);
    add_time_controls(t);
    add_multisession_controls(t);
}

}  // namespace vekt
