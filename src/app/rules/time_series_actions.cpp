/*
 * Builds time series from the builder's expressions, searches for them and tracks one live.
 * Segments collect in a draft, a stored draft becomes a named series, and a search turns a series
 * into a RunningSearch that runs over the loaded split here or is handed to the whole-file batch
 * run. Stored single expressions take the same route with a run finder in place of the series
 * finder. Live tracking keeps an index into the stored series plus one marker per segment, so code
 * that removes or replaces series must keep that index and the markers in step.
 */
#include "app/rules/time_series_actions.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "annotate/rules/rule_files.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/rules/rules_actions.h"
#include "app/rules/rules_files.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "platform/paths.h"

namespace vekt {

namespace {

constexpr const char* series_filter = "Time series (time_series_*.txt)";
// 64 MiB, eight times the limit for rule set files.
constexpr std::size_t series_file_limit = 64u << 20;

// Rebuilds the segment list from the draft, with items such as "2: 10 x " followed by the
// expression. The last item is selected, so a segment just added is the one shown; an empty draft
// leaves the selection alone.
void list_draft(Workbench& wb) {
    std::vector<std::string> items;
    for (std::size_t k = 0; k < wb.rules.draft.size(); ++k) {
        const TimeSeriesSegment& g = wb.rules.draft[k];
        items.push_back(std::to_string(k + 1) + ": " + std::to_string(g.length) + " x " + g.text);
    }
    wb.controls.set_items(ctl::time_series_segments_combo, items);
    if (!items.empty()) wb.controls.set_selected(ctl::time_series_segments_combo, static_cast<int>(items.size()) - 1);
}

// The list's selection as an index into the stored series, or -1 when nothing is selected or the
// index lies past the end. Callers test for a negative value before indexing.
int chosen_series(const Workbench& wb) {
    const int k = wb.controls.selected(ctl::time_series_combo);
    return k >= 0 && k < static_cast<int>(wb.rules.series.size()) ? k : -1;
}

// The segments' rules; false with a message when one does not parse.
bool parse_segments(Workbench& wb, const TimeSeries& t, std::vector<rules::Rule>& out) {
    for (const TimeSeriesSegment& g : t.segments) {
        rules::ParseResult p = parse_rule_text(g.text);
        if (!p.ok()) {
            wb.prompts().message(t.name + ": " + p.error.message());
            return false;
        }
        out.push_back(std::move(*p.rule));
    }
    return true;
}

// A search of series k from its segments, matches on the step grid of the whole file.
bool series_search(Workbench& wb, const TimeSeries& t, std::int64_t step, RunningSearch& s) {
    s.name = t.name;
    // On failure the rules parsed so far stay in `s`, so the callers drop the whole search when
    // this returns false.
    if (!parse_segments(wb, t, s.segment_rules)) return false;
    std::vector<std::int64_t> lengths;
    for (const TimeSeriesSegment& g : t.segments) lengths.push_back(g.length);
    // The lengths are in segment order, the same order in which parse_segments filled the rules,
    // so entry j of both describes segment j.
    s.series = std::make_unique<rules::SeriesFinder>(std::move(lengths), step, 0);
    s.category = t.category;
    return true;
}

std::int64_t step_box(Workbench& wb) { return builder_count_box(wb, ctl::time_series_step_tb, 1, 1, max_time_series_length); }

// With a single split the loaded split is already the whole file, so the box has no effect and the
// batch run is not used.
bool whole_file_wanted(Workbench& wb) {
    return control_checked(wb.controls, ctl::time_series_range_entire_file_cb) && wb.split.number_of_files > 1;
}

// True means the run must not start and the user has already been told why, so callers just
// return.
bool run_refused(Workbench& wb) {
    if (wb.rules.whole_file_running || wb.requests.load_and_save_all_data) {
        wb.prompts().message("A run over the whole file is going on; press \"Cancel\" to end it first.");
        return true;
    }
    if (!builder_split_loaded(wb)) {
        wb.prompts().message("Please load a data file first.");
        return true;
    }
    return false;
}

// Searches the loaded split, whole, for each search and records the results (all or none). The
// search bar, and for time series the time-series bar, show 100 once it is done, 0 until then.
void search_loaded_split(Workbench& wb, std::vector<RunningSearch>& searches, bool time_series) {
    // Each early return below leaves the bars at 0; 100 is set only after the results are
    // recorded.
    set_control_value(wb.controls, ctl::expression_build_progress_bar, 0);
    if (time_series) set_control_value(wb.controls, ctl::time_series_progress_bar, 0);
    const std::int64_t T = wb.store.target_events;
    const std::int64_t first = split_first_sample(wb.split);
    std::int64_t bookmarks = 0;
    for (RunningSearch& s : searches) {
        // The range is inclusive, hence T - 1 for T samples. Stopping here records nothing,
        // because results are only held in the searches until every one of them has finished.
        if (!search_split(wb, s, 0, T - 1, first)) return;
        // Only searches for a stored expression have a finder; those for a time series carry
        // `series` instead. finish() followed by take() collects the runs the finder still holds
        // after the last sample.
        if (s.finder) {
            s.finder->finish();
            std::vector<rules::Run> closed = s.finder->take();
            s.found.insert(s.found.end(), closed.begin(), closed.end());
        }
        // Results that go out as marked events take no room in the bookmark table, so they are
        // left out of the capacity check.
        if (!s.marked_events) bookmarks += static_cast<std::int64_t>(s.found.size());
    }
    // Tested on the sum of all searches before the first is recorded, which keeps the result all
    // or none. With a capacity of 1000 and 990 bookmarks present, 10 new ones fit exactly and 11
    // are refused.
    if (static_cast<std::int64_t>(wb.bookmarks.table.size()) + bookmarks > wb.bookmarks.table.capacity) {
        wb.prompts().message("Too many bookmarks. Limit set at " + std::to_string(wb.bookmarks.table.capacity));
        return;
    }
    std::size_t total = 0;
    for (const RunningSearch& s : searches) {
        record_runs(wb, s.found, {s.marked_events, s.category, s.value});
        total += s.found.size();
    }
    // Counts every match, marked events included, unlike the bookmark sum above.
    set_control_text(wb.controls, ctl::expression_build_matches_tb, std::to_string(total));
    set_control_value(wb.controls, ctl::expression_build_progress_bar, 100);
    if (time_series) set_control_value(wb.controls, ctl::time_series_progress_bar, 100);
}

// The searches over the whole file through the batch run, asked first; or over the one split.
void run_searches(Workbench& wb, std::vector<RunningSearch> searches, bool whole, bool time_series) {
    if (!whole) {
        search_loaded_split(wb, searches, time_series);
        return;
    }
    // Any answer but Yes drops the searches, and nothing has been changed by then.
    if (wb.prompts().ask_yes_no("Bookmark entire file; this may take a while...?", "Bookmark entire file?") != Answer::Yes) return;
    start_whole_file_run(wb, std::move(searches), time_series);
}

}  // namespace

void time_series_list(Workbench& wb, int select) {
    std::vector<std::string> items;
    for (const TimeSeries& t : wb.rules.series) items.push_back(t.name);
    wb.controls.set_items(ctl::time_series_combo, items);
    // An empty list must skip the clamp, whose upper bound would be -1 and so below its lower
    // bound. Clamping also serves deletion: removing index 2 of three series asks for 2 and
    // selects 1.
    if (!items.empty())
        wb.controls.set_selected(ctl::time_series_combo, std::clamp(select, 0, static_cast<int>(items.size()) - 1));
}

void time_series_add_segment(Workbench& wb) {
    RulesState& r = wb.rules;
    if (r.draft.size() >= max_time_series_segments) {
        wb.prompts().message("A time series holds at most " + std::to_string(max_time_series_segments) + " segments.");
        return;
    }
    const std::string text = control_text(wb.controls, ctl::expression_build_expression_tb);
    // Parsed only to reject a bad expression early. The draft keeps the text, and each search
    // parses it again.
    const rules::ParseResult p = parse_rule_text(text);
    if (!p.ok()) {
        wb.prompts().message(p.error.message());
        return;
    }
    const std::int64_t length = builder_count_box(wb, ctl::time_series_segment_length_tb, 10, 1, max_time_series_length);
    r.draft.push_back({length, rule_file_cell(text)});
    list_draft(wb);
}

void time_series_segment_selected(Workbench& wb) {
    const int k = wb.controls.selected(ctl::time_series_segments_combo);
    if (k < 0 || k >= static_cast<int>(wb.rules.draft.size())) return;
    const TimeSeriesSegment& g = wb.rules.draft[static_cast<std::size_t>(k)];
    set_control_text(wb.controls, ctl::expression_build_expression_tb, g.text);
    set_control_text(wb.controls, ctl::time_series_segment_length_tb, std::to_string(g.length));
}

void time_series_clear_segments(Workbench& wb) {
    wb.rules.draft.clear();
    list_draft(wb);
}

void time_series_store(Workbench& wb) {
    RulesState& r = wb.rules;
    if (r.draft.empty()) {
        wb.prompts().message("Add a segment (the expression and its length) before storing a time series.");
        return;
    }
    TimeSeries t;
    // A copy, so the draft stays in place and can be extended and stored again under another name.
    t.segments = r.draft;
    const std::int64_t total = t.total_length();
    // Two limits apply: the length in samples, and the length times the number of segments. A
    // series of 1000 samples in 4 segments counts as 4000 cells. The product is formed only when
    // the length has passed the first test, which keeps it small.
    if (total > max_time_series_length ||
        total * static_cast<std::int64_t>(t.segments.size()) > max_time_series_cells) {
        wb.prompts().message("This time series is too long to search (" + std::to_string(total) + " samples in " +
                             std::to_string(t.segments.size()) + " segments): shorten it.");
        return;
    }
    std::string name = rule_file_cell(control_text(wb.controls, ctl::time_series_name_tb));
    // An empty name is replaced by a number one above the current count, so with two series stored
    // it is "Time series 3".
    if (name.empty()) name = "Time series " + std::to_string(r.series.size() + 1);
    t.name = name;
    // A list without a selection gives -1, which the clamp turns into the first category.
    t.category = std::clamp(wb.controls.selected(ctl::time_series_expression_builder_bookmark_category_combo), 0,
                            bookmark_category_total - 1);
    const int at = store_by_name(r.series, std::move(t), max_time_series);
    if (at < 0) {
        wb.prompts().message("The store holds at most " + std::to_string(max_time_series) +
                             " time series; delete one before storing another.");
        return;
    }
    time_series_list(wb, at);
}

void time_series_delete(Workbench& wb) {
    RulesState& r = wb.rules;
    const int k = chosen_series(wb);
    if (k < 0) return;
    r.series.erase(r.series.begin() + k);
    // Erasing shifts the later series down by one. If series 3 is live and series 1 is deleted,
    // the live index becomes 2. Deleting the live series itself ends tracking, and its markers go
    // with it because their lengths came from its segments.
    if (r.live_series == k) {
        r.live_series = -1;
        r.markers.clear();
    } else if (r.live_series > k) {
        --r.live_series;
    }
    time_series_list(wb, k);
}

void use_for_live_tracking_actual(Workbench& wb) {
    trace(wb, "use_for_live_tracking_actual");
    RulesState& r = wb.rules;
    const int k = chosen_series(wb);
    if (k < 0) {
        wb.prompts().message("Please store your expression before clicking this button");
        return;
    }
    r.live_series = k;
    r.markers.clear();
    // The window's left edge may lie before the first sample, so the start is held at 0 or above.
    std::int64_t at = std::max<std::int64_t>(0, wb.traces.window.Left_extreme_value);
    for (const TimeSeriesSegment& g : r.series[static_cast<std::size_t>(k)].segments) {
        // Each marker starts where the one before it ends. From a left edge of 200, segments of 10
        // and 25 samples get markers at 200 and 210.
        r.markers.push_back({at, g.length, false});
        at += g.length;
    }
    move_time_series_markers(r.markers, r.markers.front().sample, wb.store.target_events);
    time_series_expression_builder_evaluate(wb);
    wb.requests.frame_due = true;
}

void time_series_expression_builder_evaluate(Workbench& wb) {
    RulesState& r = wb.rules;
    // A call made while an evaluation is under way returns at once. The index is checked against
    // the current list before it is used.
    if (r.evaluating || r.live_series < 0 || r.live_series >= static_cast<int>(r.series.size()) || r.markers.empty() ||
        !builder_split_loaded(wb))
        return;
    r.evaluating = true;
    const TimeSeries& t = r.series[static_cast<std::size_t>(r.live_series)];
    const rules::RuleData d = builder_split_data(wb);
    const std::int64_t T = wb.store.target_events;
    int holding = 0;
    r.live_rules.resize(t.segments.size());
    for (std::size_t j = 0; j < r.markers.size() && j < t.segments.size(); ++j) {
        TimeSeriesMarker& m = r.markers[j];
        m.matches = false;
        // live_rules caches the parsed rule per segment position together with its text. A rule is
        // parsed again only when the text at that position differs or no rule is held, so moving
        // markers costs no parsing, and a change of live series is noticed by the text.
        auto& [text, rule] = r.live_rules[j];
        if (!rule || text != t.segments[j].text) {
            text = t.segments[j].text;
            rule = parse_rule_text(text).rule;
        }
        // The marker must lie wholly inside the split. With 1000 samples and a length of 10, the
        // last start that fits is 990. It then covers 990 to 999, and the inclusive end passed to
        // evaluate_rule is why 1 is subtracted.
        if (!rule || m.sample < 0 || m.sample + m.length > T) continue;
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(m.length));
        if (!rules::evaluate_rule(*rule, d, m.sample, m.sample + m.length - 1, mask)) continue;
        // One failing sample is enough for the marker not to match.
        m.matches = std::all_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0; });
        holding += m.matches ? 1 : 0;
    }
    // Markers skipped above are still in the second number, so they show as not matching.
    set_control_text(wb.controls, ctl::time_series_live_matches_tb,
                     std::to_string(holding) + " of " + std::to_string(r.markers.size()));
    r.evaluating = false;
}

