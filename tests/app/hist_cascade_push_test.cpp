// A 1D histogram pushes its chosen island into the behavioural cascade, the user's way on the
// example recording: the cascade made with the ring and a root created on its cell, a histogram
// made with the ring, its data-selection wheel turned to island division, its marked-event cell
// pressed (cascade filter on), then Ctrl + Shift presses on that cell (the first opens the root,
// the second makes node 3). The samples that move are those the test's own counting puts in the
// first island: equal bins over Accel X smoothed (channel 14 over 4096, the last bin closed), the
// bins whose count stands above half the largest, joined while neighbouring. "Run cascade" on the
// cascade slot then writes the root over the window and replays the record on a new histogram,
// which moves the same samples again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "support/slot_options_hand.h"
#include "vis/cascade.h"
#include "vis/vis_slots.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers ctrl_shift{true, true, false};

class HistCascadePush : public SlotOptionsHand {
protected:
    // The samples of [start, end) holding `origin` that fall in the first island of a 1D
    // histogram of `bins` equal bins over their Accel X smoothed values.
    std::vector<std::int64_t> first_island(std::int64_t start, std::int64_t end, std::int64_t origin, int bins,
                                           int level_percent, int* islands) {
        std::vector<std::int64_t> idx;
        std::vector<double> x;
        for (std::int64_t i = start; i < end; ++i)
            if (address(i) == origin) {
                idx.push_back(i);
                x.push_back(wb.store.at(14, i) / 4096.0);
            }
        const auto [a, b] = std::minmax_element(x.begin(), x.end());
        const double lo = *a, hi = *b + 0.0001 * (*b - *a), w = (hi - lo) / bins;
        std::vector<int> bin(x.size());
        std::vector<std::int64_t> counts(static_cast<std::size_t>(bins), 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            bin[i] = std::min(bins - 1, static_cast<int>((x[i] - lo) / w));
            ++counts[static_cast<std::size_t>(bin[i])];
        }
        const double level = static_cast<double>(*std::max_element(counts.begin(), counts.end())) * level_percent / 100.0;
        // Runs of neighbouring bins above the level, counted from the left.
        std::vector<int> run_of(static_cast<std::size_t>(bins), 0);
        int runs = 0;
        for (int k = 0; k < bins; ++k)
            if (static_cast<double>(counts[static_cast<std::size_t>(k)]) > level)
                run_of[static_cast<std::size_t>(k)] =
                    k > 0 && run_of[static_cast<std::size_t>(k - 1)] != 0 ? runs : ++runs;
        *islands = runs;
        std::vector<std::int64_t> in;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (run_of[static_cast<std::size_t>(bin[i])] == 1) in.push_back(idx[i]);
        return in;
    }
};

TEST_F(HistCascadePush, TheChosenIslandMovesToTheSubNodeAndARunMovesItAgain) {
    const int cascade = make_engaged(VisKind::BehaviouralCascade);
    open_options();
    click(cell("which_3d_bh_root_create_ready"));
    ASSERT_EQ(vs.cascade.tree.behavioural_cascade_roots.size(), 1u);

    const int hist = make_engaged(VisKind::Histogram);
    open_options();
    const Visualisation& h = slot(hist);
    ASSERT_EQ(h.hist_selection_kind, 1);
    wheel(cell("which_3d_toggle_divide_ready"), -1);
    ASSERT_EQ(h.hist_selection_kind, 0);
    ASSERT_TRUE(h.hist_island_detection);
    click(cell("which_3d_dr_marked_events_ready"));
    ASSERT_TRUE(h.cascade_filter);
    ASSERT_EQ(h.cascade_filter_address, 1);
    ASSERT_EQ(h.hist_island, 1);

    const std::int64_t start = h.event_start, end = h.event_end;
    ASSERT_GT(end - start, 1000);
    for (std::int64_t i = start; i < end; ++i) ASSERT_EQ(address(i), 1) << i;
    int islands = 0;
    const std::vector<std::int64_t> island = first_island(start, end, 1, h.bins_x, h.hist_water_level, &islands);
    ASSERT_GE(island.size(), 50u);
    EXPECT_EQ(h.selection_divider_value, islands);

    // The first push opens the root and moves nothing; the second makes node 3 of the island.
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses.size(), 1u);
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1}));
    for (std::int64_t i = start; i < end; ++i) ASSERT_EQ(address(i), 1) << i;
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    ASSERT_EQ(vs.cascade.tree.cherry_struct.size(), 1u);
    const CascadeRecord& r = vs.cascade.tree.cherry_struct[0];
    EXPECT_EQ(r.kind, VisKind::Histogram);
    EXPECT_EQ(r.address, 3);
    EXPECT_EQ(r.origin, 1);
    EXPECT_EQ(r.selection_kind, 0);
    EXPECT_EQ(r.chosen_island, 1);
    EXPECT_EQ(r.hist_axes[0], h.channel_1);

    const auto expect_island_in_node_3 = [&](const char* when) {
        std::vector<std::uint8_t> in(static_cast<std::size_t>(end - start), 0);
        for (const std::int64_t i : island) in[static_cast<std::size_t>(i - start)] = 1;
        std::int64_t wrong = 0;
        for (std::int64_t i = start; i < end; ++i) wrong += address(i) != (in[static_cast<std::size_t>(i - start)] ? 3 : 1);
        EXPECT_EQ(wrong, 0) << when;
    };
    expect_island_in_node_3("after the push");

    // "Run cascade": the root written over the window, then the record replayed on a new
    // histogram filtered on the root.
    engage(cascade);
    open_options();
    const int before = run_cascade();
    ASSERT_EQ(vs.myVizCreated, before + 1);
    const Visualisation& replay = slot(before);
    EXPECT_EQ(replay.kind, VisKind::Histogram);
    EXPECT_TRUE(replay.cascade_filter);
    EXPECT_EQ(replay.cascade_filter_address, 1);
    EXPECT_EQ(replay.hist_selection_kind, 0);
    ASSERT_EQ(replay.event_start, start);
    ASSERT_EQ(replay.event_end, end);
    expect_island_in_node_3("after the run");
}

