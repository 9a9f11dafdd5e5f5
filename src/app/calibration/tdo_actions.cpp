/*
 * Saves the window's time, date, offset and calibration settings as a .tdo text file and restores
 * them from one. Export fills a TdoFile from the controls and the Workbench, formats it and writes
 * it in one go. Loading parses the text into a TdoRead, whose count of good lines decides which
 * restore steps run. Plain values are stored first, because the calibration, time, offset and
 * compass steps then work on what is already in the boxes and state. A second reader takes part of
 * the same file into the panel for loading by days, and the audio trigger times are exported from
 * here too.
 */
#include "app/common/page_names.h"
#include "app/calibration/tdo_actions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "annotate/bookmark_file.h"
#include "app/channels/channel_handlers.h"
#include "app/channels/channel_settings.h"
#include "app/common/control_areas.h"
#include "app/channels/derived_channels.h"
#include "app/common/view_requests.h"
#include "app/tracks/gps_actions.h"
#include "app/calibration/mag_calibration_actions.h"
#include "app/calibration/rotation_actions.h"
#include "app/common/multisession.h"
#include "app/export/save.h"
#include "app/load/time_base.h"
#include "channels/mag_calibration.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"
#include "export/audio_trigger_file.h"
#include "export/tdo_file.h"
#include "platform/file_errors.h"
#include "platform/paths.h"

