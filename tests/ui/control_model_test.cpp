#include <gtest/gtest.h>

#include "app/common/mirrors.h"
#include "app/shell/assembly.h"
#include "controls/control_model.h"
#include "app/common/control_areas.h"

namespace vekt {
namespace {

TEST(ControlTable, EveryControlNameIsUniqueAndFindable) {
    const ControlTable& t = main_window_controls();
    ASSERT_GT(t.size(), 0u);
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
    EXPECT_EQ(m.value("s"), 10);
    m.set_value("s", 10);  // unchanged: no notification
    m.set_text("tb", "7");
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    m.reset();
    EXPECT_EQ(m.text("tb"), "50");
    EXPECT_EQ(m.value("s"), 0);
}

TEST(ControlModel, MirrorBindingsCopyAndCompare) {
    ControlModel m(main_window_controls());
    Mirrors mirrors;
    const ControlDef& d = m.table().at("stay_on_top");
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
    EXPECT_EQ(parse_int_or("4x", 9), 9);
    EXPECT_EQ(parse_int_or("", 9), 9);
    EXPECT_EQ(parse_int_or("99999999999", 9), 9);
    EXPECT_DOUBLE_EQ(parse_double_or("1.5", 0), 1.5);
    EXPECT_DOUBLE_EQ(parse_double_or("1,5", 2), 2);
}

}  // namespace
}  // namespace vekt
