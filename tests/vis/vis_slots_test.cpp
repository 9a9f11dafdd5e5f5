/*
 * Runs the slot board through its life: creating, copying, deleting, arranging and animating
 * visualisations held in one VisState. Slots are packed from index 0, and myVizCreated counts
 * them. Each record in myViz has a data block at the same index in slot_blocks, so a deletion has
 * to shift both together. Links between slots are kept either as slot indexes or as idents, and a
 * deletion must not leave them pointing at something gone. Animations advance one step per call,
 * so the tests loop until the step function reports nothing left to do.
 */
#include <gtest/gtest.h>

#include <deque>

#include "platform/fake/fake_platform.h"
#include "vis/vis_slots.h"

namespace vekt {
namespace {

// Hands out the queued numbers in order and then 4242 for ever, so a test can force the same ident
// to be drawn twice.
class ScriptedRandom : public RandomSource {
public:
    std::deque<std::uint32_t> values;
    std::uint32_t next() override {
        if (values.empty()) return 4242;
        auto v = values.front();
        values.pop_front();
        return v;
    }
    double uniform() override { return 0.5; }
};

// A board with an environment of 1000 events and a visible window covering samples 0 to 999. env
// keeps pointers to the random and console members of the same object, so a copied Fixture would
// still use those of the original.
struct Fixture {
    VisState vs;
    SeededRandom random;
    CapturedConsole console;
    VisEnv env;
    Fixture() {
        env.Left_extreme_value = 0;
        env.Right_extreme_value = 999;
        env.target_events = 1000;
        env.events_per_file = 1000;
        env.GPS_coords = 4;
        env.random = &random;
        env.console = &console;
        set_visualisation_names(vs);
    }
    // Returns the index of the new slot, or -1 when the slot is refused.
    int create(VisKind kind) { return create_new_visualisation(vs, env, CreateArgs{.kind = kind}); }
};

TEST(VisSlots, SlotLimitTextIsParsedAndClamped) {
    CapturedConsole console;
    // Text that is not a number, or is empty, falls back to 8. Numbers are held within 1 to 18, so
    // 40 gives 18 and both 0 and -3 give 1.
    struct Case {
        const char* text;
        std::int32_t expected;
    } cases[] = {{"18", 18}, {"5", 5}, {"abc", 8}, {"", 8}, {"40", 18}, {"0", 1}, {"-3", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_slot_limit(c.text, &console), c.expected);
    }
    // The front line was logged by the first case, "18", so that case has to stay first in the
    // table.
    EXPECT_EQ(console.lines.front(), "maxNumberOfVisualisations --> 18");
}

TEST(VisSlots, CreateAppendsEngagesAndRefusesAtTheLimit) {
    Fixture f;
    for (int i = 0; i < max_vis_slots; ++i) {
        ASSERT_EQ(f.create(VisKind::DotPlot3d), i);
        // which_3d_engaged counts from one while slot indexes count from zero: creating slot 0
        // sets it to 1, and 0 is left to mean that no slot is engaged.
        EXPECT_EQ(f.vs.which_3d_engaged, i + 1);
        EXPECT_EQ(f.vs.myVizCreated, i + 1);
    }
    EXPECT_EQ(f.create(VisKind::DotPlot2d), -1);
    EXPECT_EQ(f.vs.myVizCreated, max_vis_slots);
    // A limit larger than the record array is never used as such.
    Fixture g;
    // A limit below the array size is respected: the fourth creation is refused although records
    // are still free.
    g.vs.maxNumberOfVisualisations = 3;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(g.create(VisKind::DotPlot2d), i);
    EXPECT_EQ(g.create(VisKind::DotPlot2d), -1);
}

TEST(VisSlots, SecondParallelCoordinatesSlotIsNotCreated) {
    Fixture f;
    EXPECT_EQ(f.create(VisKind::ParallelCoordinates), 0);
    EXPECT_EQ(f.create(VisKind::ParallelCoordinates), -1);
    EXPECT_EQ(f.vs.myVizCreated, 1);
}

TEST(VisSlots, KindNamesAndKindDefaults) {
    Fixture f;
    f.create(VisKind::Rose);
    f.create(VisKind::Histogram);
    f.create(VisKind::NodeToNode);
    const auto& rose = f.vs.myViz[0];
    EXPECT_EQ(rose.name, "Rose plot");
    EXPECT_EQ(rose.tilt, 0.0);
    EXPECT_EQ(rose.turn, 0.0);
    EXPECT_EQ(rose.rotation_sphere_size, 1.0f);
    const auto& hist = f.vs.myViz[1];
    EXPECT_EQ(hist.name, "1D/2D histogram");
    EXPECT_EQ(hist.tilt, -75.0);
    EXPECT_EQ(hist.turn, 315.0);
    EXPECT_FALSE(hist.axes_shown);
    EXPECT_EQ(hist.channel_1, 5);
    EXPECT_EQ(hist.cluster_names.size(), 200u);
    EXPECT_EQ(hist.cluster_names[199], "Cluster #200");
    // The rotation starts as an identity matrix, of which the first two elements are sampled here.
    EXPECT_EQ(hist.rotation[0], 1.f);
    EXPECT_EQ(hist.rotation[1], 0.f);
    EXPECT_EQ(f.vs.myViz[2].name, "Node-to-node");
    // The link is stored at both ends by zero-based index: the node plot in slot 2 reads from the
    // histogram in slot 1, and slot 1 points back to 2.
    EXPECT_EQ(f.vs.myViz[2].n2n_source_slot, 1);
    EXPECT_TRUE(f.vs.myViz[1].n2n_linked);
    EXPECT_EQ(f.vs.myViz[1].n2n_target_slot, 2);
    EXPECT_EQ(kind_name(VisKind::Rose, true), "Bearing error");
    EXPECT_EQ(f.vs.visualisation_names[14], "Full Magnetometry");
}

TEST(VisSlots, IdentCollisionDrawsAgain) {
    Fixture f;
    ScriptedRandom r;
    // The first slot takes 10000123 and gets ident 123. The second draws 123 twice, finds it in
    // use each time, and settles on 77.
    r.values = {10000123, 123, 123, 77};  // 10000123 % 10^7 == 123
    f.env.random = &r;
    f.create(VisKind::DotPlot2d);
    f.create(VisKind::DotPlot2d);
    EXPECT_EQ(f.vs.myViz[0].ident, 123);
    EXPECT_EQ(f.vs.myViz[1].ident, 77);
}

TEST(VisSlots, GrowthTakesFourteenFramesWithoutTheRing) {
    Fixture f;
    f.create(VisKind::DotPlot3d);
    // The list starts with the size at creation and gains one entry per step that reports work, so
    // fourteen entries mean thirteen steps. Thirteen times 0.05 makes the final 0.65.
    std::vector<float> sizes{f.vs.myViz[0].size};
    while (step_vis_animations(f.vs)) sizes.push_back(f.vs.myViz[0].size);
    ASSERT_EQ(sizes.size(), 14u);
    EXPECT_EQ(sizes.front(), 0.0f);
    EXPECT_FLOAT_EQ(sizes[1], 0.05f);
    EXPECT_EQ(sizes.back(), 0.65f);

    Fixture g;
    // With the selector menu on, a new slot has its full size of 0.5 and a finished transition at
    // once, so the first animation step finds nothing to do.
    g.vs.new_selector_menu = true;
    g.create(VisKind::Histogram);
    EXPECT_EQ(g.vs.myViz[0].size, 0.5f);
    EXPECT_EQ(g.vs.myViz[0].transition_progress, 100.0);
    EXPECT_FALSE(step_vis_animations(g.vs));
}

TEST(VisSlots, CopyGetsFreshIdentNoLinksAndIsRefusedFromSeventeen) {
    Fixture f;
    f.create(VisKind::Rose);
    // src is read again after the copy has been added, so the records must not move in memory when
    // a slot is appended.
    auto& src = f.vs.myViz[0];
    src.bearing_error_link = true;
    src.source_slot = 3;
    src.subtract_partner_ident = 55;
    // A marker in the data block, to show that the copy takes over the block's contents as well as
    // the record.
    f.vs.slot_blocks[0].new_3d_data_array[5] = 2.5;
    ASSERT_EQ(which_3d_copy_instance(f.vs, f.env, 0), 1);
    const auto& c = f.vs.myViz[1];
    EXPECT_EQ(c.name, "Rose plot (Copy)");
    EXPECT_NE(c.ident, src.ident);
    EXPECT_FALSE(c.bearing_error_link);
    EXPECT_EQ(c.subtract_partner_ident, 0);
    EXPECT_EQ(c.desk_x, src.desk_x);
    EXPECT_EQ(f.vs.slot_blocks[1].new_3d_data_array[5], 2.5);
    EXPECT_EQ(f.vs.which_3d_engaged, 1);  // the copy is not engaged

    while (f.vs.myVizCreated < 16) f.create(VisKind::DotPlot2d);
    // With 16 slots a copy still succeeds and takes index 16. At 17 the next copy is refused,
    // while an ordinary creation can still fill the last place, index 17.
    EXPECT_EQ(which_3d_copy_instance(f.vs, f.env, 0), 16);
    EXPECT_EQ(which_3d_copy_instance(f.vs, f.env, 0), -1);
    EXPECT_EQ(f.create(VisKind::DotPlot2d), 17);
}

TEST(VisSlots, DeleteShiftsRecordsAndEveryBlockWithoutGaps) {
    Fixture f;
    for (VisKind k : {VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Histogram}) f.create(k);
    // The idents are saved by value because the deletion moves the records to other indexes.
    const std::int32_t id1 = f.vs.myViz[1].ident, id2 = f.vs.myViz[2].ident;
    // Four different arrays in two blocks get distinct markers, so an array left behind by the
    // shift, or moved from the wrong block, shows up as a wrong number.
    f.vs.slot_blocks[1].new_3d_temp_data_array[0] = 11.f;
    f.vs.slot_blocks[1].new_3d_temp_data_array_origin[0] = 12.f;
    f.vs.slot_blocks[2].opengl_3d_graph_array_new_vis_temp[3] = 13.f;
    f.vs.slot_blocks[2].sky_sphere_new_vis[4] = 14.f;
    ASSERT_EQ(f.vs.which_3d_engaged, 3);
    ASSERT_TRUE(delete_visualisation(f.vs, 0));
    EXPECT_EQ(f.vs.myVizCreated, 2);
    EXPECT_EQ(f.vs.myViz[0].ident, id1);
    EXPECT_EQ(f.vs.myViz[1].ident, id2);
    EXPECT_EQ(f.vs.slot_blocks[0].new_3d_temp_data_array[0], 11.f);
    EXPECT_EQ(f.vs.slot_blocks[0].new_3d_temp_data_array_origin[0], 12.f);
    EXPECT_EQ(f.vs.slot_blocks[1].opengl_3d_graph_array_new_vis_temp[3], 13.f);
    EXPECT_EQ(f.vs.slot_blocks[1].sky_sphere_new_vis[4], 14.f);
    // The block behind the last remaining slot must be emptied, not left with a second copy of the
    // shifted data, and its record goes back to the General kind.
    EXPECT_TRUE(f.vs.slot_blocks[2].new_3d_temp_data_array.empty());
    EXPECT_EQ(f.vs.myViz[2].kind, VisKind::General);
    // Slot index 2 was engaged as number 3. It now sits at index 1, so the number drops to 2 along
    // with it.
    EXPECT_EQ(f.vs.which_3d_engaged, 2);
    // A new slot in the freed place starts clean.
    f.create(VisKind::DotPlot2d);
    EXPECT_EQ(f.vs.slot_blocks[2].new_3d_temp_data_array[0], 0.f);
}

TEST(VisSlots, DeletingTheOnlySlotReleasesThePointer) {
    Fixture f;
    f.create(VisKind::DotPlot2d);
    ASSERT_TRUE(delete_visualisation(f.vs, 0));
    EXPECT_EQ(f.vs.myVizCreated, 0);
    EXPECT_EQ(f.vs.which_3d_engaged, 0);
    EXPECT_TRUE(f.vs._2d_graphs_controllable);
    // A deletion on an empty board is refused and returns false.
    EXPECT_FALSE(delete_visualisation(f.vs, 0));
}

TEST(VisSlots, DeleteRefusalsAndLinks) {
    Fixture f;
    f.create(VisKind::DeadReckoning);
    CreateArgs rose{.kind = VisKind::Rose, .bearing_error_roseplot = true};
    // The link flag is set before the rose plot is created, and the new plot then records slot 0
    // as its source.
    f.vs.myViz[0].bearing_error_link = true;
    ASSERT_EQ(create_new_visualisation(f.vs, f.env, rose), 1);
    EXPECT_EQ(f.vs.myViz[1].source_slot, 0);
    // A dead-reckoning slot cannot go while its rose plot exists. The refusal only raises a flag;
    // the message appears when the pending warnings are shown, which also clears the flag.
    EXPECT_FALSE(delete_visualisation(f.vs, 0));
    EXPECT_TRUE(f.vs.which_3d_warn_user_delete_linked_roseplot_first_before_delete_dr_vis_go);
    ScriptedPrompts prompts;
    show_pending_vis_warnings(f.vs, prompts);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.last_text(), delete_linked_roseplot_message);
    EXPECT_FALSE(f.vs.which_3d_warn_user_delete_linked_roseplot_first_before_delete_dr_vis_go);
    // Deleting the rose plot first clears the link on its source, and only then does the deletion
    // of slot 0 succeed.
    ASSERT_TRUE(delete_visualisation(f.vs, 1));
    EXPECT_FALSE(f.vs.myViz[0].bearing_error_link);
    EXPECT_TRUE(delete_visualisation(f.vs, 0));

