#pragma once
// The fixed meaning of every channel of the store. Parts of the program cite channels by index;
// this table gives each index its name, the unit and scale of the stored int32 (stored value =
// physical value x scale, truncated) and the areas of the program that write it. A channel that
// nothing fills for the loaded file stays 0; channels whose writers are `none` are always 0.
#include <cstdint>
#include <span>

#include "store/channel_store.h"

namespace vekt {

enum class ChannelWriter : std::uint32_t {
    none = 0,
    decoders = 1u << 0,          // record and sector decoders, loaders
    derived = 1u << 1,           // derived channels and calibration
    load_pipeline = 1u << 2,     // the load pipeline's post-load steps
    time_base = 1u << 3,         // time planes and time corrections
    gps = 1u << 4,               // GPS readers, synchronisation, dead reckoning
    annotations = 1u << 5,       // bookmarks, marked events, bitwise flags
    instruments = 1u << 6,       // serial capture, fly-wire, cytometry, FFT, audio
    sky_sphere = 1u << 7,        // the sphere builders
    exporting = 1u << 8,         // the tabular export
    cascade = 1u << 9,           // behavioural cascade
    view_actions = 1u << 10,     // in-view click actions
    behaviour_builder = 1u << 11,
};
constexpr ChannelWriter operator|(ChannelWriter a, ChannelWriter b) {
    return static_cast<ChannelWriter>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool writes(ChannelWriter set, ChannelWriter w) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(w)) != 0;
}

struct ChannelInfo {
    int index;
    const char* name;
    const char* stored_as;  // the stored unit as a reader would describe it, e.g. "g × 4096"
    const char* unit;       // physical unit ("" for a plain factor, "integer", "flag ...")
    double scale;           // stored = physical x scale
    ChannelWriter writers;
};

std::span<const ChannelInfo, number_of_channels> channel_table();
const ChannelInfo& channel_info(int index);

