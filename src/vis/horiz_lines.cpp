/*
 * Measures how much of an acceleration trace lies above and below two horizontal lines, within the
 * samples between the white lines. For each enabled line the samples are copied as scaled values,
 * the line's height is taken as set or searched for until both areas match, and the areas and fill
 * geometry are stored in the shared trace state. Heights are in scene units and areas in data
 * units, so the amplitude and offset of table row 0 convert between them. The first line also
 * yields down-crossings, which can be written into the store's marked events.
 */
#include "vis/horiz_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "store/channel_store.h"
#include "vis/trace_data.h"

namespace vekt {

// Sums trapezoids of unit width, but only for pairs of samples on the same side of the level; a
// pair that straddles it adds to neither area. Values 0, 2, 2, 0, 0 at level 1 give above = 1 (the
// pair 2, 2), below = -1 (the pair 0, 0) and ratio 1. Fewer than two values give all zeros.
LineAreas line_areas(const std::vector<double>& v, double level) {
    LineAreas a;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const double p = v[i - 1], c = v[i];
        if (p >= level && c >= level) a.above += (p + c) / 2.0 - level;
        if (p <= level && c <= level) a.below += (p + c) / 2.0 - level;
    }
    if (a.below != 0.0)
        a.ratio = a.above / -a.below;
    else
        a.ratio = a.above > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
    return a;
}

namespace {

// Both ends are exclusive, and an infinite ratio or a ratio of 0 is never balanced.
bool balanced(double r) { return r > 0.98 && r < 1.02; }

// The switches and the axis are copies, while the rest are references, so results written through
// them land directly in the shared state and one loop can serve both lines.
struct LineRefs {
    std::uint8_t on, automatic;
    std::int32_t axis;
    float& height;
    float& above;
    float& below;
    std::uint8_t& balanced;
    HorizLineFill& fill;
};

}  // namespace

