// The current marked-event value has one owner, `MarkedEventsState::marked_event_value`: the
// reaction of any of the three boxes that show it sets it (a text that is not a value 0..9 counts
// as 1), and the horizontal-line crossings and the in-view marking take it from there.
#include <gtest/gtest.h>

#include <string>

#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

TEST(MarkingValue, ATypedValueReachesTheOwnerAndEveryBox) {
    struct Case {
        const char* typed;
        int value;
    };
    const char* boxes[] = {"marked_events_category_value_tb", "expression_build_marked_events_category_value_tb",
                           "bookmarks_me_value_tb"};
    for (const char* box : boxes)
        for (const Case& k : {Case{"5", 5}, Case{" 9 ", 9}, Case{"0", 0}, Case{"", 1}, Case{"12", 1}, Case{"-2", 1},
                              Case{"x", 1}}) {
            SCOPED_TRACE(std::string(box) + " <- \"" + k.typed + "\"");
            TestBench b;
            Workbench& wb = b.wb;
            wb.marks.marked_event_value = 3;
            wb.controls.set_text(box, k.typed);
            wb.controls.table().at(box).on_change(wb);
            EXPECT_EQ(wb.marks.marked_event_value, k.value);
            for (const char* shown : boxes) EXPECT_EQ(wb.controls.text(shown), std::to_string(k.value)) << shown;
        }
}

// A value typed without the reaction (a box written by the program) is taken when a tool reads
// the boxes, and the owner follows.
TEST(MarkingValue, TheToolsReadingTheBoxesSetTheOwner) {
    TestBench b;
    Workbench& wb = b.wb;
    wb.controls.set_text("marked_events_category_value_tb", "4");
    EXPECT_EQ(current_marked_event_value(wb), 4);
    EXPECT_EQ(wb.marks.marked_event_value, 4);
    EXPECT_EQ(wb.controls.text("bookmarks_me_value_tb"), "4");
}

}  // namespace
}  // namespace vekt::testing
