#pragma once
// Everything behind the in-view traces except their drawing: the visible window and its x
// mapping, automatic scales, the vertical strips (marked events, GPS fixes, turning points,
// temporary marks), the horizontal lines, the values overlay with the white-line readouts and
// time texts, and the marked-event shares.
//
// The visible window is samples L..R of the loaded split (both included); the white lines are
// offsets from L. x(i) = ((i - L) * 2 / (R - L + 1) - 1) * 2, so the window spans -2 .. +2.
// x is an affine function of the sample index, so it is kept as (x_scale, x_offset) and not
// written into every sample of every series on each zoom step; the renderer applies it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/column_min_max.h"
#include "frame/render_state.h"  // trace_x
#include "vis/horiz_lines.h"
#include "vis/marked_event_shares.h"
#include "vis/series_summary.h"
#include "vis/trace_table.h"
#include "vis/value_readouts.h"
#include "vis/view_feeds.h"

namespace vekt {

struct ChannelStore;
struct ColourScheme2d;

// Channels 87, 18 and 82 at 64 spread samples each, then whether each channel is present.
using RunProbes = std::array<std::int32_t, 3 * 64 + 3>;

struct TraceWindow {
    std::int64_t Left_extreme_value = 0;
    std::int64_t Right_extreme_value = 0;
    std::int64_t Centre_bar_value = 0;
    std::int64_t values_slider_value = 0;   // left white line, offset from L
    std::int64_t values2_slider_value = 0;  // right white line, offset from L

    // The white lines as samples of the split, the smaller first (the user may drag either line
    // past the other).
    struct Lines {
        std::int64_t first, last;
    };
    Lines white_line_samples() const {
        const std::int64_t a = Left_extreme_value + values_slider_value, b = Left_extreme_value + values2_slider_value;
        return {a < b ? a : b, a < b ? b : a};
    }
};

// A run of equal strip state over samples first..last (both included).
struct StripRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int32_t value = 0;
};

// Per-sample sources of the strips that are not channels of the store.
struct TraceSources {
    std::span<const std::uint8_t> turning_points_detected;               // 1 where a turning point was found
    std::span<const std::int32_t> parallel_coordinates_temp_marked_events;  // temporary marks, 0 = none
};

// One differential as the traces draw it: its values over the split (the differential times its
// viewing coefficient times 0.01), their min/max pyramid, its colour and whether its entry of the
// view list is ticked.
struct DifferentialTrace {
    std::vector<float> y;
    MinMaxPyramid summary;
    std::array<float, 3> colour{0.5f, 0.5f, 0.5f};
    bool shown = true;
};

// What the differentials page hands to the traces for differential k (trace row
// `which_3d_2d_graphs_controls_total` + k).
struct DifferentialDisplay {
    std::span<const float> values;  // the differential over the split
    std::string name;               // its view-list text
    double coeff = 1.0;             // viewing coefficient
    int offset = 500;               // "2D visual offset", 0..1200: the zero line at offset / 1000 of the trace height
    int amplitude = 75;             // "2D visual amplitude", 0..2000
    std::array<int, 3> colour{128, 128, 128};
    bool shown = true;
};

// The boxes beside the visible-window bars.
struct WindowBarTexts {
    std::string target_range, slider1_val_Text, slider2_val_Text, slider3_val, values_slider_delta_Text;
    std::string slider1_time, slider2_time, slider3_time;
};

struct TraceDataState {
    TraceTable table;
    TraceWindow window;

    bool enable_2d_trace_cb_val = true;   // traces enabled
    bool which_3d_show_2d_trace = true;   // traces shown in the view
    bool which_3d_2d_graphs_subsample_enabled = true;
    std::int32_t opengl_3d_width_val = 1000;  // view width in pixels
    bool exp_builder_marked_events_cb_val = true;  // "Display marked events on 2D graphs"
    // The marked-event band, scene y: its top and its bottom. The band-height mode places either
    // edge with the pointer; "Set visual height of Marked Events" puts the band between the two
    // horizontal lines.
    float _3d_marked_events_end1 = 0.2f;
    float _3d_marked_events_end2 = 0.0f;
    // The behavioural-cascade band, scene y, lower edge first ("Set visual height of Behavioural
    // Cascade on 2D graphs").
    float bc_events_start = 0.0f;
    float bc_events_stop = 0.0f;
    // Red, green, blue per marked-event value, value 1 first; twenty colours, all editable.
    std::array<std::uint8_t, 60> marked_events_colours_array{
        255, 0,   0,   0,   255, 0,   0,   0,   255, 255, 255, 0,   255, 0,  255, 0,  255, 255, 255, 128,
        0,   255, 0,   128, 0,   128, 255, 255, 0,   50,  0,   80,  128, 50, 0,   128, 80, 255, 80,  255,
        80,  128, 0,   50,  25,  255, 30,  120, 220, 0,   128, 70,  128, 0,  50,  0,   220, 0,  70,  255};