// Channel numbers of the store, one name per use, each with the name the channel table gives
// that index (checked when the table compiles). Channel 39 holds the light sensor of loggers and
// the ECG block counter of comma files, so it has a name for each.
// X(name, index, name in the channel table)
#define VEKT_CHANNEL_NAMES(X) \
    X(acc_x, 0, "Accel X (offset-corrected)")                                \
    X(acc_y, 1, "Accel Y (offset-corrected)")                                \
    X(acc_z, 2, "Accel Z (offset-corrected)")                                \
    X(mag_x, 3, "Geomag X")                                                  \
    X(mag_y, 4, "Geomag Y")                                                  \
    X(mag_z, 5, "Geomag Z")                                                  \
    X(temperature, 6, "Temperature")                                         \
    X(pressure, 7, "Pressure")                                               \
    X(analogue, 8, "Analog")                                                 \
    X(vedba, 9, "VeDBA")                                                     \
    X(second, 10, "Second")                                                  \
    X(minute, 11, "Minute")                                                  \
    X(hour, 12, "Hour")                                                      \
    X(seconds_of_day, 13, "Total secs (seconds of the day)")                 \
    X(acc_sm_x, 14, "Accel X smoothed (static acceleration)")                \
    X(day, 17, "day of month")                                               \
    X(gps_fix, 18, "GPS fix second")                                         \
    X(gps_fix_number, 19, "GPS instance (fix number)")                       \
    X(gps_distance, 20, "GPS distance")                                      \
    X(gps_time_step, 21, "GPS time diff")                                    \
    X(gps_speed, 22, "Vel m/s")                                              \
    X(vel_per_vedba, 23, "Vel/VEDBA")                                        \
    X(vesba, 28, "VeSBA")                                                    \
    X(dyn_x, 29, "Dyn AccX")                                                 \
    X(pressure_sm, 32, "Pressure smoothed")                                  \
    X(altitude_sm, 33, "Altitude smth")                                      \
    X(pressure_change, 34, "Pressure change")                                \
    X(altitude_change, 35, "Altitude change")                                \
    X(battery, 38, "Battery V")                                              \
    X(light, 39, "Light level")                                              \
    X(goose_block, 39, "Light level")                                        \
    X(decimal_seconds, 40, "Decimal secs (milliseconds within the second)")  \
    X(submean_x, 41, "accx_submean")                                         \
    X(vesba_plus, 47, "VeSBA+")                                              \
    X(acc_decoded_x, 49, "raw acc X (as decoded)")                           \
    X(median_pressure, 52, "Median pressure")                                \
    X(mag_median_x, 53, "Geomag X Median")                                   \
    X(odba, 57, "ODBA")                                                      \
    X(month, 58, "month")                                                    \
    X(year, 59, "year (four digits)")                                        \
    X(roll, 61, "Roll")                                                      \
    X(vesba_sm, 65, "VeSBA smoothed")                                        \
    X(vesba_plus_sm, 66, "VeSBA+ smoothed")                                  \
    X(pitch_sm, 67, "Pitch smoothed")                                        \
    X(roll_sm, 68, "Roll smoothed")                                          \
    X(heading_sm, 69, "Heading smoothed")                                    \
    X(cumulative_heading, 71, "Cumulative heading")                          \
    X(mag_norm_x, 73, "Geomag X Normalised")                                 \
    X(gps_aux, 82, "GPS new second")                                         \
    X(mag_no_offset_x, 83, "magnetometer minus offsets X")                   \
    X(marked_events, 87, "Marked events")                                    \
    X(acc_static_magnitude, 88, "static acceleration magnitude")             \
    X(flywire, 90, "Fly1 Acc X")                                             \
    X(mag_sm_x, 108, "Geomag X smoothed")                                    \
    X(vedba_sm, 111, "VeDBA smoothed")                                       \
    X(aav, 114, "AAV")                                                       \
    X(angular_velocity, 119, "Angular velocity")                             \
    X(speed_mag_x, 120, "Speed Mag X")                                       \
    X(speed_mag_magnitude, 123, "Speed Mag Vec_Sum")                         \
    X(speed_mag_magnitude_sm, 124, "Speed Mag Vec_Sum Smoothed")              \
    X(odba_sm, 128, "ODBA smoothed")                                         \
    X(sd_reset, 129, "SD-card reset marker")                                 \
    X(compass_acc_x, 130, "Accel X Smoothed for compass heading")            \
    X(heading, 133, "Heading")                                               \
    X(mag_decoded_x, 134, "magnetometer X as decoded (before correction)")   \
    X(mag_decoded_y, 135, "magnetometer Y as decoded (before correction)")   \
    X(mag_decoded_z, 136, "magnetometer Z as decoded (before correction)")   \
    X(mag_vec_sum, 137, "Geomag vectorial sum")                              \
    X(mag_ellipsoid_x, 147, "spare 1")                                       \
    X(pitch, 140, "Pitch")                                                   \
    X(analog_sm, 141, "Analog smoothed")                                     \
    X(acc_sm_vec_sum, 143, "Accel smoothed vectorial sum")                   \
    X(acc_vec_sum, 145, "Accel vectorial sum")                               \
    X(activity, 146, "Activity")                                             \
    X(speed_mag_av_x, 150, "Speed mag av X")                                 \
    X(variance, 156, "Variance")                                             \
    X(acc_vec_sum_plus, 158, "Accel vectorial sum+")                         \
    X(acc_sm_vec_sum_plus, 159, "Accel smoothed vectorial sum+")             \
    X(kalman_heading, 160, "filtered heading")                               \
    X(bitwise, 161, "Bitwise (16 flag bits)")                                \
    X(ppam, 162, "PPAM")                                                     \
    X(cascade_node, 169, "Behaviour Cascade node address")                   \
    X(ppam_sm, 170, "PPAM Smoothed")                                         \
    X(variance_sm, 171, "Variance smoothed")                                 \
    X(pressure2, 173, "second pressure sensor")                              \
    X(pressure2_sm, 174, "second pressure sensor, smoothed")                 \
    X(temperature2, 175, "second temperature")                               \
    X(pressure_diff, 176, "Pressure diff (P1-P2)")                           \
    X(pressure_diff_sm, 177, "Pressure diff (P1-P2) smoothed")               \
    X(audio_trigger, 178, "Audio trigger")                                   \

namespace ch {
#define VEKT_CHANNEL_NUMBER(name, index, table_name) inline constexpr int name = index;
VEKT_CHANNEL_NAMES(VEKT_CHANNEL_NUMBER)
#undef VEKT_CHANNEL_NUMBER
}  // namespace ch

}  // namespace vekt
