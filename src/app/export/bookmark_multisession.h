#pragma once
// Bookmark multisessions: "Initialise BM multisession (text/column)" creates the bookmark summary
// table (and, unless summaries only are wanted, the bookmark master table) and writes their
// title lines; each "Save bookmarks in range to multisession" then runs the bookmark export in
// its table mode, which puts the white lines on every qualifying bookmark and lets `save` append
// one summary row and the bookmark's master rows; "Stop BM multisession" closes both tables.
#include <string>

#include "export/bookmark_tables.h"

namespace vekt {

struct Workbench;
struct SaveInputs;
class ControlTable;

// Rows of the "Multisession" page for bookmark tables and the statistics choices.
void add_bookmark_multisession_controls(ControlTable& t);

// Start when stopped, stop when running.
void initialise_bm_multisession_actual(Workbench& wb);
// Export the bookmarks of the range (optionally only those of the selected category) into the
// open tables, split by split.
void bm_multisession_save_function(Workbench& wb, bool by_category);

// The summary-table options from the controls in force.
BookmarkTableOptions bookmark_table_options(Workbench& wb, const SaveInputs& in);

// Called by `save` while a bookmark multisession runs: the summary row and the master rows of the
// bookmark the export has put the white lines on.
void append_bookmark_multisession_rows(Workbench& wb, const SaveInputs& in);

}  // namespace vekt
