/*
 * Writes the data of one visualisation slot to files in the working folder, on requests raised
 * from the settings menu. A menu press only sets a flag; run_vis_export_requests later takes each
 * flag and calls the matching exporter with the engaged slot. An exporter checks that the slot is
 * live and of its own kind, turns the scene already built there into text and passes it to
 * write_export, which asks before replacing a file. The file counter is raised only when a path
 * comes back, so a declined or failed write leaves the number unused.
 */
#include "app/kinds/vis_exports.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/common/workbench.h"
#include "app/export/save.h"
#include "app/kinds/dot_plot_actions.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/save_inputs.h"
#include "vis/rose_export.h"
#include "vis/vis_exports_text.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// Channel numbers for the store's at(). The scale noted beside each must agree with the divisor
// used in which_3d_3d_export.
constexpr int ch_pressure_smoothed = 32;   // sensor unit x 100000
constexpr int ch_pitch_smoothed = 67;      // degrees x 500

// Neither accessor checks its index, so live() has to pass before either is called.
Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
VisSlotBlocks& blocks_of(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
// Slots are 0-based; -1, which stands for no engaged slot, fails here.
bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }

std::string base_name(const Workbench& wb) { return control_text(wb.controls, ctl::split_filename); }
std::string counter(const Workbench& wb) { return control_text(wb.controls, ctl::split_counter); }

// "prefix" + base + "_data_" + counter + ".csv"
std::string name_a(const Workbench& wb, const std::string& prefix) {
    return prefix + base_name(wb) + "_data_" + counter(wb) + ".csv";
}

// Writes `text` to `name` in the working folder after the overwrite question (`question` + name +
// `question_end`). Returns the path written, empty when nothing was written.
std::string write_export(Workbench& wb, const std::string& name, const std::string& question,
                         const std::string& question_end, const std::string& text) {
    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), name);
    // With the error code, a failed look-up does not throw: it counts as "no such file" and the
    // write goes ahead without a question.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        wb.prompts().ask_yes_no(question + name + question_end, "Overwrite?", MessageIcon::Question) != Answer::Yes)
        return {};
    // Binary mode keeps the line ends exactly as the text has them on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Tested after close() because the stream keeps its error state: a failed open, a short write
    // and a failed final flush all end up here.
    if (!out) {
        wb.prompts().message("The file " + path + " could not be written", "Export", MessageIcon::Warning);
        return {};
    }
    return path;
}

// A feed holds its blocks end to end, T values each: with T = 1000, block 2 and sample 5 is
// element 2005. An index outside the vector, or an empty feed, reads as 0.
double feed_at(const std::vector<float>& f, std::int64_t block, std::int64_t T, std::int64_t i) {
    const std::int64_t at = block * T + i;
    return at >= 0 && at < static_cast<std::int64_t>(f.size()) ? f[static_cast<std::size_t>(at)] : 0.0;
}

// Returning false for the other buttons reports the press as not taken. The file itself is not
// written here, only asked for.
bool press_point_export(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left) return false;
    wb.vis.menu_requests.which_3d_mouse_export_3d_point_ready_go = true;
    return true;
}

constexpr MenuActionRow export_actions[] = {
    {"which_3d_mouse_export_3d_point_ready", press_point_export},
};

}  // namespace