// Searches the loaded split only, without looking at the entire-file box. It returns without a
// message when no series is chosen or no split is loaded.
void time_series_do_the_bookmark_thing(Workbench& wb) {
    const int k = chosen_series(wb);
    if (k < 0 || !builder_split_loaded(wb)) return;
    std::vector<RunningSearch> searches(1);
    if (!series_search(wb, wb.rules.series[static_cast<std::size_t>(k)], step_box(wb), searches[0])) return;
    search_loaded_split(wb, searches, true);
}

void time_series_go_bookmark_actual(Workbench& wb) {
    trace(wb, "time_series_go_bookmark_actual");
    const int k = chosen_series(wb);
    if (k < 0) {
        wb.prompts().message("Please store your expression before clicking this button");
        return;
    }
    if (run_refused(wb)) return;
    std::vector<RunningSearch> searches(1);
    if (!series_search(wb, wb.rules.series[static_cast<std::size_t>(k)], step_box(wb), searches[0])) return;
    run_searches(wb, std::move(searches), whole_file_wanted(wb), true);
}

void time_series_all(Workbench& wb) {
    if (wb.rules.series.empty()) {
        wb.prompts().message("Please store your expression before clicking this button");
        return;
    }
    if (run_refused(wb)) return;
    // Read once, so every series in the run uses the same step.
    const std::int64_t step = step_box(wb);
    std::vector<RunningSearch> searches(wb.rules.series.size());
    // All series are prepared before any search starts, so one that does not parse stops the whole
    // run with nothing recorded.
    for (std::size_t k = 0; k < searches.size(); ++k)
        if (!series_search(wb, wb.rules.series[k], step, searches[k])) return;
    run_searches(wb, std::move(searches), whole_file_wanted(wb), true);
}

