/*
 * Builds the drawing of 1D and 2D histograms and handles presses and wheel turns on their menu
 * cells. A handler changes settings in the slot's Visualisation record and, where the picture
 * depends on them, calls the builder, which either bins the samples of the slot's range or
 * subtracts two histograms already built. Grids, meshes and lines go to the slot's Hist1d2dScene;
 * limits, totals and clamped settings go back to the record, where later handlers read them. A
 * histogram must be built before the differences that read it, because they take their heights
 * from its grid.
 */
#include "app/kinds/hist_1d2d_actions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"
#include "app/channels/channel_axes.h"
#include "app/common/workbench.h"
#include "vis/interaction_state.h"
#include "app/kinds/hist_3d_actions.h"
#include "app/kinds/cascade_actions.h"
#include "app/kinds/hist_limits_panel.h"
#include "app/kinds/slot_range.h"
#include "app/kinds/vis_rebuild.h"
#include "app/kinds/slot_making.h"
#include "vis/channel_selection.h"
#include "vis/hist_1d2d.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// Neither this nor scene_of checks the index, so v must already name a slot; live() is the test
// the builder makes first.
Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
Hist1d2dScene& scene_of(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist; }
bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }

// The x list offers the 50 channel entries, the time axis (50), the run length (51), then the
// differentials; the y list the 50 channel entries, then the differentials.
constexpr int x_time = 50, x_run_length = 51, x_first_differential = 52, y_first_differential = 50;

// The value of a channel entry 0..49 at a sample; entries 48 and 49 read channels 162 and 170.
double entry_value(const ChannelSelectionSources& src, std::int64_t i, int entry) {
    if (entry == 48) return get_channel_value(src, i, 162, 4096.0);
    if (entry == 49) return get_channel_value(src, i, 170, 4096.0);
    return channel_selection_value(src, i, entry, false);
}

// The differential row of a selection past the fixed entries, or null when there is none.
const std::vector<float>* differential_of(const Workbench& wb, int selection, int first) {
    // The same row has a different number in the two lists: selection 54 on x (first 52) and
    // selection 52 on y (first 50) both give row 2.
    const int d = selection - first;
    const auto& rows = wb.differentials.rows;
    if (d < 0 || d >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(d)];
}

// Values of one axis over samples [start, end); false (with `why`) when the selection has no data.
bool axis_values(const Workbench& wb, int selection, int first_differential, std::int64_t start, std::int64_t end,
                 std::vector<double>& out, std::string& why, const char* axis) {
    // Cleared first, so a failed call leaves no values of an earlier selection behind. On success
    // out holds end - start values, and out[0] belongs to sample start.
    out.clear();
    if (selection < 0) {
        why = std::string("No channel is chosen for ") + axis + ": nothing drawn";
        return false;
    }
    if (selection >= first_differential) {
        const std::vector<float>* row = differential_of(wb, selection, first_differential);
        // The row has to reach the end of the range, not just overlap it; a row of 900 values is
        // refused for samples 500 to 1000, which keeps the copy below inside the row.
        if (row == nullptr || static_cast<std::int64_t>(row->size()) < end) {
            why = std::string("The differential chosen for ") + axis + " holds no data: nothing drawn";
            return false;
        }
        out.assign(row->begin() + start, row->begin() + end);
        return true;
    }
    const ChannelSelectionSources src = channel_selection_sources(wb);
    out.resize(static_cast<std::size_t>(end - start));
    for (std::int64_t i = start; i < end; ++i) out[static_cast<std::size_t>(i - start)] = entry_value(src, i, selection);
    return true;
}

// Empties what a build produces and records why, so a failed build leaves no old picture. The
// limits, bin widths and user range in the record stay as they were. A successful build also calls
// it, with an empty reason, before it fills the scene, so parts it then skips, such as the hull,
// are empty rather than stale.
void clear_drawing(Hist1d2dScene& s, Visualisation& z, std::string why) {
    s.grid = {};
    s.islands = {};
    s.occupied.clear();
    s.mesh = {};
    s.cumulative = {};
    s.hull = {};
    s.water = {};
    s.lines = {};
    s.sample_cells.clear();
    s.cells_first = 0;
    s.status = std::move(why);
    z.hist_total_count = 0;
    z.hist_max_height = 0;
    z.selection_divider_value = 0;
}

