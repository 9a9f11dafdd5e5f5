#pragma once
// The trace table: one row of 32 floats per in-view trace (amplitude, scale, offset, baseline,
// smoothing, component boxes and their ticks), the trace names and which rows are drawn.
// Rows 0..34 are the fixed traces, then one row per user channel of a text file, then the
// differential channels from `which_3d_2d_graphs_controls_total` on.
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int _3d_2d_amp_offs_sliders_fields = 32;
inline constexpr int trace_fixed_rows = 35;
inline constexpr int trace_differential_rows = 100;
inline constexpr int trace_differential_enable_flags = 500;

// Field numbers of a row.
enum TraceField : int {
    tf_amplitude = 0,
    tf_scale = 1,
    tf_offset = 2,
    tf_baseline = 3,
    tf_smoothing = 4,
    tf_window = 5,
    tf_window_max = 6,
    tf_group1_count = 7,
    tf_group1_ticks = 11,
    tf_group2_count = 14,
    tf_group2_ticks = 18,
    tf_group3_count = 21,
    tf_group3_ticks = 25,  // invert ticks; field 25 of rows 8..10 selects circular handling
    tf_bars_shown = 28,
    tf_smoothing_pending = 29,
    tf_window_min = 30,
    tf_repeats = 31,
};

struct TraceTable {
    std::vector<float> _3d_2d_amp_offs_sliders;
    std::int32_t num_burst_chans = 0;
    std::int32_t which_3d_2d_graphs_controls_total = trace_fixed_rows;
    std::int32_t which_3d_2d_graphs_controls_locked_val = -1;  // row of the control panel
    std::vector<std::string> _3d_2d_smoothing_channels;       // trace labels, one per row
    std::vector<std::uint8_t> _3d_2d_channels_enabled;         // one flag per row
    std::int32_t _3d_2d_diffs_count = 0;

    std::int32_t rows() const {
        return static_cast<std::int32_t>(_3d_2d_amp_offs_sliders.size() / _3d_2d_amp_offs_sliders_fields);
    }
    bool has_row(int row) const { return row >= 0 && row < rows(); }
    // Field f of a row; the caller keeps row and field in range (see has_row).
    float& at(int row, int f) {
        return _3d_2d_amp_offs_sliders[static_cast<std::size_t>(row) * _3d_2d_amp_offs_sliders_fields +
                                       static_cast<std::size_t>(f)];
    }
    float at(int row, int f) const {
        return _3d_2d_amp_offs_sliders[static_cast<std::size_t>(row) * _3d_2d_amp_offs_sliders_fields +
                                       static_cast<std::size_t>(f)];
    }
    int differential_row(int d) const { return which_3d_2d_graphs_controls_total + d; }
};

// Writes every row: the fixed rows, `num_burst_chans` user-channel rows and 100 differential
// rows. The table holds at least 10,000 floats and grows when more rows are needed.
void initialise_3d_2d_amp_offs_sliders(TraceTable& t, int num_burst_chans);

// The fixed name of row r (0..34), with row 22 reading "Power" under the power option.
std::string fixed_trace_name(int row, bool power_option);

// Writes the labels of all rows and the enable flags after a load: rows 0-4, 19 and 34 on,
// the other fixed rows off, the differential rows on, user-channel rows keep their flags.
void create_3d_2d_smoothing_channels(TraceTable& t, bool power_option, const std::vector<std::string>& user_names,
                                     const std::vector<std::string>& differential_names);
void create_3d_2d_smoothing_channels_enables(TraceTable& t);

}  // namespace vekt
