#pragma once
// Time series of the behaviour builder: segments put together from the builder's expression and
// a length, stored series, the search for a series over the loaded split or the whole file, the
// runs of every stored series or every stored expression in one pass, live tracking by markers,
// and the time-series files.
#include "annotate/rules/time_series.h"

namespace vekt {

struct Workbench;

void time_series_add_segment(Workbench& wb);
void time_series_clear_segments(Workbench& wb);
// A segment chosen in the list: its expression and length back into the boxes.
void time_series_segment_selected(Workbench& wb);
void time_series_store(Workbench& wb);
void time_series_delete(Workbench& wb);
void time_series_list(Workbench& wb, int select);

// The series chosen in `time_series_combo` becomes the one live tracking tests: one marker per
// segment, laid end to end from the visible window's left edge.
void use_for_live_tracking_actual(Workbench& wb);
// Each marker's segment rule tested on the samples under the marker; the count shown.
void time_series_expression_builder_evaluate(Workbench& wb);

// "Go bookmark": the chosen series searched over the loaded split, or the whole file.
void time_series_go_bookmark_actual(Workbench& wb);
void time_series_do_the_bookmark_thing(Workbench& wb);
// Every stored series, or every stored expression, searched in one pass.
void time_series_all(Workbench& wb);
void expression_build_run_all_stored(Workbench& wb);

void save_time_series_file(Workbench& wb);
void load_time_series_file(Workbench& wb);

}  // namespace vekt
