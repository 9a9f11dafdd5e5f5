// Clusters of an XYZ plot into the marked events, the user's way: the example recording loaded in
// splits, the user's earlier marks brought in from a ".gme" file through the chooser, clustering
// switched on in the plot's menu and Ctrl pressed on its marked-event cell (twice, with a
// reclustering between), the split switched in the navigator and back, the marks saved to a ".gme"
// file and read back by a reader written here, the option undone and the file loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "store/split_state.h"
#include "support/marked_events_file.h"
#include "support/menu_hand.h"
#include "support/test_support.h"
#include "frame/view_hit_cells.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

std::int32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(k)]) << (8 * k);
    return static_cast<std::int32_t>(u);
}


// The first sample where two whole-file mark lists differ, for a readable failure.
std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return "sample " + std::to_string(i) + ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
    return "none";
}
#define EXPECT_MARKS(a, b) EXPECT_TRUE((a) == (b)) << first_difference((a), (b))

std::vector<std::uint8_t> read_gme_values(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (b.size() < 8) return {};
    const std::int32_t n = get32(b, 0), labels = get32(b, 4);
    std::size_t at = 8;
    for (int k = 0; k < labels && at + 4 <= b.size(); ++k) at += 4 + static_cast<std::size_t>(get32(b, at));
    if (n < 0 || at + static_cast<std::size_t>(n) > b.size()) return {};
    return {b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + n};
}

class ClusterMarks : public MenuHandTest {
protected:
    TempDir dir;
    VisState& vs = wb.vis;

    void SetUp() override {
        b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
        b.fakes.prompts.answers.push_back(Answer::No);
        wb.controls.table().at("select_file_to_convert_button").on_click(wb);
        wb.controls.set_text("eventsperfile", "4000");
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_GE(wb.split.number_of_files, 2);
        W = wb.vis.opengl_3d_width_val;
        H = wb.vis.opengl_3d_height_val;
        view_focus_changed(wb, true);
        wb.controls.set_text("textBox3", dir.path().string());
    }
    void press_button(const char* name) {
        const auto& d = wb.controls.table().at(name);
        ASSERT_TRUE(d.on_click) << name;
        d.on_click(wb);
        run_pipeline(wb);
    }
    void load_gme(const std::string& path) {
        b.fakes.files.choices.push_back({true, path, 0});
        b.fakes.prompts.answers.push_back(Answer::Yes);  // incoming marks above 0 overwrite
        press_button("load_global_marked_events_button");
    }
    // The navigator opened from the bar, split `index` (0-based) chosen and loaded.
    void load_split(int index) {
        if (vs.which_3d_engaged != 0) click(background(), PressButton::Right, ctrl);
        const int n = static_cast<int>(wb.split.number_of_files);
        for (const HitCell& c : hit_cells(CellPage::Bar))
            if (c.action == ViewAction::SplitNavigation) click(pixel(drawn_cell(c, W, H).x, drawn_cell(c, W, H).y));
        ASSERT_TRUE(vs.trace_view._3d_2d_split_navigate_enabled);
        const SplitCell s = drawn_split_cell(navigator_split_cell(index, n), W, H);
        click(pixel(s.x, s.y));
        for (const HitCell& c : hit_cells(CellPage::Navigator))
            if (c.action == ViewAction::NavigatorLoad) click(pixel(drawn_cell(c, W, H).x, drawn_cell(c, W, H).y));
        run_pipeline(wb);
        ASSERT_EQ(wb.split.split_loaded_tb_value, index + 1);
    }
    void engage_and_open_options(int v) {
        if (vs.which_3d_engaged != v + 1) engage(v);
        if (!wb.interaction().menu.which_3d_reset_ready_hold) click(cell("which_3d_reset_ready"), PressButton::Right);
        if (!vs.which_3d_selected_reset_ready1_hold) click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    }
    std::vector<std::uint8_t> whole_file_marks() {
        main_loop_pass(wb);
        const auto& g = wb.store.marked_events_global;
        return {g.data(), g.data() + g.size()};
    }
};

