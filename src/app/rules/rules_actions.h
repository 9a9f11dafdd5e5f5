#pragma once
// The behaviour builder page: the expression text rebuilt from the builder's terms, the search
// over the loaded split or (through the batch run) over the whole file, matches turned into
// bookmarks of the chosen category or marked events of the current value, stored expressions.
#include <cstdint>
#include <string>
#include <vector>

#include "annotate/rules/rule_language.h"

namespace vekt {

struct Workbench;

inline constexpr const char* rules_page = "Behaviour builder";

// The comparison list of the builder, in the order of `expression_build_compare_combo`.
const std::vector<std::string>& rule_compare_texts();

// Rebuilds `expression_build_expression_tb` from the terms, "Minimum duration" and "Blindspot".
void expression_builder_rebuild_expression(Workbench& wb);
// "Add term": the term controls become a new term. "Remove term": the term selected in
// `expression_builder_adjust_values_eqn_select_combo` goes.
void expression_build_add_term(Workbench& wb);
void expression_build_remove_term(Workbench& wb);
// The term list and the stored-expression list shown again from the builder's state.
void expression_build_refresh_lists(Workbench& wb);
// The selected term's values back into the term controls.
void expression_build_term_selected(Workbench& wb);

// Searches the loaded split between the range boxes (clamped to the split and written back) and
// records the matches. Bad rules and absent channels are reported; nothing changes then.
void expression_build_search_button_function(Workbench& wb);
// "Search": the loaded split, or with "whole file" ticked every split through the batch run.
void expression_build_search_button_actual(Workbench& wb);

// Stored expressions: "Store expression" keeps the text with its output; "Load expression" puts
// the one selected in `expression_builder_expression_list_combo` back into the builder.
void expression_build_store_expression(Workbench& wb);
void expression_build_stored_expression_load_button_function(Workbench& wb);
void expression_build_stored_expression_delete(Workbench& wb);

// The rule of `text` parsed with the channel names of the channel table.
rules::ParseResult parse_rule_text(const std::string& text);

// Matches (whole-file samples, inclusive) recorded as the builder is set: bookmarks of the chosen
// category, or marked events of the current value widened by "Extend Marked Events by". False
// (nothing changed) with a message when they cannot all be recorded.
bool record_rule_matches(Workbench& wb, const std::vector<rules::Run>& runs);

// The batch run's step for a whole-file search and its end.
void expression_build_whole_file_step(Workbench& wb);
void expression_build_whole_file_end(Workbench& wb, bool stopped);
// "Cancel" on the builder page: the running whole-file search stops after the current split.
void expression_build_cancel(Workbench& wb);

}  // namespace vekt
