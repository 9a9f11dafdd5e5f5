/*
 * Builds and replays a tree of data selections, in which samples carry the address of their node.
 * A root's address is written over the window's samples; a push from an XYZ plot or histogram then
 * moves the chosen samples from their present node's address to a new one and stores the plot's
 * settings as a record. Running the cascade writes a root again and rebuilds a plot per record to
 * repeat those moves. Menu cells act at once, except import and export, which wait as flags. After
 * addresses change, the rings are refreshed before the cascade is redrawn.
 */
#include "app/kinds/cascade_actions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"
#include "app/common/workbench.h"
#include "app/export/save.h"
#include "app/kinds/dot_plot_actions.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/kinds/slot_making.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/save_inputs.h"
#include "platform/paths.h"
#include "vis/cascade.h"
#include "vis/hist_1d2d.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// The channel that holds the samples' node addresses. The 0 that clear_cascade() writes is no
// root's address, since those start at 1.
constexpr int cascade_channel = 169;
constexpr std::int64_t most_ring_lines = 20000;
// The clusters a push can name: 0 (all) and the k-means nodes 1 .. 50 of an XYZ plot.
constexpr int most_push_cluster = 50;
// The largest structure file read: 1000 records of 90,000 cell values and their other rows.
constexpr std::uintmax_t largest_structure_file = 256ull << 20;

Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }
bool left(const MenuPress& p) { return p.button == PressButton::Left; }

CascadeSamples samples_of(Workbench& wb) {
    // Addresses are held in the channel and in `wide` together, so they must be read and written
    // through this view, and cleared in both places, as clear_cascade() does.
    return {wb.store.channel_span(cascade_channel), &wb.vis.cascade.wide};
}

// The lowest-numbered cascade slot is the one that links and pushes use, however many are on the
// board; -1 means there is none.
int first_cascade_slot(const Workbench& wb) {
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (wb.vis.myViz[static_cast<std::size_t>(i)].kind == VisKind::BehaviouralCascade) return i;
    return -1;
}

// The rings are worked out from the samples' addresses and kept, so they go stale whenever an
// address is set. Callers that move samples run this before redraw_cascades().
void refresh_rings(Workbench& wb) {
    const CascadeSamples s = samples_of(wb);
    cascade_refresh_rings(s, wb.vis.cascade.cascade_rings);
}

// Every cascade slot drawn again, the frame asked for.
void redraw_cascades(Workbench& wb) {
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (slot_of(wb, i).kind == VisKind::BehaviouralCascade) create_cascade_new_vis(wb, i);
    wb.requests.opengl_state_change = true;
}

// The window's samples take root N's address (2^(N - 1)).
void write_root_over_window(Workbench& wb, int N) {
    CascadeSamples s = samples_of(wb);
    // The window may reach past the recording at either side, so both ends are cut to it; the
    // right end is not included. With N = 3 the samples from lo to hi - 1 take
    // cascade_root_address(2), which is 4, whatever node they were in before.
    const std::int64_t lo = std::max<std::int64_t>(wb.traces.window.Left_extreme_value, 0);
    const std::int64_t hi = std::min<std::int64_t>(wb.traces.window.Right_extreme_value, s.size());
    const std::int64_t a = cascade_root_address(N - 1);
    for (std::int64_t i = lo; i < hi; ++i) s.set(i, a);
}

