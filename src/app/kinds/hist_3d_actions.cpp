/*
 * Builds a slot's 3D histogram and answers its menu cells and wheel.
 * determine_3d_hist_graph_arrays_new_vis is the way in: build reads the three chosen channels over
 * the slot's range, filters and bins the samples, and leaves counts, limits and mesh in the slot
 * and its block. When that cannot be done, clear_drawing empties the drawing and keeps the reason
 * as the status. Cells and wheel rows that alter the binning change a setting of the slot first
 * and then go through the same build.
 */
#include "app/kinds/hist_3d_actions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"
#include "app/channels/channel_axes.h"
#include "app/common/workbench.h"
#include "app/kinds/sky_sphere_actions.h"
#include "app/kinds/slot_range.h"
#include "vis/channel_selection.h"
#include "vis/dot_plot.h"
#include "vis/hist_3d.h"

namespace vekt {

namespace {

Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }

// Axis selections 0 .. 47 read the channel table (0 .. 3 the magnitudes); 48 and above the
// differential channels.
constexpr int first_differential = 48;

// Fills `out` with one value for each sample of [start, end), so the three axes have equal
// lengths. The caller has already brought the range within the loaded samples. On false, `why`
// holds the text for the slot's status.
bool axis_values(const Workbench& wb, const ChannelSelectionSources& src, int selection, std::int64_t start, std::int64_t end,
                 std::vector<double>& out, std::string& why, const char* axis) {
    out.clear();
    if (selection < 0) {
        why = std::string("No channel is chosen for ") + axis + ": nothing drawn";
        return false;
    }
    if (selection >= first_differential) {
        // Differentials are counted from 0 past the fixed selections: selection 50 reads row 2.
        // The row must reach `end`, or the copy below would run past it.
        const auto d = static_cast<std::size_t>(selection - first_differential);
        const auto& rows = wb.differentials.rows;
        if (d >= rows.size() || static_cast<std::int64_t>(rows[d].size()) < end) {
            why = std::string("The differential chosen for ") + axis + " holds no data: nothing drawn";
            return false;
        }
        out.assign(rows[d].begin() + start, rows[d].begin() + end);
        return true;
    }
    out.resize(static_cast<std::size_t>(end - start));
    for (std::int64_t i = start; i < end; ++i) out[static_cast<std::size_t>(i - start)] = channel_selection_value(src, i, selection, false);
    return true;
}

// Empties the drawing but keeps the two blocks at their size, because build copies only as many
// cells as they hold. The slot's limits and half bins are left as they were.
void clear_drawing(Workbench& wb, int v, std::string why) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    b.hist3d.grid = {};
    b.hist3d.mesh = {};
    b.hist3d.status = std::move(why);
    std::fill(b.opengl_3d_graph_array_new_vis.begin(), b.opengl_3d_graph_array_new_vis.end(), 0);
    std::fill(b.opengl_3d_graph_array_new_vis_temp.begin(), b.opengl_3d_graph_array_new_vis_temp.end(), 0.f);
    z.hist3d_max = z.hist3d_min = 0;
}

