#include "store/channel_store.h"

#include <algorithm>

namespace vekt {

void ChannelStore::allocate(std::int64_t samples_per_channel) {
    const std::size_t n = static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(samples_per_channel);
    graph_data.assign(n, 0);
    capacity_per_channel = samples_per_channel;
    target_events = 0;
    ctr_1000000 = 0;
}

void ChannelStore::clear() { std::fill(graph_data.begin(), graph_data.end(), 0); }

}  // namespace vekt