// The points of XYZ plot v whose sample holds `origin` (and, with a selected cluster, lie in it)
// move to `address`. Returns how many moved.
std::int64_t move_points(Workbench& wb, int v, std::int64_t origin, std::int64_t address) {
    const Visualisation& z = slot_of(wb, v);
    const DotPlotScene& d = wb.vis.slot_blocks[static_cast<std::size_t>(v)].dots;
    CascadeSamples s = samples_of(wb);
    const std::int32_t cluster = z.cascade_push_cluster;
    std::int64_t moved = 0;
    // Point p was drawn from sample event_start + refs[p], so with event_start 1000 and a ref of
    // 25 the address at sample 1025 is tested. This reads the plot's last build, which therefore
    // has to be up to date when points are moved.
    for (std::size_t p = 0; p < d.last.refs.size(); ++p) {
        const std::int64_t i = static_cast<std::int64_t>(z.event_start) + d.last.refs[p];
        if (i < 0 || i >= s.size() || s.address(i) != origin) continue;
        // Clusters count from 1 and nodes from 0: cluster 3 keeps the points with node 2. A point
        // with no node entry is passed over when a cluster is chosen.
        if (cluster != 0 && (p >= d.kmeans.node.size() || d.kmeans.node[p] != cluster - 1)) continue;
        s.set(i, address);
        ++moved;
    }
    return moved;
}

// The samples of histogram v's last build that a push or replay carries: in island division those
// counted in the chosen island, in cell selection those counted in a selected cell (`cells`, 0/1
// per cell with rows counted from the top). Returns the first sample and one flag per sample.
struct HistPick {
    std::int64_t first = 0;
    std::vector<std::uint8_t> picked;
};
HistPick hist_pick(Workbench& wb, int v, std::span<const std::int32_t> cells) {
    const Visualisation& z = slot_of(wb, v);
    const Hist1d2dScene& h = wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist;
    HistPick out;
    out.first = h.cells_first;
    // The flags run parallel to sample_cells, so flag i belongs to sample first + i. They start at
    // 0 and stay so when there is no grid.
    out.picked.assign(h.sample_cells.size(), 0);
    const int bx = h.grid.bins_x, rows = h.grid.rows;
    if (bx <= 0 || rows <= 0) return out;
    const auto cell_picked = [&](std::int32_t c) -> bool {
        if (c < 0) return false;
        if (z.hist_selection_kind == 0) {
            // Label numbers run one ahead of the island number the slot holds: island 1 is found
            // as label 2.
            const auto& L = h.islands.labels;
            return static_cast<std::size_t>(c) < L.size() && L[static_cast<std::size_t>(c)] == z.hist_island + 1;
        }
        if (z.hist_selection_kind == 2) {
            const std::int64_t row = c / bx, col = c % bx;
            // The grid counts rows from one end and the selection from the other, so the row is
            // turned over. With 5 bins across, 4 rows and c = 7, row is 1 and col is 2, giving top
            // = (4 - 1 - 1) * 5 + 2 = 12.
            const std::int64_t top = static_cast<std::int64_t>(rows - 1 - row) * bx + col;
            return top < static_cast<std::int64_t>(cells.size()) && cells[static_cast<std::size_t>(top)] != 0;
        }
        return false;
    };
    for (std::size_t i = 0; i < h.sample_cells.size(); ++i) out.picked[i] = cell_picked(h.sample_cells[i]) ? 1 : 0;
    return out;
}

// The picked samples of histogram v that still hold `origin` move to `address`.
std::int64_t move_hist_samples(Workbench& wb, int v, std::int64_t origin, std::int64_t address,
                               std::span<const std::int32_t> cells) {
    const HistPick p = hist_pick(wb, v, cells);
    CascadeSamples s = samples_of(wb);
    // The range is cut to the samples that exist, while the flags are still indexed from the uncut
    // p.first. With p.first 90, 20 flags and 100 samples, samples 90 to 99 are tested and the last
    // ten flags go unused.
    const std::int64_t first = std::clamp<std::int64_t>(p.first, 0, s.size());
    const std::int64_t end = std::clamp<std::int64_t>(p.first + static_cast<std::int64_t>(p.picked.size()), first, s.size());
    return cascade_move_samples(s, first, end, origin, address,
                                [&](std::int64_t i) { return p.picked[static_cast<std::size_t>(i - p.first)] != 0; });
}

const char* record_kind_name(VisKind kind) {
    return kind == VisKind::DotPlot3d ? "XYZ plot" : kind == VisKind::Histogram ? "1D/2D histogram" : "unknown kind";
}

