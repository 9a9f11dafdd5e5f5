#pragma once
// Orientation channels: compass acceleration (130-132), pitch (140), roll (61), heading (133) by
// the vector-pair method or the tilt formula, their smoothed forms (67-69), the Kalman-filtered
// heading (160), angular velocity (119), AAV (114) and the cumulative heading (71).
#include <array>
#include <cstdint>
#include <optional>

#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "channels/quaternion.h"
#include "channels/variance_ppam.h"
#include "store/channel_store.h"

namespace vekt {

// The axis and sign choices of the heading, pitch and roll (from the mirrors).
struct OrientationAxes {
    std::array<int, 3> mag{0, 1, 2};          // magnetometer axis of heading components 1..3
    int pitch = 0, roll = 1;                  // acceleration axis of pitch and roll
    std::array<int, 5> sign{-1, -1, -1, 1, 1};  // components 1..3, pitch axis, roll axis
    bool final_pitch_invert = false;
    bool final_roll_invert = false;
    bool median_mag = false;                  // take the magnetometer from 73-75, not 108-110
    bool heave_correction = false;
    double heave_tolerance = 0.2;
};
OrientationAxes orientation_axes(const ChannelMirrors& m);

struct OrientationAtSample {
    float heading = 0, pitch = 0, roll = 0;   // degrees
    Quat q{0, 0, 0, 1};
};

// Orientation of sample n by the vector-pair method.
OrientationAtSample determine_quaternion_at_left_white_line(const ChannelStore& store, std::int64_t n,
                                                            const OrientationAxes& axes);

// Pitch, roll and heading of sample i by the tilt formula; `previous_heading` is kept when the
// horizontal field has no direction. Heading 0 < H <= 360 degrees.
OrientationAtSample tilt_orientation(const ChannelStore& store, std::int64_t i, const OrientationAxes& axes,
                                     double previous_heading);

void smooth_acc_for_compass_heading(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

// What the hub takes besides the mirrors: the pitch and roll offsets and the heading correction
// (degrees), the AAV steps of heading, pitch and roll (2 or more; none where the window has no
// such box) and PPAM's settings, which it recomputes last.
struct HeadingSettings {
    double pitch_offset = 0, roll_offset = 0, correction = 0;
    std::array<std::optional<int>, 3> aav{5, 5, 5};
    PpamSettings ppam;
};
// What the hub used, for its caller to show: the angles were computed from the settings (so the
// boxes show the values taken), and PPAM was recomputed.
struct HeadingOutcome {
    bool computed = false;
    bool ppam = false;
};

// The hub: pitch, roll and heading, the heading correction, the smoothed angles, AAV, the
// angular velocity and PPAM. An imported heading is kept (nothing but AAV and the angular
// velocity is recomputed).
HeadingOutcome calculate_magnetic_heading(ChannelStore& store, const HeadingSettings& s, ChannelMirrors& m,
                                          DerivedState& d);

// Pitch (140) and roll (61) alone, as the hub computes them over its samples with the method in
// use and the offsets of `s`; the rest of both channels is 0 and nothing else is touched.
void calculate_pitch_and_roll(ChannelStore& store, const HeadingSettings& s, const ChannelMirrors& m,
                              const DerivedState& d);

// Applies a change of the heading correction only (channels 133 and 69 move by the difference).
HeadingOutcome apply_heading_correction_change(ChannelStore& store, const HeadingSettings& s, ChannelMirrors& m,
                                               DerivedState& d);

// Smoothed pitch (67), then PPAM, which may follow it.
void calculate_pitch_smoothing(ChannelStore& store, const PpamSettings& ppam, ChannelMirrors& m, DerivedState& d);
void calculate_roll_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void calculate_heading_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void run_heading_kalman_filter_channel_160(ChannelStore& store, DerivedState& d);
// Pitch (67) and roll (68) smoothed side by side on all cores, and the heading (69) on all cores:
// the same channels as the three routines above, except the Kalman heading (160), which the
// caller runs (its pass in order may go beside the channels that follow from these). Nothing else
// is computed (no PPAM).
void smooth_pitch_and_roll_side_by_side(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void smooth_heading_without_kalman(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void calculate_angular_velocity(ChannelStore& store, const ChannelMirrors& m);
void calculate_aav(ChannelStore& store, const ChannelMirrors& m);

// Sector 0..71 of a heading in degrees (five degrees each; 360 is sector 0 again).
int provide_current_sector(double heading);
// Channel 71 over samples a..b inclusive (swapped when b < a, limited to the split).
void calculate_cumulative_heading_percentage(ChannelStore& store, std::int64_t a, std::int64_t b, DerivedState& d);

// Heading wrapped into 0 <= h < 360 (from within one turn either side). Inline: it runs once per
// sample in the heading loops.
inline double wrap_heading(double h) {
    if (h >= 360.0) h -= 360.0;
    if (h < 0.0) h += 360.0;
    return h;
}

}  // namespace vekt
