/*
 * Builds the point cloud of a dot-plot slot from its channel choices, clusters the points, and can
 * write the clusters back into the marked-event and flag channels. Most presses change a slot
 * field and go through create_dot_plot_new_vis, which builds the points and then runs the cluster
 * check. The link between the two halves is the refs list kept with the points: the offset of each
 * point's sample from the slot's event_start. Clustering runs again only when a digest of points,
 * nodes and settings changes. Honing shown live instead advances one pass per call of
 * step_kmeans_honing until it is done.
 */
#include "app/kinds/dot_plot_actions.h"

#include "app/kinds/menu_wheel_rows.h"
#include "app/kinds/cascade_actions.h"
#include "app/kinds/dot_subtract_actions.h"
#include "app/kinds/sky_sphere_actions.h"
#include "app/kinds/mag_scene_actions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/channels/channel_axes.h"
#include "app/export/save.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "app/kinds/track_menu_actions.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/kinds/slot_making.h"
#include "vis/interaction_state.h"
#include "vis/vis_slots.h"
#include "vis/channel_selection.h"
#include "vis/colour_maps.h"
#include "vis/dot_plot.h"
#include "vis/kmeans.h"
#include "vis/kmeans_stats.h"

namespace vekt {

namespace {

// No bounds check here or in blocks_of: the caller must already know that v names a created slot.
Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
VisSlotBlocks& blocks_of(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
bool dot_kind(VisKind k) { return k == VisKind::DotPlot2d || k == VisKind::DotPlot3d || k == VisKind::RotationCorrection; }

// Selection numbers of the fixed entries: 50 is the time position on x and the polar heading on
// y; kind 1 offers the table entries 0..47 and the time position at 48.
constexpr int position_entry = 50, kind1_position_entry = 48;

// A slot's range has an inclusive end, so n is end - start + 1: samples 100 to 199 make n = 100.
struct Range {
    std::int64_t start = 0, n = 0;  // first sample, samples
};

// Values of a channel selection over the range; false with `why` when it holds no data.
bool selection_values(const Workbench& wb, const ChannelSelectionSources& src, int selection, int first_differential,
                      const Range& r, std::vector<double>& out, std::string& why, const char* what) {
    // Zero-filled to the range's length first, so the vector has a value per sample even where the
    // function then returns false.
    out.assign(static_cast<std::size_t>(r.n), 0.0);
    if (selection < 0) {
        why = std::string("No channel is chosen for ") + what + ": nothing drawn";
        return false;
    }
    // Numbers from first_differential upwards pick a differential row. With first_differential 51,
    // selection 53 is row 2. The caller passes the offset because the axes differ in how many
    // fixed entries come before the differentials.
    if (selection >= first_differential) {
        const int d = selection - first_differential;
        const auto& rows = wb.differentials.rows;
        // A row that stops before the end of the range is refused as a whole, since the loop below
        // reads up to r.start + r.n - 1 without further checks.
        if (d >= static_cast<int>(rows.size()) || static_cast<std::int64_t>(rows[static_cast<std::size_t>(d)].size()) < r.start + r.n) {
            why = std::string("The differential chosen for ") + what + " holds no data: nothing drawn";
            return false;
        }
        const auto& row = rows[static_cast<std::size_t>(d)];
        for (std::int64_t i = 0; i < r.n; ++i) out[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(r.start + i)];
        return true;
    }
    for (std::int64_t i = 0; i < r.n; ++i)
        out[static_cast<std::size_t>(i)] = channel_selection_value(src, r.start + i, selection, false);
    return true;
}

// Stored counts divided into real values: a count of 2048 with divisor 4096 gives 0.5. The range
// must already lie inside the split, as nothing is checked here.
std::vector<double> channel_over(const ChannelStore& st, int channel, double divisor, const Range& r) {
    std::vector<double> v(static_cast<std::size_t>(r.n));
    for (std::int64_t i = 0; i < r.n; ++i) v[static_cast<std::size_t>(i)] = st.at(channel, r.start + i) / divisor;
    return v;
}

// A feed holds its series one after another, each T samples long. Block 2 with T = 1000, start 100
// and i = 5 reads element 2105. Elements past the feed's end stay 0, so a short or empty feed
// gives zeros instead of an error.
std::vector<double> feed_over(const std::vector<float>& f, std::int64_t block, std::int64_t T, const Range& r) {
    std::vector<double> v(static_cast<std::size_t>(r.n), 0.0);
    for (std::int64_t i = 0; i < r.n; ++i) {
        const std::int64_t at = block * T + r.start + i;
        if (at < static_cast<std::int64_t>(f.size())) v[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(at)];
    }
    return v;
}

// Leaves the slot empty with the reason in its status. The marks saved before clusters were
// written are not touched, so they can still be restored afterwards.
void clear_points(Workbench& wb, int v, std::string why) {
    Visualisation& z = slot_of(wb, v);
    DotPlotScene& s = blocks_of(wb, v).dots;
    s.status = std::move(why);
    s.last = {};
    s.kmeans = {};
    s.density = {};
    // The clustering result has just been dropped, so its key must not count any more. Otherwise a
    // later build with the same points would match the old key and skip the run.
    s.cluster_valid = false;
    s.honing = {};
    s.honing_active = false;
    s.stats = {};
    s.stats_present = false;
    s.hist_bars = {};
    z.point_count = 0;
}

// The colour table for the slot: the shared dynamic bank if asked for and filled, else the slot's
// map from the bank array, else a built-in one.
std::vector<double> slot_map(const Workbench& wb, const Visualisation& z) {
    const ColourMapState& maps = wb.vis.colour_maps;
    if (z.dynamic_colour && maps.colourmap_bank.size() >= colourmap_steps * 3) return maps.colourmap_bank;
    // A negative map number counts as map 0. Map m starts at m * colourmap_steps * 3, three values
    // a step.
    const int m = std::max(0, z.colour_map);
    const std::size_t at = static_cast<std::size_t>(m) * colourmap_steps * 3;
    std::vector<double> map(colourmap_steps * 3, 0.0);
    // The whole map must fit in the bank array. If it does not, a built-in map is used, and
    // numbers past the built-in ones take the last of them.
    if (at + map.size() <= maps.colourmap_bank_array.size())
        std::copy_n(maps.colourmap_bank_array.begin() + static_cast<std::ptrdiff_t>(at), map.size(), map.begin());
    else
        fill_builtin_colourmap(std::min(m, colourmap_builtin_maps - 1), map);
    return map;
}

// Collects the inputs, has build_dot_plot compute the points and copies them into the slot's
// blocks. Each refusal goes through clear_points and returns before the arrays are written, so a
// failed build shows a reason and no points instead of a mixture.
void build(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty()) {
        clear_points(wb, v, "No data loaded: nothing drawn");
        return;
    }
    std::int64_t start = z.event_start, end = z.event_end;
    // Kinds other than DotPlot2d can follow the white lines. The range found is stored in the
    // slot, because the cluster functions later add event_start to a point's ref to find its
    // sample. The 64-bit values stay in use below, so the clamping for storage does not hide a
    // range that is out of bounds.
    if (z.use_white_lines && z.kind != VisKind::DotPlot2d) {
        const TraceWindow::Lines lines = wb.traces.window.white_line_samples();
        start = lines.first;
        end = lines.last;
        z.event_start = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, 0, INT32_MAX));
        z.event_end = static_cast<std::int32_t>(std::clamp<std::int64_t>(end, 0, INT32_MAX));
    }
    // The end is inclusive: with T = 1000 the last sample allowed is 999. This check is what lets
    // the readers below index the channels unchecked.
    if (start < 0 || end >= T) {
        clear_points(wb, v, "The slot's range (samples " + std::to_string(start) + " to " + std::to_string(end) +
                                ") reaches past the loaded split of " + std::to_string(T) + " samples: nothing drawn");
        return;
    }
    const Range r{start, end - start + 1};
    // Also catches an end before the start, where n is zero or negative; the message then reports
    // 0. With a single sample the position on x would have a span of r.n - 1 = 0.
    if (r.n < 2) {
        clear_points(wb, v, "The range holds " + std::to_string(std::max<std::int64_t>(r.n, 0)) +
                                " sample(s), too few for a dot plot: nothing drawn");
        return;
    }
    const bool kind1 = z.kind == VisKind::DotPlot2d;
    const ChannelSelectionSources src = channel_selection_sources(wb);
    // Declared here and not in the branches that fill them, so the series outlive those branches
    // up to the build_dot_plot call.
    std::vector<double> xs, ys, zs, cs, heading, pitch, smx, smy, smz, depth;
    std::string why;
    DotPlotInputs in;
    in.kind = z.kind;
    in.samples = r.n;
    // x
    const int sx = z.channel_1, sy = z.channel_2, sz = z.channel_3, sc = z.colour_channel;
    // The time position has number 48 on DotPlot2d and 50 on the other kinds. The differentials
    // start at 50 for the first and at 51 for the others, hence the + 2 and + 1 in the call below.
    if (kind1 ? sx == kind1_position_entry : sx == position_entry) {
        xs.resize(static_cast<std::size_t>(r.n));
        for (std::int64_t i = 0; i < r.n; ++i) xs[static_cast<std::size_t>(i)] = range_position(i, r.n - 1);
        in.x_by_order = kind1;
    } else if (!selection_values(wb, src, sx, kind1 ? kind1_position_entry + 2 : position_entry + 1, r, xs, why, "x")) {
        clear_points(wb, v, why);
        return;
    }
    in.x = {xs, {}, !kind1 && sx >= 4 && sx < position_entry};
    // y
    if (!kind1 && sy == position_entry) {
        // Polar heading: the angle travels in its own input, scaled by 4096 (a count of 8192 gives
        // 2.0), and y is filled with zeros so that it still has one value per sample.
        heading = channel_over(st, 69, 4096.0, r);
        in.heading_deg = heading;
        ys.assign(static_cast<std::size_t>(r.n), 0.0);
    } else if (!selection_values(wb, src, sy, kind1 ? kind1_position_entry + 2 : position_entry + 1, r, ys, why, "y")) {
        clear_points(wb, v, why);
        return;
    }
    in.y = {ys, {}, !kind1 && sy >= 4 && sy < position_entry};
    // z
    if (!kind1) {
        // The z axis has no position entry, so its differentials begin at 50: selection 50 is row
        // 0 here, while on x and y row 0 is selection 51.
        if (!selection_values(wb, src, sz, position_entry, r, zs, why, "z")) {
            clear_points(wb, v, why);
            return;
        }
        in.z = {zs, {}, sz >= 4 && sz < position_entry};
        // Called before the feeds are read below, so that whatever it brings up to date is what
        // this build uses.
        prepare_dot_plot_series(wb, v);
        if (z.subtract_smoothed_acc) {
            const auto& f = wb.traces.feeds.second_smoothed_acc;
            // A smoothed series is given only to the axis and channels it belongs to: block 0 to x
            // on 4 or 5, block 1 to y on 6 or 7, block 2 to z on 8 or 9. With channel 6 on x,
            // nothing is subtracted there even though the switch is on.
            if (sx == 4 || sx == 5) smx = feed_over(f, 0, T, r), in.x.smoothed = smx;
            if (sy == 6 || sy == 7) smy = feed_over(f, 1, T, r), in.y.smoothed = smy;
            if (sz == 8 || sz == 9) smz = feed_over(f, 2, T, r), in.z.smoothed = smz;
        }
        if (z.depth_rate_weighting) {
            depth = feed_over(wb.traces.feeds.second_depth_diff, 0, T, r);
            in.depth_rate = depth;
            in.depth_weighting = true;
            in.depth_rate_factor = z.depth_rate_factor;
        }
        if (z.pitch_correct) {
            pitch = channel_over(st, 67, 500.0, r);
            in.pitch_deg = pitch;
        }
        in.polar_radius = z.polar_radius;
        in.polar_radius_inverted = z.polar_radius_inverted;
        in.cascade_filter = z.cascade_filter;
        in.cascade_address = static_cast<std::uint64_t>(z.cascade_filter_address);
        // A request that stays set until a build returns a centroid, as the code after the build
        // shows.
        in.centroid = z.centroid_pending;
    }
    std::vector<std::int32_t> marked(static_cast<std::size_t>(r.n)), cascade;
    // Read whatever the colouring, since the marked-event filter needs the mark of each sample.
    for (std::int64_t i = 0; i < r.n; ++i) marked[static_cast<std::size_t>(i)] = st.at(87, r.start + i);
    in.marked = marked;
    in.marked_filter = z.marked_events_value;
    // The end passed here is one past the last sample, unlike the slot's inclusive event_end.
    const std::vector<std::uint8_t> sky = sky_sphere_keep(wb, r.start, r.start + r.n);
    in.sky_keep = sky;
    if (in.cascade_filter) {
        cascade.resize(static_cast<std::size_t>(r.n));
        for (std::int64_t i = 0; i < r.n; ++i) cascade[static_cast<std::size_t>(i)] = st.at(169, r.start + i);
        in.cascade = cascade;
    }
    // Colour.
    in.colour_by_channel = z.colour_by_channel;
    in.mono_colour = z.mono_colour;
    in.alpha = z.point_alpha;
    in.colour_locked = z.colour_range_locked;
    in.user_colour_min = z.auto_limits[14];
    in.user_colour_max = z.auto_limits[15];
    if (z.colour_by_channel) {
        // The colour numbers shift by one between kinds. 48 is the marked event on DotPlot2d, but
        // on the other kinds it is channel 35, and their marked event is 49. The entry after the
        // marked event colours by position in the range, and the differentials follow directly
        // after that.
        const int event_entry = kind1 ? 48 : 49, unit_entry = kind1 ? 49 : 50;
        if (sc == event_entry) {
            cs = kind1 ? channel_over(st, 87, 1.0, r) : channel_over(st, 87, 1.0, r);
            in.colour_by_marked_event = true;
        } else if (sc == unit_entry) {
            cs.resize(static_cast<std::size_t>(r.n));
            // Divided by n, not n - 1, so the value stays below 1: four samples give 0, 0.25, 0.5
            // and 0.75.
            for (std::int64_t i = 0; i < r.n; ++i) cs[static_cast<std::size_t>(i)] = static_cast<double>(i) / static_cast<double>(r.n);
            in.colour_unit_range = true;
        } else if (!kind1 && sc == 48) {
            cs = channel_over(st, 35, 100.0, r);
        } else if (!selection_values(wb, src, sc, unit_entry + 1, r, cs, why, "the colour")) {
            clear_points(wb, v, why);
            return;
        }
        in.colour = cs;
    }
    in.marked_colours = wb.traces.marked_events_colours_array;
    const std::vector<double> map = slot_map(wb, z);
    in.colour_map = map;
    in.scale_mode = z.scale_mode;
    in.data_zoom = z.data_zoom;
    // Layout of auto_limits: 0 to 5 are the axis limits of the last build, 6 and 7 its colour
    // limits, 8 to 13 the user's axis limits, 14 and 15 the user's colour limits. copy_limits
    // moves the first half onto the second.
    for (std::size_t k = 0; k < 6; ++k) in.user_limits[k] = z.auto_limits[8 + k];
    in.resolution = z.resolution;
    in.two_d = z.two_d;