void generate_horiz_line_acc_fill(TraceDataState& s, ChannelStore& st, int marking_value) {
    if (!s.enable_2d_trace_cb_val) return;
    HorizLineState& h = s.horiz;
    HorizWhiteLineControls& c = h.horiz_white_line_controls;
    const std::int64_t n = st.target_events;
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    // The two sliders may have crossed, so the smaller offset gives the first sample and the
    // larger the last; both ends are included.
    const std::int64_t a = L + std::min(s.window.values_slider_value, s.window.values2_slider_value);
    const std::int64_t b = L + std::max(s.window.values_slider_value, s.window.values2_slider_value);
    // The 17 channels required here cover the highest one a line can read, 16.
    if (n <= 0 || a < 0 || b >= n || !s.table.has_row(0) ||
        static_cast<std::int64_t>(st.graph_data.size()) < 17 * n)
        return;
    const double amp = s.table.at(0, tf_amplitude);
    // Offsets 0, 0.5 and 1 put the zero line at -1.5, 0 and 1.5.
    const double zero_y = s.table.at(0, tf_offset) * 3.0 - 1.5;
    // With no amplitude every value sits on the zero line; there is no level to find.
    if (amp == 0.0) return;

    LineRefs lines[2] = {
        {c.line1_on, c.line1_auto, c.line1_axis, h.horiz_white_line1_f, c.line1_area_above, c.line1_area_below,
         c.line1_balanced, h.graph_data_d_horiz_line_fill},
        {c.line2_on, c.line2_auto, c.line2_axis, h.horiz_white_line2_f, c.line2_area_above, c.line2_area_below,
         c.line2_balanced, h.graph_data_d_horiz_line2_fill},
    };
    for (int li = 0; li < 2; ++li) {
        LineRefs& line = lines[li];
        // A line that is off keeps the areas and fill of its last computation.
        if (!line.on) continue;
        const int axis = std::clamp(line.axis, 0, 5);
        // Axes 0 to 2 are the channels themselves; 3 to 5 become 14 to 16.
        const int channel = axis < 3 ? axis : axis + 11;
        // The modulo makes a smoothed axis share the inversion flag of its raw counterpart.
        const bool invert = s.table.at(0, tf_group3_ticks + axis % 3) != 0.0f;
        std::vector<double> v(static_cast<std::size_t>(b - a + 1));
        for (std::int64_t i = a; i <= b; ++i) {
            const double x = st.at(channel, i) / 4096.0;
            v[static_cast<std::size_t>(i - a)] = invert ? -x : x;
        }
        // Inverts height = value x amp + zero_y: with amp 0.5 and zero_y 0, a height of 0.25 is
        // level 0.5.
        auto level_of = [&](double height) { return (zero_y - height) / -amp; };
        line.balanced = 0;
        LineAreas areas;
        if (!line.automatic) {
            areas = line_areas(v, level_of(line.height));
            line.balanced = balanced(areas.ratio) ? 1 : 0;
        } else {
            const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
            double hi = *mx * amp + zero_y;
            double lo = *mn * amp + zero_y;
            if (hi < lo) std::swap(hi, lo);
            double height = lo + (hi - lo) / 2.0;
            // Halves the interval between the trace's extreme heights, at most 41 times. A
            // constant trace has hi equal to lo and no area on either side, so it stops at once
            // with the line on the trace and balanced left at 0.
            for (int round = 0; round < 41; ++round) {
                areas = line_areas(v, level_of(height));
                if (balanced(areas.ratio)) {
                    line.balanced = 1;
                    break;
                }
                if (hi == lo) break;
                if (areas.ratio > 1.02) lo = height;
                if (areas.ratio < 0.98) hi = height;
                height = lo + (hi - lo) / 2.0;
            }
            line.height = static_cast<float>(height);
        }
        line.above = static_cast<float>(areas.above);
        line.below = static_cast<float>(areas.below);
        // Taken from the stored float height, so the fill and the crossings agree with the line as
        // it is kept.
        const double level = level_of(line.height);

        line.fill.fill_first = a;
        line.fill.values.resize(static_cast<std::size_t>(b - a + 1) * 4);
        for (std::int64_t i = a; i <= b; ++i) {
            const auto x = static_cast<float>(trace_x(i, L, R));
            float* f = &line.fill.values[static_cast<std::size_t>(i - a) * 4];
            f[0] = x;
            f[1] = static_cast<float>(v[static_cast<std::size_t>(i - a)]);
            f[2] = x;
            f[3] = static_cast<float>(level);
        }

        // Only the first line has crossings, so the second is finished here.
        if (li != 0) continue;
        h.crossover_first = a;
        // Zeroing every entry removes the strokes and flags of an earlier run.
        h.graph_data_d_horiz_line_crossover.assign(static_cast<std::size_t>(b - a + 1) * 4, 0.0f);
        h.graph_data_d_horiz_line_crossover_bool.assign(static_cast<std::size_t>(b - a + 1), 0);
        for (std::int64_t i = a + 1; i <= b; ++i) {
            const double p = v[static_cast<std::size_t>(i - 1 - a)], cur = v[static_cast<std::size_t>(i - a)];
            // A crossing belongs to the first sample below the level, and the loop starts at a + 1
            // because it needs the sample before.
            if (!(p > level && cur < level)) continue;
            const auto x = static_cast<float>(trace_x(i, L, R));
            float* m = &h.graph_data_d_horiz_line_crossover[static_cast<std::size_t>(i - a) * 4];
            m[0] = x;
            m[1] = static_cast<float>(level - 0.1);
            m[2] = x;
            m[3] = static_cast<float>(level + 0.1);
            h.graph_data_d_horiz_line_crossover_bool[static_cast<std::size_t>(i - a)] = 1;
        }
        if (c.mark_crossings) {
            int m = marking_value;
            if (m < 0) m = 1;
            if (m > 7) m = 7;
            std::int32_t* me = st.channel(87);
            for (std::int64_t i = a; i <= b; ++i) {
                // With m = 1 a crossing is written as 3; other samples in the range keep 1 or 3
                // and lose any other value. Samples outside a to b are untouched.
                if (h.graph_data_d_horiz_line_crossover_bool[static_cast<std::size_t>(i - a)])
                    me[i] = m + 2;
                else if (me[i] != m && me[i] != m + 2)
                    me[i] = 0;
            }
            // Channel 87 has just changed, so the runs are invalidated before the marked-event
            // graph data is transferred.
            invalidate_marked_event_runs(s);
            _3d_2d_marked_events_graph_data_transfer(s, st);
        }
    }
}

}  // namespace vekt
