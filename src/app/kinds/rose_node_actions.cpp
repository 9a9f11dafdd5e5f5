/*
 * Turns menu presses and wheel moves into changes on a board slot that holds a rose plot or a
 * node-to-node graph, and builds those slots from the channel store. A handler edits the slot's
 * fields, then asks for a new frame, a new mesh or a full build, whichever is the least that shows
 * the change. A full build picks the sample range, runs the calculation, builds the mesh and keeps
 * the result in the slot's blocks. That kept result lets later redraws and the opening animation
 * make a new mesh without reading samples again. Two tables at the end of each group tie menu
 * cells to the handlers.
 */
#include "app/kinds/rose_node_actions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"
#include "app/common/workbench.h"
#include "app/kinds/dot_plot_actions.h"
#include "app/kinds/slot_range.h"
#include "app/kinds/slot_making.h"
#include "vis/node_graph.h"
#include "vis/rose_plot.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// Channel numbers in the channel store. The heading cell switches a rose between 69 and 133, and
// both kinds of plot take their marks from 87.
constexpr int ch_heading_smoothed = 69;
constexpr int ch_heading = 133;
constexpr int ch_marked_events = 87;
constexpr int ch_acc_x = 0, ch_acc_y = 1, ch_acc_z = 2;

// The same index picks the slot's settings here and its built data in blocks_of. Neither checks
// the index, so a slot number has to pass live, or is_rose or is_node_graph which call it, before
// it is used.
Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
VisSlotBlocks& blocks_of(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }
bool left(const MenuPress& p) { return p.button == PressButton::Left; }

// Views count samples of a channel from first on, without copying. A negative count becomes an
// empty span instead of wrapping to a huge unsigned size.
template <class T>
std::span<const T> part(const T* base, std::int64_t first, std::int64_t count) {
    return {base + first, static_cast<std::size_t>(std::max<std::int64_t>(count, 0))};
}

// Puts a finished rose into the slot: the figures into its settings, the bins into the point
// block, and the mesh and the result into its rose scene. Each path of build_rose_slot ends here,
// the failing ones too, so an old rose never stays behind a new status.
void store_rose(Workbench& wb, int v, RoseResult r) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    for (std::size_t g = 0; g < rose_groups; ++g) {
        z.rose_group_max[g] = r.group_max[g];
        // Both maxima start from the same group peak, so a rebuild also resets rose_hist_max.
        z.rose_hist_max[g] = r.group_max[g];
        z.rose_group_total[g] = r.group_total[g];
        z.rose_mean_angle[g] = r.mean_angle[g];
        z.rose_group_r[g] = r.r[g];
    }
    z.rose_bi_mean_angle = r.bi_mean_angle;
    z.rose_bi_mean_value = r.bi_r;
    // The merged, normalised bins of the ten groups also lead the slot's point block, as far as
    // the block holds them; what follows them is cleared up to the largest rose there can be.
    auto& block = b.new_3d_data_array;
    // The smaller of the block's own size and ten groups of 2 * rose_bins_max values, so neither
    // the clearing nor the copy can write past the block.
    const std::size_t room = std::min<std::size_t>(block.size(), static_cast<std::size_t>(rose_groups) * 2 * rose_bins_max);
    std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(room), 0.0);
    // Bins beyond the room are dropped here. The full set stays in the result that is kept below.
    std::copy_n(r.merged.begin(), std::min(r.merged.size(), room), block.begin());
    // The present opening is passed on, so a rebuild in the middle of the animation draws the rose
    // as far open as it was. The group number is clamped because it comes from a slot setting.
    build_rose_mesh(r, b.rose.mesh, {std::clamp(z.roseplot_interrogate, 0, rose_groups - 1), z.rose_opening});
    b.rose.status = r.status;
    // The move has to come last: the copies, the mesh and the status above all still read r.
    b.rose.rose = std::move(r);
}

