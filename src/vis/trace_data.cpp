/*
 * Turns the loaded samples and the visible window L..R into what the traces draw: an x mapping,
 * four strips of coloured bands and a scale and baseline per trace row. recalc_3d_accel_trace is
 * the full refresh: it limits the window to the split first, because the later steps take L <= R
 * for granted. Two caches in TraceDataState cover the whole split, not the window: run lists for
 * the marked-event and GPS strips, and block summaries for minimum and maximum queries. They are
 * filled on first use, so zooming and panning reuse them; an edit of the channel data has to go
 * through the invalidate functions. Differentials take a separate path, from the page's values
 * into their own series and trace rows.
 */
#include "vis/trace_data.h"

#include <algorithm>
#include <cmath>

#include "colours2d/colour_scheme.h"
#include "store/channel_store.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

constexpr int ch_gps_present = 18;
constexpr int ch_gps_red_dot = 82;
constexpr int ch_marked_events = 87;

// Channels lie one after another, target_events values each, so channel c exists when the data
// reaches the end of its block: with 1000 samples channel 2 needs 3000 values. A channel that is
// present therefore implies that every lower one is too, which callers use to test only the
// highest channel they read. An empty split has no channels.
bool store_has(const ChannelStore& st, int c) {
    return st.target_events > 0 &&
           static_cast<std::int64_t>(st.graph_data.size()) >= static_cast<std::int64_t>(c + 1) * st.target_events;
}

// Window limited to the split: 0 <= L <= R <= n - 1.
void clamp_window(TraceWindow& w, std::int64_t n) {
    // An empty split gives last = 0 and so the window 0..0, which still counts as one position in
    // the divisions further on.
    const std::int64_t last = std::max<std::int64_t>(n - 1, 0);
    w.Left_extreme_value = std::clamp<std::int64_t>(w.Left_extreme_value, 0, last);
    // The left edge must be limited first, since it is the lower bound here; a right edge dragged
    // below it is pulled up to it.
    w.Right_extreme_value = std::clamp<std::int64_t>(w.Right_extreme_value, w.Left_extreme_value, last);
}

// Run-length encoding of the states of samples 0..n-1. The runs come out ascending, without gaps
// or overlaps, with both ends included: states 0 0 5 5 5 give {0, 1, 0} and {2, 4, 5}. No samples
// give no runs.
std::vector<StripRun> build_runs(std::int64_t n, auto state_of) {
    std::vector<StripRun> runs;
    std::int64_t i = 0;
    while (i < n) {
        const std::int32_t v = state_of(i);
        std::int64_t j = i + 1;
        while (j < n && state_of(j) == v) ++j;
        runs.push_back({i, j - 1, v});
        i = j;
    }
    return runs;
}

// Channels 87, 18 and 82 at 64 spread samples: a new split or recomputed marks show up here
// without a pass over the data (single edited marks need invalidate_marked_event_runs).
RunProbes run_probes(const ChannelStore& st) {
    RunProbes p{};
    const std::int64_t n = st.target_events;
    if (n <= 0) return p;
    // The first 192 entries are the probes, 64 per channel, and the last three the presence flags.
    // An absent channel leaves its probes at 0, so only its flag tells it from a channel of zeros.
    std::size_t at = 0, flag = 3 * 64;
    for (int c : {ch_marked_events, ch_gps_present, ch_gps_red_dot}) {
        if (store_has(st, c)) {
            p[flag] = 1;
            // The first term spreads the probes over the split, the second shifts each by a
            // further 7919 samples, and the remainder keeps the index below n. With n = 1000001,
            // probe 1 reads sample 15873 + 7919 = 23792.
            for (std::int64_t k = 0; k < 64; ++k) p[at + static_cast<std::size_t>(k)] = st.at(c, (k * (n - 1) / 63 + k * 7919) % n);
        }
        at += 64;
        ++flag;
    }
    return p;
}

