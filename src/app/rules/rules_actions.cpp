/*
 * Turns builder terms into an expression, parses and evaluates it over samples, and records the
 * runs found as bookmarks or marked events. A search of the loaded split does this in one call. A
 * whole-file search instead parks its state in `wb.rules`, hooks a step and an end function into
 * the batch run, and lets each split feed finders that keep runs open across split edges. Samples
 * are counted from the split's start during evaluation and from the file's start once fed to a
 * finder. Results are recorded only when the batch run has ended and the splits reach the file's
 * last sample.
 */
#include "app/rules/rules_actions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "annotate/bookmark_table.h"
#include "annotate/rules/rule_files.h"
#include "app/annotate/bookmark_actions.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/batch_rules.h"
#include "store/channel_table.h"

namespace vekt {

// A running loop and a positive event count are not enough: the graph data must also hold a full
// row of `target_events` samples for every channel. The searches rely on this, since they use
// `target_events - 1` as the last sample.
bool builder_split_loaded(const Workbench& wb) {
    const ChannelStore& s = wb.store;
    return wb.loop.phase == LoopPhase::Running && s.target_events > 0 &&
           s.graph_data.size() >= static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(s.target_events);
}

namespace {


// Compares without regard to case. The casts to unsigned char matter because `std::tolower` is
// undefined for negative values, which a plain char may hold.
bool iequal(const std::string& a, const char* b) {
    std::size_t k = 0;
    for (; k < a.size() && b[k] != 0; ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
    // Both strings must end together: "ab" against "abc" leaves the loop at k = 2 with b[2] still
    // a letter, so a mere prefix does not match.
    return k == a.size() && b[k] == 0;
}

// The name lookup handed to the rule parser. The first table entry that matches wins, and -1
// stands for an unknown name.
int channel_by_name(const std::string& name) {
    for (const ChannelInfo& c : channel_table())
        if (iequal(name, c.name)) return c.index;
    return -1;
}

// The loaded split's channels and differential rows as the evaluator reads them.
}  // namespace

// Gives the evaluator access to the split through callbacks, without copying samples. The channel
// and differential callbacks hold references into the workbench, so the result must not outlive
// it. `count` is taken once, here, so the object should be built afresh for each split, as
// `search_split` does.
rules::RuleData builder_split_data(const Workbench& wb) {
    rules::RuleData d;
    const ChannelStore& s = wb.store;
    d.count = s.target_events;
    d.channel = [&s](int c) -> const std::int32_t* {
        if (c < 0 || c >= number_of_channels) return nullptr;
        return s.channel(c);
    };
    d.scale = [](int c) {
        const double k = channel_info(c).scale;
        // A scale of zero or less is replaced by 1.0, so the evaluator gets a positive factor for
        // every channel.
        return k > 0 ? k : 1.0;
    };
    d.differential = [&wb](int k) -> const float* {
        const auto& rows = wb.differentials.rows;
        if (k < 0 || k >= static_cast<int>(rows.size())) return nullptr;
        const auto& r = rows[static_cast<std::size_t>(k)];
        // A row shorter than the split counts as absent, which keeps a reader that runs over
        // `target_events` samples inside the row.
        return static_cast<std::int64_t>(r.size()) >= wb.store.target_events ? r.data() : nullptr;
    };
    return d;
}

namespace {


// Writes one term in the rule language. Kind 1, index 5, compare 0 and number "2" give "ABS (Ch (
// 5 ) ) > 2 ". The trailing space is part of the result: the rebuild appends "AND " or "Duration"
// straight after it.
std::string term_text(const RuleTerm& t) {
    const std::string idx = std::to_string(t.index);
    const auto& ops = rule_compare_texts();
    // The clamp keeps a compare value outside the list from indexing past its end.
    const std::string op = ops[static_cast<std::size_t>(std::clamp<int>(t.compare, 0, static_cast<int>(ops.size()) - 1))];
    std::string v;
    switch (t.kind) {
        case 1: v = "ABS (Ch ( " + idx + " ) )"; break;
        case 2: v = "Diff_Chan ( " + idx + " )"; break;
        default: v = "Ch ( " + idx + " )"; break;
    }
    return v + " " + op + " " + t.number + " ";
}

// Refills the term list, numbered from 1, and selects `select` as nearly as possible. After the
// last of three terms is removed, index 2 is asked for and index 1 is chosen. An empty list gets
// no selection, as the clamp would then have an upper bound below its lower one.
void list_terms(Workbench& wb, int select) {
    std::vector<std::string> items;
    for (std::size_t k = 0; k < wb.rules.terms.size(); ++k)
        items.push_back(std::to_string(k + 1) + ": " + term_text(wb.rules.terms[k]));
    wb.controls.set_items(ctl::expression_builder_adjust_values_eqn_select_combo, items);
    if (!items.empty())
        wb.controls.set_selected(ctl::expression_builder_adjust_values_eqn_select_combo,
                                 std::clamp(select, 0, static_cast<int>(items.size()) - 1));
}

void list_stored(Workbench& wb, int select) {
    std::vector<std::string> items;
    for (const StoredExpression& e : wb.rules.stored) items.push_back(e.name);
    wb.controls.set_items(ctl::expression_builder_expression_list_combo, items);
    if (!items.empty())
        wb.controls.set_selected(ctl::expression_builder_expression_list_combo,
                                 std::clamp(select, 0, static_cast<int>(items.size()) - 1));
}

// A non-negative whole number from a box; the box shows the value used.
}  // namespace

// The fallback is narrowed to int, so callers must pass one that fits. With low 0 and high 999, a
// box holding 1500 comes back as 999 and shows 999 afterwards.
std::int64_t builder_count_box(Workbench& wb, ControlId box, std::int64_t fallback, std::int64_t low, std::int64_t high) {
    std::int64_t v = parse_int_or(control_text(wb.controls, box), static_cast<int>(fallback));
    // `std::clamp` requires low <= high. Raising the upper bound to at least `low` keeps that true
    // whatever range the caller works out.
    v = std::clamp(v, low, std::max(low, high));
    set_control_text(wb.controls, box, std::to_string(v));
    return v;
}

namespace {


bool output_marked_events(const Workbench& wb) { return wb.controls.selected(ctl::expression_build_output_combo) == 1; }

}  // namespace

std::string matches_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " match" : " matches"); }

