// K-means honing shown pass by pass and the node statistics file, the user's way on the example
// recording: an XYZ plot made with the ring, clustering switched on with random nodes in its
// menu, "Realtime cluster honing" pressed, the main loop run frame by frame, then the statistics
// cell pressed. Every frame is checked against Lloyd's passes written here over the channels the
// plot reads (Accel X, Y, Z smoothed: channels 14, 15, 16 over 4096, halved in the fixed scale),
// and the file against means and deviations computed here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "app/load/main_loop.h"
#include "app/view/settings_menu_actions.h"
#include "support/menu_hand.h"
#include "support/test_support.h"
#include "vis/dot_plot.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

// Lloyd's passes one at a time: every point to its nearest node (ties to the lower), every node
// with members to their mean; the run ends after the pass where fewer than one point in a
// thousand changed node (counted from all points at node 0) or after 50 passes.
struct Lloyd {
    std::vector<double> pts, nodes;
    std::vector<int> assign;
    std::vector<double> dist;
    std::vector<double> dmax, dmin;  // per node, this pass
    int passes = 0;
    bool done = false;

    void pass() {
        const std::size_t n = pts.size() / 3, k = nodes.size() / 3;
        std::size_t changed = 0;
        dist.assign(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            int best = 0;
            double bd = 1e300;
            for (std::size_t j = 0; j < k; ++j) {
                double s = 0;
                for (std::size_t a = 0; a < 3; ++a) s += std::pow(pts[i * 3 + a] - nodes[j * 3 + a], 2);
                if (std::sqrt(s) < bd) bd = std::sqrt(s), best = static_cast<int>(j);
            }
            changed += best != assign[i];
            assign[i] = best;
            dist[i] = bd;
        }
        dmax.assign(k, 0.0);
        dmin.assign(k, 1e300);
        std::vector<double> sum(k * 3, 0.0);
        std::vector<double> cnt(k, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto j = static_cast<std::size_t>(assign[i]);
            dmax[j] = std::max(dmax[j], dist[i]);
            dmin[j] = std::min(dmin[j], dist[i]);
            for (std::size_t a = 0; a < 3; ++a) sum[j * 3 + a] += pts[i * 3 + a];
            cnt[j] += 1;
        }
        for (std::size_t j = 0; j < k; ++j)
            if (cnt[j] > 0)
                for (std::size_t a = 0; a < 3; ++a) nodes[j * 3 + a] = sum[j * 3 + a] / cnt[j];
        ++passes;
        done = passes == 50 || changed * 1000 < n;
    }
};

class ClusterHoning : public MenuHandTest {
protected:
    TempDir dir;
    VisState& vs = wb.vis;

