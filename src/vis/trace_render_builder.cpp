#include "vis/trace_render_builder.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "colours2d/colour_scheme.h"
#include "frame/stroke_text.h"
#include "frame/trace_plane_prepare.h"

namespace vekt {

namespace {

// A drawn component of a trace row: the plane of the trace feed, its box group (1 raw, 2
// smoothed), the component (0..2, which tick and invert box it follows) and its colour role.
struct Component {
    int plane, group, component, role;
};

struct RowTraces {
    int row;
    std::vector<Component> parts;
};

const std::vector<RowTraces>& row_traces() {
    static const std::vector<RowTraces> t = {
        {0, {{0, 1, 0, 0}, {1, 1, 1, 1}, {2, 1, 2, 2}, {6, 2, 0, 3}, {7, 2, 1, 4}, {8, 2, 2, 5}}},
        {1, {{3, 1, 0, 6}, {4, 1, 1, 7}, {5, 1, 2, 8}, {9, 2, 0, 9}, {10, 2, 1, 10}, {11, 2, 2, 11}}},
        {2, {{12, 1, 0, 19}}},
        {3, {{13, 1, 0, 20}, {14, 2, 0, 21}}},
        {4, {{15, 1, 0, 25}, {16, 2, 0, 26}}},
        {5, {{17, 1, 0, 27}, {18, 2, 0, 101}}},
        {6, {{19, 1, 0, 29}, {20, 2, 0, 103}}},
        {7, {{21, 1, 0, 28}, {22, 2, 0, 102}}},
        {8, {{23, 1, 0, 45}, {24, 2, 0, 85}}},
        {9, {{25, 1, 0, 82}, {26, 2, 0, 86}}},
        {10, {{27, 1, 0, 81}, {28, 2, 0, 87}}},
        {11, {{29, 1, 0, 80}, {49, 2, 0, 105}}},
        {12, {{30, 1, 0, 30}}},
        {13, {{31, 1, 0, 23}, {32, 2, 0, 24}}},
        {15, {{34, 1, 0, 37}}},
        {16, {{35, 1, 0, 94}, {36, 1, 1, 95}, {37, 1, 2, 96}}},
        {17, {{38, 1, 0, 97}, {39, 1, 1, 98}, {40, 1, 2, 99}}},
        {18, {{41, 1, 0, 67}}},
        {20, {{42, 1, 0, 77}, {43, 1, 1, 78}, {44, 1, 2, 79}}},
        {21, {{45, 1, 0, 68}}},
        {22, {{46, 1, 0, 104}}},
        {23, {{47, 1, 0, 53}}},
        {24, {{48, 1, 0, 54}}},
        {25, {{50, 1, 0, 106}}},
        {26, {{51, 1, 0, 91}}},
        {27, {{52, 1, 0, 92}}},
        {28, {{53, 1, 0, 36}}},
        {29, {{54, 1, 0, 93}, {55, 2, 0, 100}}},
        {30, {{56, 1, 0, 107}, {57, 2, 0, 108}}},
        {31, {{58, 1, 0, 109}}},
        {32, {{59, 1, 0, 110}, {60, 2, 0, 111}}},
        {34, {{62, 1, 0, 71}}},
    };
    return t;
}

Rgba role_colour(const ColourScheme2d& scheme, int role) {
    const auto c = scheme.role_f(role);
    return {c[0], c[1], c[2], 1.0f};
}

bool enabled(const TraceDataState& s, int row) {
    const auto& e = s.table._3d_2d_channels_enabled;
    return row >= 0 && static_cast<std::size_t>(row) < e.size() && e[static_cast<std::size_t>(row)] != 0;
}

// The first role a row draws in, for its caption.
int caption_role(int row) {
    for (const RowTraces& r : row_traces())
        if (r.row == row && !r.parts.empty()) return r.parts.front().role;
    return 112;  // white
}

}  // namespace

void separate_captions(std::vector<TraceCaptionDraw>& captions, float line_height) {
    // Every caption starts at the traces' left edge, so two captions collide whenever their
    // heights lie closer than one caption line. Rows sharing a zero line (temperature and pressure
    // by default) would otherwise print over each other: a later caption takes the nearest free
    // line, below its zero line first, then above.
    // Lines one step apart count as free though float rounding may leave them a hair closer.
    constexpr float slack = 1e-4f;
    std::vector<float> placed;
    placed.reserve(captions.size());
    const auto free_at = [&](float y) {
        return std::all_of(placed.begin(), placed.end(),
                           [&](float p) { return std::abs(p - y) >= line_height - slack; });
    };
    for (TraceCaptionDraw& c : captions) {
        const float want = c.y;
        float y = want;
        for (int k = 1; !free_at(y); ++k) {
            const float step = static_cast<float>((k + 1) / 2) * line_height;
            y = k % 2 == 1 ? want - step : want + step;
        }
        c.y = y;
        placed.push_back(y);
    }
}

std::string format_readout(double v) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::to_chars_result r;
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr);
}

