#pragma once
// Settings mirrors of the export controls. The "What to save" choices are mirrored as integers
// 0 or 1 under the check box's name with the ending `_val` (three exceptions keep older names:
// `save_smooth_vedba_val`, `save_mag_spd_val`, `save_mag_spd_vecsum_val`). They are written by
// `sync_save_params` just before an export and by resync.
namespace vekt {

struct ExportMirrors {
    // Range choice and kind of output.
    int save_split_cb_val = 1;
    int extremes_cb_value = 0;
    int output_raw_cb_val = 0;
    int data_resolution_value = 4;  // undersampling step r, 1..300

    // "What to save" choices.
    int save_counter_val = 1;
    int save_total_event_number_val = 1;
    int save_local_event_number_val = 1;
    int save_behaviour_val = 1;
    int save_file_name_val = 1;
    int save_accel_x_val = 1;
    int save_mag_x_val = 1;
    int save_temperature_val = 1;
    int save_pressure_val = 1;
    int save_gyro_val = 1;
    int save_euler_val = 1;
    int save_datetime_val = 1;
    int save_date_val = 1;
    int save_sepDDMMYY_val = 1;
    int save_time_val = 1;
    int save_time_inc_decimal_val = 1;
    int save_total_time_val = 1;
    int save_time_decimal_val = 1;
    int save_time_separates_val = 1;
    int save_analogue_val = 1;
    int save_light_val = 1;
    int save_battery_val = 1;
    int save_cyto_val = 0;
    int save_accel_x_smooth_val = 1;
    int save_acc_vec_sum_val = 1;
    int save_acc_sm_vec_sum_val = 1;
    int save_angular_velocity_val = 1;
    int save_vedba_val = 1;
    int save_velms_val = 1;
    int save_velvedba_val = 1;
    int save_turning_points_val = 1;
    int save_fft_val = 0;
    int save_fft_sweep_val = 0;
    int save_fft_zero_crossings_val = 0;
    int save_fft_zero_crossings_manual_val = 0;
    int save_vesba_val = 1;
    int save_anim_g_val = 1;
    int save_odba_val = 1;
    int save_dynamic_accel_x_val = 1;
    int save_smoothed_pressure_val = 1;
    int save_altitude_smoothed_val = 1;
    int save_pressure_changed_val = 1;
    int save_altitude_changed_val = 1;
    int save_median_pressure_val = 1;
    int save_median_mag_x_val = 1;
    int save_accel_x_sub_mean_val = 1;
    int save_gps_long_lat_alt_val = 1;
    int save_norm_mag_val = 1;
    int save_fly_accel_val = 1;
    int save_fly_accel_s_val = 1;
    int save_mag_smoothed_val = 1;
    int save_AAV_val = 1;
    int save_bitwise_val = 1;
    int save_smooth_vedba_val = 1;
    int save_PAM_val = 1;
    int save_mag_spd_val = 1;
    int save_mag_spd_vecsum_val = 1;
    int save_spd_mag_vecsum_smooth_val = 1;
    int save_mag_heading_val = 1;
    int save_mag_vec_sum_val = 1;
    int save_mag_vec_sum_smooth_val = 1;
    int save_pitch_val = 1;
    int save_analogue_sm_val = 1;
    int save_activity_val = 1;
    int save_exp_bldr_marked_val = 1;
    int save_cumulative_heading_val = 1;
    int save_DR_LLA_val = 1;
    int save_differentials_val = 1;
};

}  // namespace vekt
