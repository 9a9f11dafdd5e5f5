#pragma once
// Work state of the derived channels: change flags, the facts of the loaded file they need, the
// smoothing parameters of the in-view trace rows, the heading filters and the computed readouts.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "channels/range_blocks.h"
#include "store/default_init_allocator.h"

namespace vekt {

// Facts of the loaded file that the derived channels read. The load pipeline fills them.
struct DeriveFileFacts {
    bool gps = false;                 // the split carries GPS fixes (channel 18 = 4095 at a fix)
    bool undersampled = false;        // undersampled converted file: offsets, smoothing skipped
    bool raw = false;                 // sector-record file
    bool recompute_offsets_always = false;  // column text, "Goose ECG data", by-day loads
    bool keller = false;              // depth sensor: channel 7 in bar x 100000
    bool pressure_computed_on_load = false;
    bool multi_split = false;         // the file has more than one split
    bool skip_pressure_after_subtract = false;  // cytometry, fly-wire or undersampled file
    bool before_main_loop = true;     // the load is still in its post-load chain
    bool realtime = false;
};

// One in-view trace row as far as smoothing is concerned (fields 5, 25 and 31 of the trace table).
struct TraceSmoothing {
    float window = 7.0f;     // field 5
    float circular = 0.0f;   // field 25 (rows 8-10: 0 linear, otherwise circular)
    float repeats = 1.0f;    // field 31, rounded toward zero where used
};

// The rows of the trace table that the derived channels read, with their default settings.
// Row numbers: 0 acceleration, 3 pressure, 4 VeDBA, 5 VeSBA, 6 ODBA, 7 VeSBA+, 8 pitch, 9 roll,
// 10 heading, 11 variance, 13 analogue, 20 compass acceleration, 29 PPAM, 30 pressure 2,
// 32 pressure difference.
struct TraceSmoothingRows {
    static constexpr int count = 35;
    std::array<TraceSmoothing, count> rows{};
    TraceSmoothingRows() { rows[32].window = 7.0f; }
    int repeats(int row) const { return static_cast<int>(rows[static_cast<std::size_t>(row)].repeats); }
};

// Scalar Kalman filter with measurement noise 10 and process noise q.
struct ScalarKalman {
    double q = 0.005;
    double estimate = 0.0;
    double error = 0.0;
    double gain = 0.0;
    double step(double input) {
        gain = error / (error + 10.0);
        estimate = estimate + gain * (input - estimate);
        error = (1.0 - gain) * error + q;
        return estimate;
    }
    void reset() { estimate = 0.0; error = 0.0; gain = 0.0; }
};

// The white-line statistics (sums in g, means in g, pressure extremes, point readouts).
struct VedbaReadout {
    std::int64_t first = 0, last = 0, count = 0;  // samples first..last inclusive
    double vedba_sum_value = 0, vesba_sum_value = 0, odba_sum_value = 0, odba_sm_sum_value = 0;
    double vedba_smoothed_sum_value = 0, acc_sm_vect_sum_plus_sum_value = 0, acc_vect_sum_plus_sum_value = 0;
    double animal_stat_sum_value = 0, animal_sm_stat_sum_value = 0;
    double mean_vedba = 0, mean_vesba = 0, mean_odba = 0, mean_odba_sm = 0, mean_vedba_smoothed = 0;
    double acc_sm_vect_sum_plus_mean = 0, acc_vect_sum_plus_mean = 0, animal_stat_mean = 0, animal_sm_stat_mean = 0;
    std::array<double, 3> mean_dyn{};       // channels 29-31 in g
    std::array<double, 3> mean_static{};    // channels 14-16 in g
    std::array<double, 3> var_acc{};        // mean of channels 41-43 / 4096
    std::array<double, 3> stan_dev_acc{};
    double max_pressure = 0, min_pressure = 0, max_pressure_sm = 0, min_pressure_sm = 0;
    // Point readouts at the left [0] and right [1] white line.
    std::array<double, 2> heading{}, heading_sm{}, cumulative_heading{};
    std::array<std::array<double, 3>, 2> dyn_at_line{};
    bool circular_means = false;
    double compass_heading_mean = 0, compass_heading_mean_r = 0;
    double compass_heading_sm_mean = 0, compass_heading_sm_mean_r = 0;
};

// Where the white lines and the visible window are, for the statistics between the lines.
struct WhiteLineRange {
    std::int64_t Left_extreme_value = 0;
    std::int64_t Right_extreme_value = 0;
    std::int64_t values_slider_value = 0;   // left line, offset from Left_extreme_value
    std::int64_t values2_slider_value = 0;  // right line
    bool gps_ptp_values_sliders = false;
    bool show_heading = false;              // heading trace or the 2D traces shown
};

// Heading turning points of the loaded split, one entry per sample: the circular dispersion of
// the smoothed heading, the flag and turn angle (degrees) at a detected turn, and the copies the
// exports read. The detection sizes them for the split when it runs; empty until then.
struct TurningPoints {
    std::vector<float> turning_points;
    std::vector<std::uint8_t> turning_points_detected;
    std::vector<float> turning_points_detected_angle;
    std::vector<float> turning_points_export;
    std::vector<std::uint8_t> turning_points_detected_export;
    std::vector<float> turning_points_detected_angle_export;
    std::vector<std::int64_t> chgpt_array;       // change points, split samples
    double average_circ_sd = 0;
    double turning_point_angle_threshold = 30;  // degrees
};

struct DerivedState {
    DeriveFileFacts facts;
    TurningPoints turning;
    TraceSmoothingRows trace_rows;

