#include "store/channel_store.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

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

namespace {
// Asks for huge pages on a large fresh array before it is first written: the header pass fills
// hundreds of megabytes of planes, and faulting them in 4 KiB pages costs more than the pass.
void advise_huge_pages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t huge = 2u << 20;
    if (bytes < 2 * huge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

template <class V>
void size_uninitialised(V& v, std::size_t n) {
    if (v.capacity() >= n) {
        v.resize(n);  // the memory of the previous file is reused as it is
        return;
    }
    V fresh;
    fresh.resize(n);  // default-initialised: no page is touched yet
    advise_huge_pages(fresh.data(), n * sizeof(typename V::value_type));
    v.swap(fresh);
}
}  // namespace

void DayCounterInfo::allocate_uninitialised(std::int64_t n) {
    const auto size = static_cast<std::size_t>(n < 0 ? 0 : n);
    samples = static_cast<std::int64_t>(size);
    for (auto* p : {&hour, &minute, &second, &month, &year}) size_uninitialised(*p, size);
    size_uninitialised(day, size);
    decimals.clear();
}

void allocate_zeroed(std::vector<std::uint8_t>& v, std::int64_t n) {
    const auto size = static_cast<std::size_t>(n < 0 ? 0 : n);
    if (v.capacity() >= size) {
        v.assign(size, 0);
        return;
    }
    std::vector<std::uint8_t> fresh;
    fresh.reserve(size);
    advise_huge_pages(fresh.data(), size);
    fresh.resize(size);
    v.swap(fresh);
}

void DayCounterInfo::release() { *this = DayCounterInfo{}; }

void DayCounterInfo::clear() {
    samples = 0;
    for (auto* p : {&hour, &minute, &second, &month, &year}) p->clear();
    day.clear();
    decimals.clear();
}

void ChannelStore::clear() { std::fill(graph_data.begin(), graph_data.end(), 0); }

}  // namespace vekt
