// The split-list grammar of "Export splits list".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/split_list.h"

namespace vekt {
namespace {

std::vector<std::int64_t> marked(const SplitListResult& r) {
    std::vector<std::int64_t> v;
    for (std::size_t i = 0; i < r.marks.size(); ++i)
        if (r.marks[i]) v.push_back(static_cast<std::int64_t>(i) + 1);
    return v;
}

struct ListCase {
    const char* text;
    std::vector<std::int64_t> splits;
    bool alternating;
};

// A file of 7 splits (4,000,000 samples, split size 1,000,000), split 3 loaded.
TEST(SplitList, EveryTokenFormOnAFileOfSevenSplits) {
    const SplitListContext ctx{7, 3, 4000000, 1000000, false};
    const ListCase cases[] = {
        {"1-3,E", {1, 2, 3, 4, 6}, false},
        {"0", {}, false},
        {"5", {5}, false},
        {" 2 - 4 ", {2, 3, 4}, false},
        {"-3", {1, 2, 3}, false},
        {"5-", {5, 6, 7}, false},
        {"-", {1, 3, 5, 7}, false},
        {"c-6", {3, 4, 5, 6}, false},
        {"c-", {3, 5, 7}, false},
        {"-c", {1, 3}, false},
        {"c+1", {3, 5}, false},
        {"c+9", {3, 5, 7}, false},
        {"O", {1, 3, 5, 7}, false},
        {"e", {2, 4, 6}, false},
        {"O5", {5}, false},
        {"E5", {}, false},
        {"E2-5", {2, 4}, false},
        {"o-4", {1, 3}, false},
        {"E3-", {4, 6}, false},
        {"E-", {2, 4, 6}, false},
        {"Ec-", {4, 6}, false},
        {"O-c", {1, 3}, false},
        {"Ec-1", {4, 6}, false},  // y is not used
        {"O2-c", {3}, false},
        {"Ec+2", {4, 6}, false},
        {"ca-", {3, 4, 5, 6, 7}, true},
        {"c-a", {3, 4, 5, 6, 7}, true},
        {"ac-", {3, 4, 5, 6, 7}, true},
        {"ca-5", {3, 4, 5}, true},
        {"a2-4", {2, 3, 4}, true},
        {"a-2", {1, 2}, true},
        {"a6-", {6, 7}, true},
        {"a-", {1, 2, 3, 4, 5, 6, 7}, true},
        {"1-20", {1, 2, 3, 4, 5, 6, 7}, false},  // the last split is limited to N
        {"Ea", {}, true},                        // a parity token with "a" fits no form
        {"3,,6", {3, 6}, false},
        {"c+", {}, false},
        {"1-2-3", {}, false},  // the last dash: "1-2" is no number
        {"99999999999999999999", {}, false},
    };
    for (const ListCase& c : cases) {
        const SplitListResult r = parse_split_list(c.text, ctx);
        EXPECT_FALSE(r.syntax_error) << c.text;
        EXPECT_EQ(marked(r), c.splits) << c.text;
        EXPECT_EQ(r.alternating, c.alternating) << c.text;
    }
}

TEST(SplitList, ForeignCharacterMarksNothing) {
    const SplitListResult r = parse_split_list("1-3;5", {7, 1, 4000000, 1000000, false});
    EXPECT_TRUE(r.syntax_error);
    EXPECT_TRUE(marked(r).empty());
    EXPECT_EQ(r.marks.size(), 7u);
}

// Alternating export: a last half split shorter than half a split length has no 75 % part.
TEST(SplitList, AlternatingDropsAShortLastHalfSplit) {
    // 3,200,000 samples: F = 3, remainder 200,000 < 500,000; 7 splits, split 5 = 2F - 1.
    const SplitListContext ctx{7, 1, 3200000, 1000000, false};
    SplitListResult r = parse_split_list("a1-5", ctx);
    EXPECT_EQ(marked(r), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_TRUE(r.last_token_alternating);
    EXPECT_EQ(r.alternate_first, 1);
    EXPECT_EQ(r.alternate_last, 4);
    EXPECT_FALSE(r.stop_early);

    SplitListContext range = ctx;
    range.event_range_export = true;
    r = parse_split_list("a1-5", range);
    EXPECT_EQ(marked(r), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(r.stop_early);

    // Non-alternating lists are not trimmed.
    EXPECT_EQ(marked(parse_split_list("1-5", ctx)), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace vekt