// Draws a difference from the grids its two sources hold at this moment; it does not rebuild them,
// so the sources must be up to date when it runs. The samples are not read at all, and the slot's
// own bin counts play no part in the size of the result.
void build_difference(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    Hist1d2dScene& s = scene_of(wb, v);
    // The sources are kept as idents and looked up again at each build. A slot that names itself
    // is refused, since its own grid is cleared further down.
    const int a = slot_of_ident(wb.vis, z.subtract_owner_ident), b = slot_of_ident(wb.vis, z.subtract_partner_ident);
    if (a < 0 || b < 0 || a == v || b == v) {
        clear_drawing(s, z, "The two histograms of this difference are gone: nothing drawn");
        return;
    }
    const HistGrid& A = scene_of(wb, a).grid;
    const HistGrid& B = scene_of(wb, b).grid;
    // Heights are subtracted cell by cell, so both grids need the same shape. This can fail after
    // the pair was made, because either source can have its bins changed on its own.
    if (A.bins_x != B.bins_x || A.rows != B.rows || A.heights.size() != B.heights.size()) {
        clear_drawing(s, z, "The two histograms no longer have equal bins: nothing drawn");
        return;
    }
    // The direction of the subtraction is read from the first source's record, while the unit and
    // the scaling by totals come from the difference's own record.
    const HistDifference d = hist_difference({A.heights, A.max_height, A.total_count}, {B.heights, B.max_height, B.total_count},
                                             slot_of(wb, a).hist_diff_reversed, z.hist_difference_unit, z.hist_diff_by_total);
    clear_drawing(s, z, {});
    s.grid.bins_x = A.bins_x;
    s.grid.rows = A.rows;
    s.grid.heights = d.heights;
    s.grid.max_height = d.max_height;
    s.occupied = d.occupied;
    z.hist_diff_min = d.diff_min;
    z.hist_diff_max = d.diff_max;
    z.hist_max_height = d.max_height;
    z.hist_total_count = z.hist_log_amp ? 1 : 0;
    // A grid with more than one row is meshed as 2D, judged by the sources' grid and not by this
    // slot's own 2D setting.
    build_hist_mesh(s.grid.heights, s.grid.bins_x, s.grid.rows, s.grid.rows > 1, d.max_height, s.mesh);
}