    DotPlotResult res = build_dot_plot(in);
    // A single value that is not finite refuses the whole plot instead of dropping that point, and
    // the message gives the count.
    if (res.non_finite > 0) {
        clear_points(wb, v, "The chosen channels hold " + std::to_string(res.non_finite) + " value(s) that are not numbers: nothing drawn");
        return;
    }
    VisSlotBlocks& b = blocks_of(wb, v);
    // A point takes three position values and four colour values, so the smaller quotient is the
    // limit: room for 3000 position values and 3600 colour values holds min(1000, 900) = 900
    // points.
    const std::int64_t cap = static_cast<std::int64_t>(std::min(b.new_3d_data_array.size() / 3, b.new_3d_data_colour_array.size() / 4));
    // Must come before the copies below, which write n * 3 and n * 4 values without checking the
    // arrays again.
    if (res.points > cap) {
        clear_points(wb, v, "The range holds more points than the slot can keep: nothing drawn");
        return;
    }
    DotPlotScene& s = b.dots;
    // Filters that leave no point are not a failure: the function goes on with n = 0, so the
    // limits and the point count are still updated.
    s.status = res.points == 0 ? "No sample of the range passes the slot's filters: nothing drawn" : "";
    const std::size_t n = static_cast<std::size_t>(res.points);
    std::copy_n(res.xyz.begin(), n * 3, b.new_3d_data_array.data());
    // The float copy is the target that dot_plot_cluster_check reads back. It is written only when
    // the array can hold all the points.
    if (b.new_3d_temp_data_array.size() >= n * 3)
        for (std::size_t j = 0; j < n * 3; ++j) b.new_3d_temp_data_array[j] = static_cast<float>(res.xyz[j]);
    // The transition's origin is zeroed once, then left alone by later builds until origin_cleared
    // is reset.
    if (!z.origin_cleared) {
        std::fill_n(b.new_3d_temp_data_array_origin.data(), b.new_3d_temp_data_array_origin.size(), 0.f);
        z.origin_cleared = true;
    }
    std::copy_n(res.rgba.begin(), n * 4, b.new_3d_data_colour_array.data());
    z.point_count = static_cast<std::int32_t>(res.points);
    for (std::size_t k = 0; k < 6; ++k) z.auto_limits[k] = res.limits[k];
    // With a locked colour range the shown colour limits stay as they were, as they also do when
    // the points are not coloured by a channel.
    if (z.colour_by_channel && !z.colour_range_locked) z.auto_limits[6] = res.colour_min, z.auto_limits[7] = res.colour_max;
    if (res.has_centroid) {
        z.centroid = res.centroid;
        for (std::size_t a = 0; a < 3; ++a) z.centroid_half[a] = res.centroid[a] * 0.5;
        // Cleared only here, so a build that yields no centroid leaves the request standing for
        // the next one.
        z.centroid_pending = false;
    }
    if (z.track_white_line) {
        const std::int64_t left = wb.traces.window.values_slider_value;
        // The number of points whose ref lies before the slider value. Refs 0, 3 and 7 with the
        // slider at 5 give 2. Counting is needed because filters leave gaps between the refs.
        z.white_line_point = static_cast<std::int32_t>(
            std::count_if(res.refs.begin(), res.refs.end(), [&](std::int32_t ref) { return ref < left; }));
    }
    // The histograms stand beside the cloud as it is drawn (none in the polar radius mode, which
    // counts none).
    std::array<double, 6> extent{};
    // The smallest and largest drawn coordinate per axis. The first point seeds both, so the
    // starting zeros cannot widen the extent; with no points both stay 0.
    for (int a = 0; a < 3; ++a) {
        double lo = 0, hi = 0;
        for (std::size_t p = 0; p < n; ++p) {
            const double c = res.xyz[p * 3 + static_cast<std::size_t>(a)];
            if (p == 0 || c < lo) lo = c;
            if (p == 0 || c > hi) hi = c;
        }
        extent[static_cast<std::size_t>(2 * a)] = lo, extent[static_cast<std::size_t>(2 * a + 1)] = hi;
    }
    // Must run before the positions are released just below, as it works from the same result.
    s.hist_bars = z.polar_radius ? DotHistBars{} : dot_hist_bars(res, extent, z.resolution, map, z.colour_by_channel && !z.colour_range_locked);
    // The positions now live in the slot's arrays, so this copy is freed before the result is
    // kept. Later code finds the refs in s.last but has to read coordinates from
    // new_3d_data_array.
    res.xyz.clear();
    res.xyz.shrink_to_fit();
    s.last = std::move(res);
}

