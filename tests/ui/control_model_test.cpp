/*
 * Exercises the control table, the model built over it, and the conversions between box text and
 * numbers in both directions. The table tests look rows up by name and by position. The model
 * tests write through it, then read back the stored value, the observer calls or the bound mirror
 * field. The number tests are tables of cases: one text goes through each reader with a fallback
 * that shows when parsing failed, and each number is written out and parsed again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/common/mirrors.h"
#include "app/shell/assembly.h"
#include "controls/control_model.h"
#include "app/common/control_areas.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"

namespace vekt {
namespace {

TEST(ControlTable, EveryControlNameIsUniqueAndFindable) {
    const ControlTable& t = main_window_controls();
    ASSERT_GT(t.size(), 0u);
    // A lookup gives one index per name, so if two rows shared a name, the comparison would fail
    // for at least one of them.
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t.index_of(t.rows()[i].name), static_cast<int>(i)) << t.rows()[i].name;
    }
    EXPECT_EQ(t.index_of("no_such_control"), -1);
    ControlTable dup;
    dup.add(button("a", "A", "p"));
    EXPECT_THROW(dup.add(button("a", "A", "p")), std::logic_error);
}

TEST(ControlModel, WritesNotifyAndSlidersClamp) {
    ControlTable t;
    t.add(slider("s", "S", "p", -10, 10, 0));
    t.add(text_box("tb", "T", "p", "50"));
    ControlModel m(t);
    std::vector<int> seen;
    m.observer = [&](int i) { seen.push_back(i); };
    m.set_value("s", 99);
    // 99 lies above the slider's range of -10 to 10, so the upper bound is stored.
    EXPECT_EQ(m.value("s"), 10);
    m.set_value("s", 10);  // unchanged: no notification
    m.set_text("tb", "7");
    // The observer gets row indexes in the order of adding: 0 for the slider, 1 for the text box.
    // The second write of 10 adds no entry because 99 had already been clamped to 10.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    m.reset();
    EXPECT_EQ(m.text("tb"), "50");
    EXPECT_EQ(m.value("s"), 0);
}

TEST(ControlModel, MirrorBindingsCopyAndCompare) {
    ControlModel m(main_window_controls());
    Mirrors mirrors;
    const ControlDef& d = m.table().at("stay_on_top");
    // The steps below call through the binding, so the test stops here if the row has none.
    ASSERT_TRUE(d.mirror);
    m.set_checked("stay_on_top", false);
    EXPECT_TRUE(d.mirror.differs(m.state("stay_on_top"), mirrors));
    d.mirror.assign(m.state("stay_on_top"), mirrors);
    EXPECT_EQ(mirrors.stay_on_top_val, 0);
    EXPECT_FALSE(d.mirror.differs(m.state("stay_on_top"), mirrors));
}

TEST(ParseNumbers, FallbackOnAnythingButANumber) {
    EXPECT_EQ(parse_int_or(" 42 ", 0), 42);
    EXPECT_EQ(parse_int_or("+7", 0), 7);
    EXPECT_EQ(parse_int_or("-3", 0), -3);
    // The whole text has to be a number: the leading 4 of "4x" is not used.
    EXPECT_EQ(parse_int_or("4x", 9), 9);
    EXPECT_EQ(parse_int_or("", 9), 9);
    // Too large for a 32-bit int, so the fallback comes back, not a wrapped or clamped value.
    EXPECT_EQ(parse_int_or("99999999999", 9), 9);
    EXPECT_DOUBLE_EQ(parse_double_or("1.5", 0), 1.5);
    EXPECT_DOUBLE_EQ(parse_double_or("1,5", 2), 2);
}

// The readers of a number box, each with its fallback: what a user may leave in a box (nothing,
// blanks, an exponent, words, the special values) and what each reader makes of it.
TEST(ControlAccess, NumberBoxReadersAndTheirFallbacks) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        // Infinity passes through, while "nan" gives the fallback.
        double as_double;      // control_double_or(.., -1)
        double as_finite;      // control_finite_or(.., -1)
        bool is_number;        // control_number
        // "1e3" and "2.5" are numbers but not integer text, so the integer readers fall back.
        int as_int;            // control_int_or(.., -1)
        // A parsed value is clamped, 42 to 10 and -3 to 0; unreadable text gives the fallback 5.
        int held;              // control_int_in(.., 5, 0, 10)
        std::int64_t as_int64; // control_int64_or(.., -1)
    };
    const Case cases[] = {
        {"", -1, -1, false, -1, 5, -1},
        {"   ", -1, -1, false, -1, 5, -1},
        {" 42 ", 42, 42, true, 42, 10, 42},
        {"+7", 7, 7, true, 7, 7, 7},
        {"-3", -3, -3, true, -3, 0, -3},
        {"1e3", 1000, 1000, true, -1, 5, -1},
        {"2.5", 2.5, 2.5, true, -1, 5, -1},
        {"nan", -1, -1, false, -1, 5, -1},
        {"inf", inf, -1, false, -1, 5, -1},
        {"-inf", -inf, -1, false, -1, 5, -1},
        {"99999999999", 99999999999.0, 99999999999.0, true, -1, 5, 99999999999},
        {"12abc", -1, -1, false, -1, 5, -1},
        {"1,5", -1, -1, false, -1, 5, -1},
    };
    ControlModel m(main_window_controls());
    const ControlId box = ctl::ground_pressure;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("\"") + k.text + "\"");
        m.set_text(box, k.text);
        EXPECT_EQ(control_double_or(m, box, -1), k.as_double);
        EXPECT_EQ(control_finite_or(m, box, -1), k.as_finite);
        // No case holds 123, so any write on failure would show.
        double v = 123;
        EXPECT_EQ(control_number(m, box, v), k.is_number);
        EXPECT_EQ(v, k.is_number ? k.as_finite : 123) << "a box without a number leaves the value as it was";
        EXPECT_EQ(control_int_or(m, box, -1), k.as_int);
        EXPECT_EQ(control_int_in(m, box, 5, 0, 10), k.held);
        EXPECT_EQ(control_int64_or(m, box, -1), k.as_int64);
    }
    // A fallback outside the range is held to it too.
    m.set_text(box, "x");
    EXPECT_EQ(control_int_in(m, box, 50, 0, 10), 10);
}

// The shortest exact text of a number: it reads back as the same double, and whole numbers of up
// to `plain_digits` digits are written as typed.
TEST(NumberText, ExactTextReadsBackAndWritesWholeNumbersPlainly) {
    struct Case {
        double v;
        // Not a hard limit: with 10, 1e12 turns to an exponent, yet 123456789012 stays plain.
        int plain_digits;
        const char* text;
    };
    const Case cases[] = {
        {0.1, 15, "0.1"},
        {30, 15, "30"},
        {30, 1, "3e+01"},
        {-0.0, 15, "0"},
        {1e14, 15, "100000000000000"},
        {1e15, 15, "1e+15"},
        {1e12, 10, "1e+12"},
        {123456789012, 10, "123456789012"},
        {0.0001, 10, "0.0001"},
        {0.00001, 10, "1e-05"},
        {-151.123456789, 10, "-151.123456789"},
        {1.0 / 3, 10, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), 15, "inf"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const std::string t = exact_text(k.v, k.plain_digits);
        EXPECT_EQ(t, k.text);
        // NaN equals nothing, itself included, so a failed parse cannot pass as a match. The -0.0
        // case passes although its text drops the sign, since the two zeros compare equal.
        EXPECT_EQ(parse_double_or(t, std::nan("")), k.v);
    }
    // The smallest and largest positive doubles, and 0.1 + 0.2, which needs 17 significant digits
    // to read back exactly.
    for (double v : {5e-324, 1.7976931348623157e308, -2.5e-7, 0.1 + 0.2, 47.123456789012345})
        EXPECT_EQ(parse_double_or(exact_text(v), std::nan("")), v) << v;
}

}  // namespace
}  // namespace vekt
