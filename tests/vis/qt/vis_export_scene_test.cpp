// The view's data files the user's way: the example recording loaded, a visualisation made with
// the selector ring, its export cell pressed and the file written on the release into the working
// folder under the name and counter boxes. Each file is read here by a small reader and its values
// checked against computations written here from the channels the visualisation reads.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/qt_wait.h"
#include "support/view_hand.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }
void open_options_page(Window& win) {
    if (!win.wb.interaction().menu.which_3d_reset_ready_hold) click_at(win.view(), menu_cell(0, 0, win.W(), win.H()), Qt::RightButton);
    if (!win.wb.vis.which_3d_selected_reset_ready1_hold) click_at(win.view(), menu_cell(1, 0, win.W(), win.H()));
}

// Lines of a file written by the program (CR LF or LF ends), each split at ",".
std::vector<std::vector<std::string>> csv_rows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    const std::string text = read_text_file(path);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::size_t s = 0;
        while (true) {
            const std::size_t c = line.find(',', s);
            cells.push_back(line.substr(s, c == std::string::npos ? std::string::npos : c - s));
            if (c == std::string::npos) break;
            s = c + 1;
        }
        rows.push_back(cells);
        at = end + 1;
    }
    return rows;
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

double num(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << "'" << s << "'";
    return v;
}

// The walk of marked events cut at the start node (runs of one value are one visit; a return to
// the start node or a full path closes the sequence with the next value).
std::vector<std::vector<int>> walks_of(const std::vector<std::int32_t>& m, int start, int max_nodes) {
    std::vector<std::vector<int>> out;
    std::size_t i = 0;
    while (i < m.size()) {
        if (m[i] != start) {
            ++i;
            continue;
        }
        std::vector<int> nodes{start};
        std::size_t j = i + 1;
        bool closed = false;
        for (; j < m.size(); ++j) {
            if (m[j] == nodes.back()) continue;
            if (m[j] == start || static_cast<int>(nodes.size()) >= max_nodes) {
                nodes.push_back(m[j]);
                closed = true;
                break;
            }
            nodes.push_back(m[j]);
        }
        if (nodes.size() > 1) out.push_back(nodes);
        i = closed ? j + 1 : m.size();
    }
    return out;
}

class VisExportScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    TempDir out;
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const VisSlotBlocks& blocks(int v) const { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
    std::vector<std::int32_t> channel(int c, std::int64_t first, std::int64_t last) const {
        std::vector<std::int32_t> v;
        for (std::int64_t i = first; i <= last; ++i) v.push_back(wb.store.at(c, i));
        return v;
    }
    void SetUp() override {
        wb.controls.set_text("textBox3", out.path().string());
        wb.controls.set_text("split_filename", "gannet");
        wb.controls.set_text("split_counter", "4");
    }
};

// The XYZ plot's point cell writes "X,Y,Z" and one row per point of the plot: the point as drawn
// divided by the plot's sphere size, twelve significant digits. An existing file is asked about
// and kept on No.
TEST_F(VisExportScene, PointCellWritesThePlotsPoints) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    const Visualisation& z = slot(v);
    ASSERT_GT(z.point_count, 100);
    ASSERT_GT(z.rotation_sphere_size, 0.0f);
    click_at(view, menu_cell(0, 19, W, H));
    const std::string path = out.file("3d_plot_data_gannet_data_4.csv");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(wb.controls.text("split_counter"), "5");
    const auto rows = csv_rows(path);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(z.point_count) + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"X", "Y", "Z"}));
    // Every sample of the range is a point (no filter is set on a new plot).
    EXPECT_EQ(z.point_count, z.event_end - z.event_start + 1);
    const double* p = blocks(v).new_3d_data_array.data();
    for (std::size_t k = 0; k < static_cast<std::size_t>(z.point_count); ++k) {
        const auto& r = rows[k + 1];
        ASSERT_EQ(r.size(), 3u) << k;
        for (std::size_t a = 0; a < 3; ++a) {
            const double want = p[3 * k + a] / z.rotation_sphere_size;
            ASSERT_NEAR(num(r[a]), want, 1e-11 * std::max(1.0, std::fabs(want))) << k << " axis " << a;
        }
    }

    wb.controls.set_text("split_counter", "4");
    write_text(path, "kept");
    win.t.fakes.prompts.answers.push_back(Answer::No);
    click_at(view, menu_cell(0, 19, W, H));
    EXPECT_EQ(win.t.fakes.prompts.last_text(), "Overwrite existing file? 3d_plot_data_gannet_data_4.csv");
    EXPECT_EQ(read_text_file(path), "kept");
    EXPECT_EQ(wb.controls.text("split_counter"), "4");
}