// Bins the samples of the slot's range and derives the rest from the grid: limits, water level,
// islands, mesh, cumulative curve, hull and cut. The new grid stays in the local g until the
// checks have passed, so every early return clears the drawing but leaves the stored limits and
// user range untouched.
void build_counts(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    Hist1d2dScene& s = scene_of(wb, v);
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty()) {
        clear_drawing(s, z, "No data loaded: nothing drawn");
        return;
    }
    const TraceWindow::Lines lines = slot_lines(wb, z);
    std::int64_t start = lines.first, end = lines.last;
    // The start is clamped first and then serves as the lower bound for the end, so end is never
    // below start. With T = 800, lines at -5 and 1000 become 0 and 800, and lines at 900 and 1000
    // become 800 and 800, which the next check refuses.
    start = std::clamp<std::int64_t>(start, 0, T);
    end = std::clamp<std::int64_t>(end, start, T);
    if (end - start < 2) {
        clear_drawing(s, z, "The range holds " + std::to_string(end - start) + " sample(s), too few for a histogram: nothing drawn");
        return;
    }
    // The clamped counts are written back to the record, so the menu shows the bins really used
    // and the wheel steps on from them.
    z.bins_x = clamp_hist_bins(z.bins_x);
    z.bins_y = clamp_hist_bins(z.bins_y);
    const bool two_d = z.hist_is_2d;
    const int sx = z.channel_1, sy = z.channel_2;
    std::vector<double> xs, ys;
    std::string why;
    HistGrid g;
    std::int64_t bad = 0;
    std::vector<std::uint8_t> accept;
    std::vector<std::int32_t> cells;
    if (sx == x_run_length && !two_d) {
        // Runs of the clusters of the slot before; with none to read, as for the first slot:
        // every sample counts into bin 0 of the range 0..1.
        g.bins_x = z.bins_x;
        g.rows = 1;
        g.counts.assign(static_cast<std::size_t>(g.bins_x), 0);
        g.counts[0] = static_cast<std::int32_t>(end - start);
        g.auto_x_min = 0;
        g.auto_x_max = 1;
        g.bin_width_x = 1.0 / g.bins_x;
        g.heights.assign(g.counts.size(), 0.0);
        g.total_count = g.counts[0];
        // The range holds at least 2 samples here, so the logarithm is at least ln 2, about 0.69,
        // and the height is never zero or negative; 1000 samples give about 6.91.
        g.heights[0] = z.hist_log_amp ? std::log(static_cast<double>(g.counts[0])) : static_cast<double>(g.counts[0]);
        g.max_height = g.heights[0];
    } else {
        // With two axes the run-length entry is treated as time. For time, xs is just zeros of the
        // right length, and in.x_is_time tells the binning that x is the time axis.
        const bool time = sx == x_time || (sx == x_run_length && two_d);
        if (time)
            xs.assign(static_cast<std::size_t>(end - start), 0.0);
        else if (!axis_values(wb, sx, x_first_differential, start, end, xs, why, "x")) {
            clear_drawing(s, z, why);
            return;
        }
        // A 1D histogram never looks at the second channel, so an unset y does not stop it; ys
        // stays empty then.
        if (two_d && !axis_values(wb, sy, y_first_differential, start, end, ys, why, "y")) {
            clear_drawing(s, z, why);
            return;
        }
        HistBinInputs in;
        in.x = xs;
        in.y = ys;
        in.x_is_time = time;
        in.bins_x = z.bins_x;
        in.bins_y = z.bins_y;
        in.two_d = two_d;
        in.log_amp = z.hist_log_amp;
        in.lock_ranges = z.hist_lock_ranges;
        in.user_x_min = z.hist_limits[8];
        in.user_x_max = z.hist_limits[9];
        in.user_y_min = z.hist_limits[10];
        in.user_y_max = z.hist_limits[11];
        // Made over the same start and end as the axis values, so that its entries line up with
        // theirs.
        accept = slot_range_filter(wb, v, start, end);
        in.accept = accept;
        // The cell of each sample is asked for only while the cascade filter is on; otherwise
        // cells stays empty and so does s.sample_cells.
        g = bin_histogram(in, &bad, z.cascade_filter ? &cells : nullptr);
    }
    // One value that is not a number is enough to refuse the whole histogram, and the message
    // gives their count.
    if (bad > 0) {
        clear_drawing(s, z, "The chosen channels hold " + std::to_string(bad) + " value(s) that are not numbers: nothing drawn");
        return;
    }
    // An empty list means there is nothing to filter by and passes. A list that has entries but no
    // 1 among them rejects every sample and gets its own message.
    if (!accept.empty() && std::find(accept.begin(), accept.end(), std::uint8_t{1}) == accept.end()) {
        clear_drawing(s, z, "No sample of the range passes the slot's filters: nothing drawn");
        return;
    }
    // From here on the build succeeds. The clearing has to come before the first result is stored,
    // because it also empties sample_cells, the status and the totals.
    clear_drawing(s, z, {});
    s.sample_cells = std::move(cells);
    // The stored cells count from the start of the range, not from sample 0, so a reader needs
    // this offset to get back to sample numbers.
    s.cells_first = start;
    auto& L = z.hist_limits;
    // The limits come in groups of four, x min, x max, y min, y max: entries 0 to 3 and 4 to 7
    // receive the range found by this build, and 8 to 11 hold the user's range.
    L[0] = g.auto_x_min, L[1] = g.auto_x_max, L[2] = g.auto_y_min, L[3] = g.auto_y_max;
    L[4] = g.auto_x_min, L[5] = g.auto_x_max, L[6] = g.auto_y_min, L[7] = g.auto_y_max;
    z.hist_bin_width_x = g.bin_width_x;
    z.hist_bin_width_y = g.bin_width_y;
    z.hist_auto_below_user_x = g.auto_below_user_x;
    z.hist_auto_beyond_user_y = g.auto_beyond_user_y;
    // The first successful build seeds the user's range from the automatic one. Later builds leave
    // it alone, so limits the user has set survive a rebuild.
    if (!z.hist_user_range_initialised) {
        L[8] = L[0], L[9] = L[1], L[10] = L[2], L[11] = L[3];
        z.hist_user_bin_width_x = g.bin_width_x;
        z.hist_user_bin_width_y = g.bin_width_y;
        z.hist_user_range_initialised = true;
    }
    // The total is counted wider than the record's field and is capped at INT32_MAX instead of
    // wrapping to a negative number.
    z.hist_total_count = static_cast<std::int32_t>(std::min<std::int64_t>(g.total_count, INT32_MAX));
    z.hist_max_height = g.max_height;
    // The data above the water level, with the level curve off: its thresholds and surface.
    const bool island_division = z.hist_data_selection && z.hist_selection_kind == 0;
    // This must run before the island search, which takes its threshold from s.water. When it is
    // skipped, s.water is still empty from clear_drawing and the islands use the percent level.
    // The index really chosen goes back to the record, so the next wheel step starts from a valid
    // one.
    if (!z.hist_level_curve && (z.hist_convex_hull || island_division)) {
        s.water = hist_water_level(g.counts, z.hist_water_level_fine);
        z.hist_water_level_fine = s.water.chosen;
        z.hist_max_count = s.water.max_count;
    }
    if (z.hist_island_detection) {
        // The islands stand above the chosen threshold with the level curve off, else above the
        // level's share of the largest height.
        double level = z.hist_water_level;
        if (!s.water.thresholds.empty() && g.max_height > 0) {
            const double t = s.water.level();
            // Turns a threshold in counts into a percent of the largest height, taking its
            // logarithm first when the heights are logarithms. A threshold of 50 under a peak of
            // 200 gives 25 percent; with logarithms it is 3.91 / 5.30, about 74 percent.
            level = (z.hist_log_amp ? (t > 0 ? std::log(t) : 0.0) : t) / g.max_height * 100.0;
        }
        s.islands = find_hist_islands(g.heights, g.bins_x, g.rows, level);
        // Here the record's divider value holds the number of islands, which hist_island_step uses
        // as its upper bound. Islands are numbered from 1, and the chosen one stays at 1 when none
        // is found.
        z.selection_divider_value = s.islands.count;
        z.hist_island = std::clamp(z.hist_island, 1, std::max(s.islands.count, 1));
    }
    if (g.empty()) s.status = "No samples fall into the histogram's range";
    build_hist_mesh(g.heights, g.bins_x, g.rows, two_d, g.max_height, s.mesh);
    // Made from the counts, not the heights, so the logarithmic setting does not change the
    // cumulative curve or its 95 percent point.
    s.cumulative = hist_cumulative(g.counts, g.bins_x);
    z.hist_cumulative_total = s.cumulative.total;
    z.hist_cumulative_95 = s.cumulative.c95;
    z.hist_cumulative_95_fraction = s.cumulative.fraction_95;
    z.hist_cumulative_95_bin = s.cumulative.bin_95;
    // The hull is computed for 1D and 2D alike, but its lines are added for 2D only; the
    // cumulative lines are the reverse case, for 1D only.
    if (z.hist_convex_hull) s.hull = hist_convex_hull(g.heights, g.bins_x, g.rows);
    if (!two_d && z.hist_cumulative_frequency) add_cumulative_lines(s.cumulative, s.lines);
    if (two_d && z.hist_convex_hull) add_hull_lines(s.hull, g.bins_x, g.rows, s.lines);
    // The row is clamped against the grid just built, since the number of rows may have shrunk
    // since the cut was placed: row 30 becomes 19 in a grid of 20 rows.
    z.hist_1d_cut_bin = std::clamp(z.hist_1d_cut_bin, 0, std::max(g.rows - 1, 0));
    if (two_d && z.hist_1d_cut) add_cut_lines(g.heights, g.bins_x, g.rows, z.hist_1d_cut_bin, g.max_height, s.lines);
    // Moved last because every step above still reads g. Differences that use this slot read the
    // grid from here.
    s.grid = std::move(g);
}

