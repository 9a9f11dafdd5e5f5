#pragma once
// The behaviour builder's rule language on plain values: parsing a rule text, evaluating it over
// channel arrays sample by sample, and finding runs of matching samples (a minimum duration and a
// tolerated gap, "Blindspot"), with a run left open at the end of one block of samples carried
// into the next so a whole file searched split by split gives the runs of one pass.
//
// Grammar (keywords are case-insensitive, blanks are free):
//   rule       := or_expr { option }
//   option     := "Duration" "(" integer ")"      minimum run length in samples (default 1)
//               | "Blindspot" "(" integer ")"     longest gap of non-matching samples a run bridges (default 0)
//   or_expr    := and_expr { "|" and_expr }
//   and_expr   := primary { "AND" primary }
//   primary    := "(" or_expr ")" | value compare number
//   value      := "Ch" "(" channel ")" | "ABS" "(" value ")" | "Diff_Chan" "(" integer ")"
//   channel    := integer (the channel number) | "name" (the channel's name in double quotes)
//   compare    := ">" | ">=" | "<" | "<=" | "=" | "!="
//   number     := decimal number, optional sign and fraction ("0.3", "-20", "1e3")
// Channel values are compared in their physical unit (stored value / scale). A differential is
// compared as its row holds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vekt::rules {

// Longest rule text and the most terms (comparisons) a rule may hold; a longer one is refused.
inline constexpr std::size_t max_rule_text = 4096;
inline constexpr int max_rule_terms = 64;

enum class ValueKind { Channel, Differential, Abs };
enum class Compare { Greater, GreaterEqual, Less, LessEqual, Equal, NotEqual };

struct ValueNode {
    ValueKind kind = ValueKind::Channel;
    int index = 0;                      // channel number or differential row
    std::unique_ptr<ValueNode> inner;   // Abs only
};

struct ExprNode {
    enum class Kind { Term, And, Or } kind = Kind::Term;
    ValueNode value;          // Term
    Compare op = Compare::Greater;
    double number = 0;
    std::unique_ptr<ExprNode> left, right;  // And, Or
};

struct Rule {
    std::unique_ptr<ExprNode> root;
    std::int64_t min_duration = 1;  // samples
    std::int64_t blindspot = 0;     // samples
    int terms = 0;
};

struct ParseError {
    std::size_t position = 0;  // 1-based character position in the text
    std::string expected;
    // "Error with expression! at character P: expected E"
    std::string message() const;
};

struct ParseResult {
    std::optional<Rule> rule;
    ParseError error;
    bool ok() const { return rule.has_value(); }
};

// Looks a channel name up (exact, case-insensitive); -1 when the name is unknown.
using ChannelByName = std::function<int(const std::string&)>;

ParseResult parse_rule(const std::string& text, const ChannelByName& by_name);

// The channels and differentials a rule reads, each once.
std::vector<int> channels_used(const Rule& r);
std::vector<int> differentials_used(const Rule& r);

// The data one evaluation reads: samples [0, count) of each channel (int32, stored value) with its
// scale, and differential rows (float).
struct RuleData {
    std::int64_t count = 0;
    std::function<const std::int32_t*(int)> channel;  // nullptr: the channel is not there
    std::function<double(int)> scale;                 // stored = physical x scale
    std::function<const float*(int)> differential;    // nullptr: no such row
};

// Fills mask[i] (i in [from, to], both included) with 1 where the rule holds, else 0; `mask` has
// to-from+1 entries. False (mask untouched) when a channel or differential the rule reads is absent.
bool evaluate_rule(const Rule& r, const RuleData& d, std::int64_t from, std::int64_t to, std::span<std::uint8_t> mask,
                   std::string* missing = nullptr);

struct Run {
    std::int64_t first = 0;  // inclusive
    std::int64_t last = 0;   // inclusive
    bool operator==(const Run&) const = default;
};

// Runs of matching samples: a run starts on a matching sample, goes on over gaps of at most
// `blindspot` non-matching samples and ends on its last matching sample; it is kept when it spans
// at least `min_duration` samples (last - first + 1). Blocks are fed in sample order and must be
// contiguous; a run still open at the end of a block continues into the next.
class RunFinder {
public:
    RunFinder(std::int64_t min_duration, std::int64_t blindspot)
        : min_(min_duration < 1 ? 1 : min_duration), gap_(blindspot < 0 ? 0 : blindspot) {}
    // mask[k] is sample `first + k`.
    void feed(std::span<const std::uint8_t> mask, std::int64_t first);
    // Closes the open run (end of the data).
    void finish();
    // Takes the runs closed so far.
    std::vector<Run> take() { return std::move(runs_); }
    bool open() const { return open_; }
    // The first sample the next block must start at (-1 before any block).
    std::int64_t next_sample() const { return next_; }

private:
    void close();
    std::int64_t min_, gap_;
    bool open_ = false;
    std::int64_t first_ = 0, last_ = 0, next_ = -1;
    std::vector<Run> runs_;
};

}  // namespace vekt::rules
