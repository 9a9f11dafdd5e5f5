/*
 * Eight entry points with empty bodies: a call returns at once and leaves the workbench untouched,
 * so the forward declaration of Workbench is all they need.
 */
#include "annotate/behaviour_builder.h"

namespace vekt {

void expression_builder_rebuild_expression(Workbench&) {}
void expression_build_search_button_function(Workbench&) {}
void expression_build_search_button_actual(Workbench&) {}
void expression_build_stored_expression_load_button_function(Workbench&) {}
void time_series_do_the_bookmark_thing(Workbench&) {}
void use_for_live_tracking_actual(Workbench&) {}
void time_series_go_bookmark_actual(Workbench&) {}
void time_series_expression_builder_evaluate(Workbench&) {}

}  // namespace vekt
