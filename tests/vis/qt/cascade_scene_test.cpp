// The behavioural cascade (kind 14) the user's way: the example recording loaded, an XYZ plot and
// the cascade made with the selector ring, the plot's cascade filter switched on its marked-event
// cell (which links the cascade to it), then the cascade's option cells pressed at their pixels:
// a root, sub-nodes pushed from the plot, the tree and the address rings drawn, the tree run
// again, the structure exported, cleared and imported from the file chooser, and a damaged file
// refused. The addresses are checked against the samples of the plot's points worked out here.
#include <QImage>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/view_hand.h"
#include "vis/cascade.h"
#include "vis/interaction_state.h"
#include "vis/vis_slots.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

class CascadeScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    int dots = -1, cascade = -1;

    void SetUp() override {
        wb.controls.set_text("textBox3", win.dir.path().string());
        wb.controls.set_text("split_filename", "seal");
        wb.controls.set_text("split_counter", "4");
        cascade = win.make_engaged(VisKind::BehaviouralCascade);
        ASSERT_EQ(slot(cascade).kind, VisKind::BehaviouralCascade);
        ASSERT_EQ(slot(cascade).name, "Behavioural cascade");
    }
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const CascadeTree& tree() const { return wb.vis.cascade.tree; }
    // The tree's lists and each record's kind, addresses, k and axes (floats are written to six
    // significant digits, so they are left out).
    static bool same_tree(const CascadeTree& a, const CascadeTree& b) {
        if (a.behavioural_cascade_roots != b.behavioural_cascade_roots || a.behav_cascade_first_layer != b.behav_cascade_first_layer ||
            a.bc_rung_layer != b.bc_rung_layer || a.bc_rung_stack != b.bc_rung_stack || a.bc_rung_spheres != b.bc_rung_spheres ||
            a.bc_spheres_per_rung != b.bc_spheres_per_rung || a.behaviour_cascade_addresses != b.behaviour_cascade_addresses ||
            a.cherry_struct.size() != b.cherry_struct.size())
            return false;
        for (std::size_t i = 0; i < a.cherry_struct.size(); ++i) {
            const CascadeRecord &x = a.cherry_struct[i], &y = b.cherry_struct[i];
            if (x.kind != y.kind || x.address != y.address || x.origin != y.origin || x.k != y.k || x.axes != y.axes)
                return false;
        }
        return true;
    }
    std::int32_t address(std::int64_t i) const { return wb.store.at(169, i); }

    void open_options_page() {
        if (!wb.interaction().menu.which_3d_reset_ready_hold) click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
        if (!wb.vis.which_3d_selected_reset_ready1_hold) click_at(view, menu_cell(1, 0, W, H));
    }
    void engage(int v) {
        click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
        ASSERT_EQ(wb.vis.which_3d_engaged, 0);
        click_at(view, QPoint(slot(v).screen_x, slot(v).screen_y), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(wb.vis.which_3d_engaged, v + 1);
        open_options_page();
        ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    }
    // The samples of plot v's points.
    std::vector<std::int64_t> point_samples(int v) const {
        std::vector<std::int64_t> out;
        for (const std::int32_t r : wb.vis.slot_blocks[static_cast<std::size_t>(v)].dots.last.refs)
            out.push_back(slot(v).event_start + r);
        return out;
    }
    // Pixels inside slot v's square that differ from `was` and are not background black.
    int changed_in_box(int v, const QImage& was) {
        const QImage img = frame(*win.w);
        const Visualisation& z = slot(v);
        const QPoint a = pixel_of(z.desk_x - z.size, z.desk_y + z.size, W, H), b = pixel_of(z.desk_x + z.size, z.desk_y - z.size, W, H);
        int changed = 0;
        for (int py = std::max(a.y(), 0); py <= std::min(b.y(), img.height() - 1); ++py)
            for (int px = std::max(a.x(), 0); px <= std::min(b.x(), img.width() - 1); ++px)
                changed += img.pixel(px, py) != was.pixel(px, py);
        return changed;
    }
};

