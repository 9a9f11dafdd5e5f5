// Node statistics of a k-means result on a few points placed here by hand, checked against the
// means and deviations worked out here, and their file's text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vis/kmeans_stats.h"

namespace vekt {
namespace {

KmeansResult two_nodes() {
    KmeansResult r;
    r.nodes = {0, 0, 0, 1, 1, 1};
    r.node = {0, 0, 1, 1, 1, -1};
    r.distance = {1.f, 3.f, 2.f, 2.f, 5.f, 0.f};
    r.ran = true;
    return r;
}

TEST(KmeansNodeStats, MeansAndDeviationsOfEachNodesMembers) {
    const std::vector<double> x{1, 3, 10, 20, 30, 99}, y{0, 0, 1, 1, 1, 99}, z{2, 4, 6, 6, 6, 99};
    const KmeansNodeStats s = kmeans_node_stats(two_nodes(), x, y, z, false, false, 0.1);
    ASSERT_EQ(s.nodes, 2);
    EXPECT_DOUBLE_EQ(s.mean_distance[0], 2.0);
    EXPECT_DOUBLE_EQ(s.sd_distance[0], 1.0);
    EXPECT_DOUBLE_EQ(s.mean_x[0], 2.0);
    EXPECT_DOUBLE_EQ(s.sd_x[0], 1.0);
    EXPECT_DOUBLE_EQ(s.mean_z[0], 3.0);
    EXPECT_DOUBLE_EQ(s.mean_x[1], 20.0);
    EXPECT_DOUBLE_EQ(s.sd_x[1], std::sqrt(200.0 / 3.0));
    EXPECT_DOUBLE_EQ(s.sd_y[1], 0.0);
    EXPECT_DOUBLE_EQ(s.mean_distance[1], 3.0);
    EXPECT_DOUBLE_EQ(s.sd_distance[1], std::sqrt(2.0));

    // The node radius: the root-mean-square distance of the members nearer than the radius.
    const KmeansNodeStats r = kmeans_node_stats(two_nodes(), x, y, z, false, true, 4.0);
    EXPECT_DOUBLE_EQ(r.sd_distance[0], std::sqrt((1.0 + 9.0) / 2));
    EXPECT_DOUBLE_EQ(r.sd_distance[1], 2.0);
    EXPECT_DOUBLE_EQ(r.mean_x[1], 0.0);
}

TEST(KmeansNodeStats, FileTextAndAnEmptyNode) {
    KmeansResult r = two_nodes();
    r.nodes.insert(r.nodes.end(), {5, 5, 5});  // a third node without members
    const std::vector<double> x{1, 3, 10, 20, 30, 99}, y{0, 0, 1, 1, 1, 99}, z{2, 4, 6, 6, 6, 99};
    const KmeansNodeStats s = kmeans_node_stats(r, x, y, z, false, false, 0.1);
    EXPECT_EQ(s.mean_x[2], 0.0);
    EXPECT_EQ(s.sd_x[2], 0.0);
    EXPECT_EQ(kmeans_stats_channel_name(5), "Accel X smoothed");
    EXPECT_EQ(kmeans_stats_channel_name(4), "Accel X");
    EXPECT_EQ(kmeans_stats_channel_name(51), "Climb rate");
    const std::string t = kmeans_stats_export_text(s, "Accel X", "Accel Y", "Accel Z");
    EXPECT_EQ(t.rfind("3D plot k-means node stats\r\nNumber of nodes: 3\r\n\r\nChannel 1:,Accel X\r\n", 0), 0u);
    EXPECT_NE(t.find(",,Mean,Variance\r\nNode # 1,Ch1,2,1\r\n,Ch2,0,0\r\n,Ch3,3,1\r\n"), std::string::npos);
    EXPECT_NE(t.find("Node # 3,Ch1,0,0\r\n"), std::string::npos);
    EXPECT_EQ(kmeans_stats_export_name("hx", "4"), "hx_kmeans_node_stats_data_4.csv");
}

}  // namespace
}  // namespace vekt