// Rebuilds both run lists unless the valid flag, the split length and the probes all agree with
// the last build. Both strip builders that use runs call it first.
void ensure_runs(TraceDataState& s, const ChannelStore& st) {
    const RunProbes probes = run_probes(st);
    if (s.runs_valid && s.runs_samples == st.target_events && s.runs_probes == probes) return;
    s.runs_samples = st.target_events;
    s.runs_probes = probes;
    s.marked_event_runs.clear();
    s.gps_runs.clear();
    const std::int64_t n = st.target_events;
    // A channel that holds nothing (no marks, no GPS) gives its runs without its pages being read:
    // no marked run, and one run without a fix over the split.
    if (store_has(st, ch_marked_events) && !channel_holds_nothing(st, ch_marked_events)) {
        const std::int32_t* me = st.channel(ch_marked_events);
        s.marked_event_runs = build_runs(n, [me](std::int64_t i) { return me[i]; });
        // Only marked runs stay, so this list has gaps, unlike the GPS runs, but it remains
        // ascending as the window search needs.
        std::erase_if(s.marked_event_runs, [](const StripRun& r) { return r.value <= 0; });
    }
    if (store_has(st, ch_gps_red_dot) && channel_holds_nothing(st, ch_gps_present)) {
        if (n > 0) s.gps_runs.push_back({0, n - 1, 0});
    } else if (store_has(st, ch_gps_red_dot)) {
        const std::int32_t* fix = st.channel(ch_gps_present);
        const std::int32_t* red = st.channel(ch_gps_red_dot);
        // Channel 82 being present implies that channel 18 is. State 0 is no fix (channel 18 below
        // 2000), 1 a fix and 2 a fix with the red dot; the dot is not looked at without a fix.
        s.gps_runs = build_runs(n, [fix, red](std::int64_t i) {
            if (fix[i] < 2000) return 0;
            return red[i] == 1 ? 2 : 1;
        });
    }
    s.runs_valid = true;
}

// Runs overlapping L..R, clipped to it.
template <class F>
void for_runs_in_window(const std::vector<StripRun>& runs, std::int64_t L, std::int64_t R, F f) {
    // The runs are disjoint and ascending, so their last samples are sorted and a binary search
    // finds the first run that ends at or after L. For runs 0..9 and 10..19 and the window 5..12,
    // f gets 5..9 and then 10..12.
    auto it = std::lower_bound(runs.begin(), runs.end(), L,
                               [](const StripRun& r, std::int64_t v) { return r.last < v; });
    for (; it != runs.end() && it->first <= R; ++it) f(std::max(it->first, L), std::min(it->last, R), it->value);
}

// Appends a band, joining it to the previous one when both look the same and the gap between
// them is under a pixel column: a wide window then needs at most about one band per column.
void append_band(std::vector<StripQuad>& out, const StripQuad& q, int columns) {
    // The view spans 4 units of x, so 1000 columns give 0.004 per column. Only the newest band is
    // compared, so callers must append in ascending x.
    const float column = 4.0f / static_cast<float>(std::max(columns, 1));
    if (!out.empty()) {
        StripQuad& last = out.back();
        if (q.x0 - last.x1 < column && last.top == q.top && last.bottom == q.bottom && last.y_top == q.y_top &&
            last.y_bottom == q.y_bottom) {
            last.x1 = std::max(last.x1, q.x1);
            return;
        }
    }
    out.push_back(q);
}

double scheme_entry(const ColourScheme2d& scheme, int e) {
    return scheme.colourscheme_2d_array[static_cast<std::size_t>(e)];
}

}  // namespace

// Needed after editing single marks, which the 64 probes can miss. The one flag covers both lists,
// so the GPS runs are rebuilt as well; the channel summaries stay.
void invalidate_marked_event_runs(TraceDataState& s) { s.runs_valid = false; }

void invalidate_trace_data(TraceDataState& s) {
    for (SeriesSummary& m : s.channel_summaries) m.clear();
    s.acc_magnitude_summary.clear();
    s.runs_valid = false;
}

// An unknown or absent channel gives a default RangeStats. Otherwise the summary is brought up to
// date for the whole split and then asked for a..b, so that later windows can use the same one.
RangeStats channel_range(TraceDataState& s, const ChannelStore& st, int c, std::int64_t a, std::int64_t b) {
    if (c < 0 || c >= static_cast<int>(s.channel_summaries.size()) || !store_has(st, c)) return {};
    SeriesSummary& sum = s.channel_summaries[static_cast<std::size_t>(c)];
    // A channel that holds nothing (a sensor the logger lacks) is summarised as the zeros it
    // holds without its pages being read.
    if (channel_holds_nothing(st, c)) {
        auto zero = [](std::int64_t) { return 0.0; };
        if (!sum.current(st.target_events, zero)) sum.build(st.target_events, static_cast<const std::int32_t*>(nullptr));
        return sum.range(a, b, zero);
    }
    const std::int32_t* p = st.channel(c);
    auto value = [p](std::int64_t i) { return static_cast<double>(p[i]); };
    if (!sum.current(st.target_events, value)) sum.build(st.target_events, p);
    return sum.range(a, b, value);
}

