#pragma once
// The values overlay (a table of values read at the two white lines, one row per line group),
// the time texts of the white lines and their time difference.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

struct ChannelStore;
struct TraceDataState;

inline constexpr int overlay_fixed_rows = 51;

struct OverlayRow {
    std::vector<int> codes;             // per line: number of value columns it shows (1..3)
    std::vector<int> colours;           // per line: colour index, role + 1 of the 2D scheme; 0 = none
    std::vector<std::string> captions;  // per line
    std::vector<double> values;         // the row's values, rebuilt on every readout refresh
};

// The scheme role of an overlay colour index, or -1 for none (0) and the differential colours.
int overlay_colour_role(int colour_index);

// White-line statistics computed by the derived-channel code (sums, means, variances over the
// stretch between the white lines); the readouts only place them.
struct WhiteLineStats {
    std::array<double, 3> acc_sm_mean{}, acc_variance{}, acc_stddev{};
    double vecsum_plus_mean = 0, sm_vecsum_plus_mean = 0;
    double vedba_sum = 0, vedba_sm_sum = 0, vedba_mean = 0, vedba_sm_mean = 0, vedba_variance = 0, vedba_stddev = 0;
    double vesba_sum = 0, vesba_mean = 0, vesba_variance = 0, vesba_stddev = 0;
    double odba_sum = 0, odba_sm_sum = 0, odba_mean = 0, odba_sm_mean = 0;
    double vesbap_sum = 0, vesbap_sm_sum = 0, vesbap_mean = 0, vesbap_sm_mean = 0, vesbap_variance = 0,
           vesbap_stddev = 0;
    double pressure_min = 0, pressure_max = 0, pressure_sm_min = 0, pressure_sm_max = 0;
    double heading_mean = 0, heading_sm_mean = 0;
};

struct DifferentialSeries {
    std::span<const float> values;  // one value per sample of the split
    bool ticked = true;
};

struct ReadoutInputs {
    std::int64_t split_start = 0;          // whole-file index of the split's first sample
    std::int64_t file_sector_divisor = 1;  // samples per sector
    double magxoff = 0, magyoff = 0, magzoff = 0;
    bool disp_press_metres = false;
    int keller = -1;
    double ground_pressure = 1000.0;  // P0 of the pressure altitude, mbar
    bool orv_file = false;
    bool min_max_mean_options = false;  // any of the min/max/mean option boxes ticked
    bool differential_channels_display_on_overlay_cb_val = false;
    WhiteLineStats stats;
    std::span<const std::uint8_t> turning_points_detected;
    std::span<const float> turning_points_detected_angle;
    std::span<const float> new_3d_dr_array_export;   // four per sample
    std::vector<std::span<const float>> burst_data;  // user channels
    std::vector<DifferentialSeries> differentials;
};

struct OverlayState {
    std::vector<OverlayRow> rows;
    std::vector<std::array<double, 4>> differential_channels_left_right_whitelines_values;
    std::string trace_slider_time;   // left white line
    std::string trace2_slider_time;  // right white line
    std::array<std::string, 3> trace_slider_time_extd;
    std::string trace_delta_Text;  // samples between the lines
    std::string time_delta;        // the time difference "d:hh:mm:ss.fff"
};

// Rebuilds rows, codes, colours and captions, then one row per differential channel.
void create_2d_in_3d_channel_labels(OverlayState& o, bool power_option,
                                    const std::vector<std::string>& differential_names);

// Recomputes every readout at the white lines. Returns false, leaving everything unchanged,
// when a white line (L + its offset) lies outside the split.
bool update_text_value_boxes_with_slider_and_time_position(TraceDataState& s, const ChannelStore& st,
                                                           const ReadoutInputs& in);

// Time of day at a sample: "hh:mm:ss" with seconds + milliseconds (channels 12, 11, 10, 40).
std::string sample_time_text(const ChannelStore& st, std::int64_t i);
// "dd/mm/year" of a sample (channels 17, 58, 59).
std::string sample_date_text(const ChannelStore& st, std::int64_t i);
// Milliseconds since a fixed epoch from the sample's date and time; samples without a valid
// date count days from the day channel alone.
std::int64_t sample_absolute_ms(const ChannelStore& st, std::int64_t i);
// "d:hh:mm:ss[.fff]" between two samples, earlier sample first whatever the order given.
std::string time_difference_text(const ChannelStore& st, std::int64_t a, std::int64_t b);

}  // namespace vekt