// A structure file written here from the file's layout: root 1 opened with node 3, made by a 1D
// histogram of `axis` (10 bins, automatic range) in cell selection with cells 2, 3 and 4 picked.
std::string structure_with_picked_cells(int axis) {
    std::string t = "1\n1\n1,\n";
    t += "2,1,2,2,2\n1,2,\n1,\n1,0,\n1,1,\n1,3,\n";
    t += "1\n3,\n";
    t += "4,0,0,0,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n0\n";
    // axes 1-3, origin (32 bits), 2D, bins x and y, histogram axes, locked, selection kind,
    // islands, island level, data selection, island detection, scale mode, cluster, clustering,
    // origin (64 bits), selection kind
    t += "0,0,0,1,0,10,10," + std::to_string(axis) + "," + std::to_string(axis) + ",0,2,0,50,1,0,0,0,0,1,2\n";
    t += "0,0,0,0,0,0,0,0\n";
    for (int line = 0; line < 900; ++line) {
        for (int c = 0; c < 100; ++c) t += (line == 0 && c >= 2 && c <= 4) ? "1," : "0,";
        t += "\n";
    }
    for (int line = 0; line < 100; ++line) t += "0,0,0\n";
    return t;
}

// An imported record of picked cells replays on a new histogram: "Run cascade" writes the root over
// the window and moves the samples of the picked cells, by the test's own binning, to node 3.
TEST_F(HistCascadePush, AnImportedCellSelectionReplaysOnItsCells) {
    const int cascade = make_engaged(VisKind::BehaviouralCascade);
    const int hist = make_engaged(VisKind::Histogram);
    const int axis = slot(hist).channel_1;
    const std::int64_t start = slot(hist).event_start, end = slot(hist).event_end;
    TempDir dir;
    const std::string file = dir.file("behavioural_cascade_structure_seal_data_1.csv");
    std::ofstream(file, std::ios::binary) << structure_with_picked_cells(axis);
    engage(cascade);
    open_options();
    b.fakes.files.choices.push_back({true, file, 0});
    click(cell("which_3d_bh_import_structure_ready"));
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses.size(), 1u);
    ASSERT_EQ(vs.cascade.tree.cherry_struct.size(), 1u);
    ASSERT_EQ(vs.cascade.tree.cherry_struct[0].selection_kind, 2);

    const int before = run_cascade();
    ASSERT_EQ(vs.myVizCreated, before + 1);
    const Visualisation& replay = slot(before);
    ASSERT_EQ(replay.kind, VisKind::Histogram);
    ASSERT_EQ(replay.event_start, start);
    ASSERT_EQ(replay.event_end, end);

    // Ten equal bins over the range's values (the last edge raised by 0.0001 of the range).
    std::vector<double> x;
    for (std::int64_t i = start; i < end; ++i) x.push_back(wb.store.at(14, i) / 4096.0);
    const auto [a, z] = std::minmax_element(x.begin(), x.end());
    const double lo = *a, w = (*z + 0.0001 * (*z - *a) - lo) / 10;
    std::int64_t picked = 0, wrong = 0;
    for (std::int64_t i = start; i < end; ++i) {
        const int bin = std::min(9, static_cast<int>((x[static_cast<std::size_t>(i - start)] - lo) / w));
        const bool in = bin >= 2 && bin <= 4;
        picked += in;
        wrong += address(i) != (in ? 3 : 1);
    }
    EXPECT_GE(picked, 50);
    EXPECT_EQ(wrong, 0);
}

// Without island division (line division, the default) a push makes the node and moves nothing.
TEST_F(HistCascadePush, LineDivisionMakesTheNodeAndMovesNoSample) {
    make_engaged(VisKind::BehaviouralCascade);
    open_options();
    click(cell("which_3d_bh_root_create_ready"));
    const int hist = make_engaged(VisKind::Histogram);
    open_options();
    click(cell("which_3d_dr_marked_events_ready"));
    ASSERT_TRUE(slot(hist).cascade_filter);
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    for (std::int64_t i = slot(hist).event_start; i < slot(hist).event_end; ++i) ASSERT_EQ(address(i), 1) << i;
}

}  // namespace
}  // namespace vekt::testing