// Builds the rose from one of two sources. A linked rose compares the bearings of a dead-reckoned
// track, segment by segment; any other rose bins a heading channel over the slot's sample range,
// grouped by the marked events.
void build_rose_slot(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    // The clamped count is written back, so the menu shows the number of bins that is really used.
    z.rose_bins = clamp_rose_bins(z.rose_bins);
    RoseInputs in;
    in.bins = z.rose_bins;
    in.filter = clamp_rose_filter(z.marked_events_value);
    std::vector<double> first, second;
    // On a rose this flag means that it reads the track in source_slot. On a track the same flag
    // means that its rose has been made, as make_bearing_error_rose sets it.
    if (z.bearing_error_link) {
        const int d = z.source_slot;
        // The track's slot number may since have gone or come to hold another kind, so both are
        // checked before dr_track is read. The empty rose that is stored instead clears the
        // earlier drawing and carries the reason.
        if (!live(wb, d) || slot_of(wb, d).kind != VisKind::DeadReckoning) {
            RoseResult r = build_rose({});
            r.status = "The dead-reckoning visualisation this rose reads is gone: nothing drawn";
            store_rose(wb, v, std::move(r));
            return;
        }
        // Both vectors grow together, so entry i of each belongs to the same segment. This path
        // uses neither the slot's range nor the marked events.
        for (const DrSegment& s : slot_of(wb, d).dr_track.segments) {
            first.push_back(s.dr_bearing);
            second.push_back(s.gps_bearing);
        }
        in.bearing_error = true;
        in.first = first;
        in.second = second;
        store_rose(wb, v, build_rose(in));
        return;
    }
    std::int64_t a = 0, e = 0;
    std::string why;
    // On success a and e hold the first and last sample; on failure why holds the text that
    // becomes the rose's status.
    if (!slot_samples(wb, z, a, e, why)) {
        RoseResult r = build_rose({});
        r.status = why;
        store_rose(wb, v, std::move(r));
        return;
    }
    const ChannelStore& st = wb.store;
    // Both ends count: a = 100 and e = 199 give 100 samples.
    const std::int64_t n = e - a + 1;
    // Headings and marks are cut with the same start and length, so that entry i of both is the
    // same sample.
    in.heading = part(st.channel(z.rose_heading_unsmoothed ? ch_heading : ch_heading_smoothed), a, n);
    in.marks = part(st.channel(ch_marked_events), a, n);
    store_rose(wb, v, build_rose(in));
}

// Collects the drawing settings from the slot's general-purpose fields. Build and redraw both go
// through here, so a new setting added in this place reaches both.
NodeGraphStyle node_style_of(const Visualisation& z) {
    NodeGraphStyle st;
    st.persistence = z.dubai_value_a;
    st.extend = z.dubai_value_b;
    st.extend_fine = z.dubai_value_c;
    st.disc_thickness = z.dubai_value_d;
    st.vertical_stretch = z.vertical_stretch;
    st.table = z.render_flag;
    st.table_wide = z.tabulate_spacing;
    // The first table row never goes below 0, whatever the slot field holds.
    st.table_first = std::max(z.view_setting_4, 0);
    return st;
}

// Walks the marked events of the slot's range into a graph and stores it with its mesh. A range
// that can't be read gives an empty graph with the reason as its status, so nothing of the earlier
// graph remains.
void build_node_slot(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    z.n2n_start_node = clamp_start_node(z.n2n_start_node);
    z.n2n_max_nodes = clamp_max_nodes(z.n2n_max_nodes);
    NodeGraphInputs in;
    // While n2n_flag is off, the start node counts as not chosen and the one the graph reports is
    // taken over below.
    in.start_chosen = z.n2n_flag;
    in.start_node = z.n2n_start_node;
    in.max_nodes = z.n2n_max_nodes;
    std::int64_t a = 0, e = 0;
    std::string why;
    NodeGraph g;
    if (slot_samples(wb, z, a, e, why)) {
        // The walk runs from the range's start up to the sample before its end.
        const ChannelStore& st = wb.store;
        // One sample fewer than a rose takes from the same range: a = 100 and e = 199 give 99,
        // samples 100 to 198. A range of a single sample gives empty spans.
        const std::int64_t n = e - a;
        in.marks = part(st.channel(ch_marked_events), a, n);
        in.ax = part(st.channel(ch_acc_x), a, n);
        in.ay = part(st.channel(ch_acc_y), a, n);
        in.az = part(st.channel(ch_acc_z), a, n);
        g = build_node_graph(in);
        // The first successful build fixes the start node. Later builds, for instance after a
        // change of the longest path, then keep that node instead of taking a new one.
        if (!z.n2n_flag) {
            z.n2n_start_node = g.start_node;
            z.n2n_flag = true;
        }
    } else {
        // n2n_flag is left alone here, so a failed first build doesn't fix the start node and the
        // next successful one still can.
        g.start_node = z.n2n_start_node;
        g.status = why;
    }
    // Mesh and status are taken from g before it is moved into the slot.
    build_node_graph_mesh(g, b.node_graph.mesh, node_style_of(z));
    b.node_graph.status = g.status;
    b.node_graph.graph = std::move(g);
}

