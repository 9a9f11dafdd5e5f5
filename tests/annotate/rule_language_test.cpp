// The rule language on plain arrays: parse errors with their position, evaluation against a
// sample-by-sample reading written here, and runs against a plain scan written here, also when
// the samples arrive in blocks of any size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "annotate/rules/rule_language.h"

namespace vekt::rules {
namespace {

// Stands in for the channel names a recording would supply. A negative result marks a name as
// unknown, which the "Nope" case below relies on to get its parse error; the two known names lead
// to the channels that random_data fills.
int by_name(const std::string& n) {
    if (n == "VeDBA") return 9;
    if (n == "Pitch") return 12;
    return -1;
}

// Owns the samples a rule is evaluated on: stored integers and their divisors by channel number,
// and float differentials by their own number. A stored value divided by its scale is the physical
// value a rule's number is compared with.
struct Data {
    std::map<int, std::vector<std::int32_t>> ch;
    std::map<int, double> scale;
    std::map<int, std::vector<float>> diff;
    std::int64_t n = 0;
    // The callbacks capture this Data by address and hand out pointers into its vectors, so the
    // Data must stay alive, in place and unresized for as long as the returned view is used.
    RuleData view() const {
        RuleData d;
        d.count = n;
        d.channel = [this](int c) -> const std::int32_t* {
            auto it = ch.find(c);
            // Null is how a channel without samples is reported;
            // MissingChannelIsReportedAndMaskUntouched depends on it.
            return it == ch.end() ? nullptr : it->second.data();
        };
        // A channel with no scale entry is read as stored, with divisor 1.
        d.scale = [this](int c) { return scale.count(c) ? scale.at(c) : 1.0; };
        d.differential = [this](int k) -> const float* {
            auto it = diff.find(k);
            return it == diff.end() ? nullptr : it->second.data();
        };
        return d;
    }
};

// Physical values come out as 0 to 1 on channel 9 (0..4096 over 4096) and -90 to 90 on channel 12
// (-900..900 over 10), so the thresholds in the rules below split the samples. The caller's seed
// makes a failure repeatable.
Data random_data(std::int64_t n, unsigned seed) {
    Data d;
    d.n = n;
    std::mt19937 g(seed);
    std::uniform_int_distribution<std::int32_t> acc(0, 4096), pitch(-900, 900);
    std::uniform_real_distribution<float> df(-10, 10);
    d.ch[9].resize(static_cast<std::size_t>(n));
    d.ch[12].resize(static_cast<std::size_t>(n));
    d.diff[0].resize(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        d.ch[9][static_cast<std::size_t>(i)] = acc(g);
        d.ch[12][static_cast<std::size_t>(i)] = pitch(g);
        d.diff[0][static_cast<std::size_t>(i)] = df(g);
    }
    d.scale[9] = 4096;
    d.scale[12] = 10;
    return d;
}

// The plain scan: runs of matching samples bridged over gaps of at most `gap` samples.
std::vector<Run> scan(const std::vector<bool>& m, std::int64_t min, std::int64_t gap) {
    std::vector<Run> out;
    const std::int64_t n = static_cast<std::int64_t>(m.size());
    std::int64_t i = 0;
    while (i < n) {
        if (!m[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        // `last` is the latest matching sample and `j` looks ahead of it. With gap 1 and samples 1
        // 0 1 1 0 0 1, index 1 is bridged (1 - 0 is not above 1), but index 5 ends the run (5 - 3
        // = 2), giving {0, 3} and then {6, 6}.
        std::int64_t last = i, j = i + 1;
        while (j < n) {
            if (m[static_cast<std::size_t>(j)]) {
                last = j;
            } else if (j - last > gap) {
                break;
            }
            ++j;
        }
        // Both ends are inclusive and bridged samples count towards the length: {0, 3} has length
        // 4 although only three of its samples match. The minimum is applied after bridging, so
        // short pieces can add up to a run that is kept.
        if (last - i + 1 >= min) out.push_back({i, last});
        i = last + 1;
    }
    return out;
}

TEST(RuleLanguage, ParseErrorsSayWhereAndWhat) {
    struct Case {
        const char* text;
        std::size_t position;
        const char* expected_part;
    };
    // Positions count from 1, and input that ends too early is reported one past its last
    // character: "Ch ( 9 ) > " has 11 characters and gives 12. A zero duration is reported at the
    // word Duration, whereas a bad Blindspot argument is reported at the argument itself.
    const Case cases[] = {
        {"", 1, "\"Ch (\""},
        {"Ch ( 9 ) > ", 12, "a number"},
        {"Ch ( 9 ) 0.3", 10, "a comparison"},
        {"Ch ( 9 > 0.3", 8, "\")\""},
        {"Ch ( \"Nope\" ) > 1", 6, "\"Nope\" is not one"},
        {"Ch ( 9 ) > 0.3 AND", 19, "\"Ch (\""},
        {"Ch ( 9 ) > 0.3 OR Ch ( 1 ) > 2", 16, "\"AND\", \"|\""},
        {"(Ch ( 9 ) > 0.3", 16, "\")\""},
        {"Ch ( 9 ) > 0.3 Duration ( 0 )", 16, "at least 1"},
        {"Ch ( 9 ) > 0.3 Blindspot ( x )", 28, "whole number"},
        {"Diff_Chan ( -1 ) > 1", 13, "differential number"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse_rule(c.text, by_name);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.position, c.position) << c.text;
        EXPECT_NE(r.error.message().find(c.expected_part), std::string::npos) << c.text << " -> " << r.error.message();
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // prefix of the message.
        EXPECT_EQ(r.error.message().rfind("Error with expression!", 0), 0u);
    }
}

TEST(RuleLanguage, DeepNestingIsRefusedNotOverflowed) {
    // Parentheses and ABS are tried separately, as each can nest without the other. Both must come
    // back as ordinary parse errors instead of exhausting the stack.
    std::string t(100000, '(');
    EXPECT_FALSE(parse_rule(t, by_name).ok());
    std::string a;
    for (int k = 0; k < 5000; ++k) a += "ABS ( ";
    EXPECT_FALSE(parse_rule(a, by_name).ok());
    std::string many = "Ch ( 9 ) > 1";
    // A flat chain of 101 comparisons has no nesting at all, so it is the limit on the number of
    // terms that must refuse it.
    for (int k = 0; k < 100; ++k) many += " AND Ch ( 9 ) > 1";
    const ParseResult r = parse_rule(many, by_name);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.expected.find("terms"), std::string::npos);
}

TEST(RuleLanguage, EvaluatesAsTheSampleReadingDoes) {
    const Data d = random_data(10000, 7);
    auto ved = [&](std::size_t i) { return d.ch.at(9)[i] / 4096.0; };
    auto pitch = [&](std::size_t i) { return d.ch.at(12)[i] / 10.0; };
    auto dif = [&](std::size_t i) { return static_cast<double>(d.diff.at(0)[i]); };
    struct Case {
        const char* text;
        std::function<bool(std::size_t)> holds;
    };
    // The third and fourth rules differ in grouping: without parentheses AND binds tighter than
    // "|", with them the "|" is taken first. The third also covers lower-case words and missing
    // spaces.
    const std::vector<Case> cases = {
        {"Ch ( 9 ) > 0.3", [&](std::size_t i) { return ved(i) > 0.3; }},
        {"Ch ( \"VeDBA\" ) >= 0.5 AND Ch ( \"Pitch\" ) < -20",
         [&](std::size_t i) { return ved(i) >= 0.5 && pitch(i) < -20; }},
        {"ch(9)<0.1 | ch(12)>80 and ch(9)>0.9",
         [&](std::size_t i) { return ved(i) < 0.1 || (pitch(i) > 80 && ved(i) > 0.9); }},
        {"( Ch ( 9 ) < 0.1 | Ch ( 12 ) > 80 ) AND Ch ( 9 ) <= 0.05",
         [&](std::size_t i) { return (ved(i) < 0.1 || pitch(i) > 80) && ved(i) <= 0.05; }},
        {"ABS ( Ch ( 12 ) ) > 45", [&](std::size_t i) { return std::fabs(pitch(i)) > 45; }},
        {"ABS ( Diff_Chan ( 0 ) ) < 2 AND Diff_Chan ( 0 ) != 1.5",
         [&](std::size_t i) { return std::fabs(dif(i)) < 2 && dif(i) != 1.5; }},
        {"Ch ( 12 ) = 0", [&](std::size_t i) { return pitch(i) == 0; }},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse_rule(c.text, by_name);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error.message();
        // The range 5 to 9999 is inclusive, hence 9995 mask entries, and entry k belongs to sample
        // k + 5. Starting away from 0 exposes a mix-up between mask index and sample index.
        std::vector<std::uint8_t> m(10000 - 5);
        ASSERT_TRUE(evaluate_rule(*r.rule, d.view(), 5, 9999, m));
        for (std::size_t k = 0; k < m.size(); ++k) ASSERT_EQ(m[k] != 0, c.holds(k + 5)) << c.text << " at " << k + 5;
    }
}

// Channel terms are compared on the stored integers; every stored value must give the answer of
// the physical comparison (stored / scale against the number), also at the values next to the
// threshold, at the ends of the int32 range and under ABS, for awkward scales and numbers.
TEST(RuleLanguage, StoredValueComparisonsEqualThePhysicalOnesAtEveryEdge) {
    const double scales[] = {1, 3, 7.3, 10, 4096, 0.1, 1e-3};
    const char* numbers[] = {"0.3", "-20", "0.333333333333", "0", "-0", "2147483647", "-2147483648.5", "1e9", "12.5"};
    const char* ops[] = {">", ">=", "<", "<=", "=", "!="};
    for (double s : scales) {
        for (const char* number : numbers) {
            const double t = std::strtod(number, nullptr);
            // The integers around the threshold in stored units, both signs, and the range's ends.
            std::vector<std::int32_t> v = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                           0, 1, -1};
            // Both signs are needed because ABS puts a second threshold at the mirrored value. For
            // 12.5 at scale 3 the products are 37.5 and -37.5, giving stored values 34 to 40 and
            // -41 to -35.
            for (double c : {t * s, -t * s})
                for (std::int64_t k = -3; k <= 3; ++k) {
                    const double x = std::floor(c) + static_cast<double>(k);
                    // Large numbers times large scales leave the int32 range, where the cast would
                    // be undefined, so those candidates are dropped; the range's ends are already
                    // in the list.
                    if (x >= -2147483648.0 && x <= 2147483647.0) v.push_back(static_cast<std::int32_t>(x));
                }
            Data d;
            d.n = static_cast<std::int64_t>(v.size());
            d.ch[3] = v;
            d.scale[3] = s;
            for (const char* op : ops)
                for (const char* shape : {"Ch ( 3 )", "ABS ( Ch ( 3 ) )", "ABS ( ABS ( Ch ( 3 ) ) )"}) {
                    const std::string text = std::string(shape) + " " + op + " " + number;
                    const ParseResult r = parse_rule(text, by_name);
                    ASSERT_TRUE(r.ok()) << text;
                    std::vector<std::uint8_t> m(v.size());
                    ASSERT_TRUE(evaluate_rule(*r.rule, d.view(), 0, d.n - 1, m));
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        double x = static_cast<double>(v[i]) / s;
                        // Both ABS shapes start with 'A', and a nested ABS equals a single one.
                        // Taking it on the double also gives the right magnitude for the smallest
                        // int32, whose positive counterpart does not fit in an int32.
                        if (shape[0] == 'A') x = std::fabs(x);
                        const std::string o = op;
                        const bool want = o == ">" ? x > t : o == ">=" ? x >= t : o == "<" ? x < t : o == "<=" ? x <= t
                                        : o == "=" ? x == t : x != t;
                        ASSERT_EQ(m[i] != 0, want) << text << " scale " << s << " stored " << v[i];
                    }
                }
        }
    }
}

TEST(RuleLanguage, MissingChannelIsReportedAndMaskUntouched) {
    const Data d = random_data(100, 1);
    // Channel 40 parses although no data has it: a channel given by number is only looked up at
    // evaluation. The first term is available, so a mask written term by term would show up here.
    const ParseResult r = parse_rule("Ch ( 9 ) > 0 AND Ch ( 40 ) > 1", by_name);
    ASSERT_TRUE(r.ok());
    // 7 is neither of the usual mask values 0 and 1, so a write of either is noticed.
    std::vector<std::uint8_t> m(100, 7);
    std::string missing;
    EXPECT_FALSE(evaluate_rule(*r.rule, d.view(), 0, 99, m, &missing));
    EXPECT_EQ(missing, "channel 40");
    for (auto v : m) EXPECT_EQ(v, 7);
}

TEST(RuleLanguage, OptionsAreRead) {
    const ParseResult r = parse_rule("Ch ( 9 ) > 0.3 Duration ( 40 ) Blindspot ( 3 )", by_name);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rule->min_duration, 40);
    EXPECT_EQ(r.rule->blindspot, 3);
    // Duration and Blindspot are options of the whole rule and do not count as terms.
    EXPECT_EQ(r.rule->terms, 1);
}