    Fixture g;
    g.create(VisKind::Dubai);
    // A Dubai plot cannot be deleted while its processing flag is set.
    g.vs.which_3d_dubai_plot_processing = true;
    EXPECT_FALSE(delete_visualisation(g.vs, 0));
}

TEST(VisSlots, DeletedSubtractionPartnerLeavesNoLinks) {
    Fixture f;
    for (int i = 0; i < 3; ++i) f.create(VisKind::Histogram);
    auto& a = f.vs.myViz[0];
    auto& b = f.vs.myViz[1];
    auto& d = f.vs.myViz[2];
    // Slot a subtracts b and the result is shown in d. Each of the three holds the idents of the
    // other two, so removing b has to clear links in both remaining slots.
    a.hist_subtract_on = true;
    a.subtract_partner_ident = b.ident;
    a.difference_ident = d.ident;
    b.subtract_owner_ident = a.ident;
    b.difference_ident = d.ident;
    d.is_hist_difference = true;
    d.subtract_owner_ident = a.ident;
    d.subtract_partner_ident = b.ident;
    // Taken before the deletion, because b is a reference to slot 1, which holds the former d
    // afterwards.
    const std::int32_t gone = b.ident;
    ASSERT_TRUE(delete_visualisation(f.vs, 1));
    for (int i = 0; i < f.vs.myVizCreated; ++i) {
        const auto& v = f.vs.myViz[i];
        EXPECT_NE(v.subtract_partner_ident, gone);
        EXPECT_NE(v.subtract_owner_ident, gone);
        EXPECT_NE(v.difference_ident, gone);
    }
    EXPECT_FALSE(f.vs.myViz[0].hist_subtract_on);
    // Index 1 is now the former difference histogram. Having lost one of its inputs, it is no
    // longer marked as a difference.
    EXPECT_FALSE(f.vs.myViz[1].is_hist_difference);
}

TEST(VisSlots, ClearTheBoardArrangesInTwentyFiveSteps) {
    Fixture f;
    f.vs.new_selector_menu = true;
    f.create(VisKind::DotPlot2d);
    which_3d_clear_the_board(f.vs, 0, 0, 0);
    int steps = 0;
    while (step_vis_animations(f.vs)) ++steps;
    EXPECT_EQ(steps, 25);
    EXPECT_DOUBLE_EQ(f.vs.myViz[0].desk_x, 0.0);
    EXPECT_DOUBLE_EQ(f.vs.myViz[0].desk_y, 0.8);
    EXPECT_FLOAT_EQ(f.vs.myViz[0].size, 0.5f);

    Fixture g;
    g.vs.new_selector_menu = true;
    for (int i = 0; i < 5; ++i) g.create(VisKind::DotPlot2d);
    // The fifth slot is left out of the count as well as the movement, so the other four get the
    // row meant for four plots, 0.7 apart.
    g.vs.myViz[4].is_hist_difference = true;
    g.vs.myViz[4].desk_x = 0.3;
    which_3d_clear_the_board(g.vs, 0, 0, 0);
    while (step_vis_animations(g.vs)) {
    }
    const double xs[] = {-1.4, -0.7, 0.0, 0.7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.vs.myViz[i].desk_x, xs[i], 1e-12);
        EXPECT_DOUBLE_EQ(g.vs.myViz[i].desk_y, 1.2);
        EXPECT_FLOAT_EQ(g.vs.myViz[i].size, 0.2f);
    }
    EXPECT_EQ(g.vs.myViz[4].desk_x, 0.3);  // a difference histogram stays where it is
}