// Testing channel 2 covers channels 0 and 1 as well. The same function feeds the check, the build
// and the query, so all three see equal magnitudes: raw 12288, 16384, 0 is 3, 4, 0 and gives 5.
RangeStats acc_magnitude_range(TraceDataState& s, const ChannelStore& st, std::int64_t a, std::int64_t b) {
    if (!store_has(st, 2)) return {};
    const std::int32_t* x = st.channel(0);
    const std::int32_t* y = st.channel(1);
    const std::int32_t* z = st.channel(2);
    auto value = [x, y, z](std::int64_t i) {
        const double vx = x[i] / 4096.0, vy = y[i] / 4096.0, vz = z[i] / 4096.0;
        return std::sqrt(vx * vx + vy * vy + vz * vz);
    };
    SeriesSummary& sum = s.acc_magnitude_summary;
    if (!sum.current(st.target_events, value)) sum.build(st.target_events, value);
    return sum.range(a, b, value);
}

// For an automatic row, (v / k - baseline) x scale runs from 0 to 1 over the window. Row 2
// (channel 6, k = 100) with values 1500..2500 gets span 10, scale 0.1 and baseline 15. The fixed
// settings further down are written whatever enabled_rows_only says, and replace anything set on
// those rows since the last call.
void recalc_auto_scales(TraceDataState& s, const ChannelStore& st, bool enabled_rows_only) {
    struct Auto {
        int row, channel;
        double k;
    };
    static constexpr Auto autos[] = {{2, 6, 100},     {3, 7, 1000},    {13, 8, 4096},  {28, 39, 4096},
                                     {30, 173, 1000}, {31, 175, 100}, {32, 177, 1000}};
    struct Fixed {
        int row;
        float scale, baseline;
    };
    static constexpr Fixed fixed[] = {{0, 1, 0}, {1, 1, 1}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {20, 1, 0}};
    TraceTable& t = s.table;
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    for (const Auto& a : autos) {
        if (!t.has_row(a.row) || !store_has(st, a.channel)) continue;
        // A row beyond the end of the flag array counts as switched off.
        if (enabled_rows_only && (static_cast<std::size_t>(a.row) >= t._3d_2d_channels_enabled.size() ||
                                  t._3d_2d_channels_enabled[static_cast<std::size_t>(a.row)] == 0))
            continue;
        RangeStats r = channel_range(s, st, a.channel, L, R);
        double span = (r.max - r.min) / a.k;
        // A flat window takes the raw maximum as its span; a flat window at zero takes 1, so the
        // scale stays finite and the trace is drawn on its zero line.
        if (r.max == r.min) span = std::abs(r.max) > 0.0 ? std::abs(r.max) : 1.0;
        t.at(a.row, tf_scale) = static_cast<float>(1.0 / span);
        t.at(a.row, tf_baseline) = static_cast<float>(r.min / a.k);
    }
    for (const Fixed& f : fixed) {
        if (!t.has_row(f.row)) continue;
        t.at(f.row, tf_scale) = f.scale;
        t.at(f.row, tf_baseline) = f.baseline;
    }
    // The other fixed rows keep their scale and draw from their data's zero: the table's start
    // baseline of 3200 would put a trace of angles / 360, cosines or flags thousands of units
    // below the view, so switching such a row on would show nothing.
    static constexpr int from_zero[] = {8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 29};
    for (int row : from_zero)
        if (t.has_row(row)) t.at(row, tf_baseline) = 0.0f;
}