namespace vekt {

namespace {

constexpr const char* caption = "Time/date/offsets file";
// A file of 100 points and a long text is a few kilobytes; the offset list may be long.
constexpr std::uint64_t largest_tdo_file = 256ull << 20;

// In these arrays index k is the file's element k, both when saving and when restoring, so the
// order of the entries is part of the file format.
constexpr ControlId date_boxes[3] = {ctl::day_offset, ctl::month_offset, ctl::year_offset};
constexpr ControlId time_boxes[3] = {ctl::hour_offset, ctl::minute_offset, ctl::second_offset};
constexpr ControlId acc_offset_boxes[3] = {ctl::acc_cor_x, ctl::acc_cor_y, ctl::acc_cor_z};
constexpr ControlId mag_offset_boxes[3] = {ctl::geomag_offset_x_tb, ctl::geomag_offset_y_tb, ctl::geomag_offset_z_tb};
constexpr ControlId speed_offset_boxes[3] = {ctl::geomag_spd_offset_x_tb, ctl::geomag_spd_offset_y_tb,
                                             ctl::geomag_spd_offset_z_tb};
constexpr ControlId fly_offset_boxes[3] = {ctl::fly_accel_offset_x, ctl::fly_accel_offset_y, ctl::fly_accel_offset_z};
constexpr ControlId ellipsoid_boxes[3] = {ctl::geomag_ellipsoid_maxx_tb, ctl::geomag_ellipsoid_maxy_tb,
                                          ctl::geomag_ellipsoid_maxz_tb};
// These sliders hold tenths of a degree, while the file holds degrees.
constexpr ControlId rotation_sliders[3] = {ctl::opengl_rotate_selected_adjust_rotx, ctl::opengl_rotate_selected_adjust_roty,
                                           ctl::opengl_rotate_selected_adjust_rotz};
constexpr ControlId scale_boxes[3] = {ctl::acc_scale_x_tb, ctl::acc_scale_y_tb, ctl::acc_scale_z_tb};
// Runs in step with compass_signs: combo k and sign k belong to the same entry of the file's
// compass line.
constexpr ControlId axis_combos[5] = {ctl::mag_heading_combo1, ctl::mag_heading_combo2, ctl::mag_heading_combo3,
                                      ctl::mag_heading_pitch_combo, ctl::mag_heading_roll_combo};

double box_real(const Workbench& wb, ControlId box, double fallback) { return control_finite_or(wb.controls, box, fallback); }

// The number is clamped to the int range first, because converting a larger double to int is
// undefined. The cast then cuts towards zero, so 12.9 becomes 12 and -12.9 becomes -12.
int box_int(const Workbench& wb, ControlId box) {
    const double v = box_real(wb, box, 0.0);
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Hands out pointers into the mirrors, so that gather can read and restore_compass can write the
// five signs through one shared order. They hold as long as the Workbench does.
std::array<int*, 5> compass_signs(Workbench& wb) {
    Mirrors& m = wb.mirrors;
    return {&m.compass_1_neg_val, &m.compass_2_neg_val, &m.compass_3_neg_val, &m.compass_4_neg_val,
            &m.compass_5_neg_val};
}

// The ellipsoid correction in force as the file keeps it: the semi-axes along the frame's three
// axes (line 4), the direction of axis 1 (line 5), the ratios of the semi-axes with the flags that
// say which one is larger (line 6) and the turn of axes 0 and 2 about axis 1 (line 12). Its centre
// is the magnetometer offsets of line 3, which locating the ellipsoid sets to it. Without a
// correction in force line 4 holds what the boxes show and line 5 zeros, so reading the file
// applies none.
void gather_ellipsoid(const Workbench& wb, TdoFile& f) {
    const MagCalibrationState& m = wb.magcal;
    // Both conditions count: a fitted ellipsoid that is not switched on is saved like no
    // correction at all.
    if (m.ellipsoid_correction_required && m.ellipsoid.valid) {
        // Replaces the box values that gather put here earlier, so the saved semi-axes are those
        // in use even if the boxes were edited since.
        f.ellipsoid_max = m.ellipsoid.radii;
        // The nine numbers of the axes are reduced to one direction and one angle;
        // restore_ellipsoid turns them back into axes with ellipsoid_axes.
        const EllipsoidFrame frame = ellipsoid_frame(m.ellipsoid.axes);
        f.max_ellipse = frame.direction;
        f.ellipsoid_correction_angle = frame.angle;
    }
    // The larger semi-axis over the smaller; the flag is set when the first one is the larger.
    auto ratio = [](double first, double second, double& r, bool& first_larger) {
        // Semi-axes of 50 and 40 give true and 1.25, while 40 and 50 give false and 1.25. Equal
        // ones give false and 1.
        first_larger = first > second;
        const double lo = std::min(first, second), hi = std::max(first, second);
        // A smaller semi-axis of zero or below gives the ratio 0 instead of a division by it, as
        // happens when the boxes are empty and read as 0.
        r = lo > 0 ? hi / lo : 0.0;
    };
    ratio(f.ellipsoid_max[0], f.ellipsoid_max[1], f.ellipsoid_ratio_xy, f.ellipsoid_ratio_xy_bool);
    // Axis 1 is the common partner of both ratios. Here axis 2 is passed first, so a set flag
    // means that axis 2 is larger than axis 1.
    ratio(f.ellipsoid_max[2], f.ellipsoid_max[1], f.ellipsoid_ratio_yz, f.ellipsoid_ratio_yz_bool);
    f.ellipsoid_squash_ratio = wb.base.derived.ellipsoid_squash_ratio;
}

// What the window holds now, in the file's terms.
TdoFile gather(Workbench& wb) {
    // Values come partly from the boxes and partly from state that the handlers have already
    // applied. Gathering is not free of side effects, since the scale boxes are rewritten below;
    // that is why the Workbench is not const.
    TdoFile f;
    const TimeState& t = wb.time;
    for (std::size_t k = 0; k < 3; ++k) {
        f.date[k] = box_real(wb, date_boxes[k], 0.0);
        f.time[k] = box_real(wb, time_boxes[k], 0.0);
        f.acc_offset[k] = box_real(wb, acc_offset_boxes[k], 0.0);
        f.mag_offset[k] = box_int(wb, mag_offset_boxes[k]);
        f.speed_mag_offset[k] = box_int(wb, speed_offset_boxes[k]);
        // The six stored numbers are sensor 1's x, y, z at 0 to 2, followed by sensor 2's at 3 to
        // 5. restore_offsets passes them back in that order.
        f.fly1_offset[k] = wb.base.fly_wire.tdo_fly[k];
        f.fly2_offset[k] = wb.base.fly_wire.tdo_fly[k + 3];
        // The boxes show the semi-axes of the fitted ellipsoid.
        f.ellipsoid_max[k] = box_real(wb, ellipsoid_boxes[k], 0.0);
        // The scale boxes are rewritten with the values used.
        f.acc_scale[k] = box_real(wb, scale_boxes[k], 1.0);
        wb.controls.set_text(scale_boxes[k], exact_text(f.acc_scale[k]));
    }
    // Keeps the mode to the four values 0 to 3 that restore_time tells apart.
    f.mode = std::clamp(t.tdo_time_adjust_mode, 0, 3);
    f.white_line = t.tdo_left_white_line_value;
    f.white_line_day = t.tdo_left_white_line_value_day;
    f.white_line_month = t.tdo_left_white_line_value_month;
    f.white_line_year = t.tdo_left_white_line_value_year;
    f.time_difference_in_seconds = t.tdo_time_difference_in_seconds;
    // Has to follow the loop above: it may replace the semi-axes taken from the boxes, and it
    // works out the ratios from whatever they hold at this point.
    gather_ellipsoid(wb, f);
    // The rotation the whole file is assigned, or else the angles the rotation tool shows.
    if (const auto whole = whole_file_rotation(wb)) {
        // The flag tells the reader to assign these angles to the whole file again. Without it
        // they merely set the sliders.
        f.rotate = *whole;
        f.rotate_whole = true;
    } else {
        // A slider at -900 is saved as -90.0 degrees.
        for (std::size_t k = 0; k < 3; ++k) f.rotate[k] = wb.controls.value(rotation_sliders[k]) / 10.0;
    }
    f.device_orientation = wb.magcal.device_orientation_selection_value;
    f.device_24_orientation = wb.magcal.device_24_orientation_value;
    f.heading_correction = wb.mirrors.heading_correction_val;
    const auto signs = compass_signs(wb);
    for (std::size_t k = 0; k < 5; ++k) {
        f.compass_neg[k] = *signs[k];
        f.axis_choice[k] = wb.controls.selected(axis_combos[k]);
    }
    f.pitch_invert = wb.controls.checked(ctl::mag_compass_final_pitch_invert_cb);
    f.roll_invert = wb.controls.checked(ctl::mag_compass_final_roll_invert_cb);
    // Saved beside heading_correction, which comes from the mirror and not from the box. On
    // loading both go to this same box, and this one is written last.
    f.compass_offset = box_real(wb, ctl::orientation_scene_QM_compass_offset_tb, 0.0);
    f.keller_sensor_range = wb.input.keller_sensor_range;
    // The list comes back empty when the stored lists do not match in length, and the file is then
    // marked as having no such offsets.
    const std::vector<MagCorrectionEntry> offsets = whole_file_mag_offsets(wb);
    f.has_mag_offsets = !offsets.empty();
    for (const MagCorrectionEntry& e : offsets) f.mag_offsets.push_back({e.sample, e.x, e.y, e.z});
    f.info = wb.controls.text(ctl::file_info_tb);
    f.pressure_subtract = wb.mirrors.pressure_subtract_tb_val;
    f.magnetic_vec_sum_mean = wb.magcal.magnetic_vec_sum_mean;
    f.time_date_offsets_applied = t.time_date_offsets_applied;
    const time_correction_points& p = t.time_Correction_Points;
    // The points live in fixed arrays, so the count is limited to their size before it drives the
    // loop.
    const int count = std::clamp(p.count, 0, max_time_correction_points);
    // The flag follows from the count alone; with no points the reader falls back to the single
    // time and date offset.
    f.full_timing_correction = count > 0;
    for (int i = 0; i < count; ++i)
        f.points.push_back({p.sample[i], p.day[i], p.month[i], p.year[i], p.hour[i], p.minute[i], p.second[i]});
    f.extrapolate_back = p.extrapolate_back != 0;
    f.extrapolate_forward = p.extrapolate_forward != 0;
    return f;
}

// Writes the whole text; false with the system's error number in `error` when it could not.
bool write_text(const std::filesystem::path& path, const std::string& text, int& error) {
    // Cleared first, so the caller does not see a number left from an earlier failure.
    error = 0;
    // Binary mode keeps the line ends exactly as they were formatted. Opening this way also
    // empties a file that already exists, so the callers ask about overwriting beforehand.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = errno;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Taken before the close below, which could change errno.
    if (!written) error = errno;
    // Buffered text may reach the disk no sooner than the close, so a failing close after a full
    // write also counts as a failure. If the write had failed already, its own error number is
    // kept.
    if (std::fclose(f) != 0 && written) {
        error = errno;
        return false;
    }
    return written;
}

void say(Workbench& wb, const std::string& text, MessageIcon icon = MessageIcon::Information) {
    wb.prompts().message(text, caption, icon);
}

// Entry k of an offset is spread over these four lists, so they are emptied together;
// whole_file_mag_offsets ignores them when their lengths differ.
void clear_whole_file_offsets(ProcessContainers& pc) {
    pc.all_mag_loaded_select_short_list_by_event.clear();
    pc.all_mag_loaded_select_short_list_which_3d_mag_synth_x.clear();
    pc.all_mag_loaded_select_short_list_which_3d_mag_synth_y.clear();
    pc.all_mag_loaded_select_short_list_which_3d_mag_synth_z.clear();
}

// True for a converted data file, whose channels already carry their calibration. The restore
// steps ask this to avoid applying offsets, rotation or time a second time.
bool converted_file(const Workbench& wb) { return wb.input.flags.raw; }

// Steps of the re-derivation ------------------------------------------------------------------

// The restored date, time and correction points applied to the whole-file clock.
void restore_time(Workbench& wb, const TdoRead& r) {
    const TdoFile& f = r.file;
    TimeState& t = wb.time;
    auto& c = wb.controls;
    // A full set of correction points takes precedence over the single offset, and the user is not
    // asked. The points themselves were already stored by take_values, which must have run before
    // this.
    if (r.lines >= tdo_line::has_points && f.full_timing_correction && r.points_complete) {
        recalculate_global_timing(wb);
        return;
    }
    // A file that ends too early, or was saved with no offset applied, leaves the clock alone.
    if (r.lines < tdo_line::offsets_applied || !f.time_date_offsets_applied) return;
    // Read from the state and not from the file, because take_values has by now put the date
    // correction in place of a white-line date that was not stored.
    const std::array<double, 3> wl_date = {static_cast<double>(t.tdo_left_white_line_value_day),
                                           static_cast<double>(t.tdo_left_white_line_value_month),
                                           static_cast<double>(t.tdo_left_white_line_value_year)};
    for (std::size_t k = 0; k < 3; ++k) {
        // The date boxes held the file's date correction until now. From here on they show the
        // white-line date, also when the question below is answered with no.
        c.set_text(date_boxes[k], exact_text(wl_date[k]));
        c.set_text(time_boxes[k], exact_text(f.time[k]));
    }
    const std::string question = "Mag and Acc offsets corrected; also adjust date and time?";
    if (wb.prompts().ask_yes_no(question + " ", question, MessageIcon::Question) != Answer::Yes) return;
    // Reset before the second question, so that an earlier yes does not carry over to this file.
    t.adjust_all_time = false;
    if (wb.prompts().ask_yes_no(
            "Is this time/date offset being applied to the second or latter text file in a series i.e. text2.txt, "
            "text3.txt etc.?",
            "Latter text file in a series?", MessageIcon::Question) == Answer::Yes) {
        t.adjust_all_time = true;
        wb.prompts().message(
            "Please set the correct date based on the day/year/month of the last data-point / last split within the "
            "preceding data file");
        c.set_visible(ctl::set_start_date_button, true);
    }
    // Called once the answer about a series is known, since adjust_all_time is settled above.
    set_start_date_for_tdo(wb);
    // Modes 2 and 3 leave this box as it was.
    if (f.mode == 1) c.set_checked(ctl::time_offset_at_whiteline_cb, true);
    if (f.mode == 0) c.set_checked(ctl::time_offset_at_whiteline_cb, false);
    // The view goes back to the start of the data before an offset is worked out.
    TraceWindow& w = wb.traces.window;
    w.Left_extreme_value = 0;
    w.values_slider_value = 0;
    // Mode 2 sets the zero time, and mode 3 needs nothing more. Modes 0 and 1 go through
    // prepare_time_offset, except that mode 0 on a chopped file ends in a message, as its event
    // value refers to the unchopped recording.
    if (f.mode == 2) {
        set_zero_time_fn(wb);
    } else if (f.mode == 0 && wb.input.flags.chopped_file) {
        say(wb,
            "TDO file contains time changes not compatible with chopped data files. Please recreate your TDO file "
            "using the addition type of time and date offset, not from a specific event value");
    } else if (f.mode != 3) {
        // The flag is up just for this one call, to mark it as coming from a file. The white line
        // is set again right before it, so the call works with the file's value whatever the steps
        // above did to it.
        t.loading_tdo = true;
        t.tdo_left_white_line_value = f.white_line;
        prepare_time_offset(wb);
        t.loading_tdo = false;
    }
}

// Boxes are filled before the functions that apply them, because those are given no offsets as
// arguments. Each block checks its own line number, as a file cut short may hold one value and not
// another. A converted data file skips the offsets and the pressure value.
void restore_offsets(Workbench& wb, const TdoRead& r) {
    const TdoFile& f = r.file;
    auto& c = wb.controls;
    const bool raw = converted_file(wb);
    if (!raw && r.lines >= tdo_line::offsets) {
        for (std::size_t k = 0; k < 3; ++k) {
            c.set_text(acc_offset_boxes[k], exact_text(f.acc_offset[k]));
            c.set_text(mag_offset_boxes[k], std::to_string(f.mag_offset[k]));
        }
    }
    if (!raw && r.lines >= tdo_line::pressure_subtract) {
        c.set_text(ctl::pressure_subtract_tb, exact_text(f.pressure_subtract));
        pressure_subtract_set_button_Click(wb);
    }
    if (!raw && r.lines >= tdo_line::offsets) {
        for (std::size_t k = 0; k < 3; ++k) c.set_text(speed_offset_boxes[k], std::to_string(f.speed_mag_offset[k]));
        // The sliders follow the boxes (an offset outside -0.25 .. 0.25 counts as 0 on them).
        react_set_acc_offsets(wb, 0);
        // The heading is calculated after the magnetometer offsets have been applied, so that it
        // can build on them.
        do_geomag_offsets(wb);
        calculate_magnetic_heading(wb);
        do_spd_mag_offsets(wb);
        // The fly-wire offsets, sensor 1 then 2, applied when a fly-wire file is loaded.
        if (wb.loop.hooks.restore_fly_wire_offsets)
            wb.loop.hooks.restore_fly_wire_offsets(wb, {f.fly1_offset[0], f.fly1_offset[1], f.fly1_offset[2], f.fly2_offset[0],
                                                        f.fly2_offset[1], f.fly2_offset[2]});
    }
}

// The loaded split is read again, so that what was restored reaches its channels.
void reload_loaded_split(Workbench& wb) {
    // Does nothing when a load is already requested, when the main loop is not in its running
    // phase, or when no events are loaded to be read again.
    if (wb.requests.load_new_data || wb.loop.phase != LoopPhase::Running || wb.store.target_events <= 0) return;
    // A loaded split of 0 or less becomes 1, so the request names a split from 1 upwards.
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    wb.requests.load_new_data = true;
}

// Lines 4, 5 and 12: the ellipsoid boxes, and with a direction in line 5 the ellipsoid correction
// of every split from now on (centred on the magnetometer offsets of line 3).
void restore_ellipsoid(Workbench& wb, const TdoRead& r, const std::string& path) {
    // Filling the boxes and switching the correction on are separate: a file without a direction
    // still shows its semi-axes.
    const TdoFile& f = r.file;
    if (r.lines >= tdo_line::ellipsoid_max)
        for (std::size_t k = 0; k < 3; ++k) wb.controls.set_text(ellipsoid_boxes[k], exact_text(f.ellipsoid_max[k]));
    if (r.lines >= tdo_line::squash) wb.base.derived.ellipsoid_squash_ratio = f.ellipsoid_squash_ratio;
    // Three zeros are what a file saved without a correction holds. Returning here leaves a
    // correction already in force as it is.
    if (r.lines < tdo_line::max_ellipse || std::ranges::all_of(f.max_ellipse, [](double v) { return v == 0; })) return;
    // The angle comes from a later line than the direction; a file that ends between them is read
    // with an angle of 0.
    const EllipsoidFrame frame{f.max_ellipse, r.lines >= tdo_line::squash ? f.ellipsoid_correction_angle : 0.0};
    std::array<double, 9> axes{};
    // The centre has no line of its own, so it is rebuilt from the magnetometer offsets. These are
    // whole numbers in the file, hence the casts.
    const std::array<double, 3> centre = {static_cast<double>(f.mag_offset[0]), static_cast<double>(f.mag_offset[1]),
                                          static_cast<double>(f.mag_offset[2])};
    // Either step can turn the values down: if no axes come out of the frame, an empty correction
    // stands in, and the test below catches both cases.
    const EllipsoidCorrection e =
        ellipsoid_axes(frame, axes) ? ellipsoid_from_parameters(centre, f.ellipsoid_max, axes) : EllipsoidCorrection{};
    if (!e.valid) {
        say(wb,
            "The ellipsoid values of lines 4 and 5 of " + path +
                " describe no ellipsoid (three semi-axes above 0 are needed): the ellipsoid correction is not applied.",
            MessageIcon::Warning);
        return;
    }
    // The state is touched after the check, so a file with unusable values keeps the correction
    // that was there before.
    wb.magcal.ellipsoid = e;
    wb.magcal.ellipsoid_correction_required = true;
    show_ellipsoid_values(wb);
    // The loaded data was read under the old correction, so its split is requested again.
    reload_loaded_split(wb);
}

// Lines 4 to 8, 12 and 17 beyond the offsets: the ellipsoid correction, the rotation and the
// orientation choices.
void restore_calibration(Workbench& wb, const TdoRead& r, const std::string& path) {
    const TdoFile& f = r.file;
    // Taken for converted data files too, which is why it comes before the return below.
    if (r.lines >= tdo_line::orientation) {
        wb.magcal.device_orientation_selection_value = f.device_orientation;
        wb.magcal.device_24_orientation_value = f.device_24_orientation;
    }
    // A converted data file carries its calibration in its channels already.
    if (converted_file(wb)) return;
    restore_ellipsoid(wb, r, path);
    if (r.lines < tdo_line::rotation) return;
    for (std::size_t k = 0; k < 3; ++k) {
        // The file's degrees become slider tenths: 45.56 gives 456 after rounding, and 200 is held
        // at 1800.
        const double tenths = std::clamp(std::round(f.rotate[k] * 10.0), -1800.0, 1800.0);
        wb.controls.set_value(rotation_sliders[k], static_cast<int>(tenths));
    }
    // Called once after all three sliders are set, so the handler sees the complete rotation and
    // not a mix of old and new angles.
    rotation_slider_changed(wb);
    // Uses the file's own angles, which are neither rounded to tenths nor limited to the slider's
    // range.
    if (f.rotate_whole) assign_whole_file_rotation(wb, f.rotate);
}

void restore_compass(Workbench& wb, const TdoRead& r) {
    const TdoFile& f = r.file;
    auto& c = wb.controls;
    if (r.lines >= tdo_line::heading_correction)
        c.set_text(ctl::orientation_scene_QM_compass_offset_tb, exact_text(f.heading_correction));
    // Without the compass line the box keeps the heading correction written just above, and the
    // offset is not applied. With it, compass_offset replaces that text further down.
    if (r.lines < tdo_line::compass) return;
    const auto signs = compass_signs(wb);
    // A stored 1 gives the sign 1, and any other number, 0 included, gives -1, so the mirrors end
    // up with one of the two.
    for (std::size_t k = 0; k < 5; ++k) {
        *signs[k] = f.compass_neg[k] == 1 ? 1 : -1;
        const int items = static_cast<int>(c.state(axis_combos[k].name()).items.size());
        // An index of -1 or one past the end of the combo's list leaves the present choice
        // standing.
        if (f.axis_choice[k] >= 0 && f.axis_choice[k] < items) c.set_selected(axis_combos[k], f.axis_choice[k]);
    }
    c.set_checked(ctl::mag_compass_final_pitch_invert_cb, f.pitch_invert);
    c.set_checked(ctl::mag_compass_final_roll_invert_cb, f.roll_invert);
    c.set_text(ctl::orientation_scene_QM_compass_offset_tb, exact_text(f.compass_offset));
    // The controls were set directly, so the mirrored values are brought into line before the
    // button handler runs on them.
    resync_channel_mirrors(wb);
    Compass_offset_set_button_Click(wb);
}

// Values read straight into their boxes and variables (steps 2 and 3 of the reading).
void take_values(Workbench& wb, const TdoRead& r) {
    // Must run before the other restore steps: restore_time reads the white-line date and the
    // correction points stored here. Each block is tied to its line, so an incomplete file changes
    // what it covers and leaves the rest.
    const TdoFile& f = r.file;
    TimeState& t = wb.time;
    auto& c = wb.controls;
    const bool raw = converted_file(wb);
    if (r.lines >= tdo_line::date)
        for (std::size_t k = 0; k < 3; ++k) c.set_text(date_boxes[k], exact_text(f.date[k]));
    if (r.lines >= tdo_line::time) {
        t.tdo_time_adjust_mode = f.mode;
        for (std::size_t k = 0; k < 3; ++k) c.set_text(time_boxes[k], exact_text(f.time[k]));
        t.tdo_left_white_line_value = f.white_line;
        // The white-line date of a file that never stored one is the date correction's.
        const bool own_date = raw || f.white_line_day != 0 || f.white_line_month != 0 || f.white_line_year != 0;
        // With a white-line date of 0, 0, 0 and a date correction of 5, 3, 2021 the white line
        // gets 5, 3, 2021. For a converted file own_date is true, so the zeros stay. The casts
        // drop any fraction.
        t.tdo_left_white_line_value_day = own_date ? f.white_line_day : static_cast<std::int32_t>(f.date[0]);
        t.tdo_left_white_line_value_month = own_date ? f.white_line_month : static_cast<std::int32_t>(f.date[1]);
        t.tdo_left_white_line_value_year = own_date ? f.white_line_year : static_cast<std::int32_t>(f.date[2]);
    }
    if (r.lines >= tdo_line::time_difference) t.tdo_time_difference_in_seconds = f.time_difference_in_seconds;
    if (!raw && r.lines >= tdo_line::acc_scale) {
        for (std::size_t k = 0; k < 3; ++k) c.set_text(scale_boxes[k], exact_text(f.acc_scale[k]));
    }
    if (r.lines >= tdo_line::pressure_range) wb.input.keller_sensor_range = f.keller_sensor_range;
    if (r.lines >= tdo_line::mag_offsets && f.has_mag_offsets) {
        // The list replaces the one in use: the same file read twice must not add its offsets twice.
        ProcessContainers& pc = wb.containers;
        clear_whole_file_offsets(pc);
        for (const TdoMagOffset& m : f.mag_offsets) {
            // The list holds 32-bit sample numbers while the file may hold larger ones: a negative
            // sample becomes 0, and one beyond the range becomes 2147483647.
            pc.all_mag_loaded_select_short_list_by_event.push_back(
                static_cast<std::int32_t>(std::clamp<std::int64_t>(m.sample, 0, 2147483647)));
            pc.all_mag_loaded_select_short_list_which_3d_mag_synth_x.push_back(static_cast<float>(m.x));
            pc.all_mag_loaded_select_short_list_which_3d_mag_synth_y.push_back(static_cast<float>(m.y));
            pc.all_mag_loaded_select_short_list_which_3d_mag_synth_z.push_back(static_cast<float>(m.z));
        }
    }
    if (r.lines >= tdo_line::info) c.set_text(ctl::file_info_tb, f.info);
    if (r.lines >= tdo_line::field_mean) wb.magcal.magnetic_vec_sum_mean = f.magnetic_vec_sum_mean;
    if (r.lines >= tdo_line::offsets_applied) t.time_date_offsets_applied = f.time_date_offsets_applied;
    // The same three conditions stand at the top of restore_time, so the clock is recalculated
    // from points exactly when they were taken over here. An incomplete set leaves the points in
    // use unchanged.
    if (r.lines >= tdo_line::has_points && f.full_timing_correction && r.points_complete) {
        time_correction_points& p = t.time_Correction_Points;
        p.count = static_cast<std::int32_t>(f.points.size());
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            const TdoTimePoint& q = f.points[i];
            p.sample[i] = q.sample;
            p.day[i] = q.day;
            p.month[i] = q.month;
            p.year[i] = q.year;
            p.hour[i] = q.hour;
            p.minute[i] = q.minute;
            p.second[i] = q.second;
            // gather does not save the label, so it is made anew from the point.
            p.label[i] = time_point_label(q);
        }
        p.extrapolate_back = f.extrapolate_back ? 1 : 0;
        p.extrapolate_forward = f.extrapolate_forward ? 1 : 0;
    }
}

}  // namespace

void add_tdo_controls(ControlTable& t) {
    t.add(button(ctl::tdo_export_file, "Export Time/Date/Offsets (.tdo) file", pages::save)).on_click = tdo_export_file_Click;
    t.add(button(ctl::file_info_button, "File information control panel", pages::save)).on_click = file_info_button_Click;
    // Built as a label and then turned into a group, the frame that the text box and the Close
    // button below are shown and hidden with.
    t.add(label(ctl::file_info_panel, "File information", pages::save, false)).kind = ControlKind::Group;
    t.add(text_box(ctl::file_info_tb, "File information", pages::save,
                   "Enter user file information in this box. This will be saved within the .tdo file.", false));
    t.add(button(ctl::file_info_panel_close_button, "Close", pages::save, false)).on_click =
        file_info_panel_close_button_Click;
    // Starts disabled. tdo_loading_available enables it, and forget_tdo disables it again.
    ControlDef load = button(ctl::load_tdo_data_button, "Load TDO file", pages::load);
    load.initial.enabled = false;
    t.add(std::move(load)).on_click = load_tdo_data_button_Click;
    // Read by the magnetometer offsets once a file has brought the mean field strength.
    t.add(check_box(ctl::mag_clip_correct_cb, "Attempt mag clip correction (load TDO to apply)", pages::sliders, false));
}

// The returned path is of no use to a button press; failures have already been reported by
// message.
void tdo_export_file_Click(Workbench& wb) { (void)export_tdo_file_actual(wb); }
void load_tdo_data_button_Click(Workbench& wb) { load_tdo_actual(wb); }

// The close handler below lists the same three controls; one added here needs adding there, or it
// stays on screen.
void file_info_button_Click(Workbench& wb) {
    for (ControlId n : {ctl::file_info_panel, ctl::file_info_tb, ctl::file_info_panel_close_button})
        wb.controls.set_visible(n, true);
}

void file_info_panel_close_button_Click(Workbench& wb) {
    for (ControlId n : {ctl::file_info_panel, ctl::file_info_tb, ctl::file_info_panel_close_button})
        wb.controls.set_visible(n, false);
}

void tdo_loading_available(Workbench& wb) { wb.controls.set_enabled(ctl::load_tdo_data_button, true); }

// Undoes part of a loaded file: the offset list, the loaded mark and the mean field strength.
// Boxes, clock and ellipsoid correction are not touched here.
void forget_tdo(Workbench& wb) {
    clear_whole_file_offsets(wb.containers);
    wb.magcal.tdo_loaded = false;
    // Read from a fresh state object, so the starting value is defined in one place.
    wb.magcal.magnetic_vec_sum_mean = MagCalibrationState{}.magnetic_vec_sum_mean;
    wb.controls.set_enabled(ctl::load_tdo_data_button, false);
}

// Joins the four parallel lists into one entry per offset. Empty lists or lists of unequal length
// give an empty result, which callers take as no whole-file offsets.
std::vector<MagCorrectionEntry> whole_file_mag_offsets(const Workbench& wb) {
    const ProcessContainers& pc = wb.containers;
    const auto& at = pc.all_mag_loaded_select_short_list_by_event;
    const auto& x = pc.all_mag_loaded_select_short_list_which_3d_mag_synth_x;
    const auto& y = pc.all_mag_loaded_select_short_list_which_3d_mag_synth_y;
    const auto& z = pc.all_mag_loaded_select_short_list_which_3d_mag_synth_z;
    std::vector<MagCorrectionEntry> out;
    if (at.empty() || x.size() != at.size() || y.size() != at.size() || z.size() != at.size()) return out;
    for (std::size_t k = 0; k < at.size(); ++k) out.push_back({at[k], x[k], y[k], z[k]});
    return out;
}

// Returns the path of the file, or an empty string when the user declines, the name is refused or
// writing fails.
std::string export_audio_triggers_timing(Workbench& wb) {
    const std::string question = "Create audio triggers file?";
    if (wb.prompts().ask_yes_no(question, question, MessageIcon::Question) != Answer::Yes) return {};
    const std::string folder = control_text(wb.controls, ctl::textBox3);
    const std::string base = control_text(wb.controls, ctl::split_filename);
    const std::string counter = control_text(wb.controls, ctl::split_counter);
    const auto path = output_file_in_folder(folder, base, "_audio_triggers_", counter, ".csv");
    if (!path) {
        say(wb, "The file name \"" + base + "\" cannot be used: it must not contain a folder or \"..\".",
            MessageIcon::Warning);
        return {};
    }
    if (!confirm_overwrite(wb, path->string(), path->filename().string())) return {};
    const AudioTriggerLines lines = format_audio_trigger_lines(wb.store, wb.input.audio_trigger_samples);
    // On failure the function leaves before the report and the counter, so the next try uses the
    // same counter.
    if (int error = 0; !write_text(*path, lines.text, error)) {
        wb.prompts().message(write_failure_message(path->string(), error), caption, MessageIcon::Error);
        return {};
    }
    // The file has been written by now; the message tells how many triggers it lacks.
    if (lines.outside > 0)
        say(wb,
            std::to_string(lines.outside) + " audio trigger(s) lie past the end of the recording's clock and are not in " +
                path->string() + ".",
            MessageIcon::Warning);
    report_files_created(wb, path->string());
    raise_export_counter(wb);
    return path->string();
}

// Returns the path written, or an empty string. The settings are gathered before any question is
// asked, so the scale boxes are rewritten even if the export is then given up.
std::string export_tdo_file_actual(Workbench& wb) {
    const TdoFile f = gather(wb);
    const std::string folder = control_text(wb.controls, ctl::textBox3);
    const std::string base = control_text(wb.controls, ctl::split_filename);
    const std::string counter = control_text(wb.controls, ctl::split_counter);
    const auto path = output_file_in_folder(folder, base, "_tdo_", counter, ".tdo");
    if (!path) {
        say(wb, "The file name \"" + base + "\" cannot be used: it must not contain a folder or \"..\".",
            MessageIcon::Warning);
        return {};
    }
    if (!confirm_overwrite(wb, path->string(), path->string())) return {};
    if (int error = 0; !write_text(*path, format_tdo(f), error)) {
        // Nothing was written: no "File(s) created", and the counter stays for the next try.
        wb.prompts().message(write_failure_message(path->string(), error), caption, MessageIcon::Error);
        return {};
    }
    report_files_created(wb, path->string());
    // Raised after a successful write, so that the next export uses a new counter.
    raise_export_counter(wb);
    return path->string();
}

// Unlike load_tdo_actual, this fills the panel's own boxes for time and date and leaves the clock
// as it is. It turns down a file that stops short, where the full load restores what it can.
void read_tdo_into_days_panel(Workbench& wb) {
    const FileChoice choice =
        wb.platform.files->open_file("Select TDO file for acc/mag offsets", {"TDO files (*.tdo)"}, paths::home_folder());
    if (!choice.accepted) return;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_small_file(choice.path, largest_tdo_file, bytes, error)) {
        say(wb, error, MessageIcon::Error);
        return;
    }
    // The view points into bytes without copying, so bytes has to stay alive and unchanged while
    // the text is parsed.
    const TdoRead r = parse_tdo(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The panel takes the time and the offsets (lines 1 to 8); a file that does not hold them all
    // changes nothing.
    if (r.lines < tdo_line::rotation) {
        say(wb,
            "The file " + choice.path + " is not a time/date/offsets file this panel can use: line " +
                std::to_string(r.lines + 1) + (r.problem.empty() ? std::string(" is missing") : " (" + r.problem + ")") +
                ". Nothing has been changed.",
            MessageIcon::Warning);
        return;
    }
    const TdoFile& f = r.file;
    auto& c = wb.controls;
    TimeState& t = wb.time;
    c.set_text(ctl::load_export_by_days_tdo_tb, choice.path);
    // This box means the reverse of the white-line box in restore_time: mode 0 ticks it and mode 1
    // clears it. Other modes leave it alone.
    if (f.mode == 1) c.set_checked(ctl::load_export_by_days_event_time_offset_cb, false);
    if (f.mode == 0) c.set_checked(ctl::load_export_by_days_event_time_offset_cb, true);
    const ControlId time_boxes_days[3] = {ctl::load_export_by_days_hours_tb, ctl::load_export_by_days_minutes_tb,
                                          ctl::load_export_by_days_seconds_tb};
    for (std::size_t k = 0; k < 3; ++k) c.set_text(time_boxes_days[k], exact_text(f.time[k]));
    c.set_text(ctl::load_export_by_days_event_start_tb, std::to_string(f.white_line));
    // A file that never stored a white-line date stands for the date correction's (line 1).
    const bool own_date = f.white_line_day != 0 || f.white_line_month != 0 || f.white_line_year != 0;
    t.tdo_left_white_line_value_day = own_date ? f.white_line_day : static_cast<std::int32_t>(f.date[0]);
    t.tdo_left_white_line_value_month = own_date ? f.white_line_month : static_cast<std::int32_t>(f.date[1]);
    t.tdo_left_white_line_value_year = own_date ? f.white_line_year : static_cast<std::int32_t>(f.date[2]);
    c.set_text(ctl::load_export_by_days_days_tb, std::to_string(t.tdo_left_white_line_value_day));
    c.set_text(ctl::load_export_by_days_months_tb, std::to_string(t.tdo_left_white_line_value_month));
    c.set_text(ctl::load_export_by_days_years_tb, std::to_string(t.tdo_left_white_line_value_year));
    t.tdo_time_difference_in_seconds = f.time_difference_in_seconds;
    // The offsets go into their boxes and take effect as the days are loaded.
    for (std::size_t k = 0; k < 3; ++k) {
        c.set_text(acc_offset_boxes[k], exact_text(f.acc_offset[k]));
        c.set_text(mag_offset_boxes[k], std::to_string(f.mag_offset[k]));
        c.set_text(speed_offset_boxes[k], std::to_string(f.speed_mag_offset[k]));
    }
    // Called once all nine boxes are filled, since these functions are given no values of their
    // own.
    react_set_acc_offsets(wb, 0);
    do_geomag_offsets(wb);
    do_spd_mag_offsets(wb);
    // The fly-wire boxes take sensor 1's offsets and then sensor 2's (which stays chosen), in g as
    // the boxes show them; nothing is applied here.
    for (int sensor = 0; sensor < 2; ++sensor) {
        // The sensor is chosen before its boxes are filled, so that the numbers are entered under
        // the right sensor.
        c.set_selected(ctl::fly_accel_offset_select, sensor);
        const auto& counts = sensor == 0 ? f.fly1_offset : f.fly2_offset;
        // The file keeps counts, with 4096 to one g: 2048 counts are shown as 0.5.
        for (std::size_t k = 0; k < 3; ++k) c.set_text(fly_offset_boxes[k], exact_text(counts[k] / 4096.0));
    }
    if (!converted_file(wb)) restore_ellipsoid(wb, r, choice.path);
}

// The order of the steps matters: values first, then calibration and time, then the trigger export
// and the GPS fixes that depend on the restored clock. A faulty or short file brings up a warning
// but is still used as far as it was read.
void load_tdo_actual(Workbench& wb) {
    // Remembered here and put back at the end, also when the dialog is cancelled.
    const bool was_on_top = wb.shell.keep_on_top;
    const FileChoice choice = wb.platform.files->open_file("Load TDO file", {"TDO files (*.tdo)"}, paths::home_folder());
    if (choice.accepted) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!read_small_file(choice.path, largest_tdo_file, bytes, error)) {
            say(wb, error, MessageIcon::Error);
        } else {
            const TdoRead r = parse_tdo(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (!r.problem.empty())
                say(wb,
                    "The file " + choice.path + " is not a complete time/date/offsets file (" + r.problem +
                        "); only what comes before that line has been restored.",
                    MessageIcon::Warning);
            else if (r.lines < tdo_line::has_points || !r.points_complete)
                say(wb,
                    "The file " + choice.path + " ends after line " + std::to_string(r.lines) +
                        ", before the time/date/offsets file is complete; only the lines it holds have been restored.",
                    MessageIcon::Warning);
            take_values(wb, r);
            restore_calibration(wb, r, choice.path);
            const bool raw = converted_file(wb);
            // Reads the data again from the first split, replacing the request for the loaded
            // split that restore_ellipsoid may have made. A file with a faulty line does not cause
            // this.
            if (r.problem.empty() && !raw) {
                wb.requests.load_new_data = true;
                wb.requests.selecting_data_split_value = 1;
            }
            // Tied to the mean field strength, so the mark is set when the file actually brought
            // that value.
            if (r.lines >= tdo_line::field_mean) wb.magcal.tdo_loaded = true;
            if (!raw) restore_time(wb, r);
            // The triggers' corrected times, for matching them with the sound files.
            if (!raw && !wb.input.audio_trigger_samples.empty()) (void)export_audio_triggers_timing(wb);
            restore_offsets(wb, r);
            restore_compass(wb, r);
            // The GPS fixes follow the restored time.
            if (wb.gps.gps) {
                // Done after restore_time, as the fixes are matched against the corrected clock.
                // The text is set before sync_total_gps, which does the long part of the work.
                sync_gps_button_actual(wb);
                wb.controls.set_checked(ctl::graph_gps_vel_cb, true);
                wb.controls.set_text(ctl::gps_perform_full_sync, "Please Wait");
                sync_total_gps(wb);
            }
            say(wb,
                "TDO file loaded. Please verify that your mag offsets have been applied correctly by creating a 3D "
                "plot of magnetometry and checking its is centred");
        }
    }
    // These last steps run on every path, including a cancelled dialog or a file that could not be
    // read.
    request_view(wb, ViewRequest::RebuildAfterLoad);
    wb.shell.keep_on_top = was_on_top;
    ++wb.requests.redraw_screen;
}

}  // namespace vekt