void build(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty()) {
        clear_drawing(wb, v, "No data loaded: nothing drawn");
        return;
    }
    const TraceWindow::Lines lines = slot_lines(wb, z);
    std::int64_t start = lines.first, end = lines.last;
    // A range past the loaded samples is refused and not shortened, while a start below 0 is moved
    // to 0 further down. With 1000 samples, -5 .. 100 becomes 0 .. 100, but 900 .. 1001 draws
    // nothing.
    if (start >= T || end > T) {
        clear_drawing(wb, v, "The range reaches past the loaded split: nothing drawn");
        return;
    }
    start = std::max<std::int64_t>(start, 0);
    // start is below T by now, so the bounds of the clamp are in order. An end before the start
    // becomes the start, and the range then counts 0 samples.
    end = std::clamp<std::int64_t>(end, start, T);
    if (end - start < 2) {
        clear_drawing(wb, v, "The range holds " + std::to_string(end - start) + " sample(s), too few for a histogram: nothing drawn");
        return;
    }
    const ChannelSelectionSources src = channel_selection_sources(wb);
    std::vector<double> xs, ys, zs;
    std::string why;
    // The tests stop at the first axis that fails, so the status names that one.
    if (!axis_values(wb, src, z.channel_1, start, end, xs, why, "x") || !axis_values(wb, src, z.channel_2, start, end, ys, why, "y") ||
        !axis_values(wb, src, z.channel_3, start, end, zs, why, "z")) {
        clear_drawing(wb, v, why);
        return;
    }
    // The clamped number is written back, so the slot shows the bins that were really used.
    z.hist3d_bins = clamp_hist3d_bins(z.hist3d_bins);
    Hist3dInputs in;
    in.x = xs, in.y = ys, in.z = zs;
    in.bins = z.hist3d_bins;
    in.lock_ranges = z.hist_lock_ranges;
    // auto_limits keeps the measured limits at 0 .. 5 and the user's at 8 .. 13, in the same
    // order.
    for (std::size_t k = 0; k < 6; ++k) in.user_limits[k] = z.auto_limits[8 + k];
    const std::vector<std::uint8_t> accept = slot_range_filter(wb, v, start, end);
    in.accept = accept;
    Hist3dGrid g = bin_hist3d(in);
    if (g.non_finite > 0) {
        clear_drawing(wb, v, "The chosen channels hold " + std::to_string(g.non_finite) + " value(s) that are not numbers: nothing drawn");
        return;
    }
    // An empty filter means that no filter is on and every sample counts. Only a filter that is
    // there and holds no 1 ends the build.
    if (!accept.empty() && std::find(accept.begin(), accept.end(), std::uint8_t{1}) == accept.end()) {
        clear_drawing(wb, v, "No sample of the range passes the slot's filters: nothing drawn");
        return;
    }
    // Clearing first sets the cells past those copied below to 0 and removes the status of an
    // earlier build.
    clear_drawing(wb, v, {});
    // Kept in the slot so that hist3d_copy_limits can later make them the user's limits.
    for (std::size_t k = 0; k < 6; ++k) z.auto_limits[k] = g.auto_limits[k];
    z.hist3d_limits = g.limits;
    z.hist3d_half_bin_x = g.half_bin[0];
    z.hist3d_half_bin_y = g.half_bin[1];
    z.hist3d_half_bin_z = g.half_bin[2];
    z.hist3d_max = g.max_count;
    z.hist3d_min = g.min_count;
    // The smaller of the two sizes bounds both copies. The float block is written with this bound
    // too, so it must be at least as long as the integer one.
    const std::size_t cells = std::min(g.counts.size(), b.opengl_3d_graph_array_new_vis.size());
    std::copy_n(g.counts.begin(), cells, b.opengl_3d_graph_array_new_vis.begin());
    for (std::size_t c = 0; c < cells; ++c) b.opengl_3d_graph_array_new_vis_temp[c] = static_cast<float>(g.counts[c]);
    if (g.empty_range)
        b.hist3d.status = z.hist_lock_ranges ? "A locked range is empty: nothing counted" : "An axis holds one value only: nothing counted";
    else if (g.total == 0)
        b.hist3d.status = "No samples fall into the histogram's range";
    // The mesh has to be made before the next line moves the grid away.
    build_hist3d_mesh(g, b.hist3d.mesh);
    b.hist3d.grid = std::move(g);
}

bool left(const MenuPress& p) { return p.button == PressButton::Left; }

// Only the flag changes; the counts stay valid, so nothing is rebuilt.
bool alt_view(Workbench& wb, const MenuPress& p) {
    if (!left(p) || !is_hist3d(wb, p.slot)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.hist3d_alt_view = !z.hist3d_alt_view;
    return true;
}

// The bins cell answers the wheel only.
bool bins(Workbench& wb, const MenuPress& p) { return left(p) && is_hist3d(wb, p.slot); }

// The file is written at the release.
bool export_request(Workbench& wb, const MenuPress& p) {
    // The slot's kind is not tested here but at the release, where run_hist_menu_requests looks at
    // the slot engaged by then.
    if (p.button != PressButton::Left) return false;
    wb.vis.menu_requests.export_3d_hist_data_new_vis_go = true;
    return true;
}

constexpr MenuActionRow hist3d_actions[] = {
    {"which_3d_export_3dhist_ready", export_request},
    {"which_3d_3dhist_alt_view_ready", alt_view},
    {"which_3d_3d_hist_bins_selected_ready", bins},
};

}  // namespace