// Root, link, sub-nodes, rings and the run: the addresses of the plot's samples follow the tree,
// and the slot draws its tree and rings.
TEST_F(CascadeScene, RootAndSubNodesPushedFromTheLinkedPlotAddressItsSamples) {
    open_options_page();
    const QImage empty = frame(*win.w);
    // "Create new root": root 1, the window's samples take address 1; a second press before the
    // root is opened adds nothing.
    click_at(view, menu_cell(2, 0, W, H));
    ASSERT_EQ(tree().behavioural_cascade_roots.size(), 1u);
    click_at(view, menu_cell(2, 0, W, H));
    ASSERT_EQ(tree().behavioural_cascade_roots.size(), 1u);
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    ASSERT_LT(L + 100, R);
    for (std::int64_t i = L; i < R; ++i) ASSERT_EQ(address(i), 1) << i;

    // An XYZ plot of the window; its marked-event cell switches its cascade filter on and links
    // the cascade to it.
    dots = win.make_engaged(VisKind::DotPlot3d);
    open_options_page();
    click_at(view, menu_cell(2, 14, W, H));
    ASSERT_TRUE(slot(dots).cascade_filter);
    EXPECT_TRUE(slot(cascade).cascade_linked);
    EXPECT_EQ(slot(cascade).cascade_source_slot, dots);
    const std::vector<std::int64_t> points = point_samples(dots);
    ASSERT_FALSE(points.empty());
    std::set<std::int64_t> pushed;
    for (const std::int64_t i : points)
        if (address(i) == 1) pushed.insert(i);
    ASSERT_FALSE(pushed.empty());
    std::vector<std::int32_t> before(wb.store.channel_span(169).begin(), wb.store.channel_span(169).end());

    // The first sub-node press opens root 1, the second makes node 3 from the plot's points.
    engage(cascade);
    click_at(view, menu_cell(2, 6, W, H));
    ASSERT_EQ(tree().behaviour_cascade_addresses.size(), 1u);
    EXPECT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1}));
    EXPECT_EQ(std::vector<std::int32_t>(wb.store.channel_span(169).begin(), wb.store.channel_span(169).end()), before);
    click_at(view, menu_cell(2, 6, W, H));
    ASSERT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    ASSERT_EQ(tree().cherry_struct.size(), 1u);
    EXPECT_EQ(tree().cherry_struct[0].kind, VisKind::DotPlot3d);
    EXPECT_EQ(tree().cherry_struct[0].axes[0], slot(dots).channel_1);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i)
        ASSERT_EQ(address(i), pushed.count(i) ? 3 : before[static_cast<std::size_t>(i)]) << i;
    // A second sub-node of 1: node 5, holding no sample (every pushed one now holds 3).
    click_at(view, menu_cell(2, 6, W, H));
    EXPECT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3, 5}));
    EXPECT_EQ(tree().bc_rung_spheres[0], (std::vector<std::int32_t>{2, 0, 0}));
    for (std::int64_t i : pushed) ASSERT_EQ(address(i), 3) << i;

    // The tree is drawn; the rings add their lines, one per sample, from every sample's address.
    EXPECT_GE(changed_in_box(cascade, empty), 30);
    const QImage tree_only = frame(*win.w);
    click_at(view, menu_cell(2, 10, W, H));
    ASSERT_TRUE(slot(cascade).cascade_address_rings);
    const auto& rings = wb.vis.cascade.cascade_rings;
    ASSERT_EQ(static_cast<std::int64_t>(rings.size()), wb.store.target_events);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(rings[static_cast<std::size_t>(i)], address(i));
    EXPECT_GE(changed_in_box(cascade, tree_only), 30);

    // The run cell (the one cell at its place): root 1 over the window again, then each node
    // replayed in a new XYZ plot built on its origin: node 3's plot moves its samples of address
    // 1 to 3, node 5's plot then those still holding 1 to 5.
    click_at(view, menu_cell(2, 9, W, H));
    EXPECT_EQ(wb.interaction().fired_menu_cells.back(), "which_3d_bh_run_selected_behav_cascade_ready");
    ASSERT_EQ(wb.vis.myVizCreated, 4);
    for (int replay : {2, 3}) {
        EXPECT_EQ(slot(replay).kind, VisKind::DotPlot3d);
        EXPECT_TRUE(slot(replay).cascade_filter);
        EXPECT_EQ(slot(replay).cascade_filter_address, 1);
    }
    std::set<std::int64_t> to_3, to_5;
    for (const std::int64_t i : point_samples(2)) to_3.insert(i);
    for (const std::int64_t i : point_samples(3)) to_5.insert(i);
    ASSERT_FALSE(to_3.empty());
    for (std::int64_t i = L; i < R; ++i) ASSERT_EQ(address(i), to_3.count(i) ? 3 : to_5.count(i) ? 5 : 1) << i;

    // A board one slot short of full: the run replays node 3 into the last place, then stops
    // with the slot-limit message instead of making a slot past it.
    while (wb.vis.myVizCreated < wb.vis.maxNumberOfVisualisations - 1) win.make_engaged(VisKind::DotPlot2d);
    const int full = wb.vis.maxNumberOfVisualisations;
    ASSERT_EQ(full, 18);
    engage(cascade);
    const std::size_t said = win.t.fakes.prompts.shown.size();
    click_at(view, menu_cell(2, 9, W, H));
    EXPECT_EQ(wb.vis.myVizCreated, full);
    ASSERT_GT(win.t.fakes.prompts.shown.size(), said);
    EXPECT_EQ(win.t.fakes.prompts.last_text(), vis_limit_message(full));
    EXPECT_EQ(slot(full - 1).kind, VisKind::DotPlot3d);
    EXPECT_TRUE(slot(full - 1).cascade_filter);
}

