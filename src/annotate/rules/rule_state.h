#pragma once
// What the behaviour builder keeps between its actions: the terms the expression text is built
// from, the stored expressions, and the runs a whole-file search has found so far (held back
// until the last split is searched, so a stopped search leaves nothing behind).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annotate/rules/rule_language.h"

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

struct RulesState {
    std::vector<RuleTerm> terms;
    std::vector<StoredExpression> stored;

    // The running whole-file search: its rule, the runs found so far and the one still open.
    bool whole_file_running = false;
    std::string running_text;
    std::unique_ptr<rules::Rule> running_rule;
    std::unique_ptr<rules::RunFinder> finder;
    std::vector<rules::Run> found;
    std::int64_t matched_samples = 0;
    std::int64_t searched_samples = 0;
    std::int64_t splits_planned = 0;
    std::int64_t splits_done = 0;
    bool failed = false;
};

}  // namespace vekt
