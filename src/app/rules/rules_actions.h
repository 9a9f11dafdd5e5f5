#pragma once
// The behaviour builder page: the expression text rebuilt from the builder's terms, the search
// over the loaded split or (through the batch run) over the whole file, matches turned into
// bookmarks of the chosen category or marked events of the current value, stored expressions.
#include <cstdint>
#include <string>
#include <vector>

#include "annotate/rules/rule_language.h"
#include "annotate/rules/rule_state.h"
#include "controls/control_names.h"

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

// What matches become: bookmarks of a category, or marked events of a value.
struct MatchOutput {
    bool marked_events = false;
    int category = 0;
    int value = 1;
};
// The builder's own output from its page; false (with a message) when the marked-event value box
// holds no value of 0..9.
bool builder_output(Workbench& wb, MatchOutput& o);
bool record_runs(Workbench& wb, const std::vector<rules::Run>& runs, const MatchOutput& o);

// Helpers of the builder's actions: whether a split is loaded, its channels for the evaluator, a
// whole number from a box (clamped, written back), "N matches".
bool builder_split_loaded(const Workbench& wb);
rules::RuleData builder_split_data(const Workbench& wb);
std::int64_t builder_count_box(Workbench& wb, ControlId box, std::int64_t fallback, std::int64_t low, std::int64_t high);
std::string matches_text(std::size_t n);
void show_progress(Workbench& wb);

// Searches samples [from, to] of the loaded split (whose first sample is `first` in the whole
// file) for one search, adding the runs it closes; false with a message when a channel is missing.
bool search_split(Workbench& wb, RunningSearch& s, std::int64_t from, std::int64_t to, std::int64_t first);
// Starts the batch run that feeds every split once to each search, recording all results at the end.
void start_whole_file_run(Workbench& wb, std::vector<RunningSearch> searches, bool time_series);

// The batch run's step for a whole-file search and its end.
void expression_build_whole_file_step(Workbench& wb);
void expression_build_whole_file_end(Workbench& wb, bool stopped);
// "Cancel" on the builder page: the running whole-file search stops after the current split.
void expression_build_cancel(Workbench& wb);

}  // namespace vekt
