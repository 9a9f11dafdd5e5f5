#pragma once
// What the behaviour builder keeps between its actions: the terms the expression text is built
// from, the stored expressions, and the runs a whole-file search has found so far (held back
// until the last split is searched, so a stopped search leaves nothing behind).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotate/rules/rule_language.h"
#include "annotate/rules/time_series.h"

namespace vekt {

// One term of the builder: what it reads, how it compares and how it joins the term before it.
struct RuleTerm {
    int kind = 0;          // 0 channel, 1 ABS of a channel, 2 differential
    int index = 0;         // channel number or differential row
    int compare = 0;       // index into the comparison list (">", ">=", "<", "<=", "=", "!=")
    std::string number = "0";
    bool join_or = false;  // joined to the previous term by " | " rather than "AND "
    bool operator==(const RuleTerm&) const = default;
};

// A stored expression: its text and whether its matches become bookmarks (with a category) or
// marked events.
struct StoredExpression {
    std::string name;
    std::string text;
    bool marked_events = false;
    int category = 0;  // bookmark category 0..13
    bool operator==(const StoredExpression&) const = default;
};

inline constexpr std::size_t max_rule_builder_terms = 64;
inline constexpr std::size_t max_stored_expressions = 500;

// Files an item under its name: it replaces the item of the same name, or is appended while the
// list holds fewer than `limit`. Returns its index, or -1 when the list is full.
template <class T>
int store_by_name(std::vector<T>& list, T item, std::size_t limit) {
    auto same = std::find_if(list.begin(), list.end(), [&](const T& s) { return s.name == item.name; });
    if (same != list.end()) {
        *same = std::move(item);
        return static_cast<int>(same - list.begin());
    }
    if (list.size() >= limit) return -1;
    list.push_back(std::move(item));
    return static_cast<int>(list.size()) - 1;
}

// One search of a whole-file run: a rule, or a time series (one rule per segment), with what
// its matches become. A run holds one search, or every stored expression or every time series
// of a sequence, all fed the same splits in one pass.
struct RunningSearch {
    std::string name;
    std::unique_ptr<rules::Rule> rule;
    std::unique_ptr<rules::RunFinder> finder;
    std::vector<rules::Rule> segment_rules;
    std::unique_ptr<rules::SeriesFinder> series;
    std::vector<rules::Run> found;
    bool marked_events = false;
    int category = 0;  // bookmark category 0..13
    int value = 1;     // marked-event value 0..9
};

struct RulesState {
    std::vector<RuleTerm> terms;
    std::vector<StoredExpression> stored;

    // Time series: the stored ones, the segments of the one being put together, and the markers
    // of live tracking (one per segment of the series chosen for it, samples of the split).
    std::vector<TimeSeries> series;
    std::vector<TimeSeriesSegment> draft;
    std::vector<TimeSeriesMarker> markers;
    int live_series = -1;             // index into `series` the markers were made from
    std::int64_t live_runs = 0;       // evaluations made under the pointer
    std::int32_t marker_height = 200; // the pointer's y when the markers last moved
    // The tracked series' segments parsed once, each with the text it was parsed from: the
    // pointer moves many times a second, and a segment stored again under the same name is
    // parsed afresh when its text differs.
    std::vector<std::pair<std::string, std::optional<rules::Rule>>> live_rules;
    bool evaluating = false;

    // The running whole-file search.
    bool whole_file_running = false;
    bool time_series_run = false;     // the run's bar is the time-series bar
    std::vector<RunningSearch> running;
    std::int64_t next_sample = -1;    // the first sample the next split's share must start at
    std::int64_t splits_planned = 0;
    std::int64_t splits_done = 0;
    bool failed = false;
};

}  // namespace vekt
