/*
 * Fills a TraceTable with its default numbers, labels and enable flags. Constant records hold the
 * defaults, and one helper spreads a record over the 32 floats of a row. The numbers have to be
 * laid out first, because that step stores the user-channel count and the row total from which the
 * labels and flags are then sized and placed. All three share one row order: fixed traces, user
 * channels, differentials. The label step also sets the flags, ending with those of the fixed
 * rows.
 */
#include "vis/trace_table.h"

#include <algorithm>

namespace vekt {

namespace {

// Defaults of one box group. The ticks are stored even when the count is 0: build_trace_draws then
// ignores the ticks of groups 1 and 2 and draws just the first component of group 1, as for row
// 21.
struct Group {
    int count;
    int ticks[3];
};

// One row's defaults, with the numbered members named after the field they fill. Field 29 has no
// member because write_row sets it to zero. The values are doubles here and are narrowed to float
// when written.
struct RowDefault {
    const char* name;
    double f0, f1, f2, f3, f4, f5, f6;
    Group groups[3];
    int f28, f30, f31;
};

// Defaults of the fixed rows: amplitude, scale, offset, baseline, smoothing, window, largest
// window, the three box groups (count; ticks), bars shown, smallest window, repeat count.
constexpr RowDefault fixed_rows[trace_fixed_rows] = {
    {"Acceleration", 0.087, 500, 0.443, 3200, 1, 20, 200, {{3, {1, 1, 1}}, {3, {1, 1, 1}}, {3, {0, 0, 0}}}, 1, 2, 1},  // 0
    {"Magnetometry", 0.0667, 5000, 0.183, 3200, 1, 10, 500, {{3, {1, 1, 1}}, {3, {1, 1, 1}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 1
    {"Temperature", 0.15, 0.0684, 0.25, 23.6, 0, 0, 0, {{1, {1, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 2
    {"Pressure", 0.24, 0.0001511, 0.25, 3200, 1, 7, 2000, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {0, 0, 0}}}, 1, 2, 1},  // 3
    {"VeDBA", 0.1, 2000, 0.033, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 4
    {"VeSBA", 0.1, 2000, 0.033, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 5
    {"ODBA", 0.1, 2000, 0.033, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 6
    {"VeSBA+", 0.1, 2000, 0.033, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 7
    {"Pitch", 0.3, 5, 0.3, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {0, 0, 0}}}, 1, 2, 1},  // 8
    {"Roll", 0.3, 5, 0.3, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}}, 1, 2, 1},  // 9
    {"Heading", 0.3, 1, 0.3, 3200, 1, 7, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}}, 1, 2, 1},  // 10
    {"Variance", 0.3, 0.1, 0.3, 3200, 1, 0.1, 300, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 11
    {"GPS", 0.3, 0.5, 0.32, 3200, 0, 0.1, 200, {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 12
    {"Analogue", 0.16, 0.0001511, 0.17, 3200, 1, 10, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {0, 0, 0}}}, 1, 2, 1},  // 13
    {"Bitwise", 0.1, 2000, 0.3, 3200, 0, 0.1, 200, {{1, {1, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 14
    {"Battery", 0.3, 10, 0.3, 3200, 0, 0.1, 200, {{1, {1, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 15
    {"Gyro", 0.3, 2000, 0.3, 3200, 0, 0.1, 200, {{3, {0, 0, 0}}, {0, {0, 0, 0}}, {3, {0, 0, 0}}}, 1, 2, 1},  // 16
    {"Euler", 0.3, 2000, 0.3, 3200, 0, 0.1, 200, {{3, {1, 1, 1}}, {0, {0, 0, 0}}, {3, {0, 0, 0}}}, 1, 2, 1},  // 17
    {"Behavioural Cascade", 0.3, 2000, 0.3, 3200, 0, 0.1, 200, {{1, {1, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 18
    {"Marked Events", 0, 2000, 0, 3200, 0, 0, 200, {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 0, 2, 1},  // 19
    {"Acc Compass", 0.087, 500, 0.243, 3200, 1, 20, 1000, {{3, {1, 1, 1}}, {0, {1, 1, 1}}, {3, {0, 0, 0}}}, 1, 2, 1},  // 20
    {"Acc vectorial sum", 0.087, 1, 0.243, 3200, 0, 20, 200, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 21
    {"Acc sm vectorial sum", 0.087, 1, 0.243, 3200, 0, 20, 200, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 22
    {"Mag vectorial sum", 0.15, 1, 0.143, 3200, 0, 10, 500, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 23
    {"Mag sm vectorial sum", 0.15, 1, 0.143, 3200, 0, 10, 500, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 24
    {"Turning points", 0.15, 1, 0.143, 3200, 2, 26, 100, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 2, 10, 1},  // 25
    {"Acc vectorial sum+", 0.15, 1, 0.143, 3200, 0, 26, 100, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 2, 10, 1},  // 26
    {"Acc smoothed vectorial sum+", 0.15, 1, 0.143, 3200, 0, 26, 100, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}}, 2, 10, 1},  // 27
    {"Light", 0.15, 50, 0.143, 3200, 0, 26, 100, {{0, {1, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 2, 10, 1},  // 28
    {"PPAM", 0.15, 1, 0.143, 3200, 1, 26, 100, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 2, 10, 1},  // 29
    {"Pressure 2", 0.15, 0.0001511, 0.17, 3200, 1, 7, 2000, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {0, 0, 0}}}, 1, 2, 1},  // 30
    {"Temperature 2", 0.12, 0.0684, 0.1639, 23.6, 0, 0, 0, {{1, {1, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 31
    {"Pressure diff (P1-P2)", 0.15, 0.0001511, 0.17, 3200, 1, 7, 1000, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 32
    {"Audio trigger", 0.3, 1, 0.3, 0, 0, 0.1, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 33
    {"Activity", 0.3, 0.01, 0.3, 0, 0, 0.1, 200, {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 2, 1},  // 34
};

// Shared by every user channel. The name stays empty because write_row does not read it; the
// labels are made in create_3d_2d_smoothing_channels.
constexpr RowDefault user_row = {"", 0.15, 1, 0.143, 3200, 0, 26, 100, {{0, {1, 1, 1}}, {0, {1, 1, 1}}, {0, {0, 0, 0}}},
                                 2,  10,   1};
// Shared by all differential rows. One ticked box in group 1 and none counted in group 2.
constexpr RowDefault differential_row = {"", 1, 0.1, 0.243, 3200, 1, 1, 1000,
                                         {{1, {1, 0, 0}}, {0, {1, 0, 0}}, {0, {0, 0, 0}}}, 1, 1, 1};

// Overwrites a whole row, so earlier edits to it are lost. The table must already be large enough,
// since `at` does not check its range.
void write_row(TraceTable& t, int row, const RowDefault& d) {
    // Clearing first gives the fields that no default covers, 8 to 10, 15 to 17 and 22 to 24, a
    // known value of zero.
    for (int f = 0; f < _3d_2d_amp_offs_sliders_fields; ++f) t.at(row, f) = 0.0f;
    const double head[7] = {d.f0, d.f1, d.f2, d.f3, d.f4, d.f5, d.f6};
    for (int f = 0; f < 7; ++f) t.at(row, f) = static_cast<float>(head[f]);
    // A group's count and its ticks are not adjacent, so each has its own list of first fields.
    // The third tick of the second group, for example, lands in field 18 + 2 = 20.
    const int counts[3] = {tf_group1_count, tf_group2_count, tf_group3_count};
    const int ticks[3] = {tf_group1_ticks, tf_group2_ticks, tf_group3_ticks};
    for (int g = 0; g < 3; ++g) {
        t.at(row, counts[g]) = static_cast<float>(d.groups[g].count);
        for (int k = 0; k < 3; ++k) t.at(row, ticks[g] + k) = static_cast<float>(d.groups[g].ticks[k]);
    }
    t.at(row, tf_bars_shown) = static_cast<float>(d.f28);
    t.at(row, tf_smoothing_pending) = 0.0f;
    t.at(row, tf_window_min) = static_cast<float>(d.f30);
    t.at(row, tf_repeats) = static_cast<float>(d.f31);
}

}  // namespace

// Resets all the numbers but leaves labels and enable flags alone. A negative channel count is
// taken as 0. The total must be stored before the rows are written, as both the size and
// differential_row depend on it.
void initialise_3d_2d_amp_offs_sliders(TraceTable& t, int num_burst_chans) {
    t.num_burst_chans = std::max(num_burst_chans, 0);
    t.which_3d_2d_graphs_controls_total = trace_fixed_rows + t.num_burst_chans;
    // Without user channels this is (35 + 100) * 32 = 4320, so the minimum of 10,000 applies and
    // rows() gives 312. The table first grows at 178 user channels: 313 * 32 = 10,016. Rows past
    // the differentials stay zero, yet has_row accepts them.
    const std::size_t needed = static_cast<std::size_t>(t.which_3d_2d_graphs_controls_total + trace_differential_rows) *
                               _3d_2d_amp_offs_sliders_fields;
    // Many user channels would run past the 10,000 floats the load set-up provides: grow instead.
    t._3d_2d_amp_offs_sliders.assign(std::max<std::size_t>(10000, needed), 0.0f);
    // Three adjoining ranges; with 2 user channels they are rows 0 to 34, 35 to 36 and 37 to 136.
    for (int r = 0; r < trace_fixed_rows; ++r) write_row(t, r, fixed_rows[r]);
    for (int r = trace_fixed_rows; r < t.which_3d_2d_graphs_controls_total; ++r) write_row(t, r, user_row);
    for (int d = 0; d < trace_differential_rows; ++d) write_row(t, t.differential_row(d), differential_row);
}

std::string fixed_trace_name(int row, bool power_option) {
    // A row outside the fixed range gives an empty string instead of reading past the defaults.
    if (row < 0 || row >= trace_fixed_rows) return {};
    if (row == 22 && power_option) return "Power";
    return fixed_rows[row].name;
}

// Puts the flags of the fixed rows back to their defaults, dropping any choice made since. Flags
// of later rows are not changed.
void create_3d_2d_smoothing_channels_enables(TraceTable& t) {
    const auto rows_needed =
        static_cast<std::size_t>(t.which_3d_2d_graphs_controls_total + trace_differential_enable_flags);
    // The list only grows, so flags already present survive, and added ones start at 0. With a
    // total of 35 it needs 535 entries.
    if (t._3d_2d_channels_enabled.size() < rows_needed) t._3d_2d_channels_enabled.resize(rows_needed, 0);
    for (int r = 0; r < trace_fixed_rows; ++r) {
        const bool on = r <= 4 || r == 19 || r == 34;
        t._3d_2d_channels_enabled[static_cast<std::size_t>(r)] = on ? 1 : 0;
    }
}

// Expects num_burst_chans and the row total to be set already, since they decide where each label
// goes.
void create_3d_2d_smoothing_channels(TraceTable& t, bool power_option, const std::vector<std::string>& user_names,
                                     const std::vector<std::string>& differential_names) {
    const int total = t.which_3d_2d_graphs_controls_total;
    // Drops all old labels, so none from an earlier load remains when the row total changes.
    t._3d_2d_smoothing_channels.assign(static_cast<std::size_t>(total) + differential_names.size(), std::string());
    for (int r = 0; r < trace_fixed_rows; ++r)
        t._3d_2d_smoothing_channels[static_cast<std::size_t>(r)] = fixed_trace_name(r, power_option);
    for (int k = 0; k < t.num_burst_chans; ++k) {
        // A channel without a supplied name gets its number counted from 1: with two names, the
        // third channel becomes "User Ch 3". Names beyond the channel count are not used.
        const std::string name = k < static_cast<int>(user_names.size()) ? user_names[static_cast<std::size_t>(k)]
                                                                        : std::to_string(k + 1);
        t._3d_2d_smoothing_channels[static_cast<std::size_t>(trace_fixed_rows + k)] = "User Ch " + name;
    }
    // Places label d at the row differential_row(d) gives, which is where build_trace_overlay
    // looks it up.
    for (std::size_t d = 0; d < differential_names.size(); ++d)
        t._3d_2d_smoothing_channels[static_cast<std::size_t>(total) + d] = "Diff " + differential_names[d];
    // Bounds the loops over differentials in build_trace_draws and build_trace_overlay.
    t._3d_2d_diffs_count = static_cast<std::int32_t>(differential_names.size());
    const auto rows_needed = static_cast<std::size_t>(total + trace_differential_enable_flags);
    // Must come before the loop below, which writes up to total + 499.
    if (t._3d_2d_channels_enabled.size() < rows_needed) t._3d_2d_channels_enabled.resize(rows_needed, 0);
    // Switches on all 500 flags, however many differentials have names.
    for (int d = 0; d < trace_differential_enable_flags; ++d)
        t._3d_2d_channels_enabled[static_cast<std::size_t>(total + d)] = 1;
    create_3d_2d_smoothing_channels_enables(t);
}

}  // namespace vekt