std::vector<TraceDraw> build_trace_draws(const TraceDataState& s, const TracePlanes& planes,
                                         const ColourScheme2d& scheme) {
    std::vector<TraceDraw> out;
    const TraceTable& t = s.table;
    const auto drawn = [&](const RowTraces& rt, const Component& c) {
        const int tick = (c.group == 1 ? tf_group1_ticks : tf_group2_ticks) + c.component;
        const int count = c.group == 1 ? tf_group1_count : tf_group2_count;
        // Rows without boxes of a group draw their first component of that group.
        const bool has_boxes = t.at(rt.row, count) > 0.0f;
        if (has_boxes ? t.at(rt.row, tick) == 0.0f : (c.group != 1 || c.component != 0)) return false;
        return c.plane < planes.plane_count() && planes.graph_data_d.size() != 0;
    };
    // The planes of every drawn trace are built together first.
    std::vector<int> shown;
    for (const RowTraces& rt : row_traces()) {
        if (!enabled(s, rt.row) || !t.has_row(rt.row)) continue;
        for (const Component& c : rt.parts)
            if (drawn(rt, c)) shown.push_back(c.plane);
    }
    prepare_planes(planes, shown);
    for (const RowTraces& rt : row_traces()) {
        if (!enabled(s, rt.row) || !t.has_row(rt.row)) continue;
        for (const Component& c : rt.parts) {
            if (!drawn(rt, c)) continue;
            TraceDraw d;
            d.y = planes.plane(c.plane);
            d.summary = &planes.summary(c.plane);
            // Planes hold `stride` samples; those past the loaded split are zeros.
            d.count = planes.target_events > 0 ? planes.target_events : planes.stride;
            d.amplitude = t.at(rt.row, tf_amplitude);
            d.scale = t.at(rt.row, tf_scale);
            d.offset = t.at(rt.row, tf_offset);
            d.baseline = t.at(rt.row, tf_baseline);
            // Field 25 of pitch, roll and heading selects circular handling, not inversion.
            d.invert = rt.row < 8 || rt.row > 10 ? t.at(rt.row, tf_group3_ticks + c.component) != 0.0f : false;
            d.colour = role_colour(scheme, c.role);
            out.push_back(d);
        }
    }
    // The differentials, each through its own row and in its own colour.
    for (int k = 0; k < t._3d_2d_diffs_count && k < static_cast<int>(s.graph_data_d3.size()); ++k) {
        const DifferentialTrace& dt = s.graph_data_d3[static_cast<std::size_t>(k)];
        const int row = t.differential_row(k);
        // A series of another split's length is not drawn (the frame reads `target_events` samples).
        if (!dt.shown || static_cast<std::int64_t>(dt.y.size()) < std::max<std::int64_t>(planes.target_events, 1) ||
            !enabled(s, row) || !t.has_row(row))
            continue;
        TraceDraw d;
        d.y = dt.y.data();
        d.summary = &dt.summary;
        d.count = static_cast<std::int64_t>(dt.y.size());
        d.amplitude = t.at(row, tf_amplitude);
        d.scale = t.at(row, tf_scale);
        d.offset = t.at(row, tf_offset);
        d.baseline = t.at(row, tf_baseline);
        d.invert = t.at(row, tf_group3_ticks) != 0.0f;
        d.colour = {dt.colour[0], dt.colour[1], dt.colour[2], 1.0f};
        out.push_back(d);
    }
    return out;
}