// Exports the points of a 3D dot plot or rotation-correction slot. Without subtraction the file
// gets the coordinates only; with it, each point is traced back to its sample and the raw and
// smoothed values there are added.
void which_3d_3d_export(Workbench& wb, int v) {
    if (!live(wb, v)) return;
    const Visualisation& z = slot_of(wb, v);
    if (z.kind != VisKind::DotPlot3d && z.kind != VisKind::RotationCorrection) return;
    const DotPlotScene& d = blocks_of(wb, v).dots;
    const VisSlotBlocks& b = blocks_of(wb, v);
    // Takes whole x, y, z triplets only, and no more than the array holds: a point count of 10
    // with 24 stored doubles gives n = 8. A negative count becomes 0 before the cast, which would
    // otherwise make it huge.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(z.point_count, 0)), b.new_3d_data_array.size() / 3);
    DotPointsColumns c;
    // Only a view of the slot's array, so the slot must not be rebuilt before the text has been
    // made.
    c.xyz = std::span<const double>(b.new_3d_data_array.data(), n * 3);
    c.sphere_size = z.rotation_sphere_size;
    c.subtract = z.subtract_smoothed_acc;
    // Force and depth columns depend on the subtraction, since the samples they need are looked up
    // only in the block below.
    c.force = z.subtract_smoothed_acc && z.export_force_columns;
    c.mass = z.depth_rate_factor;
    c.depth = z.subtract_smoothed_acc && z.depth_rate_weighting;
    // Declared outside the block so that they still exist when dot_points_export_text reads the
    // columns.
    std::vector<double> rx, ry, rz, sx, sy, sz, depth, dd, pitch;
    if (c.subtract) {
        const ChannelStore& st = wb.store;
        const std::int64_t T = st.target_events;
        const auto& f = wb.traces.feeds.second_smoothed_acc;
        const DotPlotResult& r = d.last;
        // Every pass adds one entry to each column in use, with 0 for a missing value, so the
        // columns stay n long and in step with the points.
        for (std::size_t p = 0; p < n; ++p) {
            rx.push_back(p < r.raw_x.size() ? r.raw_x[p] : 0.0);
            ry.push_back(p < r.raw_y.size() ? r.raw_y[p] : 0.0);
            rz.push_back(p < r.raw_z.size() ? r.raw_z[p] : 0.0);
            // The point's sample: recorded while subtracting, and every point's reference besides.
            const std::int64_t off = p < r.raw_samples.size() ? r.raw_samples[p] : p < r.refs.size() ? r.refs[p] : 0;
            // The recorded offset counts from the start of the event range: start 5000 and offset
            // 12 give sample 5012.
            const std::int64_t s = z.event_start + off;
            sx.push_back(feed_at(f, 0, T, s));
            sy.push_back(feed_at(f, 1, T, s));
            sz.push_back(feed_at(f, 2, T, s));
            if (c.depth) {
                // The store is read only for samples 0 to T - 1; feed_at does its own range check.
                const bool in = s >= 0 && s < T;
                // A stored 200000 is 2.0 sensor units and is written as a depth of 20.6.
                depth.push_back(in ? st.at(ch_pressure_smoothed, s) / 100000.0 * 10.3 : 0.0);
                dd.push_back(feed_at(wb.traces.feeds.second_depth_diff, 0, T, s));
                pitch.push_back(in ? st.at(ch_pitch_smoothed, s) / 500.0 : 0.0);
            }
        }
        c.raw_x = rx, c.raw_y = ry, c.raw_z = rz;
        c.smooth_x = sx, c.smooth_y = sy, c.smooth_z = sz;
        c.depth_m = depth, c.depth_diff = dd, c.pitch_deg = pitch;
    }
    const std::string path =
        write_export(wb, name_a(wb, "3d_plot_data_"), "Overwrite existing file? ", "", dot_points_export_text(c));
    if (path.empty()) return;
    report_files_created(wb, path);
    raise_export_counter(wb);
}

void which_3d_export_roseplot_hist_data(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::Rose) return;
    const Visualisation& z = slot_of(wb, v);
    const RoseScene& s = blocks_of(wb, v).rose;
    // A scene with a status text is refused even if it has bins, and that text is shown as the
    // reason.
    if (s.rose.bins <= 0 || !s.status.empty()) {
        wb.prompts().message("The rose plot has no histogram to export: " +
                                 (s.status.empty() ? std::string("it was not built") : s.status),
                             "Rose plot", MessageIcon::Warning);
        return;
    }
    std::array<std::int32_t, rose_groups> factors{};
    for (std::size_t g = 0; g < rose_groups; ++g) factors[g] = static_cast<std::int32_t>(z.rose_hist_max[g]);
    const std::string path = write_export(wb, rose_export_name(base_name(wb), counter(wb)), "Overwrite existing file? ",
                                          "", rose_export_text(s.rose, factors));
    if (path.empty()) return;
    raise_export_counter(wb);
}

void export_node_to_node_pattern_data_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::NodeToNode) return;
    const NodeGraphScene& s = blocks_of(wb, v).node_graph;
    if (s.graph.sequences.empty()) {
        wb.prompts().message("The node-to-node graph has no sequences to export: " +
                                 (s.status.empty() ? std::string("its range holds no marked events") : s.status),
                             "Node-to-node", MessageIcon::Warning);
        return;
    }
    // The name goes between the two question parts, so the user reads "Overwrite existing node
    // pattern file? (name, csv)".
    const std::string path = write_export(wb, name_a(wb, "node_to_node_pattern_"), "Overwrite existing node pattern file? (",
                                          ", csv)", node_pattern_export_text(s.graph));
    if (path.empty()) return;
    report_files_created(wb, path);
    raise_export_counter(wb);
}

void run_vis_export_requests(Workbench& wb) {
    MenuRequests& r = wb.vis.menu_requests;
    // The engaged number is 1-based with 0 for none, so 0 becomes -1 and fails live().
    const int v = wb.vis.which_3d_engaged - 1;
    const bool engaged = live(wb, v);
    // Cleared before they run, so that a question they ask cannot repeat them.
    if (std::exchange(r.which_3d_roseplot_export_histogram_ready_go, false) && engaged) which_3d_export_roseplot_hist_data(wb, v);
    // The exchange stands left of the && so that the flag is cleared even when no slot is engaged.
    // The other way round, the request would linger and run once a slot was engaged.
    if (std::exchange(r.export_node_to_node_pattern_go, false) && engaged) export_node_to_node_pattern_data_new_vis(wb, v);
    if (std::exchange(r.which_3d_mouse_export_3d_point_ready_go, false) && engaged) which_3d_3d_export(wb, v);
    if (std::exchange(r.export_3d_dotplot_cluster_stats_go, false) && engaged) export_3d_dotplot_cluster_stats_fn(wb, v);
}

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const MenuActionRow> settings_menu_vis_export_actions() { return export_actions; }

}  // namespace vekt