// The smoothed acceleration taken off the XYZ plot the user's way: its cell on the options page,
// the force cell it opens, the mass and window stepped on their wheels, then the points' file.
// Each row holds the plot's unsmoothed axis values, their differences from the running means of
// the acceleration (x, y, z) at the point's sample, and the differences times mass x 9.81; the
// drawn points are the differences at half scale. With the subtraction off again the file is
// "X,Y,Z" only, even with the force switch left on.
TEST_F(VisExportScene, ForceColumnsFollowTheSmoothedAccelerationCells) {
    const int v = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.channel_1, 5);  // the smoothed acceleration x, y, z of a new plot
    ASSERT_EQ(z.channel_2, 7);
    ASSERT_EQ(z.channel_3, 9);
    click_at(view, menu_cell(4, 0, W, H));
    ASSERT_TRUE(z.subtract_smoothed_acc);
    click_at(view, menu_cell(4, 1, W, H));
    ASSERT_TRUE(z.export_force_columns);
    wheel(view, menu_cell(4, 1, W, H), true);  // mass 0.1 -> 0.2
    EXPECT_NEAR(z.depth_rate_factor, 0.2, 1e-6);
    wheel(view, menu_cell(4, 0, W, H), true);  // window 20 -> 21
    ASSERT_EQ(z.acc_smoothing, 21);
    ASSERT_GT(z.point_count, 100);
    EXPECT_EQ(z.point_count, z.event_end - z.event_start + 1);

    // Running mean over samples i - 10 .. i + 10 where the split holds them all, else 0.
    const std::int64_t T = wb.store.target_events;
    auto mean_acc = [&](int axis, std::int64_t i) {
        if (i < 10 || i > T - 11) return 0.0;
        double sum = 0;
        for (std::int64_t k = i - 10; k <= i + 10; ++k) sum += wb.store.at(axis, k) / 4096.0;
        return sum / 21.0;
    };
    click_at(view, menu_cell(0, 19, W, H));
    const std::string path = out.file("3d_plot_data_gannet_data_4.csv");
    ASSERT_TRUE(std::filesystem::exists(path));
    auto rows = csv_rows(path);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(z.point_count) + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"X", "Y", "Z", "(-gravity): X - X_sm", "(-gravity): Y - Y_sm",
                                                 "(-gravity): Z - Z_sm", "(force): (X - X_sm) * mass * 9.81",
                                                 "(force): (Y - Y_sm ) * mass * 9.81",
                                                 "(force): (Z - Z_sm) * mass * 9.81"}));
    const double* drawn = blocks(v).new_3d_data_array.data();
    for (std::size_t k = 0; k < static_cast<std::size_t>(z.point_count); ++k) {
        const std::int64_t s = z.event_start + static_cast<std::int64_t>(k);
        const auto& r = rows[k + 1];
        ASSERT_EQ(r.size(), 10u) << k;  // nine values, each followed by ","
        EXPECT_EQ(r[9], "") << k;
        for (int a = 0; a < 3; ++a) {
            const double raw = wb.store.at(14 + a, s) / 4096.0;
            const double diff = raw - mean_acc(a, s);
            ASSERT_NEAR(num(r[static_cast<std::size_t>(a)]), raw, 1e-6) << k << " axis " << a;
            ASSERT_NEAR(num(r[static_cast<std::size_t>(3 + a)]), diff, 1e-6) << k << " axis " << a;
            ASSERT_NEAR(num(r[static_cast<std::size_t>(6 + a)]), diff * 0.2 * 9.81, 1e-5) << k << " axis " << a;
            ASSERT_NEAR(drawn[3 * k + static_cast<std::size_t>(a)], diff * 0.5, 1e-6) << k << " axis " << a;
        }
    }

    click_at(view, menu_cell(4, 0, W, H));
    ASSERT_FALSE(z.subtract_smoothed_acc);
    ASSERT_TRUE(z.export_force_columns);
    click_at(view, menu_cell(0, 19, W, H));
    rows = csv_rows(out.file("3d_plot_data_gannet_data_5.csv"));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(z.point_count) + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(rows[1].size(), 3u);
}

