#pragma once
// Magnetometer channels a split load needs: the offset-free copy (83-85) with its vector sum
// (137), the smoothed magnetometer without offsets (108-110) and the normalised magnetometer
// (73-75) that feed the heading, and the Y clean-up of a saturated Y axis.
//
// Units: magnetometer counts x4096 = one unit of the sensor's scale. Offsets are in counts and
// may be fractional (typed into the offset boxes); results are rounded toward zero.
#include <array>
#include <cstdint>

#include "store/channel_table.h"
#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "store/channel_store.h"

namespace vekt {

// Channels 83-85 = channels 3-5 minus the offsets; channel 137 = sqrt(sum((ch - off) / 4096)^2)
// x 4096, for every sample of the split.
void geomag_offset_channels(ChannelStore& store, const std::array<double, 3>& offsets);

// Clip correction of saturated samples, `field` the expected field strength F in counts. Every
// sample whose channel 137 exceeds 1.1 F has its decoded axes (134-136) minus the offsets looked
// at: one axis beyond 1.1 F becomes offset +- sqrt|F^2 - the other two squared|, two such axes
// each offset +- sqrt|(F^2 - the third squared) div 2|, the sign that of the axis's offset.
// Then channels 3-5 take 134-136 and 83-85 and 137 are recomputed for that sample. Squares are
// of whole-count differences. Returns the samples looked at.
std::int64_t mag_clip_correct(ChannelStore& store, const std::array<double, 3>& offsets, double field);

// `reset_ch108`: channels 108-110 = the single-precision kernel of (134-136 minus the offsets)
// with the magnetometer smoothing window and the row-1 repeat count; the first and last w div 2
// samples are 0. The heading is recomputed by the caller.
void reset_ch108(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
// `reset_ch108_no_offsets`: the same smoothing with the offsets left in, so that extremes found
// on it do not depend on the offsets in force.
void reset_ch108_no_offsets(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

// `normalise_mag_data`: channels 73-75 = the chosen vector / |vector| x 4096. Source by
// `combo_data_set_norm_raw_or_smooth`: 0 raw minus offsets, 1 smoothed (108-110), 2 medians
// minus offsets; with "Apply median filter to heading mag data" the ticked axes take the median
// of the smoothed values over the heading median window instead. A zero vector has no direction
// and stores 0.
void normalise_mag_data(ChannelStore& store, const ChannelMirrors& m, const DerivedState& d);

// `pressure_geomagnetism_median_filter` without its window box: channels 52-55 cleared, then
// for samples W div 2 .. T - W div 2 - 1 channel 52 = the median of the W values of channel 7
// centred on the sample and 53-55 likewise of channels 3-5. W is odd.
void median_channels(ChannelStore& store, int W);

// Rebuilds Y (channels 4 and 135) of every sample whose channel 4 is below -10000 from X and Z on
// a field of 0.545 units: y = -sqrt(0.297025 - x^2 - z^2) (0 where the root is undefined).
// Returns the number of samples rebuilt.
std::int64_t clean_mag_y(ChannelStore& store, const std::array<double, 3>& offsets);

}  // namespace vekt
