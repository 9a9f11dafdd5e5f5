#pragma once
// Acceleration-derived channels: offset-corrected and static acceleration, the VeDBA family
// (VeDBA, ODBA, VeSBA, VeSBA+, dynamic acceleration, their smoothed forms), activity and the
// acceleration vector sums. `recalc_vedba` is the hub that runs whatever its flags ask for.
#include <array>
#include <optional>

#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "channels/orientation.h"
#include "channels/variance_ppam.h"
#include "store/channel_store.h"

namespace vekt {

// What the hub takes besides the mirrors and the change flags of `d`.
struct VedbaSettings {
    std::optional<int> magnetometer_smoothing;   // its slider, where the window has one
    std::array<int, 3> offset_sliders{250, 250, 250};  // 0..500: 250 + the offset in thousandths of a g
    std::array<double, 3> offset_boxes{};         // the typed offsets, g (0 when unparsable)
    std::array<double, 3> scales{1.0, 1.0, 1.0};  // the scale boxes (1 when unparsable)
    int smoothing = 20;                           // the acceleration smoothing window
    double activity_seconds = 60;
    double sampling_rate = 0;                     // the file's sampling rate, Hz (activity windows)
    HeadingSettings heading;                      // the heading follows a magnetometer change
};
// Where the hub leaves the offset controls, for its caller to show.
struct VedbaOutcome {
    std::array<int, 3> offset_sliders{250, 250, 250};
    bool offsets_from_sliders = false;  // the offsets below came from the sliders: the boxes show them
    std::array<double, 3> offsets{};    // g
    int smoothing = 20;
    bool ppam = false;                  // PPAM was recomputed
    HeadingOutcome heading;
};

// The hub. Reads the settings and the change flags of `d`; writes the channels and the mirrors,
// and clears the flags it serves.
VedbaOutcome recalc_vedba(ChannelStore& store, const VedbaSettings& s, ChannelMirrors& m, DerivedState& d);

// Channels 0-2 = decoded channels 49-51 minus the offsets (g), rounded toward zero.
void apply_acc_offsets(ChannelStore& store, const std::array<double, 3>& offsets_g);

// Each axis of channels 0-2 and 49-51 multiplied by its scale (an axis scaled by 1 is left as it
// is); the scales go to the correction panel values and the pending scale flag is served.
void apply_acc_scales(ChannelStore& store, const std::array<double, 3>& scales, DerivedState& d);

// Channels 14-16 from 0-2 with `vedba_slider_val` and the row-0 repeat count, then channel 88.
void smooth_static_acceleration(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void normalise_acc_data(ChannelStore& store);

// Channels 9, 28, 29-31, 41-43, 47, 57 and 23 over the running mean of `vedba_window_width_val`.
void compute_vedba_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
// Whether channels 14-16 are the running means of the VeDBA family truncated to counts: one pass
// of the acceleration smoothing with the family's window.
bool static_acceleration_shares_vedba_means(const ChannelMirrors& m, const DerivedState& d);
// Channels 14-16 as `smooth_static_acceleration` writes them (without channel 88) and the VeDBA
// family, from one pass over the acceleration when the two share their running means.
void compute_static_acceleration_and_vedba_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

// Smoothed channels 111 (from 9), 128 (from 57), 65 (from 28) and 66 (from 47). The smoothed
// VeDBA recomputes PPAM outside the load (true when it did).
bool calc_smooth_vedba(ChannelStore& store, const PpamSettings& ppam, ChannelMirrors& m, DerivedState& d);
void calc_smooth_odba(ChannelStore& store, ChannelMirrors& m, DerivedState& d);
void calculate_vesba_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void calculate_animal_g_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

// Channel 146: block sums of channel 9 over blocks of seconds x (rate rounded toward zero)
// samples. A block length below 1 leaves the channel as it is.
void calculate_activity(ChannelStore& store, double seconds, double sampling_rate);

// Channels 145, 143 (plain or force-power form), 158 and 159.
void compute_vector_sums(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

// The re-tick rule of a component triple after box `changed` (0 X, 1 Y, 2 Z) changed: no two
// boxes of a triple stay unticked together. `vec_sum` selects the rule of "Vec sum uses".
void retick_component_triple(std::array<bool, 3>& ticks, int changed, bool vec_sum);

}  // namespace vekt