void expression_build_run_all_stored(Workbench& wb) {
    const RulesState& r = wb.rules;
    if (r.stored.empty()) {
        wb.prompts().message("Please store your expression before clicking this button");
        return;
    }
    if (run_refused(wb)) return;
    // Marked-event output of a stored expression uses the page's current value.
    MatchOutput page;
    // builder_output reads the page, so the output list is switched to entry 1 for the call and
    // put back before the result is tested. A refused value therefore still leaves the page as the
    // user had it. The step is skipped when no stored expression writes marked events.
    const bool marks = std::any_of(r.stored.begin(), r.stored.end(), [](const StoredExpression& e) { return e.marked_events; });
    if (marks) {
        const int was = wb.controls.selected(ctl::expression_build_output_combo);
        wb.controls.set_selected(ctl::expression_build_output_combo, 1);
        const bool ok = builder_output(wb, page);
        wb.controls.set_selected(ctl::expression_build_output_combo, was);
        if (!ok) return;
    }
    std::vector<RunningSearch> searches;
    for (const StoredExpression& e : r.stored) {
        rules::ParseResult p = parse_rule_text(e.text);
        if (!p.ok()) {
            wb.prompts().message(e.name + ": " + p.error.message());
            return;
        }
        RunningSearch s;
        s.name = e.name;
        // The finder has to be made before the next line, which moves the rule out of the parse
        // result.
        s.finder = std::make_unique<rules::RunFinder>(p.rule->min_duration, p.rule->blindspot);
        s.rule = std::make_unique<rules::Rule>(std::move(*p.rule));
        s.marked_events = e.marked_events;
        s.category = e.category;
        s.value = page.value;
        searches.push_back(std::move(s));
    }
    const bool whole = control_checked(wb.controls, ctl::expression_build_whole_file_cb) && wb.split.number_of_files > 1;
    if (!whole) {
        search_loaded_split(wb, searches, false);
        return;
    }
    if (wb.prompts().ask_yes_no("Process entire file; this may take a while...?", "Bookmark entire file?") != Answer::Yes) return;
    start_whole_file_run(wb, std::move(searches), false);
}

