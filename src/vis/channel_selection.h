#pragma once
// The channel selections of the visualisations' axes: 51 choices of name, channel and divisor,
// then the differential channels. A builder turns the x, y and z selections of its slot into
// three values of one sample with get_channel_axes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

struct ChannelStore;

struct ChannelSelectionEntry {
    const char* name;  // as the dot-plot x list shows it
    int channel;       // first of three for the magnitudes 0..3; -1 for selection 50
    double divisor;
};
inline constexpr int channel_selection_count = 51;
const std::array<ChannelSelectionEntry, channel_selection_count>& channel_selection_table();

// What the selections read besides the channel store.
struct ChannelSelectionSources {
    const ChannelStore* store = nullptr;
    double magxoff = 0, magyoff = 0, magzoff = 0;      // magnetometer offsets, counts
    std::span<const std::vector<float>> differentials;  // one row per differential channel
    // The secondary smoothed acceleration of dot plots: x block, y block, z block, one value per
    // sample each; empty when never computed.
    std::span<const float> second_smoothed_acc;
};

// (channel - offset) / divisor at `sample`; the offset only for channels 3, 4 and 5. 0 for a
// sample or channel outside the store and for a divisor of 0.
double get_channel_value(const ChannelSelectionSources& src, std::int64_t sample, int channel, double divisor);

// sqrt(a^2 + b^2 + c^2) of channels first .. first + 2, each / 4096 (magnetometer offsets taken
// off when `first` is 3).
double get_absolute_channel_value(const ChannelSelectionSources& src, std::int64_t sample, int first);

// The value of one axis selection: the table for 0..49, 0 for selection 50 (the builders that
// offer it compute it themselves), a differential channel above (`axis_is_z` shifts the
// differential index by one, as the z lists have one entry fewer). Selections outside the
// table and the existing differentials give 0.
double channel_selection_value(const ChannelSelectionSources& src, std::int64_t sample, int selection, bool axis_is_z);

// The slot fields the axes read.
struct ChannelAxesSlot {
    std::int32_t scale_mode = 0;  // 1 scale by auto_limits, 2 by user_limits
    bool subtract_smoothed_acc = false;
    std::span<const double> auto_limits;  // x min, x max, y min, y max, z min, z max
    std::span<const double> user_limits;
};

struct ChannelAxes {
    double x = 0, y = 0, z = 0;
    double raw_x = 0, raw_y = 0, raw_z = 0;  // before scaling
};

ChannelAxes get_channel_axes(const ChannelSelectionSources& src, const ChannelAxesSlot& slot, std::int64_t sample,
                             int select_x, int select_y, int select_z);

}  // namespace vekt
