#pragma once
// "Stats whole file": a continuous run over the splits from the loaded one to "To split #" that
// collects hourly (or, with "/ minute and export", per-minute) statistics of every loaded split on
// the worker and writes them as one comma-separated table when the run ends.
#include <string>

namespace vekt {

struct Workbench;
class ControlTable;

void add_whole_file_stats_controls(ControlTable& t);

void all_file_stats_Click(Workbench& wb);
// Starts the run (also the in-view control panel's statistics action).
void all_file_stats_actual(Workbench& wb);

// Path of the table for the current controls.
std::string all_file_stats_path(Workbench& wb);

}  // namespace vekt
