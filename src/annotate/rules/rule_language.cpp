// Rule parser (recursive descent over the text, no separate token list), the block-wise
// evaluator and the run finder.
#include "annotate/rules/rule_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace vekt::rules {

namespace {

// Deepest nesting of brackets and ABS a rule may hold (keeps the recursion bounded).
constexpr int max_depth = 64;
// Samples evaluated per block: keeps the scratch arrays in cache.
constexpr std::int64_t block = 4096;

// The casts to unsigned char are needed: tolower is undefined for negative char values, which
// bytes above 127 can be.
bool ieq(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// One parser serves one text: pos_, terms_ and the failure state aren't reset between runs. It
// keeps references to the text and the name lookup, so both must outlive it. The methods skip
// leading blanks themselves, and a null or false result passes up to run, which returns the
// recorded error.
class Parser {
public:
    Parser(const std::string& t, const ChannelByName& n) : text_(t), by_name_(n) {}

    // Reads one expression, then its Duration and Blindspot suffixes in either order. A repeated
    // suffix overwrites the earlier value. The expression can't resume after a suffix: "...
    // Duration ( 5 ) AND ..." fails at the AND.
    ParseResult run() {
        ParseResult out;
        if (text_.size() > max_rule_text) {
            fail(max_rule_text, "a rule of at most " + std::to_string(max_rule_text) + " characters");
            out.error = error_;
            return out;
        }
        Rule r;
        r.root = or_expr(0);
        while (r.root && !failed_) {
            skip();
            if (at_end()) break;
            // Remembered so that a duration of 0 is reported at its keyword, not behind the
            // closing bracket.
            std::size_t at = pos_;
            if (keyword("Duration")) {
                if (!bracketed_count(r.min_duration)) break;
                if (r.min_duration < 1) {
                    fail(at, "a duration of at least 1 sample");
                    break;
                }
            } else if (keyword("Blindspot")) {
                if (!bracketed_count(r.blindspot)) break;
            } else {
                fail(pos_, "\"AND\", \"|\", \"Duration ( n )\", \"Blindspot ( n )\" or the end of the rule");
                break;
            }
        }
        if (failed_ || !r.root) {
            out.error = error_;
            return out;
        }
        r.terms = terms_;
        out.rule = std::move(r);
        return out;
    }

private:
    const std::string& text_;
    const ChannelByName& by_name_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    ParseError error_;
    int terms_ = 0;

    bool at_end() const { return pos_ >= text_.size(); }
    void skip() {
        while (!at_end() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // The first failure is kept and later ones are ignored, so the message names the place where
    // parsing really stopped. Positions are stored counting from 1: an error at index 0 is
    // reported as character 1.
    void fail(std::size_t at, std::string what) {
        if (failed_) return;
        failed_ = true;
        error_.position = at + 1;
        error_.expected = std::move(what);
    }
    // A keyword followed by something that cannot continue a word.
    bool keyword(const char* k) {
        // A mismatch leaves pos_ behind the blanks but takes nothing of the word, so the caller
        // can try the next keyword. Case is ignored.
        skip();
        std::size_t n = 0;
        while (k[n] != 0) {
            if (pos_ + n >= text_.size() || !ieq(text_[pos_ + n], k[n])) return false;
            ++n;
        }
        // The word must end here, so "Channel" isn't taken as "Ch", while "Ch(" is fine because a
        // bracket can't continue a word.
        if (pos_ + n < text_.size()) {
            const char c = text_[pos_ + n];
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') return false;
        }
        pos_ += n;
        return true;
    }
    bool symbol(char c) {
        skip();
        if (!at_end() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool expect(char c) {
        if (symbol(c)) return true;
        fail(pos_, std::string("\"") + c + "\"");
        return false;
    }
    // Reads a finite number and moves pos_ past it; on failure just the blanks are used up.
    // from_chars ignores the locale, so the decimal sign is a point.
    bool number(double& v) {
        skip();
        const char* b = text_.data() + pos_;
        const char* e = text_.data() + text_.size();
        // from_chars doesn't accept a leading plus sign, so it is stepped over here.
        if (b != e && *b == '+') ++b;
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || !std::isfinite(v)) return false;
        pos_ = static_cast<std::size_t>(p - text_.data());
        return true;
    }
    // Takes the leading digits only. For "3.5" it reads 3 and stops at the point, and the caller's
    // test for ")" then refuses the text.
    bool integer(std::int64_t& v) {
        skip();
        const char* b = text_.data() + pos_;
        const char* e = text_.data() + text_.size();
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || v < 0) return false;
        pos_ = static_cast<std::size_t>(p - text_.data());
        return true;
    }
    bool bracketed_count(std::int64_t& v) {
        if (!expect('(')) return false;
        skip();
        const std::size_t at = pos_;
        // The cap of 2^40 samples leaves ample room in 64-bit sums. integer may already have moved
        // past a number that is too large, so the error uses the saved position.
        if (!integer(v) || v > (std::int64_t{1} << 40)) {
            skip();
            fail(at, "a whole number of samples");
            return false;
        }
        return expect(')');
    }

    // Together with and_expr this sets the precedence: AND binds tighter than "|", so "a | b AND
    // c" becomes Or(a, And(b, c)). Equal operators group to the left: "a | b | c" becomes Or(Or(a,
    // b), c). Brackets go through primary, which comes back here one level deeper.
    std::unique_ptr<ExprNode> or_expr(int depth) {
        auto l = and_expr(depth);
        while (l && !failed_ && symbol('|')) {
            auto r = and_expr(depth);
            if (!r) return nullptr;
            auto n = std::make_unique<ExprNode>();
            n->kind = ExprNode::Kind::Or;
            n->left = std::move(l);
            n->right = std::move(r);
            l = std::move(n);
        }
        return failed_ ? nullptr : std::move(l);
    }
    std::unique_ptr<ExprNode> and_expr(int depth) {
        auto l = primary(depth);
        while (l && !failed_ && keyword("AND")) {
            auto r = primary(depth);
            if (!r) return nullptr;
            auto n = std::make_unique<ExprNode>();
            n->kind = ExprNode::Kind::And;
            n->left = std::move(l);
            n->right = std::move(r);
            l = std::move(n);
        }
        return failed_ ? nullptr : std::move(l);
    }
    // A bracket at this point opens a whole nested expression, not a value. So "(Ch(1)) > 5" is
    // refused at the ")", where a comparison is expected, while "(Ch(1) > 5)" is fine.
    std::unique_ptr<ExprNode> primary(int depth) {
        skip();
        if (depth >= max_depth) {
            fail(pos_, "fewer than " + std::to_string(max_depth) + " nested brackets");
            return nullptr;
        }
        if (symbol('(')) {
            auto e = or_expr(depth + 1);
            if (!e || !expect(')')) return nullptr;
            return e;
        }
        const std::size_t at = pos_;
        auto n = std::make_unique<ExprNode>();
        if (!value(n->value, depth)) return nullptr;
        // Counted over the whole rule, brackets included, which also bounds the length of a
        // left-leaning chain and with it the recursion of collect and of the evaluator.
        if (++terms_ > max_rule_terms) {
            fail(at, "at most " + std::to_string(max_rule_terms) + " terms");
            return nullptr;
        }
        if (!compare(n->op)) return nullptr;
        skip();
        const std::size_t num_at = pos_;
        if (!number(n->number)) {
            skip();
            fail(num_at, "a number");
            return nullptr;
        }
        return n;
    }
    // Reads a channel, a differential or ABS of another value. The depth continues from the
    // brackets around the term, so brackets and ABS draw on the same limit.
    bool value(ValueNode& v, int depth) {
        skip();
        if (depth >= max_depth) {
            fail(pos_, "fewer than " + std::to_string(max_depth) + " nested brackets");
            return false;
        }
        const std::size_t at = pos_;
        if (keyword("ABS")) {
            if (!expect('(')) return false;
            v.kind = ValueKind::Abs;
            v.inner = std::make_unique<ValueNode>();
            if (!value(*v.inner, depth + 1)) return false;
            return expect(')');
        }
        if (keyword("Diff_Chan")) {
            if (!expect('(')) return false;
            std::int64_t k = 0;
            skip();
            const std::size_t kat = pos_;
            if (!integer(k) || k > 1'000'000) {
                skip();
                fail(kat, "a differential number");
                return false;
            }
            v.kind = ValueKind::Differential;
            v.index = static_cast<int>(k);
            return expect(')');
        }
        if (keyword("Ch")) {
            if (!expect('(')) return false;
            skip();
            const std::size_t cat = pos_;
            std::int64_t k = 0;
            // The name runs to the next double quote; there is no escape, so a name holding a
            // quote can't be written. It is turned into a channel number at once, and the rule
            // keeps that number alone.
            if (!at_end() && text_[pos_] == '"') {
                const std::size_t close = text_.find('"', pos_ + 1);
                if (close == std::string::npos) {
                    fail(text_.size(), "the closing '\"' of the channel name");
                    return false;
                }
                const std::string name = text_.substr(pos_ + 1, close - pos_ - 1);
                // Without a lookup function every quoted name counts as unknown; numbers still
                // work.
                const int c = by_name_ ? by_name_(name) : -1;
                if (c < 0) {
                    fail(cat, "a channel name of this file (\"" + name + "\" is not one)");
                    return false;
                }
                pos_ = close + 1;
                k = c;
            } else if (!integer(k) || k > 1'000'000) {
                skip();
                fail(cat, "a channel number or a channel name in double quotes");
                return false;
            }
            v.kind = ValueKind::Channel;
            v.index = static_cast<int>(k);
            return expect(')');
        }
        fail(at, "\"Ch (\", \"ABS (\", \"Diff_Chan (\" or \"(\"");
        return false;
    }
    bool compare(Compare& op) {
        skip();
        const std::size_t at = pos_;
        // Looks at pos_ directly without skipping blanks, which is why skip runs first.
        auto two = [&](char a, char b) {
            return pos_ + 1 < text_.size() && text_[pos_] == a && text_[pos_ + 1] == b;
        };
        // The two-character signs must be tried before the single ones, or ">=" would be taken as
        // ">" and the number would fail on the "=". The pair has to be adjacent: "> = 5" is
        // refused.
        if (two('>', '=')) op = Compare::GreaterEqual, pos_ += 2;
        else if (two('<', '=')) op = Compare::LessEqual, pos_ += 2;
        else if (two('!', '=')) op = Compare::NotEqual, pos_ += 2;
        else if (symbol('>')) op = Compare::Greater;
        else if (symbol('<')) op = Compare::Less;
        else if (symbol('=')) op = Compare::Equal;
        else {
            fail(at, "a comparison (>, >=, <, <=, =, !=)");
            return false;
        }
        return true;
    }
};

// Looks through ABS to the channel or differential inside and adds its index once, in order of
// first appearance.
void collect(const ValueNode& v, std::vector<int>& ch, std::vector<int>& df) {
    if (v.kind == ValueKind::Abs) {
        collect(*v.inner, ch, df);
        return;
    }
    auto& out = v.kind == ValueKind::Channel ? ch : df;
    if (std::find(out.begin(), out.end(), v.index) == out.end()) out.push_back(v.index);
}

void collect(const ExprNode& e, std::vector<int>& ch, std::vector<int>& df) {
    if (e.kind == ExprNode::Kind::Term) {
        collect(e.value, ch, df);
        return;
    }
    collect(*e.left, ch, df);
    collect(*e.right, ch, df);
}

bool holds(Compare op, double v, double t) {
    switch (op) {
        case Compare::Greater: return v > t;
        case Compare::GreaterEqual: return v >= t;
        case Compare::Less: return v < t;
        case Compare::LessEqual: return v <= t;
        case Compare::Equal: return v == t;
        case Compare::NotEqual: return v != t;
    }
    return false;
}

// A comparison of a stored value x with a number, made on x itself. The physical value x / s
// (s > 0, correctly rounded) never decreases as x grows, so the stored values where
// "x / s op t" holds are one interval [lo, hi] (for != the values outside the interval of =).
// Found by bisection with the very division the plain comparison makes, so the answers are
// the same for every x; the loop over the samples then compares integers only.
struct StoredRange {
    std::int64_t lo = 0, hi = -1;  // empty when lo > hi
    bool outside = false;          // the comparison holds outside [lo, hi]
};

// Needs s > 0 and low <= high. Example with s = 10 and t = 0.5: for "<" the first x that fails is
// 5, so the range is low..4; for ">=" it is 5..high; for "=" it is 5..5.
StoredRange stored_range(Compare op, double t, double s, std::int64_t low, std::int64_t high) {
    const auto phys = [s](std::int64_t x) { return static_cast<double>(x) / s; };
    // The first x in [low, high] where pred holds, pred false then true; high + 1 when never.
    const auto first_true = [&](auto pred) {
        // b starts one past the end so that "not found" has a value of its own. Working in 64 bits
        // keeps high + 1 and b - a from overflowing for 32-bit limits.
        std::int64_t a = low, b = high + 1;
        while (a < b) {
            const std::int64_t m = a + (b - a) / 2;
            if (pred(m)) b = m;
            else a = m + 1;
        }
        return a;
    };
    StoredRange r;
    switch (op) {
        case Compare::Greater:
        case Compare::GreaterEqual:
            r.lo = first_true([&](std::int64_t x) { return holds(op, phys(x), t); });
            r.hi = high;
            break;
        case Compare::Less:
        case Compare::LessEqual:
            r.lo = low;
            // The bisection needs a predicate that turns from false to true, so the comparison is
            // negated and the range ends one before the first failure. If even low fails, hi
            // becomes low - 1 and the range is empty.
            r.hi = first_true([&](std::int64_t x) { return !holds(op, phys(x), t); }) - 1;
            break;
        case Compare::Equal:
        case Compare::NotEqual:
            // The range starts at the first value not below t and ends before the first value
            // above it. With s = 2 and t = 5.2 both searches stop at 11, giving 11..10: no stored
            // value equals t.
            r.lo = first_true([&](std::int64_t x) { return phys(x) >= t; });
            r.hi = first_true([&](std::int64_t x) { return phys(x) > t; }) - 1;
            if (r.lo <= r.hi && !(phys(r.lo) == t)) r.hi = r.lo - 1;
            r.outside = op == Compare::NotEqual;
            break;
    }
    return r;
}

// Evaluates one block of samples at a time and keeps its scratch arrays between blocks, so they
// are allocated once per evaluate_rule call. n must not exceed block, the size of those arrays.
struct Evaluator {
    const RuleData& d;
    std::vector<std::vector<double>> values;    // one scratch per nesting level of ABS
    std::vector<std::vector<std::uint8_t>> masks;  // one scratch per tree level

    void value(const ValueNode& v, std::int64_t from, std::int64_t n, double* out) {
        switch (v.kind) {
            case ValueKind::Channel: {
                const std::int32_t* p = d.channel(v.index) + from;
                const double s = d.scale(v.index);
                for (std::int64_t k = 0; k < n; ++k) out[k] = static_cast<double>(p[k]) / s;
                break;
            }
            case ValueKind::Differential: {
                const float* p = d.differential(v.index) + from;
                for (std::int64_t k = 0; k < n; ++k) out[k] = static_cast<double>(p[k]);
                break;
            }
            case ValueKind::Abs:
                // ABS works in place on the same array, so nested ABS needs no further scratch.
                value(*v.inner, from, n, out);
                for (std::int64_t k = 0; k < n; ++k) out[k] = std::fabs(out[k]);
                break;
        }
    }

    template <class Op>
    static void cmp(const double* v, double t, std::int64_t n, std::uint8_t* m, Op op) {
        for (std::int64_t k = 0; k < n; ++k) m[k] = op(v[k], t) ? 1 : 0;
    }

    // A channel, or ABS of a channel, compared with a number: integer comparisons of the stored
    // values. False when the term is of another shape.
    bool stored_term(const ExprNode& e, std::int64_t from, std::int64_t n, std::uint8_t* out) {
        const ValueNode* v = &e.value;
        bool abs = false;
        // Nested ABS collapses to one, and |x / s| equals |x| / s for s > 0, so the magnitude of
        // the stored integer can be compared directly.
        while (v->kind == ValueKind::Abs && v->inner) {
            abs = true;
            v = v->inner.get();
        }
        if (v->kind != ValueKind::Channel) return false;
        const double s = d.scale(v->index);
        const std::int32_t* p = d.channel(v->index) + from;
        constexpr std::int64_t i32_low = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t i32_high = std::numeric_limits<std::int32_t>::max();
        // The magnitude of the lowest 32-bit value is 2^31, one more than the highest positive
        // one, so the ABS range ends at -i32_low.
        const StoredRange r = stored_range(e.op, e.number, s, abs ? 0 : i32_low, abs ? -i32_low : i32_high);
        const std::uint8_t in = r.outside ? 0 : 1, out_of = r.outside ? 1 : 0;
        // Has to come before the casts below: an empty range can hold high + 1 or low - 1, which
        // don't fit the 32-bit types. For != an empty range means that no stored value equals the
        // number, so out_of is 1 and the whole block matches.
        if (r.lo > r.hi) {
            std::fill(out, out + n, out_of);
            return true;
        }
        if (abs) {
            const auto lo = static_cast<std::uint32_t>(r.lo), hi = static_cast<std::uint32_t>(r.hi);
            for (std::int64_t k = 0; k < n; ++k) {
                const auto x = static_cast<std::uint32_t>(p[k]);
                // Negating in unsigned arithmetic is defined for the lowest value too: it gives
                // 2147483648, where a signed negation would overflow.
                const std::uint32_t a = p[k] < 0 ? 0u - x : x;
                // The single & evaluates both comparisons without a branch, which helps the
                // compiler vectorise the loop.
                out[k] = (a >= lo) & (a <= hi) ? in : out_of;
            }
        } else {
            const auto lo = static_cast<std::int32_t>(r.lo), hi = static_cast<std::int32_t>(r.hi);
            for (std::int64_t k = 0; k < n; ++k) out[k] = (p[k] >= lo) & (p[k] <= hi) ? in : out_of;
        }
        return true;
    }

    // Writes 0 or 1 per sample to out. A term is tried as an integer comparison first and falls
    // back to doubles for a differential. An inner node evaluates its left side straight into out
    // and its right side into the scratch mask of its own level.
    void expr(const ExprNode& e, std::int64_t from, std::int64_t n, std::uint8_t* out, std::size_t level) {
        if (e.kind == ExprNode::Kind::Term && stored_term(e, from, n, out)) return;
        if (e.kind == ExprNode::Kind::Term) {
            if (values.empty()) values.emplace_back(block);
            double* v = values[0].data();
            value(e.value, from, n, v);
            const double t = e.number;
            switch (e.op) {
                case Compare::Greater: cmp(v, t, n, out, [](double a, double b) { return a > b; }); break;
                case Compare::GreaterEqual: cmp(v, t, n, out, [](double a, double b) { return a >= b; }); break;
                case Compare::Less: cmp(v, t, n, out, [](double a, double b) { return a < b; }); break;
                case Compare::LessEqual: cmp(v, t, n, out, [](double a, double b) { return a <= b; }); break;
                case Compare::Equal: cmp(v, t, n, out, [](double a, double b) { return a == b; }); break;
                case Compare::NotEqual: cmp(v, t, n, out, [](double a, double b) { return a != b; }); break;
            }
            return;
        }
        expr(*e.left, from, n, out, level + 1);
        while (masks.size() <= level) masks.emplace_back(block);
        // The right side runs at level + 1, so it can't overwrite this mask, and the left side no
        // longer needs the deeper ones because its result is in out. The recursion may add masks,
        // but moving the inner vectors keeps their buffers, so r stays valid.
        std::uint8_t* r = masks[level].data();
        expr(*e.right, from, n, r, level + 1);
        if (e.kind == ExprNode::Kind::And) {
            // The bitwise operators suffice because both masks hold just 0 and 1.
            for (std::int64_t k = 0; k < n; ++k) out[k] &= r[k];
        } else {
            for (std::int64_t k = 0; k < n; ++k) out[k] |= r[k];
        }
    }
};

}  // namespace

std::string ParseError::message() const {
    return "Error with expression! at character " + std::to_string(position) + ": expected " + expected;
}

ParseResult parse_rule(const std::string& text, const ChannelByName& by_name) {
    Parser p(text, by_name);
    return p.run();
}

std::vector<int> channels_used(const Rule& r) {
    std::vector<int> ch, df;
    if (r.root) collect(*r.root, ch, df);
    return ch;
}

std::vector<int> differentials_used(const Rule& r) {
    std::vector<int> ch, df;
    if (r.root) collect(*r.root, ch, df);
    return df;
}

// Both ends from and to are inclusive, and mask[0] belongs to sample from. The mask is written
// after the checks have passed, so a false result leaves it untouched. missing is set just when a
// channel or differential can't be used, not for a bad range or a short mask.
bool evaluate_rule(const Rule& r, const RuleData& d, std::int64_t from, std::int64_t to, std::span<std::uint8_t> mask,
                   std::string* missing) {
    if (!r.root || from < 0 || to < from || to >= d.count) return false;
    if (static_cast<std::int64_t>(mask.size()) < to - from + 1) return false;
    for (int c : channels_used(r)) {
        // Writing !(scale > 0) rather than scale <= 0 also refuses NaN. The evaluator divides by
        // the scale and stored_range depends on its sign, and neither tests it again.
        if (!d.channel || d.channel(c) == nullptr || !d.scale || !(d.scale(c) > 0)) {
            if (missing) *missing = "channel " + std::to_string(c);
            return false;
        }
    }
    for (int k : differentials_used(r)) {
        if (!d.differential || d.differential(k) == nullptr) {
            if (missing) *missing = "differential " + std::to_string(k);
            return false;
        }
    }
    Evaluator ev{d, {}, {}};
    for (std::int64_t s = from; s <= to; s += block) {
        // The last block is shorter when needed: 0..9999 is done as 4096, 4096 and 1808 samples.
        const std::int64_t n = std::min(block, to - s + 1);
        ev.expr(*r.root, s, n, mask.data() + (s - from), 0);
    }
    return true;
}

// Collects runs of nonzero samples and bridges short gaps. The open run carries over between
// calls, so a mask may be fed in blocks, in ascending order and without holes; a run across a
// block border stays whole.
void RunFinder::feed(std::span<const std::uint8_t> mask, std::int64_t first) {
    for (std::size_t k = 0; k < mask.size(); ++k) {
        const std::int64_t i = first + static_cast<std::int64_t>(k);
        if (mask[k] == 0) {
            // A run closes at the first zero more than gap_ samples after its last hit. With gap_
            // = 2 and hits at 5 and 8, the zeros at 6 and 7 are 1 and 2 away, so the run becomes
            // 5..8; a zero at 8 would have closed it.
            if (open_ && i - last_ > gap_) close();
            continue;
        }
        if (!open_) {
            open_ = true;
            first_ = i;
        }
        last_ = i;
    }
    next_ = first + static_cast<std::int64_t>(mask.size());
}

// Call it after the last block: a run that reaches the end of the data has met no zero to close it
// and would otherwise be lost.
void RunFinder::finish() {
    if (open_) close();
}

void RunFinder::close() {
    open_ = false;
    // The length includes bridged gaps but not the zeros after the last hit. A run with hits at 5
    // and 8 counts as 4 samples and is kept for min_ up to 4.
    if (last_ - first_ + 1 >= min_) runs_.push_back({first_, last_});
}

}  // namespace vekt::rules
