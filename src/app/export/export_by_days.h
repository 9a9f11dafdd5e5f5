#pragma once
// "Load/export by days": the user names the date and time of one sample, the program dates every
// sample of the file, cuts the file into its calendar days and runs the batch export over them,
// one split per day (split 2k + 1 holds day k), one file per day named with the day's date.
#include <cstdint>
#include <string>

#include "export/by_days_dates.h"

namespace vekt {

struct Workbench;
struct SplitState;
struct ByDaysState;
struct LayoutFlags;
class ControlTable;
class ControlModel;

// The group box "Enter start time / date" and its controls on "Load a data file".
void add_export_by_days_controls(ControlTable& table);

// "Load/export by days" and "Close": show or hide the group box.
void load_export_by_days_button_Click(Workbench& wb);
void load_export_by_days_close_button_Click(Workbench& wb);
// "Select TDO file for acc/mag offsets".
void load_export_select_tdo_button_Click(Workbench& wb);
// "Split file - Go!": dates the file, builds the day table and starts the by-days load and run.
void load_export_by_days_go_button_Click(Workbench& wb);

// The boxes of the group read with their fallbacks. False (and `problem` set) when a value lies
// outside its range (hour 0-23, minute and second 0-59, a real date in 2000 ... 2255, a start
// sample of at least 0).
struct DayStartEntry {
    DayStart start;
    bool ok = true;
    const char* problem = "";
};
DayStartEntry read_day_start(const ControlModel& controls);

// The one message for all samples whose day lies below the running maximum.
std::string day_misalignment_message(const DayCheck& check);

// Fills the day table from the segments. For layouts decoded in fixed blocks of samples
// (`block_samples` above 0), entry k + 1 of the length table holds the samples from the end of
// day k to the next block boundary of the file. The days themselves stay back to back: every
// layout can start decoding at any sample, so no sample of a day is passed over.
void fill_day_table(ByDaysState& st, const DaySegments& seg, int block_samples = 0);

// Samples per decoding block of the chosen layout (54, 52, 38 or 43), 0 for the others.
int day_block_samples(const LayoutFlags& f);

// Split geometry of a load: for the by-days load the day table decides the splits (split 2k + 1
// and 2k + 2 hold day k, the store holds the longest day); any other load forgets the day table
// and takes the split size from "Split size:".
void by_days_or_default_split_geometry(Workbench& wb);

// Batch step, before the split `s` is requested: in a by-days run the split size becomes the
// day's sample count. False when `s` lies past the last day (or is 0, no split left): the by-days
// run ends there and nothing more is loaded. True outside a by-days run.
bool by_days_before_next_split(Workbench& wb, std::int32_t s);

}  // namespace vekt
