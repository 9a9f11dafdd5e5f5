#include "store/channel_store.h"
#include "store/zero_channels.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "store/parallel.h"

namespace vekt {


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

void DayCounterInfo::release() { *this = DayCounterInfo{}; }

void DayCounterInfo::clear() {
    samples = 0;
    for (auto* p : {&hour, &minute, &second, &month, &year}) p->clear();
    day.clear();
    decimals.clear();
}

DayCounterInfo& ChannelStore::day_counter_info() {
    build_time_planes();
    return day_counter_info_;
}

const DayCounterInfo& ChannelStore::day_counter_info() const {
    build_time_planes();
    return day_counter_info_;
}

std::int64_t ChannelStore::time_plane_samples() const {
    if (planes_.pending.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(planes_.mutex);
        if (time_plane_source_) return deferred_samples_;
    }
    return day_counter_info_.samples;
}

void ChannelStore::defer_time_planes(std::int64_t samples, std::shared_ptr<TimePlaneSource> source) {
    const std::lock_guard<std::mutex> lock(planes_.mutex);
    day_counter_info_.clear();
    deferred_samples_ = std::max<std::int64_t>(samples, 0);
    time_plane_source_ = std::move(source);
    planes_.pending.store(time_plane_source_ != nullptr, std::memory_order_release);
}

void ChannelStore::clear_time_planes() {
    const std::lock_guard<std::mutex> lock(planes_.mutex);
    time_plane_source_.reset();
    planes_.pending.store(false, std::memory_order_release);
    deferred_samples_ = 0;
    day_counter_info_.clear();
}

void ChannelStore::release_time_planes() {
    const std::lock_guard<std::mutex> lock(planes_.mutex);
    time_plane_source_.reset();
    planes_.pending.store(false, std::memory_order_release);
    deferred_samples_ = 0;
    day_counter_info_.release();
}

void ChannelStore::build_time_planes() const {
    if (!planes_.pending.load(std::memory_order_acquire)) return;
    // A second reader waits here until the first has built the planes, then finds them built.
    const std::lock_guard<std::mutex> lock(planes_.mutex);
    if (!time_plane_source_) return;
    DayCounterInfo& d = day_counter_info_;
    try {
        d.allocate_uninitialised(deferred_samples_);
        time_plane_source_->fill(0, d.samples,
                                 {d.day.data(), d.hour.data(), d.minute.data(), d.second.data(), d.month.data(), d.year.data()},
                                 PlaneBytes::Copied);
    } catch (const std::bad_alloc&) {
        // Too little memory for the planes now: readers see none, the split loads still take
        // their samples from the source, and the next look tries again.
        d.release();
        return;
    }
    time_plane_source_.reset();
    deferred_samples_ = 0;
    planes_.pending.store(false, std::memory_order_release);
}

void ChannelStore::copy_time_planes(std::int64_t from, std::int64_t n, const TimePlaneSlice& out, PlaneBytes bytes) const {
    if (n <= 0) return;
    if (planes_.pending.load(std::memory_order_acquire)) {
        // The source is read outside the lock, so that the blocks of a split read it on all cores;
        // the copy keeps it alive when the planes are built or corrected meanwhile.
        std::shared_ptr<TimePlaneSource> source;
        {
            const std::lock_guard<std::mutex> lock(planes_.mutex);
            source = time_plane_source_;
        }
        if (source) {
            source->fill(from, from + n, out, bytes);
            return;
        }
    }
    const DayCounterInfo& d = day_counter_info_;
    const auto a = static_cast<std::size_t>(from);
    const auto len = static_cast<std::size_t>(n);
    std::memcpy(out.day, d.day.data() + a, len * sizeof(std::uint16_t));
    std::memcpy(out.hour, d.hour.data() + a, len);
    std::memcpy(out.minute, d.minute.data() + a, len);
    std::memcpy(out.second, d.second.data() + a, len);
    std::memcpy(out.month, d.month.data() + a, len);
    std::memcpy(out.year, d.year.data() + a, len);
}

bool ChannelStore::wrap_time_plane_source(
    const std::function<std::shared_ptr<TimePlaneSource>(std::shared_ptr<TimePlaneSource>)>& wrap) {
    if (!planes_.pending.load(std::memory_order_acquire)) return false;
    const std::lock_guard<std::mutex> lock(planes_.mutex);
    if (!time_plane_source_) return false;
    std::shared_ptr<TimePlaneSource> wrapped = wrap(time_plane_source_);
    if (wrapped) time_plane_source_ = std::move(wrapped);
    return true;
}

void ChannelStore::allocate(std::int64_t samples_per_channel) {
    samples_per_channel = std::max<std::int64_t>(samples_per_channel, 0);
    const std::size_t n = static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(samples_per_channel);
    if (n > graph_data.capacity()) {
        graph_data.take_fresh(n);  // zero, and not one page touched
        advise_huge_pages(graph_data.data(), n * sizeof(std::int32_t));
        written_extent = 0;
    } else {
        zero_written(std::min<std::int64_t>(written_extent, static_cast<std::int64_t>(n)));
        graph_data.resize_within(n);  // the elements keep the zeros just checked
    }
    written_extent = std::max<std::int64_t>(written_extent, static_cast<std::int64_t>(n));
    capacity_per_channel = samples_per_channel;
    target_events = 0;
    ctr_1000000 = 0;
}

void ChannelStore::clear() {
    const std::int64_t count = std::min<std::int64_t>(written_extent, static_cast<std::int64_t>(graph_data.size()));
    if (count <= 0) return;
    // The whole pages of what earlier loads wrote go back to the system at once: they read as zero
    // afterwards, without a pass over them, and the next load takes back only the pages it writes
    // (as huge pages where the store asked for them). Only the partial pages at the ends are
    // written. Private anonymous pages given back always read as zero, with or without swap.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::int32_t* d = graph_data.data();
    const auto first = reinterpret_cast<std::uintptr_t>(d), last = reinterpret_cast<std::uintptr_t>(d + count);
    const auto begin = (first + page - 1) & ~(page - 1), end = last & ~(page - 1);
    if (static_cast<std::intptr_t>(page) <= 0 || end <= begin ||
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) != 0) {
        zero_written(count);
        return;
    }
    std::memset(d, 0, begin - first);
    std::memset(reinterpret_cast<void*>(end), 0, last - end);
}