// Ends a build by marking any running transition as complete, so the new drawing stands at once,
// and asks for the graphics state to be set up again.
void finish(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    wb.requests.opengl_state_change = true;
}

// ---- Cells ------------------------------------------------------------------------------------

bool rose_press(Workbench& wb, const MenuPress& p) { return left(p) && is_rose(wb, p.slot); }

// Interrogating shows one group's rose turned flat; the every-event filter has no single group.
bool interrogate(Workbench& wb, const MenuPress& p) {
    if (!rose_press(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    // The press is still taken, so it isn't offered on, but nothing changes.
    if (z.marked_events_value >= rose_filter_all_events) return true;
    // This only sets the direction. rose_opening itself moves in rose_opening_step, so a second
    // press halfway turns the movement round from where it stands. The request holds the slot
    // number plus one: slot 0 is asked for as 1.
    z.roseplot_interrogate_b = !z.roseplot_interrogate_b;
    // The rose opens (or closes) over the next passes of the loop.
    wb.requests.which_3d_continuous_update = p.slot + 1;
    wb.requests.opengl_state_change = true;
    return true;
}

// No rebuild is needed, as neither the binning nor the mesh call here reads this flag.
bool compass_points(Workbench& wb, const MenuPress& p) {
    if (!rose_press(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.compass_points_split = !z.compass_points_split;
    wb.requests.opengl_state_change = true;
    return true;
}

// The other heading channel means other samples, so the rose has to be binned again. A rose linked
// to a track returns from its build before it looks at this flag.
bool heading_smoothed(Workbench& wb, const MenuPress& p) {
    if (!rose_press(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.rose_heading_unsmoothed = !z.rose_heading_unsmoothed;
    create_rose_plot_new_vis(wb, p.slot);
    return true;
}

// The mean angles were stored with the last build, so showing or hiding them takes only a new
// frame.
bool mean_show(Workbench& wb, const MenuPress& p) {
    if (!rose_press(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.roseplot_heading_mean_show = !z.roseplot_heading_mean_show;
    wb.requests.opengl_state_change = true;
    return true;
}

// Cells that answer the wheel only: a press on them is theirs and does nothing.
bool node_wheel_only(Workbench& wb, const MenuPress& p) { return left(p) && is_node_graph(wb, p.slot); }

// The table of the distinct sequences shown beside the graph, or not.
bool node_tabulate(Workbench& wb, const MenuPress& p) {
    if (!left(p) || !is_node_graph(wb, p.slot)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    // node_style_of hands this flag to the mesh as the table switch. The mesh is therefore made
    // again, but from the kept graph, without a new walk.
    z.render_flag = !z.render_flag;
    node_graph_redraw(wb, p.slot);
    return true;
}

// The marked-event cell is shared with the dot plots and the dead-reckoned track: their presses go on.
bool marked_events_cell(Workbench& wb, const MenuPress& p) {
    // On these two kinds a left press is taken without effect, and other buttons are reported as
    // not handled.
    if (is_rose(wb, p.slot) || is_node_graph(wb, p.slot)) return left(p);
    // The row is found by comparing the text of its flag, and the first match decides whether the
    // press was handled. Renaming the flag in only one of the tables would cut this link.
    for (const MenuActionRow& r : settings_menu_dot_actions())
        if (std::strcmp(r.flag, "which_3d_dr_marked_events_ready") == 0) return r.act(wb, p);
    return false;
}

// A node-to-node graph of the clusters the pressed plot wrote into the marked events: linked to
// that plot and reading its range.
bool push_node_graph(Workbench& wb, const MenuPress& p) {
    // A plot without clustering has no clusters in the marked events to follow, so the press is
    // passed over.
    if (!left(p) || !live(wb, p.slot) || !slot_of(wb, p.slot).clustering_on) return false;
    VisState& vs = wb.vis;
    // The configured limit counts as at least 1 and at most max_vis_slots: a setting of 0 still
    // allows one slot. A full board answers with a message and counts as handled.
    if (vs.myVizCreated >= std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots)) {
        show_vis_limit_message(wb);
        return true;
    }
    CreateArgs a;
    a.kind = VisKind::NodeToNode;
    a.assign_axes = true;
    a.n2n_source = p.slot;
    const int d = create_new_visualisation(vs, vis_env(wb), a);
    if (d < 0) {
        show_vis_limit_message(wb);
        return true;
    }
    // The range is copied before the build below, because the build reads it from the new slot.
    const Visualisation& from = slot_of(wb, p.slot);
    Visualisation& to = slot_of(wb, d);
    to.event_start = from.event_start;
    to.event_end = from.event_end;
    to.use_white_lines = from.use_white_lines;
    create_node_to_node_new_vis(wb, d);
    return true;
}

// Only raises a request. Nothing is written during the press itself, and the same holds for
// export_pattern.
bool export_rose(Workbench& wb, const MenuPress& p) {
    if (!rose_press(wb, p)) return false;
    wb.vis.menu_requests.which_3d_roseplot_export_histogram_ready_go = true;
    return true;
}

bool export_pattern(Workbench& wb, const MenuPress& p) {
    if (!left(p) || !is_node_graph(wb, p.slot)) return false;
    wb.vis.menu_requests.export_node_to_node_pattern_go = true;
    return true;
}

// Ties each menu cell to its press handler, which returns false when the press isn't its own. The
// cells with wheel rows use the same flag texts in the wheel table further down, so both have to
// be spelled alike.
constexpr MenuActionRow rose_node_actions[] = {
    {"which_3d_roseplot_export_histogram_ready", export_rose},
    {"which_3d_node_to_node_export_pattern", export_pattern},
    {"which_3d_dr_marked_events_ready", marked_events_cell},
    {"which_3d_roseplot_interrogate_ready", interrogate},
    {"which_3d_roseplot_line_thickness_ready", compass_points},
    {"which_3d_roseplot_heading_smoothed_ready", heading_smoothed},
    {"which_3d_roseplot_heading_mean_show_ready", mean_show},
    {"which_3d_node_to_node_select_start_node", node_wheel_only},
    {"which_3d_node_to_node_persistence_scale", node_wheel_only},
    {"which_3d_node_to_node_extend_scale", node_wheel_only},
    {"which_3d_node_to_node_disc_thickness", node_wheel_only},
    {"which_3d_node_to_node_tabulate", node_tabulate},
    {"which_3d_node_to_node_max_path_length", node_wheel_only},
    {"which_3d_generate_node_to_node_vis", push_node_graph},
};

}  // namespace

// A slot of another kind is left untouched, which lets rose_node_rebuild call this without asking
// first.
void create_rose_plot_new_vis(Workbench& wb, int v) {
    if (!is_rose(wb, v)) return;
    build_rose_slot(wb, v);
    finish(wb, v);
}

void create_node_to_node_new_vis(Workbench& wb, int v) {
    if (!is_node_graph(wb, v)) return;
    build_node_slot(wb, v);
    finish(wb, v);
}

// True means that the request was dealt with, which includes the case where only the limit message
// was shown.
bool make_bearing_error_rose(Workbench& wb, int v) {
    // The link flag on the track keeps it to one rose.
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::DeadReckoning || slot_of(wb, v).bearing_error_link) return false;
    VisState& vs = wb.vis;
    if (vs.myVizCreated >= std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots)) {
        show_vis_limit_message(wb);
        return true;
    }
    CreateArgs a;
    a.kind = VisKind::Rose;
    a.bearing_error_roseplot = true;
    const int d = create_new_visualisation(vs, vis_env(wb), a);
    if (d < 0) {
        show_vis_limit_message(wb);
        return true;
    }
    // The rose reads the track it was made from, wherever that stands on the board.
    slot_of(wb, d).source_slot = v;
    // The track is marked only once the rose's slot exists, so an attempt on a full board can be
    // repeated later. The source slot has to be set before the build, which looks the track up
    // through it.
    slot_of(wb, v).bearing_error_link = true;
    create_rose_plot_new_vis(wb, d);
    return true;
}

// The span looks at a table that lives as long as the program, so callers may keep it.
std::span<const MenuActionRow> settings_menu_rose_node_actions() { return rose_node_actions; }

// Makes only the mesh again from the kept graph, which is enough for scales and table settings. A
// new start node or path length needs rose_node_rebuild.
void node_graph_redraw(Workbench& wb, int v) {
    if (!is_node_graph(wb, v)) return;
    NodeGraphScene& s = blocks_of(wb, v).node_graph;
    build_node_graph_mesh(s.graph, s.mesh, node_style_of(slot_of(wb, v)));
    wb.requests.opengl_state_change = true;
}

bool rose_opening_step(Workbench& wb, int v) {
    if (!is_rose(wb, v)) return false;
    Visualisation& z = slot_of(wb, v);
    const int target = z.roseplot_interrogate_b ? 100 : 0;
    // The bounds are the present opening and the target, so the last step can't overshoot. From 98
    // towards 100, 98 + 7 = 105 is cut to 100; a full opening takes 15 steps, 14 of 7 and one of
    // 2. Once arrived, both bounds are equal and the value stays.
    z.rose_opening = std::clamp(z.rose_opening + (target > z.rose_opening ? 7 : -7), std::min(target, z.rose_opening),
                                std::max(target, z.rose_opening));
    RoseScene& s = blocks_of(wb, v).rose;
    // Only the mesh changes with the opening; the binned rose in the scene is used as it is.
    build_rose_mesh(s.rose, s.mesh, {std::clamp(z.roseplot_interrogate, 0, rose_groups - 1), z.rose_opening});
    wb.requests.opengl_state_change = true;
    ++wb.requests.redraw_screen;
    return z.rose_opening != target;
}

// live comes first so that the slot is never read with an index outside the board.
bool is_rose(Workbench& wb, int v) { return live(wb, v) && slot_of(wb, v).kind == VisKind::Rose; }
bool is_node_graph(Workbench& wb, int v) { return live(wb, v) && slot_of(wb, v).kind == VisKind::NodeToNode; }
double rose_bins_of(Workbench& wb, int v) { return slot_of(wb, v).rose_bins; }
// The wheel table works with doubles, so the fraction is cut off before clamping: 12.9 counts as
// 12. Setting the value builds nothing; the wheel row names the rebuild separately.
void set_rose_bins(Workbench& wb, int v, double x) { slot_of(wb, v).rose_bins = clamp_rose_bins(static_cast<std::int64_t>(x)); }
double n2n_start_node_of(Workbench& wb, int v) { return slot_of(wb, v).n2n_start_node; }
void set_n2n_start_node(Workbench& wb, int v, double x) {
    Visualisation& z = slot_of(wb, v);
    z.n2n_start_node = clamp_start_node(static_cast<std::int64_t>(x));
    // A start node set by the wheel counts as chosen, so the next build doesn't replace it.
    z.n2n_flag = true;
}
double n2n_max_nodes_of(Workbench& wb, int v) { return slot_of(wb, v).n2n_max_nodes; }
void set_n2n_max_nodes(Workbench& wb, int v, double x) { slot_of(wb, v).n2n_max_nodes = clamp_max_nodes(static_cast<std::int64_t>(x)); }
// Each call checks the kind itself, so at most one of them does any work.
void rose_node_rebuild(Workbench& wb, int v) {
    create_rose_plot_new_vis(wb, v);
    create_node_to_node_new_vis(wb, v);
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// One cell can have several rows, told apart by the modifier keys. Rows that change what is
// calculated name rose_node_rebuild, those for the graph's scales and table lines name
// node_graph_redraw, and the rest name no follow-up. The fine rows for persistence and disc
// thickness edit the same field as the coarse ones, but the fine extend scale has its own field,
// dubai_value_c.
constexpr MenuWheelRow wheel_rows[] = {
    // Rose plot and node-to-node graph.
    {"which_3d_roseplot_interrogate_ready", MenuMods::NoCtrl, "rose interrogate option", MenuWheelStep::Add, 1, 3, false,
     true, 0, 9, false, MENU_SLOT_FIELD(roseplot_interrogate), nullptr, is_rose, nullptr},
    {"which_3d_roseplot_line_thickness_ready", MenuMods::None, "rose line thickness", MenuWheelStep::Add, 1, 3, false, true,
     1, 4, false, MENU_SLOT_FIELD(roseplot_line_thickness), nullptr, is_rose, nullptr},
    {"which_3d_roseplot_line_thickness_ready", MenuMods::ShiftNoCtrl, "rose outline thickness", MenuWheelStep::Add, 1, 3,
     false, true, 4, 90, false, MENU_SLOT_FIELD(line_thickness), nullptr, is_rose, nullptr},
    {"which_3d_roseplot_line_thickness_ready", MenuMods::CtrlNoShift, "rose bins", MenuWheelStep::Add, 1, 3, false, true,
     rose_bins_min, rose_bins_max, false, rose_bins_of, set_rose_bins, rose_node_rebuild, is_rose, nullptr},
    {"which_3d_node_to_node_select_start_node", MenuMods::Any, "start node", MenuWheelStep::Add, 1, 3, false, true, 1,
     node_values, false, n2n_start_node_of, set_n2n_start_node, rose_node_rebuild, is_node_graph, nullptr},
    {"which_3d_node_to_node_max_path_length", MenuMods::Any, "longest path", MenuWheelStep::Add, 1, 3, false, true,
     node_max_path_min, node_max_path_max, false, n2n_max_nodes_of, set_n2n_max_nodes, rose_node_rebuild, is_node_graph,
     nullptr},
    // The node-to-node graph's drawing scales and table.
    {"which_3d_node_to_node_persistence_scale", MenuMods::NoShift, "persistence scale", MenuWheelStep::Add, 1, 5, true,
     false, 0.1, 1e9, false, MENU_SLOT_FIELD(dubai_value_a), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_persistence_scale", MenuMods::ShiftAny, "persistence scale, fine", MenuWheelStep::Add, 1, 30,
     true, false, 0.1, 1e9, false, MENU_SLOT_FIELD(dubai_value_a), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_extend_scale", MenuMods::NoCtrl, "extend scale", MenuWheelStep::Add, 1, 30, true, false,
     0.01, 5, false, MENU_SLOT_FIELD(dubai_value_b), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_extend_scale", MenuMods::Ctrl, "extend scale, fine", MenuWheelStep::Add, 1, 3000, true,
     false, 0.0001, 0.5, false, MENU_SLOT_FIELD(dubai_value_c), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_disc_thickness", MenuMods::None, "disc thickness", MenuWheelStep::Add, 1, 3, true, false,
     0.0001, 1e9, false, MENU_SLOT_FIELD(dubai_value_d), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_disc_thickness", MenuMods::ShiftNoCtrl, "disc thickness, fine", MenuWheelStep::Add, 1, 30,
     true, false, 0.0001, 1e9, false, MENU_SLOT_FIELD(dubai_value_d), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_disc_thickness", MenuMods::CtrlNoShift, "vertical stretch", MenuWheelStep::Add, 1, 300, true,
     false, 0.1, 2, false, MENU_SLOT_FIELD(vertical_stretch), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::ShiftNoCtrlAlt, "table line spacing", MenuWheelStep::Toggle, 0, 1,
     false, false, 0, 1, false, MENU_SLOT_FIELD(tabulate_spacing), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::CtrlShift, "table first row", MenuWheelStep::Add, 1, 3, true, true, 0,
     1e9, false, MENU_SLOT_FIELD(view_setting_4), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::AltAlone, "table option", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, MENU_SLOT_FIELD(n2n_tab_flag), nullptr, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::CtrlAlt, "table value a", MenuWheelStep::Add, 1, 300, false,
     false, -1e9, 1e9, false, MENU_SLOT_FIELD(n2n_tab_value_a), nullptr, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::ShiftAltNoCtrl, "table value b", MenuWheelStep::Add, 1, 300, false,
     false, -1e9, 1e9, false, MENU_SLOT_FIELD(n2n_tab_value_b), nullptr, is_node_graph, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> rose_node_wheel_rows() { return wheel_rows; }

}  // namespace vekt
