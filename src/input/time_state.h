#pragma once
// State of the time base: the rate, the start date, the offsets and the correction points.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int max_time_correction_points = 100;

struct time_correction_points {
    std::int32_t count = 0;  // points in use, 0 ... 100
    std::array<std::int64_t, max_time_correction_points> sample{};  // whole-file sample index
    std::array<double, max_time_correction_points> seconds_per_sample{};
    std::array<std::int32_t, max_time_correction_points> day{}, month{}, year{};
    std::array<std::int32_t, max_time_correction_points> hour{}, minute{}, second{};
    std::uint8_t previous_hover = 0, next_hover = 0, delete_hover = 0, apply_hover = 0;
    std::uint8_t extrapolate_back_hover = 0, extrapolate_back = 0;
    std::uint8_t extrapolate_forward_hover = 0, extrapolate_forward = 0;
    std::uint8_t spare_hover = 0;
    std::int32_t current = 0;
    std::array<std::string, max_time_correction_points> label{};
};

struct TimeState {
    time_correction_points time_Correction_Points;

    std::int32_t global_sampling_freq = 800;
    double subtract_decimal_seconds = 0;  // seconds taken off every sample's decimal part
    std::int32_t hour_offset_val = 0, minute_offset_val = 0, second_offset_val = 0;
    std::int64_t total_offset_val = 0;
    std::int32_t offset_day_counter = 0;
    // Start values 1 and 3 ("none applied"): a time/date/offsets file written before any
    // offset was applied carries them, so reading it back offers to apply its date.
    bool time_date_offsets_applied = true;
    bool date_has_been_set = false;
    std::int64_t tdo_left_white_line_value = 0;
    std::int32_t tdo_left_white_line_value_day = 0, tdo_left_white_line_value_month = 0,
                 tdo_left_white_line_value_year = 0;
    std::int64_t tdo_time_difference_in_seconds = 0;
    std::int32_t tdo_time_adjust_mode = 3;  // 0 addition, 1 from the white line, 2 zero time, 3 none
    bool adjust_all_time = false;
    bool loading_tdo = false;
    // Days, hours, minutes and seconds of a stored difference applied to every sample.
    std::int32_t tdo_diff_days = 0;

    bool best_guess_frequency_possible = true;
    bool best_guess_frequency_done = false;
    bool col_timing_created = false, cap_timing_created = false, vekt_timing_created = false;

    // Daily duty cycle of the logger: `on` recorded days, then `off` skipped days (0: none).
    std::int32_t duty_cycle_on_days = 0, duty_cycle_off_days = 0;
    std::vector<std::int64_t> daily_duty_cycle_jump_points;

    // Lower flag bits that come from combined analogue channels (0 = none).
    std::int32_t combined_analogue_local = 0;
    // ms per sample for vekt files that carry their own milliseconds.
    bool vekt_has_time_channels = false;
    // The comma-text "Goose ECG data" layout: 18-second blocks marked in channel 39.
    bool goose_ecg = false;
    // 32 GB-card files: the start date is applied automatically once per file.
    bool auto_start_date = false;
};

}  // namespace vekt
