// The rows of the behaviour builder page: the term controls, the expression, the range, the
// output choice, "Search" with its bar and "Cancel", the stored expressions and the rule-set files.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/control_areas.h"
#include "app/common/workbench.h"
#include "app/rules/rules_actions.h"
#include "app/rules/rules_files.h"
#include "app/rules/time_series_actions.h"
#include "controls/control_names.h"
#include "store/channel_table.h"

namespace vekt {

namespace {

// `add` hands back the definition held in the table, so the handler is attached to that one and
// not to the local copy, which has been moved from.
void on_click(ControlTable& t, ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); }

// Finds a row that is already in the table so it can be changed in place. A missing row throws
// instead of giving null, so a wrong name shows up as soon as the table is built.
ControlDef& existing(ControlTable& t, ControlId name) {
    ControlDef* d = t.find(name.name());
    if (d == nullptr) throw std::logic_error("undeclared control: " + std::string(name.name()));
    return *d;
}

}  // namespace

// Adds the page's rows and then adapts some that are declared elsewhere. Those rows, and the
// bookmark page's category list, must be in the table before this is called, or `existing` throws.
// List order matters throughout, because the actions work with selected positions and not with
// captions.
void add_rules_controls(ControlTable& t) {
    const char* page = rules_page;
    // The position becomes `RuleTerm::kind`: 0 is a plain channel, 1 its absolute value, 2 a
    // differential channel. `term_text` switches on the same numbers.
    t.add(combo_box(ctl::expression_build_term_kind_combo, "Term", page,
                    {"Channel", "ABS of channel", "Differential channel"}, 0));
    std::vector<std::string> channels;
    // `expression_build_add_term` uses the selected position as the channel index, so the table's
    // order has to agree with each entry's `index`.
    for (const ChannelInfo& c : channel_table()) channels.push_back(std::to_string(c.index) + ": " + c.name);
    t.add(combo_box(ctl::expression_build_channel_combo, "Channel", page, channels, 0));
    // Starts with no items; until it has some, `expression_build_add_term` refuses a differential
    // term with a message.
    t.add(combo_box(ctl::expression_build_diffchan_combo, "Differential", page, {}, 0));
    t.add(button(ctl::expression_build_diffchan_button, "Enter", page)).initial.enabled = false;
    existing(t, ctl::expression_build_diffchan_button).on_click = [](Workbench& wb) {
        // The kind must be set before the call, since `expression_build_add_term` reads it from
        // the combo. Without this the button would add whatever kind was chosen last.
        wb.controls.set_selected(ctl::expression_build_term_kind_combo, 2);
        expression_build_add_term(wb);
    };
    // Takes the list that `term_text` indexes, so a selected position and the written operator
    // cannot drift apart.
    t.add(combo_box(ctl::expression_build_compare_combo, "Comparison", page, rule_compare_texts(), 0));
    t.add(text_box(ctl::expression_build_value_tb, "Value", page, "0"));
    // Position 1 sets `join_or`; the choice says how the new term is tied to the one before it.
    t.add(combo_box(ctl::expression_build_join_combo, "Join", page, {"AND", "|"}, 0));
    on_click(t, button(ctl::expression_build_add_term_button, "Add term", page), expression_build_add_term);
    on_click(t, button(ctl::expression_build_remove_term_button, "Remove term", page), expression_build_remove_term);
    // Setting this box or the blindspot box rebuilds the expression, so the new count appears in
    // the text at once. Any hand-made edits to the expression are lost at that moment.
    t.add(text_box(ctl::expression_build_duration_tb, "Minimum duration (samples)", page, "1")).on_set =
        expression_builder_rebuild_expression;
    t.add(text_box(ctl::expression_build_blindspot_tb, "Blindspot (samples)", page, "0")).on_set =
        expression_builder_rebuild_expression;
    t.add(text_box(ctl::expression_build_expression_tb, "Expression", page, ""));
    t.add(text_box(ctl::expression_build_event_start_tb, "Search from sample", page, "0"));
    // Left empty at first: the split's length is not known here, and the search falls back to the
    // last sample and writes it into the box.
    t.add(text_box(ctl::expression_build_event_stop_tb, "Search to sample", page, ""));
    t.add(check_box(ctl::expression_build_whole_file_cb, "whole file", page, false));
    // Position 1 means marked events, which is what `output_marked_events` tests for; loading a
    // stored expression sets the same positions.
    t.add(combo_box(ctl::expression_build_output_combo, "Matches become", page, {"Bookmarks", "Marked events"}, 0));
    on_click(t, button(ctl::expression_build_search_button, "Search", page), expression_build_search_button_actual);
    // Disabled because it only displays a result: the search writes the number of matches into it.
    ControlDef& matches = t.add(text_box(ctl::expression_build_matches_tb, "Matches", page, ""));
    matches.initial.enabled = false;
    t.add(progress_bar(ctl::expression_build_progress_bar, "Search progress", page));
    // Disabled until `start_whole_file_run` enables it and disables "Search"; `end_running` swaps
    // the two back.
    t.add(button(ctl::expression_build_cancel_button, "Cancel", page)).initial.enabled = false;
    existing(t, ctl::expression_build_cancel_button).on_click = expression_build_cancel;

    // Filled from the stored expressions by `list_stored`, in the same order, so the position
    // selected here is the index used for loading and deleting.
    t.add(combo_box(ctl::expression_builder_expression_list_combo, "Stored expressions", page, {}, 0));
    t.add(text_box(ctl::expression_build_stored_expression_name_tb, "Expression name", page, ""));
    on_click(t, button(ctl::expression_build_store_button, "Store expression", page), expression_build_store_expression);
    on_click(t, button(ctl::expression_build_stored_expression_load_button, "Load expression", page),
             expression_build_stored_expression_load_button_function);
    on_click(t, button(ctl::expression_build_stored_expression_delete_button, "Delete expression", page),
             expression_build_stored_expression_delete);
    on_click(t, button(ctl::expression_build_save_rules_button, "Save rule set", page), save_rule_set_file);
    on_click(t, button(ctl::expression_build_load_rules_button, "Load rule set", page), load_rule_set_file);

    on_click(t, button(ctl::expression_build_run_all_stored_button, "Run all stored expressions", page),
             expression_build_run_all_stored);

    // Time series: segments from the expression above and a length, stored by name.
    t.add(text_box(ctl::time_series_segment_length_tb, "Segment length (samples)", page, "10"));
    on_click(t, button(ctl::time_series_add_segment_button, "Add segment", page), time_series_add_segment);
    t.add(combo_box(ctl::time_series_segments_combo, "Segments", page, {}, 0)).on_change = time_series_segment_selected;
    on_click(t, button(ctl::time_series_clear_segments_button, "Clear segments", page), time_series_clear_segments);
    t.add(text_box(ctl::time_series_name_tb, "Time series name", page, ""));
    on_click(t, button(ctl::time_series_store_button, "Store time series", page), time_series_store);
    t.add(combo_box(ctl::time_series_combo, "Time series", page, {}, 0));
    on_click(t, button(ctl::time_series_delete_button, "Delete time series", page), time_series_delete);
    t.add(text_box(ctl::time_series_step_tb, "Step (samples)", page, "1"));
    t.add(check_box(ctl::time_series_range_entire_file_cb, "Time series over entire file", page, false));
    on_click(t, button(ctl::time_series_go_bookmark_button, "Go bookmark", page), time_series_go_bookmark_actual);
    on_click(t, button(ctl::time_series_all_button, "Run all time series", page), time_series_all);
    on_click(t, button(ctl::use_for_live_tracking_button, "Use for live tracking", page), use_for_live_tracking_actual);
    t.add(check_box(ctl::expression_builder_time_series_live_track_cb, "Live track (Ctrl + Shift over the traces)", page, false));
    ControlDef& live = t.add(text_box(ctl::time_series_live_matches_tb, "Segments holding", page, ""));
    live.initial.enabled = false;
    on_click(t, button(ctl::time_series_save_button, "Save time series", page), save_time_series_file);
    on_click(t, button(ctl::time_series_load_button, "Load time series", page), load_time_series_file);

    // Rows declared before this page existed: the term list and the category chooser come onto it.
    ControlDef& terms = existing(t, ctl::expression_builder_adjust_values_eqn_select_combo);
    terms.page = page;
    terms.caption = "Terms";
    terms.initial.visible = true;
    terms.on_change = expression_build_term_selected;
    // This row keeps its identity and place in the table; only its page, caption and visibility
    // change, and its items are replaced below.
    ControlDef& categories = existing(t, ctl::expression_build_bookmark_categories_combo);
    categories.page = page;
    categories.caption = "Bookmark category";
    categories.initial.visible = true;
    // Both category choosers start with the category names of the bookmark page.
    const std::vector<std::string> names = existing(t, ctl::bookmark_category_combo).initial.items;
    // The selected position is recorded as the bookmark's category, so this list must have the
    // same order as the one on the bookmark page. `names` is a copy, and later changes to that
    // page's items do not reach these lists.
    categories.initial.items = names;
    ControlDef& ts_categories = existing(t, ctl::time_series_expression_builder_bookmark_category_combo);
    ts_categories.initial.items = names;
    ts_categories.page = page;
    ts_categories.caption = "Time series bookmark category";
    ts_categories.initial.visible = true;
    // Only the visibility changes here. During a time series run `show_progress` moves the "full"
    // bar with the splits done, while the other is set to 0 at the start and to 100 at a
    // successful end.
    for (ControlId bar : {ctl::time_series_progress_bar, ctl::time_series_progress_bar_full}) existing(t, bar).initial.visible = true;
    // `builder_output` reads this box when matches become marked events and accepts a single digit
    // from 0 to 9.
    ControlDef& value = existing(t, ctl::expression_build_marked_events_category_value_tb);
    value.initial.visible = true;
}

}  // namespace vekt