// The cluster of every sample of the split: node + 1 for a point that is not grey, 0 elsewhere
// (samples outside the plotted range included).
std::vector<std::int32_t> clusters_over_split(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    const DotPlotScene& s = blocks_of(wb, v).dots;
    const std::int64_t T = wb.store.target_events;
    std::vector<std::int32_t> c(static_cast<std::size_t>(std::max<std::int64_t>(T, 0)), 0);
    // Refs and clusters can differ in length, for instance after a density run, which leaves no
    // k-means clusters. The shorter one bounds the loop.
    const std::size_t n = std::min(s.last.refs.size(), s.kmeans.cluster.size());
    for (std::size_t p = 0; p < n; ++p) {
        // A ref counts from the start of the range: event_start 500 and ref 20 give sample 520.
        const std::int64_t at = static_cast<std::int64_t>(z.event_start) + s.last.refs[p];
        if (at >= 0 && at < T) c[static_cast<std::size_t>(at)] = s.kmeans.cluster[p];
    }
    return c;
}

// With selected node 0, each sample of the split takes its cluster number, which is 0 where there
// is none. With a node selected, only its samples change: node 3 with convert value 7 turns
// cluster 3 into mark 7 and leaves the other marks alone.
void clusters_into_marks(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    DotPlotScene& s = blocks_of(wb, v).dots;
    ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0) return;
    // The first write keeps the user's marks; later writes leave that copy alone.
    marked_events_write_back(wb);
    // The flag keeps this to the first write. A second copy would contain cluster numbers and the
    // user's own marks would be gone. Without a global mark array, the split's channel is copied
    // instead, one byte a mark.
    if (!s.marks_saved) {
        if (st.marked_events_global.size() > 0)
            s.saved_marks.assign(st.marked_events_global.data(), st.marked_events_global.data() + st.marked_events_global.size());
        else {
            s.saved_marks.resize(static_cast<std::size_t>(T));
            for (std::int64_t i = 0; i < T; ++i) s.saved_marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(st.at(87, i));
        }
        s.marks_saved = true;
    }
    const std::vector<std::int32_t> c = clusters_over_split(wb, v);
    bool changed = false;
    for (std::int64_t i = 0; i < T; ++i) {
        const std::int32_t cl = c[static_cast<std::size_t>(i)];
        std::int32_t& m = st.at(87, i);
        const std::int32_t want = z.kmeans_selected_node == 0 ? cl : cl == z.kmeans_selected_node ? z.kmeans_convert_value : m;
        // Compared before the write, so that `changed` tells whether any sample really gets a new
        // mark.
        changed |= m != want;
        m = want;
    }
    // Marks already in place: nothing to refresh (a refresh would ask for another pass).
    if (!changed) return;
    marked_events_write_back(wb);
    refresh_marked_events(wb);
}

