// Writer and strict reader of the rule-set file.
#include "annotate/rules/rule_files.h"

#include <charconv>

namespace vekt {

namespace {

// Cuts at each tab and keeps empty cells, so n tabs give n + 1 cells: "a<TAB><TAB>b" gives "a", ""
// and "b", and an empty line gives one empty cell. Callers rely on this when they test the exact
// cell count. The cells are views into the text behind line and own nothing.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t p = 0;
    while (true) {
        const std::size_t e = line.find('\t', p);
        if (e == std::string_view::npos) {
            out.push_back(line.substr(p));
            return out;
        }
        out.push_back(line.substr(p, e - p));
        p = e + 1;
    }
}

// True when the entire cell is one decimal integer within low..high, both ends included. The test
// on p refuses trailing characters ("12x" stops at the x), and from_chars itself takes no leading
// blank or plus sign. v may already be overwritten when the range test fails, so use it after true
// only.
bool whole(std::string_view s, std::int64_t low, std::int64_t high, std::int64_t& v) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= low && v <= high;
}

// Tests that a cell is one finite number without keeping the value. from_chars also reads "inf"
// and "nan": v == v drops NaN, and v - v == 0 drops the infinities, because inf - inf is NaN.
bool plain_number(std::string_view s) {
    if (s.empty() || s[0] == '+') return false;
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v == v && v - v == 0;
}

// A forward cursor over the text, which has to outlive it and the lines it hands out. p_ stands at
// the start of the next unread line, just past the last CR LF taken.
class Lines {
public:
    explicit Lines(std::string_view t) : t_(t) {}
    // The next CR LF line; false at the end or on a line without its CR LF.
    bool next(std::string_view& line) {
        if (p_ >= t_.size()) return false;
        const std::size_t e = t_.find("\r\n", p_);
        if (e == std::string_view::npos) return false;
        line = t_.substr(p_, e - p_);
        p_ = e + 2;
        return true;
    }
    // True once the last CR LF taken was the end of the text. A tail without its CR LF is not
    // consumed by next, so it leaves this false and the readers refuse it.
    bool done() const { return p_ >= t_.size(); }
    int number = 0;

private:
    std::string_view t_;
    std::size_t p_ = 0;
};

// A name or text cell as the writer makes them: no CR or LF of its own.
bool clean_cell(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

// A refusal carries the reason and no set, so callers can't pick up a half-read one.
RuleSetRead refuse(std::string why) { return {std::nullopt, std::move(why)}; }

// Takes one "key<TAB>n" line with n in 0..high. It serves the section counts and also the single
// values such as duration and step. The line is used up even when it doesn't match, which is
// harmless because the callers then refuse the whole text.
bool counted(Lines& in, const char* key, std::int64_t high, std::int64_t& n) {
    std::string_view line;
    if (!in.next(line)) return false;
    const auto c = split_tabs(line);
    return c.size() == 2 && c[0] == key && whole(c[1], 0, high, n);
}

}  // namespace