// The record of the node at `address` written to the console: its kind and address, and (with a
// cascade slot present) the settings it replays with. Nothing when no record carries the address.
void report_record(Workbench& wb, std::int64_t address) {
    if (wb.platform.console == nullptr) return;
    const auto& recs = wb.vis.cascade.tree.cherry_struct;
    const auto it = std::find_if(recs.begin(), recs.end(), [address](const CascadeRecord& r) { return r.address == address; });
    if (it == recs.end()) return;
    const CascadeRecord& r = *it;
    Console& c = *wb.platform.console;
    c.write_line(std::string("Behavioural cascade node: ") + record_kind_name(r.kind) + ", address " +
                 std::to_string(r.address) + ", made from " + std::to_string(r.origin));
    if (first_cascade_slot(wb) < 0) return;
    if (r.kind == VisKind::DotPlot3d) {
        c.write_line("Axes " + std::to_string(r.axes[0]) + ", " + std::to_string(r.axes[1]) + ", " +
                     std::to_string(r.axes[2]) + "; k-means nodes " + std::to_string(r.k) + ", mode " +
                     std::to_string(r.kmeans_mode) + "; scale mode " + std::to_string(r.scale_mode) +
                     "; cluster pushed " + (r.selected_cluster == 0 ? std::string("all") : std::to_string(r.selected_cluster)) +
                     "; clustering " + (r.clustering_on ? "on" : "off"));
    } else if (r.kind == VisKind::Histogram) {
        c.write_line("Histogram axes " + std::to_string(r.hist_axes[0]) + ", " + std::to_string(r.hist_axes[1]) +
                     "; bins " + std::to_string(r.bins_x) + " x " + std::to_string(r.bins_y) + "; selection kind " +
                     std::to_string(r.selection_kind) + "; islands " + std::to_string(r.islands));
    }
}

// The sub-node command: the linked source's pointer opens its root or gets a new node, whose
// samples it then moves.
void create_behav_cascade_sub_node(Workbench& wb, int cascade_slot) {
    const int S = slot_of(wb, cascade_slot).cascade_source_slot;
    // The slot number was stored when the link was made, so it is checked again: the slot must
    // exist and be of a kind that can be pushed from.
    if (!live(wb, S) || (slot_of(wb, S).kind != VisKind::DotPlot3d && slot_of(wb, S).kind != VisKind::Histogram)) return;
    Visualisation& src = slot_of(wb, S);
    const bool hist = src.kind == VisKind::Histogram;
    const int L = src.cascade_root_index;
    // A source whose pointer has not been set pushes from its root: with L = 0 the origin is
    // address 1.
    const std::int64_t O = src.cascade_filter_address > 0 ? src.cascade_filter_address : cascade_root_address(L);
    std::int64_t A = 0;
    // The record is taken before the tree changes, and the samples are moved only after
    // cascade_add_sub_node() has put the new address in A. On a result other than Added or
    // RecordsFull nothing moves and only the drawing is brought up to date.
    const CascadeRecord record = hist ? cascade_record_of_histogram(src) : cascade_record_of_dot_plot(src);
    switch (cascade_add_sub_node(wb.vis.cascade.tree, L, O, record, A)) {
        case SubNodeResult::Added:
            if (hist)
                move_hist_samples(wb, S, O, A, record.selected_cells);
            else
                move_points(wb, S, O, A);
            break;
        case SubNodeResult::RecordsFull:
            wb.prompts().message("The behavioural cascade holds " + std::to_string(cascade_max_records) +
                                 " sub-nodes, the most it can replay: no further sub-node is made.");
            return;
        default:
            break;
    }
    refresh_rings(wb);
    // The source is built again after the move, so with its filter on it stops showing the samples
    // that have just left node O.
    if (hist)
        create_1d2d_hist_new_vis(wb, S);
    else
        create_dot_plot_new_vis(wb, S);
    redraw_cascades(wb);
}