TEST(VisSlots, BoardArrangementsForSubtractionAndFourPlots) {
    Fixture f;
    f.vs.new_selector_menu = true;
    for (int i = 0; i < 4; ++i) f.create(VisKind::Histogram);
    // Number 4 is the slot at index 3, which this arrangement must leave alone.
    f.vs.which_3d_engaged = 4;
    f.vs.myViz[3].desk_x = 0.9;
    // The last two arguments are zero-based indexes: 1 is the spare and 2 the mother.
    which_3d_clear_the_board(f.vs, 2, 1, 2);
    while (step_vis_animations(f.vs)) {
    }
    EXPECT_NEAR(f.vs.myViz[1].desk_x, 0.0, 1e-12);  // spare
    EXPECT_NEAR(f.vs.myViz[1].desk_y, 0.0, 1e-12);
    EXPECT_FLOAT_EQ(f.vs.myViz[1].size, 0.7f);
    EXPECT_NEAR(f.vs.myViz[2].desk_x, -1.5, 1e-12);  // mother
    EXPECT_NEAR(f.vs.myViz[0].desk_x, -1.4, 1e-12);  // others on the row y = 0.8
    EXPECT_NEAR(f.vs.myViz[0].desk_y, 0.8, 1e-12);
    EXPECT_FLOAT_EQ(f.vs.myViz[0].size, 0.25f);
    EXPECT_EQ(f.vs.myViz[3].desk_x, 0.9);  // the engaged slot stays

    for (int i = 0; i < 4; ++i) {
        f.vs.myViz[i].board_order = i + 1;
        f.vs.myViz[i].size = 0.5f;
    }
    f.vs.myViz[2].desk_x = 0.3;
    which_3d_clear_the_board(f.vs, 3, 0, 0);
    while (step_vis_animations(f.vs)) {
    }
    EXPECT_NEAR(f.vs.myViz[2].desk_y, 0.7, 1e-12);
    EXPECT_EQ(f.vs.myViz[2].desk_x, 0.3);                   // x targets are not applied
    // The size would go from 0.5 to 0.25, but with each step scaled by 0.8 it covers only 0.2 of
    // that 0.25 and ends at 0.3.
    EXPECT_FLOAT_EQ(f.vs.myViz[2].size, 0.5f + 0.8f * (0.25f - 0.5f));  // each size step scaled by 0.8
}

