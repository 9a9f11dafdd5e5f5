#pragma once
// The file tools' buttons: split and cut of logger sector files ("Cut files"), the cut of a text
// table ("cut csv / tab delim files"), the merge of converted files and of text tables and the
// separator conversion (start pages). Each tool runs as a long step on the worker with its bar and
// a "Cancel" button; a stopped or failed run leaves no output and says so.
namespace vekt {

struct Workbench;

// "Cut files": the two panels shown and hidden.
void split_qm_files_panel_button_Click(Workbench& wb);
void split_qm_files_panel_close_Click(Workbench& wb);
void split_current_panel_button_Click(Workbench& wb);
void split_current_panel_close_Click(Workbench& wb);

// The split panel.
void split_file_select_file_button_Click(Workbench& wb);
void split_file_set_directory_button_Click(Workbench& wb);
void split_file_calculate_events_button_Click(Workbench& wb);
void split_file_go_button_Click(Workbench& wb);
void split_file_by_events_go_button_Click(Workbench& wb);

// The cut of the file chosen on the start page at a sector.
void cut_file_at_total_event_button_Click(Workbench& wb);

// "cut csv / tab delim files".
void csv_cut_button_Click(Workbench& wb);
void csv_cut_process_button_Click(Workbench& wb);

// "Merge .raw files".
void merge_multiple_files_button_Click(Workbench& wb);
void merge_file_go_Click(Workbench& wb);
void merge_files_reset_button_Click(Workbench& wb);

// "Merge .raw files" with two files ("File A", "File B"), reached by clearing `checkBox1`.
void checkBox1_CheckStateChanged(Workbench& wb);
void merge_file_a_Click(Workbench& wb);
void merge_file_b_Click(Workbench& wb);

// "Merge ML Ethograms".
void merge_multiple_999_ethograms_button_Click(Workbench& wb);
void merge_multiple_999_ethograms_panel_close_Click(Workbench& wb);
void merge_multiple_999_ethograms_select_files_button_Click(Workbench& wb);
void merge_multiple_999_ethograms_convert_button_Click(Workbench& wb);

// "Input/Output": the box of the developer's text-to-CAP converter, shown and hidden by
// `checkBox2`; hiding it with the converter's word in it starts the conversion.
void checkBox2_CheckStateChanged(Workbench& wb);

// "Merge CSV Tab files".
void merge_csv_files_select_button_Click(Workbench& wb);
void merge_csv_files_go_button_Click(Workbench& wb);
void merge_csv_files_reset_button_Click(Workbench& wb);

// "Convert CSV Tab files".
void select_file_tab_to_csv_button_Click(Workbench& wb);
void select_file_tab_to_csv_convert_button_Click(Workbench& wb);
void select_file_tab_to_csv_clear_button_Click(Workbench& wb);

// "Set working directory" of the merge pages: the program's working-directory choice.
void file_utility_working_directory_Click(Workbench& wb);

// Any of the tools' "Cancel" buttons: stops the running tool.
void file_utility_cancel_Click(Workbench& wb);

}  // namespace vekt
