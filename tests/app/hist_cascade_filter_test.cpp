// The cascade filter of a 1D/2D histogram through a real behavioural cascade, the user's way on
// the example recording: the cascade made with the ring and a root created on its cell, an XYZ
// plot clustered with random nodes and its fullest cluster pushed into a sub-node, then a histogram
// made with the ring whose marked-event cell switches its filter on and whose wheel (Shift) moves
// the pointer to the sub-node. Each time the counts equal a counting written here the way numpy's
// histogram counts (equal bins, the last closed) over the samples of the histogram's range whose
// cascade address the pointed node keeps (Accel X smoothed: channel 14 over 4096).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "app/common/workbench.h"
#include "support/slot_options_hand.h"
#include "vis/cascade.h"
#include "vis/dot_plot.h"
#include "vis/vis_slots.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers ctrl_shift{true, true, false};

// Every bit up to the address's highest: a node keeps its own samples and those of the nodes
// made from it.
bool kept_by(std::int64_t sample_address, std::int64_t node) {
    std::int64_t mask = 0;
    for (std::int64_t b = node; b > 0; b >>= 1) mask = (mask << 1) | 1;
    return (sample_address & mask) == node;
}

std::vector<std::int32_t> np_histogram(const std::vector<double>& x, int bins) {
    const auto [a, b] = std::minmax_element(x.begin(), x.end());
    const double lo = *a, hi = *b + 0.0001 * (*b - *a);
    std::vector<double> e(static_cast<std::size_t>(bins) + 1);
    for (int k = 0; k <= bins; ++k) e[static_cast<std::size_t>(k)] = lo + (hi - lo) * k / bins;
    e.back() = hi;
    std::vector<std::int32_t> h(static_cast<std::size_t>(bins), 0);
    for (double v : x) {
        if (!(v >= e.front()) || v > e.back()) continue;
        const int k = v == e.back() ? bins - 1 : static_cast<int>(std::upper_bound(e.begin(), e.end(), v) - e.begin()) - 1;
        ++h[static_cast<std::size_t>(k)];
    }
    return h;
}

class HistCascadeFilter : public SlotOptionsHand {
protected:
    // What the histogram should count: Accel X smoothed over its range, the samples the node keeps.
    std::vector<std::int32_t> expected(int v, std::int64_t node) {
        const Visualisation& z = slot(v);
        std::vector<double> x;
        for (std::int64_t i = z.event_start; i < z.event_end; ++i)
            if (node == 0 || kept_by(address(i), node)) x.push_back(wb.store.at(14, i) / 4096.0);
        return np_histogram(x, z.bins_x);
    }
    const std::vector<std::int32_t>& counts(int v) const { return vs.slot_blocks[static_cast<std::size_t>(v)].hist.grid.counts; }
};

TEST_F(HistCascadeFilter, TheHistogramCountsThePointedNodesSamples) {
    const int cascade = make_engaged(VisKind::BehaviouralCascade);
    open_options();
    click(cell("which_3d_bh_root_create_ready"));
    ASSERT_EQ(vs.cascade.tree.behavioural_cascade_roots.size(), 1u);

    // An XYZ plot, clustered, its filter on; two pushes open root 1 and make node 3 from one
    // cluster's samples.
    const int dots = make_engaged(VisKind::DotPlot3d);
    open_options();
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"));
    ASSERT_TRUE(slot(dots).clustering_on);
    click(cell("which_3d_dr_marked_events_ready"));
    ASSERT_TRUE(slot(dots).cascade_filter);
    // The push takes the fullest cluster, chosen with Ctrl + Shift wheel.
    const DotPlotScene& d = vs.slot_blocks[static_cast<std::size_t>(dots)].dots;
    std::vector<int> members(static_cast<std::size_t>(slot(dots).kmeans_node_count), 0);
    for (const std::int32_t node : d.kmeans.node)
        if (node >= 0) ++members[static_cast<std::size_t>(node)];
    const int fullest = static_cast<int>(std::max_element(members.begin(), members.end()) - members.begin()) + 1;
    for (int k = 0; k < fullest; ++k) wheel(cell("which_3d_dr_marked_events_ready"), 1, ctrl_shift);
    ASSERT_EQ(slot(dots).cascade_push_cluster, fullest);
    std::set<std::int64_t> pushed;
    for (std::size_t p = 0; p < d.last.refs.size(); ++p)
        if (d.kmeans.node[p] == fullest - 1) pushed.insert(slot(dots).event_start + d.last.refs[p]);
    ASSERT_GE(pushed.size(), 50u);
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    for (const std::int64_t i : pushed) ASSERT_EQ(address(i), 3) << i;

    // The histogram: all its range, then with the filter on the root's samples (node 3's among
    // them), then, the pointer one layer down, node 3's alone.
    const int hist = make_engaged(VisKind::Histogram);
    open_options();
    const Visualisation& h = slot(hist);
    ASSERT_FALSE(h.cascade_filter);
    EXPECT_EQ(counts(hist), expected(hist, 0));
    click(cell("which_3d_dr_marked_events_ready"));
    ASSERT_TRUE(h.cascade_filter);
    EXPECT_EQ(h.cascade_filter_address, 1);
    EXPECT_EQ(slot(cascade).cascade_source_slot, hist);
    EXPECT_EQ(counts(hist), expected(hist, 1));

    wheel(cell("which_3d_dr_marked_events_ready"), 1, shift);
    ASSERT_EQ(h.cascade_filter_address, 3);
    const std::vector<std::int32_t> node3 = expected(hist, 3);
    std::int64_t in3 = 0;
    for (std::int32_t c : node3) in3 += c;
    ASSERT_GE(in3, 50);
    EXPECT_EQ(counts(hist), node3);
    EXPECT_EQ(h.hist_total_count, in3);

    // Back to the root, then the filter off: every sample of the range again.
    wheel(cell("which_3d_dr_marked_events_ready"), -1, shift);
    ASSERT_EQ(h.cascade_filter_address, 1);
    EXPECT_EQ(counts(hist), expected(hist, 1));
    click(cell("which_3d_dr_marked_events_ready"));
    ASSERT_FALSE(h.cascade_filter);
    EXPECT_EQ(counts(hist), expected(hist, 0));
}

}  // namespace
}  // namespace vekt::testing