bool left(const MenuPress& p) { return p.button == PressButton::Left; }
bool ctrl(const MenuPress& p) { return p.mods.ctrl; }

// Goes through the public builder rather than build_counts, so the differences that read this
// histogram are redrawn too.
void rebuild(Workbench& wb, int v) { create_1d2d_hist_new_vis(wb, v); }

// The first other histogram of equal bins that is not itself a difference, or -1.
int subtraction_partner(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        const Visualisation& o = slot_of(wb, i);
        // Both bin counts have to match, even when the histogram is 1D. Differences are left out,
        // so a difference is never subtracted from another histogram.
        if (i != v && o.kind == VisKind::Histogram && !o.is_hist_difference && o.bins_x == z.bins_x && o.bins_y == z.bins_y) return i;
    }
    return -1;
}

// Ctrl on the logarithmic cell of a histogram that is not a difference: the subtraction switch.
void toggle_subtraction(Workbench& wb, int v) {
    VisState& vs = wb.vis;
    Visualisation& z = slot_of(wb, v);
    z.hist_subtract_on = !z.hist_subtract_on;
    if (!z.hist_subtract_on) {
        // The linked difference slot is not removed; it loses its links and its flag, so its next
        // build bins samples like an ordinary histogram.
        const int d = slot_of_ident(vs, z.difference_ident);
        if (d >= 0) {
            Visualisation& o = slot_of(wb, d);
            o.is_hist_difference = false;
            o.subtract_owner_ident = o.subtract_partner_ident = 0;
        }
        z.subtract_partner_ident = 0;
        z.difference_ident = 0;
        z.difference_exists = false;
        z.is_hist_difference = false;
        return;
    }
    const int partner = subtraction_partner(wb, v);
    if (partner < 0) return;  // the switch stays on; nothing else changes
    // Checked before any link is written or slot moved, so reaching the limit changes nothing but
    // the switch, which goes back off.
    if (vs.myVizCreated >= std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots)) {
        z.hist_subtract_on = false;
        show_vis_limit_message(wb);
        return;
    }
    const std::int32_t own_ident = z.ident, partner_ident = slot_of(wb, partner).ident;
    z.subtract_partner_ident = partner_ident;
    slot_of(wb, partner).subtract_owner_ident = own_ident;
    which_3d_clear_the_board(vs, 2, partner, v);
    // The owner goes to -1.5 and the new difference to 1.5 on the desk, both at size 0.7, and the
    // owner's rotation is reset.
    z.desk_x = -1.5;
    z.desk_y = 0.0;
    z.size = 0.7f;
    z.tilt = z.turn = z.spin = z.tilt_base = z.turn_base = z.spin_base = 0.0;
    CreateArgs a;
    a.kind = VisKind::Histogram;
    a.assign_axes = true;
    a.assign_axis_1 = z.channel_1;
    a.assign_axis_2 = z.channel_2;
    const std::int32_t bins_x = z.bins_x, bins_y = z.bins_y;
    const bool two_d = z.hist_is_2d;
    const int d = create_new_visualisation(vs, vis_env(wb), a);
    if (d < 0) {
        show_vis_limit_message(wb);
        return;
    }
    Visualisation& o = slot_of(wb, d);
    Visualisation& owner = slot_of(wb, v);  // the record array does not move on creation
    // The flag and both idents must be set before the rebuild below: the builder picks the
    // subtraction by the flag and finds the sources by the idents. Without them it would bin
    // samples instead.
    o.hist_is_2d = two_d;
    o.is_hist_difference = true;
    o.subtract_owner_ident = own_ident;
    o.subtract_partner_ident = partner_ident;
    o.bins_x = bins_x;
    o.bins_y = bins_y;
    o.desk_x = 1.5;
    o.desk_y = 0.0;
    o.size = 0.7f;
    o.auto_rotate = o.auto_wobble = false;
    rebuild(wb, d);
    owner.difference_exists = true;
    owner.difference_ident = o.ident;
    owner.hist_subtract_on = false;
}

// As with the other handlers, true means the press belonged to this cell. A plain press switches
// logarithmic heights; Ctrl without Alt changes the unit on a difference and runs the subtraction
// switch on any other histogram.
bool log_amp(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    if (!ctrl(p)) {
        z.hist_log_amp = !z.hist_log_amp;
        rebuild(wb, p.slot);
        return true;
    }
    if (p.mods.alt) return false;
    if (z.is_hist_difference) {
        z.hist_difference_unit = !z.hist_difference_unit;
        rebuild(wb, p.slot);
        return true;
    }
    toggle_subtraction(wb, p.slot);
    return true;
}

