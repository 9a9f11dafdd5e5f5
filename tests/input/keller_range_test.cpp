#include "input/keller_range.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vekt {
namespace {

TEST(KellerRange, SetTakesTheSelectedRangeAndHidesThePanel) {
    struct Case {
        const char* selected;  // nullptr: no radio button selected
        int range;
    };
    const Case cases[] = {{"keller_depth_choice_100", 100}, {"keller_depth_choice_30", 30},
                          {"keller_depth_choice_10", 10}, {nullptr, 30}};
    for (const Case& c : cases) {
        testing::TestBench tb;
        ControlModel& m = tb.wb.controls;
        tb.wb.input.keller_sensor_range = 55;
        show_keller_depth_choice_panel(m);
        EXPECT_TRUE(m.visible("keller_depth_choice_set_button"));
        if (c.selected != nullptr) m.set_checked(c.selected, true);
        m.table().at("keller_depth_choice_set_button").on_click(tb.wb);
        EXPECT_EQ(tb.wb.input.keller_sensor_range, c.range);
        for (const char* name : keller_depth_choice_controls) EXPECT_FALSE(m.visible(name)) << name;
    }
}

}  // namespace
}  // namespace vekt