    const DotPlotScene& scene(int v) const { return vs.slot_blocks[static_cast<std::size_t>(v)].dots; }
    bool shown(const char* flag) const {
        const int k = settings_menu_cell_index(flag);
        return k >= 0 && menu_cell_applies(*settings_menu_cells()[static_cast<std::size_t>(k)], settings_menu_context(wb));
    }
    // The frame's points against the reference's present pass: each point in its node's colour,
    // shaded by where its distance lies between the node's nearest and farthest member, and the
    // plot's nodes where the reference put them.
    void expect_frame(int v, const Lloyd& L) {
        static const double palette[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
        const float* c = vs.slot_blocks[static_cast<std::size_t>(v)].new_3d_data_colour_array.data();
        int wrong = 0;
        for (std::size_t i = 0; i < L.assign.size(); ++i) {
            const auto j = static_cast<std::size_t>(L.assign[i]);
            const double span = L.dmax[j] - L.dmin[j];
            const double f = span > 0 ? (L.dmax[j] - L.dist[i]) * 0.6 / span + 0.4 : 1.0;
            bool ok = std::abs(c[i * 4 + 3] - 1.0) < 1e-6;
            for (std::size_t a = 0; a < 3; ++a) ok = ok && std::abs(c[i * 4 + a] - f * palette[j][a]) < 1e-4;
            wrong += !ok;
        }
        EXPECT_EQ(wrong, 0) << "pass " << L.passes;
        const Visualisation& z = slot(v);
        for (std::size_t j = 0; j < L.nodes.size() / 3; ++j) {
            EXPECT_NEAR(z.kmeans_centre_x[j], L.nodes[j * 3], 1e-6) << "pass " << L.passes << " node " << j;
            EXPECT_NEAR(z.kmeans_centre_y[j], L.nodes[j * 3 + 1], 1e-6) << "pass " << L.passes << " node " << j;
            EXPECT_NEAR(z.kmeans_centre_z[j], L.nodes[j * 3 + 2], 1e-6) << "pass " << L.passes << " node " << j;
        }
    }
};

TEST_F(ClusterHoning, EveryPassIsAFrameAndTheNodeStatisticsFileFollowsTheLastPass) {
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "honed");
    wb.controls.set_text("split_counter", "3");
    const int v = make_engaged(VisKind::DotPlot3d);
    click(cell("which_3d_reset_ready"), PressButton::Right);
    click(cell("which_3d_selected_ready1"));
    ASSERT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    const Visualisation& z = slot(v);
    // Random nodes (Ctrl counts the mode round), clustering on.
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    ASSERT_EQ(z.cluster_mode, 0);
    EXPECT_FALSE(shown("which_3d_cluster_honing")) << "clustering off: no honing cell";
    click(cell("which_3d_kmeans_cluster_ready"));
    ASSERT_TRUE(z.clustering_on);
    ASSERT_TRUE(scene(v).kmeans.ran);
    ASSERT_FALSE(scene(v).honing_active);

    // The reference: the plot's points from the channels, the random nodes from the slot's seed.
    const std::int64_t n = static_cast<std::int64_t>(z.event_end) - z.event_start + 1;
    ASSERT_EQ(z.point_count, n);
    // The view keeps the points in single precision, and the clustering works on those.
    Lloyd L;
    std::vector<double> raw;  // the channels in g
    for (std::int64_t i = 0; i < n; ++i)
        for (int ch : {14, 15, 16}) {
            raw.push_back(wb.store.at(ch, z.event_start + i) / 4096.0);
            L.pts.push_back(static_cast<float>(raw.back() * 0.5));
        }
    std::mt19937 g(z.kmeans_seed);
    for (int j = 0; j < z.kmeans_node_count * 3; ++j) L.nodes.push_back((static_cast<int>(g() % 200) - 100) / 100.0);
    ASSERT_EQ(z.kmeans_node_count, 4);
    L.assign.assign(static_cast<std::size_t>(n), 0);

    // Honing shown: the press draws the first pass, then each pass of the main loop one more.
    ASSERT_TRUE(shown("which_3d_cluster_honing"));
    click(cell("which_3d_cluster_honing"));
    ASSERT_TRUE(z.kmeans_realtime_honing);
    L.pass();
    expect_frame(v, L);
    ASSERT_FALSE(L.done) << "the example's clustering should take several passes";
    EXPECT_TRUE(scene(v).honing_active);
    EXPECT_FALSE(shown("which_3d_export_cluster_stats")) << "no statistics while honing";
    int frames = 0;
    while (!L.done) {
        main_loop_pass(wb);
        ++frames;
        L.pass();
        expect_frame(v, L);
        EXPECT_EQ(scene(v).honing_active, !L.done) << "pass " << L.passes;
        EXPECT_EQ(wb.loop.animating, !L.done) << "pass " << L.passes;
        ASSERT_LE(frames, 60);
    }
    EXPECT_GE(L.passes, 3);
    const KmeansResult& k = scene(v).kmeans;
    ASSERT_TRUE(k.ran);
    EXPECT_EQ(k.passes, L.passes);
    int wrong = 0;
    for (std::size_t i = 0; i < L.assign.size(); ++i) wrong += k.cluster[i] != L.assign[i] + 1;
    EXPECT_EQ(wrong, 0);
    for (std::size_t j = 0; j < L.nodes.size(); ++j) EXPECT_NEAR(k.nodes[j], L.nodes[j], 1e-9) << j;
    main_loop_pass(wb);
    EXPECT_FALSE(wb.loop.animating);
    expect_frame(v, L);  // the last pass stays

