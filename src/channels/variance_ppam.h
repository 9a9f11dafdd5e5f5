#pragma once
// The user variance channel (156, smoothed 171) and PPAM (162, smoothed 170), with the source
// tables of their two combo boxes.
#include <span>
#include <string>
#include <vector>

#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "store/channel_store.h"

namespace vekt {

// One entry of a source combo: a channel divided by a divisor, or (channel < 0) one of the four
// vector magnitudes: -1 acceleration 0-2, -2 smoothed acceleration 14-16, -3 magnetometer 3-5,
// -4 smoothed magnetometer 108-110, in g or sensor units.
struct ChannelSource {
    const char* name;
    int channel;
    double divisor;
};

const std::vector<ChannelSource>& variance_sources();  // 55 entries of `variance_combo`
const std::vector<ChannelSource>& ppam_sources();      // 65 entries of `ppam_combo`
std::vector<std::string> source_names(const std::vector<ChannelSource>& sources);

// Value of `source` at sample i. The magnetometer magnitude of the variance channel subtracts the
// hard-iron offsets when `subtract_mag_offsets` is set.
double source_value(const ChannelStore& store, const ChannelSource& source, std::int64_t i,
                    const DerivedState& d, bool subtract_mag_offsets);

// Channel 156 over a window of `width` samples (even: width div 2 on either side), then 171.
// A width below 2 has no samples to average and becomes 2.
void create_user_variance_channel(ChannelStore& store, int source_index, int width, const ChannelMirrors& m,
                                  DerivedState& d);
void variance_channel_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

// Coefficients of PPAM: y = VeDBA smoothed - (a X^3 + b X^2 + c X + d), or VeDBA smoothed -
// `constant` when X is below `minimum` (or not a number).
// `smoothing` is the window of the smoothed PPAM (2..200).
struct PpamSettings {
    int source_index = 39;
    bool invert = false;
    double a = 0, b = 0, c = 0, d = 0;
    double minimum = -89, constant = 0;
    int smoothing = 5;
    // Entries from 65 on are the differential channels (entry - 65): the chosen one's row, one
    // value per sample of the split. A row that does not cover the split reads as no number.
    std::span<const float> differential;
};
void calculate_pam(ChannelStore& store, const PpamSettings& s, const DerivedState& d);
void ppam_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
// PPAM (162) and its smoothed form (170) from `s`; the mirrors keep the invert switch and the
// window. After the load, the visualisations are rebuilt.
void update_ppam(ChannelStore& store, const PpamSettings& s, ChannelMirrors& m, DerivedState& d);

// The user variance channel as its boxes set it: the source entry, the window width (2 or more)
// and the smoothing window of 171.
struct VarianceSettings {
    int source_index = 0;
    int width = 20;
    int smoothing = 20;
};
void create_user_variance_channel(ChannelStore& store, const VarianceSettings& s, ChannelMirrors& m, DerivedState& d);

}  // namespace vekt
