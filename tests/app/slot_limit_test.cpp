// The creating keys, and the slot limit on every path that makes a slot: the example recording
// loaded, slots made with the ring and the keys as a user makes them until 18 exist, then each
// creating path tried (the ring and its preset, every creating key, the copy cell, the cluster menu's histogram
// and node-to-node cells, the histogram subtraction and the track's bearing-error rose): each is
// refused with the limit's message and the board keeps its 18 slots.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "support/menu_hand.h"
#include "support/test_support.h"
#include "vis/interaction_state.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

class SlotLimit : public MenuHandTest {
protected:
    VisState& vs = wb.vis;

    void SetUp() override {
        MenuHandTest::SetUp();
        view_focus_changed(wb, true);
    }
    void release_engaged() {
        if (vs.which_3d_engaged != 0) click(background(), PressButton::Right, ctrl);
        ASSERT_EQ(vs.which_3d_engaged, 0);
    }
    void key(int k, Modifiers m = none) {
        release_engaged();
        panel1_KeyDown(wb, k, m);
    }
    // A Shift drag of the engaged slot from its handle to `to`, so that it has a handle of its own.
    void move_engaged_to(Px to) {
        const Visualisation& v = slot(vs.which_3d_engaged - 1);
        const Px from{v.screen_x, v.screen_y};
        press(from, PressButton::Left, shift);
        PointerInput i = in(to, shift);
        i.left = true;
        panel1_MouseMove(wb, i);
        release(to, PressButton::Left, shift);
        ASSERT_NEAR(v.screen_x, to.x, 2);
        ASSERT_NEAR(v.screen_y, to.y, 2);
    }
    // The options page of the engaged slot: the reset cell held (right press), then its first
    // value row.
    void open_options_page() {
        if (!wb.interaction().menu.which_3d_reset_ready_hold) click(cell("which_3d_reset_ready"), PressButton::Right);
        if (!vs.which_3d_selected_reset_ready1_hold) click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(wb.interaction().menu.which_3d_reset_ready_hold);
        ASSERT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    }
};

struct KeyCase {
    int key;
    Modifiers m;
    VisKind kind;
    std::array<int, 3> axes;  // channel selections of a dot plot; unchecked for other kinds
};

const KeyCase key_cases[] = {
    {'A', none, VisKind::DotPlot3d, {5, 7, 9}}, {'A', ctrl, VisKind::DotPlot3d, {4, 6, 8}}, {'B', none, VisKind::Histogram, {}},  {'C', none, VisKind::PointCompass, {}},
    {'O', none, VisKind::OrientationSphere, {}},        {'R', none, VisKind::Rose, {}},        {'V', none, VisKind::DeviceOrientation, {}}, {'P', none, VisKind::ParallelCoordinates, {}},
    {'D', none, VisKind::DeadReckoning, {}},       {'M', none, VisKind::DotPlot3d, {11, 15, 19}},
};

// Each creating key makes one slot of its kind in the middle of the view, engaged; F makes the
// preset of four; a second parallel-coordinates slot is not made.
TEST_F(SlotLimit, EachCreatingKeyMakesItsKind) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + (c.m.ctrl ? " with Ctrl" : ""));
        const int before = vs.myVizCreated;
        key(c.key, c.m);
        ASSERT_EQ(vs.myVizCreated, before + 1);
        const Visualisation& z = slot(before);
        EXPECT_EQ(z.kind, c.kind);
        EXPECT_EQ(vs.which_3d_engaged, before + 1);
        EXPECT_EQ(z.screen_x, W / 2);
        EXPECT_EQ(z.screen_y, H / 2);
        if (c.kind == VisKind::DotPlot3d) {
            EXPECT_EQ(z.channel_1, c.axes[0]);
            EXPECT_EQ(z.channel_2, c.axes[1]);
            EXPECT_EQ(z.channel_3, c.axes[2]);
        }
    }
    const int n = vs.myVizCreated;
    key('P');
    EXPECT_EQ(vs.myVizCreated, n) << "one parallel-coordinates slot only";
    key('F');
    ASSERT_EQ(vs.myVizCreated, n + 4);
    const VisKind kinds[4] = {VisKind::DotPlot3d, VisKind::Histogram, VisKind::Histogram, VisKind::Histogram};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(slot(n + k).kind, kinds[k]);
    // Letters that make nothing.
    key('K');
    key('Z', ctrl);
    EXPECT_EQ(vs.myVizCreated, n + 4);
}

