// The keys' table: every key the view answers to has its row, the rows fire on their keys and
// modifiers only, and the number pad builds and commits its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/view/view_input.h"
#include "app/view/view_keys.h"
#include "app/common/workbench.h"
#include "support/test_support.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

// Counts the matching rows instead of stopping at the first, so a key that lost a row and a key
// that gained one both show up as a wrong number.
int rows_for(int key, Modifiers m) {
    int n = 0;
    for (const KeyRow& r : key_rows()) n += key_row_matches(r, key, m) ? 1 : 0;
    return n;
}

TEST(ViewKeys, EveryKeyOfTheViewHasItsRowsAndOtherKeysNone) {
    const Modifiers none{}, shift{false, true, false}, ctrl{true, false, false};
    struct Case {
        int key;
        Modifiers m;
        int rows;
    };
    // The counts are exact, so a new row for one of these keys means raising its number here.
    // Modifiers change the result: 'M' matches two rows alone and three with Ctrl. 'A' has two
    // rows and 'a' none, so a letter is looked up by its capital code.
    const Case cases[] = {
        {key_f1, none, 1},    {key_f5, none, 1},        {key_escape, none, 1},     {key_enter, none, 1},
        {key_keypad_enter, none, 1}, {'A', none, 2},    {'Z', ctrl, 2},            {' ', none, 1},
        {'0', none, 1},       {'9', none, 1},           {key_backspace, none, 1},  {key_delete, none, 1},
        {'.', none, 1},       {'-', none, 1},           {key_f2, none, 1},         {key_f2, shift, 1},
        {key_f3, none, 1},    {key_f3, shift, 2},       {key_f4, none, 1},         {'a', none, 0},
        {'/', none, 0},       {0x1000031 + 10, none, 0}, {'/', ctrl, 1},         {'M', none, 2},
        {'M', ctrl, 3},       {'F', none, 2},           {'B', ctrl, 3},            {'K', none, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(rows_for(c.key, c.m), c.rows) << std::hex << c.key;
}

TEST(ViewKeys, F2TogglesTheEngagedSlotOnlyAndF4NeedsADeadReckonedFirstSlot) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    view_focus_changed(wb, true);
    InteractionState& s = wb.interaction();
    // With no visualisation created yet, both keys report themselves as not handled and leave the
    // flags alone.
    EXPECT_FALSE(panel1_KeyDown(wb, key_f2, {}));
    EXPECT_FALSE(panel1_KeyDown(wb, key_f4, {}));
    EXPECT_FALSE(s.slot_dr_overlay_gps[0]);
    wb.vis.myVizCreated = 2;
    wb.vis.myViz[0].kind = VisKind::DeadReckoning;
    // The engaged slot counts from 1 while the flag arrays count from 0, so engaging 2 must flip
    // index 1. F4 is judged by slot 0, whichever slot is engaged.
    wb.vis.which_3d_engaged = 2;
    EXPECT_TRUE(panel1_KeyDown(wb, key_f2, {}));
    EXPECT_TRUE(s.slot_quat_attitude[1]);
    EXPECT_FALSE(s.slot_quat_attitude[0]);
    EXPECT_EQ(b.fakes.console.lines.back(), "F2 - Toggle enable quaternion based derivation of heading pitch and roll (enabled)");
    EXPECT_TRUE(panel1_KeyDown(wb, key_f2, {}));
    EXPECT_FALSE(s.slot_quat_attitude[1]);
    EXPECT_EQ(b.fakes.console.lines.back(), "F2 - Toggle enable quaternion based derivation of heading pitch and roll (disabled)");
    EXPECT_TRUE(panel1_KeyDown(wb, key_f4, {}));
    EXPECT_TRUE(s.slot_dr_overlay_gps[0]);
}

TEST(ViewKeys, TheNumberPadBuildsItsTextAndEnterCommitsIt) {
    InteractionState s;
    // 1 2 . 5, then Del, 7: "12.7"; a minus only starts an empty text.
    set_numerical_value(s, 1, 1);
    // The last two arguments are the button's row and column. The next call, (4, 3), is the minus,
    // ignored because the text is already "12"; (4, 1) is the point and (5, 3) is Del.
    set_numerical_value(s, 1, 2);
    set_numerical_value(s, 4, 3);
    set_numerical_value(s, 4, 1);
    set_numerical_value(s, 2, 2);
    set_numerical_value(s, 5, 3);
    set_numerical_value(s, 3, 1);
    EXPECT_EQ(s.which_3d_input_string, "12.7");
    EXPECT_FALSE(s.which_input_3d_string_neg);
    // Row 0, column 0 stands for Enter. It also empties the text, which the following minus needs
    // in order to be accepted.
    set_numerical_value(s, 0, 0);
    EXPECT_DOUBLE_EQ(s.numpad_committed, 12.7);
    EXPECT_TRUE(s.which_3d_input_string.empty());
    set_numerical_value(s, 4, 3);
    set_numerical_value(s, 3, 3);
    set_numerical_value(s, 4, 2);
    EXPECT_EQ(s.which_3d_input_string, "-90");
    EXPECT_TRUE(s.which_input_3d_string_neg);
    set_numerical_value(s, 0, 0);
    EXPECT_DOUBLE_EQ(s.numpad_committed, -90);
    // Clr empties; an unparsable text commits 0.
    set_numerical_value(s, 4, 1);
    // Two points give a text that is no number. The value committed before was -90, so the 0 can
    // only come from this commit.
    set_numerical_value(s, 4, 1);
    set_numerical_value(s, 0, 0);
    EXPECT_DOUBLE_EQ(s.numpad_committed, 0);
    set_numerical_value(s, 2, 3);
    set_numerical_value(s, 5, 1);
    EXPECT_TRUE(s.which_3d_input_string.empty());
}

}  // namespace
}  // namespace vekt::testing
