// The rebuild passes over a board of slots with recording builders: which builders each pass
// calls, with which ranges, and what it leaves on the slots; unbuilt kinds and slots whose
// tracking is off come through unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vis/rebuild_registry.h"
#include "vis/vis_state.h"

namespace vekt {
namespace {

// Each test fills slots through the fixture, runs a pass and compares what was logged or left on
// the slots. The registered builders draw nothing: they log the slot's kind and range at the
// moment they are called, so a pass has to write the range before it builds. Builders and the
// marked-event callback share one ordered log, which exposes their interleaving as well as their
// number. The board, the registry and both logs belong to the fixture, so every test starts
// afresh, while several passes inside one test accumulate.
struct Call {
    int slot;
    VisKind kind;
    int start, end;
    // Memberwise equality lets a whole vector of calls be compared at once, so an extra, missing
    // or reordered call fails the test.
    bool operator==(const Call&) const = default;
};

class RebuildPasses : public ::testing::Test {
protected:
    VisState vs;
    VisBuilderRegistry reg;
    std::vector<Call> calls;
    std::vector<std::string> order;  // builders and marked-event rebuilds as they ran
    // The last two values are offsets from the start and need not be in order: 100 + 20 = 120 is
    // the left line and 100 + 50 = 150 the right.
    RebuildWindow w{100, 900, 50, 20};  // white lines at 120 and 150

