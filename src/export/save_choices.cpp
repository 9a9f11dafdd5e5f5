/*
 * Ties the export's check boxes to the integers that hold their ticks, and keeps the states of a
 * panel that offers most of the same boxes. Two constant tables carry this: one links a box to its
 * caption, mirror and start state, the other gives the panel's labels in an order of its own. They
 * share only the box id, so an index into one means nothing in the other. A panel click changes a
 * panel byte and hands the box and its new state back to the caller; the mirrors change only when
 * `sync_save_params` is given the ticks.
 */
#include "export/save_choices.h"
#include "controls/control_names.h"

#include <cstring>

namespace vekt {

namespace {
using M = ExportMirrors;

// The row order is a contract: `sync_save_params` pairs tick i with row i, so moving a row means
// moving its tick wherever the ticks are gathered. The three flags at the end are ticked, visible
// and primary, in that order. Captions are no keys, since "Smoothed" stands in two rows. Some
// mirrors are not named after their box, such as `save_smooth_vedba_val` for
// `save_vedba_smoothed`, so the pairing has to be read from the row.
constexpr SaveChoice kChoices[] = {
    {ctl::save_counter, "Counter", &M::save_counter_val, true, true, true},
    {ctl::save_total_event_number, "Total Datapoint number", &M::save_total_event_number_val, true, true, true},
    {ctl::save_local_event_number, "Local Datapoint number", &M::save_local_event_number_val, true, true, true},
    {ctl::save_behaviour, "Behaviour", &M::save_behaviour_val, true, true, true},
    {ctl::save_file_name, "Filename", &M::save_file_name_val, true, true, true},
    {ctl::save_accel_x, "Accel X/Y/Z", &M::save_accel_x_val, true, true, true},
    {ctl::save_mag_x, "Mag X/Y/Z", &M::save_mag_x_val, true, true, true},
    {ctl::save_temperature, "Temperature", &M::save_temperature_val, true, true, true},
    {ctl::save_pressure, "Pressure", &M::save_pressure_val, true, true, true},
    {ctl::save_gyro, "Gyro", &M::save_gyro_val, true, true, true},
    {ctl::save_euler, "Euler orientation angles (from eObs conversions)", &M::save_euler_val, true, true, true},
    {ctl::save_datetime, "Date-Time (DD/MM/YYYY HH:MM:SS.ddd)", &M::save_datetime_val, true, true, true},
    {ctl::save_date, "Date (DD:MM:YYYY)", &M::save_date_val, true, true, true},
    {ctl::save_sepDDMMYY, "Separate DD MM and YY", &M::save_sepDDMMYY_val, true, true, true},
    {ctl::save_time, "Time (HH:MM:SS)", &M::save_time_val, true, true, true},
    {ctl::save_time_inc_decimal, "Time (HH:MM:SS.ddd)", &M::save_time_inc_decimal_val, true, true, true},
    {ctl::save_total_time, "Total time", &M::save_total_time_val, true, true, true},
    {ctl::save_time_decimal, "Decimal seconds", &M::save_time_decimal_val, true, true, true},
    {ctl::save_time_separates, "Time (HH MM SS)", &M::save_time_separates_val, true, true, true},
    {ctl::save_analogue, "Analogue", &M::save_analogue_val, true, true, true},
    {ctl::save_light, "Light level (issue 3C+)", &M::save_light_val, true, true, true},
    {ctl::save_battery, "Battery V (issue 3C+)", &M::save_battery_val, true, true, true},
    {ctl::save_cyto, "Cyto x4 channels", &M::save_cyto_val, false, false, true},
    {ctl::save_accel_x_smooth, "Accel X/Y/Z Sm", &M::save_accel_x_smooth_val, true, true, false},
    {ctl::save_acc_vec_sum, "Accel vectorial sum and +", &M::save_acc_vec_sum_val, true, true, false},
    {ctl::save_acc_sm_vec_sum, "Accel sm vectorial sum and +", &M::save_acc_sm_vec_sum_val, true, true, false},
    {ctl::save_angular_velocity, "Angular velocity", &M::save_angular_velocity_val, true, true, false},
    {ctl::save_vedba, "VeDBA", &M::save_vedba_val, true, true, false},
    {ctl::save_velms, "Vel m/s", &M::save_velms_val, true, true, false},
    {ctl::save_velvedba, "Vel/VeDBA", &M::save_velvedba_val, true, true, false},
    {ctl::save_turning_points, "Detected turning points", &M::save_turning_points_val, true, true, false},
    {ctl::save_fft, "FFT (x4)", &M::save_fft_val, false, false, false},
    {ctl::save_fft_sweep, "FFT sweep", &M::save_fft_sweep_val, false, false, false},
    {ctl::save_fft_zero_crossings, "FFT zero crossings", &M::save_fft_zero_crossings_val, false, false, false},
    {ctl::save_fft_zero_crossings_manual, "FFT zero c (manual)", &M::save_fft_zero_crossings_manual_val, false, false,
     false},
    {ctl::save_vesba, "VeSBA", &M::save_vesba_val, true, true, false},
    {ctl::save_anim_g, "VeSBA+", &M::save_anim_g_val, true, true, false},
    {ctl::save_odba, "ODBA", &M::save_odba_val, true, true, false},
    {ctl::save_dynamic_accel_x, "Dyn Accel X/Y/Z", &M::save_dynamic_accel_x_val, true, true, false},
    {ctl::save_smoothed_pressure, "Smoothed Pressure", &M::save_smoothed_pressure_val, true, true, false},
    {ctl::save_altitude_smoothed, "Altitude Smoothed", &M::save_altitude_smoothed_val, true, true, false},
    {ctl::save_pressure_changed, "Pressure Changed", &M::save_pressure_changed_val, true, true, false},
    {ctl::save_altitude_changed, "Altitude Changed", &M::save_altitude_changed_val, true, true, false},
    {ctl::save_median_pressure, "Median Pressure", &M::save_median_pressure_val, true, true, false},
    {ctl::save_median_mag_x, "Median Mag X/Y/Z", &M::save_median_mag_x_val, true, true, false},
    {ctl::save_accel_x_sub_mean, "Accel X/Y/Z Submean", &M::save_accel_x_sub_mean_val, true, true, false},
    {ctl::save_gps_long_lat_alt, "GPS fix Long/Lat/Alt", &M::save_gps_long_lat_alt_val, true, true, false},
    {ctl::save_norm_mag, "Normalised Mag", &M::save_norm_mag_val, true, true, false},
    {ctl::save_fly_accel, "Fly_Wire Accel", &M::save_fly_accel_val, true, true, false},
    {ctl::save_fly_accel_s, "Smoothed", &M::save_fly_accel_s_val, true, true, false},
    {ctl::save_mag_smoothed, "Mag smoothed", &M::save_mag_smoothed_val, true, true, false},
    {ctl::save_AAV, "AAV", &M::save_AAV_val, true, true, false},
    {ctl::save_bitwise, "Bitwise (expanded)", &M::save_bitwise_val, true, true, false},
    {ctl::save_vedba_smoothed, "VeDBA smoothed", &M::save_smooth_vedba_val, true, true, false},
    {ctl::save_PAM, "PPAM / PPAM Sm", &M::save_PAM_val, true, true, false},
    {ctl::save_spd_mag, "Speed mag X/Y/Z", &M::save_mag_spd_val, true, true, false},
    {ctl::save_spd_mag_vecsum, "Speed Vec-Sum", &M::save_mag_spd_vecsum_val, true, true, false},
    {ctl::save_spd_mag_vecsum_smooth, "Smoothed", &M::save_spd_mag_vecsum_smooth_val, true, true, false},
    {ctl::save_mag_heading, "Magnetic heading", &M::save_mag_heading_val, true, true, false},
    {ctl::save_mag_vec_sum, "Mag Vec-Sum", &M::save_mag_vec_sum_val, true, true, false},
    {ctl::save_mag_vec_sum_smooth, "Mag Vec-Sum smooth", &M::save_mag_vec_sum_smooth_val, true, true, false},
    {ctl::save_pitch, "Pitch/Roll angles", &M::save_pitch_val, true, true, false},
    {ctl::save_analogue_sm, "Analogue smoothed", &M::save_analogue_sm_val, true, true, false},
    {ctl::save_activity, "Activity", &M::save_activity_val, true, true, false},
    {ctl::save_exp_bldr_marked, "Marked Events", &M::save_exp_bldr_marked_val, true, true, false},
    {ctl::save_cumulative_heading, "Cumulative Heading", &M::save_cumulative_heading_val, true, true, false},
    {ctl::save_DR_LLA, "Dead Reck Long/Lat/Alt", &M::save_DR_LLA_val, true, true, false},
    {ctl::save_differentials, "Differentials", &M::save_differentials_val, true, true, false},
};
// `SaveChoiceTicks` has this length and is indexed by row, so a row added without raising the
// count stops the build instead of reading past the ticks. The order of the rows is not checked.
static_assert(std::size(kChoices) == save_choice_count);

// The position of an entry is its choice number k, which also selects its state byte and its hover
// byte. Entry 1 is the local datapoint number here, while row 1 of `kChoices` is the total one.
// Seven boxes of `kChoices` have no entry: the five that start invisible (cyto and the four FFT
// ones) and the two fly-wire acceleration ones.
constexpr WhatToSaveEntry kEntries[] = {
    {"Counter", ctl::save_counter},
    {"Local D'point num", ctl::save_local_event_number},
    {"Total D'point num", ctl::save_total_event_number},
    {"Behaviour", ctl::save_behaviour},
    {"Accel (raw) X,Y,Z", ctl::save_accel_x},
    {"Mag (raw) X,Y,Z", ctl::save_mag_x},
    {"Temperature", ctl::save_temperature},
    {"Pressure", ctl::save_pressure},
    {"Date (DD/MM/YYYY)", ctl::save_date},
    {"Time (HH:MM:SS)", ctl::save_time},
    {"Time (HH:MM:SS.ddd)", ctl::save_time_inc_decimal},
    {"Total time", ctl::save_total_time},
    {"Decimal seconds", ctl::save_time_decimal},
    {"Analogue", ctl::save_analogue},
    {"Light level", ctl::save_light},
    {"Battery voltage", ctl::save_battery},
    {"Time (HH MM SS)", ctl::save_time_separates},
    {"Gyro", ctl::save_gyro},
    {"Euler angles (eObs)", ctl::save_euler},
    {"Date Time (DD/MM/YYYY HH:MM:SS.ddd)", ctl::save_datetime},
    {"Accel (Sm) X,Y,Z", ctl::save_accel_x_smooth},
    {"Accel vec-sum/sum+", ctl::save_acc_vec_sum},
    {"Accel (Sm) vec-sum/sum+", ctl::save_acc_sm_vec_sum},
    {"Accel (Dyn) X,Y,Z", ctl::save_dynamic_accel_x},
    {"Accel (Sub-mean) X,Y,Z", ctl::save_accel_x_sub_mean},
    {"Pressue (Sm)", ctl::save_smoothed_pressure},
    {"Pressue (Median)", ctl::save_median_pressure},
    {"Pressue (Changed)", ctl::save_pressure_changed},
    {"Altitude (Sm)", ctl::save_altitude_smoothed},
    {"Altitude (Changed)", ctl::save_altitude_changed},
    {"VeDBA", ctl::save_vedba},
    {"VeDBA (Sm)", ctl::save_vedba_smoothed},
    {"VeSBA", ctl::save_vesba},
    {"VeSBA+", ctl::save_anim_g},
    {"ODBA", ctl::save_odba},
    {"Analogue (Sm)", ctl::save_analogue_sm},
    {"Activity", ctl::save_activity},
    {"PPAM / PPAM (Sm)", ctl::save_PAM},
    {"Mag (Sm)", ctl::save_mag_smoothed},
    {"Mag vec-sum", ctl::save_mag_vec_sum},
    {"Mag vec-sum (Sm)", ctl::save_mag_vec_sum_smooth},
    {"Mag (Median) X,Y,Z", ctl::save_median_mag_x},
    {"Angular velocity", ctl::save_angular_velocity},
    {"Mag (Normalised)", ctl::save_norm_mag},
    {"Mag Heading", ctl::save_mag_heading},
    {"Pitch / Roll (deg)", ctl::save_pitch},
    {"Cumulative heading", ctl::save_cumulative_heading},
    {"Dead Reckoning Long/Lat/Alt", ctl::save_DR_LLA},
    {"AAV", ctl::save_AAV},
    {"GPS Long/Lat/Alt", ctl::save_gps_long_lat_alt},
    {"Speed Mag", ctl::save_spd_mag},
    {"Speed Mag vec-sum", ctl::save_spd_mag_vecsum},
    {"Speed Mag vec-sum (Sm)", ctl::save_spd_mag_vecsum_smooth},
    {"Velocity m/s", ctl::save_velms},
    {"Velocity/VeDBA", ctl::save_velvedba},
    {"Filename", ctl::save_file_name},
    {"Marked Events", ctl::save_exp_bldr_marked},
    {"Separate DD MM YYYY", ctl::save_sepDDMMYY},
    {"Bitwise (expanded)", ctl::save_bitwise},
    {"Detected turning points", ctl::save_turning_points},
    {"Differentials", ctl::save_differentials},
};
// The count also fixes the layout of the panel's bytes: the states end at 60, the two button flags
// sit at 61 and 62, and the last hover flag is 63 + 60 = 123, the end of the 124 bytes. Another
// entry therefore needs those offsets and the array size changed as well.
static_assert(std::size(kEntries) == what_to_save_choice_count);
}  // namespace

// The span looks into a constant table, so it stays valid for the whole run and may be kept.
std::span<const SaveChoice> save_choices() { return kChoices; }

// Searches by the name of the box, not by its caption. The result points into the constant table
// and is null for an unknown name, so test it before use.
const SaveChoice* find_save_choice(std::string_view box) {
    for (const SaveChoice& c : kChoices)
        if (box == c.box.name()) return &c;
    return nullptr;
}

std::span<const WhatToSaveEntry> what_to_save_entries() { return kEntries; }

// Each choice starts on, which agrees with the table above, where the boxes of all the panel's
// entries start ticked. The hover flags keep the zero from the array's initializer.
WHAT_TO_SAVE_SELECTION::WHAT_TO_SAVE_SELECTION() {
    for (int k = 0; k < what_to_save_choice_count; ++k) bytes[static_cast<std::size_t>(k)] = 1;
}

std::optional<SaveBoxTick> what_to_save_toggle(WHAT_TO_SAVE_SELECTION& sel, int k) {
    // The check guards both the byte and the entry: k = 61 would otherwise flip the hover flag of
    // "Select all" and read past the end of `kEntries`.
    if (k < 0 || k >= what_to_save_choice_count) return std::nullopt;
    // Any nonzero byte counts as on and becomes 0, so the state is back to plain 0 or 1 after a
    // click.
    sel.choice(k) = sel.choice(k) != 0 ? 0 : 1;
    return SaveBoxTick{kEntries[k].box, sel.choice(k) != 0};
}

// Writes the choice bytes only and leaves the hover flags alone. No boxes are returned, so the
// caller goes through `what_to_save_entries()` to set them.
void what_to_save_set_all(WHAT_TO_SAVE_SELECTION& sel, bool on) {
    for (int k = 0; k < what_to_save_choice_count; ++k) sel.choice(k) = on ? 1 : 0;
}

// The result depends on `gps_loaded` alone: without GPS data it is true even when the GPS box was
// not ticked.
bool sync_save_params(const SaveChoiceTicks& ticks, ExportMirrors& mirrors, bool gps_loaded) {
    // Each row's member pointer picks the field to write, so boxes that start invisible are copied
    // like the others.
    for (std::size_t i = 0; i < std::size(kChoices); ++i) mirrors.*(kChoices[i].mirror) = ticks[i] ? 1 : 0;
    if (gps_loaded) return false;
    // Must come after the loop, which would otherwise write the GPS tick back.
    mirrors.save_gps_long_lat_alt_val = 0;
    return true;
}

}  // namespace vekt
