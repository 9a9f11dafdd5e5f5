/*
 * Turns a plot axis selection and a sample number into a plottable number. A selection indexes a
 * table of label, channel and divisor; the value then comes from one stored channel, from the
 * length of a three-channel vector, or, past the table, from a row of differentials.
 * get_channel_axes does this for x, y and z, optionally subtracts the second smoothed
 * acceleration, and scales to the slot's limits. Samples or channels out of range read as 0 rather
 * than failing.
 */
#include "vis/channel_selection.h"

#include <cmath>

#include "store/channel_store.h"

namespace vekt {

// Row order matters, because selections are used as bare indices: rows 0 to 3 are taken as vector
// sums, rows 4 to 9 as acceleration in x, y, z pairs, and the last as Time. Inserting or moving a
// row means changing those tests too.
const std::array<ChannelSelectionEntry, channel_selection_count>& channel_selection_table() {
    static const std::array<ChannelSelectionEntry, channel_selection_count> t{{
        {"Accel vectorial sum", 0, 4096},
        {"Accel sm vectorial sum", 14, 4096},
        {"Geomag vectorial sum", 3, 4096},
        {"Geomag sm vectorial sum", 108, 4096},
        {"Accel X", 0, 4096},
        {"Accel X smoothed", 14, 4096},
        {"Accel Y", 1, 4096},
        {"Accel Y smoothed", 15, 4096},
        {"Accel Z", 2, 4096},
        {"Accel Z smoothed", 16, 4096},
        {"Geomag X", 3, 4096},
        {"Geomag X smoothed", 108, 4096},
        {"Geomag X Normalised", 73, 4096},
        {"Geomag X Median", 53, 4096},
        {"Geomag Y", 4, 4096},
        {"Geomag Y smoothed", 109, 4096},
        {"Geomag Y Normalised", 74, 4096},
        {"Geomag Y Median", 54, 4096},
        {"Geomag Z", 5, 4096},
        {"Geomag Z smoothed", 110, 4096},
        {"Geomag Z Normalised", 75, 4096},
        {"Geomag Z Median", 55, 4096},
        {"Temperature", 6, 100},
        {"Pressure", 7, 100000},
        {"Pressure smoothed", 32, 100000},
        {"VeDBA", 9, 4096},
        {"VeDBA smoothed", 111, 4096},
        {"ODBA", 57, 4096},
        {"ODBA smoothed", 128, 4096},
        {"VeSBA", 28, 4096},
        {"VeSBA smoothed", 65, 4096},
        {"VeSBA+", 47, 4096},
        {"VeSBA+ smoothed", 66, 4096},
        {"Angular velocity", 119, 4096},
        {"Analog", 8, 1},
        {"Analog smoothed", 141, 1},
        {"Geomag vectorial sum", 137, 4096},
        {"Geomag vectorial sum smoothed", 138, 4096},
        {"Pitch", 140, 500},
        {"Pitch smoothed", 67, 500},
        {"Roll", 61, 500},
        {"Roll smoothed", 68, 500},
        {"Heading", 133, 4096},
        {"Heading smoothed", 69, 4096},
        {"Longitude GPS", 79, 10000000},
        {"Latitude GPS", 80, 10000000},
        {"Altitude GPS", 81, 4096},
        {"Light level", 39, 4096},
        {"Altitude", 33, 100},
        {"Climb rate", 35, 100},
        {"Time", -1, 0},
    }};
    return t;
}

namespace {

bool in_store(const ChannelStore* st, std::int64_t sample, int channel) {
    return st != nullptr && channel >= 0 && channel < number_of_channels && sample >= 0 && sample < st->target_events &&
           !st->graph_data.empty();
}

// Only raw channels 3 to 5 have an offset; their smoothed, normalised and median counterparts are
// read as stored.
double offset_of(const ChannelSelectionSources& src, int channel) {
    switch (channel) {
        case 3: return src.magxoff;
        case 4: return src.magyoff;
        case 5: return src.magzoff;
        default: return 0.0;
    }
}

// The secondary smoothed acceleration of `axis` (0 x, 1 y, 2 z) at `sample`, 0 when absent.
double second_acc(const ChannelSelectionSources& src, int axis, std::int64_t sample) {
    const std::int64_t T = src.store != nullptr ? src.store->target_events : 0;
    // One block of T samples per axis: with T = 1000, sample 5 of axis 2 is at 2005. The size
    // check below also covers an empty or shorter array.
    const std::int64_t at = axis * T + sample;
    if (sample < 0 || sample >= T || at >= static_cast<std::int64_t>(src.second_smoothed_acc.size())) return 0.0;
    return src.second_smoothed_acc[static_cast<std::size_t>(at)];
}

// Maps lo to -1 and hi to 1 without clamping, so values outside the limits fall outside that
// range. With limits 0 and 4, 3 becomes 0.5. Equal limits would divide by zero, so v is returned
// unscaled.
double scaled(double v, double lo, double hi) {
    if (lo == hi) return v;
    return ((v - lo) / (hi - lo) - 0.5) * 2;
}

}  // namespace

double get_channel_value(const ChannelSelectionSources& src, std::int64_t sample, int channel, double divisor) {
    if (divisor == 0 || !in_store(src.store, sample, channel)) return 0.0;
    const ChannelStore& st = *src.store;
    // Samples are stored channel after channel; the index is widened to 64 bits before multiplying
    // so that long recordings don't overflow it.
    const std::int32_t v = st.graph_data[static_cast<std::size_t>(channel * static_cast<std::int64_t>(st.target_events) + sample)];
    // The offset is in stored units, so it comes off before the division: 5096 with offset 1000
    // and divisor 4096 gives 1.
    return (v - offset_of(src, channel)) / divisor;
}

// Takes three consecutive channels starting at `first`, each divided by 4096 whatever the table's
// divisor; an unreadable one adds 0 to the sum.
double get_absolute_channel_value(const ChannelSelectionSources& src, std::int64_t sample, int first) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double v = get_channel_value(src, sample, first + k, 4096.0);
        sum += v * v;
    }
    return std::sqrt(sum);
}

