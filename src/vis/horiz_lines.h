#pragma once
// Two horizontal lines over the acceleration trace between the white lines: the areas of the
// curve above and below each line, an automatic balancing of line height, the area fill and the
// down-crossings of line 1, which can be written into the marked events.
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

struct ChannelStore;
struct TraceDataState;

struct HorizWhiteLineControls {
    std::uint8_t line1_on = 0, line2_on = 0, line1_auto = 0, line2_auto = 0, mark_crossings = 0;
    std::int32_t line1_axis = 0, line2_axis = 0;  // 0..2 raw x, y, z (channels 0..2); 3..5 smoothed (14..16)
    float line1_area_above = 0, line1_area_below = 0, line2_area_above = 0, line2_area_below = 0;
    std::uint8_t line1_balanced = 0, line2_balanced = 0;
};

// Fill of one line over samples fill_first..: per sample x, value, x, level (data units).
struct HorizLineFill {
    std::int64_t fill_first = 0;
    std::vector<float> values;
};

struct HorizLineState {
    // Heights in scene units (y up, -1.5 .. 1.5 across the view). 1.5 is the top edge: a line
    // there has not been placed yet and is not drawn.
    float horiz_white_line1_f = 1.5f;
    float horiz_white_line2_f = 1.5f;
    HorizWhiteLineControls horiz_white_line_controls;
    HorizLineFill graph_data_d_horiz_line_fill;
    HorizLineFill graph_data_d_horiz_line2_fill;
    // Down-crossings of line 1 over samples crossover_first..: per sample x, y, x, y (an empty
    // stroke where there is none) and one flag per sample.
    std::int64_t crossover_first = 0;
    std::vector<float> graph_data_d_horiz_line_crossover;
    std::vector<std::uint8_t> graph_data_d_horiz_line_crossover_bool;
};

struct LineAreas {
    double above = 0.0;
    double below = 0.0;  // a negative sum
    double ratio = 0.0;  // above / -below; 0 when both are 0, +inf when only below is 0
};
LineAreas line_areas(const std::vector<double>& values, double level);

// Recomputes both lines, their areas and fills; with mark_crossings set, writes the crossings of
// line 1 into channel 87: the marking value m + 2, m being `marking_value` held to 0..7 (below 0
// counts as 1) so that m + 2 is still a marked-event value.
void generate_horiz_line_acc_fill(TraceDataState& s, ChannelStore& st, int marking_value);

}  // namespace vekt
