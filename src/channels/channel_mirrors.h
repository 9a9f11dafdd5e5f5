#pragma once
// Settings mirrors of the derived-channel controls ("2D Sliders" page and the orientation panel).
// Written by resync (and by the reactions that must see a new value before the sweep), read by the
// derived-channel workers instead of the controls.
namespace vekt {

struct ChannelMirrors {
    // Acceleration offsets: slider position 250 = 0 g, one step = 0.001 g.
    int accx_offset_slider_val = 250;
    int accy_offset_slider_val = 250;
    int accz_offset_slider_val = 250;
    int vedba_slider_val = 20;          // acceleration smoothing window (channels 14-16)
    bool set_vedba_level_cb_val = false;  // hidden box raised by the smoothing "Set"
    int smooth_Range = 80;              // textBox1 value clamped to 2..450
    int vedba_window_width_val = 80;    // running-mean window of the VeDBA family
    bool vedba_component_x_cb_val = true;
    bool vedba_component_y_cb_val = true;
    bool vedba_component_z_cb_val = true;
    bool vesba_component_x_cb_val = true;
    bool vesba_component_y_cb_val = true;
    bool vesba_component_z_cb_val = true;
    bool odba_component_x_cb_val = true;
    bool odba_component_y_cb_val = true;
    bool odba_component_z_cb_val = true;
    bool acc_vec_sum_consists_x_val = true;
    bool acc_vec_sum_consists_y_val = true;
    bool acc_vec_sum_consists_z_val = true;
    bool vecsum_force_power_cb_val = false;
    int vedba_smoothing_val = 7;        // channel 111
    int odba_smoothing_val = 7;         // channel 128
    int vesba_smoothing_val = 7;        // channel 65
    int animal_g_smoothing_val = 7;     // channel 66
    int variance_smoothing_slider_val = 20;  // channel 171
    int ppam_smoothing_slider_val = 5;       // channel 170
    bool ppam_invert_cb_val = false;
    double pam_amplitude_scale_tb_val = 100.0;
    int magnetometer_smoothing_val = 10;     // magnetometer smoothing window (channels 108-110)
    // Source of the normalised magnetometer (73-75): 0 raw minus offsets, 1 smoothed, 2 medians.
    int combo_data_set_norm_raw_or_smooth_val = 1;
    int geomag_median_filter_slider_val = 5;  // heading median window over 108-110
    bool apply_mag_med_x_cb_val = true;       // axes that take the heading median
    bool apply_mag_med_y_cb_val = true;
    bool apply_mag_med_z_cb_val = true;

    // Orientation. Axis codes: 0 = X, 1 = Y, 2 = Z.
    int mag_heading_combo1_val = 0;
    int mag_heading_combo2_val = 1;
    int mag_heading_combo3_val = 2;
    int mag_heading_pitch_combo_val = 0;
    int mag_heading_roll_combo_val = 1;
    // Signs of the three heading components, the pitch axis and the roll axis (+1 or -1).
    int compass_1_neg_val = -1;
    int compass_2_neg_val = -1;
    int compass_3_neg_val = -1;
    int compass_4_neg_val = 1;
    int compass_5_neg_val = 1;
    bool mag_compass_final_pitch_invert_cb_val = false;
    bool mag_compass_final_roll_invert_cb_val = false;
    double heading_correction_val = 0.0;     // degrees
    bool heading_heave_1g_correction_cb_val = false;
    double heading_heave_1g_correction_tb_val = 0.2;  // tolerance in g
    bool apply_median_filter_heading_mag_cb_val = false;
    int compass_heading_acc_smoothing_slider_val = 20;
    int pitch_smoothing_val = 7;
    int roll_smoothing_val = 7;
    int heading_smoothing_val = 7;
    int angular_velocity_stepping_slider_val = 100;
    int aav_dh_tb_val = 5;
    int aav_dp_tb_val = 5;
    int aav_dr_tb_val = 5;
    bool cumulative_heading_cb_val = false;
    bool kalman_filter_smoothed_heading_cb_val = false;
    bool quilmar_3d_heading_cb_val = false;

    // Pressure, depth, altitude and analogue.
    int pressure_smoothing_slider_val = 7;
    int alt_press_delta_step_tb_val = 40;
    double pressure_subtract_tb_val = 0.0;   // in the sensor's own unit
    // P0 of the barometric altitude in mbar ("Ground pressure"): positive and finite.
    double ground_pressure_val = 1000.0;
    bool pressure_is_depth_not_barometric_cb_val = false;
    bool depth_is_metres_not_pressure_cb_val = false;
    bool altitude_cb_val = false;
    int analogue_smoothing_slider_val = 20;
    bool CB5b_val = false;
    bool disp_press_metres_val = false;      // "Metres?": overlay pressure readouts in metres
};

}  // namespace vekt