double channel_selection_value(const ChannelSelectionSources& src, std::int64_t sample, int selection, bool axis_is_z) {
    if (selection < 0) return 0.0;
    const auto& t = channel_selection_table();
    if (selection < 4) return get_absolute_channel_value(src, sample, t[static_cast<std::size_t>(selection)].channel);
    if (selection < channel_selection_count - 1) {
        const ChannelSelectionEntry& e = t[static_cast<std::size_t>(selection)];
        return get_channel_value(src, sample, e.channel, e.divisor);
    }
    // Differentials start one selection earlier on z, where the Time index already means row 0. On
    // x and y that index yields 0 and row 0 is the next selection.
    const int d = selection - (axis_is_z ? channel_selection_count - 1 : channel_selection_count);
    if (selection == channel_selection_count - 1 && !axis_is_z) return 0.0;
    if (d < 0 || d >= static_cast<int>(src.differentials.size())) return 0.0;
    const std::vector<float>& row = src.differentials[static_cast<std::size_t>(d)];
    if (sample < 0 || sample >= static_cast<std::int64_t>(row.size())) return 0.0;
    return row[static_cast<std::size_t>(sample)];
}

ChannelAxes get_channel_axes(const ChannelSelectionSources& src, const ChannelAxesSlot& slot, std::int64_t sample,
                             int select_x, int select_y, int select_z) {
    ChannelAxes a;
    a.x = channel_selection_value(src, sample, select_x, false);
    a.y = channel_selection_value(src, sample, select_y, false);
    a.z = channel_selection_value(src, sample, select_z, true);
    // Each axis is corrected only when it shows its own acceleration component, so Accel Y chosen
    // for x stays as it is.
    if (slot.subtract_smoothed_acc) {
        if (select_x == 4 || select_x == 5) a.x -= second_acc(src, 0, sample);
        if (select_y == 6 || select_y == 7) a.y -= second_acc(src, 1, sample);
        if (select_z == 8 || select_z == 9) a.z -= second_acc(src, 2, sample);
    }
    // The raw values are kept after the subtraction but before scaling.
    a.raw_x = a.x;
    a.raw_y = a.y;
    a.raw_z = a.z;
    const std::span<const double> lim = slot.scale_mode == 1 ? slot.auto_limits
                                        : slot.scale_mode == 2 ? slot.user_limits
                                                               : std::span<const double>{};
    // Limits are low, high pairs in x, y, z order. Other scale modes, or fewer than six limits,
    // leave the axes unscaled.
    if (lim.size() >= 6) {
        a.x = scaled(a.x, lim[0], lim[1]);
        a.y = scaled(a.y, lim[2], lim[3]);
        a.z = scaled(a.z, lim[4], lim[5]);
    }
    return a;
}

}  // namespace vekt