// Whole percent of splits done, rounded down: 3 of 8 gives 300 / 8 = 37. The total is at least 1,
// so a plan of no splits does not divide by zero. The second bar moves only for time series runs.
void show_progress(Workbench& wb) {
    const RulesState& r = wb.rules;
    const std::int64_t total = std::max<std::int64_t>(1, r.splits_planned);
    const int percent = static_cast<int>(std::clamp<std::int64_t>(r.splits_done * 100 / total, 0, 100));
    set_control_value(wb.controls, ctl::expression_build_progress_bar, percent);
    if (r.time_series_run) set_control_value(wb.controls, ctl::time_series_progress_bar_full, percent);
}

namespace {


// Returns the page to its idle state. Clearing `running` destroys the finders and the runs
// collected so far, so whoever wants the results must move them out first. A `next_sample` of -1
// means that no split has been searched yet.
void end_running(Workbench& wb) {
    RulesState& r = wb.rules;
    r.whole_file_running = false;
    r.time_series_run = false;
    r.running.clear();
    r.next_sample = -1;
    set_control_enabled(wb.controls, ctl::expression_build_cancel_button, false);
    set_control_enabled(wb.controls, ctl::expression_build_search_button, true);
}

// A decimal number and nothing else (C locale).
bool plain_number(const std::string& t) {
    if (t.empty()) return false;
    double v = 0;
    // `std::from_chars` does not accept a leading plus sign, so one is stepped over here.
    const char* b = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
    // The parse must end exactly at the end of the text, so "5x" fails. "inf" does parse, and is
    // turned away by the finite check; a value too large for a double fails through `ec`.
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(v);
}

}  // namespace

const std::vector<std::string>& rule_compare_texts() {
    static const std::vector<std::string> ops = {">", ">=", "<", "<=", "=", "!="};
    return ops;
}