TEST(RuleLanguage, RunsMatchThePlainScanInAnyBlocking) {
    std::mt19937 g(3);
    std::bernoulli_distribution p(0.6);
    std::vector<bool> m(5000);
    std::vector<std::uint8_t> bytes(5000);
    // One draw fills both forms of the mask: the bools for the plain scan and the bytes for
    // RunFinder.
    for (std::size_t i = 0; i < m.size(); ++i) bytes[i] = (m[i] = p(g)) ? 1 : 0;
    for (std::int64_t min : {1, 3, 10}) {
        for (std::int64_t gap : {0, 1, 4}) {
            const std::vector<vekt::rules::Run> want = scan(m, min, gap);
            // One block for everything, single samples, and sizes that cut through runs and gaps;
            // 7 does not divide 5000, so its last block holds just 2 samples.
            for (std::size_t blk : {std::size_t{5000}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
                RunFinder f(min, gap);
                for (std::size_t s = 0; s < bytes.size(); s += blk) {
                    const std::size_t n = std::min(blk, bytes.size() - s);
                    // The second argument is the block's first sample in the whole recording,
                    // since the runs are compared in absolute sample numbers.
                    f.feed(std::span<const std::uint8_t>(bytes.data() + s, n), static_cast<std::int64_t>(s));
                }
                // Comes after the last block and before take(): until then a run near the end
                // could still be extended by further samples.
                f.finish();
                EXPECT_EQ(f.take(), want) << "min " << min << " gap " << gap << " block " << blk;
            }
        }
    }
}

}  // namespace
}  // namespace vekt::rules
