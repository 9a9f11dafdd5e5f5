// Controls of the SD-card tools on "Load a data file". "Extract from SD card" is the visible way
// in: it opens the extraction panel and shows the emergency extraction and the recovery group's
// button, which start hidden; the recovery group brings the record-alignment diagnostic.
#include "app/common/control_areas.h"
#include "app/export/sd_card_actions.h"
#include "controls/control_names.h"
#include "controls/control_table.h"

namespace vekt {

namespace {

constexpr const char* kPage = "Load a data file";

// Buttons start hidden unless `visible` is passed, because the click handlers reveal them. The
// handler is attached to the entry that add returns, so it has to be set on that result and not on
// the button passed in.
void add_button(ControlTable& t, ControlId name, const char* caption, Handler h, bool visible = false) {
    t.add(button(name, caption, kPage, visible)).on_click = std::move(h);
}

// A group is built as a hidden label whose kind is then changed. It does not show or hide the
// controls placed in it: the handlers list each of them.
void add_group(ControlTable& t, ControlId name, const char* caption) {
    t.add(label(name, caption, kPage, false)).kind = ControlKind::Group;
}

// Disabled so that the user cannot type into it, while the handlers still set its text. This
// matters for the card and folder boxes, whose text is later read back as a path.
ControlDef read_only(ControlId name, const char* caption, const char* text) {
    ControlDef d = text_box(name, caption, kPage, text, false);
    d.initial.enabled = false;
    return d;
}

}  // namespace

void add_sd_card_controls(ControlTable& t) {
    // The one control here that starts visible; the others wait for a handler to show them.
    add_button(t, ctl::extract_data_from_sd_card_button, "Extract from SD card", extract_data_from_sd_card_button_Click, true);

    add_group(t, ctl::extracted_data_panel, "");
    t.add(label(ctl::label1020, "Please provide a filename that the extracted data will be inserted into", kPage, false));
    t.add(text_box(ctl::extracted_data_filename_tb, "Please provide a filename that the extracted data will be inserted into",
                   kPage, "", false));
    add_button(t, ctl::extracted_data_filename_button, "Set extract filename", extracted_data_filename_button_Click);
    add_button(t, ctl::extracted_data_cancel_button, "Cancel", Extracted_data_cancel_button_Click);

    // Shown while an extraction reads the card.
    add_group(t, ctl::extracted_data_panel2, "");
    t.add(label(ctl::label1021, "Sectors extracted", kPage, false));
    t.add(read_only(ctl::extracted_sd_counter_tb, "Sectors extracted", "0"));
    t.add(progress_bar(ctl::extracted_sd_progress_bar, "Extraction progress", kPage, false));
    // Both "Cancel" buttons of the running tools share one handler, because a single long step
    // runs at a time and the handler stops that one.
    add_button(t, ctl::extracted_sd_cancel_button, "Cancel", sd_card_cancel_Click);

    add_button(t, ctl::quick_extract_button, "Extract all SD card data - recovery", quick_extract_button_Click);
    add_button(t, ctl::data_recovery_show_groupbox_button, "Data recovery from SD cards for 40:13:4:4 format",
               data_recovery_show_groupbox_button_Click);

    add_group(t, ctl::data_recovery_groupbox, "40:13:4:4 data recovery");
    add_button(t, ctl::data_recovery_button, "Select SD card drive, and search for data sectors", data_recovery_button_Click);
    add_button(t, ctl::data_recovery_button_file, "Select file", data_recovery_button_file_Click);
    // Empty means that no card has been chosen yet, in which case the whole-card dump asks for
    // one.
    t.add(read_only(ctl::data_recovery_dir_tb, "SD card", ""));
    t.add(label(ctl::label909, "Select dataset (most likely the largest)", kPage, false));
    // Starts with no entries and no selection (-1), which the copy button answers with a request
    // to search first.
    t.add(combo_box(ctl::data_recovery_sectors_combo, "Select dataset (most likely the largest)", kPage, {}, -1, false));
    add_button(t, ctl::select_and_analyse_file_button, "Analyse file", select_and_analyse_file_button_Click);
    t.add(label(ctl::label957, "Sectors searched", kPage, false));
    t.add(read_only(ctl::data_recovery_sectors_searched_tb, "Sectors searched", "0"));
    add_button(t, ctl::data_recovery_set_output_directory_button, "Set output directory",
               data_recovery_set_output_directory_button_Click);
    // Empty until a folder is chosen; the recovery tools that write to this folder refuse to start
    // before that.
    t.add(read_only(ctl::data_recovery_directory_tb, "Output directory", ""));
    add_button(t, ctl::data_recovery_extract_sd_card_button, "Extract SD card data to a file",
               data_recovery_extract_sd_card_button_Click);
    add_button(t, ctl::data_recovery_start_button, "Extract from SD card and store in new text.txt file in selected directory",
               data_recovery_start_button_Click);
    t.add(progress_bar(ctl::data_recovery_progress_bar, "Recovery progress", kPage, false));
    add_button(t, ctl::data_recovery_cancel_button, "Cancel", sd_card_cancel_Click);
    add_button(t, ctl::data_recovery_hide_groupbox_button, "Close", data_recovery_hide_groupbox_button_Click);
    // The record-alignment diagnostic of the chosen data file; offered with the recovery group.
    add_button(t, ctl::file_data_recovery_button, "Data recovery", file_data_recovery_button_Click);
    // The lookup needs the button to be in the table already, so this line must follow its
    // add_button. Opening the recovery group enables the button and closing it disables it again.
    t.find(ctl::file_data_recovery_button)->initial.enabled = false;
}

}  // namespace vekt