void save_time_series_file(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->save_file("Save time series", {series_filter}, paths::home_folder());
    if (!c.accepted) return;
    std::filesystem::path p(c.path);
    if (p.filename().string().rfind(time_series_prefix, 0) != 0)
        p = p.parent_path() / (time_series_prefix + p.filename().string());
    if (!p.has_extension()) p += ".txt";
    TimeSeriesSet s;
    s.series = wb.rules.series;
    s.step = step_box(wb);
    std::string error;
    if (!write_whole_file(p.string(), write_time_series_set(s), error))
        wb.prompts().message("The time series were not saved: " + error);
}

void load_time_series_file(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->open_file("Load time series", {series_filter}, paths::home_folder());
    if (!c.accepted) return;
    std::string text, error;
    if (!read_whole_file(c.path, series_file_limit, text, error)) {
        wb.prompts().message("The time series were not loaded: " + error);
        return;
    }
    const TimeSeriesSetRead r = read_time_series_set(text);
    if (!r.set) {
        wb.prompts().message("The time series were not loaded: " + c.path + ": " + r.error + ".");
        return;
    }
    // Every series is checked before the stored ones are replaced, so a single one over the limit
    // leaves the current series, step and markers untouched.
    for (const TimeSeries& t : r.set->series) {
        const std::int64_t cells = t.total_length() * static_cast<std::int64_t>(t.segments.size());
        if (cells > max_time_series_cells) {
            wb.prompts().message("The time series were not loaded: " + c.path + ": " + t.name + " is too long to search.");
            return;
        }
    }
    wb.rules.series = r.set->series;
    // The old index and markers belong to the list just replaced, so live tracking stops until a
    // series is chosen again.
    wb.rules.live_series = -1;
    wb.rules.markers.clear();
    set_control_text(wb.controls, ctl::time_series_step_tb, std::to_string(r.set->step));
    time_series_list(wb, 0);
}

}  // namespace vekt
