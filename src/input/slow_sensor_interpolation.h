#pragma once
// Replaces the step holds of the slower sensors (magnetometer, temperature, pressure) by straight
// lines between readings, after a split is decoded. Runs work in place and in increasing order:
// the last step of a run writes the position of the next reading, so the next run starts from
// the value the previous one left (the logger software's attenuated runs, kept for comparable
// results). No run reads or writes outside the loaded split.
#include "input/decode_config.h"
#include "store/channel_store.h"

namespace vekt {

void interpolate_mag_data_by_54_per_sector(ChannelStore& st);
void interpolate_mag_data_by_52_per_sector(ChannelStore& st);
void interpolate_mag_data_by_47_per_sector_sau(ChannelStore& st);
void interpolate_mag_data_by_30_per_sector_orv(ChannelStore& st);
void interpolate_mag_data_by_28_per_sector_orv(ChannelStore& st, int global_sampling_freq);
void interpolate_mag_data_by_52_per_sector_ksorv(ChannelStore& st);

// The routine for the decoded layout, when `interpolate_incoming_data` is set; none for layouts
// whose slow sensors are read every sample.
void interpolate_undersampled_channels(const DecodeConfig& cfg, ChannelStore& st);

// The MS5xxx takes about 20 samples to settle: samples 0-19 of channel 7 take sample 20's value.
void settle_mini_pressure_start(ChannelStore& st);

}  // namespace vekt
