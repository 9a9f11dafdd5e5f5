// Alt on the XYZ plot's clusters cell, worked through the view's own handlers on the example
// recording: each point's cluster is written into the marked-event channel at the point's own
// sample (before any clustering the press changes no mark), and nothing else is switched or made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/common/workbench.h"
#include "support/menu_hand.h"
#include "vis/dot_plot.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers alt{false, false, true};

class ClusterTraceMarks : public MenuHandTest {};

TEST_F(ClusterTraceMarks, AltWritesEachPointsClusterAtItsSample) {
    VisState& vs = wb.vis;
    const int v = make_engaged(VisKind::DotPlot3d);
    click(cell("which_3d_reset_ready"), PressButton::Right);
    click(cell("which_3d_selected_ready1"));
    ASSERT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    const Visualisation& z = slot(v);
    // Alt before any clustering changes no mark.
    const std::int64_t T = wb.store.target_events;
    std::vector<std::int32_t> before(static_cast<std::size_t>(T));
    for (std::int64_t i = 0; i < T; ++i) before[static_cast<std::size_t>(i)] = wb.store.at(87, i);
    click(cell("which_3d_convert_clusters_to_marked_events"), PressButton::Left, alt);
    for (std::int64_t i = 0; i < T; i += 7) ASSERT_EQ(wb.store.at(87, i), before[static_cast<std::size_t>(i)]) << i;

    // Random nodes, clustering on.
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    ASSERT_EQ(z.cluster_mode, 0);
    click(cell("which_3d_kmeans_cluster_ready"));
    ASSERT_TRUE(z.clustering_on);
    const DotPlotScene& s = vs.slot_blocks[static_cast<std::size_t>(v)].dots;
    ASSERT_TRUE(s.kmeans.ran);
    ASSERT_EQ(s.last.refs.size(), s.kmeans.cluster.size());

    const int slots = vs.myVizCreated;
    click(cell("which_3d_convert_clusters_to_marked_events"), PressButton::Left, alt);
    EXPECT_FALSE(z.kmeans_to_marked_events);  // Alt writes; it does not switch the option
    EXPECT_EQ(vs.myVizCreated, slots);         // nor make the consecutive histogram
    std::vector<std::int32_t> want = before;
    int clustered = 0;
    for (std::size_t p = 0; p < s.last.refs.size(); ++p) {
        want[static_cast<std::size_t>(z.event_start + s.last.refs[p])] = s.kmeans.cluster[p];
        clustered += s.kmeans.cluster[p] > 0;
    }
    ASSERT_GT(clustered, 100);
    int differ = 0;
    for (std::int64_t i = 0; i < T; ++i) differ += wb.store.at(87, i) != want[static_cast<std::size_t>(i)];
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace vekt::testing
