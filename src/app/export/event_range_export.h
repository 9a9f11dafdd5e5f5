#pragma once
// "Export total Datapoint to total Datapoint": exports whole-file samples S .. P, which may span
// several splits, as one continuous alternating run (one file per split touched, the first and
// last cut at S and P). The two "Set" buttons take S and P from the left white line.
namespace vekt {

struct Workbench;

// Runs the event-range export with the numbers in `save_total_event_start_tb` and
// `save_total_event_stop_tb`.
void save_total_event_button_actual(Workbench& wb);
void save_total_event_button_Click(Workbench& wb);

// "Set" beside the start and the stop box: the whole-file number of the sample at the left white
// line.
void save_total_set_start(Workbench& wb);
void save_total_set_stop(Workbench& wb);
void save_total_event_start_tb_set_button_Click(Workbench& wb);
void save_total_event_stop_tb_set_button_Click(Workbench& wb);

}  // namespace vekt
