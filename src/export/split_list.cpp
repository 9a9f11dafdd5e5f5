/*
 * Turns the text of a split list into one mark per split of the file. The characters are checked
 * and blanks dropped first, so a foreign character ends the parse before anything is marked. Each
 * comma-separated token then becomes a range with an optional parity filter, through one of two
 * form readers chosen by its first letter. The ranges are trimmed to the file and added to the
 * same marks, so overlapping tokens simply unite. Alternation is decided over the whole list
 * before the first token is read, because it affects the trimming of every range.
 */
#include "export/split_list.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace vekt {

namespace {

enum class Parity { none, odd, even };

// Both ends are inclusive and may lie outside the file until the parser trims them. The default 0
// to -1 is empty and marks nothing.
struct Range {
    std::int64_t first = 0;
    std::int64_t last = -1;
    Parity parity = Parity::none;
    bool alternating = false;
};

// The whole text must be one integer: from_chars stops at the first foreign character, so the end
// check refuses "3-". A value beyond 64 bits is refused too. A leading minus is accepted, a
// leading plus is not.
std::optional<std::int64_t> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Comparing with 0 rather than 1 keeps negative odd numbers odd, since -3 % 2 is -1.
Parity parity_of(std::int64_t s) { return (s % 2 != 0) ? Parity::odd : Parity::even; }

// y of "c+y": C to C + 2y, without overflowing on absurd numbers.
std::int64_t plus_twice(std::int64_t c, std::int64_t y) {
    // Twice the cap is 2^61, which leaves ample room to add a split number within 64 bits.
    constexpr std::int64_t cap = std::int64_t{1} << 60;
    return c + 2 * std::clamp(y, -cap, cap);
}

// Token after its parity letter.
std::optional<Range> parity_form(std::string_view r, Parity p, const SplitListContext& ctx) {
    const std::int64_t n = ctx.splits_in_file, c = ctx.current_split;
    if (r.find('a') != std::string_view::npos) return std::nullopt;
    if (r.empty()) return Range{1, n, p};
    if (r.size() > 1 && r[0] == 'c' && r[1] == '+') {
        auto y = number(r.substr(2));
        if (!y) return std::nullopt;
        return Range{c, plus_twice(c, *y), p};
    }
    const auto dash = r.rfind('-');
    if (dash == std::string_view::npos) {
        auto x = number(r);
        if (!x) return std::nullopt;
        // "O4" is well formed but names no odd split, so it yields the empty range; "O5" marks
        // split 5.
        if (parity_of(*x) != p) return Range{};
        return Range{*x, *x, p};
    }
    const std::string_view left = r.substr(0, dash), right = r.substr(dash + 1);
    if (left.empty() && right.empty()) return Range{1, n, p};
    if (left == "c") {
        if (right.empty()) return Range{c, n, p};
        if (!number(right)) return std::nullopt;
        return Range{c, n, p};  // "c-y": y is not used
    }
    if (right == "c") {
        if (left.empty()) return Range{1, c, p};
        auto x = number(left);
        if (!x) return std::nullopt;
        return Range{*x, c, p};
    }
    auto x = left.empty() ? std::optional<std::int64_t>{1} : number(left);
    auto y = right.empty() ? std::optional<std::int64_t>{n} : number(right);
    if (!x || !y) return std::nullopt;
    return Range{*x, *y, p};
}

bool is_c_a_dash(std::string_view t) {
    return t == "ca-" || t == "c-a" || t == "ac-";
}

std::optional<Range> plain_form(std::string_view t, const SplitListContext& ctx) {
    const std::int64_t n = ctx.splits_in_file, c = ctx.current_split;
    // Tested before the general "a" handling, which would strip "ac-" to "c-" and then fail to
    // read "c" as a number.
    if (t.size() >= 3 && is_c_a_dash(t.substr(0, 3))) {
        if (t.size() == 3) return Range{c, n, Parity::none, true};
        auto y = number(t.substr(3));
        if (!y) return std::nullopt;
        return Range{c, *y, Parity::none, true};
    }
    bool alt = false;
    if (t[0] == 'a') {
        alt = true;
        t.remove_prefix(1);
        if (t.find('-') == std::string_view::npos) return std::nullopt;  // "a x" is no form
    }
    if (t.find('a') != std::string_view::npos) return std::nullopt;
    if (!alt && t.size() > 1 && t[0] == 'c' && t[1] == '+') {
        auto y = number(t.substr(2));
        if (!y) return std::nullopt;
        // With split 4 loaded, "c+3" runs from 4 to 10 and keeps its parity: 4, 6, 8, 10.
        return Range{c, plus_twice(c, *y), parity_of(c)};
    }
    // Splitting at the last dash lets the left side carry a minus: "-3-5" runs from -3 to 5 and
    // marks 1 to 5.
    const auto dash = t.rfind('-');
    if (dash == std::string_view::npos) {
        auto x = number(t);
        if (!x) return std::nullopt;
        return Range{*x, *x};
    }
    const std::string_view left = t.substr(0, dash), right = t.substr(dash + 1);
    if (!alt) {
        // A lone "-" takes only the odd splits, whereas "1-" falls through to the end and takes
        // every split.
        if (left.empty() && right.empty()) return Range{1, n, Parity::odd};
        if (left == "c" && right.empty()) return Range{c, n, parity_of(c)};
        if (left.empty() && right == "c") return Range{1, c, parity_of(c)};
        // An explicit end drops the parity filter: with split 5 loaded, "c-8" marks 5, 6, 7 and 8,
        // while "c-" marks every second split.
        if (left == "c") {
            auto y = number(right);
            if (!y) return std::nullopt;
            return Range{c, *y};
        }
    }
    auto x = left.empty() ? std::optional<std::int64_t>{1} : number(left);
    auto y = right.empty() ? std::optional<std::int64_t>{n} : number(right);
    if (!x || !y) return std::nullopt;
    return Range{*x, *y, Parity::none, alt};
}

}  // namespace