// Alt on the clusters cell: every point's cluster (0 for a grey point) written into the
// marked-event channel at the point's sample; samples without a point keep their marks.
void clusters_at_trace_positions(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    const DotPlotScene& s = blocks_of(wb, v).dots;
    ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    const std::size_t n = std::min(s.last.refs.size(), s.kmeans.cluster.size());
    // Needs a finished k-means run that belongs to a plot with clustering on; otherwise the marks
    // are left untouched.
    if (T <= 0 || n == 0 || !z.clustering_on || !s.kmeans.ran) return;
    marked_events_write_back(wb);
    for (std::size_t p = 0; p < n; ++p) {
        const std::int64_t at = static_cast<std::int64_t>(z.event_start) + s.last.refs[p];
        if (at >= 0 && at < T) st.at(87, at) = s.kmeans.cluster[p];
    }
    marked_events_write_back(wb);
    refresh_marked_events(wb);
}

// Cluster c sets flag layer (first + c - 1) over the plotted range; only the layers the clusters
// own (one per node from `kmeans_flag_layer`, none past layer 16) are cleared or set.
void clusters_into_flags(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    const int first = std::clamp(z.kmeans_flag_layer, 1, 16);
    // The nodes are stored as three coordinates each, so a third of the length is the number of
    // clusters.
    const int k = static_cast<int>(blocks_of(wb, v).dots.kmeans.nodes.size() / 3);
    // With first layer 14 and five nodes, last is min(16, 18) = 16: clusters 1 to 3 get layers 14
    // to 16, and clusters 4 and 5 set no flag.
    const int last = std::min(16, first + k - 1);
    // With no nodes last falls below first, so no layer is owned and nothing may be cleared.
    if (T <= 0 || last < first) return;
    std::uint32_t owned = 0;
    // Layer L is bit L - 1, so layers 14 to 16 are bits 13 to 15.
    for (int layer = first; layer <= last; ++layer) owned |= 1u << (layer - 1);
    const std::vector<std::int32_t> c = clusters_over_split(wb, v);
    const std::int64_t a = std::clamp<std::int64_t>(z.event_start, 0, T - 1), b = std::clamp<std::int64_t>(z.event_end, 0, T - 1);
    bool changed = false;
    for (std::int64_t i = a; i <= b; ++i) {
        // The owned bits are cleared first, so a sample that changed cluster loses its old flag,
        // while the flags on other layers pass through unchanged.
        auto bits = static_cast<std::uint32_t>(st.at(161, i)) & ~owned;
        const std::int32_t cl = c[static_cast<std::size_t>(i)];
        // Cluster 2 with first layer 14 belongs to layer 15, which is bit 14 = 14 + 2 - 2.
        if (cl > 0 && first + cl - 1 <= last) bits |= 1u << (first + cl - 2);
        changed |= st.at(161, i) != static_cast<std::int32_t>(bits);
        st.at(161, i) = static_cast<std::int32_t>(bits);
    }
    // As with the marks, an unchanged channel is neither written back nor refreshed.
    if (!changed) return;
    marked_events_write_back(wb);
    refresh_bitwise_flags(wb);
}

}  // namespace

// Works once per saved copy. The copy is dropped at the end, so a second call returns false and
// the next cluster write saves the marks afresh.
bool restore_marks_before_clusters(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated) return false;
    DotPlotScene& s = blocks_of(wb, v).dots;
    if (!s.marks_saved) return false;
    ChannelStore& st = wb.store;
    // The whole array is put back only if its size still matches the copy, and the channel is then
    // reloaded from it. Otherwise the marks go straight into the channel.
    if (st.marked_events_global.size() > 0 && s.saved_marks.size() == st.marked_events_global.size()) {
        std::copy(s.saved_marks.begin(), s.saved_marks.end(), st.marked_events_global.data());
        marked_events_reload(wb);
    } else {
        // The shorter of split and copy bounds the loop, so a split of another length is neither
        // read nor written past its end.
        const std::int64_t T = std::min<std::int64_t>(st.target_events, static_cast<std::int64_t>(s.saved_marks.size()));
        for (std::int64_t i = 0; i < T; ++i) st.at(87, i) = s.saved_marks[static_cast<std::size_t>(i)];
    }
    s.saved_marks.clear();
    s.marks_saved = false;
    refresh_marked_events(wb);
    return true;
}

