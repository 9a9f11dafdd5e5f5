#pragma once
// The SD-card buttons of "Load a data file": the guided extraction, the emergency extraction, the
// recovery group (search for recordings, copy of one, whole-card dump, the repairs of sector
// files). A card is a removable block device listed by the system or a disk-image file the user
// picks; it is only read. Every tool runs as a long step with its bar and "Cancel".
namespace vekt {

struct Workbench;

void extract_data_from_sd_card_button_Click(Workbench& wb);
void extracted_data_filename_button_Click(Workbench& wb);
void Extracted_data_cancel_button_Click(Workbench& wb);
void quick_extract_button_Click(Workbench& wb);
void data_recovery_show_groupbox_button_Click(Workbench& wb);
void data_recovery_hide_groupbox_button_Click(Workbench& wb);
void data_recovery_button_Click(Workbench& wb);
void data_recovery_set_output_directory_button_Click(Workbench& wb);
void data_recovery_start_button_Click(Workbench& wb);
void data_recovery_extract_sd_card_button_Click(Workbench& wb);
void data_recovery_button_file_Click(Workbench& wb);
void select_and_analyse_file_button_Click(Workbench& wb);
// The record-alignment diagnostic of the data file chosen on the start page: the runs of records
// with the same first and last byte, on the console, kept as the file's recovery table.
void file_data_recovery_button_Click(Workbench& wb);
// The "Cancel" of a running card tool.
void sd_card_cancel_Click(Workbench& wb);

}  // namespace vekt