// Replays one kind-2 record: a new XYZ plot with its settings, built on its origin, whose points
// move to the record's address. False when the board is full (nothing made).
bool replay_histogram(Workbench& wb, const CascadeRecord& r) {
    CreateArgs a;
    a.kind = VisKind::Histogram;
    a.assign_axes = true;
    // The first axis fills all three creation fields; the two channels the histogram really uses
    // are set below, before it is built.
    a.assign_axis_1 = a.assign_axis_2 = a.assign_axis_3 = r.hist_axes[0];
    const int v = create_new_visualisation(wb.vis, vis_env(wb), a);
    if (v < 0) return false;
    Visualisation& z = slot_of(wb, v);
    z.channel_1 = r.hist_axes[0];
    z.channel_2 = r.hist_axes[1];
    z.hist_is_2d = r.two_d;
    // Records can come from an imported file, so bins, water level, selection kind and island are
    // brought into range before they reach the slot.
    z.bins_x = clamp_hist_bins(r.bins_x);
    z.bins_y = clamp_hist_bins(r.bins_y);
    z.hist_lock_ranges = r.ranges_locked;
    z.hist_water_level = std::clamp(r.island_level, 0, 100);
    z.hist_data_selection = r.data_selection;
    z.hist_selection_kind = std::clamp(r.selection_kind, 0, 2);
    // Island division finds its islands whatever the flag read back from a file says.
    z.hist_island_detection = r.island_detection || z.hist_selection_kind == 0;
    z.hist_island = std::max(r.chosen_island, 1);
    z.hist_selected_cells.assign(r.selected_cells.size(), 0);
    for (std::size_t k = 0; k < r.selected_cells.size(); ++k) z.hist_selected_cells[k] = r.selected_cells[k] != 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // One array holds both sets of limits: the automatic ones from index 0 and the user's from
        // index 8, so user limit 2 goes to index 10.
        z.hist_limits[i] = r.hist_auto_limits[i];
        z.hist_limits[8 + i] = r.hist_user_limits[i];
    }
    z.hist_user_range_initialised = true;
    // The order matters from here: the filter has to be on the record's origin before the build,
    // because move_hist_samples() picks from the cells and islands of that build. Only then do the
    // samples go on to r.address.
    z.cascade_filter_address = r.origin;
    z.cascade_filter = true;
    create_1d2d_hist_new_vis(wb, v);
    move_hist_samples(wb, v, r.origin, r.address, r.selected_cells);
    return true;
}

bool replay_record(Workbench& wb, const CascadeRecord& r) {
    if (r.kind == VisKind::Histogram) return replay_histogram(wb, r);
    // An unknown kind counts as done rather than as a failure, because false would stop the whole
    // run with the slot-limit message.
    if (r.kind != VisKind::DotPlot3d) return true;
    CreateArgs a;
    a.kind = VisKind::DotPlot3d;
    a.assign_axes = true;
    a.assign_axis_1 = r.axes[0];
    a.assign_axis_2 = r.axes[1];
    a.assign_axis_3 = r.axes[2];
    const int v = create_new_visualisation(wb.vis, vis_env(wb), a);
    if (v < 0) return false;
    Visualisation& z = slot_of(wb, v);
    z.kmeans_node_count = std::clamp(r.k, 1, 50);
    z.cluster_mode = r.kmeans_mode;
    z.scale_mode = r.scale_mode;
    z.cascade_push_cluster = r.selected_cluster;
    z.clustering_on = r.clustering_on;
    z.kmeans_nodes_added = std::clamp(r.hand_count, 0, 50);
    for (std::size_t i = 0; i < 6; ++i) {
        z.auto_limits[i] = r.auto_limits[i];
        z.auto_limits[8 + i] = r.user_limits[i];
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::min(r.k, 50)); ++i) {
        z.kmeans_hand_x[i] = r.node_x[i];
        z.kmeans_hand_y[i] = r.node_y[i];
        z.kmeans_hand_z[i] = r.node_z[i];
    }
    // Filter first, then build, then move: move_points() reads the points and clusters of the
    // build, and the cluster to push was set above.
    z.cascade_filter_address = r.origin;
    z.cascade_filter = true;
    create_dot_plot_new_vis(wb, v);
    move_points(wb, v, r.origin, r.address);
    return true;
}

