// Controls of the derived channels: the "2D Sliders" page (acceleration, VeDBA family, variance,
// PPAM, pitch/roll, pressure and analogue panels) and the orientation panel.
#include <algorithm>

#include "app/annotate/band_heights.h"
#include "app/channels/channel_handlers.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "channels/variance_ppam.h"
#include "app/common/mirrors.h"
#include "app/common/control_areas.h"
#include "app/common/page_names.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

const char* const sliders_page = pages::sliders;
const char* const orientation_page = "QM Orientation / mag offsets";

using CM = ChannelMirrors;

// Takes the binding by value and moves it into the definition, then returns the same definition so
// that a caller can go on setting it up.
ControlDef& watched(ControlDef& d, MirrorBinding b) {
    d.mirror = std::move(b);
    d.watched = true;
    return d;
}

// Adds a button and attaches its handler. The handler goes straight into the definition held by
// the table, as add returns a reference to it.
ControlDef& on_click(ControlTable& t, ControlId name, const char* caption, const char* page, Handler h) {
    ControlDef& d = t.add(button(name, caption, page));
    d.on_click = std::move(h);
    return d;
}

// The fallback is captured by value, because the binding is called long after this function has
// returned. Text that does not parse gives the fallback, and the box keeps what was typed.
MirrorBinding bind_double_text(double CM::*member, double fallback) {
    return bind_mirror<double, CM>(member, [fallback](const ControlState& s) { return parse_double_or(s.text, fallback); });
}

}  // namespace