// Swaps one character for one blank, so the length stays the same while the cell can no longer
// split its line or add a column.
std::string rule_file_cell(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

// Each count is written ahead of its lines because the reader learns from it how many lines to
// take. The order of the sections is fixed: read_rule_set walks them in the same order and doesn't
// search for a key.
std::string write_rule_set(const RuleSet& s) {
    std::string out = std::string(rule_set_first_line) + "\r\n";
    out += "terms\t" + std::to_string(s.terms.size()) + "\r\n";
    for (const RuleTerm& t : s.terms)
        out += std::to_string(t.kind) + "\t" + std::to_string(t.index) + "\t" + std::to_string(t.compare) + "\t" +
               (t.join_or ? "1" : "0") + "\t" + rule_file_cell(t.number) + "\r\n";
    out += "expressions\t" + std::to_string(s.stored.size()) + "\r\n";
    for (const StoredExpression& e : s.stored)
        out += rule_file_cell(e.name) + "\t" + (e.marked_events ? "1" : "0") + "\t" + std::to_string(e.category) + "\t" +
               rule_file_cell(e.text) + "\r\n";
    out += "duration\t" + std::to_string(s.duration) + "\r\n";
    out += "blindspot\t" + std::to_string(s.blindspot) + "\r\n";
    return out;
}

// Fills a local set and hands it over after the last check, so any failure on the way returns an
// error and nothing partial. Term and expression numbers in the messages count from 1.
RuleSetRead read_rule_set(std::string_view text) {
    Lines in(text);
    std::string_view line;
    if (!in.next(line) || line != rule_set_first_line)
        return refuse("it is not a behaviour builder rule set (its first line is not \"43\")");
    RuleSet s;
    std::int64_t n = 0;
    if (!counted(in, "terms", static_cast<std::int64_t>(max_rule_builder_terms), n))
        return refuse("the term count is missing or above " + std::to_string(max_rule_builder_terms));
    for (std::int64_t k = 0; k < n; ++k) {
        if (!in.next(line)) return refuse("it ends inside the terms");
        const auto c = split_tabs(line);
        std::int64_t kind = 0, index = 0, cmp = 0, join = 0;
        // The cell count has to be tested first: the || chain stops there, so c[1] to c[4] aren't
        // touched on a short line.
        if (c.size() != 5 || !whole(c[0], 0, 2, kind) || !whole(c[1], 0, 1'000'000, index) || !whole(c[2], 0, 5, cmp) ||
            !whole(c[3], 0, 1, join) || !plain_number(c[4]))
            return refuse("term " + std::to_string(k + 1) + " cannot be read");
        RuleTerm t;
        t.kind = static_cast<int>(kind);
        t.index = static_cast<int>(index);
        t.compare = static_cast<int>(cmp);
        t.join_or = join == 1;
        // The value stays as its text, not as a double, so writing the set again gives the same
        // digits.
        t.number = std::string(c[4]);
        s.terms.push_back(std::move(t));
    }
    if (!counted(in, "expressions", static_cast<std::int64_t>(max_stored_expressions), n))
        return refuse("the expression count is missing or above " + std::to_string(max_stored_expressions));
    for (std::int64_t k = 0; k < n; ++k) {
        if (!in.next(line)) return refuse("it ends inside the stored expressions");
        const auto c = split_tabs(line);
        std::int64_t out = 0, cat = 0;
        // The name can't be empty, but the text may be. Lines splits at the CR LF pair, so a lone
        // CR or LF can still sit inside a cell; clean_cell catches that. The text's length is
        // checked here, its grammar is not.
        if (c.size() != 4 || c[0].empty() || !whole(c[1], 0, 1, out) || !whole(c[2], 0, 13, cat) ||
            c[3].size() > rules::max_rule_text || !clean_cell(c[0]) || !clean_cell(c[3]))
            return refuse("stored expression " + std::to_string(k + 1) + " cannot be read");
        StoredExpression e;
        e.name = std::string(c[0]);
        e.marked_events = out == 1;
        e.category = static_cast<int>(cat);
        e.text = std::string(c[3]);
        s.stored.push_back(std::move(e));
    }
    // counted accepts 0, so the lower bound of 1 needs its own test. A blindspot of 0 is valid and
    // has none.
    if (!counted(in, "duration", 1'000'000'000, s.duration) || s.duration < 1) return refuse("the duration line cannot be read");
    if (!counted(in, "blindspot", 1'000'000'000, s.blindspot)) return refuse("the blindspot line cannot be read");
    if (!in.done()) return refuse("it goes on after its last line");
    return {std::move(s), {}};
}

// Nested counts: the header line of a series holds its number of segments, and its segment lines
// follow at once, before the next series.
std::string write_time_series_set(const TimeSeriesSet& s) {
    std::string out = std::string(time_series_first_line) + "\r\n";
    out += "series\t" + std::to_string(s.series.size()) + "\r\n";
    for (const TimeSeries& t : s.series) {
        out += rule_file_cell(t.name) + "\t" + std::to_string(t.category) + "\t" + std::to_string(t.segments.size()) + "\r\n";
        for (const TimeSeriesSegment& g : t.segments) out += std::to_string(g.length) + "\t" + rule_file_cell(g.text) + "\r\n";
    }
    out += "step\t" + std::to_string(s.step) + "\r\n";
    return out;
}

// Works like read_rule_set, with a second counted level for the segments inside a series.
TimeSeriesSetRead read_time_series_set(std::string_view text) {
    const auto no = [](std::string why) { return TimeSeriesSetRead{std::nullopt, std::move(why)}; };
    Lines in(text);
    std::string_view line;
    if (!in.next(line) || line != time_series_first_line)
        return no("it is not a time-series file (its first line is not \"42\")");
    TimeSeriesSet s;
    std::int64_t n = 0;
    if (!counted(in, "series", static_cast<std::int64_t>(max_time_series), n))
        return no("the series count is missing or above " + std::to_string(max_time_series));
    for (std::int64_t k = 0; k < n; ++k) {
        if (!in.next(line)) return no("it ends inside the series");
        const auto c = split_tabs(line);
        // m starts at 1 in the check below, so a series without segments is refused.
        std::int64_t cat = 0, m = 0;
        if (c.size() != 3 || c[0].empty() || !clean_cell(c[0]) || !whole(c[1], 0, 13, cat) ||
            !whole(c[2], 1, static_cast<std::int64_t>(max_time_series_segments), m))
            return no("series " + std::to_string(k + 1) + " cannot be read");
        TimeSeries t;
        t.name = std::string(c[0]);
        t.category = static_cast<int>(cat);
        // Segment lengths are bounded one by one and again as a sum, since several permitted
        // segments can together exceed the longest pattern.
        std::int64_t total = 0;
        for (std::int64_t j = 0; j < m; ++j) {
            if (!in.next(line)) return no("it ends inside series " + std::to_string(k + 1));
            const auto g = split_tabs(line);
            std::int64_t len = 0;
            if (g.size() != 2 || !whole(g[0], 1, max_time_series_length, len) || g[1].empty() || !clean_cell(g[1]) ||
                g[1].size() > rules::max_rule_text)
                return no("segment " + std::to_string(j + 1) + " of series " + std::to_string(k + 1) + " cannot be read");
            total += len;
            // The text is copied because g holds views into the caller's buffer.
            t.segments.push_back({len, std::string(g[1])});
        }
        if (total > max_time_series_length) return no("series " + std::to_string(k + 1) + " is longer than the longest pattern");
        s.series.push_back(std::move(t));
    }
    if (!counted(in, "step", max_time_series_length, s.step) || s.step < 1) return no("the step line cannot be read");
    if (!in.done()) return no("it goes on after its last line");
    return {std::move(s), {}};
}

}  // namespace vekt
