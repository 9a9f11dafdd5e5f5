// The rose plot (kind 7) and the node-to-node graph (kind 50) the user's way: the example
// recording loaded, the rose made with the selector ring, the node-to-node graph made from a
// clustered XYZ plot's cell after its clusters were written into the marked events; their values
// checked against computations written here from the channels they read, their drawing found in
// the slot's box, and their option cells pressed and wheel rows stepped.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "support/qt_wait.h"
#include "support/view_hand.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }
// The reset cell held (right press, unless it still is), then its first value row: the options page.
void open_options_page(Window& win) {
    if (!win.wb.interaction().menu.which_3d_reset_ready_hold) click_at(win.view(), menu_cell(0, 0, win.W(), win.H()), Qt::RightButton);
    if (!win.wb.vis.which_3d_selected_reset_ready1_hold) click_at(win.view(), menu_cell(1, 0, win.W(), win.H()));
}

bool coloured(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return std::max({r, g, b}) - std::min({r, g, b}) > 120;
}

// The merged, normalised bins of group 0 .. 9 from headings (channel / 4096 degrees) and marks,
// by the rule: B = 2 bins fine bins, merged 0 = last + first fine bin, merged j = fine 2j - 1 + 2j.
std::vector<double> rose_of(const std::vector<std::int32_t>& heading, const std::vector<std::int32_t>& marks, int bins, int filter,
                            std::vector<std::int64_t>& per_group) {
    const int B = 2 * bins;
    std::vector<double> fine(static_cast<std::size_t>(10 * B), 0.0), out;
    per_group.assign(10, 0);
    for (std::size_t i = 0; i < heading.size(); ++i) {
        const int m = marks[i];
        const int g = filter == 0 ? 0 : filter < 10 ? (m == filter ? m : -1) : (m >= 1 && m <= 9 ? m : -1);
        if (g < 0) continue;
        double a = std::fmod(heading[i] / 4096.0, 360.0);
        if (a < 0) a += 360.0;
        fine[static_cast<std::size_t>(g * B + std::min(static_cast<int>(a / (360.0 / B)), B - 1))] += 1;
        ++per_group[static_cast<std::size_t>(g)];
    }
    for (int g = 0; g < 10; ++g) {
        std::vector<double> m(static_cast<std::size_t>(bins));
        m[0] = fine[static_cast<std::size_t>(g * B + B - 1)] + fine[static_cast<std::size_t>(g * B)];
        for (int j = 1; j < bins; ++j)
            m[static_cast<std::size_t>(j)] = fine[static_cast<std::size_t>(g * B + 2 * j - 1)] + fine[static_cast<std::size_t>(g * B + 2 * j)];
        const double top = *std::max_element(m.begin(), m.end());
        for (double x : m) out.push_back(top > 0 ? x / top : 0.0);
    }
    return out;
}

// The walk of marked events cut at the start node: each sequence's node values, written from the
// description (runs of equal values are visits; a return to the start node or a full path closes
// the sequence with the next value; scanning resumes after the closing sample).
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

class RoseNodeScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const VisSlotBlocks& blocks(int v) const { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
    std::vector<std::int32_t> channel(int c, std::int64_t first, std::int64_t last) const {
        std::vector<std::int32_t> v;
        for (std::int64_t i = first; i <= last; ++i) v.push_back(wb.store.at(c, i));
        return v;
    }
    std::map<int, QImage> before;
    int make(VisKind kind) {
        QImage was = frame(*win.w);
        const int v = win.make_engaged(kind);
        before[v] = std::move(was);
        return v;
    }
    int changed_in_box(int v, const QImage& was) {
        const Visualisation& z = slot(v);
        const QImage img = frame(*win.w);
        const QPoint a = pixel_of(z.desk_x - z.size, z.desk_y + z.size, W, H), b = pixel_of(z.desk_x + z.size, z.desk_y - z.size, W, H);
        int changed = 0;
        for (int py = std::max(a.y(), 0); py <= std::min(b.y(), img.height() - 1); ++py)
            for (int px = std::max(a.x(), 0); px <= std::min(b.x(), img.width() - 1); ++px)
                changed += coloured(img.pixel(px, py)) && img.pixel(px, py) != was.pixel(px, py);
        return changed;
    }
    void expect_rose(int v, int ch, const char* when) {
        const Visualisation& z = slot(v);
        const auto h = channel(ch, z.event_start, z.event_end), m = channel(87, z.event_start, z.event_end);
        std::vector<std::int64_t> n;
        const auto want = rose_of(h, m, z.rose_bins, z.marked_events_value, n);
        const RoseResult& r = blocks(v).rose.rose;
        ASSERT_EQ(r.bins, z.rose_bins) << when;
        ASSERT_EQ(r.merged.size(), want.size()) << when;
        for (std::size_t k = 0; k < want.size(); ++k) ASSERT_NEAR(r.merged[k], want[k], 1e-12) << when << " bin " << k;
        for (std::size_t g = 0; g < 10; ++g) EXPECT_EQ(r.group_samples[g], n[g]) << when << " group " << g;
        // The merged bins lead the slot's point block too.
        const double* p = blocks(v).new_3d_data_array.data();
        for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(p[k], r.merged[k]) << when;
    }
};

// The rose made with the ring bins the smoothed heading (channel 69) of its range into 144 bins
// and shows its wedges; the heading cell switches to channel 133; Ctrl + wheel over the thickness
// cell adds a bin; the marked-event wheel filters by event and the slot says when no sample
// carries it.
TEST_F(RoseNodeScene, RoseBinsTheHeadingsOfItsRangeAndDrawsThem) {
    const int v = make(VisKind::Rose);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::Rose);
    EXPECT_EQ(z.name, "Rose plot");
    ASSERT_LT(z.event_start + 100, z.event_end);
    ASSERT_EQ(z.rose_bins, 144);
    expect_rose(v, 69, "built");
    EXPECT_TRUE(blocks(v).rose.status.empty()) << blocks(v).rose.status;
    // Group 0's mean direction from the summed unit vectors.
    double S = 0, C = 0;
    for (std::int64_t i = z.event_start; i <= z.event_end; ++i) {
        const double a = wb.store.at(69, i) / 4096.0 * std::numbers::pi / 180;
        S += std::sin(a), C += std::cos(a);
    }
    double mean = std::atan2(S, C) * 180 / std::numbers::pi;
    if (mean < 0) mean += 360;
    EXPECT_NEAR(z.rose_mean_angle[0], mean, 1e-6);
    EXPECT_NEAR(z.rose_group_r[0], std::hypot(S, C) / static_cast<double>(z.event_end - z.event_start + 1), 1e-9);
    EXPECT_GE(changed_in_box(v, before.at(v)), 30);

    click_at(view, menu_cell(0, 4, W, H));
    ASSERT_TRUE(z.rose_heading_unsmoothed);
    expect_rose(v, 133, "heading as measured");

    wheel(view, menu_cell(0, 2, W, H), true, Qt::ControlModifier);
    ASSERT_EQ(z.rose_bins, 145);
    expect_rose(v, 133, "one bin more");

    // The switches of column 0: interrogate, compass points (wheel: line thickness), mean headings.
    click_at(view, menu_cell(0, 1, W, H));
    EXPECT_TRUE(z.roseplot_interrogate_b);
    click_at(view, menu_cell(0, 2, W, H));
    EXPECT_TRUE(z.compass_points_split);
    wheel(view, menu_cell(0, 2, W, H), true);
    EXPECT_EQ(z.roseplot_line_thickness, 2);
    EXPECT_EQ(z.rose_bins, 145);
    const QImage plain = frame(*win.w);
    click_at(view, menu_cell(0, 5, W, H));
    EXPECT_TRUE(z.roseplot_heading_mean_show);
    // The mean heading is written to the right of the rose.
    const QImage with_means = frame(*win.w);
    const QPoint t0 = pixel_of(z.desk_x + z.size * 1.05, z.desk_y + z.size * 0.95, W, H),
                 t1 = pixel_of(z.desk_x + z.size * 2.2, z.desk_y + z.size * 0.75, W, H);
    int text = 0;
    for (int py = std::max(t0.y(), 0); py <= std::min(t1.y(), with_means.height() - 1); ++py)
        for (int px = std::max(t0.x(), 0); px <= std::min(t1.x(), with_means.width() - 1); ++px)
            text += with_means.pixel(px, py) != plain.pixel(px, py);
    EXPECT_GE(text, 10);

    open_options_page(win);
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    wheel(view, menu_cell(2, 14, W, H), true);
    ASSERT_EQ(z.marked_events_value, 1);
    expect_rose(v, 133, "event 1 only");
    std::int64_t with_event_1 = 0;
    for (std::int64_t i = z.event_start; i <= z.event_end; ++i) with_event_1 += wb.store.at(87, i) == 1;
    if (with_event_1 == 0) {
        EXPECT_EQ(blocks(v).rose.status, "No sample of the range carries marked event 1: no headings to show");
    }
    // The every-event filter has no single group to interrogate: the cell refuses to switch.
    for (int k = 0; k < 9; ++k) wheel(view, menu_cell(2, 14, W, H), true);
    ASSERT_EQ(z.marked_events_value, 10);
    expect_rose(v, 133, "every event");
    click_at(view, menu_cell(0, 1, W, H));
    EXPECT_TRUE(z.roseplot_interrogate_b);
}