rules::ParseResult parse_rule_text(const std::string& text) { return rules::parse_rule(text, channel_by_name); }

// Builds the whole expression from the terms and overwrites the box, including text typed by hand.
// Terms 3 > 5 and 4 < 2 joined by AND, with duration 10, give "Ch ( 3 ) > 5 AND Ch ( 4 ) < 2
// Duration ( 10 ) ". With no terms the box becomes empty, though the two count boxes are still
// clamped and written back.
void expression_builder_rebuild_expression(Workbench& wb) {
    std::string text;
    for (std::size_t k = 0; k < wb.rules.terms.size(); ++k) {
        const RuleTerm& t = wb.rules.terms[k];
        // The join belongs to the term on its right. The first term's join is ignored, so removing
        // the first term needs no repair of the next one.
        if (k > 0) text += t.join_or ? " | " : "AND ";
        text += term_text(t);
    }
    const std::int64_t d = builder_count_box(wb, ctl::expression_build_duration_tb, 1, 1, 1'000'000'000);
    const std::int64_t b = builder_count_box(wb, ctl::expression_build_blindspot_tb, 0, 0, 1'000'000'000);
    if (!text.empty()) {
        // A duration of 1 and a blindspot of 0 are the boxes' defaults and are left out of the
        // text.
        if (d > 1) text += "Duration ( " + std::to_string(d) + " ) ";
        if (b > 0) text += "Blindspot ( " + std::to_string(b) + " ) ";
    }
    set_control_text(wb.controls, ctl::expression_build_expression_tb, text);
}

// Every check comes before the push, so a refused term leaves the list and the expression as they
// were. On success the new term is selected and the expression rebuilt.
void expression_build_add_term(Workbench& wb) {
    RulesState& r = wb.rules;
    if (r.terms.size() >= max_rule_builder_terms) {
        wb.prompts().message("The builder holds at most " + std::to_string(max_rule_builder_terms) +
                             " terms; remove one before adding another.");
        return;
    }
    const std::string number = control_text(wb.controls, ctl::expression_build_value_tb);
    if (!plain_number(number)) {
        wb.prompts().message("\"" + number + "\" is not a number: the term was not added.");
        return;
    }
    RuleTerm t;
    t.kind = std::clamp(wb.controls.selected(ctl::expression_build_term_kind_combo), 0, 2);
    if (t.kind == 2) {
        const int k = wb.controls.selected(ctl::expression_build_diffchan_combo);
        // The item list is checked as well as the selection, so a selected position with no items
        // behind it cannot become a term.
        if (wb.controls.state(ctl::expression_build_diffchan_combo.name()).items.empty() || k < 0) {
            wb.prompts().message("There is no differential channel to use: set one up on the differentials page first.");
            return;
        }
        t.index = k;
    } else {
        t.index = std::clamp(wb.controls.selected(ctl::expression_build_channel_combo), 0, number_of_channels - 1);
    }
    t.compare = std::clamp(wb.controls.selected(ctl::expression_build_compare_combo), 0,
                           static_cast<int>(rule_compare_texts().size()) - 1);
    // The number is kept as typed rather than as a double, so the expression and the value box
    // show the same digits again.
    t.number = number;
    t.join_or = wb.controls.selected(ctl::expression_build_join_combo) == 1;
    r.terms.push_back(t);
    list_terms(wb, static_cast<int>(r.terms.size()) - 1);
    expression_builder_rebuild_expression(wb);
}

void expression_build_refresh_lists(Workbench& wb) {
    list_terms(wb, 0);
    list_stored(wb, 0);
}

void expression_build_remove_term(Workbench& wb) {
    RulesState& r = wb.rules;
    if (r.terms.empty()) return;
    const int k = std::clamp(wb.controls.selected(ctl::expression_builder_adjust_values_eqn_select_combo), 0,
                             static_cast<int>(r.terms.size()) - 1);
    r.terms.erase(r.terms.begin() + k);
    list_terms(wb, k);
    expression_builder_rebuild_expression(wb);
}

// Only copies the term into the controls; the term itself stays unchanged, and "Add term"
// afterwards appends a new one. The closing rebuild replaces whatever the expression box held with
// the text of the terms.
void expression_build_term_selected(Workbench& wb) {
    const RulesState& r = wb.rules;
    const int k = wb.controls.selected(ctl::expression_builder_adjust_values_eqn_select_combo);
    if (k < 0 || k >= static_cast<int>(r.terms.size())) return;
    const RuleTerm& t = r.terms[static_cast<std::size_t>(k)];
    wb.controls.set_selected(ctl::expression_build_term_kind_combo, t.kind);
    if (t.kind == 2) {
        wb.controls.set_selected(ctl::expression_build_diffchan_combo, t.index);
    } else {
        wb.controls.set_selected(ctl::expression_build_channel_combo, t.index);
    }
    wb.controls.set_selected(ctl::expression_build_compare_combo, t.compare);
    set_control_text(wb.controls, ctl::expression_build_value_tb, t.number);
    wb.controls.set_selected(ctl::expression_build_join_combo, t.join_or ? 1 : 0);
    expression_builder_rebuild_expression(wb);
}

// The category is filled in for both kinds of output, while `value` is read and checked only for
// marked events.
bool builder_output(Workbench& wb, MatchOutput& o) {
    o.marked_events = output_marked_events(wb);
    o.category = std::clamp(wb.controls.selected(ctl::expression_build_bookmark_categories_combo), 0, bookmark_category_total - 1);
    if (!o.marked_events) return true;
    // The value box must hold 0..9 as typed; anything else is refused rather than quietly
    // marking with another value.
    const std::string box = control_text(wb.controls, ctl::expression_build_marked_events_category_value_tb);
    const int value = parse_int_or(box, -1);
    // Converting the number back to text catches spellings that parse but differ from the plain
    // digit: "07" gives 7, whose text "7" is not "07", so it is refused.
    if (value < 0 || value > 9 || std::to_string(value) != box) {
        wb.prompts().message("Marked event value \"" + box + "\" is not one of 0..9: nothing was marked.");
        return false;
    }
    o.value = value;
    return true;
}

// Takes runs in whole-file sample numbers, both ends included. Bookmarks are checked against the
// table's capacity before the first is added. Marked events are written straight into the
// whole-file array, where overlapping runs simply store the same value twice.
bool record_runs(Workbench& wb, const std::vector<rules::Run>& runs, const MatchOutput& o) {
    if (runs.empty()) return true;
    if (!o.marked_events) {
        BookmarkTable& t = wb.bookmarks.table;
        if (static_cast<std::int64_t>(t.size() + runs.size()) > t.capacity) {
            wb.prompts().message("Too many bookmarks. Limit set at " + std::to_string(t.capacity));
            return false;
        }
        for (const rules::Run& r : runs) {
            if (!bookmarks_autocreate_add_bookmark(wb, r.first, r.last, "Too many bookmarks.")) break;
            // The category goes to the table's last entry, so this must follow directly after the
            // call that adds the bookmark.
            t[t.size() - 1].category = o.category;
        }
        // Done once after the loop, so many matches do not cause a regeneration each.
        clear_and_regenerate_channel78_with_sorted_bookmarks(wb, -1);
        return true;
    }
    std::int64_t left = 0, right = 0;
    if (control_checked(wb.controls, ctl::bookmark_extend_cb)) {
        const std::int64_t by = builder_count_box(wb, ctl::bookmark_extend_tb, 10, 0, 1'000'000'000);
        if (control_checked(wb.controls, ctl::bookmark_extend_left_cb)) left = by;
        if (control_checked(wb.controls, ctl::bookmark_extend_right_cb)) right = by;
    }
    // The write-back comes before the whole-file array is changed and the reload after it, so that
    // the split and the array agree at both ends of the edit.
    marked_events_write_back(wb);
    auto& g = wb.store.marked_events_global;
    const std::int64_t n = static_cast<std::int64_t>(g.size());
    for (const rules::Run& r : runs) {
        // Widening stops at the ends of the file. With an extension of 10 to the left only, the
        // run 100..120 marks 90..120, and the run 4..8 marks 0..8.
        const std::int64_t a = std::max<std::int64_t>(0, r.first - left);
        const std::int64_t b = std::min<std::int64_t>(n - 1, r.last + right);
        for (std::int64_t i = a; i <= b; ++i) g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(o.value);
    }
    marked_events_reload(wb);
    refresh_marked_events(wb);
    return true;
}

bool record_rule_matches(Workbench& wb, const std::vector<rules::Run>& runs) {
    MatchOutput o;
    // The output is checked even when there are no runs, so a bad value box is reported on a
    // search that matches nothing.
    if (!builder_output(wb, o)) return false;
    return record_runs(wb, runs, o);
}

void expression_build_search_button_function(Workbench& wb) {
    trace(wb, "expression_build_search_button_function");
    if (!builder_split_loaded(wb)) {
        wb.prompts().message("Please load a data file first.");
        return;
    }
    const std::string text = control_text(wb.controls, ctl::expression_build_expression_tb);
    const rules::ParseResult p = parse_rule_text(text);
    if (!p.ok()) {
        wb.prompts().message(p.error.message());
        return;
    }
    set_control_value(wb.controls, ctl::expression_build_progress_bar, 0);
    const std::int64_t T = wb.store.target_events;
    const std::int64_t from = builder_count_box(wb, ctl::expression_build_event_start_tb, 0, 0, T - 1);
    // `from` is the lower bound here, so the range holds at least one sample. For T = 1000, a
    // start box of 1500 becomes 999, and the stop then becomes 999 too.
    const std::int64_t to = builder_count_box(wb, ctl::expression_build_event_stop_tb, static_cast<int>(T - 1), from, T - 1);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(to - from + 1));
    std::string missing;
    if (!rules::evaluate_rule(*p.rule, builder_split_data(wb), from, to, mask, &missing)) {
        wb.prompts().message("Stuck with bad equation during search: this file has no " + missing + ".");
        return;
    }
    // A rule that holds on every sample searched matches the whole range, as any other run.
    rules::RunFinder f(p.rule->min_duration, p.rule->blindspot);
    // The mask starts at `from` within the split; adding the split's first sample makes the finder
    // report whole-file positions, which `record_runs` expects.
    const std::int64_t first = split_first_sample(wb.split);
    f.feed(mask, first + from);
    // The end of the range closes a run that is still open there; this has to happen before
    // `take`.
    f.finish();
    const std::vector<rules::Run> runs = f.take();
    if (!record_rule_matches(wb, runs)) return;
    set_control_text(wb.controls, ctl::expression_build_matches_tb, std::to_string(runs.size()));
    set_control_value(wb.controls, ctl::expression_build_progress_bar, 100);
}

// Decides how to search. One split, or a file that is only one split, is searched at once.
// Otherwise the rule and its output are checked, the user confirms, and a batch run is started
// that finishes long after this call returns.
void expression_build_search_button_actual(Workbench& wb) {
    trace(wb, "expression_build_search_button_actual");
    ExportState& ex = wb.exporting;
    // A search whose run was ended from outside ("Load new file") leaves nothing to wait for.
    if (wb.rules.whole_file_running && !wb.requests.load_and_save_all_data) end_running(wb);
    if (wb.rules.whole_file_running || wb.requests.load_and_save_all_data) {
        wb.prompts().message("A run over the whole file is going on; press \"Cancel\" to end it first.");
        return;
    }
    if (!builder_split_loaded(wb)) {
        wb.prompts().message("Please load a data file first.");
        return;
    }
    const bool whole = control_checked(wb.controls, ctl::expression_build_whole_file_cb);
    const std::int64_t n = wb.split.number_of_files;
    if (!whole) {
        ex.expression_build_bookmark_whole_file_cb_val_do = false;
        expression_build_search_button_function(wb);
        return;
    }
    if (n <= 1) {
        // The whole file is the loaded split.
        set_control_text(wb.controls, ctl::expression_build_event_start_tb, "0");
        set_control_text(wb.controls, ctl::expression_build_event_stop_tb, std::to_string(wb.store.target_events - 1));
        expression_build_search_button_function(wb);
        return;
    }
    const std::string text = control_text(wb.controls, ctl::expression_build_expression_tb);
    rules::ParseResult p = parse_rule_text(text);
    if (!p.ok()) {
        wb.prompts().message(p.error.message());
        return;
    }
    if (wb.prompts().ask_yes_no("Process entire file; this may take a while...?", "Bookmark entire file?") != Answer::Yes)
        return;
    // The output is fixed now and travels with the search, so changing the category or value
    // during the run has no effect. The extension boxes are different: `record_runs` reads them
    // when the results are recorded.
    MatchOutput o;
    if (!builder_output(wb, o)) return;
    RunningSearch search;
    search.name = text;
    // The finder takes its settings from the rule before the next statement moves the rule away.
    search.finder = std::make_unique<rules::RunFinder>(p.rule->min_duration, p.rule->blindspot);
    search.rule = std::make_unique<rules::Rule>(std::move(*p.rule));
    search.marked_events = o.marked_events;
    search.category = o.category;
    search.value = o.value;
    std::vector<RunningSearch> searches;
    searches.push_back(std::move(search));
    start_whole_file_run(wb, std::move(searches), false);
}

// Takes ownership of the searches and sets up all of their state before the request flag goes up
// and the loop is woken, since the step function reads that state. Callers check beforehand that
// no other run is going on.
void start_whole_file_run(Workbench& wb, std::vector<RunningSearch> searches, bool time_series) {
    ExportState& ex = wb.exporting;
    RulesState& r = wb.rules;
    r.whole_file_running = true;
    r.time_series_run = time_series;
    r.failed = false;
    r.running = std::move(searches);
    r.next_sample = -1;
    r.splits_planned = search_split_count(wb.split);
    r.splits_done = 0;
    show_progress(wb);
    if (time_series) set_control_value(wb.controls, ctl::time_series_progress_bar, 0);
    set_control_enabled(wb.controls, ctl::expression_build_cancel_button, true);
    set_control_enabled(wb.controls, ctl::expression_build_search_button, false);
    // Every split gives its share of the file once, by the batch run alone (the loaded split is
    // not searched beforehand), in file order so runs continue across split edges.
    ex.batch_hooks.whole_file_search_step = expression_build_whole_file_step;
    ex.batch_hooks.whole_file_search_end = expression_build_whole_file_end;
    begin_batch_run(wb, r.splits_planned);
    ex.expression_build_bookmark_whole_file_cb_val_do = true;
    // The user's split selection is put aside before the request is overwritten with -1.
    ex.selecting_data_split_value_store = wb.requests.selecting_data_split_value;
    wb.requests.selecting_data_split_value = -1;
    ex.export_all_data_first_pass = false;
    wb.requests.load_and_save_all_data = true;
    if (!wb.loop.hooks.batch_step) wb.loop.hooks.batch_step = load_and_save_all_data_function;
    if (wb.loop.wake) wb.loop.wake();
}

// Evaluates first and feeds afterwards, so a missing channel leaves the finder or series
// untouched. Runs that closed are moved to `found`; one still open stays inside the finder and can
// go on in the next split. `from` and `to` are both inclusive, and the mask's length follows from
// that.
bool search_split(Workbench& wb, RunningSearch& s, std::int64_t from, std::int64_t to, std::int64_t first) {
    const rules::RuleData d = builder_split_data(wb);
    const std::size_t n = static_cast<std::size_t>(to - from + 1);
    std::string missing;
    if (s.rule) {
        std::vector<std::uint8_t> mask(n);
        if (!rules::evaluate_rule(*s.rule, d, from, to, mask, &missing)) {
            wb.prompts().message("Stuck with bad equation during search: this file has no " + missing + ".");
            return false;
        }
        s.finder->feed(mask, first + from);
        std::vector<rules::Run> closed = s.finder->take();
        s.found.insert(s.found.end(), closed.begin(), closed.end());
        return true;
    }
    // All masks are allocated up front, and the views point into them. The outer vector must not
    // grow after that.
    std::vector<std::vector<std::uint8_t>> masks(s.segment_rules.size(), std::vector<std::uint8_t>(n));
    std::vector<std::span<const std::uint8_t>> views;
    for (std::size_t j = 0; j < masks.size(); ++j) {
        if (!rules::evaluate_rule(s.segment_rules[j], d, from, to, masks[j], &missing)) {
            wb.prompts().message("Stuck with bad equation during search: this file has no " + missing + ".");
            return false;
        }
        // The series is fed all of its segments together, so each one needs its mask before the
        // call to `feed`.
        views.emplace_back(masks[j]);
    }
    s.series->feed(views, first + from);
    std::vector<rules::Run> closed = s.series->take();
    s.found.insert(s.found.end(), closed.begin(), closed.end());
    return true;
}

// Called by the batch run for a loaded split. It cuts the split down to its share and feeds that
// to every search. After a failure, later calls return at once.
void expression_build_whole_file_step(Workbench& wb) {
    RulesState& r = wb.rules;
    if (!r.whole_file_running || r.failed || r.running.empty()) return;
    if (!builder_split_loaded(wb)) {
        r.failed = true;
        return;
    }
    const std::int64_t T = wb.store.target_events;
    const std::int64_t first = split_first_sample(wb.split);
    // The split's share of the file: the samples it holds clear of its zeroed edges.
    const SampleSpan share = search_share(wb.split, wb.split.split_loaded_tb_value);
    // Share bounds are whole-file positions and become offsets in the split. With first = 900, T =
    // 1100 and a share of 1000 up to but not including 1900, from is 100 and to is 999;
    // `next_sample` then becomes 1900, where the next share has to begin.
    const std::int64_t from = std::max<std::int64_t>(share.first, first) - first;
    const std::int64_t to = std::min<std::int64_t>(share.end, first + T) - first - 1;
    // The shares must follow each other without gap or overlap for an open run to carry on.
    if (from <= to && r.next_sample >= 0 && r.next_sample != first + from) {
        r.failed = true;
        wb.prompts().message("Stuck with bad equation during search: split " + std::to_string(wb.split.split_loaded_tb_value) +
                             " does not follow the split searched before it.");
        wb.exporting.batch_stop_requested = true;
        return;
    }
    if (from <= to) {
        for (RunningSearch& s : r.running) {
            if (!search_split(wb, s, from, to, first)) {
                r.failed = true;
                wb.exporting.batch_stop_requested = true;
                return;
            }
        }
        r.next_sample = first + to + 1;
    }
    // A split with an empty share still counts as done, but leaves `next_sample` where it was.
    ++r.splits_done;
    show_progress(wb);
}

// Finishes a whole-file search: closes open runs, checks that all bookmarks fit, then records
// search by search. A call with no search running does nothing, so the hook may fire for other
// batch runs.
void expression_build_whole_file_end(Workbench& wb, bool stopped) {
    RulesState& r = wb.rules;
    if (!r.whole_file_running) return;
    if (stopped || r.failed || r.running.empty()) {
        if (!r.failed) wb.prompts().message("Search stopped: nothing was marked.");
        end_running(wb);
        return;
    }
    // The shares of the splits searched cover the file to its end, or nothing is recorded.
    if (r.next_sample != wb.split.total_events) {
        wb.prompts().message("Stuck with bad equation during search: the splits searched end at sample " +
                             std::to_string(std::max<std::int64_t>(0, r.next_sample)) + " of " +
                             std::to_string(wb.split.total_events) + ": nothing was marked.");
        end_running(wb);
        return;
    }
    std::vector<std::vector<rules::Run>> results;
    std::int64_t new_bookmarks = 0;
    for (RunningSearch& s : r.running) {
        std::vector<rules::Run> runs = std::move(s.found);
        // A search with a finder may still have a run open at the file's last sample. Finishing
        // closes it, and it joins the runs collected from the splits.
        if (s.finder) {
            s.finder->finish();
            std::vector<rules::Run> closed = s.finder->take();
            runs.insert(runs.end(), closed.begin(), closed.end());
        }
        if (!s.marked_events) new_bookmarks += static_cast<std::int64_t>(runs.size());
        results.push_back(std::move(runs));
    }
    // The searches are moved out before `end_running` clears the list, because their names and
    // outputs are needed for recording. The bars are also set first, as `show_progress` looks at
    // `time_series_run`, which `end_running` resets.
    std::vector<RunningSearch> searches = std::move(r.running);
    r.splits_done = r.splits_planned;
    show_progress(wb);
    if (r.time_series_run) set_control_value(wb.controls, ctl::time_series_progress_bar, 100);
    end_running(wb);
    // Every result is recorded or none: the bookmark table must take them all.
    const BookmarkTable& t = wb.bookmarks.table;
    if (static_cast<std::int64_t>(t.size()) + new_bookmarks > t.capacity) {
        wb.prompts().message("Too many bookmarks. Limit set at " + std::to_string(t.capacity));
        return;
    }
    std::string report;
    std::size_t total = 0;
    for (std::size_t k = 0; k < searches.size(); ++k) {
        const RunningSearch& s = searches[k];
        record_runs(wb, results[k], {s.marked_events, s.category, s.value});
        total += results[k].size();
        if (searches.size() > 1) report += "\n" + s.name + ": " + matches_text(results[k].size());
    }
    set_control_text(wb.controls, ctl::expression_build_matches_tb, std::to_string(total));
    wb.prompts().message("Search done: " + matches_text(total) + " in the whole file." + report);
}

void expression_build_cancel(Workbench& wb) {
    if (!wb.rules.whole_file_running) return;
    // Only raises a flag. The page is reset later, when the batch run calls
    // `expression_build_whole_file_end`.
    wb.exporting.batch_stop_requested = true;
}

// Stores only text that parses. The entry keeps the kind of output and the category, but not the
// marked-event value.
void expression_build_store_expression(Workbench& wb) {
    RulesState& r = wb.rules;
    const std::string text = control_text(wb.controls, ctl::expression_build_expression_tb);
    const rules::ParseResult p = parse_rule_text(text);
    if (!p.ok()) {
        wb.prompts().message(p.error.message());
        return;
    }
    std::string name = control_text(wb.controls, ctl::expression_build_stored_expression_name_tb);
    // An empty name box gets a numbered name: with three expressions stored, the next is
    // "Expression 4".
    if (name.empty()) name = "Expression " + std::to_string(r.stored.size() + 1);
    StoredExpression e;
    e.name = rule_file_cell(name);
    e.text = rule_file_cell(text);
    e.marked_events = output_marked_events(wb);
    e.category = std::clamp(wb.controls.selected(ctl::expression_build_bookmark_categories_combo), 0, bookmark_category_total - 1);
    const int at = store_by_name(r.stored, std::move(e), max_stored_expressions);
    if (at < 0) {
        wb.prompts().message("The store holds at most " + std::to_string(max_stored_expressions) +
                             " expressions; delete one before storing another.");
        return;
    }
    list_stored(wb, at);
}

// Restores the text and output, not the builder's terms. Adding a term or changing the duration
// afterwards rebuilds the expression from the terms and replaces the loaded text.
void expression_build_stored_expression_load_button_function(Workbench& wb) {
    const RulesState& r = wb.rules;
    const int k = wb.controls.selected(ctl::expression_builder_expression_list_combo);
    if (k < 0 || k >= static_cast<int>(r.stored.size())) {
        wb.prompts().message("Please store your expression before clicking this button");
        return;
    }
    const StoredExpression& e = r.stored[static_cast<std::size_t>(k)];
    set_control_text(wb.controls, ctl::expression_build_expression_tb, e.text);
    set_control_text(wb.controls, ctl::expression_build_stored_expression_name_tb, e.name);
    wb.controls.set_selected(ctl::expression_build_output_combo, e.marked_events ? 1 : 0);
    wb.controls.set_selected(ctl::expression_build_bookmark_categories_combo, e.category);
}

void expression_build_stored_expression_delete(Workbench& wb) {
    RulesState& r = wb.rules;
    const int k = wb.controls.selected(ctl::expression_builder_expression_list_combo);
    if (k < 0 || k >= static_cast<int>(r.stored.size())) return;
    r.stored.erase(r.stored.begin() + k);
    list_stored(wb, k);
}

}  // namespace vekt