int ChannelStore::release_zero_channels() {
    const std::int64_t n = target_events;
    if (n <= 0 || static_cast<std::int64_t>(graph_data.size()) < n * number_of_channels) return 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (static_cast<std::int64_t>(page) <= 0 || n * static_cast<std::int64_t>(sizeof(std::int32_t)) < 4 * static_cast<std::int64_t>(page)) return 0;
    // Without swap, a page that is not resident has never been written since the memory was
    // taken or last given back, and reads as zero: only resident pages need reading. With swap a
    // page may be out on disk with values in it, so every page is read.
    struct sysinfo info {};
    const bool swap = ::sysinfo(&info) != 0 || info.totalswap != 0;
    std::atomic<int> released{0};
    parallel_blocks(number_of_channels, 1, [&](std::int64_t c0, std::int64_t c1) {
        std::vector<unsigned char> resident;
        for (auto c = static_cast<int>(c0); c < c1; ++c) {
            const std::int32_t* p = channel(c);
            // Only whole pages inside the channel are given back: its neighbours share the pages
            // at its ends. Every page holding part of it is looked at.
            const auto first = reinterpret_cast<std::uintptr_t>(p), last = reinterpret_cast<std::uintptr_t>(p + n);
            const auto begin = (first + page - 1) & ~(page - 1);
            const auto end = last & ~(page - 1);
            if (end <= begin) continue;
            const auto cover = first & ~(page - 1);
            const auto pages = (((last + page - 1) & ~(page - 1)) - cover) / page;
            resident.assign(pages, 1);
            if (!swap && ::mincore(reinterpret_cast<void*>(cover), pages * page, resident.data()) != 0) continue;
            // Nothing resident: nothing to give back, and (without swap) nothing but zeros.
            if (std::none_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; })) continue;
            bool zero = true;
            for (std::size_t k = 0; k < pages && zero; ++k) {
                if ((resident[k] & 1) == 0) continue;
                const auto from = std::max(first, cover + k * page), to = std::min(last, cover + (k + 1) * page);
                zero = !any_nonzero(reinterpret_cast<const std::int32_t*>(from), reinterpret_cast<const std::int32_t*>(to));
            }
            if (!zero) continue;
            if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0) ++released;
        }
    });
    return released.load();
}

void ChannelStore::zero_written(std::int64_t count) {
    if (count <= 0) return;
    std::int32_t* d = graph_data.data();
    struct sysinfo info {};
    const bool no_swap = ::sysinfo(&info) == 0 && info.totalswap == 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident;
    std::uintptr_t cover = 0;
    const auto first = reinterpret_cast<std::uintptr_t>(d), last = reinterpret_cast<std::uintptr_t>(d + count);
    if (no_swap && static_cast<std::intptr_t>(page) > 0) {
        cover = first & ~(page - 1);
        resident.assign(static_cast<std::size_t>((((last + page - 1) & ~(page - 1)) - cover) / page), 0);
        if (::mincore(reinterpret_cast<void*>(cover), resident.size() * page, resident.data()) != 0) resident.clear();
    }
    if (!resident.empty()) {
        // Without swap a page that is not resident holds zeros: only resident pages are read, and
        // only those holding something are written. Nothing else is touched: reading a page that
        // is not resident can make the system clear a whole huge page for it (the store asks for
        // huge pages), and the pages beside every written channel would become resident split
        // after split.
        parallel_blocks(static_cast<std::int64_t>(resident.size()), 256, [&](std::int64_t p0, std::int64_t p1) {
            for (std::int64_t k = p0; k < p1; ++k) {
                if ((resident[static_cast<std::size_t>(k)] & 1) == 0) continue;
                const auto at = cover + static_cast<std::uintptr_t>(k) * page;
                auto* a = reinterpret_cast<std::int32_t*>(std::max(first, at));
                auto* b = reinterpret_cast<std::int32_t*>(std::min(last, at + page));
                if (any_nonzero(a, b)) std::memset(a, 0, static_cast<std::size_t>(b - a) * sizeof(std::int32_t));
            }
        });
        return;
    }
    // With swap (or without the system's word on residency) every element is read, in blocks of
    // 16 Ki elements (64 KiB): a block already zero is only read, so the pages of a channel no
    // load wrote stay the kernel's shared zero page.
    constexpr std::int64_t block = 16 * 1024;
    parallel_blocks((count + block - 1) / block, 16, [&](std::int64_t b0, std::int64_t b1) {
        for (std::int64_t from = b0 * block; from < std::min(count, b1 * block); from += block) {
            const std::int64_t len = std::min(block, count - from);
            std::int32_t* p = d + from;
            if (any_nonzero(p, p + len)) std::memset(p, 0, static_cast<std::size_t>(len) * sizeof(std::int32_t));
        }
    });
}

}  // namespace vekt