// The x cell: Ctrl swaps the axes; a plain press is the cell's but changes nothing (its wheel
// chooses the channel).
bool channel_x(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    if (!ctrl(p)) return true;
    Visualisation& z = slot_of(wb, p.slot);
    std::swap(z.channel_1, z.channel_2);
    std::swap(z.bins_x, z.bins_y);
    rebuild(wb, p.slot);
    return true;
}

// Any left press switches between 1D and 2D, whatever modifiers are held. The second channel and
// its bins stay in the record while the histogram is 1D, so switching back restores them.
bool channel_y(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.hist_is_2d = !z.hist_is_2d;
    rebuild(wb, p.slot);
    return true;
}

bool lock_ranges(Workbench& wb, const MenuPress& p) {
    // Lock and copy cells also serve 3D histograms, whose presses are handed over before any 1D/2D
    // field is touched.
    if (is_hist3d(wb, p.slot)) return hist3d_lock_ranges(wb, p);
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.hist_lock_ranges = !z.hist_lock_ranges;
    rebuild(wb, p.slot);
    return true;
}

bool copy_limits(Workbench& wb, const MenuPress& p) {
    if (is_hist3d(wb, p.slot)) return hist3d_copy_limits(wb, p);
    if (!left(p) || ctrl(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    auto& L = z.hist_limits;
    // Takes the automatic limits in entries 0 to 3, which are those of the last successful build,
    // and puts the result into the user's entries 8 to 11.
    const HistLimitsCopy c = copy_hist_limits(L[0], L[1], L[2], L[3], z.bins_x, z.bins_y);
    L[8] = c.x_min, L[9] = c.x_max, L[10] = c.y_min, L[11] = c.y_max;
    z.hist_user_bin_width_x = c.bin_width_x;
    z.hist_user_bin_width_y = c.bin_width_y;
    // Marks the user's range as set, so the rebuild below does not seed it again from the
    // automatic one.
    z.hist_user_range_initialised = true;
    z.hist_plot_height = z.hist_max_height;
    rebuild(wb, p.slot);
    return true;
}

// The flag can be switched in 2D as well, but the builder adds the cumulative lines to 1D
// histograms only.
bool cumulative_frequency(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.hist_cumulative_frequency = !z.hist_cumulative_frequency;
    rebuild(wb, p.slot);
    return true;
}

// The 1D graph and cumulative-frequency file, asked for while the reset cell is held and written
// at the release.
bool export_1d_graph(Workbench& wb, const MenuPress& p) {
    if (!left(p) || !wb.interaction().menu.which_3d_reset_ready_hold) return false;
    wb.vis.menu_requests.which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go = true;
    return true;
}

// No Ctrl: the hull on or off; Ctrl alone: the hull's level table is written at the release.
bool convex_hull(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    if (!ctrl(p)) {
        z.hist_convex_hull = !z.hist_convex_hull;
        rebuild(wb, p.slot);
        return true;
    }
    if (p.mods.alt) return false;
    wb.vis.menu_requests.which_3d_1d2d_find_convex_hull_ready_export_go = true;
    return true;
}

// Writes nothing itself; like the other export cells it only leaves a request in
// wb.vis.menu_requests.
bool grid_export(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    wb.vis.menu_requests.which_3d_1d2d_hist_export_ready_go = true;
    return true;
}

// The 1D cut cell: Alt alone asks for the cut's file (written at the release); otherwise the cut
// of the 2D histogram shown or hidden.
bool cut_cell(Workbench& wb, const MenuPress& p) {
    const Modifiers& m = p.mods;
    // Alt must be the only modifier here, and the right button counts as well as the left; the
    // show and hide action below takes the left button only.
    const bool alt_alone = m.alt && !m.ctrl && !m.shift;
    if (alt_alone && (p.button == PressButton::Left || p.button == PressButton::Right)) {
        wb.vis.menu_requests.which_3d_1d_cut_export_ready_go = true;
        return true;
    }
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.hist_1d_cut = !z.hist_1d_cut;
    rebuild(wb, p.slot);
    return true;
}

// The marked-event cell of a histogram: with a behaviour-cascade slot present, a 1D/2D
// histogram's cascade filter on or off; otherwise the press is the cell's and changes nothing
// (its wheel steps the marked-event filter).
bool marked_events_cell(Workbench& wb, const MenuPress& p) {
    // Ctrl and Shift together try to push to the cascade. If nothing was pushed, the press falls
    // through to the next line, which refuses it because Ctrl is held.
    if (left(p) && p.mods.ctrl && p.mods.shift && !p.mods.alt && push_cascade_from_source(wb, p.slot)) return true;
    if (!left(p) || p.mods.ctrl || p.mods.alt) return false;
    bool cascade = false;
    for (int i = 0; i < wb.vis.myVizCreated; ++i) cascade |= slot_of(wb, i).kind == VisKind::BehaviouralCascade;
    Visualisation& z = slot_of(wb, p.slot);
    if (!cascade || z.kind != VisKind::Histogram) return true;
    // Set before the rebuild, because build_counts asks the binning for the cell of each sample
    // only when this flag is on.
    z.cascade_filter = !z.cascade_filter;
    cascade_link_source(wb, p.slot, z.cascade_filter);
    rebuild(wb, p.slot);
    return true;
}

// The data-selection cell of a 1D histogram: its divide mode and data selection on or off, both
// dividers back at the ends of the grid's edge.
bool toggle_divide(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    // In 2D the press is taken but changes nothing, so it is not offered elsewhere.
    if (z.hist_is_2d) return true;
    z.hist_divide = !z.hist_divide;
    z.hist_data_selection = !z.hist_data_selection;
    z.selection_divider_1 = 0;
    // Edge positions run from 0 to 2 * (bins_x + bins_y) - 1: a grid of 20 by 10 has 60 of them,
    // so the second divider starts at 59. hist_divider_step wraps over the same count.
    z.selection_divider_2 = 2 * (z.bins_x + z.bins_y) - 1;
    rebuild(wb, p.slot);
    return true;
}

// Ties a menu cell's name to its handler. A new cell needs a row here, since this table is what
// settings_menu_hist_actions hands out.
constexpr MenuActionRow hist_actions[] = {
    {"which_3d_toggle_divide_ready", toggle_divide},
    {"which_3d_1d2d_hist_set_xy_range_selected_ready", hist_limits_panel_cell},
    {"which_3d_1d_cut_2d_hist_ready", cut_cell},
    {"which_3d_dr_marked_events_ready", marked_events_cell},
    {"which_3d_1d2d_hist_cumu_freq_ready", cumulative_frequency},
    {"which_3d_1d2d_export_1d_graph_and_cumu_freq_ready", export_1d_graph},
    {"which_3d_1d2d_find_convex_hull_ready", convex_hull},
    {"which_3d_1d2d_hist_export_ready", grid_export},
    {"which_3d_1d2d_hist_log_amp_ready", log_amp},
    {"which_3d_channel_x_selected_ready", channel_x},
    {"which_3d_channel_y_selected_ready", channel_y},
    {"which_3d_1d2d_hist_lock_ranges_selected_ready", lock_ranges},
    {"which_3d_copy_limits_selected_ready", copy_limits},
};

}  // namespace

// The entry point for every build of this kind; a slot that does not exist or holds another kind
// is left alone. It ends any transition of the slot, redraws the differences that depend on it,
// and asks for a new drawing.
void create_1d2d_hist_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::Histogram) return;
    Visualisation& z = slot_of(wb, v);
    if (z.is_hist_difference)
        build_difference(wb, v);
    else
        build_counts(wb, v);
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    // The differences that read this histogram follow it.
    if (!z.is_hist_difference)
        for (int i = 0; i < wb.vis.myVizCreated; ++i) {
            // Runs after this slot's own build, whose grid the differences read. It calls
            // build_difference directly rather than the public builder, and a difference never
            // enters this loop, so the updates cannot recurse.
            const Visualisation& o = slot_of(wb, i);
            if (i != v && o.kind == VisKind::Histogram && o.is_hist_difference &&
                (o.subtract_owner_ident == z.ident || o.subtract_partner_ident == z.ident))
                build_difference(wb, i);
        }
    wb.requests.opengl_state_change = true;
}