void _3d_2d_marked_events_graph_data_transfer(TraceDataState& s, const ChannelStore& st) {
    // Cleared before the option is tested, so switching the marks off also removes the bands
    // already built.
    s.marked_events_strip.clear();
    if (!s.exp_builder_marked_events_cb_val) return;
    ensure_runs(s, st);
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    for_runs_in_window(s.marked_event_runs, L, R, [&](std::int64_t a, std::int64_t b, std::int32_t v) {
        // Only values 1 to 9 get a band, although the palette holds more colours. The palette
        // starts at value 1, so value 2 reads bytes 3 to 5.
        if (v < 1 || v > 9) return;
        const std::size_t c = static_cast<std::size_t>(v - 1) * 3;
        StripQuad q;
        q.x0 = static_cast<float>(trace_x(a, L, R));
        // The run's last sample is included, so the band ends where the next sample starts. In the
        // window 0..99 the run 10..19 goes from -1.6 to -1.2, and a single sample still has a
        // width of 0.04.
        q.x1 = static_cast<float>(trace_x(b + 1, L, R));
        for (auto* col : {&q.top, &q.bottom})
            *col = {s.marked_events_colours_array[c] / 255.0f, s.marked_events_colours_array[c + 1] / 255.0f,
                    s.marked_events_colours_array[c + 2] / 255.0f, 0.6f};
        // Height step.
        q.y_top = s._3d_marked_events_end1;
        q.y_bottom = s._3d_marked_events_end2;
        append_band(s.marked_events_strip, q, s.opengl_3d_width_val);
    });
}

void _3d_2d_gps_graph_data_transfer(TraceDataState& s, const ChannelStore& st, const ColourScheme2d& scheme) {
    s.gps_strip.clear();
    ensure_runs(s, st);
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    // GPS fix: top from role 32 / 500, bottom role 33 / 255 ("red dot") or black; no fix: role 31.
    const std::array<float, 4> fix_top = {static_cast<float>(scheme_entry(scheme, 98) / 500.0),
                                          static_cast<float>(scheme_entry(scheme, 97) / 500.0),
                                          static_cast<float>(scheme_entry(scheme, 96) / 500.0), 0.6f};
    const std::array<float, 4> red_bottom = {static_cast<float>(scheme_entry(scheme, 101) / 255.0),
                                             static_cast<float>(scheme_entry(scheme, 100) / 255.0),
                                             static_cast<float>(scheme_entry(scheme, 99) / 255.0), 0.6f};
    const std::array<float, 4> none = {static_cast<float>(scheme_entry(scheme, 95) / 255.0),
                                       static_cast<float>(scheme_entry(scheme, 94) / 255.0),
                                       static_cast<float>(scheme_entry(scheme, 93) / 255.0), 0.6f};
    // Without channel 82 there are no runs, and then not even the no-fix stroke is drawn.
    if (s.gps_runs.empty()) return;
    // The no-fix stroke (0 .. 0.1) lies under the whole window; fixes are drawn over it.
    StripQuad back;
    back.x0 = -2.0f;
    back.x1 = 2.0f;
    back.y_bottom = 0.0f;
    back.y_top = 0.1f;
    back.top = none;
    back.bottom = none;
    // Pushed first and directly. Its height of 0.1 differs from that of the fix bands (1.0 or
    // 1.1); with an equal look append_band would merge them into it, since it already reaches x =
    // 2.
    s.gps_strip.push_back(back);
    for_runs_in_window(s.gps_runs, L, R, [&](std::int64_t a, std::int64_t b, std::int32_t v) {
        if (v == 0) return;
        StripQuad q;
        q.x0 = static_cast<float>(trace_x(a, L, R));
        q.x1 = static_cast<float>(trace_x(b + 1, L, R));
        q.y_bottom = 0.0f;
        q.y_top = v == 2 ? 1.1f : 1.0f;
        q.top = fix_top;
        q.bottom = v == 2 ? red_bottom : std::array<float, 4>{0, 0, 0, 0.6f};
        append_band(s.gps_strip, q, s.opengl_3d_width_val);
    });
}

namespace {
// Samples per drawn position, from 1 to 31, or 1 with subsampling off. A width of 1000 gives w of
// about 888.7, so a range of 9999 samples gives 11.25, cut to 11, and a range of 100000 is held at
// 31. The lower limit of 1 on the width keeps the divisor above 0.
std::int64_t subsample_step(const TraceDataState& s) {
    if (!s.which_3d_2d_graphs_subsample_enabled) return 1;
    const double w = std::max(s.opengl_3d_width_val, 1) * 0.8886666297912598;
    const auto range = static_cast<double>(s.window.Right_extreme_value - s.window.Left_extreme_value);
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(range / w), 1, 31);
}
}  // namespace