TEST(VisSlots, DotPlotTransitionReachesTargetInTwentyPasses) {
    Fixture f;
    f.vs.new_selector_menu = true;
    f.create(VisKind::DotPlot3d);
    auto& v = f.vs.myViz[0];
    auto& b = f.vs.slot_blocks[0];
    // Two points of three coordinates each make the six values that move from 0 to 1 up to 6.
    v.point_count = 2;
    for (int j = 0; j < 6; ++j) {
        b.new_3d_temp_data_array_origin[j] = 0.f;
        b.new_3d_temp_data_array[j] = 1.f + j;
    }
    v.transition_progress = 0;
    v.transition_pending = true;
    int passes = 0;
    // Each pass adds 5 percent, so the tenth lands exactly on 50 and the twentieth on 100. The
    // loop has no other exit: a transition that stalls would hang the test.
    while (v.transition_progress < 100.0) {
        check_3d_transitions(f.vs, 1000, 1000);
        ++passes;
        if (v.transition_progress == 50.0) {
            EXPECT_DOUBLE_EQ(b.new_3d_data_array[1], 1.0);  // mean of 0 and 2
        }
    }
    EXPECT_EQ(passes, 20);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(b.new_3d_data_array[j], 1.0 + j);
    EXPECT_FALSE(v.transition_pending);
    EXPECT_FALSE(check_3d_transitions(f.vs, 1000, 1000));
}