// "Run cascade": root N's address over the window, then every node of every root replayed in
// list order. A full board stops the run with the slot-limit message.
void run_cascade(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    const CascadeTree& t = wb.vis.cascade.tree;
    if (t.behavioural_cascade_roots.empty()) return;
    // Roots count from 1, so 0 stands for no choice yet and becomes the first root.
    if (z.cascade_root == 0) z.cascade_root = 1;
    write_root_over_window(wb, z.cascade_root);
    // Walked from a copy, so the list stays fixed while plots are created. The order counts: a
    // node made from another node finds samples at its origin only after that one has been
    // replayed.
    const std::vector<std::vector<std::int64_t>> roots = t.behaviour_cascade_addresses;
    for (const auto& addresses : roots)
        for (const std::int64_t a : addresses) {
            const auto& rec = wb.vis.cascade.tree.cherry_struct;
            const auto it = std::find_if(rec.begin(), rec.end(), [a](const CascadeRecord& r) { return r.address == a; });
            if (it == rec.end()) continue;
            const CascadeRecord r = *it;
            if (!replay_record(wb, r)) {
                // Plots made and samples moved up to this point stay, so the rings and cascades
                // are brought up to date before leaving.
                show_vis_limit_message(wb);
                refresh_rings(wb);
                redraw_cascades(wb);
                return;
            }
        }
    refresh_rings(wb);
    redraw_cascades(wb);
}

void clear_cascade(Workbench& wb) {
    wb.vis.cascade.tree = {};
    // The per-sample addresses go with the tree; left behind, they would name nodes that no longer
    // exist, and a later push could pick them up.
    wb.vis.cascade.wide.clear();
    std::fill(wb.store.channel_span(cascade_channel).begin(), wb.store.channel_span(cascade_channel).end(), 0);
    std::fill(wb.whole.behavioural_cascade_array.begin(), wb.whole.behavioural_cascade_array.end(), 0);
    refresh_rings(wb);
    redraw_cascades(wb);
}

// ---- Cells --------------------------------------------------------------------------------

bool root_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // The result is used as a root number counted from 1: the slot keeps it as the root to run,
    // and the window's samples take its address.
    const int R = cascade_root_check(wb.vis.cascade.tree);
    slot_of(wb, p.slot).cascade_root = R;
    write_root_over_window(wb, R);
    refresh_rings(wb);
    redraw_cascades(wb);
    return true;
}
bool export_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    // Only a flag is raised; run_cascade_menu_requests() does the work later, outside the press.
    wb.vis.menu_requests.export_bh_structure_go = true;
    return true;
}
bool import_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    wb.vis.menu_requests.import_bh_structure_go = true;
    return true;
}
// The press is the cell's even when it changes nothing (no linked plot, no Ctrl + Alt + Shift).
bool sub_node_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    if (slot_of(wb, p.slot).cascade_linked) create_behav_cascade_sub_node(wb, p.slot);
    return true;
}
bool clear_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    if (p.mods.ctrl && p.mods.shift && p.mods.alt) clear_cascade(wb);
    return true;
}
bool delete_node_cell(Workbench&, const MenuPress& p) { return left(p); }
bool run_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    run_cascade(wb, p.slot);
    return true;
}
bool rings_cell(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.cascade_address_rings = !z.cascade_address_rings;
    if (z.cascade_address_rings) refresh_rings(wb);
    create_cascade_new_vis(wb, p.slot);
    wb.requests.opengl_state_change = true;
    return true;
}