// The rose's export cell writes "Rose-plot", its mean heading and r, one row per bin with the
// sector and the count of headings in it, then the same for marked events 1 .. 9.
TEST_F(VisExportScene, RoseCellWritesTheHistogramOfItsHeadings) {
    const int v = win.make_engaged(VisKind::Rose);
    const Visualisation& z = slot(v);
    const int bins = z.rose_bins;
    ASSERT_GT(bins, 0);
    click_at(view, menu_cell(0, 3, W, H));
    const std::string path = out.file("gannet_rose_plot_4.csv");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(wb.controls.text("split_counter"), "5");
    const auto rows = csv_rows(path);

    // Counts per merged bin of group g from the smoothed heading: fine bins of 360 / 2B degrees,
    // merged bin 0 = last + first fine bin, merged j = fine 2j - 1 + 2j.
    const auto h = channel(69, z.event_start, z.event_end), m = channel(87, z.event_start, z.event_end);
    auto counts = [&](int g) {
        const int B = 2 * bins;
        std::vector<double> fine(static_cast<std::size_t>(B), 0.0), merged(static_cast<std::size_t>(bins), 0.0);
        for (std::size_t i = 0; i < h.size(); ++i) {
            if (g != 0 && m[i] != g) continue;
            double a = std::fmod(h[i] / 4096.0, 360.0);
            if (a < 0) a += 360.0;
            fine[static_cast<std::size_t>(std::min(static_cast<int>(a / (360.0 / B)), B - 1))] += 1;
        }
        merged[0] = fine[static_cast<std::size_t>(B - 1)] + fine[0];
        for (int j = 1; j < bins; ++j)
            merged[static_cast<std::size_t>(j)] = fine[static_cast<std::size_t>(2 * j - 1)] + fine[static_cast<std::size_t>(2 * j)];
        return merged;
    };
    ASSERT_EQ(rows.size(), 1 + 10 * (2 + static_cast<std::size_t>(bins)) + 9);
    EXPECT_EQ(rows[0], std::vector<std::string>{"Rose-plot"});
    std::size_t at = 1;
    const double w = 360.0 / bins;
    for (int g = 0; g < 10; ++g) {
        if (g > 0) {
            EXPECT_EQ(rows[at++][0], "Marked Events = " + std::to_string(g));
        }
        EXPECT_EQ(rows[at][0], "Mean heading");
        EXPECT_NEAR(num(rows[at++][1]), z.rose_mean_angle[static_cast<std::size_t>(g)], 1e-9);
        EXPECT_EQ(rows[at++][0], "r value");
        const auto want = counts(g);
        for (int i = 0; i < bins; ++i) {
            const auto& r = rows[at++];
            ASSERT_EQ(r.size(), 2u);
            double lo = i * w - w / 2;
            if (lo < 0) lo += 360;
            const std::size_t to = r[0].find(" to ");
            ASSERT_NE(to, std::string::npos);
            EXPECT_NEAR(num(r[0].substr(0, to)), lo, 1e-9);
            EXPECT_NEAR(num(r[0].substr(to + 4)), i * w + w / 2, 1e-9);
            ASSERT_NEAR(num(r[1]), want[static_cast<std::size_t>(i)], 1e-6) << "group " << g << " bin " << i;
        }
    }
}