void _3d_2d_detected_turning_points_graph_data_transfer(TraceDataState& s, std::span<const std::uint8_t> detected) {
    s.turning_points_strip.clear();
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    const std::int64_t step = subsample_step(s);
    s.turning_points_step = step;
    const auto n_src = static_cast<std::int64_t>(detected.size());
    // Position 0 is always L, and the window's limits make this at least 1. A range of 9999 at
    // step 11 has 910 positions, the last of them at L + 9999.
    const std::int64_t positions = (R - L) / step + 1;
    for (std::int64_t j = 0; j < positions; ++j) {
        const std::int64_t i = L + j * step;
        if (i >= n_src || detected[static_cast<std::size_t>(i)] == 0) continue;
        StripQuad q;
        // With step 1 this equals trace_x, so the lines stand at the left edge of their samples.
        // Larger steps spread the positions evenly over -2 .. 2.
        q.x0 = static_cast<float>(static_cast<double>(j) / static_cast<double>(positions) * 4.0 - 2.0);
        // A line without width; append_band widens it into a band when the next line follows
        // within a pixel column.
        q.x1 = q.x0;
        q.top = {1, 1, 1, 0.6f};
        q.bottom = q.top;
        // The lines reach 0.05 beyond the marked-event band at both ends.
        // _3d_2d_marked_events_graph_height_adjust repeats these offsets, so the two must change
        // together.
        q.y_top = s._3d_marked_events_end1 + 0.05f;
        q.y_bottom = s._3d_marked_events_end2 - 0.05f;
        append_band(s.turning_points_strip, q, s.opengl_3d_width_val);
    }
}

void _3d_2d_temp_marked_events_graph_data_transfer(TraceDataState& s, std::span<const std::int32_t> marks) {
    s.temp_marked_events_strip.clear();
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    const std::int64_t step = subsample_step(s);
    const auto n_src = static_cast<std::int64_t>(marks.size());
    const std::int64_t positions = (R - L) / step + 1;
    for (std::int64_t j = 0; j < positions; ++j) {
        const std::int64_t i = L + j * step;
        if (i >= n_src) break;
        const std::int32_t v = marks[static_cast<std::size_t>(i)];
        if (v < 1 || v > 9) continue;
        const std::size_t c = static_cast<std::size_t>(v - 1) * 3;
        StripQuad q;
        q.x0 = static_cast<float>(static_cast<double>(j) / static_cast<double>(positions) * 4.0 - 2.0);
        // The right edge is the next position's left edge, computed by the same expression, so
        // neighbouring marks of equal value leave no gap and join into one band.
        q.x1 = static_cast<float>(static_cast<double>(j + 1) / static_cast<double>(positions) * 4.0 - 2.0);
        q.top = {s.marked_events_colours_array[c] / 255.0f, s.marked_events_colours_array[c + 1] / 255.0f,
                 s.marked_events_colours_array[c + 2] / 255.0f, 0.6f};
        q.bottom = q.top;
        q.y_top = s._3d_marked_events_end1 + 0.5f;
        q.y_bottom = s._3d_marked_events_end2 + 0.5f;
        append_band(s.temp_marked_events_strip, q, s.opengl_3d_width_val);
    }
}

// Moves existing bands without rebuilding them: only y changes, so neither the runs nor the window
// are needed. Within a strip every band has the same edges, so joined bands stay correct.
void _3d_2d_marked_events_graph_height_adjust(TraceDataState& s) {
    for (StripQuad& q : s.marked_events_strip) {
        q.y_top = s._3d_marked_events_end1;
        q.y_bottom = s._3d_marked_events_end2;
    }
    for (StripQuad& q : s.turning_points_strip) {
        q.y_top = s._3d_marked_events_end1 + 0.05f;
        q.y_bottom = s._3d_marked_events_end2 - 0.05f;
    }
    for (StripQuad& q : s.temp_marked_events_strip) {
        q.y_top = s._3d_marked_events_end1 + 0.5f;
        q.y_bottom = s._3d_marked_events_end2 + 0.5f;
    }
}