constexpr MenuActionRow cascade_actions[] = {
    {"which_3d_bh_root_create_ready", root_cell},
    {"which_3d_bh_export_structure_ready", export_cell},
    {"which_3d_bh_import_structure_ready", import_cell},
    {"which_3d_bh_create_sub_node_ready", sub_node_cell},
    {"which_3d_bh_clear_behav_cascade_ready", clear_cell},
    {"which_3d_bh_delete_node_behav_cascade_ready", delete_node_cell},
    {"which_3d_bh_run_selected_behav_cascade_ready", run_cell},
    {"which_3d_bh_address_rings_ready", rings_cell},
};

std::string structure_file_name(const Workbench& wb) {
    return "behavioural_cascade_structure_" + control_text(wb.controls, ctl::split_filename) + "_data_" +
           control_text(wb.controls, ctl::split_counter) + ".csv";
}

}  // namespace

void create_cascade_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::BehaviouralCascade) return;
    const Visualisation& z = slot_of(wb, v);
    CascadeScene& s = wb.vis.slot_blocks[static_cast<std::size_t>(v)].cascade;
    CascadeState& c = wb.vis.cascade;
    // A ring list whose length differs from the number of events belongs to other data and is
    // rebuilt. A change of addresses alone is not noticed here, so whoever changes them calls
    // refresh_rings().
    if (static_cast<std::int64_t>(c.cascade_rings.size()) != wb.store.target_events) refresh_rings(wb);
    cascade_tree_lines(c.tree, s);
    if (z.cascade_address_rings) {
        cascade_ring_lines(c.cascade_rings, z.event_start, z.event_end, wb.containers.bh_ring_structure_colour,
                           most_ring_lines, s);
        if (!s.ring_ends.empty()) s.status.clear();
    } else {
        s.ring_ends.clear();
        s.ring_colours.clear();
    }
}

void cascade_link_source(Workbench& wb, int source, bool on) {
    // A pointer never moved points at its root.
    Visualisation& src = slot_of(wb, source);
    if (src.cascade_filter_address <= 0) src.cascade_filter_address = cascade_root_address(src.cascade_root_index);
    // Without a cascade slot the source still gets its starting address but no link is made. With
    // `on` false the source number is stored all the same; sub_node_cell() goes by cascade_linked.
    const int c = first_cascade_slot(wb);
    if (c < 0) return;
    slot_of(wb, c).cascade_source_slot = source;
    slot_of(wb, c).cascade_linked = on;
}

void export_bh_structure_data_new_vis(Workbench& wb) {
    const std::string name = structure_file_name(wb);
    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), name);
    if (!confirm_overwrite(wb, path, name)) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = cascade_structure_text(wb.vis.cascade.tree);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the test, since buffered text may only fail to be written at the close; the
    // success report and the counter follow only a good write.
    out.close();
    if (!out) {
        wb.prompts().message("Could not write the behavioural cascade structure file " + path, "Behavioural cascade",
                             MessageIcon::Warning);
        return;
    }
    report_files_created(wb, path);
    raise_export_counter(wb);
}

void import_bh_structure_data_new_vis(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->open_file("Import behavioural cascade structure",
                                                      {"Behav Cascade files (*.csv)"}, paths::home_folder());
    if (!c.accepted) return;
    const auto refuse = [&](const std::string& why) {
        wb.prompts().message("The behavioural cascade structure was not imported from " + c.path + ": " + why,
                             "Behavioural cascade", MessageIcon::Warning);
    };
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(c.path, ec);
    if (ec) return refuse("the file cannot be opened");
    // The size is tested before reading because the whole file is loaded into memory; the limit is
    // 256 x 1,048,576 = 268,435,456 bytes.
    if (size > largest_structure_file) return refuse("the file is larger than any structure file");
    std::ifstream in(c.path, std::ios::binary);
    if (!in) return refuse("the file cannot be opened");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!cascade_structure_read(text, wb.vis.cascade.tree, error)) return refuse(error);
    // Only the tree is read in. The samples keep their addresses until a root is written over them
    // or the cascade is run.
    redraw_cascades(wb);
}