// The node-to-node graph made from a clustered XYZ plot: its pattern cell (options page, the
// graph tracking the visible window) writes the sequences of the marked events of its range as
// triplets, then the distinct sequences each with the sequences of that kind.
TEST_F(VisExportScene, NodeGraphPatternCellWritesItsSequences) {
    const int dots = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(slot(dots).clustering_on);
    click_at(view, menu_cell(3, 5, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(slot(dots).kmeans_to_marked_events);
    open_options_page(win);
    click_at(view, menu_cell(3, 2, W, H));
    ASSERT_EQ(wb.vis.myVizCreated, 2);
    const int n2n = 1;
    const Visualisation& z = slot(n2n);
    ASSERT_EQ(z.kind, VisKind::NodeToNode);
    ASSERT_EQ(wb.vis.which_3d_engaged, n2n + 1);

    if (!z.tracking) click_at(view, menu_cell(0, 6, W, H));
    ASSERT_TRUE(z.tracking);
    open_options_page(win);
    click_at(view, menu_cell(2, 6, W, H));
    const std::string path = out.file("node_to_node_pattern_gannet_data_4.csv");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(wb.controls.text("split_counter"), "5");

    const auto m = channel(87, z.event_start, z.event_end - 1);
    const auto want = walks_of(m, z.n2n_start_node, z.n2n_max_nodes);
    const auto rows = csv_rows(path);
    ASSERT_GE(rows.size(), 4 + want.size());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Total number of sequences", " " + std::to_string(want.size())}));
    EXPECT_EQ(rows[1][0], "All sequences listed chronologically in triplets (node# / persistence within node / variance of "
                          "those datapoints within the node)");
    // A row: node, samples, variability for each entry but the last, each followed by ",".
    auto nodes_of = [](const std::vector<std::string>& r) {
        std::vector<int> n;
        EXPECT_EQ(r.size() % 3, 1u);
        EXPECT_EQ(r.back(), "");
        for (std::size_t k = 0; k + 1 < r.size(); k += 3) n.push_back(static_cast<int>(num(r[k])));
        return n;
    };
    for (std::size_t s = 0; s < want.size(); ++s)
        EXPECT_EQ(nodes_of(rows[2 + s]), std::vector<int>(want[s].begin(), want[s].end() - 1)) << "sequence " << s;
    std::set<std::vector<int>> distinct(want.begin(), want.end());
    std::size_t at = 2 + want.size();
    EXPECT_EQ(rows[at++], (std::vector<std::string>{"Total number of unique sequences", " " + std::to_string(distinct.size())}));
    EXPECT_EQ(rows[at++][0], "All sequences within a common grouping listed chronologically in triplets (node# / persistence "
                             "within node / variance of those datapoints within the node)");
    // Every sequence once more, grouped: as many "New sequence" rows as distinct sequences.
    std::size_t groups = 0, listed = 0;
    for (; at < rows.size(); ++at) {
        if (rows[at].size() == 1 && rows[at][0].empty()) continue;
        if (rows[at][0] == "New sequence") {
            ++groups;
        } else {
            ++listed;
        }
    }
    EXPECT_EQ(groups, distinct.size());
    EXPECT_EQ(listed, want.size());
}

// A rose of a range no heading passes (an event no sample carries) has nothing to write: a
// message says why and no file appears.
TEST_F(VisExportScene, EmptyRoseWritesNoFile) {
    const int v = win.make_engaged(VisKind::Rose);
    const Visualisation& z = slot(v);
    open_options_page(win);
    int steps = 0;
    bool empty = false;
    while (steps < 9 && !empty) {
        wheel(view, menu_cell(2, 14, W, H), true);
        ++steps;
        std::int64_t with = 0;
        for (std::int64_t i = z.event_start; i <= z.event_end; ++i) with += wb.store.at(87, i) == z.marked_events_value;
        empty = with == 0;
    }
    if (!empty) GTEST_SKIP() << "every marked-event value occurs in the rose's range";
    click_at(view, menu_cell(0, 3, W, H));
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    EXPECT_NE(win.t.fakes.prompts.last_text().find("No sample of the range carries marked event"), std::string::npos);
    EXPECT_EQ(wb.controls.text("split_counter"), "4");
}

}  // namespace
}  // namespace vekt::testing