void determine_3d_hist_graph_arrays_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::Histogram3d) return;
    build(wb, v);
    Visualisation& z = slot_of(wb, v);
    // The new drawing stands at once: a transition still waiting or running is ended and its
    // progress set to 100. This and the redraw follow a build that drew nothing as well, so the
    // cleared slot is shown.
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    wb.requests.opengl_state_change = true;
}

std::vector<std::uint8_t> slot_range_filter(const Workbench& wb, int v, std::int64_t start, std::int64_t end) {
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const std::vector<std::uint8_t> sky = sky_sphere_keep(wb, start, end);
    // A marked-event value of 0 or less means that this filter is off. The early return spares
    // reading the channels, and callers take the empty result as "keep all".
    if (z.marked_events_value <= 0 && !z.cascade_filter && sky.empty()) return {};
    const ChannelStore& st = wb.store;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(end - start, 0));
    std::vector<std::int32_t> marked(n), cascade;
    // The arrays count from the start of the range: for [100, 105) there are five entries, and
    // entry 0 belongs to sample 100. `cascade` stays empty unless its filter is on.
    for (std::size_t i = 0; i < n; ++i) marked[i] = st.at(87, start + static_cast<std::int64_t>(i));
    if (z.cascade_filter) {
        cascade.resize(n);
        for (std::size_t i = 0; i < n; ++i) cascade[i] = st.at(169, start + static_cast<std::int64_t>(i));
    }
    return range_sample_filter(marked, z.marked_events_value, cascade, z.cascade_filter,
                               static_cast<std::uint64_t>(z.cascade_filter_address), sky);
}

std::span<const MenuActionRow> settings_menu_hist3d_actions() { return hist3d_actions; }

// The lock decides which limits the binning uses, so the slot is rebuilt at once.
bool hist3d_lock_ranges(Workbench& wb, const MenuPress& p) {
    if (!left(p) || !is_hist3d(wb, p.slot)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.hist_lock_ranges = !z.hist_lock_ranges;
    determine_3d_hist_graph_arrays_new_vis(wb, p.slot);
    return true;
}

// Copies the measured half of auto_limits over the user's half and rebuilds. With Ctrl held the
// press is not taken and false is returned.
bool hist3d_copy_limits(Workbench& wb, const MenuPress& p) {
    if (!left(p) || p.mods.ctrl || !is_hist3d(wb, p.slot)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    for (std::size_t k = 0; k < 8; ++k) z.auto_limits[8 + k] = z.auto_limits[k];
    determine_3d_hist_graph_arrays_new_vis(wb, p.slot);
    return true;
}

double hist3d_bins_of(Workbench& wb, int v) { return slot_of(wb, v).hist3d_bins; }
// The fraction is cut off before the clamp, so 12.9 gives 12. Setting does not rebuild;
// hist3d_rebuild does that as a step of its own.
void set_hist3d_bins(Workbench& wb, int v, double x) { slot_of(wb, v).hist3d_bins = clamp_hist3d_bins(static_cast<std::int64_t>(x)); }
void hist3d_rebuild(Workbench& wb, int v) { determine_3d_hist_graph_arrays_new_vis(wb, v); }
bool is_hist3d(Workbench& wb, int v) { return live(wb, v) && slot_of(wb, v).kind == VisKind::Histogram3d; }

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// Ties the bins cell to the getter, setter, rebuild and slot test above. The cell name has to
// match the one in hist3d_actions.
constexpr MenuWheelRow wheel_rows[] = {
    {"which_3d_3d_hist_bins_selected_ready", MenuMods::Any, "3D histogram bins", MenuWheelStep::Add, 1, 3, false, true, 2,
     100, false, hist3d_bins_of, set_hist3d_bins, hist3d_rebuild, is_hist3d, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> hist_3d_wheel_rows() { return wheel_rows; }

}  // namespace vekt
