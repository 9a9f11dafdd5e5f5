#pragma once
// The behaviour builder's rule-set file: a plain text file (C locale, CR LF line ends) whose
// name begins "exp_build_" and whose first line is "43".
//   43
//   terms<TAB>m                 then m lines: kind<TAB>index<TAB>comparison<TAB>join<TAB>value
//   expressions<TAB>n           then n lines: name<TAB>output<TAB>category<TAB>expression text
//   duration<TAB>d
//   blindspot<TAB>b
// kind: 0 channel, 1 ABS of a channel, 2 differential; comparison: index into > >= < <= = !=;
// join: 0 "AND", 1 "|"; output: 0 bookmarks, 1 marked events; category: 0..13. Names and texts
// hold no tab, CR or LF. Reading is strict: any other line refuses the whole file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/rules/rule_state.h"
#include "annotate/rules/time_series.h"

namespace vekt {

inline constexpr const char* rule_set_prefix = "exp_build_";
inline constexpr const char* rule_set_first_line = "43";

struct RuleSet {
    std::vector<RuleTerm> terms;
    std::vector<StoredExpression> stored;
    std::int64_t duration = 1;
    std::int64_t blindspot = 0;
    bool operator==(const RuleSet&) const = default;
};

std::string write_rule_set(const RuleSet& s);

struct RuleSetRead {
    std::optional<RuleSet> set;
    std::string error;  // why the text was refused
};
RuleSetRead read_rule_set(std::string_view text);

// The time-series file: plain text (C locale, CR LF), name beginning "time_series_", first line
// "42":
//   42
//   series<TAB>n                then per series: name<TAB>category<TAB>m, then m lines:
//                               length<TAB>rule text
//   step<TAB>k
inline constexpr const char* time_series_prefix = "time_series_";
inline constexpr const char* time_series_first_line = "42";

struct TimeSeriesSet {
    std::vector<TimeSeries> series;
    std::int64_t step = 1;
    bool operator==(const TimeSeriesSet&) const = default;
};

std::string write_time_series_set(const TimeSeriesSet& s);

struct TimeSeriesSetRead {
    std::optional<TimeSeriesSet> set;
    std::string error;
};
TimeSeriesSetRead read_time_series_set(std::string_view text);

// A name or text made fit for one cell of the file: tabs, CR and LF become blanks.
std::string rule_file_cell(std::string s);

}  // namespace vekt
