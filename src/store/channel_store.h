#pragma once
// The channel store: every channel of the loaded split in one channel-major array of int32.
// Sample i (0-based within the split) of channel c sits at c * target_events + i.
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

inline constexpr int number_of_channels = 179;

struct ChannelStore {
    std::vector<std::int32_t> graph_data;  // capacity: number_of_channels * samples per channel
    std::int64_t capacity_per_channel = 0; // samples per channel the array was sized for
    std::int32_t target_events = 0;        // samples in the loaded split, also the channel stride
    std::int32_t ctr_1000000 = 0;          // write cursor of the record decoders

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
