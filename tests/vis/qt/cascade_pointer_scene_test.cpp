// The cascade pointer of an XYZ plot the user's way: the example recording loaded, the cascade
// and a root made with its cells, an XYZ plot made with the selector ring and its cascade filter
// switched on its marked-event cell; then, on that cell, Ctrl + Shift + press pushes the plot's
// points into a sub-node, and the wheel with Ctrl / Shift / Alt / Ctrl + Shift moves the pointer's
// root, layer, cell and the cluster a push takes. The addresses are checked against the samples of
// the plot's points worked out here, and the console report against the record made.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/view/settings_menu_actions.h"
#include "support/view_hand.h"
#include "vis/cascade.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

class CascadePointer : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    int cascade = -1;

    void SetUp() override {
        cascade = win.make_engaged(VisKind::BehaviouralCascade);
        ASSERT_EQ(slot(cascade).kind, VisKind::BehaviouralCascade);
        open_options_page();
        click_at(view, menu_cell(2, 0, W, H));
        ASSERT_EQ(tree().behavioural_cascade_roots.size(), 1u);
    }
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const CascadeTree& tree() const { return wb.vis.cascade.tree; }
    std::int32_t address(std::int64_t i) const { return wb.store.at(169, i); }
    void open_options_page() {
        if (!wb.interaction().menu.which_3d_reset_ready_hold) click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
        if (!wb.vis.which_3d_selected_reset_ready1_hold) click_at(view, menu_cell(1, 0, W, H));
    }
    // A new XYZ plot with its cascade filter on.
    int filtered_plot() {
        const int v = win.make_engaged(VisKind::DotPlot3d);
        open_options_page();
        click_at(view, menu_cell(2, 14, W, H));
        EXPECT_TRUE(slot(v).cascade_filter);
        return v;
    }
    std::vector<std::int64_t> point_samples(int v) const {
        std::vector<std::int64_t> out;
        for (const std::int32_t r : wb.vis.slot_blocks[static_cast<std::size_t>(v)].dots.last.refs)
            out.push_back(slot(v).event_start + r);
        return out;
    }
    void push() { click_at(view, menu_cell(2, 14, W, H), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier); }
};

TEST_F(CascadePointer, PushFromThePlotAndThePointerWheelRows) {
    const int dots = filtered_plot();
    std::set<std::int64_t> pushed;
    for (const std::int64_t i : point_samples(dots))
        if (address(i) == 1) pushed.insert(i);
    ASSERT_FALSE(pushed.empty());
    std::vector<std::int32_t> before(wb.store.channel_span(169).begin(), wb.store.channel_span(169).end());

    // The first push opens root 1, the second makes node 3 from the plot's points.
    push();
    ASSERT_EQ(tree().behaviour_cascade_addresses.size(), 1u);
    EXPECT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(tree().cherry_struct.empty());
    push();
    ASSERT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    ASSERT_EQ(tree().cherry_struct.size(), 1u);
    EXPECT_EQ(tree().cherry_struct[0].origin, 1);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i)
        ASSERT_EQ(address(i), pushed.count(i) ? 3 : before[static_cast<std::size_t>(i)]) << i;

    // Ctrl: one root only, the pointer stays on it.
    wheel(view, menu_cell(2, 14, W, H), true, Qt::ControlModifier);
    EXPECT_EQ(slot(dots).cascade_root_index, 0);
    // Shift: the second layer (node 3); the plot now shows node 3's samples and the console names
    // its record.
    const std::size_t lines = win.t.fakes.console.lines.size();
    wheel(view, menu_cell(2, 14, W, H), true, Qt::ShiftModifier);
    ASSERT_EQ(slot(dots).cascade_layer, 1);
    EXPECT_EQ(slot(dots).cascade_filter_address, 3);
    ASSERT_GT(win.t.fakes.console.lines.size(), lines);
    EXPECT_EQ(win.t.fakes.console.lines[lines], "Behavioural cascade node: XYZ plot, address 3, made from 1");
    const std::vector<std::int64_t> now = point_samples(dots);
    ASSERT_EQ(now.size(), pushed.size());
    for (const std::int64_t i : now) EXPECT_EQ(address(i), 3) << i;
    // Alt: the layer holds one cell; the cell stays 0.
    wheel(view, menu_cell(2, 14, W, H), true, Qt::AltModifier);
    EXPECT_EQ(slot(dots).cascade_cell, 0);
    // Shift down: back to the root's layer, pointing at 1.
    wheel(view, menu_cell(2, 14, W, H), false, Qt::ShiftModifier);
    EXPECT_EQ(slot(dots).cascade_layer, 0);
    EXPECT_EQ(slot(dots).cascade_filter_address, 1);
    // Ctrl + Shift: the cluster a push takes, 0 .. 50; the marked-event filter is untouched.
    const int me = slot(dots).marked_events_value;
    wheel(view, menu_cell(2, 14, W, H), true, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(slot(dots).cascade_push_cluster, 1);
    wheel(view, menu_cell(2, 14, W, H), false, Qt::ControlModifier | Qt::ShiftModifier);
    wheel(view, menu_cell(2, 14, W, H), false, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(slot(dots).cascade_push_cluster, 0);
    EXPECT_EQ(slot(dots).marked_events_value, me);
}

// Two filtered plots: the cascade was linked last to the second, yet a push pressed on the first
// plot's cell (dispatched as its press; the two plots stand on one another in the view) makes the
// sub-node of the first plot's pointer from the first plot's points.
TEST_F(CascadePointer, PushTakesThePlotPressedNotTheLastLinked) {
    const int first = filtered_plot();
    push();
    push();
    ASSERT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    wheel(view, menu_cell(2, 14, W, H), true, Qt::ShiftModifier);
    ASSERT_EQ(slot(first).cascade_filter_address, 3);
    std::set<std::int64_t> in_3;
    for (const std::int64_t i : point_samples(first)) in_3.insert(i);
    ASSERT_FALSE(in_3.empty());
    const int second = filtered_plot();
    ASSERT_EQ(slot(cascade).cascade_source_slot, second);
    ASSERT_EQ(slot(second).cascade_filter_address, 1);

    const MenuHandler act = settings_menu_action("which_3d_dr_marked_events_ready");
    ASSERT_NE(act, nullptr);
    MenuPress p;
    p.slot = first;
    p.button = PressButton::Left;
    p.mods.ctrl = p.mods.shift = true;
    ASSERT_TRUE(act(wb, p));
    ASSERT_EQ(tree().cherry_struct.size(), 2u);
    EXPECT_EQ(tree().cherry_struct[1].origin, 3);
    EXPECT_EQ(tree().cherry_struct[1].address, 7);
    for (const std::int64_t i : in_3) ASSERT_EQ(address(i), 7) << i;
}

}  // namespace
}  // namespace vekt::testing