    // Change flags of the acceleration hub.
    bool vedba_first_set = false;
    bool vedba_changed = false;
    bool acc_smoothing_level_adjusted = false;
    bool mag_smoothing_changed = false;
    bool reload_set_accel_mag_offsets = false;
    bool calc_differentials = false;
    bool set_acc_offsets = false;
    bool apply_scales_after_load = false;  // the scale "Set" asked for a reload with new scales

    // Acceleration offsets X, Y, Z (g), scales X, Y, Z, magnetometer offsets X, Y, Z (counts).
    std::array<float, 9> _2d_graphs_acc_mag_corrections_acc_offset_scale_vals{0, 0, 0, 1, 1, 1, 0, 0, 0};
    float magxoff = 0, magyoff = 0, magzoff = 0;
    double magspdxoff = 0, magspdyoff = 0, magspdzoff = 0;  // speed sensor's magnetometer, counts
    // First of the three channels the magnetometer smoothing reads: the decoded copy 134-136, or
    // the ellipsoid-corrected 147-149 while that correction is applied.
    int mag_smoothing_source_x = 134;

    // Force-power form of channel 143 (set from the in-view panel).
    float vecsum_force_power_mass = 1.0f;
    float vecsum_force_power_velocity = 1.0f;
    int vecsum_force_power_post_smooth = 2;

    double vedba_smoothed_min_val = 0, vedba_smoothed_max_val = 0;

    // Orientation state.
    bool lq = true;                              // vector-pair method
    bool do_not_calc_heading = false;
    bool heading_or_magnetometry_present = true;
    bool magnetic_heading_correction = false;
    double old_heading_correction_val = 0.0;
    double compass_heading_pitch = 0, compass_heading_roll = 0, compass_heading_to3d = 0;
    bool qm_orientation_auto = false;
    bool orientation_qm_rev_roll = false;
    int median_filter_window = 0;                // magnetometer median window (0 = none)
    ScalarKalman KALMANx{0.005}, KALMANy{0.005}, KALMANx2{10.0}, KALMANy2{10.0};
    std::array<bool, 72> heading_sector_flags{};

    // Pressure.
    std::int32_t pressure_min = 0, pressure_max = 0, pressure_centre = 0;
    std::array<double, 20> maxminarray{};        // min, max pairs per distance-selection entry
    // Entry e (1..9) is the pair 2e, 2e + 1 of channels 7, 32, 6, (0 .. sample count), 9, 28, 57, 47, 87.
    std::array<std::int32_t, 10> radius_range_div{0, 100000, 100000, 100, 1, 4096, 4096, 4096, 4096, 1};
    std::string pressure_string = "Pressure mbar";
    bool depth_in_metres = false;

    VedbaReadout readout;
    RangeBlocks range_blocks;  // block sums behind the readouts between the white lines

    // Set by the workers when the traces or the visualisations that follow the visible window must
    // be refreshed; the view side consumes them.
    bool traces_dirty = false;
    bool rebuild_visualisations = false;

    // Scratch: the kernel's scratch channel and the circular-smoothing sines and cosines.
    std::vector<std::int32_t> graph_data_temp_for_smoothing;
    // (Sized for the split and written in full before each read: never zeroed.)
    UninitVector<double> sin_heading, cos_heading;
    // The roll's own, so the roll is smoothed beside the pitch and the heading.
    std::vector<std::int32_t> roll_smoothing_temp;
    UninitVector<double> roll_sines, roll_cosines;
    std::vector<double> variance_values;   // source values of the variance channel
};

}  // namespace vekt