    // The node statistics: per node the mean and deviation of the members' Accel X, Y, Z
    // smoothed in g, written on the release.
    ASSERT_TRUE(shown("which_3d_export_cluster_stats"));
    click(cell("which_3d_export_cluster_stats"));
    const std::filesystem::path file = dir.path() / "honed_kmeans_node_stats_data_3.csv";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(wb.controls.text("split_counter"), "4");
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    ASSERT_GE(lines.size(), 8u + 12u);
    EXPECT_EQ(lines[0], "3D plot k-means node stats");
    EXPECT_EQ(lines[1], "Number of nodes: 4");
    EXPECT_EQ(lines[3], "Channel 1:,Accel X smoothed");
    EXPECT_EQ(lines[4], "Channel 2:,Accel Y smoothed");
    EXPECT_EQ(lines[5], "Channel 3:,Accel Z smoothed");
    EXPECT_EQ(lines[7], ",,Mean,Variance");
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t a = 0; a < 3; ++a) {
            double sum = 0, cnt = 0;
            for (std::size_t i = 0; i < L.assign.size(); ++i)
                if (L.assign[i] == static_cast<int>(j)) sum += raw[i * 3 + a], cnt += 1;
            const double mean = cnt > 0 ? sum / cnt : 0.0;
            double sq = 0;
            for (std::size_t i = 0; i < L.assign.size(); ++i)
                if (L.assign[i] == static_cast<int>(j)) sq += std::pow(raw[i * 3 + a] - mean, 2);
            const double sd = cnt > 0 ? std::sqrt(sq / cnt) : 0.0;
            const std::string& row = lines[8 + j * 3 + a];
            const std::string head = (a == 0 ? "Node # " + std::to_string(j + 1) : std::string()) + ",Ch" + std::to_string(a + 1) + ",";
            ASSERT_EQ(row.compare(0, head.size(), head), 0) << row;
            std::istringstream cells(row.substr(head.size()));
            std::string m, d;
            std::getline(cells, m, ',');
            std::getline(cells, d, ',');
            EXPECT_NEAR(std::stod(m), mean, 1e-5 * std::abs(mean) + 1e-9) << row;
            EXPECT_NEAR(std::stod(d), sd, 1e-5 * sd + 1e-9) << row;
        }

    // Asked again under the same name: the question, and No keeps the file.
    wb.controls.set_text("split_counter", "3");
    const auto written = std::filesystem::last_write_time(file);
    b.fakes.prompts.answers.push_back(Answer::No);
    const std::size_t asked = b.fakes.prompts.shown.size();
    click(cell("which_3d_export_cluster_stats"));
    ASSERT_EQ(b.fakes.prompts.shown.size(), asked + 1);
    EXPECT_EQ(b.fakes.prompts.shown.back().text, "Overwrite existing 3D dotplot kmeans node file? (honed_kmeans_node_stats_data_3.csv)");
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    EXPECT_EQ(wb.controls.text("split_counter"), "3");

    // Honing off again: one run, the same clusters, no frames to come.
    click(cell("which_3d_cluster_honing"));
    EXPECT_FALSE(z.kmeans_realtime_honing);
    EXPECT_FALSE(scene(v).honing_active);
    wrong = 0;
    for (std::size_t i = 0; i < L.assign.size(); ++i) wrong += scene(v).kmeans.cluster[i] != L.assign[i] + 1;
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vekt::testing