// The common end of the presses that change a plot. Slots of other kinds are ignored, so it can be
// called for any slot number.
void create_dot_plot_new_vis(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated || !dot_kind(slot_of(wb, v).kind)) return;
    Visualisation& z = slot_of(wb, v);
    // With tracking off the present points stay as they are; the transition is still ended and the
    // clustering still checked against the current settings.
    if (z.tracking) {
        build(wb, v);
        build_mag_scene(wb, v);
    }
    // The arrays already hold the final positions, so any animation under way is marked as
    // finished.
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    if (z.kind != VisKind::DotPlot2d) dot_plot_cluster_check(wb, v);
    wb.requests.opengl_state_change = true;
}

namespace {

// The node positions of a clustering into the slot's node fields.
void keep_centres(Visualisation& z, const std::vector<double>& nodes) {
    // The slot's centre arrays have a fixed size, so nodes past kmeans_max_nodes are dropped, as
    // is an incomplete triple at the end.
    for (std::size_t j = 0; j < nodes.size() / 3 && j < kmeans_max_nodes; ++j) {
        z.kmeans_centre_x[j] = static_cast<float>(nodes[j * 3]);
        z.kmeans_centre_y[j] = static_cast<float>(nodes[j * 3 + 1]);
        z.kmeans_centre_z[j] = static_cast<float>(nodes[j * 3 + 2]);
    }
}

// The per-node statistics over the points' unscaled axis values.
void node_statistics(Workbench& wb, int v) {
    // The drawn points are scaled, so the statistics fetch each point's raw channel values again
    // through its ref. The old statistics are dropped first, so leaving early cannot show those of
    // an earlier run.
    const Visualisation& z = slot_of(wb, v);
    DotPlotScene& s = blocks_of(wb, v).dots;
    s.stats = {};
    s.stats_present = false;
    if (z.kmeans_distant_loops || !s.kmeans.ran) return;
    const std::size_t n = std::min(s.last.refs.size(), s.kmeans.node.size());
    const ChannelSelectionSources src = channel_selection_sources(wb);
    ChannelAxesSlot a;
    a.scale_mode = z.scale_mode;
    a.subtract_smoothed_acc = z.subtract_smoothed_acc;
    a.auto_limits = z.auto_limits;
    a.user_limits = z.user_limits;
    std::vector<double> x(n), y(n), zz(n);
    for (std::size_t p = 0; p < n; ++p) {
        const ChannelAxes c = get_channel_axes(src, a, static_cast<std::int64_t>(z.event_start) + s.last.refs[p], z.channel_1,
                                               z.channel_2, z.channel_3);
        x[p] = c.raw_x, y[p] = c.raw_y, zz[p] = c.raw_z;
    }
    s.stats = kmeans_node_stats(s.kmeans, x, y, zz, z.sphere_on, z.kmeans_node_radius_on, z.kmeans_node_radius);
    s.stats_present = s.stats.nodes > 0;
}

// What a finished clustering leaves: its colours on the points, the marks and flags it is asked
// to write, the node positions and, after a run, the node statistics.
void finish_clustering(Workbench& wb, int v, bool fresh) {
    // Works on a k-means result that has run; dot_plot_cluster_check returns earlier otherwise. It
    // is called again after a rebuild with an unchanged key, because the build has overwritten the
    // cluster colours with the plain ones.
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    const KmeansResult& k = b.dots.kmeans;
    const std::size_t n = static_cast<std::size_t>(std::max(z.point_count, 0));
    if (z.kmeans_to_marked_events) clusters_into_marks(wb, v);
    if (z.kmeans_convert_flag) clusters_into_flags(wb, v);
    // The smaller of the two lengths limits the copy, so a result with more colours than the slot
    // has points cannot write beyond them.
    std::copy_n(k.rgba.begin(), std::min(k.rgba.size(), n * 4), b.new_3d_data_colour_array.data());
    keep_centres(z, k.nodes);
    if (fresh) node_statistics(wb, v);
}

// One pass of honing on the slot's points: its colours and nodes shown, a frame asked for.
void show_honing_pass(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    DotPlotScene& s = b.dots;
    const std::size_t n = static_cast<std::size_t>(std::max(z.point_count, 0));
    std::copy_n(s.honing.r.rgba.begin(), std::min(s.honing.r.rgba.size(), n * 4), b.new_3d_data_colour_array.data());
    keep_centres(z, s.honing.r.nodes);
    wb.requests.opengl_state_change = true;
}

// Ends a honing whose last pass has run: its result becomes the slot's clustering.
void end_honing(Workbench& wb, int v) {
    DotPlotScene& s = blocks_of(wb, v).dots;
    // The result is moved out before the honing state is reset, and it has to be in s.kmeans
    // before finish_clustering, which reads it from there.
    s.kmeans = std::move(s.honing.r);
    s.honing = {};
    s.honing_active = false;
    finish_clustering(wb, v, true);
    wb.requests.opengl_state_change = true;
}

}  // namespace

