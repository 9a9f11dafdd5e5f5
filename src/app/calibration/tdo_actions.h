#pragma once
// The time/date/offsets file: "Export Time/Date/Offsets (.tdo) file" writes what the user set up
// for the recording, "Load TDO file" restores it and re-derives what the restored values affect,
// and the file-information panel holds the free text kept in the file.
#include <vector>

#include "app/common/pipeline_hooks.h"

namespace vekt {

struct Workbench;

void tdo_export_file_Click(Workbench& wb);
void load_tdo_data_button_Click(Workbench& wb);
void file_info_button_Click(Workbench& wb);
void file_info_panel_close_button_Click(Workbench& wb);

// Writes the file; returns its path, empty when nothing was written.
std::string export_tdo_file_actual(Workbench& wb);
void load_tdo_actual(Workbench& wb);
// "Select TDO file for acc/mag offsets" of the by-days panel: the file's time and white-line date
// into the panel's boxes, its offsets into the offset boxes.
void read_tdo_into_days_panel(Workbench& wb);
// After a time/date/offsets file is applied to a recording with audio triggers: asks "Create audio
// triggers file?" and writes "<name>_audio_triggers_<counter>.csv"; its path, or empty.
std::string export_audio_triggers_timing(Workbench& wb);

// "Load TDO file" works on the loaded file: it is offered once a file is in the main loop.
void tdo_loading_available(Workbench& wb);

// "Load new file": what a file restored belongs to the recording it was written for.
void forget_tdo(Workbench& wb);

// The whole-file magnetometer offsets restored from a file, for the load pipeline (empty while
// the list is incomplete).
std::vector<MagCorrectionEntry> whole_file_mag_offsets(const Workbench& wb);

}  // namespace vekt
