#pragma once
// The channel store: every channel of the loaded split in one channel-major array of int32.
// Sample i (0-based within the split) of channel c sits at c * target_events + i.
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

inline constexpr int number_of_channels = 179;

// The whole-file time planes: one entry per sample of the file, indexed by the sample's number in
// the whole file. The day plane is 16-bit so that recordings of months keep the right day (a byte
// would wrap after 127 or 255 days); the other planes fit a byte.
struct DayCounterInfo {
    std::int64_t samples = 0;
    std::vector<std::uint16_t> day;  // day counter from 1, or the day of the month
    std::vector<std::uint8_t> hour, minute, second;
    std::vector<std::uint8_t> month;
    std::vector<std::uint8_t> year;  // year - 2000
    std::vector<std::int16_t> decimals;  // milliseconds, `vekt` containers only (else empty)

    // Sizes every plane for n samples; month and year planes start at the given values.
    void allocate(std::int64_t n, std::uint8_t month_fill = 2, std::uint8_t year_fill = 17);
    void release();
};

struct ChannelStore {
    std::vector<std::int32_t> graph_data;  // capacity: number_of_channels * samples per channel
    std::int64_t capacity_per_channel = 0; // samples per channel the array was sized for
    std::int32_t target_events = 0;        // samples in the loaded split, also the channel stride
    std::int32_t ctr_1000000 = 0;          // write cursor of the record decoders

    // Whole-file arrays (one entry per sample of the file).
    DayCounterInfo day_counter_info;
    std::vector<std::uint8_t> marked_events_global;  // marked-event value per sample, 0 = none

    // Sizes the store for `samples_per_channel` and clears it. Keeps the memory when it fits.
    void allocate(std::int64_t samples_per_channel);
    void clear();

    std::int32_t* channel(int c) { return graph_data.data() + static_cast<std::int64_t>(c) * target_events; }
    const std::int32_t* channel(int c) const {
        return graph_data.data() + static_cast<std::int64_t>(c) * target_events;
    }
    std::span<std::int32_t> channel_span(int c) { return {channel(c), static_cast<std::size_t>(target_events)}; }
    std::span<const std::int32_t> channel_span(int c) const {
        return {channel(c), static_cast<std::size_t>(target_events)};
    }
    std::int32_t& at(int c, std::int64_t i) { return graph_data[static_cast<std::size_t>(c * static_cast<std::int64_t>(target_events) + i)]; }
    std::int32_t at(int c, std::int64_t i) const {
        return graph_data[static_cast<std::size_t>(c * static_cast<std::int64_t>(target_events) + i)];
    }
};

}  // namespace vekt