std::span<const MenuActionRow> settings_menu_hist_actions() { return hist_actions; }

// These small functions give the wheel table its access to the bin counts as doubles. The setters
// drop any fraction and clamp but do not rebuild; the table names hist_rebuild separately for
// that.
double hist_bins_x(Workbench& wb, int v) { return slot_of(wb, v).bins_x; }
void set_hist_bins_x(Workbench& wb, int v, double x) { slot_of(wb, v).bins_x = clamp_hist_bins(static_cast<std::int64_t>(x)); }
double hist_bins_y(Workbench& wb, int v) { return slot_of(wb, v).bins_y; }
void set_hist_bins_y(Workbench& wb, int v, double x) { slot_of(wb, v).bins_y = clamp_hist_bins(static_cast<std::int64_t>(x)); }
void hist_rebuild(Workbench& wb, int v) { rebuild(wb, v); }

namespace {
// Three wheel units make one bin, and a rest is dropped towards zero: 40 bins with s = 7 become
// 42, and with s = -2 they stay 40. The sum is made in 64 bits and then kept between 3 and
// hist_bins_max.
std::int32_t stepped_bins(std::int32_t bins, int s) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(bins + static_cast<std::int64_t>(std::trunc(s / 3.0)), 3, hist_bins_max));
}
}  // namespace

void hist_square_bins(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // Both counts start from bins_x, so the old bins_y is lost: 40 by 20 with s = 3 becomes 41 by
    // 41.
    z.bins_x = z.bins_y = stepped_bins(z.bins_x, s);
    rebuild(wb, v);
}

void hist_all_bins(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    z.bins_x = z.bins_y = stepped_bins(z.bins_x, s);
    rebuild(wb, v);
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& o = slot_of(wb, i);
        // Other histograms follow only while their tracking is on, and they take over this slot's
        // count instead of stepping their own.
        if (i == v || o.kind != VisKind::Histogram || !o.tracking) continue;
        o.bins_x = o.bins_y = z.bins_x;
        rebuild(wb, i);
    }
}