// Brings the clustering in line with the points and settings. A new key starts a run, an unchanged
// key puts the finished result back on the points, and a live honing under way shows the pass it
// has reached.
void dot_plot_cluster_check(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated) return;
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    DotPlotScene& s = b.dots;
    // Stops a live honing but keeps the last result and its key, so switching clustering on again
    // with the same inputs does not repeat the run.
    if (!z.clustering_on || z.kind == VisKind::DotPlot2d || z.point_count <= 0) {
        s.honing = {};
        s.honing_active = false;
        s.stats_present = false;
        return;
    }
    const std::size_t n = static_cast<std::size_t>(z.point_count);
    const double* pts = b.new_3d_data_array.data();
    // The clustering works on the built points (the transition target, not an animated frame).
    std::vector<double> scene(n * 3);
    for (std::size_t j = 0; j < n * 3; ++j) scene[j] = b.new_3d_temp_data_array.size() > j ? b.new_3d_temp_data_array[j] : pts[j];
    KmeansInputs in;
    in.points = scene;
    // Mode 0 draws its nodes from the count and the seed. The other modes take the hand-placed
    // nodes, of which there may be none.
    if (z.cluster_mode == 0) {
        in.nodes = kmeans_random_nodes(std::clamp(z.kmeans_node_count, 1, kmeans_max_nodes), z.kmeans_seed);
    } else {
        const int k = std::clamp(z.kmeans_nodes_added, 0, kmeans_max_nodes);
        for (std::size_t j = 0; j < static_cast<std::size_t>(k); ++j)
            in.nodes.insert(in.nodes.end(), {z.kmeans_hand_x[j], z.kmeans_hand_y[j], z.kmeans_hand_z[j]});
    }
    in.sphere_on = z.sphere_on;
    in.sphere_centre = z.centroid;
    in.sphere_diameter = z.sphere_diameter;
    in.honing = z.kmeans_honing;
    in.honing_cluster = z.kmeans_clusters;
    in.node_radius_on = z.kmeans_node_radius_on;
    in.node_radius = z.kmeans_node_radius;
    // Density clustering, mode 2, is computed in one go, so live honing is limited to modes 0 and
    // 1.
    const bool realtime = z.kmeans_realtime_honing && z.cluster_mode < 2;
    // Each digest is fed into the next, so the final key covers points, nodes and settings
    // together.
    std::uint64_t key = digest_bytes(scene.data(), scene.size() * sizeof(double));
    key = digest_bytes(in.nodes.data(), in.nodes.size() * sizeof(double), key);
    // Whatever else comes to influence a clustering has to be added here, or changing it would
    // leave the old result standing. Using doubles throughout leaves no padding bytes that could
    // differ between equal settings.
    const double settings[] = {static_cast<double>(z.cluster_mode), in.sphere_on ? 1.0 : 0.0, in.sphere_centre[0], in.sphere_centre[1],
                               in.sphere_centre[2], in.sphere_diameter, in.honing ? 1.0 : 0.0, static_cast<double>(in.honing_cluster),
                               in.node_radius_on ? 1.0 : 0.0, in.node_radius, z.dbc_epsilon, realtime ? 1.0 : 0.0};
    key = digest_bytes(settings, sizeof settings, key);
    const bool fresh = !s.cluster_valid || s.cluster_key != key;
    if (fresh) {
        s.honing = {};
        s.honing_active = false;
        s.stats = {};
        s.stats_present = false;
        // The k-means result is emptied here, so its colours, marks and flags cannot be applied
        // over a density clustering.
        if (z.cluster_mode == 2) {
            s.density = density_clusters(scene, z.dbc_epsilon);
            s.kmeans = {};
        } else if (realtime) {
            // Honing shown: the first pass now, one more a frame (step_kmeans_honing).
            s.honing = kmeans_start(in);
            s.kmeans = {};
            s.density = {};
            // Active only if the start succeeded. Otherwise the code falls through to the check on
            // s.kmeans.ran below and stops there.
            s.honing_active = s.honing.r.ran;
        } else {
            s.kmeans = run_kmeans(in);
            s.density = {};
        }
        // Stored for a run that failed as well, so the same unusable input is not tried again at
        // each rebuild.
        s.cluster_key = key;
        s.cluster_valid = true;
        ++s.cluster_runs;
        // The first pass is shown at once. If it is also the last one, the honing ends here
        // without waiting for a frame.
        if (s.honing_active) {
            kmeans_pass(s.honing);
            show_honing_pass(wb, v);
            if (s.honing.done) end_honing(wb, v);
            return;
        }
    } else if (s.honing_active) {
        // A rebuild while honing: the pass reached stays on the points.
        show_honing_pass(wb, v);
        return;
    }
    // Marks, flags and node statistics come from k-means alone, so a density clustering or a
    // failed run ends here.
    if (z.cluster_mode == 2 || !s.kmeans.ran) {
        s.stats_present = false;
        return;
    }
    finish_clustering(wb, v, fresh);
}

// Advances each honing slot by one pass. True means at least one slot still has passes to run, so
// the caller has to come back for another frame.
bool step_kmeans_honing(Workbench& wb) {
    bool running = false;
    for (int v = 0; v < wb.vis.myVizCreated; ++v) {
        DotPlotScene& s = blocks_of(wb, v).dots;
        if (!s.honing_active) continue;
        // The slot may have changed kind or had its clustering switched off since the last frame;
        // its honing is then dropped without a result.
        if (!dot_kind(slot_of(wb, v).kind) || !slot_of(wb, v).clustering_on) {
            s.honing = {};
            s.honing_active = false;
            continue;
        }
        kmeans_pass(s.honing);
        show_honing_pass(wb, v);
        if (s.honing.done)
            end_honing(wb, v);
        else
            running = true;
    }
    return running;
}

}  // namespace vekt

namespace vekt {

namespace {

Visualisation& slot_at(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
bool left(const MenuPress& p) { return p.button == PressButton::Left; }
bool dot_slot(Workbench& wb, int v) {
    const VisKind k = slot_at(wb, v).kind;
    return k == VisKind::DotPlot2d || k == VisKind::DotPlot3d || k == VisKind::RotationCorrection;
}
bool reset_held(const Workbench& wb) { return wb.interaction().menu.which_3d_reset_ready_hold; }

// A press on a cell whose flag another kind's cells also use goes to that kind's action when the
// slot is not a dot plot.
bool pass_on(std::span<const MenuActionRow> group, Workbench& wb, const MenuPress& p, const char* flag) {
    // The flag texts are compared, not their addresses, because equal literals in different tables
    // need not share one address. The first row that matches decides; with no match the press is
    // not taken.
    for (const MenuActionRow& r : group)
        if (std::strcmp(r.flag, flag) == 0) return r.act(wb, p);
    return false;
}
bool pass_to_histogram(Workbench& wb, const MenuPress& p, const char* flag) {
    return pass_on(settings_menu_hist_actions(), wb, p, flag);
}

// The nodes in use: the hand-placed ones, or the random count.
int nodes_in_use(const Visualisation& z) {
    // Can be 0 when nodes are placed by hand and none has been placed yet, which callers that
    // clamp against it must allow for.
    return z.cluster_mode == 0 ? std::clamp(z.kmeans_node_count, 1, kmeans_max_nodes) : std::clamp(z.kmeans_nodes_added, 0, kmeans_max_nodes);
}

// The member pointer lets one function serve the simple switches. Other buttons return false, so
// the press is not taken.
bool toggle_then_rebuild(Workbench& wb, const MenuPress& p, bool Visualisation::*field) {
    if (!left(p)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    z.*field = !(z.*field);
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

// Among the dot plots only DotPlot2d uses this press. The other dot kinds return false and do not
// pass it on.
bool channel_y(Workbench& wb, const MenuPress& p) {
    if (!dot_slot(wb, p.slot)) return pass_to_histogram(wb, p, "which_3d_channel_y_selected_ready");
    if (slot_at(wb, p.slot).kind != VisKind::DotPlot2d) return false;
    return toggle_then_rebuild(wb, p, &Visualisation::two_d);
}
bool colour_by_channel(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::colour_by_channel); }
bool colour_locked(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::colour_range_locked); }
bool dynamic_colour(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::dynamic_colour); }
bool polar_radius(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::polar_radius); }
bool pitch_correct(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::pitch_correct); }
bool honing(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::kmeans_honing); }
bool realtime_honing(Workbench& wb, const MenuPress& p) {
    return toggle_then_rebuild(wb, p, &Visualisation::kmeans_realtime_honing);
}
// The node statistics file, written on the release.
bool cluster_stats_export(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    wb.vis.menu_requests.export_3d_dotplot_cluster_stats_go = true;
    return true;
}

// Flips the switch and asks for a frame without rebuilding; the point itself is counted in build.
bool white_line_position(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    z.track_white_line = !z.track_white_line;
    wb.requests.opengl_state_change = true;
    return true;
}