void build_trace_overlay(const TraceDataState& s, const ColourScheme2d& scheme, TraceOverlayDraw& o,
                         double text_scale) {
    o.strips.clear();
    // The GPS strip (heights 0 .. 1.1) stands on the zero line of the GPS trace, scaled by its
    // amplitude, and shows with that trace.
    if (enabled(s, 12) && s.table.has_row(12)) {
        const float zero = static_cast<float>(s.table.at(12, tf_offset) * 3.0 - 1.5);
        const float amp = s.table.at(12, tf_amplitude);
        for (StripQuad q : s.gps_strip) {
            q.y_top = zero + q.y_top * amp;
            q.y_bottom = zero + q.y_bottom * amp;
            o.strips.push_back(q);
        }
    }
    for (const auto* strip : {&s.marked_events_strip, &s.turning_points_strip, &s.temp_marked_events_strip})
        o.strips.insert(o.strips.end(), strip->begin(), strip->end());

    o.captions.clear();
    const TraceTable& t = s.table;
    for (int row = 0; row < t.which_3d_2d_graphs_controls_total && row < t.rows(); ++row) {
        if (!enabled(s, row) || row == 19) continue;  // marked events draw as a strip
        if (static_cast<std::size_t>(row) >= t._3d_2d_smoothing_channels.size()) continue;
        TraceCaptionDraw c;
        c.text = t._3d_2d_smoothing_channels[static_cast<std::size_t>(row)];
        c.y = static_cast<float>(t.at(row, tf_offset) * 3.0 - 1.5);
        c.colour = role_colour(scheme, caption_role(row));
        o.captions.push_back(std::move(c));
    }
    for (int k = 0; k < t._3d_2d_diffs_count && k < static_cast<int>(s.graph_data_d3.size()); ++k) {
        const DifferentialTrace& dt = s.graph_data_d3[static_cast<std::size_t>(k)];
        const int row = t.differential_row(k);
        const auto label = static_cast<std::size_t>(row);
        if (!dt.shown || !enabled(s, row) || !t.has_row(row) || label >= t._3d_2d_smoothing_channels.size()) continue;
        TraceCaptionDraw c;
        c.text = t._3d_2d_smoothing_channels[label];
        c.y = static_cast<float>(t.at(row, tf_offset) * 3.0 - 1.5);
        c.colour = {dt.colour[0], dt.colour[1], dt.colour[2], 1.0f};
        o.captions.push_back(std::move(c));
    }

    separate_captions(o.captions, static_cast<float>(caption_line_height * std::max(text_scale, 1.0)));

    o.values.clear();
    for (int r : s.value_box_rows) {
        if (r < 0 || static_cast<std::size_t>(r) >= s.overlay.rows.size()) continue;
        const OverlayRow& row = s.overlay.rows[static_cast<std::size_t>(r)];
        std::size_t k = 0;
        for (std::size_t line = 0; line < row.captions.size(); ++line) {
            const int code = line < row.codes.size() ? row.codes[line] : 2;
            const std::size_t take = code >= 2 ? 2 : 1;
            if (k + take > row.values.size()) break;
            ValueLineDraw v;
            v.caption = row.captions[line];
            v.left = format_readout(row.values[k]);
            if (take == 2) v.right = format_readout(row.values[k + 1]);
            k += take;
            const int role = line < row.colours.size() ? overlay_colour_role(row.colours[line]) : -1;
            v.colour = role >= 0 ? role_colour(scheme, role) : Rgba{1, 1, 1, 1};
            o.values.push_back(std::move(v));
        }
    }
    o.left_time = s.overlay.trace_slider_time;
    o.right_time = s.overlay.trace2_slider_time;
    o.time_delta = s.overlay.time_delta;
    const auto b = scheme.role_f(69);  // "2D Backdrop"
    o.box_backdrop = {b[0], b[1], b[2], 0.7f};
}

void fill_render_state_traces(RenderState& rs, const TraceDataState& s, const TracePlanes& planes,
                              const ColourScheme2d& scheme) {
    rs.Left_extreme_value = static_cast<std::int32_t>(s.window.Left_extreme_value);
    rs.Right_extreme_value = static_cast<std::int32_t>(s.window.Right_extreme_value);
    rs.values_slider_value = static_cast<std::int32_t>(s.window.values_slider_value);
    rs.values2_slider_value = static_cast<std::int32_t>(s.window.values2_slider_value);
    rs.target_events = static_cast<std::int32_t>(planes.target_events > 0 ? planes.target_events : planes.stride);
    rs.traces = build_trace_draws(s, planes, scheme);
    build_trace_overlay(s, scheme, rs.trace_overlay, readable_text_scale(rs.H));
}

}  // namespace vekt