// The clustered XYZ plot writes its clusters into the marked events; with another slot made after
// it, its node-to-node cell makes a graph linked to it (not to the slot made last) that reads its
// range: the sequences are those of the marked events there, and the graph is drawn. The start
// node and longest-path wheel rows build it again.
TEST_F(RoseNodeScene, NodeGraphIsMadeFromTheClusteredPlotPressed) {
    const int dots = win.make_engaged(VisKind::DotPlot3d);
    open_options_page(win);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(slot(dots).clustering_on);
    wheel(view, menu_cell(2, 13, W, H), true);
    ASSERT_EQ(slot(dots).kmeans_node_count, 5);
    click_at(view, menu_cell(3, 5, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(slot(dots).kmeans_to_marked_events);

    const int other = win.make_engaged(VisKind::Histogram);
    ASSERT_EQ(other, dots + 1);
    click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    click_at(view, QPoint(slot(dots).screen_x, slot(dots).screen_y), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, dots + 1);
    open_options_page(win);
    const QImage was = frame(*win.w);
    click_at(view, menu_cell(3, 2, W, H));
    ASSERT_EQ(wb.vis.myVizCreated, 3);
    const int n2n = 2;
    const Visualisation& z = slot(n2n);
    ASSERT_EQ(z.kind, VisKind::NodeToNode);
    EXPECT_EQ(z.name, "Node-to-node");
    EXPECT_EQ(z.n2n_source_slot, dots);
    EXPECT_TRUE(slot(dots).n2n_linked);
    EXPECT_EQ(slot(dots).n2n_target_slot, n2n);
    EXPECT_FALSE(slot(other).n2n_linked);
    EXPECT_EQ(z.event_start, slot(dots).event_start);
    EXPECT_EQ(z.event_end, slot(dots).event_end);

    const auto check = [&](const char* when) {
        const auto m = channel(87, z.event_start, z.event_end - 1);
        EXPECT_TRUE(z.n2n_flag) << "start node not chosen";
        const int start = z.n2n_start_node;
        const auto want = walks_of(m, start, z.n2n_max_nodes);
        const NodeGraph& g = blocks(n2n).node_graph.graph;
        ASSERT_EQ(g.sequences.size(), want.size()) << when;
        std::map<std::pair<int, int>, int> moves;
        for (std::size_t s = 0; s < want.size(); ++s) {
            ASSERT_EQ(std::vector<int>(g.sequences[s].nodes.begin(), g.sequences[s].nodes.end()), want[s]) << when << " sequence " << s;
            for (std::size_t k = 1; k < want[s].size(); ++k) ++moves[{want[s][k - 1], want[s][k]}];
        }
        for (const auto& [ab, count] : moves)
            if (ab.first <= 20 && ab.second <= 20) {
                EXPECT_EQ(g.transitions[static_cast<std::size_t>(ab.first * 21 + ab.second)], count) << when;
            }
    };
    // The first build starts at the smallest node that occurs.
    {
        const auto m = channel(87, z.event_start, z.event_end - 1);
        int smallest = 0;
        for (auto x : m)
            if (x >= 1 && x <= 20 && (smallest == 0 || x < smallest)) smallest = x;
        ASSERT_GT(smallest, 0) << "the clusters marked no sample";
        EXPECT_EQ(z.n2n_start_node, smallest);
    }
    check("made");
    ASSERT_FALSE(blocks(n2n).node_graph.graph.sequences.empty());
    EXPECT_TRUE(blocks(n2n).node_graph.status.empty()) << blocks(n2n).node_graph.status;
    EXPECT_GE(changed_in_box(n2n, was), 30);

    open_options_page(win);
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    ASSERT_EQ(wb.vis.which_3d_engaged, n2n + 1);
    const int s0 = z.n2n_start_node;
    wheel(view, menu_cell(2, 0, W, H), true);
    ASSERT_EQ(z.n2n_start_node, std::min(s0 + 1, 20));
    check("next start node");
    wheel(view, menu_cell(2, 1, W, H), false);
    ASSERT_EQ(z.n2n_max_nodes, 4);
    check("shorter paths");

    // The drawing scales. The largest disc's radius follows the persistence scale (a notch adds
    // 3 x sensitivity / 5 to 50); the disc thickness draws a rim that deep behind the discs
    // (disc thickness / 50 x 0.02); the vertical stretch draws the circle of nodes taller.
    const double ms = std::max(wb.base.view.mouse_sensitivity, 1);
    const NodeGraphMesh& mesh = blocks(n2n).node_graph.mesh;
    const auto largest_disc = [&] {
        double r = 0;
        for (const NodeLabel& l : mesh.labels)
            for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3)
                if (mesh.vertices[i + 2] == 0.01) {
                    const double d = std::hypot(mesh.vertices[i] - l.x, mesh.vertices[i + 1] - l.y);
                    if (d < 0.3) r = std::max(r, d);
                }
        return r;
    };
    const auto deepest = [&] {
        double lo = 1;
        for (std::size_t i = 2; i < mesh.vertices.size(); i += 3) lo = std::min(lo, mesh.vertices[i]);
        return lo;
    };
    const auto tallest = [&] {
        double y = 0;
        for (const NodeLabel& l : mesh.labels) y = std::max(y, std::abs(l.y));
        return y;
    };
    // Back to the first start node, whose sequences were drawn.
    if (z.n2n_start_node != s0) wheel(view, menu_cell(2, 0, W, H), false);
    ASSERT_EQ(z.n2n_start_node, s0);
    ASSERT_FALSE(blocks(n2n).node_graph.graph.sequences.empty());
    const double disc0 = largest_disc(), tall0 = tallest();
    ASSERT_GT(disc0, 0.04);
    wheel(view, menu_cell(2, 2, W, H), true);
    ASSERT_NEAR(z.dubai_value_a, 50 + 3 * ms / 5, 1e-4);
    EXPECT_NEAR(largest_disc(), disc0 * z.dubai_value_a / 50, 1e-6);
    wheel(view, menu_cell(2, 4, W, H), true);
    ASSERT_NEAR(z.dubai_value_d, 50 + ms, 1e-4);
    EXPECT_NEAR(deepest(), 0.01 - z.dubai_value_d / 50 * 0.02, 1e-6);
    wheel(view, menu_cell(2, 4, W, H), true, Qt::ControlModifier);
    ASSERT_NEAR(z.vertical_stretch, 0.5 + 3 * ms / 300, 1e-6);
    if (tall0 > 0) {
        EXPECT_NEAR(tallest(), tall0 * z.vertical_stretch / 0.5, 1e-6);
    }
    wheel(view, menu_cell(2, 3, W, H), false);
    EXPECT_NEAR(z.dubai_value_b, 5 - 3 * ms / 30, 1e-5);
    wheel(view, menu_cell(2, 3, W, H), true, Qt::ControlModifier);
    EXPECT_NEAR(z.dubai_value_c, 0.025 + 3 * ms / 3000, 1e-6);

    // The table cell: the distinct sequences with their counts, most frequent first, as this
    // test counts them from the marked events.
    ASSERT_TRUE(mesh.table.empty());
    click_at(view, menu_cell(2, 5, W, H));
    ASSERT_TRUE(z.render_flag);
    const auto m = channel(87, z.event_start, z.event_end - 1);
    const auto walks = walks_of(m, z.n2n_start_node, z.n2n_max_nodes);
    std::vector<std::pair<std::vector<int>, int>> distinct;
    for (const auto& w : walks) {
        auto it = std::find_if(distinct.begin(), distinct.end(), [&](const auto& d) { return d.first == w; });
        if (it == distinct.end()) distinct.push_back({w, 1});
        else ++it->second;
    }
    std::stable_sort(distinct.begin(), distinct.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> want;
    for (const auto& [nodes, count] : distinct) {
        std::string line = std::to_string(count) + ":";
        for (std::size_t k = 0; k < nodes.size(); ++k) line += (k == 0 ? " " : " > ") + std::to_string(nodes[k]);
        want.push_back(line);
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(mesh.table, want);
    // Ctrl + Shift + wheel: the table starts further down.
    wheel(view, menu_cell(2, 5, W, H), true, Qt::ControlModifier | Qt::ShiftModifier);
    const auto first = static_cast<std::size_t>(z.view_setting_4);
    ASSERT_EQ(first, static_cast<std::size_t>(ms));
    EXPECT_EQ(mesh.table, std::vector<std::string>(want.begin() + static_cast<std::ptrdiff_t>(std::min(first, want.size())), want.end()));
    click_at(view, menu_cell(2, 5, W, H));
    EXPECT_FALSE(z.render_flag);
    EXPECT_TRUE(mesh.table.empty());
}

// Alt + press on a dead-reckoned track's correction-hairs cell makes its bearing-error rose: named
// "Bearing error", reading that track's GPS-corrected segments (binned by the dead-reckoned
// bearing, weighted by the angle to the GPS bearing x 1000); a second press makes no second rose.
TEST_F(RoseNodeScene, CorrectionHairsCellMakesTheTracksBearingErrorRose) {
    const int dr = win.make_engaged(VisKind::DeadReckoning);
    open_options_page(win);
    click_at(view, menu_cell(3, 20, W, H), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(wb.vis.myVizCreated, dr + 2);
    const int v = dr + 1;
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::Rose);
    EXPECT_EQ(z.name, "Bearing error");
    EXPECT_TRUE(z.bearing_error_link);
    EXPECT_EQ(z.source_slot, dr);
    EXPECT_TRUE(slot(dr).bearing_error_link);
    const RoseResult& r = blocks(v).rose.rose;
    const auto& segments = slot(dr).dr_track.segments;
    std::vector<double> fine(static_cast<std::size_t>(2 * z.rose_bins), 0.0);
    for (const DrSegment& s : segments) {
        double e = std::fabs(std::fmod(s.dr_bearing - s.gps_bearing, 360.0));
        if (e > 180) e = 360 - e;
        double a = std::fmod(s.dr_bearing, 360.0);
        if (a < 0) a += 360;
        fine[std::min(static_cast<std::size_t>(a / (360.0 / (2 * z.rose_bins))), fine.size() - 1)] += e * 1000;
    }
    for (std::size_t k = 0; k < fine.size(); ++k) ASSERT_NEAR(r.fine[k], fine[k], 1e-6) << k;
    EXPECT_EQ(r.group_samples[0], static_cast<std::int64_t>(segments.size()));
    if (segments.empty()) {
        EXPECT_EQ(blocks(v).rose.status, "The dead-reckoned track holds no GPS-corrected segments: no bearing errors to show");
    }

    click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    click_at(view, QPoint(slot(dr).screen_x, slot(dr).screen_y), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, dr + 1);
    open_options_page(win);
    click_at(view, menu_cell(3, 20, W, H), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(wb.vis.myVizCreated, dr + 2);
}

}  // namespace
}  // namespace vekt::testing