TEST_F(ClusterMarks, ClustersBecomeMarksSurviveASplitSwitchAndASaveAndTheUsersMarksComeBack) {
    const std::int64_t N = wb.split.total_events;
    ASSERT_EQ(static_cast<std::int64_t>(wb.store.marked_events_global.size()), N);
    // The user's earlier marks: runs of 1..9 over the whole file, from their own file.
    std::vector<std::uint8_t> user(static_cast<std::size_t>(N), 0);
    for (std::int64_t i = 0; i < N; ++i)
        if (i % 300 < 40) user[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 300) % 9 + 1);
    write_gme(dir.file("earlier.gme"), user);
    load_gme(dir.file("earlier.gme"));
    EXPECT_MARKS(whole_file_marks(), user);

    // An XYZ plot clustered with random nodes.
    const int v = make_engaged(VisKind::DotPlot3d);
    engage_and_open_options(v);
    const Visualisation& z = slot(v);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    ASSERT_EQ(z.cluster_mode, 0);
    click(cell("which_3d_kmeans_cluster_ready"));
    ASSERT_TRUE(z.clustering_on);
    const DotPlotScene& s = vs.slot_blocks[static_cast<std::size_t>(v)].dots;
    ASSERT_TRUE(s.kmeans.ran);

    // Marks the clusters put on the loaded split over `base`: 0 where no point is, or a grey
    // one; the rest of the file keeps `base`.
    const auto clustered = [&](std::vector<std::uint8_t> base) {
        const std::int64_t from = split_start(wb.split, wb.split.split_loaded_tb_value), n = wb.store.target_events;
        std::fill_n(base.begin() + from, n, std::uint8_t{0});
        for (std::size_t p = 0; p < s.last.refs.size(); ++p)
            base[static_cast<std::size_t>(from + z.event_start + s.last.refs[p])] =
                static_cast<std::uint8_t>(s.kmeans.grey[p] ? 0 : s.kmeans.node[p] + 1);
        return base;
    };
    const std::int64_t first = split_start(wb.split, 1), T = wb.store.target_events;
    click(cell("which_3d_convert_clusters_to_marked_events"), PressButton::Left, ctrl);
    ASSERT_TRUE(z.kmeans_to_marked_events);
    std::vector<std::uint8_t> want = clustered(user);
    EXPECT_MARKS(whole_file_marks(), want);
    // Clustered again with one node more: the marks follow the new clusters.
    wheel(cell("which_3d_kmeans_cluster_ready"), 1);
    ASSERT_EQ(s.kmeans.nodes.size() / 3, static_cast<std::size_t>(z.kmeans_node_count));
    const std::vector<std::uint8_t> second = clustered(user);
    ASSERT_NE(second, want);
    EXPECT_MARKS(whole_file_marks(), second);

    // Another split, where the plot follows the window and writes that split's clusters, and
    // back: each split's marks are where its clusters put them.
    const std::int32_t start = z.event_start, end = z.event_end;
    load_split(1);
    ASSERT_TRUE(s.kmeans.ran);
    const std::vector<std::uint8_t> both = clustered(second);
    EXPECT_MARKS(whole_file_marks(), both);
    load_split(0);
    EXPECT_EQ(z.event_start, start);
    EXPECT_EQ(z.event_end, end);
    const std::vector<std::uint8_t> now = clustered(both);
    EXPECT_MARKS(now, [&] {
        std::vector<std::uint8_t> w = both;
        std::copy_n(second.begin() + first, T, w.begin() + first);
        return w;
    }());
    EXPECT_MARKS(whole_file_marks(), now);
    for (std::int64_t i = 0; i < T; i += 97) ASSERT_EQ(wb.store.at(87, i), now[static_cast<std::size_t>(first + i)]) << i;

    // Saved: the file holds every sample's mark.
    press_button("export_global_marked_events_button");
    std::filesystem::path saved;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".gme" && e.path().filename() != "earlier.gme") saved = e.path();
    ASSERT_FALSE(saved.empty());
    EXPECT_MARKS(read_gme_values(saved), now);

    // The option undone: the user's marks are back over the whole file, not those of the first
    // clustering.
    engage_and_open_options(v);
    click(cell("which_3d_convert_clusters_to_marked_events"), PressButton::Left, ctrl);
    ASSERT_FALSE(z.kmeans_to_marked_events);
    EXPECT_MARKS(whole_file_marks(), user);
    for (std::int64_t i = 0; i < T; i += 97) ASSERT_EQ(wb.store.at(87, i), user[static_cast<std::size_t>(first + i)]) << i;

    // The saved file loaded over them: its marks above 0 win.
    load_gme(saved.string());
    std::vector<std::uint8_t> merged = user;
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (now[i] > 0) merged[i] = now[i];
    EXPECT_MARKS(whole_file_marks(), merged);
}