void recalc_3d_accel_trace(TraceDataState& s, const ChannelStore& st, const ColourScheme2d& scheme,
                           const TraceSources& src) {
    clamp_window(s.window, st.target_events);
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    if (s.enable_2d_trace_cb_val) {
        const double n = static_cast<double>(R - L + 1);
        // The same mapping as trace_x, written as a factor and an offset. For L = 100 and R = 299,
        // n is 200, the scale 0.02 and the offset -4, so sample 100 lies at -2 and the end of
        // sample 299 at +2.
        s.x_scale = 4.0 / n;
        s.x_offset = -2.0 - static_cast<double>(L) * 4.0 / n;
    }
    // While the traces are hidden the strips keep their earlier content, so showing them again
    // takes another refresh.
    if (s.which_3d_show_2d_trace) {
        _3d_2d_marked_events_graph_data_transfer(s, st);
        _3d_2d_gps_graph_data_transfer(s, st, scheme);
        _3d_2d_detected_turning_points_graph_data_transfer(s, src.turning_points_detected);
        _3d_2d_temp_marked_events_graph_data_transfer(s, src.parallel_coordinates_temp_marked_events);
    }
    // Covers rows that are switched off too, so a row switched on later already has its scale for
    // this window.
    recalc_auto_scales(s, st);
}

// Replaces the whole set of differentials. Their labels and enable flags follow those of the
// `total` control rows, whose own entries are kept; labels left from a longer earlier set are cut
// off.
void create_3d_2d_smoothing_channels_diffs(TraceDataState& s, std::span<const DifferentialDisplay> diffs) {
    TraceTable& t = s.table;
    s.graph_data_d3.resize(diffs.size());
    const auto total = static_cast<std::size_t>(t.which_3d_2d_graphs_controls_total);
    if (t._3d_2d_smoothing_channels.size() < total) t._3d_2d_smoothing_channels.resize(total);
    t._3d_2d_smoothing_channels.resize(total + diffs.size());
    const std::size_t flags = total + static_cast<std::size_t>(trace_differential_enable_flags);
    // The flags only ever grow here, and new ones start at 0, so existing switches survive.
    if (t._3d_2d_channels_enabled.size() < flags) t._3d_2d_channels_enabled.resize(flags, 0);
    for (std::size_t k = 0; k < diffs.size(); ++k) {
        const DifferentialDisplay& d = diffs[k];
        DifferentialTrace& tr = s.graph_data_d3[k];
        tr.y.resize(d.values.size());
        const double f = d.coeff * 0.01;
        for (std::size_t i = 0; i < d.values.size(); ++i) tr.y[i] = static_cast<float>(d.values[i] * f);
        // Has to follow the loop that fills y, since the pyramid is built from those scaled
        // values.
        tr.summary.build(tr.y.data(), static_cast<std::int64_t>(tr.y.size()));
        for (int c = 0; c < 3; ++c) tr.colour[static_cast<std::size_t>(c)] = static_cast<float>(std::clamp(d.colour[static_cast<std::size_t>(c)], 0, 255)) / 255.0f;
        tr.shown = d.shown;
        t._3d_2d_smoothing_channels[total + k] = "Diff " + d.name;
        // The row is enabled even when the differential is unticked; whether it is ticked is kept
        // apart in `shown`.
        t._3d_2d_channels_enabled[total + k] = 1;
        const int row = t.differential_row(static_cast<int>(k));
        // A row missing from the table only skips the placement; the series, label and flag are
        // already set.
        if (!t.has_row(row)) continue;
        // The series has no baseline: its zero lies on the offset line, a value v at
        // v x amplitude x scale above it.
        t.at(row, tf_amplitude) = static_cast<float>(d.amplitude);
        t.at(row, tf_offset) = static_cast<float>(d.offset) / 1000.0f;
        t.at(row, tf_baseline) = 0.0f;
    }
    t._3d_2d_diffs_count = static_cast<std::int32_t>(diffs.size());
}

// Differentials beyond the end of the tick list are hidden.
void set_differential_traces_shown(TraceDataState& s, const std::vector<bool>& ticks) {
    for (std::size_t k = 0; k < s.graph_data_d3.size(); ++k) s.graph_data_d3[k].shown = k < ticks.size() && ticks[k];
}

// Sets the window only; the x mapping, strips and scales follow at the next recalc_3d_accel_trace,
// and the white-line offsets stay as they are. A split of 1000 samples gives 0..999 with the
// centre at 500, an empty one gives zeros.
void reset_slider_bars(TraceDataState& s, const ChannelStore& st) {
    const std::int64_t last = std::max<std::int64_t>(st.target_events - 1, 0);
    s.window.Left_extreme_value = 0;
    s.window.Right_extreme_value = last;
    s.window.Centre_bar_value = st.target_events / 2;
}

}  // namespace vekt