// Export, clear and import through the cells and the file chooser: the file holds the tree in its
// layout, the clear empties tree and channel, the import brings the tree back; a damaged file is
// refused with a message naming it, the tree stays, and no "File(s) created" is shown.
TEST_F(CascadeScene, StructureExportedClearedAndImportedBack) {
    open_options_page();
    click_at(view, menu_cell(2, 0, W, H));
    dots = win.make_engaged(VisKind::DotPlot3d);
    open_options_page();
    click_at(view, menu_cell(2, 14, W, H));
    engage(cascade);
    for (int k = 0; k < 3; ++k) click_at(view, menu_cell(2, 6, W, H));
    ASSERT_EQ(tree().behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3, 5}));
    const CascadeTree made = tree();

    click_at(view, menu_cell(2, 4, W, H));
    const std::filesystem::path file = win.dir.path() / "behavioural_cascade_structure_seal_data_4.csv";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(wb.controls.text("split_counter"), "5");
    {
        // The head of the file, line by line: version, roots, opened flags, the list lengths,
        // the five lists, the record count and addresses, the first record's settings row.
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; lines.size() < 12 && std::getline(in, l);) lines.push_back(l);
        const std::vector<std::string> want = {"1", "1", "1,", "3,1,3,2,3", "1,2,2,", "1,", "2,0,0,", "1,2,", "1,3,5,", "2", "3,5,"};
        ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 11), want);
        const Visualisation& d = slot(dots);
        std::ostringstream row;
        row << 2 << ',' << d.kmeans_node_count << ',' << d.cluster_mode << ',' << d.scale_mode << ',' << 0 << ','
            << (d.clustering_on ? 1 : 0) << ',' << d.kmeans_nodes_added;
        EXPECT_EQ(lines[11], row.str());
    }

    // Clear needs Ctrl + Alt + Shift.
    click_at(view, menu_cell(2, 7, W, H));
    ASSERT_TRUE(same_tree(tree(), made));
    click_at(view, menu_cell(2, 7, W, H), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(tree().behavioural_cascade_roots.empty());
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(address(i), 0) << i;

    win.t.fakes.files.choices.push_back({true, file.string(), 0});
    click_at(view, menu_cell(2, 5, W, H));
    ASSERT_TRUE(same_tree(tree(), made));
    const CascadeTree imported = tree();

    // A file naming more records than the table holds.
    const std::filesystem::path bad = win.dir.path() / "damaged.csv";
    {
        std::ofstream out(bad);
        out << "1\n1\n1,\n1,1,1,1,1\n1,\n1,\n0,\n1,\n1,\n5000\n";
    }
    win.w->statusBar()->clearMessage();
    const std::size_t shown = win.t.fakes.prompts.shown.size();
    win.t.fakes.files.choices.push_back({true, bad.string(), 0});
    click_at(view, menu_cell(2, 5, W, H));
    ASSERT_EQ(win.t.fakes.prompts.shown.size(), shown + 1);
    EXPECT_NE(win.t.fakes.prompts.last_text().find(bad.string()), std::string::npos) << win.t.fakes.prompts.last_text();
    EXPECT_NE(win.t.fakes.prompts.last_text().find("records 5000"), std::string::npos) << win.t.fakes.prompts.last_text();
    EXPECT_EQ(tree(), imported);
    EXPECT_EQ(win.w->statusBar()->currentMessage().indexOf("File(s) created"), -1);
    // A file that cannot be opened: the message names it, nothing else happens.
    win.t.fakes.files.choices.push_back({true, (win.dir.path() / "missing.csv").string(), 0});
    click_at(view, menu_cell(2, 5, W, H));
    EXPECT_NE(win.t.fakes.prompts.last_text().find("missing.csv"), std::string::npos);
    EXPECT_EQ(tree(), imported);
    EXPECT_EQ(win.w->statusBar()->currentMessage().indexOf("File(s) created"), -1);
}

}  // namespace
}  // namespace vekt::testing