void run_cascade_menu_requests(Workbench& wb) {
    MenuRequests& r = wb.vis.menu_requests;
    if (r.export_bh_structure_go) {
        // Lowered before the work, so a declined overwrite or a failed write is not tried again at
        // the next call.
        r.export_bh_structure_go = false;
        export_bh_structure_data_new_vis(wb);
    }
    if (r.import_bh_structure_go) {
        r.import_bh_structure_go = false;
        import_bh_structure_data_new_vis(wb);
    }
}

std::span<const MenuActionRow> settings_menu_cascade_actions() { return cascade_actions; }

bool is_cascade(Workbench& wb, int v) { return live(wb, v) && slot_of(wb, v).kind == VisKind::BehaviouralCascade; }

bool is_cascade_source(Workbench& wb, int v) {
    return live(wb, v) && (slot_of(wb, v).kind == VisKind::DotPlot3d || slot_of(wb, v).kind == VisKind::Histogram) &&
           first_cascade_slot(wb) >= 0;
}

namespace {

// After the pointer moved: an opened root points at the chosen cell, an unopened one at itself
// (layer and cell back to 0). With the filter on the node's record is reported and the plot shows
// the node's samples.
void pointer_moved(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    const CascadeTree& t = wb.vis.cascade.tree;
    const int L = z.cascade_root_index;
    const bool opened = L >= 0 && L < static_cast<int>(t.behav_cascade_first_layer.size()) &&
                        t.behav_cascade_first_layer[static_cast<std::size_t>(L)] != 0;
    if (opened) {
        z.cascade_filter_address = cascade_pointer_address(t, L, z.cascade_layer, z.cascade_cell);
    } else {
        z.cascade_filter_address = cascade_root_address(L);
        z.cascade_layer = z.cascade_cell = 0;
    }
    if (!z.cascade_filter) return;
    report_record(wb, z.cascade_filter_address);
    if (z.kind == VisKind::DotPlot3d) create_dot_plot_new_vis(wb, v);
    wb.requests.opengl_state_change = true;
}

// Takes one step whatever the size of s: 3 with s = -5 and hi = 9 gives 2. An s of 0 would step
// down, so callers leave before that. A negative hi is treated as 0, which holds the value at 0
// for an empty list.
int clamp_step(int value, int s, int hi) { return std::clamp(value + (s > 0 ? 1 : -1), 0, std::max(hi, 0)); }

// The pointer goes into the tree itself, so it is good only until the tree changes; null means the
// root has no layer list.
const std::vector<std::int32_t>* layers_of(const Workbench& wb, int root) {
    const auto& per = wb.vis.cascade.tree.bc_spheres_per_rung;
    return root >= 0 && root < static_cast<int>(per.size()) ? &per[static_cast<std::size_t>(root)] : nullptr;
}

}  // namespace

void step_cascade_root_index(Workbench& wb, int v, int s) {
    const int R = static_cast<int>(wb.vis.cascade.tree.behavioural_cascade_roots.size());
    if (R == 0 || s == 0) return;
    Visualisation& z = slot_of(wb, v);
    z.cascade_root_index = clamp_step(z.cascade_root_index, s, R - 1);
    pointer_moved(wb, v);
}

void step_cascade_layer(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    const auto* layers = layers_of(wb, z.cascade_root_index);
    if (layers == nullptr || layers->empty() || s == 0) return;
    z.cascade_layer = clamp_step(z.cascade_layer, s, static_cast<int>(layers->size()) - 1);
    pointer_moved(wb, v);
}

void step_cascade_cell(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    const auto* layers = layers_of(wb, z.cascade_root_index);
    // The layer indexes the list below, so a layer left over from another root that has more
    // layers is turned away here.
    if (layers == nullptr || s == 0 || z.cascade_layer < 0 || z.cascade_layer >= static_cast<int>(layers->size())) return;
    z.cascade_cell = clamp_step(z.cascade_cell, s, (*layers)[static_cast<std::size_t>(z.cascade_layer)] - 1);
    pointer_moved(wb, v);
}