TEST(VisSlots, TransitionOffTheGridStillEnds) {
    Fixture f;
    f.create(VisKind::DotPlot2d);
    // From 97 a step of 5 gives 102 and passes over 100. The progress has to be capped there, and
    // the pending flag cleared, or a test for exactly 100 would never be met.
    f.vs.myViz[0].transition_progress = 97.0;
    f.vs.myViz[0].transition_pending = true;
    check_3d_transitions(f.vs, 1000, 1000);
    EXPECT_EQ(f.vs.myViz[0].transition_progress, 100.0);
    EXPECT_FALSE(f.vs.myViz[0].transition_pending);
}

TEST(VisSlots, PixelCentresFollowTheDesk) {
    Fixture f;
    f.vs.new_selector_menu = true;
    f.create(VisKind::DotPlot2d);
    f.vs.myViz[0].desk_x = 1.0;
    f.vs.myViz[0].desk_y = -0.5;
    calculate_xy_object_position(f.vs, 1111, 500);
    // The scale is a third of the height on both axes. Here x is 166.67 + 555 = 721.67, cut to
    // 721, where 555 is 1111 / 2 in whole numbers.
    EXPECT_EQ(f.vs.myViz[0].screen_x, static_cast<int>(1.0 * 500 / 3.0 + 555));
    // Screen rows count downwards, so y is taken from the height: 500 - (-83.33 + 250) = 333.33,
    // cut to 333.
    EXPECT_EQ(f.vs.myViz[0].screen_y, static_cast<int>(500 - (-0.5 * 500 / 3.0 + 250)));
}

}  // namespace
}  // namespace vekt