// Clusters into flags: the user's flags sent from marks to two layers on the page, the plot
// clustered into layers 15 and 16 (no cell offers the flag option, so the slot's option is set
// here; the reclustering that writes the flags is the wheel's). Over the plotted range cluster 1
// sets layer 15 and cluster 2 layer 16, the other clusters none; no other layer changes, and
// nothing outside the range.
TEST_F(ClusterMarks, ClustersBecomeFlagsOnTheirOwnLayersOnly) {
    const std::int64_t N = wb.split.total_events;
    std::vector<std::uint8_t> user(static_cast<std::size_t>(N), 0);
    for (std::int64_t i = 0; i < N; ++i)
        if (i % 200 < 60) user[static_cast<std::size_t>(i)] = i % 400 < 200 ? 3 : 5;
    write_gme(dir.file("earlier.gme"), user);
    load_gme(dir.file("earlier.gme"));
    const int embedded = std::clamp(wb.time.combined_analogue_local, 0, 16);
    ASSERT_LE(embedded, 10);
    const int user_layers[2][2] = {{3, 11}, {5, 14}};  // marked-event value, layer
    for (const auto& l : user_layers) {
        wb.controls.set_text("bitwise_marked_event_tb", std::to_string(l[0]));
        wb.controls.set_text("bitwise_send_val_tb", std::to_string(l[1]));
        press_button("bitwise_send_me_button");
    }
    const std::int64_t T = wb.store.target_events;
    std::vector<std::uint32_t> before(static_cast<std::size_t>(T));
    std::int64_t flagged = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        before[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(wb.store.at(161, i));
        flagged += (before[static_cast<std::size_t>(i)] >> 10 & 1u) != 0;
    }
    ASSERT_GT(flagged, 0) << "the user's layer 11 holds flags";

    const int v = make_engaged(VisKind::DotPlot3d);
    engage_and_open_options(v);
    Visualisation& z = slot(v);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"), PressButton::Left, ctrl);
    click(cell("which_3d_kmeans_cluster_ready"));
    ASSERT_TRUE(z.clustering_on);
    z.kmeans_convert_flag = true;
    z.kmeans_flag_layer = 15;
    wheel(cell("which_3d_kmeans_cluster_ready"), 1);
    const DotPlotScene& s = vs.slot_blocks[static_cast<std::size_t>(v)].dots;
    ASSERT_TRUE(s.kmeans.ran);
    ASSERT_GE(s.kmeans.nodes.size() / 3, 3u);

    std::vector<std::int32_t> cluster(static_cast<std::size_t>(T), 0);
    for (std::size_t p = 0; p < s.last.refs.size(); ++p)
        cluster[static_cast<std::size_t>(z.event_start + s.last.refs[p])] = s.kmeans.grey[p] ? 0 : s.kmeans.node[p] + 1;
    std::int64_t wrong = 0, in15 = 0, in16 = 0, beyond = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        std::uint32_t want = before[static_cast<std::size_t>(i)];
        if (i >= z.event_start && i <= z.event_end) {
            want &= ~((1u << 14) | (1u << 15));
            const std::int32_t c = cluster[static_cast<std::size_t>(i)];
            if (c == 1) want |= 1u << 14;
            if (c == 2) want |= 1u << 15;
        }
        beyond += cluster[static_cast<std::size_t>(i)] > 2;
        const auto got = static_cast<std::uint32_t>(wb.store.at(161, i));
        wrong += got != want;
        in15 += (got >> 14 & 1u) != 0;
        in16 += (got >> 15 & 1u) != 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(in15 + in16, 0);
    EXPECT_GT(beyond, 0) << "clusters past layer 16 exist and set nothing";
}

}  // namespace
}  // namespace vekt::testing