bool scale_mode(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    // Steps 0, 1, 2 and back to 0. A stored value out of range is clamped first: 7 becomes 2 and
    // then goes to 0.
    z.scale_mode = (std::clamp(z.scale_mode, 0, 2) + 1) % 3;
    // The exclusion spheres are measured in the fixed scale only.
    if (z.kind == VisKind::DotPlot3d && z.scale_mode > 0) z.sphere_on = z.kmeans_node_radius_on = false;
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

bool copy_limits(Workbench& wb, const MenuPress& p) {
    if (!dot_slot(wb, p.slot)) return pass_to_histogram(wb, p, "which_3d_copy_limits_selected_ready");
    if (!left(p) || p.mods.ctrl) return false;
    Visualisation& z = slot_at(wb, p.slot);
    // The current limits 0 to 7 become the user's limits 8 to 15, axes and colour together, in the
    // layout that build reads.
    for (std::size_t k = 0; k < 8; ++k) z.auto_limits[8 + k] = z.auto_limits[k];
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

bool cluster_switch(Workbench& wb, const MenuPress& p) {
    // Works only with the reset cell held. Ctrl then steps the mode through random nodes,
    // hand-placed nodes and density; without Ctrl the clustering goes on or off.
    if (!left(p) || !reset_held(wb)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    if (p.mods.ctrl)
        z.cluster_mode = (std::clamp(z.cluster_mode, 0, 2) + 1) % 3;
    else {
        z.clustering_on = !z.clustering_on;
        // Switching off also ends the placing of nodes by hand, so that mode does not linger while
        // no clustering is shown.
        if (!z.clustering_on) z.kmeans_add_node = false;
        else z.sphere_share_on = true;
    }
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

// Ctrl: the clusters become marked events, or, pressed again, the user's earlier marks return.
// No modifier: the consecutive histogram of the marked events, unless it exists.
bool clusters_to_marked_events(Workbench& wb, const MenuPress& p) {
    if (!left(p)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    if (p.mods.ctrl && !p.mods.alt) {
        z.kmeans_to_marked_events = !z.kmeans_to_marked_events;
        // Switching on needs no rebuild: the cluster check finds its key unchanged and writes the
        // marks from the result it already has.
        if (z.kmeans_to_marked_events)
            dot_plot_cluster_check(wb, p.slot);
        else
            restore_marks_before_clusters(wb, p.slot);
        wb.requests.opengl_state_change = true;
        return true;
    }
    if (p.mods.alt && !p.mods.ctrl) {
        clusters_at_trace_positions(wb, p.slot);
        return true;
    }
    // Ctrl and Alt together matched neither branch above and end here, as does a press when the
    // histogram already exists.
    if (p.mods.ctrl || p.mods.alt || z.kmeans_consecutive_exists) return false;
    VisState& vs = wb.vis;
    // The configured maximum is held between 1 and max_vis_slots, so a setting of 0 still allows
    // one slot.
    if (vs.myVizCreated >= std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots)) {
        show_vis_limit_message(wb);
        return true;
    }
    CreateArgs a;
    a.kind = VisKind::Histogram;
    a.marked_events_tf = true;
    a.marked_events_val = 10;
    a.assign_axes = true;
    a.assign_axis_1 = 5;
    a.kmeans_is_consecutive_visual = true;
    const int d = create_new_visualisation(vs, vis_env(wb), a);
    if (d < 0) {
        show_vis_limit_message(wb);
        return true;
    }
    // Set only once the histogram exists, so a refused creation can be tried again. The slot is
    // looked up anew instead of using the reference taken before the creation.
    slot_at(wb, p.slot).kmeans_consecutive_exists = true;
    create_1d2d_hist_new_vis(wb, d);
    return true;
}

// Like toggle_then_rebuild, but it also needs the reset cell held.
bool loop_axis(Workbench& wb, const MenuPress& p, bool Visualisation::*field) {
    if (!left(p) || !reset_held(wb)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    z.*field = !(z.*field);
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}
bool loop_x(Workbench& wb, const MenuPress& p) { return loop_axis(wb, p, &Visualisation::kmeans_use_x); }
bool loop_y(Workbench& wb, const MenuPress& p) { return loop_axis(wb, p, &Visualisation::kmeans_use_y); }
bool loop_z(Workbench& wb, const MenuPress& p) { return loop_axis(wb, p, &Visualisation::kmeans_use_z); }
bool quads_xy(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::kmeans_quads_xy); }
bool quads_xz(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::kmeans_quads_xz); }
bool quads_yz(Workbench& wb, const MenuPress& p) { return toggle_then_rebuild(wb, p, &Visualisation::kmeans_quads_yz); }

// The marked-event cell of an XYZ plot: with a behaviour-cascade slot present, the cascade filter
// on or off. Its wheel steps the marked-event filter.
bool marked_events_cell(Workbench& wb, const MenuPress& p) {
    // Several kinds share this cell, so the slot's kind is sorted out first: histograms go to
    // their own table, and other kinds that are not dot plots go to the track table.
    if (const VisKind k = slot_at(wb, p.slot).kind; k == VisKind::Histogram || k == VisKind::Histogram3d)
        return pass_to_histogram(wb, p, "which_3d_dr_marked_events_ready");
    if (!dot_slot(wb, p.slot)) return pass_on(settings_menu_track_actions(), wb, p, "which_3d_dr_marked_events_ready");
    // If the push does nothing, the next line turns the press down, because Ctrl is held.
    if (left(p) && p.mods.ctrl && p.mods.shift && !p.mods.alt && push_cascade_from_source(wb, p.slot)) return true;
    if (!left(p) || p.mods.ctrl || p.mods.alt) return false;
    bool cascade = false;
    for (int i = 0; i < wb.vis.myVizCreated; ++i) cascade |= slot_at(wb, i).kind == VisKind::BehaviouralCascade;
    // Without a cascade slot (or on another dot kind) the press is the cell's and changes nothing.
    if (!cascade || slot_at(wb, p.slot).kind != VisKind::DotPlot3d) return true;
    Visualisation& z = slot_at(wb, p.slot);
    z.cascade_filter = !z.cascade_filter;
    // The link is updated before the rebuild, since the build reads the slot's cascade filter and
    // address.
    cascade_link_source(wb, p.slot, z.cascade_filter);
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

// Two flags are easily confused: which_3d_cluster_honing switches the live display of the passes,
// while which_3d_highlight_clusters switches honing itself.
constexpr MenuActionRow dot_actions[] = {
    {"which_3d_dr_marked_events_ready", marked_events_cell},
    {"which_3d_channel_y_selected_ready", channel_y},
    {"which_3d_channel_col_selected_ready", colour_by_channel},
    {"which_3d_full_colour_selected_ready", colour_locked},
    {"which_3d_AR_selected_ready", scale_mode},
    {"which_3d_dyn_colour_selected_ready", dynamic_colour},
    {"which_3d_copy_limits_selected_ready", copy_limits},
    {"which_3d_show_white_line_position_ready", white_line_position},
    {"which_3d_xyzplot_radius_ready", polar_radius},
    {"which_3d_kmeans_cluster_ready", cluster_switch},
    {"which_3d_pitch_correct_rotate_ready", pitch_correct},
    {"which_3d_cluster_honing", realtime_honing},
    {"which_3d_highlight_clusters", honing},
    {"which_3d_export_cluster_stats", cluster_stats_export},
    {"which_3d_convert_clusters_to_marked_events", clusters_to_marked_events},
    {"which_3d_kmeans_negate_sphere_distant_loops_sd_axis1", loop_x},
    {"which_3d_kmeans_quads_XY_ready", quads_xy},
    {"which_3d_kmeans_negate_sphere_distant_loops_sd_axis2", loop_y},
    {"which_3d_kmeans_quads_XZ_ready", quads_xz},
    {"which_3d_kmeans_negate_sphere_distant_loops_sd_axis3", loop_z},
    {"which_3d_kmeans_quads_YZ_ready", quads_yz},
};

}  // namespace

std::span<const MenuActionRow> settings_menu_dot_actions() { return dot_actions; }

// Writes the statistics the last clustering left in the slot and computes nothing itself. Without
// them it shows a message, worded differently while a live honing is still under way.
void export_3d_dotplot_cluster_stats_fn(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated || !dot_slot(wb, v)) return;
    const Visualisation& z = slot_at(wb, v);
    const DotPlotScene& s = wb.vis.slot_blocks[static_cast<std::size_t>(v)].dots;
    if (!s.stats_present) {
        wb.prompts().message(s.honing_active ? "The clustering is still honing: no node statistics yet"
                                             : "The plot holds no k-means node statistics: nothing written",
                             "K-means node statistics", MessageIcon::Warning);
        return;
    }
    const std::string name = kmeans_stats_export_name(control_text(wb.controls, ctl::split_filename),
                                                      control_text(wb.controls, ctl::split_counter));
    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), name);
    std::error_code ec;
    // An existing file is replaced only after a Yes; any other answer leaves without writing. An
    // error during the check counts as no file, and a real problem then appears when writing.
    if (std::filesystem::exists(path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing 3D dotplot kmeans node file? (" + name + ")", "Overwrite?", MessageIcon::Question) !=
            Answer::Yes)
        return;
    const std::string text = kmeans_stats_export_text(s.stats, kmeans_stats_channel_name(z.channel_1),
                                                      kmeans_stats_channel_name(z.channel_2), kmeans_stats_channel_name(z.channel_3));
    std::string error;
    // On failure the error is shown and the function returns, so neither the report nor the export
    // counter claims a file that was not written.
    if (!write_file_replacing(path, text, error)) {
        wb.prompts().message(error, "K-means node statistics", MessageIcon::Warning);
        return;
    }
    report_files_created(wb, path);
    raise_export_counter(wb);
}

void dot_plot_rebuild_slot(Workbench& wb, int v) { create_dot_plot_new_vis(wb, v); }
double kmeans_node_count_of(Workbench& wb, int v) { return slot_at(wb, v).kmeans_node_count; }
// Not clamped here: the wheel row limits the value to 2 to 50, and the cluster check limits it
// again to kmeans_max_nodes.
void set_kmeans_node_count(Workbench& wb, int v, double x) { slot_at(wb, v).kmeans_node_count = static_cast<std::int32_t>(x); }
double kmeans_cluster_shown(Workbench& wb, int v) { return slot_at(wb, v).kmeans_clusters; }
void set_kmeans_cluster_shown(Workbench& wb, int v, double x) {
    Visualisation& z = slot_at(wb, v);
    // With four nodes in use, a value of 9 becomes 4. The inner max keeps the upper limit at 1
    // when no node is placed, because std::clamp needs its lower limit to be no greater than its
    // upper one.
    z.kmeans_clusters = std::clamp(static_cast<std::int32_t>(x), 1, std::max(nodes_in_use(z), 1));
}
double kmeans_selected_node_of(Workbench& wb, int v) { return slot_at(wb, v).kmeans_selected_node; }
void set_kmeans_selected_node(Workbench& wb, int v, double x) {
    Visualisation& z = slot_at(wb, v);
    // 0 is allowed here, unlike for the cluster shown: clusters_into_marks takes it to mean all
    // clusters.
    z.kmeans_selected_node = std::clamp(static_cast<std::int32_t>(x), 0, nodes_in_use(z));
}
double kmeans_convert_value_of(Workbench& wb, int v) { return slot_at(wb, v).kmeans_convert_value; }
void set_kmeans_convert_value(Workbench& wb, int v, double x) {
    slot_at(wb, v).kmeans_convert_value = std::clamp(static_cast<std::int32_t>(x), 1, 9);
}
// Condition for the node-count wheel: the count matters in mode 0 only, as the other modes do not
// draw random nodes.
bool random_nodes_clustering(Workbench& wb, int v) {
    const Visualisation& z = slot_at(wb, v);
    return z.clustering_on && z.cluster_mode == 0;
}
bool honing_on(Workbench& wb, int v) { return slot_at(wb, v).kmeans_honing; }

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// The two conversion rows share a cell and are told apart by the modifier: none steps the cluster,
// Ctrl its mark value. They have no rebuild follow-up, so a new value reaches the marks at the
// next cluster check. The fixed upper limit of 50 for clusters is narrowed to the nodes in use by
// the setters.
constexpr MenuWheelRow wheel_rows[] = {
    // Dot plots and their clustering.
    {"which_3d_kmeans_cluster_ready", MenuMods::NoCtrl, "random node count", MenuWheelStep::Add, 1, 3, false, true, 2, 50,
     false, kmeans_node_count_of, set_kmeans_node_count, dot_plot_rebuild_slot, random_nodes_clustering, nullptr},
    {"which_3d_highlight_clusters", MenuMods::Any, "cluster shown", MenuWheelStep::Add, 1, 3, true, true, 1, 50, false,
     kmeans_cluster_shown, set_kmeans_cluster_shown, dot_plot_rebuild_slot, honing_on, nullptr},
    {"which_3d_convert_clusters_to_marked_events", MenuMods::None, "cluster to convert", MenuWheelStep::Add, 1, 3, false,
     true, 0, 50, false, kmeans_selected_node_of, set_kmeans_selected_node, nullptr, nullptr, nullptr},
    {"which_3d_convert_clusters_to_marked_events", MenuMods::Ctrl, "marked-event value of the cluster", MenuWheelStep::Add,
     1, 3, false, true, 1, 9, false, kmeans_convert_value_of, set_kmeans_convert_value, nullptr, nullptr, nullptr},
};

}  // namespace

// A view of a table with static storage, valid for the whole run.
std::span<const MenuWheelRow> dot_plot_wheel_rows() { return wheel_rows; }

}  // namespace vekt