void step_cascade_cluster(Workbench& wb, int v, int s) {
    if (s == 0) return;
    Visualisation& z = slot_of(wb, v);
    // Nothing is rebuilt: the cluster matters only when points are next pushed, and 0 pushes all
    // of them.
    z.cascade_push_cluster = clamp_step(z.cascade_push_cluster, s, most_push_cluster);
}

bool push_cascade_from_source(Workbench& wb, int v) {
    if (!is_cascade_source(wb, v)) return false;
    Visualisation& z = slot_of(wb, v);
    if (!z.cascade_filter) return true;
    // Built afresh first, because the move works on the points or cells of the last build.
    if (z.kind == VisKind::DotPlot3d)
        create_dot_plot_new_vis(wb, v);
    else
        create_1d2d_hist_new_vis(wb, v);
    // The sub-node is made from the plot pressed, whichever source the cascade slot last linked.
    const int c = first_cascade_slot(wb);
    slot_of(wb, c).cascade_source_slot = v;
    slot_of(wb, c).cascade_linked = true;
    create_behav_cascade_sub_node(wb, c);
    return true;
}

void step_cascade_root(Workbench& wb, int v, int s) {
    const int R = static_cast<int>(wb.vis.cascade.tree.behavioural_cascade_roots.size());
    if (R == 0 || s == 0) return;
    Visualisation& z = slot_of(wb, v);
    // Roots count from 1 here, unlike cascade_root_index, which starts at 0. With 3 roots a step
    // up from 3 stays at 3, and a step down from 0 gives 1.
    z.cascade_root = std::clamp(z.cascade_root + (s > 0 ? 1 : -1), 1, R);
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// A histogram whose cascade filter follows the pointer counts the pointed node's samples (the XYZ
// plot is rebuilt where its pointer moves).
void cascade_pointer_rebuild(Workbench& wb, int v) {
    if (menu_slot(wb, v).kind == VisKind::Histogram && menu_slot(wb, v).cascade_filter) create_1d2d_hist_new_vis(wb, v);
}

// The first four rows share one cell and are told apart by the keys held. The cluster row has no
// rebuild, and the last row steps the cascade slot itself rather than a source plot.
constexpr MenuWheelRow wheel_rows[] = {
    {"which_3d_dr_marked_events_ready", MenuMods::CtrlNoShift, "cascade root of the pointer", MenuWheelStep::Custom, 0, 1,
     false, true, 0, 0, false, nullptr, nullptr, cascade_pointer_rebuild, is_cascade_source, step_cascade_root_index},
    {"which_3d_dr_marked_events_ready", MenuMods::ShiftNoCtrl, "cascade layer of the pointer", MenuWheelStep::Custom, 0,
     1, false, true, 0, 0, false, nullptr, nullptr, cascade_pointer_rebuild, is_cascade_source, step_cascade_layer},
    {"which_3d_dr_marked_events_ready", MenuMods::AltNoShift, "cascade cell of the pointer", MenuWheelStep::Custom, 0, 1,
     false, true, 0, 0, false, nullptr, nullptr, cascade_pointer_rebuild, is_cascade_source, step_cascade_cell},
    {"which_3d_dr_marked_events_ready", MenuMods::CtrlShift, "cluster pushed to the cascade", MenuWheelStep::Custom, 0,
     1, false, true, 0, 0, false, nullptr, nullptr, nullptr, is_cascade_source, step_cascade_cluster},
    // Behavioural cascade: the root "Run cascade" replays, 1 .. R.
    {"which_3d_bh_run_selected_behav_cascade_ready", MenuMods::Any, "cascade root", MenuWheelStep::Custom, 0, 1, false,
     true, 0, 0, false, nullptr, nullptr, nullptr, is_cascade, step_cascade_root},
};

}  // namespace

std::span<const MenuWheelRow> cascade_wheel_rows() { return wheel_rows; }

}  // namespace vekt
