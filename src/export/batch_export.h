#pragma once
// "Export splits list": marks the splits the list in `textBox15` names and runs the batch that
// loads each marked split in turn and saves it, ending with "All done!".
namespace vekt {

struct Workbench;

// Parses the list and starts the batch run (also the end point of the event-range export).
void export_all_data_actual(Workbench& wb);
// "Export splits list" button.
void export_all_data_Click(Workbench& wb);
// One step of the batch run, served by the main loop while `load_and_save_all_data` is set:
// saves the split it waited for and asks for the next marked one.
void load_and_save_all_data_function(Workbench& wb);

}  // namespace vekt
