#pragma once
// Batch runs over the splits of a file. "Export splits list" (and the event-range and by-days
// exports, which end in it) marks splits in `split_list`, sets the run flags and raises
// `load_and_save_all_data`; the main loop then calls one batch step per change pass. Each step
// exports the split that was loaded for it and asks for the next one, until the run ends with
// "All done!" (or a summary of what was and was not written).
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;

// "Export splits list" button: a split-list run.
void export_all_data_Click(Workbench& wb);
void export_all_by_split_list_button_actual(Workbench& wb);
// Parses the list in `textBox15` and starts the batch run (also the end point of the
// event-range export and of other starters).
void export_all_data_actual(Workbench& wb);

// For every starter of a batch run: fresh counts for the closing message and the progress text
// ("Exporting split k of `planned`"; 0 lets the first step count the odd splits of a plain run),
// and "Stop export" shown.
void begin_batch_run(Workbench& wb, std::int64_t planned);
// "Load new file" during a run: every run flag cleared, "Stop export" hidden.
void clear_batch_run_flags(Workbench& wb);

// One step of the batch run (`load_and_save_all_data` set).
void load_and_save_all_data_function(Workbench& wb);

// With `batch_save_on_worker`, a step that reaches a save leaves the prepared job in
// `wb.exporting.pending_save_job` and returns. The scheduler runs the job off the window's thread
// and then calls this on the window's thread: it completes the save and the rest of the step.
void complete_batch_save(Workbench& wb);

// A batch step that handed its split's work to a long step: called on the window's thread once
// that work has ended (a stop asked for meanwhile ends the run).
void complete_batch_step(Workbench& wb);

// True while a run writes each split it loads to a file (the split-list and by-days exports):
// such a run has no use for the view of every split it passes, so a split it loads skips the
// view's refresh and the release of its zero channels (the next split's clearing gives every
// page back); the run's end refreshes the view once for the split left loaded.
bool file_export_run(const Workbench& wb);
// The split (1-based half-split number) such a run loads after split `loaded`, as its next step
// will choose it (the export by days: the next day's split); 0 when the run ends there.
std::int32_t file_export_next_split(const Workbench& wb, std::int32_t loaded);
// "Exporting split k of n" for the running batch.
std::string batch_progress_text(const Workbench& wb);

}  // namespace vekt