    void SetUp() override {
        for (VisKind k : {VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Histogram, VisKind::Rose, VisKind::DeadReckoning, VisKind::RotationCorrection, VisKind::NodeToNode}) {
            reg.register_builder(k, [this](int s) {
                const Visualisation& v = vs.myViz[static_cast<std::size_t>(s)];
                calls.push_back({s, v.kind, v.event_start, v.event_end});
                order.push_back("build " + std::to_string(s));
            });
        }
    }
    // Slots are numbered in order of creation, from 0. Only an existing element is written and the
    // counter raised, so references returned earlier stay usable after further calls.
    Visualisation& add(VisKind kind) {
        Visualisation& v = vs.myViz[static_cast<std::size_t>(vs.myVizCreated++)];
        v.kind = kind;
        // The range 1 to 2 matches neither the window (100 to 900) nor the lines (120 to 150), so
        // a range still at 1 to 2 shows that the pass did not set it.
        v.event_start = 1;
        v.event_end = 2;
        v.data_current = false;
        return v;
    }
    RebuildExtras with_marks() {
        RebuildExtras x;
        x.marked_events = true;
        x.rebuild_marked_events = [this] { order.push_back("marks"); };
        return x;
    }
};

TEST_F(RebuildPasses, EveryBuilderKindIsNamedAndOnlyThoseRegister) {
    const VisKindSet f = all_builder_kinds();
    // Together with the loop below, which names 17 kinds, the count rules out any further kind in
    // the set.
    EXPECT_EQ(f.count(), 17u);
    for (VisKind k : {VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::Histogram, VisKind::Dubai, VisKind::OrientationSphere, VisKind::Rose, VisKind::Histogram3d, VisKind::GpsScene, VisKind::DeadReckoning, VisKind::RotationCorrection, VisKind::DeviceOrientation, VisKind::BehaviouralCascade, VisKind::FullMagnetometry, VisKind::ParallelCoordinates, VisKind::CentripetalTrack, VisKind::NodeToNode})
        EXPECT_TRUE(f.test(kind_bit(k))) << kind_number(k);
    // Pins the table's order: index 9, counted from zero, is where dead reckoning also stands in
    // the list above.
    EXPECT_EQ(vis_builder_names()[9].builder, "create_dead_reckoned_arrays_new_vis");
    VisBuilderRegistry r;
    EXPECT_THROW(r.register_builder(VisKind::PointCompass, [](int) {}), std::logic_error);
    EXPECT_FALSE(vis_kind_from_number(51).has_value()) << "51 names no kind, so no builder can register for it";
    // Ball is a permitted kind, but nothing was registered for it in this fresh registry, so the
    // build reports false instead of throwing.
    EXPECT_FALSE(r.build(VisKind::Ball, 0));
}

TEST_F(RebuildPasses, EmptyBoardDoesNothing) {
    for (RebuildPass p : {RebuildPass::VisibleWindow, RebuildPass::VisibleWindowSphere, RebuildPass::Tracking, RebuildPass::WhiteLines,
                          RebuildPass::AllSlots, RebuildPass::ColourMap, RebuildPass::Heading})
        EXPECT_EQ(run_rebuild_pass(vs, reg, p, all_builder_kinds(), w, with_marks()), 0);
    EXPECT_TRUE(order.empty());
}

TEST_F(RebuildPasses, VisibleWindowPassSetsRangesButWhiteLineSlotsKeepTheLines) {
    add(VisKind::DotPlot2d);
    add(VisKind::DotPlot3d).use_white_lines = true;
    add(VisKind::GpsScene).use_white_lines = true;  // GPS: no builder yet, takes the window
    add(VisKind::Ball);                         // unbuilt kind: skipped
    Visualisation& off = add(VisKind::Histogram);
    off.tracking = false;
    // The result counts builds, not slots touched: slots 2 and 3 are updated as well, yet only 0
    // and 1 have a builder to run.
    EXPECT_EQ(run_rebuild_pass(vs, reg, RebuildPass::VisibleWindow, all_builder_kinds(), w), 2);
    EXPECT_EQ(calls, (std::vector<Call>{{0, VisKind::DotPlot2d, 100, 900}, {1, VisKind::DotPlot3d, 120, 150}}));
    EXPECT_EQ(vs.myViz[2].event_start, 100);
    EXPECT_EQ(vs.myViz[2].event_end, 900);
    EXPECT_TRUE(vs.myViz[3].data_current);
    // Tracking off: range, data flag untouched.
    EXPECT_EQ(off.event_start, 1);
    EXPECT_EQ(off.event_end, 2);
    EXPECT_FALSE(off.data_current);
}

TEST_F(RebuildPasses, SphereVariantOnlyForKindTwo) {
    Visualisation& a = add(VisKind::DotPlot3d);
    a.sphere_on = true;
    Visualisation& b = add(VisKind::RotationCorrection);
    b.sphere_on = true;
    // The plain pass goes first because the flags stay on the slot; after the sphere pass, a false
    // flag could no longer be expected.
    run_rebuild_pass(vs, reg, RebuildPass::VisibleWindow, all_builder_kinds(), w);
    EXPECT_FALSE(a.centroid_pending);
    run_rebuild_pass(vs, reg, RebuildPass::VisibleWindowSphere, all_builder_kinds(), w);
    EXPECT_TRUE(a.centroid_pending && a.sphere_share_on);
    EXPECT_FALSE(b.centroid_pending || b.sphere_share_on);
}

TEST_F(RebuildPasses, KindsOutsideTheSiteKeepTheirArrays) {
    add(VisKind::Rose);
    add(VisKind::DeadReckoning);
    // Rose has a registered builder, so only the kind set passed here can hold it back. The logged
    // range 1 to 2 shows that this pass leaves ranges as they were.
    run_rebuild_pass(vs, reg, RebuildPass::AllSlots, builder_kinds_without({VisKind::Rose}), w);
    EXPECT_EQ(calls, (std::vector<Call>{{1, VisKind::DeadReckoning, 1, 2}}));
}

TEST_F(RebuildPasses, WhiteLinePassBuildsOnlySlotsOnTheLines) {
    add(VisKind::DotPlot2d);
    add(VisKind::DeadReckoning).use_white_lines = true;
    add(VisKind::RotationCorrection).tracking = false;
    run_rebuild_pass(vs, reg, RebuildPass::WhiteLines, all_builder_kinds(), w);
    EXPECT_EQ(calls, (std::vector<Call>{{1, VisKind::DeadReckoning, 120, 150}}));
    // A tracked slot that is off the lines is still marked current although it was not built; the
    // slot with tracking off keeps its false flag.
    EXPECT_TRUE(vs.myViz[0].data_current);
    EXPECT_FALSE(vs.myViz[2].data_current);
    EXPECT_EQ(vs.myViz[0].event_start, 1);
}

TEST_F(RebuildPasses, AllSlotsPassWithMarkedEventsRunsThemAroundEachBuild) {
    add(VisKind::DotPlot2d);
    add(VisKind::NodeToNode);
    add(VisKind::RotationCorrection).tracking = false;
    run_rebuild_pass(vs, reg, RebuildPass::AllSlots, all_builder_kinds(), w, with_marks());
    // Three callback runs for two builds: the order matters here, and a plain count would miss a
    // misplaced run. Slot 2 contributes no build.
    EXPECT_EQ(order, (std::vector<std::string>{"build 0", "marks", "marks", "build 1", "marks"}));
    EXPECT_FALSE(vs.myViz[0].data_current);  // the all-slots pass leaves the flag alone
}

TEST_F(RebuildPasses, ColourMapPassBuildsTheDynamicSlotsOnly) {
    add(VisKind::DotPlot2d);
    add(VisKind::DotPlot3d).dynamic_colour = true;
    add(VisKind::Rose).dynamic_colour = true;
    // The marked_events flag is left at its default, unlike in with_marks(), and the callback is
    // still expected twice after the single build.
    RebuildExtras x;
    x.rebuild_marked_events = [this] { order.push_back("marks"); };
    run_rebuild_pass(vs, reg, RebuildPass::ColourMap, builder_kinds_without({VisKind::Rose}), w, x);
    EXPECT_EQ(order, (std::vector<std::string>{"build 1", "marks", "marks"}));
}

TEST_F(RebuildPasses, HeadingPassRefreshesThePointCompass) {
    add(VisKind::PointCompass);
    add(VisKind::DotPlot2d);
    RebuildExtras x;
    x.orientation_at_left_line = [](double& h, double& p, double& r) {
        h = 12.5, p = -3, r = 4;
        return true;
    };
    run_rebuild_pass(vs, reg, RebuildPass::Heading, all_builder_kinds(), w, x);
    EXPECT_EQ(vs.myViz[0].compass_heading, 12.5);
    EXPECT_EQ(vs.myViz[0].compass_pitch, -3);
    EXPECT_EQ(vs.myViz[0].compass_roll, 4);
    // The one call comes from slot 1; the compass has no builder and is refreshed through its
    // fields alone.
    EXPECT_EQ(calls.size(), 1u);
    // No heading data: the values last fetched; before the main loop nothing is built.
    RebuildExtras y;
    y.last_heading = 90;
    // Holds back the builders but not the compass, which still takes the last heading of 90.
    y.before_main_loop = true;
    calls.clear();
    run_rebuild_pass(vs, reg, RebuildPass::Heading, all_builder_kinds(), w, y);
    EXPECT_EQ(vs.myViz[0].compass_heading, 90);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RebuildPasses, SingleSlotRebuildHonoursItsKinds) {
    add(VisKind::RotationCorrection);
    EXPECT_FALSE(rebuild_single_slot(vs, reg, 0, builder_kinds_without({VisKind::RotationCorrection}), w));
    EXPECT_TRUE(rebuild_single_slot(vs, reg, 0, all_builder_kinds(), w));
    // One slot exists, so index 1 is just past the end and -1 just before the start; both must be
    // refused without a build.
    EXPECT_FALSE(rebuild_single_slot(vs, reg, 1, all_builder_kinds(), w));
    EXPECT_FALSE(rebuild_single_slot(vs, reg, -1, all_builder_kinds(), w));
}

TEST_F(RebuildPasses, AnimatedWhiteLineMovesUntilItMeetsTheOther) {
    Visualisation& marking = add(VisKind::DotPlot2d);
    marking.track_white_line = true;
    add(VisKind::DeadReckoning);  // does not mark its point at the line
    RebuildWindow lw{0, 999, 10, 14};
    WhiteLineAnimation a;
    a.animate_step = "3";
    a.slider_max = 999;
    EXPECT_TRUE(animate_white_line_step(vs, reg, lw, a));
    EXPECT_EQ(lw.values_slider_value, 13);
    // The step of 3 carries the line from 13 to 16, past the other at 14. It is not pulled back to
    // 14, and the false result means stop, not that nothing happened: this step builds too, hence
    // two calls.
    EXPECT_FALSE(animate_white_line_step(vs, reg, lw, a));
    EXPECT_EQ(lw.values_slider_value, 16);
    EXPECT_EQ(calls.size(), 2u);
    for (const Call& c : calls) EXPECT_EQ(c.slot, 0);
    // Lines in reverse order: the right one moves. A step that is not a number moves by one; a
    // line at the maximum stops the animation.
    RebuildWindow rev{0, 999, 998, 5};
    a.animate_step = "fast";
    EXPECT_TRUE(animate_white_line_step(vs, reg, rev, a));
    EXPECT_EQ(rev.values2_slider_value, 6);
    EXPECT_EQ(rev.values_slider_value, 998);
    // With the fallback step of 1 the line goes from 997 to 998, the slider maximum, and stops
    // there although the other line at 999 has not been met.
    RebuildWindow end{0, 999, 997, 999};
    a.slider_max = 998;
    EXPECT_FALSE(animate_white_line_step(vs, reg, end, a));
    EXPECT_EQ(end.values_slider_value, 998);
}

}  // namespace
}  // namespace vekt