// Fills the table panel by panel. A slider's three numbers are its lowest, highest and starting
// value, and many of the limits are repeated in the Set handlers, so change both together.
// References returned by add are used up before the next add, so nothing here depends on
// definitions staying at one address while the table grows.
void add_channel_controls(ControlTable& t) {
    // Acceleration offsets and scales.
    constexpr ControlId offset_sliders[3] = {ctl::accx_offset_slider, ctl::accy_offset_slider, ctl::accz_offset_slider};
    // Runs parallel to offset_sliders: the same index must name the slider and its mirror, or
    // moving one axis would change another.
    int CM::*offset_mirrors[3] = {&CM::accx_offset_slider_val, &CM::accy_offset_slider_val, &CM::accz_offset_slider_val};
    for (int a = 0; a < 3; ++a)
        watched(t.add(slider(offset_sliders[a], "Acceleration offsets", sliders_page, 0, 500, 250)),
                bind_value(offset_mirrors[a]));
    // These boxes get no mirror, so typing in them changes no mirrored value. The Set button below
    // raises set_acc_offsets and asks for a redraw.
    for (ControlId n : {ctl::acc_cor_x, ctl::acc_cor_y, ctl::acc_cor_z}) t.add(text_box(n, "Acceleration offsets", sliders_page, "0"));
    on_click(t, ctl::acc_offsets_set, "Set", sliders_page, acc_offsets_set_Click);
    for (ControlId n : {ctl::acc_scale_x_tb, ctl::acc_scale_y_tb, ctl::acc_scale_z_tb}) t.add(text_box(n, "Scale", sliders_page, "1.0"));
    // The handler does not scale anything itself: it marks the scales to be applied after a load
    // and requests that load.
    on_click(t, ctl::acc_scale_set_button, "Set", sliders_page, acc_scale_set_button_Click);

    // Acceleration smoothing (channels 14-16).
    watched(t.add(slider(ctl::vedba_slider, "Smoothing", sliders_page, 2, 450, 20)), bind_value(&CM::vedba_slider_val));
    // The mirror clamps to 2..450, the same range as the slider above, without rewriting the text:
    // "1000" is mirrored as 450, "1" as 2 and "abc" as 80.
    ControlDef& box1 = t.add(text_box(ctl::textBox1, "Smoothing", sliders_page, "80"));
    box1.mirror = bind_mirror<int, CM>(&CM::smooth_Range, [](const ControlState& s) {
        return std::clamp(parse_int_or(s.text, 80), 2, 450);
    });
    // The handler ticks set_vedba_level_cb from code and asks for a redraw, and it never reads the
    // box itself.
    on_click(t, ctl::button6, "Set", sliders_page, button6_Click);
    watched(t.add(check_box(ctl::set_vedba_level_cb, "Set", sliders_page, false, false)),
            bind_value(&CM::set_vedba_level_cb_val));

    // VeDBA family.
    watched(t.add(slider(ctl::vedba_window_width_slider, "Acceleration smoothing for VeDBA, VeSBA, ODBA and VeSBA+",
                         sliders_page, 2, 1000, 80)),
            bind_value(&CM::vedba_window_width_val));
    // Starts at the slider's value. The Set handler accepts 1..1000 and replaces anything else by
    // 5, both here and on the slider.
    t.add(text_box(ctl::vedba_smoothing_actual_tb, "Acceleration smoothing for VeDBA, VeSBA, ODBA and VeSBA+", sliders_page, "80"));
    on_click(t, ctl::vedba_smoothing_actual_set_button, "Set", sliders_page, vedba_smoothing_actual_set_button_Click);
    // One row describes one check box. The pointer to member lets a single loop bind boxes that
    // belong to different mirrors, and the type is used again for the median filter boxes further
    // down.
    struct Box { ControlId name; const char* caption; bool CM::*mirror; };
    const Box boxes[] = {
        {ctl::vedba_component_x_cb, "X", &CM::vedba_component_x_cb_val}, {ctl::vedba_component_y_cb, "Y", &CM::vedba_component_y_cb_val},
        {ctl::vedba_component_z_cb, "Z", &CM::vedba_component_z_cb_val}, {ctl::vesba_component_x_cb, "X", &CM::vesba_component_x_cb_val},
        {ctl::vesba_component_y_cb, "Y", &CM::vesba_component_y_cb_val}, {ctl::vesba_component_z_cb, "Z", &CM::vesba_component_z_cb_val},
        {ctl::odba_component_x_cb, "X", &CM::odba_component_x_cb_val}, {ctl::odba_component_y_cb, "Y", &CM::odba_component_y_cb_val},
        {ctl::odba_component_z_cb, "Z", &CM::odba_component_z_cb_val},
        {ctl::acc_vec_sum_consists_x, "Vec sum uses: X", &CM::acc_vec_sum_consists_x_val},
        {ctl::acc_vec_sum_consists_y, "Y", &CM::acc_vec_sum_consists_y_val},
        {ctl::acc_vec_sum_consists_z, "Z", &CM::acc_vec_sum_consists_z_val},
    };
    // All twelve component boxes start ticked, so the three axes take part in each sum until the
    // user removes one.
    for (const Box& b : boxes) watched(t.add(check_box(b.name, b.caption, sliders_page, true)), bind_value(b.mirror));
    // Kept out of the table above because it starts unticked.
    watched(t.add(check_box(ctl::vecsum_force_power_cb, "Acc smoothed vec_sum --> power", sliders_page, false)),
            bind_value(&CM::vecsum_force_power_cb_val));

    // Ties a slider to the box, button, mirror and handler that go with it, so the four smoothing
    // groups can be built by one loop.
    struct Smoothing { ControlId slider; ControlId box; ControlId set; int CM::*mirror; Handler h; };
    // The handler in a row must be the one that writes that row's own box, slider and mirror
    // through set_window. A swapped handler would read one group's box and smooth another group's
    // channel.
    const Smoothing smoothings[] = {
        {ctl::vedba_smoothing, ctl::vedba_smooth_tb, ctl::vedba_smooth_set, &CM::vedba_smoothing_val, vedba_smooth_set_Click},
        {ctl::odba_smoothing, ctl::odba_smoothing_tb, ctl::odba_smooth_set, &CM::odba_smoothing_val, odba_smooth_set_Click},
        {ctl::vesba_smoothing, ctl::vesba_smoothing_tb, ctl::vesba_smoothing_set, &CM::vesba_smoothing_val, vesba_smoothing_set_Click},
        {ctl::animal_g_smoothing, ctl::animal_g_smoothing_tb, ctl::animal_g_smoothing_set, &CM::animal_g_smoothing_val,
         animal_g_smoothing_set_Click},
    };
    // The slider range 2..200 is also the range the four handlers pass to set_window, and the box
    // text "7" matches the slider's start. Widening the slider alone would still leave typed
    // values cut at 200.
    for (const Smoothing& s : smoothings) {
        watched(t.add(slider(s.slider, "Smoothing", sliders_page, 2, 200, 7)), bind_value(s.mirror));
        t.add(text_box(s.box, "Smoothing", sliders_page, "7"));
        on_click(t, s.set, "Set", sliders_page, s.h);
    }

    // Activity, variance, PPAM.
    t.add(text_box(ctl::activity_tb, "(s)", sliders_page, "60"));
    // The handler reads the seconds from the box above, and puts 60 back when the text is not a
    // number.
    on_click(t, ctl::recalculate_activity_button, "Recalculate activity", sliders_page, recalculate_activity_button_Click);
    on_click(t, ctl::set_visual_height_bc_button, "Set visual height of Behavioural Cascade on 2D graphs", sliders_page,
             set_visual_height_bc_button_Click);
    // The items come from the same source table that the channel code supplies, so a source added
    // there appears here without a second list to maintain.
    t.add(combo_box(ctl::variance_combo, "Choose channel", sliders_page, source_names(variance_sources()), 0));
    t.add(text_box(ctl::variance_width_tb, "Width (Window width around each Datapoint used to calculate variance))",
                   sliders_page, "100"));
    on_click(t, ctl::create_variance_channel_button, "Create variance channel", sliders_page,
             create_variance_channel_button_Click);
    watched(t.add(slider(ctl::variance_smoothing_slider, "Smoothing", sliders_page, 2, 300, 20)),
            bind_value(&CM::variance_smoothing_slider_val));
    // Same starting value as the variance slider above, so box and slider agree before the first
    // Set.
    t.add(text_box(ctl::variance_smoothing_set_tb, "Smoothing", sliders_page, "20"));
    on_click(t, ctl::variance_smoothing_set_button, "Set", sliders_page, variance_smoothing_set_button_Click);

    // The starting choice is a position in ppam_sources(), counted from 0. Inserting or removing a
    // source before position 39 would silently select a different default channel.
    t.add(combo_box(ctl::ppam_combo, "PPAM channel", sliders_page, source_names(ppam_sources()), 39));
    watched(t.add(check_box(ctl::ppam_invert_cb, "Invert channel", sliders_page, false)), bind_value(&CM::ppam_invert_cb_val));
    // The captions of this box and the next three read as one cubic in X, from the cube factor
    // down to the constant. With 2, 0, 1 and 5 typed, X = 3 reads as 54 + 0 + 3 + 5 = 62. All four
    // start at 0, which makes the cubic 0 for any X.
    t.add(text_box(ctl::pam_ax3_tb, "X^3 + ", sliders_page, "0"));
    t.add(text_box(ctl::pam_bx2_tb, "X^2 + ", sliders_page, "0"));
    t.add(text_box(ctl::pam_cx_tb, "X +", sliders_page, "0"));
    t.add(text_box(ctl::pam_d_tb, "", sliders_page, "0"));
    // Forms one sentence with the next box: by the captions, a pitch of -89.5 is under the
    // starting limit and takes the constant, while -88 is not.
    t.add(text_box(ctl::pam_minimum_pitch_tb, "If pitch less than", sliders_page, "-89"));
    t.add(text_box(ctl::pam_minimum_pitch_vedba_val_tb, "deg, then use VeDBA constant value of", sliders_page, "0"));
    on_click(t, ctl::calculate_ppam_button, "Calculate channel (PPAM)", sliders_page, calculate_ppam_button_Click);
    watched(t.add(slider(ctl::ppam_smoothing_slider, "Smoothing", sliders_page, 2, 200, 5)),
            bind_value(&CM::ppam_smoothing_slider_val));
    t.add(text_box(ctl::ppam_smoothing_tb, "Smoothing", sliders_page, "5"));
    on_click(t, ctl::ppam_smoothing_set_button, "Set", sliders_page, ppam_smoothing_set_button_Click);
    // Clearing the box gives a scale of 1.0, not the starting 100. The binding and the change
    // handler both use that fallback, and they must stay equal, or the mirrored scale would depend
    // on which of them ran last.
    ControlDef& amp = t.add(text_box(ctl::pam_amplitude_scale_tb, "PPAM display scale", sliders_page, "100"));
    amp.mirror = bind_double_text(&CM::pam_amplitude_scale_tb_val, 1.0);
    amp.on_change = pam_amplitude_scale_tb_TextChanged;

    // Orientation: axis choices, signs, inverts, offsets.
    const std::vector<std::string> mag_items{"Mag X", "Mag Y", "Mag Z"};
    // Item order matters, because the lists below select their starting entry by position: 0 is X,
    // 1 is Y and 2 is Z.
    const std::vector<std::string> acc_items{"Acc X", "Acc Y", "Acc Z"};
    // The three heading lists start at 0, 1 and 2, so at first they use Mag X, Mag Y and Mag Z
    // once each. Nothing here stops the user from choosing the same axis twice.
    watched(t.add(combo_box(ctl::mag_heading_combo1, "Mag heading 1st var", orientation_page, mag_items, 0)),
            bind_value(&CM::mag_heading_combo1_val));
    watched(t.add(combo_box(ctl::mag_heading_combo2, "2nd var", orientation_page, mag_items, 1)),
            bind_value(&CM::mag_heading_combo2_val));
    watched(t.add(combo_box(ctl::mag_heading_combo3, "3rd var", orientation_page, mag_items, 2)),
            bind_value(&CM::mag_heading_combo3_val));
    // Pitch starts on Acc X and roll on Acc Y, positions 0 and 1 of the acceleration list.
    watched(t.add(combo_box(ctl::mag_heading_pitch_combo, "Pitch", orientation_page, acc_items, 0)),
            bind_value(&CM::mag_heading_pitch_combo_val));
    watched(t.add(combo_box(ctl::mag_heading_roll_combo, "Roll", orientation_page, acc_items, 1)),
            bind_value(&CM::mag_heading_roll_combo_val));
    // A button handler receives only the workbench, so each of these supplies the number of its
    // sign. The numbers run from 1 to 5, because compass_neg_button_Click subtracts 1 itself and
    // ignores values outside that range.
    const Handler neg[5] = {[](Workbench& wb) { compass_neg_button_Click(wb, 1); },
                            [](Workbench& wb) { compass_neg_button_Click(wb, 2); },
                            [](Workbench& wb) { compass_neg_button_Click(wb, 3); },
                            [](Workbench& wb) { compass_neg_button_Click(wb, 4); },
                            [](Workbench& wb) { compass_neg_button_Click(wb, 5); }};
    // Same order as neg: index 0 holds the button of sign 1, index 4 that of sign 5.
    constexpr ControlId neg_names[5] = {ctl::compass_1_neg_button, ctl::compass_2_neg_button, ctl::compass_3_neg_button,
                                ctl::compass_4_neg_button, ctl::compass_5_neg_button};
    for (int k = 0; k < 5; ++k) on_click(t, neg_names[k], "-", orientation_page, neg[k]);
    // This and the roll box below have mirrors of their own, apart from the five signs that the
    // "-" buttons flip.
    watched(t.add(check_box(ctl::mag_compass_final_pitch_invert_cb, "Final pitch invert", orientation_page, false)),
            bind_value(&CM::mag_compass_final_pitch_invert_cb_val));
    watched(t.add(check_box(ctl::mag_compass_final_roll_invert_cb, "Final roll invert", orientation_page, false)),
            bind_value(&CM::mag_compass_final_roll_invert_cb_val));
    t.add(text_box(ctl::orientation_scene_QM_compass_offset_tb, "Compass offset", orientation_page, "0"));
    // Goes through apply_heading_correction_change, unlike the pitch and roll offsets below, whose
    // handler runs the full heading calculation.
    on_click(t, ctl::Compass_offset_set_button, "Set", orientation_page, Compass_offset_set_button_Click);
    t.add(text_box(ctl::compass_heading_pitch_offset_tb, "Pitch offset", orientation_page, "0"));
    on_click(t, ctl::CB1_pitch_offset_button, "Set", orientation_page, CB1_offset_button_Click);
    t.add(text_box(ctl::compass_heading_roll_offset_tb, "Roll offset", orientation_page, "0"));
    // Shares its handler with the pitch offset. That handler recalculates the heading without
    // asking which button was pressed, so it suits both.
    on_click(t, ctl::CB1_roll_offset_button, "Set", orientation_page, CB1_offset_button_Click);
    watched(t.add(check_box(ctl::heading_heave_1g_correction_cb, "Correct heading by heave reduction", orientation_page, false)),
            bind_value(&CM::heading_heave_1g_correction_cb_val));
    // The binding is set on the reference that add returns. Its fallback equals the starting text,
    // so clearing the box brings back 0.2 rather than 0.
    t.add(text_box(ctl::heading_heave_1g_correction_tb, "Correct heading by heave reduction", orientation_page, "0.2"))
        .mirror = bind_double_text(&CM::heading_heave_1g_correction_tb_val, 0.2);
    watched(t.add(check_box(ctl::apply_median_filter_heading_mag_cb, "Apply median filter to heading mag data",
                            orientation_page, false)),
            bind_value(&CM::apply_median_filter_heading_mag_cb_val));
    // The handler clears the do_not_calc_heading flags before it recalculates, and also ends the
    // automatic orientation.
    on_click(t, ctl::override_imported_heading_button, "Override imported heading and recalculate", orientation_page,
             override_imported_heading_button_Click);

    // Magnetometer: offsets, smoothing (108-110), the source of the normalised channels (73-75)
    // and the heading median.
    for (ControlId n : {ctl::geomag_offset_x_tb, ctl::geomag_offset_y_tb, ctl::geomag_offset_z_tb})
        t.add(text_box(n, "Magnetometer offsets", orientation_page, "0"));
    on_click(t, ctl::geomag_offset_set_button, "Set using above values", orientation_page, do_geomag_offsets);
    // Starts at position 1, the smoothed data. The positions are 0 for raw, 1 for smoothed and 2
    // for median, so a new entry belongs at the end to leave the existing ones in place.
    watched(t.add(combo_box(ctl::combo_data_set_norm_raw_or_smooth, "Normalised magnetometer", orientation_page,
                            {"Norm raw mag", "Norm smoothed mag", "Norm median mag"}, 1)),
            bind_value(&CM::combo_data_set_norm_raw_or_smooth_val));
    watched(t.add(slider(ctl::magnetometer_smoothing, "Magnetometer smoothing", sliders_page, 2, 500, 10)),
            bind_value(&CM::magnetometer_smoothing_val));
    t.add(text_box(ctl::magnetometer_smoothing_tb, "Magnetometer smoothing", sliders_page, "10"));
    // Shares button6_Click with the acceleration smoothing, so pressing it ticks
    // set_vedba_level_cb as well.
    on_click(t, ctl::magnetometer_smoothing_set, "Set", sliders_page, button6_Click);
    t.add(text_box(ctl::median_filter_window, "Median filter", sliders_page, "7"));
    watched(t.add(slider(ctl::geomag_median_filter_slider, "Median filter", sliders_page, 3, 50, 5)),
            bind_value(&CM::geomag_median_filter_slider_val));
    const Box med_boxes[] = {{ctl::apply_mag_med_x_cb, "X", &CM::apply_mag_med_x_cb_val},
                             {ctl::apply_mag_med_y_cb, "Y", &CM::apply_mag_med_y_cb_val},
                             {ctl::apply_mag_med_z_cb, "Z", &CM::apply_mag_med_z_cb_val}};
    // The three axes start ticked, and each has its own mirror, so an axis can be left out of the
    // median filter separately.
    for (const Box& b : med_boxes) watched(t.add(check_box(b.name, b.caption, sliders_page, true)), bind_value(b.mirror));

    // Pitch/roll panel: smoothing windows, angular velocity, AAV, display boxes.
    watched(t.add(slider(ctl::compass_heading_acc_smoothing_slider, "Acceleration smoothing for compass heading",
                         sliders_page, 2, 1000, 20)),
            bind_value(&CM::compass_heading_acc_smoothing_slider_val));
    // Set accepts 2..1000, the slider's range, and falls back to 80, not to the 20 shown at the
    // start.
    t.add(text_box(ctl::compass_heading_acc_smoothing_tb, "Acceleration smoothing for compass heading", sliders_page, "20"));
    on_click(t, ctl::compass_heading_acc_smoothing_set, "Set", sliders_page, compass_heading_acc_smoothing_set_Click);
    // Like Smoothing, but with a caption per row and a number in place of a handler, because the
    // three angles share angle_smoothing_set_Click.
    struct Angle { ControlId slider; ControlId box; ControlId set; const char* caption; int CM::*mirror; int which; };
    // The last column is the index that angle_smoothing_set_Click uses in its own arrays: 0 for
    // pitch, 1 for roll, 2 for heading. Reordering the rows is harmless as long as the number
    // stays with its angle.
    const Angle angles[] = {
        {ctl::pitch_smoothing, ctl::pitch_smoothing_tb, ctl::pitch_smoothing_set, "Pitch smoothing", &CM::pitch_smoothing_val, 0},
        {ctl::roll_smoothing, ctl::roll_smoothing_tb, ctl::roll_smoothing_set, "Roll smoothing", &CM::roll_smoothing_val, 1},
        {ctl::heading_smoothing, ctl::heading_smoothing_tb, ctl::heading_smoothing_set, "Heading smoothing",
         &CM::heading_smoothing_val, 2},
    };
    for (const Angle& a : angles) {
        watched(t.add(slider(a.slider, a.caption, sliders_page, 2, 200, 7)), bind_value(a.mirror));
        t.add(text_box(a.box, a.caption, sliders_page, "7"));
        // Copied into a local so that the lambda holds the number itself. Capturing the row by
        // reference would leave the handler pointing into an array that is gone when the button is
        // pressed.
        const int which = a.which;
        on_click(t, a.set, "Set", sliders_page, [which](Workbench& wb) { angle_smoothing_set_Click(wb, which); });
    }
    // Starts at the top of its range 1..100, so the slider can only shorten the step.
    watched(t.add(slider(ctl::angular_velocity_stepping_slider, "Angular velocity step", sliders_page, 1, 100, 100)),
            bind_value(&CM::angular_velocity_stepping_slider_val));
    t.add(text_box(ctl::angular_velocity_stepping_tb, "Angular velocity step", sliders_page, "100"));
    // The order is heading, pitch, roll, which differs from the pitch, roll, heading of the table
    // above. The captions and the handler's arrays follow this same order.
    constexpr ControlId aav_boxes[3] = {ctl::aav_dh_tb, ctl::aav_dp_tb, ctl::aav_dr_tb};
    const char* aav_captions[3] = {"Heading step", "Pitch step", "Roll step"};
    for (int k = 0; k < 3; ++k) t.add(text_box(aav_boxes[k], aav_captions[k], sliders_page, "5"));
    on_click(t, ctl::aav_stepping_set_button, "Set", sliders_page, aav_stepping_set_button_Click);
    watched(t.add(check_box(ctl::cumulative_heading_cb, "Graph cumulative heading", sliders_page, false)),
            bind_value(&CM::cumulative_heading_cb_val));
    watched(t.add(check_box(ctl::kalman_filter_smoothed_heading_cb, "Kalman filter smoothed", sliders_page, false)),
            bind_value(&CM::kalman_filter_smoothed_heading_cb_val));
    watched(t.add(check_box(ctl::quilmar_3d_heading_cb, "Display simple 2D compass on graphing window", sliders_page, false)),
            bind_value(&CM::quilmar_3d_heading_cb_val));
    t.add(text_box(ctl::quilmar_3d_heading_tb, "Display simple 2D compass on graphing window", sliders_page, ""));

    // Pressure and analogue panels.
    watched(t.add(slider(ctl::pressure_smoothing_slider, "Pressure smoothing", sliders_page, 2, 2000, 7)),
            bind_value(&CM::pressure_smoothing_slider_val));
    t.add(text_box(ctl::pressure_smoothing_tb, "Pressure smoothing", sliders_page, "7"));
    // A typed window outside 2..2000 is dropped: the slider and the channel keep their old window,
    // and the box keeps the rejected text.
    on_click(t, ctl::pressure_smoothing_set, "Set", sliders_page, pressure_smoothing_set_Click);
    // Unparsable text gives 1, not the starting 40. pressure_smoothing_set_actual reads this box
    // with the same fallback, so both routes store the same step.
    t.add(text_box(ctl::alt_press_delta_step_tb, "Altitude/Press delta step", sliders_page, "40"))
        .mirror = bind_int_text(&CM::alt_press_delta_step_tb_val, 1);
    // The binding and the change handler both convert with ground_pressure_from_text, so the
    // mirror gets the same value by either route.
    ControlDef& ground = t.add(text_box(ctl::ground_pressure, "Ground pressure", sliders_page, "1000"));
    ground.on_change = ground_pressure_changed;
    ground.mirror = bind_mirror<double, CM>(&CM::ground_pressure_val,
                                            [](const ControlState& s) { return ground_pressure_from_text(s.text); });
    // This button also applies the pressure smoothing box before smoothing, while the next one
    // updates the ground pressure and smooths with the window already in use.
    on_click(t, ctl::ground_pressure_set, "Set", sliders_page, ground_pressure_set_Click);
    on_click(t, ctl::ground_pressure_smooth, "Set", sliders_page, ground_pressure_smooth_Click);
    // Typing updates the mirror, but the subtraction is carried out by the Set button below, which
    // may also request a reload.
    t.add(text_box(ctl::pressure_subtract_tb, "Subtract this constant", sliders_page, "0"))
        .mirror = bind_double_text(&CM::pressure_subtract_tb_val, 0.0);
    on_click(t, ctl::pressure_subtract_set_button, "Set", sliders_page, pressure_subtract_set_button_Click);
    // Linked to the next box: the changed handler for this one can untick "Depth is metres not
    // pressure", and the handler of that box passes on the state of both.
    watched(t.add(check_box(ctl::pressure_is_depth_not_barometric_cb, "Pressure is depth not barometric", sliders_page, false)),
            bind_value(&CM::pressure_is_depth_not_barometric_cb_val));
    watched(t.add(check_box(ctl::depth_is_metres_not_pressure_cb, "Depth is metres not pressure", sliders_page, false)),
            bind_value(&CM::depth_is_metres_not_pressure_cb_val));
    // Has a mirror but is not marked watched, unlike the depth boxes above.
    t.add(check_box(ctl::altitude_cb, "Altitude in metres", sliders_page, false)).mirror = bind_value(&CM::altitude_cb_val);
    // The range starts at 1, where the other smoothing sliders start at 2 or more. The Set handler
    // clamps typed values to the same 1..200.
    watched(t.add(slider(ctl::analogue_smoothing_slider, "Analogue smoothing", sliders_page, 1, 200, 20)),
            bind_value(&CM::analogue_smoothing_slider_val));
    t.add(text_box(ctl::analogue_smoothing_tb, "Analogue smoothing", sliders_page, "10"));
    on_click(t, ctl::analogue_smoothing_set, "Set", sliders_page, analogue_smoothing_set_Click);
    watched(t.add(check_box(ctl::CB5b, "Smoothed", sliders_page, false)), bind_value(&CM::CB5b_val));
    // Pressure readouts of the values overlay in metres (depth, or altitude for barometric
    // sensors); shown once a file is loaded.
    watched(t.add(check_box(ctl::disp_press_metres, "Metres?", sliders_page, false, false)),
            bind_value(&CM::disp_press_metres_val));
}

}  // namespace vekt
