// Controls of the file tools: the split and cut panels of "Cut files", the text-table cut of
// "cut csv / tab delim files", and the merge and conversion start pages. The existing "Go" row of
// the converted-file merge is brought onto its page here.
#include <stdexcept>

#include "app/common/control_areas.h"
#include "app/export/file_utility_actions.h"
#include "controls/control_names.h"
#include "controls/control_table.h"

namespace vekt {

namespace {

// Page names, passed as the page argument of each control below. One constant per page keeps a
// control from landing on a different page through a slip in spelling.
constexpr const char* kCut = "Cut files";
constexpr const char* kCsvCut = "cut csv / tab delim files";
constexpr const char* kMergeRaw = "Merge .raw files";
constexpr const char* kMergeCsv = "Merge CSV Tab files";
constexpr const char* kConvert = "Convert CSV Tab files";
constexpr const char* kEthograms = "Merge ML Ethograms";
constexpr const char* kInputOutput = "Input/Output";

// Adds a button and attaches its click handler in one step. The handler goes onto the entry that
// add returns. Parts of a panel that opens later are passed with visible set to false.
void add_button(ControlTable& t, ControlId name, const char* caption, const char* page, Handler h, bool visible = true) {
    t.add(button(name, caption, page, visible)).on_click = std::move(h);
}

// Builds a group frame from a label whose kind is then changed. Nothing here links the frame to
// the controls inside it, so each control of a hidden panel needs its own visible flag set to
// false.
void add_group(ControlTable& t, ControlId name, const char* caption, const char* page, bool visible) {
    t.add(label(name, caption, page, visible)).kind = ControlKind::Group;
}

// Makes a text box that shows a value but starts disabled. It returns the definition by value,
// already changed, so the caller still has to add it to the table.
ControlDef read_only(ControlId name, const char* caption, const char* page, const char* text, bool visible = true) {
    ControlDef d = text_box(name, caption, page, text, visible);
    d.initial.enabled = false;
    return d;
}

}  // namespace

// Needs a table in which merge_file_go is already declared without a click handler, so it must run
// after the code that declares that button. Otherwise it throws std::logic_error partway, with the
// controls above that point already added. A second call on the same table cannot succeed, because
// the handler is then set.
void add_file_utility_controls(ControlTable& t) {
    // "Cut files": the split into several files.
    add_button(t, ctl::split_qm_files_panel_button, "Split Quilmar data files into muliples", kCut,
               split_qm_files_panel_button_Click);
    // From this frame down to its Cancel button the whole panel starts hidden. A control added to
    // the panel must start hidden too, or it shows on the page before the panel is opened.
    add_group(t, ctl::split_qm_files_panel, "Split Quilmar data files into muliples", kCut, false);
    add_button(t, ctl::split_qm_files_panel_close, "Close", kCut, split_qm_files_panel_close_Click, false);
    add_button(t, ctl::split_file_select_file_button, "Select file to split", kCut, split_file_select_file_button_Click, false);
    t.add(read_only(ctl::split_file_filename_tb, "Filename", kCut, "", false));
    t.add(read_only(ctl::split_file_simple_filename_tb, "Filename", kCut, "", false));
    add_button(t, ctl::split_file_set_directory_button, "Select output directory", kCut,
               split_file_set_directory_button_Click, false);
    // An ordinary text box, unlike the two filename boxes above, so the directory can be typed as
    // well as picked with the button.
    t.add(text_box(ctl::split_file_working_directory_tb, "Output directory", kCut, "", false));
    t.add(read_only(ctl::split_file_original_events_tb, "Number of Datapoint in file", kCut, "", false));
    // The number of files and the events per file are separate inputs, each starting at 1, with a
    // start button for each way of splitting below. The defaults are texts, so the handlers have
    // to parse what they read.
    t.add(text_box(ctl::split_file_number_of_files_tb, "How many files to split into?", kCut, "1", false));
    t.add(text_box(ctl::split_file_events_per_file_tb, "Events per file", kCut, "1", false));
    add_button(t, ctl::split_file_calculate_events_button, "Calculate Datapoint per file", kCut,
               split_file_calculate_events_button_Click, false);
    add_button(t, ctl::split_file_go_button, "Split the main file into multiple files within the working directory", kCut,
               split_file_go_button_Click, false);
    add_button(t, ctl::split_file_by_events_go_button, "Split the file by number of Datapoint per file", kCut,
               split_file_by_events_go_button_Click, false);
    // Two bars because a split writes several files: one follows the file in hand, the other the
    // whole run.
    t.add(progress_bar(ctl::split_file_indiv_progress, "Current file", kCut, false));
    t.add(progress_bar(ctl::split_file_full_progress, "Whole file", kCut, false));
    // The Cancel buttons on all these pages share this one handler. It receives just the workbench
    // and not the button pressed, so it acts on whatever tool is running.
    add_button(t, ctl::split_file_cancel_button, "Cancel", kCut, file_utility_cancel_Click, false);

    // "Cut files": the cut of the chosen data file at a sector.
    add_button(t, ctl::split_current_panel_button, "Split current file at sector value", kCut, split_current_panel_button_Click);
    // The second panel of the same page, also hidden at first. With both panels closed, the page
    // shows just the two buttons that open them.
    add_group(t, ctl::split_current_panel, "Split current file at sector value", kCut, false);
    // This panel has no file button of its own, since it cuts the data file already chosen on the
    // start page.
    t.add(text_box(ctl::cut_file_at_total_event_tb, "Split file at sector:", kCut, "50", false));
    add_button(t, ctl::cut_file_at_total_event_button, "Split file at sector number", kCut,
               cut_file_at_total_event_button_Click, false);
    t.add(progress_bar(ctl::split_file_at_sector_progress_bar, "Split progress", kCut, false));
    add_button(t, ctl::split_current_panel_close, "Close", kCut, split_current_panel_close_Click, false);
    add_button(t, ctl::split_current_cancel_button, "Cancel", kCut, file_utility_cancel_Click, false);

    // "cut csv / tab delim files".
    add_button(t, ctl::csv_cut_button, "Select file to split", kCsvCut, csv_cut_button_Click);
    // This page has no panel to open, so its controls are visible from the start.
    t.add(read_only(ctl::csv_cut_filename_tb, "File", kCsvCut, ""));
    t.add(text_box(ctl::csv_cut_line_tb, "Cut off at line number", kCsvCut, "100"));
    add_button(t, ctl::csv_cut_process_button, "Process", kCsvCut, csv_cut_process_button_Click);
    t.add(progress_bar(ctl::csv_cut_progress_bar, "Progress", kCsvCut));
    add_button(t, ctl::csv_cut_cancel_button, "Cancel", kCsvCut, file_utility_cancel_Click);

    // "Merge .raw files".
    add_button(t, ctl::merge_file_set_working_directory_button, "Set working directory", kMergeRaw,
               file_utility_working_directory_Click);
    add_button(t, ctl::merge_multiple_files_button, "Merge multiple .raw files", kMergeRaw, merge_multiple_files_button_Click);
    t.add(read_only(ctl::merge_multiple_files_tb, "files found", kMergeRaw, "0"));
    t.add(label(ctl::label976, "files found", kMergeRaw));
    t.add(read_only(ctl::merge_files_list_tb, "Files", kMergeRaw, ""));
    add_button(t, ctl::merge_files_reset_button, "Reset", kMergeRaw, merge_files_reset_button_Click);
    // Starts hidden, while the progress bar of the same merge, added below, is visible from the
    // start.
    t.add(read_only(ctl::merge_files_progress_tb, "Progress", kMergeRaw, "", false));
    t.add(label(ctl::label228,
                "Please note that only pure RAW files, OR pure bookmark-RAW files\r\ncan be merged, not combinations of the two",
                kMergeRaw));
    t.add(progress_bar(ctl::merge_files_progress_bar, "Merge progress", kMergeRaw));
    add_button(t, ctl::merge_files_cancel_button, "Cancel", kMergeRaw, file_utility_cancel_Click);
    // Ticked: the multiple merge; cleared: the merge of two files chosen with "File A" and "File B".
    t.add(check_box(ctl::checkBox1, "Merge multiple files", kMergeRaw, true)).on_change = checkBox1_CheckStateChanged;
    add_button(t, ctl::merge_file_a, "File A", kMergeRaw, merge_file_a_Click, false);
    add_button(t, ctl::merge_file_b, "File B", kMergeRaw, merge_file_b_Click, false);
    // The starting texts are placeholders that show which box belongs to which file until a file
    // is chosen.
    t.add(read_only(ctl::filenamea_tb, "File A", kMergeRaw, "Filename A", false));
    t.add(read_only(ctl::filenameb_tb, "File B", kMergeRaw, "Filename B", false));
    t.add(read_only(ctl::file_a_events, "File A events", kMergeRaw, "0", false));
    t.add(read_only(ctl::file_b_events, "File B events", kMergeRaw, "0", false));
    // The two bookmark boxes start unticked, hidden and disabled, so they display a state instead
    // of taking one from the user. The read_only helper makes text boxes, so the enabled flag is
    // cleared here through the reference that add returns.
    ControlDef& bma = t.add(check_box(ctl::merge_file_a_bookmark_raw_cb, "Bookmark file?", kMergeRaw, false, false));
    bma.initial.enabled = false;
    ControlDef& bmb = t.add(check_box(ctl::merge_file_b_bookmark_raw_cb, "Bookmark file?", kMergeRaw, false, false));
    bmb.initial.enabled = false;
    // This button is declared elsewhere, so it is looked up and changed in place instead of being
    // added again under the same name. The pointer is last used before the next add, so it does
    // not matter whether adding moves the entries.
    ControlDef* go = t.find(ctl::merge_file_go);
    // Stops the build of the table on a programming error: without the first test a null pointer
    // would be used, and without the second a handler set elsewhere would be silently replaced.
    if (go == nullptr || go->on_click) throw std::logic_error("merge_file_go: undeclared or handled twice");
    go->page = kMergeRaw;
    go->caption = "Merge the files";
    go->initial.text = "Merge the files";
    // Visible whatever the state of checkBox1, because it is the one start button on this page for
    // both kinds of merge.
    go->initial.visible = true;
    go->on_click = merge_file_go_Click;

    // "Merge CSV Tab files".
    add_button(t, ctl::merge_csv_files_select_button, "Select files to merge", kMergeCsv, merge_csv_files_select_button_Click);
    t.add(read_only(ctl::merge_csv_files_select_tb, "Files", kMergeCsv, ""));
    t.add(read_only(ctl::merge_csv_files_found_tb, "files found", kMergeCsv, "0"));
    t.add(label(ctl::label1004, "files found", kMergeCsv));
    // Read by "Merge csv/tab files" when it starts.
    t.add(check_box(ctl::merge_csv_omit_cb, "Omit column headers from all but first file", kMergeCsv, false));
    // Uses the same handler as the button on the .raw page, so a change to that handler affects
    // both pages.
    add_button(t, ctl::merge_csv_files_set_working_dir_button, "Set working directory", kMergeCsv,
               file_utility_working_directory_Click);
    add_button(t, ctl::merge_csv_files_go_button, "Merge csv/tab files", kMergeCsv, merge_csv_files_go_button_Click);
    add_button(t, ctl::merge_csv_files_reset_button, "Reset", kMergeCsv, merge_csv_files_reset_button_Click);
    t.add(progress_bar(ctl::merge_csv_files_progress_bar, "Merge progress", kMergeCsv));
    add_button(t, ctl::merge_csv_files_cancel_button, "Cancel", kMergeCsv, file_utility_cancel_Click);

    // "Convert CSV Tab files".
    add_button(t, ctl::select_file_tab_to_csv_button, "Select file to convert from semi-colon, csv, or tab", kConvert,
               select_file_tab_to_csv_button_Click);
    t.add(read_only(ctl::select_file_tab_to_csv_tb, "Files", kConvert, ""));
    add_button(t, ctl::select_file_tab_to_csv_convert_button, "Convert", kConvert, select_file_tab_to_csv_convert_button_Click);
    add_button(t, ctl::select_file_tab_to_csv_clear_button, "Clear", kConvert, select_file_tab_to_csv_clear_button_Click);
    t.add(progress_bar(ctl::select_file_tab_to_csv_progress_bar, "Conversion progress", kConvert));
    add_button(t, ctl::select_file_tab_to_csv_cancel_button, "Cancel", kConvert, file_utility_cancel_Click);

    // "Merge ML Ethograms": the panel opened by its button.
    add_button(t, ctl::merge_multiple_999_ethograms_button, "Merge multiple ML ethograms", kEthograms,
               merge_multiple_999_ethograms_button_Click);
    // As on the cut page, the frame and its contents start hidden, and just the button that opens
    // the panel can be seen at first.
    add_group(t, ctl::merge_multiple_999_ethograms_panel, "Merge multiple sequential ethograms (999 type)", kEthograms, false);
    add_button(t, ctl::merge_multiple_999_ethograms_select_files_button, "Select files to merge (chorono order top to bottom)",
               kEthograms, merge_multiple_999_ethograms_select_files_button_Click, false);
    t.add(read_only(ctl::merge_multiple_999_ethograms_list, "Files", kEthograms, "", false));
    add_button(t, ctl::merge_multiple_999_ethograms_convert_button, "Merge", kEthograms,
               merge_multiple_999_ethograms_convert_button_Click, false);
    t.add(progress_bar(ctl::merge_multiple_999_ethograms_progress_bar, "Merge progress", kEthograms, false));
    add_button(t, ctl::merge_multiple_999_ethograms_cancel_button, "Cancel", kEthograms, file_utility_cancel_Click, false);
    add_button(t, ctl::merge_multiple_999_ethograms_panel_close, "Close", kEthograms,
               merge_multiple_999_ethograms_panel_close_Click, false);

    // "Input/Output": the developer's converter, its box shown and hidden by the check box.
    t.add(check_box(ctl::checkBox2, "", kInputOutput, false)).on_change = checkBox2_CheckStateChanged;
    t.add(text_box(ctl::pw_tb, "", kInputOutput, "", false));
    // The bar and its Cancel button start hidden together with the text box, matching the check
    // box, which starts unticked.
    t.add(progress_bar(ctl::text_to_cap_progress_bar, "Conversion progress", kInputOutput, false));
    add_button(t, ctl::text_to_cap_cancel_button, "Cancel", kInputOutput, file_utility_cancel_Click, false);
}

}  // namespace vekt
