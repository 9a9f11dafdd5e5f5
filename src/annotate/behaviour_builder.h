#pragma once
// Entry points of the behaviour builder and the time-series sequences that the main loop and
// the batch driver call. They do nothing until the builder itself exists.
namespace vekt {

struct Workbench;

void expression_builder_rebuild_expression(Workbench& wb);
void expression_build_search_button_function(Workbench& wb);
void expression_build_search_button_actual(Workbench& wb);
void expression_build_stored_expression_load_button_function(Workbench& wb);
void time_series_do_the_bookmark_thing(Workbench& wb);
void use_for_live_tracking_actual(Workbench& wb);
void time_series_go_bookmark_actual(Workbench& wb);
void time_series_expression_builder_evaluate(Workbench& wb);

}  // namespace vekt