TEST_F(SlotLimit, EveryCreatingPathIsRefusedWithTheLimitsMessageAt18Slots) {
    // The slots the composite cells start from: an XYZ plot with clustering on, two histograms of
    // equal bins, a dead-reckoned track.
    const int dots = make_engaged(VisKind::DotPlot3d);
    move_engaged_to(pixel(1.0, 0.5));
    open_options_page();
    click(cell("which_3d_kmeans_cluster_ready"));
    ASSERT_TRUE(slot(dots).clustering_on);
    const int hist = make_engaged(VisKind::Histogram);
    move_engaged_to(pixel(1.8, 0.5));
    make_engaged(VisKind::Histogram);
    move_engaged_to(pixel(1.0, -0.6));
    const int track = make_engaged(VisKind::DeadReckoning);
    move_engaged_to(pixel(1.8, -0.6));
    // Then the ring and the keys until the board is full.
    int turn = 0;
    while (vs.myVizCreated < max_vis_slots) {
        const int before = vs.myVizCreated;
        if (turn++ % 2 == 0)
            make_engaged(VisKind::DotPlot2d);
        else
            key('B');
        ASSERT_EQ(vs.myVizCreated, before + 1);
    }
    ASSERT_EQ(vs.myVizCreated, 18);
    const std::string limit = vis_limit_message(18);

    // The ring says it under the pointer, in the ring, rather than in a box.
    release_engaged();
    click(background(), PressButton::Right, ctrl);
    move(ring_item(1));
    EXPECT_EQ(wb.interaction().ring.refused, limit);
    click(ring_item(1));
    EXPECT_EQ(vs.myVizCreated, 18);

    struct Path {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Path> paths = {
        {"key A", [&] { key('A'); }},
        {"key A with Ctrl", [&] { key('A', ctrl); }},
        {"key B", [&] { key('B'); }},
        {"key C", [&] { key('C'); }},
        {"key O", [&] { key('O'); }},
        {"key R", [&] { key('R'); }},
        {"key V", [&] { key('V'); }},
        {"key P", [&] { key('P'); }},
        {"key D", [&] { key('D'); }},
        {"key M", [&] { key('M'); }},
        {"key M with Ctrl", [&] { key('M', ctrl); }},
        {"key F", [&] { key('F'); }},
        {"the ring's preset of four slots",
         [&] {
             release_engaged();
             click(background(), PressButton::Right, ctrl);
             move(ring_item(ring_preset_item));
             click(ring_item(ring_preset_item));
         }},
        {"the copy cell",
         [&] {
             engage(hist);
             click(cell("which_3d_copy_instance_ready"));
         }},
        {"the cluster menu's histogram",
         [&] {
             engage(dots);
             open_options_page();
             click(cell("which_3d_convert_clusters_to_marked_events"));
         }},
        {"the cluster menu's node-to-node graph",
         [&] {
             engage(dots);
             open_options_page();
             click(cell("which_3d_generate_node_to_node_vis"));
         }},
        {"the histogram subtraction",
         [&] {
             engage(hist);
             click(cell("which_3d_1d2d_hist_log_amp_ready"), PressButton::Left, ctrl);
             EXPECT_FALSE(slot(hist).hist_subtract_on);
         }},
        {"the track's bearing-error rose",
         [&] {
             engage(track);
             open_options_page();
             click(cell("which_3d_dr_correction_hairs_ready"), PressButton::Left, Modifiers{false, false, true});
             EXPECT_FALSE(slot(track).bearing_error_link);
         }},
    };
    std::array<VisKind, 18> kinds{};
    for (int i = 0; i < 18; ++i) kinds[static_cast<std::size_t>(i)] = slot(i).kind;
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        b.fakes.prompts.shown.clear();
        p.act();
        EXPECT_EQ(vs.myVizCreated, 18);
        ASSERT_FALSE(b.fakes.prompts.shown.empty());
        EXPECT_EQ(b.fakes.prompts.last_text(), limit);
        for (int i = 0; i < 18; ++i) EXPECT_EQ(slot(i).kind, kinds[static_cast<std::size_t>(i)]) << "slot " << i;
    }
    EXPECT_FALSE(slot(dots).kmeans_consecutive_exists);
}

}  // namespace
}  // namespace vekt::testing