    // x(i) = i * x_scale + x_offset for the visible window.
    double x_scale = 0.0;
    double x_offset = -2.0;

    std::vector<StripQuad> marked_events_strip;
    std::vector<StripQuad> gps_strip;
    std::vector<StripQuad> turning_points_strip;
    std::vector<StripQuad> temp_marked_events_strip;
    std::int64_t turning_points_step = 1;
    // `graph_data_d3`: one series per differential, drawn through its trace row.
    std::vector<DifferentialTrace> graph_data_d3;

    // Run lists of the marked-event and GPS strips over the whole split, rebuilt when their
    // channels change (see invalidate_trace_data).
    std::vector<StripRun> marked_event_runs;
    std::vector<StripRun> gps_runs;
    bool runs_valid = false;
    std::int64_t runs_samples = 0;             // split length the runs were built for
    RunProbes runs_probes{};                   // channel 87, 18, 82 values at probe samples

    // Block summaries per channel, built on first use after a change of the data.
    std::vector<SeriesSummary> channel_summaries = std::vector<SeriesSummary>(179);
    SeriesSummary acc_magnitude_summary;  // sqrt(x^2 + y^2 + z^2) of channels 0..2 / 4096

    // Overlay rows shown in the value box: selected point, acceleration, VeDBA, temperature,
    // pressure, marked events.
    std::vector<int> value_box_rows{0, 3, 8, 19, 20, 31};

    WindowBarTexts bar_texts;
    std::int32_t turning_point_window_width = 26;  // smoothing window of the turning-point row
    std::int32_t differential_smoothing_window = 1;  // window applied to the selected differential

    HorizLineState horiz;
    OverlayState overlay;
    MarkedEventShares shares;
    ViewFeeds feeds;
};

// Call after the channel data changed (load, recomputation, marks edited): summaries and strip
// runs are rebuilt on their next use.
void invalidate_trace_data(TraceDataState& s);
void invalidate_marked_event_runs(TraceDataState& s);

// Minimum, maximum and sum of channel c over samples a..b of the store, through its summary.
RangeStats channel_range(TraceDataState& s, const ChannelStore& st, int c, std::int64_t a, std::int64_t b);
// The same for the acceleration magnitude sqrt(x^2 + y^2 + z^2) of channels 0..2 / 4096.
RangeStats acc_magnitude_range(TraceDataState& s, const ChannelStore& st, std::int64_t a, std::int64_t b);

// Refreshes what depends on the visible window: the x mapping, the strips and the automatic
// scales. The window is limited to the split first.
void recalc_3d_accel_trace(TraceDataState& s, const ChannelStore& st, const ColourScheme2d& scheme,
                           const TraceSources& src = {});

// The automatic scales alone (part of the refresh); with `enabled_rows_only` those of the rows
// switched on (what a frame draws), the others keep theirs until the next full refresh.
void recalc_auto_scales(TraceDataState& s, const ChannelStore& st, bool enabled_rows_only = false);

// The strips, one each (part of the refresh).
void _3d_2d_marked_events_graph_data_transfer(TraceDataState& s, const ChannelStore& st);
void _3d_2d_gps_graph_data_transfer(TraceDataState& s, const ChannelStore& st, const ColourScheme2d& scheme);
void _3d_2d_detected_turning_points_graph_data_transfer(TraceDataState& s, std::span<const std::uint8_t> detected);
void _3d_2d_temp_marked_events_graph_data_transfer(TraceDataState& s, std::span<const std::int32_t> marks);
// The strips that stand on the marked-event band take its edges again, after an edge moved.
void _3d_2d_marked_events_graph_height_adjust(TraceDataState& s);

// The differential series, their labels, amplitude, offset and colour in their trace rows; the
// rows of all differentials are enabled. The fixed and user-channel rows are left as they are.
void create_3d_2d_smoothing_channels_diffs(TraceDataState& s, std::span<const DifferentialDisplay> diffs);
// Which differentials are drawn (the view list's ticks, one per differential).
void set_differential_traces_shown(TraceDataState& s, const std::vector<bool>& ticks);

// Visible window = the whole split.
void reset_slider_bars(TraceDataState& s, const ChannelStore& st);

}  // namespace vekt