bool hist_water_level_shown(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    // The water level matters in two cases: a 2D histogram with its hull shown, or a data
    // selection that divides by islands (kind 0), which may also be 1D.
    return z.kind == VisKind::Histogram && ((z.hist_is_2d && z.hist_convex_hull) || (z.hist_data_selection && z.hist_selection_kind == 0));
}
bool hist_level_curve_off(Workbench& wb, int v) { return hist_water_level_shown(wb, v) && !slot_of(wb, v).hist_level_curve; }

namespace {
// The last index of the threshold list (its length - 1), 0 before any list.
std::int32_t last_threshold(Workbench& wb, int v) {
    const auto n = static_cast<std::int32_t>(scene_of(wb, v).water.thresholds.size());
    return std::max(n - 1, 0);
}
// Three wheel units make one step, cut towards zero so that both directions behave alike: 5 gives
// 1 and -5 gives -1.
std::int32_t notch(int s) { return static_cast<std::int32_t>(std::trunc(s / 3.0)); }
}  // namespace

// Steps the percent with the level curve on, else the index in the threshold list. The index moves
// against the wheel: s = 3 takes 10 to 9.
void hist_water_level_step(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    if (z.hist_level_curve)
        z.hist_water_level = std::clamp(z.hist_water_level + notch(s), 0, 100);
    else
        z.hist_water_level_fine = std::clamp(z.hist_water_level_fine - notch(s), 0, last_threshold(wb, v));
    rebuild(wb, v);
}

void hist_water_level_all(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // Steps the percent whether or not the level curve is on, and copies that percent to the other
    // histograms. The threshold index is not copied, since it belongs to one slot's own list.
    z.hist_water_level = std::clamp(z.hist_water_level + notch(s), 0, 100);
    rebuild(wb, v);
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& o = slot_of(wb, i);
        if (i == v || o.kind != VisKind::Histogram) continue;
        o.hist_water_level = z.hist_water_level;
        rebuild(wb, i);
    }
}

void hist_water_level_coarse(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    const std::int32_t last = last_threshold(wb, v);
    // A step is a twentieth of the list for three wheel units: with 200 thresholds, s = 3 moves
    // the index by 10. The product is taken before the division by 3, so s = 1 still moves it by
    // 3, and in 64 bits so that it cannot overflow.
    const std::int64_t step = static_cast<std::int64_t>((last + 1) / 20) * s / 3;
    z.hist_water_level_fine = static_cast<std::int32_t>(std::clamp<std::int64_t>(z.hist_water_level_fine - step, 0, last));
    rebuild(wb, v);
}

void hist_cut_row_step(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // Limited by the bin setting, so 20 bins allow rows 0 to 19; the rebuild clamps once more
    // against the rows of the grid it makes.
    z.hist_1d_cut_bin = std::clamp(z.hist_1d_cut_bin + notch(s), 0, std::max(clamp_hist_bins(z.bins_y) - 1, 0));
    rebuild(wb, v);
}

// Copies the scale without a rebuild, as the builder does not use it.
void hist_cut_scale_to_all(Workbench& wb, int v) {
    const float scale = slot_of(wb, v).hist_1d_cut_scale;
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (slot_of(wb, i).kind == VisKind::Histogram) slot_of(wb, i).hist_1d_cut_scale = scale;
}

void hist_selection_kind_step(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // Wraps through the kinds 0, 1 and 2 in both directions. The remainder of a negative number is
    // negative in C++, hence the added 3: kind 0 with s = -3 gives -1, then 2.
    const int k = ((z.hist_selection_kind + static_cast<int>(std::trunc(s / 3.0))) % 3 + 3) % 3;
    z.hist_selection_kind = k;
    // Island detection follows the kind: on for kind 0, off for the others. It has to be set
    // before the rebuild, which searches for islands only when it is on.
    z.hist_island_detection = k == 0;
    rebuild(wb, v);
}

bool hist_divider_shown(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    return z.kind == VisKind::Histogram && z.hist_is_2d;
}
bool hist_line_division(Workbench& wb, int v) { return hist_divider_shown(wb, v) && slot_of(wb, v).hist_selection_kind == 1; }

void hist_divider_step(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // The number of edge positions, kept at 1 or more so that the remainder is defined. The
    // divider wraps around the edge: with 60 positions, one step back from 0 lands on 59.
    const int n = std::max(2 * (z.bins_x + z.bins_y), 1);
    z.selection_divider_1 = ((z.selection_divider_1 + notch(s)) % n + n) % n;
    rebuild(wb, v);
}

void hist_island_step(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // The upper bound is the island count stored by the last build. No rebuild is needed, because
    // the choice does not change the grid or its islands.
    z.hist_island = std::clamp(z.hist_island + notch(s), 1, std::max(z.selection_divider_value, 1));
}