SplitListResult parse_split_list(std::string_view text, const SplitListContext& ctx) {
    SplitListResult out;
    const std::int64_t n = std::max<std::int64_t>(0, ctx.splits_in_file);
    out.marks.assign(static_cast<std::size_t>(n), 0);
    std::string clean;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t') continue;
        const bool ok = ch == ',' || (ch >= '0' && ch <= '9') || ch == 'E' || ch == 'e' || ch == 'O' || ch == 'o' ||
                        ch == 'c' || ch == '+' || ch == 'a' || ch == '-';
        if (!ok) {
            out.syntax_error = true;
            return out;
        }
        clean.push_back(ch);
    }
    const std::int64_t e0 = ctx.initial_events_per_file;
    const std::int64_t whole = e0 > 0 ? ctx.total_samples / e0 : 0;
    const std::int64_t rest = ctx.total_samples - whole * e0;
    // Any token with "a" puts the whole export into the alternating mode.
    out.alternating = clean.find('a') != std::string::npos;
    std::size_t pos = 0;
    // The last token leaves pos one past the end, which stops the loop.
    while (pos <= clean.size()) {
        const std::size_t comma = std::min(clean.find(',', pos), clean.size());
        const std::string_view tok(clean.data() + pos, comma - pos);
        pos = comma + 1;
        if (tok.empty()) continue;
        std::optional<Range> r;
        if (tok[0] == 'O' || tok[0] == 'o') r = parity_form(tok.substr(1), Parity::odd, ctx);
        else if (tok[0] == 'E' || tok[0] == 'e') r = parity_form(tok.substr(1), Parity::even, ctx);
        else r = plain_form(tok, ctx);
        // Reset before the form is checked, so a malformed final token also clears it; empty
        // tokens leave it alone.
        out.last_token_alternating = false;
        if (!r) continue;
        Range g = *r;
        // Trimmed before the tail test, so "1-" and "1-999" are treated alike there.
        g.last = std::min(g.last, n);
        // The alternating export saves the 25-75 % part of each split; when the file's tail past
        // split 2F - 1 is shorter than half a split length, that split is dropped (or, in an
        // event-range export, the export stops early there). A file of exactly F split lengths has
        // no tail: split 2F - 1 is then its last split, exported to its end, and is kept.
        if (out.alternating && g.last > 0 && g.last == 2 * whole - 1 && rest > 0 && rest < e0 / 2) {
            if (ctx.event_range_export) out.stop_early = true;
            else --g.last;
        }
        for (std::int64_t s = std::max<std::int64_t>(1, g.first); s <= g.last; ++s)
            if (g.parity == Parity::none || parity_of(s) == g.parity) out.marks[static_cast<std::size_t>(s - 1)] = 1;
        if (g.alternating) {
            out.last_token_alternating = true;
            out.alternate_first = g.first;
            out.alternate_last = g.last;
        }
    }
    return out;
}

}  // namespace vekt
