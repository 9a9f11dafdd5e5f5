#pragma once
// `save`: writes the loaded split, or a part of it, as a tab-separated text table or as a
// converted data file, into the working folder.
//
// The export is a function of explicit inputs: the export controls and mirrors of the
// workbench, `wb.exporting` (range and caller flags), the channel store, and a `SaveInputs`
// record holding everything that other areas own (working folder, visible window, white lines,
// file-state flags, whole-file arrays, hooks). `save_inputs_from_controls` fills the parts of it
// that are plain controls.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/common/file_reports.h"
#include "export/save_inputs.h"

namespace vekt {

struct Workbench;

// Fills SaveInputs from the workbench: the controls of other pages, the visible window and the
// white lines, the magnetometer offsets and the facts of the loaded file.
SaveInputs save_inputs_from_controls(const Workbench& wb);

// Whole-file number of the loaded split's first sample (0-based).
std::int64_t export_split_first_sample(const Workbench& wb, const SaveInputs& in);

SaveResult save(Workbench& wb, const SaveInputs& in);

// As `save`, but when `deferred` is given and the export is a text table or a converted file, the
// body is not written: the prepared job is handed back and the result is Deferred. The caller runs
// it (run_save_job, on any thread) and then calls finish_save_job on the window's thread.
// Multisession rows are always written at once.
struct SaveJob;
SaveResult save_or_defer(Workbench& wb, const SaveInputs& in, std::unique_ptr<SaveJob>* deferred);
SaveResult finish_save_job(Workbench& wb, SaveJob& job);

// "Save data (current split)". Under the window (`batch_save_on_worker`) the rows are written on
// the worker: the prepared job waits in `pending_save_job` until the scheduler runs it, shows its
// progress and calls complete_single_save; "Stop export" cancels it. Headless, the file is
// written at once.
void save_data_button_Click(Workbench& wb);
// The end of a "Save data" written on the worker, on the window's thread: a written file is
// reported as a save written at once is; a cancelled one says that no file was written (its
// partial file is removed).
SaveResult complete_single_save(Workbench& wb);

// The file name `save` would use (without the folder), for the current controls.
std::string save_file_name(Workbench& wb, const SaveInputs& in, const std::int32_t* first_sample_date = nullptr);

// Asks "Overwrite?" when `path` exists. True when the file may be written.
bool confirm_overwrite(Workbench& wb, const std::string& path, const std::string& shown_name);

}  // namespace vekt