void hist_push_value_step(Workbench& wb, int v, int s) {
    Visualisation& z = slot_of(wb, v);
    // The value has a lower limit of 1 and no upper one here.
    z.hist_push_marked_event_value = std::max(z.hist_push_marked_event_value + notch(s), 1);
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

bool is_histogram(Workbench& wb, int v) { return menu_slot(wb, v).kind == VisKind::Histogram; }
// Bins turn with the wheel only while the reset cell is held and the slot is tracking; both are
// required.
bool reset_held_tracking(Workbench& wb, int v) { return reset_cell_held(wb, v) && slot_tracking(wb, v); }

// A row gives a cell, the modifiers it answers to, a label and how a notch acts. Rows with a
// Custom step leave the getter, setter and follow-up null and name their own step function last;
// Add and Toggle rows do the reverse. The function before the last entry says when the row
// applies. One cell may have several rows, told apart by their modifiers. Rows with a null
// follow-up change a field without rebuilding the histogram.
constexpr MenuWheelRow wheel_rows[] = {
    // 1D/2D histogram: bins a notch while the reset cell is held.
    {"which_3d_1d2d_hist_bins_x_selected_ready", MenuMods::None, "bins x", MenuWheelStep::Add, 1, 3, false, true, 3, 400,
     false, hist_bins_x, set_hist_bins_x, hist_rebuild, reset_held_tracking, nullptr},
    {"which_3d_1d2d_hist_bins_x_selected_ready", MenuMods::CtrlNoShift, "bins x and y", MenuWheelStep::Custom, 0, 1, false,
     false, 3, 400, false, nullptr, nullptr, nullptr, reset_held_tracking, hist_square_bins},
    {"which_3d_1d2d_hist_bins_x_selected_ready", MenuMods::CtrlShift, "bins of every histogram", MenuWheelStep::Custom, 0, 1,
     false, false, 3, 400, false, nullptr, nullptr, nullptr, reset_held_tracking, hist_all_bins},
    // The water level over the hull (or the island division): its percent with the level curve
    // on, else the threshold chosen among the counts; the curve itself on or off.
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::None, "water level", MenuWheelStep::Custom, 0, 1, false, false, 0,
     100, false, nullptr, nullptr, nullptr, hist_water_level_shown, hist_water_level_step},
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::CtrlShiftNoAlt, "water level of every histogram",
     MenuWheelStep::Custom, 0, 1, false, false, 0, 100, false, nullptr, nullptr, nullptr, hist_water_level_shown,
     hist_water_level_all},
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::ShiftAltNoCtrl, "level curve", MenuWheelStep::Toggle, 0, 1, false,
     false, 0, 1, false, MENU_SLOT_FIELD(hist_level_curve), hist_rebuild, is_histogram, nullptr},
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::CtrlShiftAlt, "water level threshold, coarse",
     MenuWheelStep::Custom, 0, 1, false, false, 0, 1, false, nullptr, nullptr, nullptr, hist_level_curve_off,
     hist_water_level_coarse},
    // The 1D cut: its row, shown flag, scale and transparency.
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::None, "1D cut row", MenuWheelStep::Custom, 0, 1, false, false, 0, 400,
     false, nullptr, nullptr, nullptr, is_histogram, hist_cut_row_step},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::ShiftNoAlt, "1D cut flag", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1,
     false, MENU_SLOT_FIELD(hist_1d_cut_b), nullptr, is_histogram, nullptr},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::AltAlone, "1D cut scale", MenuWheelStep::Add, 1, 300, false, false, -wheel_inf,
     wheel_inf, false, MENU_SLOT_FIELD(hist_1d_cut_scale), nullptr, is_histogram, nullptr},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::CtrlAlone, "1D cut transparency", MenuWheelStep::Add, 1, 1, false, false, 0,
     100, false, MENU_SLOT_FIELD(hist_1d_transparency), nullptr, is_histogram, nullptr},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::CtrlAlt, "1D cut scale of every histogram", MenuWheelStep::Add, 1, 300,
     false, false, -wheel_inf, wheel_inf, false, MENU_SLOT_FIELD(hist_1d_cut_scale), hist_cut_scale_to_all, is_histogram, nullptr},
    {"which_3d_1d2d_hist_bins_y_selected_ready", MenuMods::None, "bins y", MenuWheelStep::Add, 1, 3, false, true, 3, 400,
     false, hist_bins_y, set_hist_bins_y, hist_rebuild, reset_held_tracking, nullptr},
    {"which_3d_toggle_divide_ready", MenuMods::Any, "data selection kind", MenuWheelStep::Custom, 0, 1, false, false, 0,
     2, true, nullptr, nullptr, nullptr, is_histogram, hist_selection_kind_step},
    {"which_3d_1d2d_divide_x_ready", MenuMods::None, "line divider", MenuWheelStep::Custom, 0, 1, false, false, 0, 0, true,
     nullptr, nullptr, nullptr, hist_line_division, hist_divider_step},
    {"which_3d_1d2d_divide_x_ready", MenuMods::AltNoShift, "island pushed", MenuWheelStep::Custom, 0, 1, false, false, 1, 0,
     false, nullptr, nullptr, nullptr, hist_divider_shown, hist_island_step},
    {"which_3d_1d2d_divide_x_ready", MenuMods::CtrlAlone, "value of a push", MenuWheelStep::Custom, 0, 1, false, false, 1, 0,
     false, nullptr, nullptr, nullptr, hist_divider_shown, hist_push_value_step},
};

}  // namespace

std::span<const MenuWheelRow> hist_1d2d_wheel_rows() { return wheel_rows; }

}  // namespace vekt
