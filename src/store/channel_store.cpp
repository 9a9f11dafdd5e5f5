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

void DayCounterInfo::allocate(std::int64_t n, std::uint8_t month_fill, std::uint8_t year_fill) {
    const auto size = static_cast<std::size_t>(n < 0 ? 0 : n);
    samples = static_cast<std::int64_t>(size);
    day.assign(size, 0);
    hour.assign(size, 0);
    minute.assign(size, 0);
    second.assign(size, 0);
    month.assign(size, month_fill);
    year.assign(size, year_fill);
    decimals.clear();
}

void DayCounterInfo::release() { *this = DayCounterInfo{}; }

void ChannelStore::clear() { std::fill(graph_data.begin(), graph_data.end(), 0); }

}  // namespace vekt
